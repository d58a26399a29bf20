#pragma once
// A vector drawing on a report page (a chart): simple painting steps recorded once from a
// QPainter and replayed on any device at its own resolution. Unlike a QPicture, every part is
// plain data whose size is known, so a saved report can carry it and be checked before anything
// is drawn from it.
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPicture;

namespace cs::report {

class PaintCost;

struct DrawStep {
    enum Kind : quint8 { Path = 1, Text = 2, Image = 3 };
    Kind kind = Path;
    QTransform transform;       // from the step's coordinates to the drawing's (affine)
    QRectF clip;                // in the drawing's coordinates; empty: not clipped
    double opacity = 1;

    // Path: outlined with the pen, filled with the brush.
    QPainterPath path;
    quint8 penStyle = 0;        // Qt::PenStyle; 0 draws no outline
    quint8 penCap = 0x10;       // Qt::PenCapStyle
    quint8 penJoin = 0x40;      // Qt::PenJoinStyle
    bool cosmetic = false;
    double penWidth = 1;
    QRgb penColor = 0xff000000; // also the colour of Text
    quint8 brushStyle = 0;      // Qt::BrushStyle (solid and pattern styles); 0 fills nothing
    QRgb brushColor = 0;

    // Text: one run drawn from its baseline point.
    QPointF at;
    QString text;
    QString family;
    double pixelSize = 12;      // in the drawing's coordinates
    quint16 weight = 400;
    bool italic = false;

    // Image: drawn into target.
    QRectF target;
    std::shared_ptr<const QImage> image;

    bool operator==(const DrawStep& o) const;
};

struct Drawing {
    QRectF bounds;              // the area drawn in: it is scaled into the page rectangle
    std::vector<DrawStep> steps;

    bool isNull() const { return steps.empty() || bounds.width() <= 0 || bounds.height() <= 0; }
    bool operator==(const Drawing& o) const { return bounds == o.bounds && steps == o.steps; }
    // Adds what replaying the drawing scaled into targetMm (page millimetres) costs.
    void addPaintCost(PaintCost& cost, const QRectF& targetMm) const;
    // Whether no step, nor the drawing scaled into targetMm, stretches unevenly beyond what a
    // page needs, and no text of it gives a glyph the painter cannot rasterise.
    bool paintsSafelyInto(const QRectF& targetMm) const;
};

// Records what paint draws on an area of sizePx at dpi dots per inch.
Drawing recordDrawing(const QSizeF& sizePx, int dpi, const std::function<void(QPainter&)>& paint);
// The same drawing as a picture holds (a chart drawn by chartPicture).
Drawing drawingFromPicture(const QPicture& picture);
// Replays the drawing scaled into target (the painter's coordinates).
void paintDrawing(QPainter& painter, const Drawing& drawing, const QRectF& target);

} // namespace cs::report

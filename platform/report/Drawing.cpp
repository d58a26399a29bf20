/*
 * Records what a QPainter draws into a Drawing, replays it onto another painter scaled into a
 * target rectangle, and estimates without painting what a replay would cost and whether it is too
 * distorted to paint. recordDrawing puts a Recorder device on the stack and runs the caller's
 * painting on it. The device's RecordingEngine reads the painter's transform, clip, opacity, pen
 * and brush directly at each call and appends one DrawStep per path, polygon, text run or image to
 * the Drawing it was given. paintDrawing, addPaintCost and paintsSafelyInto all map the drawing
 * into the target through scaledInto, so the cost estimate and the safety check see the same
 * geometry that painting uses.
 */
#include "platform/report/Drawing.h"
#include "platform/report/PaintCost.h"
#include "platform/report/Render.h"

#include <QGradient>
#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPicture>
#include <QPixmap>
#include <QTextItem>
#include <cmath>

namespace cs::report {

bool DrawStep::operator==(const DrawStep& o) const
{
    // Images are compared by pointer first and by pixels only when both are set, so steps sharing
    // one image compare cheaply, and a step with an image never equals one without.
    const bool sameImage = image == o.image || (image && o.image && *image == *o.image);
    return kind == o.kind && transform == o.transform && clip == o.clip && opacity == o.opacity
        && path == o.path && penStyle == o.penStyle && penCap == o.penCap && penJoin == o.penJoin
        && cosmetic == o.cosmetic && penWidth == o.penWidth && penColor == o.penColor
        && brushStyle == o.brushStyle && brushColor == o.brushColor && at == o.at && text == o.text
        && family == o.family && pixelSize == o.pixelSize && weight == o.weight && italic == o.italic
        && target == o.target && sameImage;
}

namespace {

// A gradient becomes the mean of its stops: charts use them for shading only, and a plain
// colour keeps a drawing small data.
QRgb brushColour(const QBrush& b)
{
    // Each channel is averaged over the stops. For example, opaque red and fully transparent blue
    // give (0.5, 0, 0.5) at alpha 0.5. A gradient with no stops gives 0, which is transparent.
    if (const QGradient* g = b.gradient()) {
        const QGradientStops stops = g->stops();
        if (stops.isEmpty())
            return 0;
        double r = 0, gr = 0, bl = 0, a = 0;
        for (const QGradientStop& s : stops) {
            r += s.second.redF();
            gr += s.second.greenF();
            bl += s.second.blueF();
            a += s.second.alphaF();
        }
        const double n = double(stops.size());
        return QColor::fromRgbF(float(r / n), float(gr / n), float(bl / n), float(a / n)).rgba();
    }
    return b.color().rgba();
}

quint8 brushStyleOf(const QBrush& b)
{
    const Qt::BrushStyle s = b.style();
    if (s == Qt::NoBrush)
        return Qt::NoBrush;
    // This range covers the solid style and the dense, line and cross hatch patterns, which replay
    // can rebuild from the style byte alone.
    if (s >= Qt::SolidPattern && s <= Qt::DiagCrossPattern)
        return quint8(s);
    return Qt::SolidPattern;   // gradients and textures
}

class Recorder;

class RecordingEngine : public QPaintEngine {
public:
    // With AllFeatures the painter does not emulate anything before calling in, so paths,
    // transforms and brushes arrive as the caller set them. begin and end always succeed, and
    // updateState is ignored because base() reads state from painter() itself.
    explicit RecordingEngine(Drawing* out) : QPaintEngine(QPaintEngine::AllFeatures), m_out(out) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawPath(const QPainterPath& path) override
    {
        DrawStep s = base(DrawStep::Path);
        s.path = path;
        outline(s);
        fill(s);
        push(std::move(s));
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        // A non-positive count records nothing.
        if (count <= 0)
            return;
        DrawStep s = base(DrawStep::Path);
        s.path.moveTo(points[0]);
        for (int i = 1; i < count; ++i)
            s.path.lineTo(points[i]);
        outline(s);
        // A polyline stays open and is only stroked. The other modes are closed and filled with
        // the matching fill rule.
        if (mode != PolylineMode) {
            s.path.closeSubpath();
            s.path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
            fill(s);
        }
        push(std::move(s));
    }

    void drawTextItem(const QPointF& p, const QTextItem& ti) override
    {
        // An empty run is dropped rather than recorded as a step that draws nothing.
        if (ti.text().isEmpty())
            return;
        DrawStep s = base(DrawStep::Text);
        const QFont f = ti.font();
        s.at = p;
        s.text = ti.text();
        s.family = f.family();
        // A point-sized font is turned into pixels at the recording dpi. For example, 9 pt at 96
        // dpi gives 12 px.
        s.pixelSize = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * m_dpi / 72.0;
        s.weight = quint16(f.weight());
        s.italic = f.italic();
        const QPen pen = painter()->pen();
        s.penColor = pen.brush().gradient() ? brushColour(pen.brush()) : pen.color().rgba();
        push(std::move(s));
    }

    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override
    {
        // Pixmaps become images, so one Image kind covers both.
        drawImage(r, pm.toImage(), sr, Qt::AutoColor);
    }

    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags) override
    {
        if (image.isNull() || r.isEmpty())
            return;
        DrawStep s = base(DrawStep::Image);
        s.target = r;
        // The source rectangle is rounded outward to whole pixels and kept inside the image. The
        // whole image is shared as it is; only a smaller part is copied.
        const QRect part = sr.toAlignedRect() & image.rect();
        s.image = std::make_shared<const QImage>(part == image.rect() ? image : image.copy(part));
        push(std::move(s));
    }

    void setDpi(int dpi) { m_dpi = dpi; }

private:
    DrawStep base(DrawStep::Kind kind) const
    {
        DrawStep s;
        s.kind = kind;
        QPainter* p = painter();
        // combinedTransform takes the step's coordinates to the recorder's pixels, which are the
        // drawing's coordinates.
        s.transform = p->combinedTransform();
        s.opacity = p->opacity();
        if (p->hasClipping())
            s.clip = p->combinedTransform().mapRect(p->clipBoundingRect());
        return s;
    }

    void outline(DrawStep& s) const
    {
        const QPen pen = painter()->pen();
        // Custom dashes and SVG miter joins are stored as the plain dash and miter styles, so a
        // single byte describes the pen. A pen whose brush is NoBrush draws no outline.
        s.penStyle = quint8(pen.style() == Qt::CustomDashLine ? Qt::DashLine : pen.style());
        s.penCap = quint8(pen.capStyle());
        s.penJoin = quint8(pen.joinStyle() == Qt::SvgMiterJoin ? Qt::MiterJoin : pen.joinStyle());
        s.cosmetic = pen.isCosmetic();
        s.penWidth = pen.widthF();
        s.penColor = brushColour(pen.brush());
        if (pen.brush().style() == Qt::NoBrush)
            s.penStyle = Qt::NoPen;
    }

    void fill(DrawStep& s) const
    {
        const QBrush b = painter()->brush();
        s.brushStyle = brushStyleOf(b);
        s.brushColor = brushColour(b);
    }

    void push(DrawStep&& s)
    {
        // An empty mapped clip under an active clip means the step would draw nothing, so it is
        // dropped. A kept step therefore has an empty clip only if it was recorded unclipped.
        if (s.clip.isEmpty() && painter()->hasClipping())
            return;   // clipped away entirely
        m_out->steps.push_back(std::move(s));
    }

    Drawing* m_out;
    int m_dpi = 96;
};

class Recorder : public QPaintDevice {
public:
    // The engine is a member, so it lives exactly as long as the device. paintEngine hands it out
    // through const_cast because the interface is const.
    Recorder(const QSizeF& size, int dpi, Drawing* out) : m_size(size), m_dpi(dpi), m_engine(out)
    {
        m_engine.setDpi(dpi);
    }
    ~Recorder() override = default;
    QPaintEngine* paintEngine() const override { return const_cast<RecordingEngine*>(&m_engine); }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        // Sizes are rounded up to whole pixels. Millimetres are derived from pixels at the dpi;
        // for example, 800 px at 96 dpi is 211.67 mm, reported as 212.
        case PdmWidth: return qCeil(m_size.width());
        case PdmHeight: return qCeil(m_size.height());
        case PdmWidthMM: return qCeil(m_size.width() * 25.4 / m_dpi);
        case PdmHeightMM: return qCeil(m_size.height() * 25.4 / m_dpi);
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return m_dpi;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSizeF m_size;
    int m_dpi;
    RecordingEngine m_engine;
};

} // namespace

Drawing recordDrawing(const QSizeF& sizePx, int dpi, const std::function<void(QPainter&)>& paint)
{
    Drawing d;
    // bounds is set even for an empty size, so the result is still a Drawing, and isNull holds for
    // it. A dpi of 0 or less falls back to 96.
    d.bounds = QRectF(QPointF(0, 0), sizePx);
    if (sizePx.isEmpty())
        return d;
    Recorder device(sizePx, dpi > 0 ? dpi : 96, &d);
    QPainter p;
    // If the painter cannot begin on the device, the drawing is returned with no steps.
    if (!p.begin(&device))
        return d;
    paint(p);
    p.end();
    return d;
}

Drawing drawingFromPicture(const QPicture& picture)
{
    if (picture.isNull())
        return {};
    // The picture's bounding rectangle may not start at the origin. Translating by its top-left
    // moves the content into (0, 0, size), which matches the recorded bounds.
    const QRect br = picture.boundingRect();
    Drawing d = recordDrawing(br.size(), picture.logicalDpiY(), [&](QPainter& p) {
        p.translate(-br.topLeft());
        p.drawPicture(0, 0, picture);
    });
    return d;
}

namespace {

// From the drawing's coordinates to the target's, as paintDrawing scales it.
QTransform scaledInto(const Drawing& d, const QRectF& target)
{
    // Drawing coordinates are moved to the origin, scaled to the target's size, then moved to the
    // target. For example, bounds 400×300 and target (10, 20, 100×75) send (200, 150) to (60,
    // 57.5).
    return QTransform::fromTranslate(-d.bounds.x(), -d.bounds.y())
        * QTransform::fromScale(target.width() / d.bounds.width(), target.height() / d.bounds.height())
        * QTransform::fromTranslate(target.x(), target.y());
}

double mappedArea(const QRectF& r, const QTransform& t)
{
    // This is the area of the mapped bounding box, so a rotated rectangle counts as larger than it
    // really is.
    const QRectF m = t.mapRect(r);
    return m.width() * m.height();
}

// Whether every subpath is one straight segment: the painter draws such lines one by one.
bool plainLines(const QPainterPath& path)
{
    // Elements must alternate between MoveTo and LineTo. MoveTo, LineTo, LineTo fails at the third
    // element. An empty path passes.
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::ElementType type = path.elementAt(i).type;
        if (type != (i % 2 ? QPainterPath::LineToElement : QPainterPath::MoveToElement))
            return false;
    }
    return path.elementCount() % 2 == 0;
}

PaintCost::Cap capOf(quint8 cap)
{
    return cap == Qt::RoundCap ? PaintCost::Cap::Round : cap == Qt::SquareCap ? PaintCost::Cap::Square : PaintCost::Cap::Flat;
}

// Walks the path's edges once mapped (into cost, if given), each subpath closed when it is filled
// (a curve by its control points, which run no shorter than the curve); gives its length, and
// the number of its curves.
double walkEdges(const QPainterPath& path, const QTransform& t, bool closed, PaintCost* cost, double* curveCount)
{
    double length = 0;
    QPointF start, last;
    auto edge = [&](const QPointF& a, const QPointF& b) {
        length += QLineF(a, b).length();
        if (cost)
            cost->edge(a, b);
    };
    double curves = 0;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF p = t.map(QPointF(e.x, e.y));
        // When the path is closed, a subpath is closed just before the next one starts, and the
        // last subpath is closed after the loop.
        if (e.type == QPainterPath::MoveToElement) {
            if (closed && i > 0)
                edge(last, start);
            start = p;
        } else {
            // A curve is counted once at its CurveTo element. Its control-point data elements
            // still add edges, so the curve's length is measured along its control polygon.
            if (e.type == QPainterPath::CurveToElement)
                ++curves;
            edge(last, p);
        }
        last = p;
    }
    if (closed)
        edge(last, start);
    if (curveCount)
        *curveCount = curves;
    return length;
}

// The pieces the painter flattens a path of elements into, curves among them, lengthMm long in
// all: a curve falls into more segments the longer it is in device pixels.
double flattenedPieces(double elements, double curves, double lengthMm)
{
    // Each curve adds a base of 4 pieces plus the square root of the path's pixel length per
    // element. For example, 10 elements with 2 curves over L px give 10 + 2·(4 + √(L/10)) pieces.
    return elements + curves * (4 + std::sqrt(lengthMm * PaintCost::kPxPerMm / qMax(1.0, elements)));
}

} // namespace

bool Drawing::paintsSafelyInto(const QRectF& target) const
{
    // A drawing that paints nothing is safe. The checks are written as negations of <= so that a
    // NaN ratio fails them.
    if (isNull() || target.isEmpty())
        return true;
    const QTransform base = scaledInto(*this, target);
    if (!(stretchOf(base).ratio() <= kMaxStretch))
        return false;
    for (const DrawStep& s : steps) {
        if (!(stretchOf(s.transform).ratio() <= kMaxStretch))
            return false;
        // Text is checked under its full mapping to the target, the same mapping the cost estimate
        // uses.
        if (s.kind == DrawStep::Text && !glyphsPaintSafely(s.transform * base, s.pixelSize))
            return false;
    }
    return true;
}

void Drawing::addPaintCost(PaintCost& cost, const QRectF& target) const
{
    if (isNull() || target.isEmpty())
        return;
    const QTransform base = scaledInto(*this, target);
    for (const DrawStep& s : steps) {
        // Every step counts as one item, and every recorded clip adds the cost of a clip.
        cost.item();
        if (!s.clip.isEmpty())
            cost.clip();
        const QTransform t = s.transform * base;
        const Stretch st = stretchOf(t);
        switch (s.kind) {
        case DrawStep::Path: {
            const bool stroked = s.penStyle != Qt::NoPen, filled = s.brushStyle != Qt::NoBrush;
            const double elements = s.path.elementCount();
            if (stroked) {
                // A cosmetic pen is as wide on every device as it says, in pixels; width 0 is one.
                // A pen no wider than a pixel is drawn as a hairline, dashes and all; a wider one
                // is filled as its outline, a pen's width stretched as far as the transform
                // stretches anything.
                const bool cosmetic = s.cosmetic || s.penWidth == 0;
                // A pen that is not cosmetic is scaled by the largest stretch of the transform,
                // then converted from millimetres to pixels.
                const double widthPx = cosmetic ? qMax(1.0, s.penWidth) : s.penWidth * st.most * PaintCost::kPxPerMm;
                const double widthMm = widthPx / PaintCost::kPxPerMm;
                if (widthPx <= 1) {
                    // Dashed as a pen a pixel wide: each dash a piece.
                    const double length = walkEdges(s.path, t, false, nullptr, nullptr);
                    cost.hairline(length, elements + length * PaintCost::dashPiecesPerMm(s.penStyle, 0));
                } else {
                    // Only under an even scale (turned or not) does the painter draw lines plainly;
                    // a chart is placed in a rectangle of its own shape but for rounding.
                    const bool even = st.most - st.least <= 0.01 * st.most;
                    const bool plain = s.penCap != Qt::RoundCap && even && plainLines(s.path);
                    cost.beginOutline(widthMm, capOf(s.penCap), s.penJoin == Qt::RoundJoin,
                                      PaintCost::dashPiecesPerMm(s.penStyle, widthMm), plain);
                    double curves = 0;
                    const double length = walkEdges(s.path, t, false, &cost, &curves);
                    cost.endOutline(flattenedPieces(elements, curves, length));
                }
            }
            if (filled) {
                // The fill's edges are walked with each subpath closed. The area is taken from the
                // mapped control-point box.
                cost.beginOutline(0);
                double curves = 0;
                const double length = walkEdges(s.path, t, true, &cost, &curves);
                cost.endOutline(flattenedPieces(elements, curves, length));
                cost.fill(mappedArea(s.path.controlPointRect(), t));
            }
            break;
        }
        case DrawStep::Text: {
            // Glyphs are cached at the size they are drawn at, whatever size the font names.
            const double em = s.pixelSize * std::sqrt(st.most * st.least);
            cost.font(s.family, em, s.weight * 2 + int(s.italic));
            cost.glyphs(s.text, em, s.pixelSize * st.most);
            break;
        }
        case DrawStep::Image:
            // An image costs the page area it covers and its source pixel count.
            if (s.image && !s.image->isNull())
                cost.image(mappedArea(s.target, t), double(s.image->width()) * s.image->height());
            break;
        }
    }
}

void paintDrawing(QPainter& painter, const Drawing& d, const QRectF& target)
{
    if (d.isNull() || target.isEmpty())
        return;
    // The painter's world transform is folded into the base, so target is read in the painter's
    // own coordinates. A device without a usable dpi is taken as 96 dpi.
    const QTransform base = scaledInto(d, target) * painter.worldTransform();
    const QPaintDevice* dev = painter.device();
    const double devDpi = dev && dev->logicalDpiY() > 0 ? dev->logicalDpiY() : 96;
    for (const DrawStep& s : d.steps) {
        painter.save();
        // The clip is set under the base transform alone because it is stored in drawing
        // coordinates. Only after that is the step's own transform added.
        painter.setWorldTransform(base);
        if (!s.clip.isEmpty())
            painter.setClipRect(s.clip, Qt::IntersectClip);
        painter.setWorldTransform(s.transform * base);
        // The step's opacity multiplies the painter's opacity rather than replacing it.
        painter.setOpacity(painter.opacity() * s.opacity);
        switch (s.kind) {
        case DrawStep::Path: {
            if (s.penStyle == Qt::NoPen) {
                painter.setPen(Qt::NoPen);
            } else {
                QPen pen(QBrush(QColor::fromRgba(s.penColor)), s.penWidth, Qt::PenStyle(s.penStyle),
                         Qt::PenCapStyle(s.penCap), Qt::PenJoinStyle(s.penJoin));
                pen.setCosmetic(s.cosmetic);
                painter.setPen(pen);
            }
            painter.setBrush(s.brushStyle == Qt::NoBrush
                ? QBrush(Qt::NoBrush) : QBrush(QColor::fromRgba(s.brushColor), Qt::BrushStyle(s.brushStyle)));
            painter.drawPath(s.path);
            break;
        }
        case DrawStep::Text: {
            QFont f;
            f.setFamilies(printFamilies(s.family));
            // A point size on this device that gives the recorded size under the transform.
            f.setPointSizeF(qMax(0.1, s.pixelSize * 72.0 / devDpi));
            // The weight is clamped to 1 to 1000, the range QFont accepts.
            f.setWeight(QFont::Weight(qBound(1, int(s.weight), 1000)));
            f.setItalic(s.italic);
            f.setHintingPreference(QFont::PreferNoHinting);
            painter.setFont(f);
            painter.setPen(QColor::fromRgba(s.penColor));
            painter.drawText(s.at, s.text);
            break;
        }
        case DrawStep::Image:
            if (s.image && !s.image->isNull())
                painter.drawImage(s.target, *s.image);
            break;
        }
        // Saving and restoring around each step keeps its transform, clip, opacity, pen, brush and
        // font from reaching the next step or the caller.
        painter.restore();
    }
}

} // namespace cs::report

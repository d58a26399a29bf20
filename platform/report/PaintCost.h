#pragma once
// What painting a page will cost, reckoned from what the page holds before any of it is painted.
// A saved report may come from anywhere, and every bound on one kind of thing it holds can be
// kept while what the page adds up to keeps the preview painting for minutes: thousands of
// crossing edges in one path, glyphs the size of the page, a page of filled boxes a million deep.
// So each thing a page holds adds what painting it costs, and a page whose sum is beyond one
// budget is refused when the file is opened.
//
// The units are microseconds of processor time painting at preview scale (three pixels a
// millimetre); each rate is the dearest case of its kind measured, with room to spare
// (bench_pagecost paints the dearest page of each kind that is still let through). Lengths and
// areas are in page millimetres as the page shows them, after every transform.
#include <QHash>
#include <QSet>
#include <QSizeF>
#include <QString>

namespace cs::report {

// The most a page may cost to paint. The program's own densest pages (a list of boxed cells in
// small type, the charts of the report board, a long contract clause) cost a small fraction.
inline constexpr double kMaxPagePaintCost = 400'000;

// The most device pixels a millimetre of the page the preview ever shows, whatever the window or
// the screen: a page a tenth of a millimetre wide, or a window 3840 pixels wide showing the page's
// width, is drawn no larger than this. What a saved page may hold is reckoned at this scale.
inline constexpr double kMaxPreviewPxPerMm = 16;

class PaintCost {
public:
    // The pixels a millimetre of the preview, the scale the rates are measured at.
    static constexpr double kPxPerMm = 3;

    // For a page of size mm: no fill covers more than the page shows.
    explicit PaintCost(const QSizeF& pageMm);

    // A primitive or a drawing step: the painter's state, its font and its call.
    void item();
    // The font of the text that follows: the first use of a family on a page finds its faces,
    // the first of each size loads them at that size.
    void font(const QString& family, double size, int style);
    // A run of text in the current font with an em of emMm: each character shaped and placed,
    // each glyph the page has not yet shown in this font rasterised, a large one drawn as a path
    // every time (at most over the whole page).
    void glyphs(const QString& text, double emMm);
    // Rich text laid out anew in the current font at emMm: its characters, and the glyphs of
    // them that are new to the page.
    void layout(const QString& text, double emMm);
    // An area of laid-out text, taken as covered with glyphs.
    void textArea(double areaMm2);
    // An area filled, beyond the page or not.
    void fill(double areaMm2);
    // An outline lengthMm long, widthMm wide (a hairline is one pixel): its length and its area.
    void stroke(double lengthMm, double widthMm);
    // A path: converted for the painter when first drawn, then its pieces (its elements, and the
    // dashes of a patterned outline) and the length of its edges when it is filled. Filling is
    // dear by the length of the edges: edges that cross the area again and again split every row
    // of pixels into as many spans.
    void path(double pieces, double filledEdgesMm);
    // The pieces a patterned outline (Qt::PenStyle) of lengthMm at widthMm falls into: each dash
    // is outlined on its own.
    static double dashPieces(int penStyle, double lengthMm, double widthMm);
    // An image of pixels of its own drawn into areaMm2, smoothly scaled.
    void image(double areaMm2, double pixels);

    double total() const { return m_total; }

private:
    void add(double cost);
    double capped(double areaMm2) const;
    void newGlyphs(const QString& text, double emMm);

    double m_pageArea;
    double m_total = 0;
    QSet<QString> m_families;
    QHash<QString, int> m_fonts;
    QString m_lastFamily;
    double m_lastSize = -1;
    int m_lastStyle = -1;
    int m_font = 0;               // the index of the current font among the page's fonts
    QSet<quint64> m_glyphs;       // font index and character: the glyphs the page has shown
};

} // namespace cs::report

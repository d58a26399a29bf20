#pragma once
// What painting a page will cost, reckoned from what the page holds before any of it is painted.
// A saved report may come from anywhere, and every bound on one kind of thing it holds can be
// kept while what the page adds up to keeps the preview painting for minutes: thousands of
// crossing edges in one path, pens wider than the page, glyphs the size of the page, a page of
// filled boxes a million deep. So each thing a page holds adds what painting it costs, and a page
// whose sum is beyond one budget is refused when the file is opened.
//
// The units are microseconds of processor time painting the page at the preview's largest scale
// (kMaxPreviewPxPerMm), where every page costs the most; lengths and areas are reckoned in the
// device pixels of that scale, after every transform. Each rate is the dearest case of its kind
// measured, with room to spare: bench_pagecost paints the dearest page of each kind that is still
// let through and prints the measured time beside the reckoned one.
//
// What a rasteriser spends on an outline lies in its cells (a pixel an edge passes through), and
// on the pixels it blends. A stroke is filled as its outline (two edges a segment, a cap each end
// of every dash, a join at every corner), its width not capped at the page, unless the painter
// draws it as a hairline or a plain line.
#include <QHash>
#include <QPointF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <cmath>

class QTransform;

namespace cs::report {

// The most device pixels a millimetre of the page the preview ever shows, whatever the window or
// the screen: a page a tenth of a millimetre wide, or a window 3840 pixels wide showing the page's
// width, is drawn no larger than this. What a saved page may hold is reckoned at this scale.
inline constexpr double kMaxPreviewPxPerMm = 16;
// The fewest: a whole page shown in a small window.
inline constexpr double kMinPreviewPxPerMm = 0.2;

// The most a page may cost to paint at the largest scale, in microseconds. The program's own
// densest pages (a list of boxed cells in small type, the charts of the report board, a long
// contract clause) cost a small fraction of it.
inline constexpr double kMaxPagePaintCost = 1'000'000;

// How unevenly a drawing step, or a drawing placed on the page, may stretch: the ratio of the
// most to the least a length grows. Charts turn their labels but never squash them; a glyph
// stretched a thousand times one way is not a page's.
inline constexpr double kMaxStretch = 16;
// Glyphs whose em (the square root of its area under the transform) is at most this many device
// pixels are rasterised whole into the glyph cache, however unevenly stretched; the font
// rasteriser fails on, and the painter crashes after, a cached glyph some thousand pixels wide.
inline constexpr double kCachedGlyphPx = 64;
// The widest a cached glyph may be, in device pixels, on any axis: four times within what breaks.
inline constexpr double kMaxCachedGlyphAxisPx = 256;

// The most and least a length grows under t (its singular values).
struct Stretch {
    double most = 0;
    double least = 0;
    double ratio() const { return least > 0 ? most / least : HUGE_VAL; }
};
Stretch stretchOf(const QTransform& t);
// Whether text of pixelSize (in the coordinates t maps to page millimetres) paints safely at every
// scale of the preview: never stretched too unevenly, and never a cached glyph too wide.
bool glyphsPaintSafely(const QTransform& toMm, double pixelSize);

class PaintCost {
public:
    // The pixels a millimetre the rates are measured at.
    static constexpr double kPxPerMm = kMaxPreviewPxPerMm;

    // For a page of size mm: no fill covers more than the page shows.
    explicit PaintCost(const QSizeF& pageMm);

    // A primitive or a drawing step: the painter's state, its font and its call.
    void item();
    // A drawing step clipped to a rectangle.
    void clip();
    // The font of the text that follows: the first use of a family on a page finds its faces,
    // the first of each size loads them at that size.
    void font(const QString& family, double size, int style);
    // A run of text in the current font with an em of emMm (the square root of a glyph's area)
    // whose widest axis is widestMm: each character shaped and placed, each glyph the page has not
    // yet shown in this font rasterised, one too large for the glyph cache drawn as a path every
    // time.
    void glyphs(const QString& text, double emMm, double widestMm = -1);
    // Rich text laid out anew in the current font at emMm: its work (characters, and cells of
    // tables, as richTextLayoutWork counts them), and the glyphs of it that are new to the page.
    void layout(const QString& text, double emMm, double work);
    // An area of laid-out text, taken as covered with glyphs.
    void textArea(double areaMm2);
    // An area filled (no more than the page shows is blended).
    void fill(double areaMm2);
    // A straight line widthMm wide drawn as the painter draws a plain line: its pixels.
    void line(double lengthMm, double widthMm);
    // A path lengthMm long of pieces elements drawn with a pen no wider than a pixel.
    void hairline(double lengthMm, double pieces);
    // A rectangle outlined widthMm wide: its outline filled.
    void boxOutline(double widthMm, double heightMm, double penMm);
    // An image of pixels of its own drawn into areaMm2, smoothly scaled.
    void image(double areaMm2, double pixels);

    // The outline of a path, in page millimetres, rasterised once: begin, add its edges (each a
    // filled edge, or a stroke's segment with its two outline edges and joins), then end. A pen
    // of penMm is filled as its outline, unless its path is plain lines (subpaths of one straight
    // segment, flat or square caps, no shear), which the painter draws a quadrilateral a line;
    // penMm 0 fills the path itself.
    enum class Cap { Flat, Square, Round };
    void beginOutline(double penMm, Cap cap = Cap::Flat, bool roundJoin = false, double dashPiecesPerMm = 0,
                      bool plainLines = false);
    void edge(const QPointF& a, const QPointF& b);
    void endOutline(double pieces);

    // The pieces a patterned outline (Qt::PenStyle) at widthMm falls into a millimetre: each dash
    // is outlined on its own.
    static double dashPiecesPerMm(int penStyle, double widthMm);

    double total() const { return m_total; }

private:
    void add(double cost);
    double pagePixels(double areaMm2) const;
    void cells(double cells, double rows);
    void newGlyphs(const QString& text, double emMm);

    double m_pagePx;              // the page's area in device pixels
    double m_total = 0;
    QSet<QString> m_families;
    QHash<QString, int> m_fonts;
    QString m_lastFamily;
    double m_lastSize = -1;
    int m_lastStyle = -1;
    int m_font = 0;               // the index of the current font among the page's fonts
    QSet<quint64> m_glyphs;       // font index and character: the glyphs the page has shown

    // The outline being reckoned: its pen, its cells and its pieces.
    double m_pen = 0, m_dashes = 0;
    Cap m_cap = Cap::Flat;
    bool m_roundJoin = false;
    bool m_plain = false;
    double m_outline = 0;         // what its edges cost
    double m_pieces = 0;
};

} // namespace cs::report

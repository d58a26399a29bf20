#include "platform/report/PaintCost.h"

#include <QTransform>
#include <cmath>
#include <limits>

namespace cs::report {
namespace {

// Microseconds of processor time at the largest scale, the first painting of a page (which finds
// its fonts and rasterises its glyphs; later paintings find them cached). Px: a device pixel of
// that scale; a cell: a pixel an outline's edge passes through.
constexpr double kPagePx = 0.0015;     // the page itself: its pixels cleared and shown
constexpr double kItem = 3;            // save, state, call
constexpr double kClip = 5;            // a clip rectangle set
constexpr double kFamily = 800;        // a family not yet used on the page: matched among the faces
constexpr double kFont = 50;           // a family and size not yet used on the page
constexpr double kChar = 1.5;          // shaped and placed
constexpr double kGlyphPx = 0.004;     // a cached glyph blended, by the pixels of its box
constexpr double kNewGlyph = 20;       // a glyph not yet shown in its font on the page: rasterised
constexpr double kNewGlyphPx = 0.03;   //   by the pixels of its box
constexpr double kGlyphPath = 90;      // a glyph too large for the cache, drawn as a path each time
constexpr double kGlyphCells = 45;     //   its outline's cells, in ems of its widest axis
constexpr double kFillPx = 0.004;      // blended, antialiased at the edges
constexpr double kTextPx = 0.01;       // laid-out rich text, by the pixels it covers
constexpr double kImagePx = 0.02;      // smoothly scaled, turned or not
constexpr double kImagePixel = 0.002;  // converted to the painter's format
constexpr double kOutline = 30;        // an outline converted and rasterised
constexpr double kPiece = 1;           // an element flattened, stroked or dashed
constexpr double kCell = 0.025;        // a cell walked
constexpr double kBandCell = 0.012;    // a cell walked again for each row of bands its edge reaches
constexpr double kBandRows = 250;      //   at least as many rows as this
constexpr double kLayoutChar = 0.7;    // rich text laid out

} // namespace

Stretch stretchOf(const QTransform& t)
{
    // The singular values of the linear part [[m11, m12], [m21, m22]].
    const double a = t.m11(), b = t.m12(), c = t.m21(), d = t.m22();
    const double s = a * a + b * b + c * c + d * d;
    const double det = std::fabs(a * d - b * c);
    const double root = std::sqrt(std::max(0.0, s * s - 4 * det * det));
    Stretch out;
    out.most = std::sqrt((s + root) / 2);
    out.least = out.most > 0 ? det / out.most : 0;
    return out;
}

bool glyphsPaintSafely(const QTransform& toMm, double pixelSize)
{
    const Stretch st = stretchOf(toMm);
    if (!(st.least > 0) || !(st.ratio() <= kMaxStretch) || !(pixelSize > 0))
        return false;
    // Every scale the preview shows lies between its least and its most. A glyph goes through the
    // cache while its em is within kCachedGlyphPx; the widest it is there is at the largest such
    // scale (lengths grow with the scale).
    const double em = pixelSize * std::sqrt(st.most * st.least);   // device pixels at one px/mm
    const double cachedUpTo = std::min(kMaxPreviewPxPerMm, kCachedGlyphPx / em);
    if (cachedUpTo < kMinPreviewPxPerMm)
        return true;
    return pixelSize * st.most * cachedUpTo <= kMaxCachedGlyphAxisPx;
}

PaintCost::PaintCost(const QSizeF& pageMm)
    : m_pagePx(qMax(0.0, pageMm.width() * kPxPerMm) * qMax(0.0, pageMm.height() * kPxPerMm))
{
    add(kPagePx * m_pagePx);
}

void PaintCost::add(double cost)
{
    // A figure no page yields (infinite, not a number) is no page either.
    m_total += cost >= 0 ? cost : std::numeric_limits<double>::infinity();
}

double PaintCost::pagePixels(double areaMm2) const
{
    const double a = std::fabs(areaMm2) * kPxPerMm * kPxPerMm;
    return std::isnan(a) ? a : qMin(a, m_pagePx);
}

void PaintCost::item() { add(kItem); }

void PaintCost::clip() { add(kClip); }

void PaintCost::font(const QString& family, double size, int style)
{
    // Runs in one font follow each other: the sets are asked only when the font changes.
    if (size == m_lastSize && style == m_lastStyle && family == m_lastFamily)
        return;
    m_lastFamily = family;
    m_lastSize = size;
    m_lastStyle = style;
    if (!m_families.contains(family)) {
        m_families.insert(family);
        add(kFamily);
    }
    const QString key = family + QChar(0) + QString::number(size, 'g', 17) + QChar(0) + QString::number(style);
    const auto known = m_fonts.constFind(key);
    if (known != m_fonts.cend()) {
        m_font = known.value();
        return;
    }
    m_font = int(m_fonts.size());
    m_fonts.insert(key, m_font);
    add(kFont);
}

void PaintCost::newGlyphs(const QString& text, double emMm)
{
    // Once the page is beyond the budget the rest no longer matters: a long run is not walked.
    if (!(m_total <= kMaxPagePaintCost))
        return;
    const qsizetype known = m_glyphs.size();
    for (const QChar c : text)
        m_glyphs.insert(quint64(m_font) << 16 | c.unicode());
    const double fresh = double(m_glyphs.size() - known);
    const double em = std::fabs(emMm) * kPxPerMm;
    // A glyph too large for the cache is not rasterised into it: it costs where it is drawn.
    add(fresh * (kNewGlyph + (em <= kCachedGlyphPx ? kNewGlyphPx * em * em : 0)));
}

void PaintCost::glyphs(const QString& text, double emMm, double widestMm)
{
    const double em = std::fabs(emMm) * kPxPerMm;
    const double widest = qMax(em, std::fabs(widestMm) * kPxPerMm);
    const double each = em <= kCachedGlyphPx
        ? kChar + kGlyphPx * em * widest
        : kChar + kGlyphPath + kCell * kGlyphCells * widest + kFillPx * qMin(em * em, m_pagePx);
    add(double(text.size()) * each);
    newGlyphs(text, emMm);
}

void PaintCost::layout(const QString& text, double emMm, double work)
{
    add(kLayoutChar * work);
    newGlyphs(text, emMm);
}

void PaintCost::textArea(double areaMm2) { add(kTextPx * pagePixels(areaMm2)); }

void PaintCost::fill(double areaMm2) { add(kFillPx * pagePixels(areaMm2)); }

void PaintCost::line(double lengthMm, double widthMm)
{
    // Drawn as one quadrilateral, however wide: its two long edges walked, its pixels blended.
    const double length = std::fabs(lengthMm) * kPxPerMm, width = qMax(1.0, std::fabs(widthMm) * kPxPerMm);
    add(kCell * 2 * (length + width) + kFillPx * qMin(length * width, m_pagePx));
}

void PaintCost::hairline(double lengthMm, double pieces)
{
    // Drawn pixel by pixel along the path, dashes and all.
    add(kOutline + kPiece * std::fabs(pieces) + kCell * 2 * std::fabs(lengthMm) * kPxPerMm);
}

void PaintCost::boxOutline(double widthMm, double heightMm, double penMm)
{
    // The outline's outer and inner edges, filled.
    const double w = std::fabs(widthMm) * kPxPerMm, h = std::fabs(heightMm) * kPxPerMm;
    const double pen = qMax(1.0, std::fabs(penMm) * kPxPerMm);
    add(kOutline + kCell * (4 * (w + h) + 8 * pen) + kFillPx * qMin(2 * (w + h) * pen, m_pagePx));
}

void PaintCost::image(double areaMm2, double pixels)
{
    add(kImagePx * pagePixels(areaMm2) + kImagePixel * std::fabs(pixels));
}

double PaintCost::dashPiecesPerMm(int penStyle, double widthMm)
{
    // Qt's patterns, in pen widths: the length of one repeat and the dashes in it. Qt dashes a
    // pen thinner than a pixel as one a pixel wide.
    double repeat = 0, pieces = 0;
    switch (penStyle) {
    case Qt::DashLine: repeat = 6; pieces = 1; break;
    case Qt::DotLine: repeat = 3; pieces = 1; break;
    case Qt::DashDotLine: repeat = 9; pieces = 2; break;
    case Qt::DashDotDotLine: repeat = 12; pieces = 3; break;
    default: return 0;
    }
    const double width = qMax(std::fabs(widthMm), 1 / kPxPerMm);
    return pieces / (repeat * width);
}

void PaintCost::beginOutline(double penMm, Cap cap, bool roundJoin, double dashPiecesPerMm, bool plainLines)
{
    m_pen = std::fabs(penMm) * kPxPerMm;
    if (penMm != 0)
        m_pen = qMax(1.0, m_pen);
    m_cap = cap;
    m_roundJoin = roundJoin;
    m_plain = plainLines;
    m_dashes = std::fabs(dashPiecesPerMm) / kPxPerMm;
    m_outline = 0;
    m_pieces = 0;
}

void PaintCost::cells(double cells, double rows)
{
    // The rasteriser renders an outline a band of rows at a time, a band as tall as its small
    // pool of cells holds, and walks every edge that reaches into a band from one end to the
    // other: an edge costs its cells for every band it reaches, and at least for a few hundred
    // rows' worth of bands.
    m_outline += kCell * cells + kBandCell * cells * qMax(rows, kBandRows);
}

void PaintCost::edge(const QPointF& a, const QPointF& b)
{
    const double dx = std::fabs(b.x() - a.x()) * kPxPerMm, dy = std::fabs(b.y() - a.y()) * kPxPerMm;
    if (!std::isfinite(dx + dy)) {
        m_outline = std::numeric_limits<double>::infinity();
        return;
    }
    // An edge passes through a cell for each pixel it runs across or down.
    const double run = dx + dy + 1;
    if (m_pen == 0) {
        cells(run, dy);
        return;
    }
    const double length = std::hypot(dx, dy);
    const double dashes = m_dashes > 0 ? length * m_dashes : 0;
    m_pieces += dashes;
    // Each segment's stroke is blended where it lies, however often strokes overlap; no more of
    // it than the page shows.
    m_outline += kFillPx * qMin((length + m_pen) * m_pen, m_pagePx);
    if (m_plain) {
        // Drawn as one quadrilateral a segment (a dash), however wide: its two long edges and
        // its ends walked once.
        m_outline += kCell * (2 * run + 2 * m_pen * (1 + dashes));
        return;
    }
    // A stroke's segment filled as its outline: an edge each side, a join (or a cap) at its end,
    // and two caps for every dash it falls into; each cap and join runs about a pen width round.
    const double end = (m_roundJoin || m_cap == Cap::Round ? 1.6 : 1) * 2 * m_pen;
    cells(2 * run, dy + m_pen);
    cells(end * (1 + 2 * dashes), m_pen);
}

void PaintCost::endOutline(double pieces)
{
    add(kOutline + kPiece * (std::fabs(pieces) + m_pieces) + m_outline);
    m_outline = 0;
    m_pieces = 0;
}

} // namespace cs::report

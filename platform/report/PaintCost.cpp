#include "platform/report/PaintCost.h"

#include <cmath>
#include <limits>

namespace cs::report {
namespace {

// Microseconds of processor time at preview scale, the first painting of a page (which finds
// its fonts and rasterises its glyphs; later paintings find them cached).
constexpr double kItem = 3;            // save, state, call
constexpr double kFamily = 800;        // a family not yet used on the page: matched among the faces
constexpr double kFont = 50;           // a family and size not yet used on the page
constexpr double kChar = 1.5;          // shaped and placed
constexpr double kNewGlyph = 20;       // a glyph not yet shown in its font on the page: rasterised
constexpr double kGlyphMm2 = 0.2;      // a square millimetre of em, drawn as a path once too large
constexpr double kGlyphMost = 1000;    //   for the glyph cache; no glyph costs more than this
constexpr double kFillMm2 = 0.03;      // blended, antialiased at the edges
constexpr double kStrokeMm = 0.2;      // an antialiased outline, thin or wide
constexpr double kImageMm2 = 0.08;     // smoothly scaled
constexpr double kImagePixel = 0.002;  // converted to the painter's format
constexpr double kPath = 100;          // converted for the painter the first time it is drawn
constexpr double kPathPiece = 2;       // flattened, stroked or dashed
constexpr double kFilledEdgeMm = 15;   // edges that cross each row of pixels again and again
constexpr double kLayoutChar = 0.7;    // rich text laid out

} // namespace

PaintCost::PaintCost(const QSizeF& pageMm) : m_pageArea(qMax(0.0, pageMm.width() * pageMm.height())) {}

void PaintCost::add(double cost)
{
    // A figure no page yields (infinite, not a number) is no page either.
    m_total += cost >= 0 ? cost : std::numeric_limits<double>::infinity();
}

double PaintCost::capped(double areaMm2) const
{
    const double a = std::fabs(areaMm2);
    return std::isnan(a) ? a : qMin(a, m_pageArea);
}

void PaintCost::item() { add(kItem); }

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
    add(fresh * (kNewGlyph + qMin(kGlyphMost, kGlyphMm2 * capped(emMm * emMm))));
}

void PaintCost::glyphs(const QString& text, double emMm)
{
    add(double(text.size()) * (kChar + qMin(kGlyphMost, kGlyphMm2 * capped(emMm * emMm))));
    newGlyphs(text, emMm);
}

void PaintCost::layout(const QString& text, double emMm)
{
    add(kLayoutChar * double(text.size()));
    newGlyphs(text, emMm);
}

void PaintCost::textArea(double areaMm2) { add(kGlyphMm2 * capped(areaMm2)); }

void PaintCost::fill(double areaMm2) { add(kFillMm2 * capped(areaMm2)); }

void PaintCost::stroke(double lengthMm, double widthMm)
{
    const double length = std::fabs(lengthMm), width = qMax(std::fabs(widthMm), 1 / kPxPerMm);
    add(kStrokeMm * length + kFillMm2 * capped(length * width));
}

void PaintCost::path(double pieces, double filledEdgesMm)
{
    add(kPath + kPathPiece * std::fabs(pieces) + kFilledEdgeMm * std::fabs(filledEdgesMm));
}

double PaintCost::dashPieces(int penStyle, double lengthMm, double widthMm)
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
    return std::fabs(lengthMm) / (repeat * width) * pieces;
}

void PaintCost::image(double areaMm2, double pixels) { add(kImageMm2 * capped(areaMm2) + kImagePixel * std::fabs(pixels)); }

} // namespace cs::report

/*
 * Builds report definitions (bands of controls, paper size, lookup by name) and lays a definition
 * and its rows out into a Document of page primitives. Report::prepare makes a fresh Layout, which
 * first compiles every band into a runtime form: column indexes, parsed expressions and one
 * accumulator per aggregate slot. It then walks the rows, finds group breaks, prints group footers
 * and headers, feeds the aggregates and prints the detail line, breaking pages as it goes. All of
 * this works through one vertical cursor and one current page. Page-count texts are filled in only
 * after the last page is finished, since the total is not known before then.
 */
#include "platform/report/Report.h"

#include "platform/db/Clock.h"
#include "platform/format/DateFormat.h"
#include "platform/format/NumberFormat.h"
#include "platform/report/Expression.h"
#include "platform/report/Render.h"
#include "platform/report/RichText.h"

#include <optional>

namespace cs::report {

QString defaultFontFamily() { return songFamily(); }

// Null and invalid values print as nothing. Dates and date-times use fixed patterns, and a string
// with no mask prints as it stands. A masked string falls through to number conversion: it takes
// the mask when toNumber accepts it, and plainText otherwise.
QString formatValue(const QVariant& value, const QString& mask)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return cs::fmt::formatDate(value.toDate());
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QString:
        if (mask.isEmpty())
            return value.toString();
        break;
    default:
        break;
    }
    double d = 0;
    if (!mask.isEmpty() && toNumber(value, &d))
        return cs::fmt::formatFloat(mask, d);
    return plainText(value);
}

// ---- definition --------------------------------------------------------------------------

Element& Band::add(Element::Kind k, const QRectF& r)
{
    // Controls are held through unique_ptr, so the reference returned here stays valid when later
    // adds make the vector reallocate.
    m_elements.push_back(std::make_unique<Element>(k, r));
    return *m_elements.back();
}

Element& Band::label(const QString& text, const QRectF& r) { return add(Element::Label, r).text(text); }
Element& Band::field(const QString& column, const QRectF& r) { return add(Element::Field, r).text(column); }
Element& Band::expr(const QString& e, const QRectF& r) { return add(Element::Expr, r).text(e); }
Element& Band::sysData(SysData what, const QRectF& r)
{
    Element& e = add(Element::Sys, r);
    e.m_sys = what;
    return e;
}
Element& Band::line(const QPointF& from, const QPointF& to, double widthMm)
{
    // A line's end points travel as the corners of its rectangle: a line from (0,5) to (190,5)
    // gives a rectangle 190 wide and 0 high.
    return add(Element::Line, QRectF(from, to)).pen(widthMm);
}
Element& Band::box(const QRectF& r, double widthMm) { return add(Element::Box, r).pen(widthMm); }
Element& Band::image(const QImage& img, const QRectF& r) { return add(Element::Image, r).image(img); }
Element& Band::richText(const QString& html, const QRectF& r) { return add(Element::RichText, r).text(html); }
Element& Band::richField(const QString& column, const QRectF& r) { return add(Element::RichField, r).text(column); }
Element& Band::picture(const QPicture& pic, const QRectF& r) { return add(Element::Picture, r).picture(pic); }

Report::Report()
{
    m_font.family = defaultFontFamily();
    m_font.pointSize = 10;
}

Report::~Report() = default;

namespace {
// Sizes are portrait, in millimetres. A4 and Custom both fall through to 210×297 here; setPaper
// handles Custom before it reaches this.
QSizeF paperSize(Paper p)
{
    switch (p) {
    case Paper::A3: return {297, 420};
    case Paper::A5: return {148, 210};
    case Paper::B5: return {176, 250};
    case Paper::Letter: return {215.9, 279.4};
    case Paper::A4:
    case Paper::Custom: break;
    }
    return {210, 297};
}
} // namespace

void Report::setPaper(Paper paper, Orientation o)
{
    // For Custom the current size is kept, so setPaper(Custom, o) only turns the page. The sides
    // are sorted so that the orientation alone decides them: A4 landscape gives 297×210.
    const QSizeF s = paper == Paper::Custom ? m_pageSize : paperSize(paper);
    const double shortSide = qMin(s.width(), s.height()), longSide = qMax(s.width(), s.height());
    m_orientation = o;
    m_pageSize = o == Orientation::Portrait ? QSizeF(shortSide, longSide) : QSizeF(longSide, shortSide);
}

void Report::setCustomPaper(const QSizeF& mm)
{
    m_pageSize = mm;
    // A square page counts as portrait.
    m_orientation = mm.width() > mm.height() ? Orientation::Landscape : Orientation::Portrait;
}

// Going through setCustomPaper derives the orientation again from the new sides.
void Report::setPageHeight(double mm) { setCustomPaper({m_pageSize.width(), mm}); }
void Report::setPageWidth(double mm) { setCustomPaper({mm, m_pageSize.height()}); }

Group& Report::addGroup(const QString& keyExpression)
{
    m_groups.push_back(std::make_unique<Group>(keyExpression));
    return *m_groups.back();
}

Element* Report::find(const QString& name)
{
    // Bands are searched in this order, and then the groups' bands outermost first. With duplicate
    // names the first match wins.
    std::vector<Band*> bands{&m_pageHeader, &m_titleBand, &m_columnHeader, &m_detail,
                             &m_summary, &m_pageFooter, &m_page};
    for (auto& g : m_groups) {
        bands.push_back(&g->header());
        bands.push_back(&g->footer());
    }
    for (Band* b : bands)
        for (auto& e : b->elements())
            if (e->objectName() == name)
                return e.get();
    return nullptr;
}

void Report::setText(const QString& name, const QString& text)
{
    Element* e = find(name);
    if (!e)
        throw ReportError(QStringLiteral("报表中没有控件 %1").arg(name));
    e->text(text);
}

// ---- layout ------------------------------------------------------------------------------

class Layout {
public:
    // Holds references to the report and its rows, so a Layout must not outlive the Report that
    // made it.
    explicit Layout(const Report& r) : m_r(r), m_data(r.m_data) {}

    Document run()
    {
        m_doc.title = m_r.m_title;
        // The footer's height is reserved whenever the band is enabled, even on a last page that
        // prints no footer, so the body ends at the same place on every page.
        m_footerHeight = m_r.m_pageFooter.isEnabled() ? m_r.m_pageFooter.height() : 0;
        // Compiling first means an unknown column or a bad expression throws before any page
        // exists.
        compileAll();
        // With no rows and printing-if-empty off, the document has a title but no pages.
        if (m_data.isEmpty() && !m_r.m_printIfEmpty)
            return std::move(m_doc);

        startPage();
        const int rows = m_data.rowCount();
        const int levels = int(m_groups.size());
        // The key each group level had on the previous row.
        std::vector<QString> keys(static_cast<size_t>(levels));
        for (int i = 0; i < rows; ++i) {
            const QVariantList* row = &m_data.row(i);
            // The outermost group whose key changed; every group inside it breaks as well.
            int breakLevel = levels;
            // Every level is evaluated, even after a break is found, so that each stored key stays
            // current. Example: with groups Region and City and rows (N,A), (N,B), (S,B), row 1
            // breaks at level 1, and row 2 breaks at level 0 (which closes City too). Row 0 breaks
            // at 0 and opens every header.
            for (int g = 0; g < levels; ++g) {
                const QString k = plainText(m_groups[size_t(g)].key->evaluate(row, {}));
                if (i == 0 || k != keys[size_t(g)]) {
                    breakLevel = qMin(breakLevel, g);
                }
                keys[size_t(g)] = k;
            }
            if (i > 0)
                for (int g = levels - 1; g >= breakLevel; --g)
                    emitBand(m_groups[size_t(g)].footer, &m_data.row(i - 1), true);
            for (int g = breakLevel; g < levels; ++g)
                emitBand(m_groups[size_t(g)].header, row, true);
            // Accumulation runs after the headers print and before the detail line. A detail
            // line's running totals therefore include its own row, and a header printed for this
            // row has not counted it yet.
            for (BandRT* b : m_all)
                if (b != &m_pageFooterRT)
                    accumulate(*b, row);
            // Incremented before the detail prints, so RowNumber is 1-based.
            ++m_rowNumber;
            emitBand(m_detailRT, row, false);
            // The page footer accumulates only after the detail is placed. When that detail
            // started a new page, finishPage has already reset the footer's totals, so the row
            // counts on the page it landed on.
            accumulate(m_pageFooterRT, row);
        }
        const QVariantList* last = rows > 0 ? &m_data.row(rows - 1) : nullptr;
        // With no rows no group was opened, so no footers print. The summary still prints, with a
        // null row, and its Field controls print nothing.
        if (rows > 0)
            for (int g = levels - 1; g >= 0; --g)
                emitBand(m_groups[size_t(g)].footer, last, true);
        emitBand(m_summaryRT, last, false);
        finishPage(true);

        // Page counts are known only now; fill the runs that print them.
        const QString total = QString::number(m_doc.pageCount());
        for (const auto& [pageIndex, item, affix] : m_pageCountRuns)
            m_doc.pages[size_t(pageIndex)].items[size_t(item)].text = affix.first + total + affix.second;
        return std::move(m_doc);
    }

private:
    // column is the row index for Field and RichField, and -1 otherwise. expr and acc exist only
    // for Expr, with one accumulator per aggregate slot.
    struct ElementRT {
        const Element* el = nullptr;
        int column = -1;
        std::optional<Expression> expr;
        std::vector<Accumulator> acc;
    };
    // aggregates is true when any Expr control sums something; accumulate and resetAggregates
    // return at once when it is false.
    struct BandRT {
        const Band* band = nullptr;
        std::vector<ElementRT> items;
        bool aggregates = false;
        int printWhen = -1;   // column that must hold a value for the band to print
    };
    struct GroupRT {
        std::optional<Expression> key;
        BandRT header, footer;
    };

    Expression::Resolver resolver() const
    {
        // Captures this; the expressions that keep the resolver are Layout members and die with
        // it.
        return [this](const QString& name) { return m_data.columnIndex(name); };
    }

    // items keeps the band's element order, so index i in items, in the stretched heights and in
    // band.elements() names the same control.
    void compile(BandRT& rt, const Band& band)
    {
        rt.band = &band;
        if (!band.m_printWhen.isEmpty()) {
            rt.printWhen = m_data.columnIndex(band.m_printWhen);
            if (rt.printWhen < 0)
                throw ReportError(QStringLiteral("报表字段不存在：%1").arg(band.m_printWhen));
        }
        for (const auto& up : band.elements()) {
            const Element& e = *up;
            ElementRT x;
            x.el = &e;
            if (e.m_kind == Element::Field || e.m_kind == Element::RichField) {
                x.column = m_data.columnIndex(e.m_text);
                if (x.column < 0)
                    throw ReportError(QStringLiteral("报表字段不存在：%1").arg(e.m_text));
            } else if (e.m_kind == Element::Expr) {
                x.expr.emplace(e.m_text, resolver());
                x.acc.resize(size_t(x.expr->slotCount()));
                rt.aggregates = rt.aggregates || x.expr->hasAggregates();
            }
            rt.items.push_back(std::move(x));
        }
        // The band is registered by address for the per-row accumulation, so compiled bands must
        // stay where they are.
        m_all.push_back(&rt);
    }

    void compileAll()
    {
        compile(m_pageHeaderRT, m_r.m_pageHeader);
        compile(m_titleRT, m_r.m_titleBand);
        compile(m_columnHeaderRT, m_r.m_columnHeader);
        compile(m_detailRT, m_r.m_detail);
        compile(m_summaryRT, m_r.m_summary);
        compile(m_pageFooterRT, m_r.m_pageFooter);
        compile(m_pageRT, m_r.m_page);
        // Sized once, before any group band is compiled, so the addresses stored in m_all stay
        // valid.
        m_groups.resize(m_r.m_groups.size());
        for (size_t g = 0; g < m_groups.size(); ++g) {
            m_groups[g].key.emplace(m_r.m_groups[g]->key(), resolver());
            // Keys are evaluated with no accumulators (see run), so an aggregate in a key is
            // refused here.
            if (m_groups[g].key->hasAggregates())
                throw ReportError(QStringLiteral("分组表达式不能汇总：%1").arg(m_r.m_groups[g]->key()));
            compile(m_groups[g].header, m_r.m_groups[g]->m_header);
            compile(m_groups[g].footer, m_r.m_groups[g]->m_footer);
        }
    }

    static void accumulate(BandRT& b, const QVariantList* row)
    {
        if (!b.aggregates)
            return;
        for (ElementRT& x : b.items)
            if (x.expr && x.expr->hasAggregates())
                x.expr->accumulate(row, x.acc);
    }

    static void resetAggregates(BandRT& b)
    {
        if (!b.aggregates)
            return;
        for (ElementRT& x : b.items)
            for (Accumulator& a : x.acc)
                a.reset();
    }

    FontSpec fontOf(const Element& e) const
    {
        // Each missing part falls back on its own: an empty family takes the report's family, and
        // a size of 0 or less takes the report's size.
        FontSpec f = e.m_font;
        if (f.family.isEmpty())
            f.family = m_r.m_font.family;
        if (f.pointSize <= 0)
            f.pointSize = m_r.m_font.pointSize;
        return f;
    }

    // The text a control prints for the row, or a null string when it prints nothing.
    QString textOf(const ElementRT& x, const QVariantList* row) const
    {
        const Element& e = *x.el;
        switch (e.m_kind) {
        case Element::Label:
            return e.m_text;
        case Element::Field: {
            const QString s = row ? formatValue(row->at(x.column), e.m_mask) : QString();
            return s.isEmpty() ? QString() : e.m_prefix + s + e.m_suffix;
        }
        case Element::Expr: {
            const QString s = formatValue(x.expr->evaluate(row, x.acc), e.m_mask);
            return s.isEmpty() ? QString() : e.m_prefix + s + e.m_suffix;
        }
        case Element::Sys: {
            QString s;
            switch (e.m_sys) {
            case SysData::PageNumber: s = QString::number(m_pageNo); break;
            // A placeholder: run overwrites it with the total once every page exists.
            case SysData::PageCount: s = QStringLiteral("0"); break;
            case SysData::Date: s = cs::fmt::formatDate(cs::Clock::today()); break;
            case SysData::Time: s = cs::Clock::now().time().toString(QStringLiteral("HH:mm:ss")); break;
            case SysData::DateTime:
                s = cs::fmt::formatDate(cs::Clock::today()) + ' '
                    + cs::Clock::now().time().toString(QStringLiteral("HH:mm:ss"));
                break;
            case SysData::RowNumber: s = QString::number(m_rowNumber); break;
            }
            return e.m_prefix + s + e.m_suffix;
        }
        // Rich text from the rows or the definition prints only what it carries itself.
        case Element::RichField:
            // Rich text is prepared for the width inside the cell's rules.
            return row ? printableRichText(row->at(x.column).toString(), fontOf(e), textArea(e, e.m_rect).width())
                       : QString();
        case Element::RichText:
            return printableRichText(e.m_text, fontOf(e), textArea(e, e.m_rect).width());
        default:
            return {};
        }
    }

    bool isTextual(const Element& e) const
    {
        return e.m_kind == Element::Label || e.m_kind == Element::Field || e.m_kind == Element::Expr
            || e.m_kind == Element::Sys;
    }

    // The height a band takes for this row: its own, or more where a stretching control needs it.
    double bandHeight(const BandRT& b, const QVariantList* row, std::vector<double>* stretched) const
    {
        double h = b.band->height();
        if (stretched)
            stretched->assign(b.items.size(), -1);
        for (size_t i = 0; i < b.items.size(); ++i) {
            const Element& e = *b.items[i].el;
            if (!e.m_stretch || !e.m_visible)
                continue;
            const QString t = textOf(b.items[i], row);
            if (t.isEmpty())
                continue;
            double th = 0;
            const QRectF inner = textArea(e, e.m_rect);
            const double pads = e.m_rect.height() - inner.height();
            if (e.m_kind == Element::RichText || e.m_kind == Element::RichField)
                th = richTextHeightMm(t, fontOf(e), inner.width()) + pads;
            else if (isTextual(e))
                th = textHeightMm(t, fontOf(e), inner.width(), e.m_wrap) + pads;
            th = qMax(th, e.m_rect.height());
            if (stretched)
                (*stretched)[i] = th;
            h = qMax(h, e.m_rect.top() + th);
        }
        return h;
    }

    // Text in a ruled cell keeps clear of its rules, as the cells of a printed table do.
    static QRectF textArea(const Element& e, const QRectF& r)
    {
        // Example: FrameAll on a 30×6 cell leaves 28×5, starting 1 in from the left and 0.5 down.
        // Each side is padded only when it is ruled.
        constexpr double kSidePad = 1.0, kRulePad = 0.5;   // millimetres
        const int f = e.m_frame;
        if (f == NoFrame || e.m_kind == Element::Line || e.m_kind == Element::Box)
            return r;
        return r.adjusted(f & FrameLeft ? kSidePad : 0, f & FrameTop ? kRulePad : 0,
                          f & FrameRight ? -kSidePad : 0, f & FrameBottom ? -kRulePad : 0);
    }

    // Each ruled side becomes a separate line primitive, so neighbouring cells that rule a shared
    // side draw it twice in the same place.
    void frameLines(const QRectF& r, int sides, double pen, QRgb color)
    {
        auto line = [&](QPointF a, QPointF b) {
            Primitive p;
            p.kind = Primitive::Line;
            p.rect = QRectF(a, b);
            p.penWidth = pen;
            p.color = color;
            m_page->items.push_back(std::move(p));
        };
        if (sides & FrameTop) line(r.topLeft(), r.topRight());
        if (sides & FrameBottom) line(r.bottomLeft(), r.bottomRight());
        if (sides & FrameLeft) line(r.topLeft(), r.bottomLeft());
        if (sides & FrameRight) line(r.topRight(), r.bottomRight());
    }

    // Places the band's controls with its top-left corner at (ox, oy).
    void render(BandRT& b, const QVariantList* row, double ox, double oy, double height,
                const std::vector<double>& stretched)
    {
        const Band& band = *b.band;
        for (size_t i = 0; i < b.items.size(); ++i) {
            const ElementRT& x = b.items[i];
            const Element& e = *x.el;
            if (!e.m_visible)
                continue;
            QRectF r = e.m_rect.translated(ox, oy);
            if (i < stretched.size() && stretched[i] > 0)
                r.setHeight(stretched[i]);
            Primitive p;
            p.rect = r;
            p.color = e.m_color;
            switch (e.m_kind) {
            case Element::Label: case Element::Field: case Element::Expr: case Element::Sys: {
                p.text = textOf(x, row);
                if (p.text.isEmpty())
                    break;
                p.kind = Primitive::Text;
                p.rect = textArea(e, r);
                p.font = fontOf(e);
                p.align = e.m_align;
                p.wrap = e.m_wrap;
                if (e.m_shrink && !e.m_wrap)
                    shrinkToWidth(p);
                // Recorded before the push, so the item index is the place this primitive is about
                // to take.
                if (e.m_kind == Element::Sys && e.m_sys == SysData::PageCount)
                    m_pageCountRuns.push_back({int(m_doc.pages.size()) - 1, int(m_page->items.size()),
                                               {e.m_prefix, e.m_suffix}});
                m_page->items.push_back(std::move(p));
                break;
            }
            case Element::RichText: case Element::RichField:
                p.text = textOf(x, row);
                if (p.text.isEmpty())
                    break;
                p.kind = Primitive::RichText;
                p.rect = textArea(e, r);
                p.font = fontOf(e);
                m_page->items.push_back(std::move(p));
                break;
            case Element::Line:
                p.kind = Primitive::Line;
                p.penWidth = e.m_pen;
                m_page->items.push_back(std::move(p));
                break;
            case Element::Box:
                p.kind = Primitive::Box;
                p.penWidth = e.m_pen;
                p.fill = e.m_fill;
                m_page->items.push_back(std::move(p));
                break;
            // A null image or picture adds nothing, but the control's frame below is still drawn.
            case Element::Image:
                p.kind = Primitive::Image;
                p.image = e.m_image;
                if (p.image && !p.image->isNull())
                    m_page->items.push_back(std::move(p));
                break;
            case Element::Picture:
                p.kind = Primitive::Picture;
                p.picture = e.m_picture;
                if (p.picture && !p.picture->isNull())
                    m_page->items.push_back(std::move(p));
                break;
            }
            if (e.m_frame != NoFrame && e.m_kind != Element::Line && e.m_kind != Element::Box)
                frameLines(r, e.m_frame, e.m_pen, e.m_color);
        }
        // The band frame spans the printable width at the band's laid-out height and is always
        // black.
        if (band.m_frame != NoFrame)
            frameLines(QRectF(ox, oy, m_r.printableWidth(), height), band.m_frame, band.m_framePen, 0xff000000);
    }

    // Example: text 25 mm wide at 10 pt in a 20 mm cell becomes 10·20/25·0.98 = 7.84 pt. The
    // result never goes below 4 pt, so very long texts can still overflow.
    static void shrinkToWidth(Primitive& p)
    {
        constexpr double kSmallest = 4;   // points; smaller than this nobody reads
        if (textFitsMm(p.text, p.font, p.rect.width()))
            return;
        const double w = textWidthMm(p.text, p.font);
        if (w > 0)
            p.font.pointSize = qMax(kSmallest, p.font.pointSize * p.rect.width() / w * 0.98);
    }

    // A band in the flow of the page: a new page first when it does not fit.
    void emitBand(BandRT& b, const QVariantList* row, bool resetAfter)
    {
        const Band& band = *b.band;
        const bool unwanted = b.printWhen >= 0 && (!row || plainText(row->at(b.printWhen)).isEmpty());
        if (!band.isEnabled() || band.isEmpty() || unwanted) {
            if (resetAfter)
                resetAggregates(b);
            return;
        }
        std::vector<double> stretched;
        const double h = bandHeight(b, row, &stretched);
        // A page breaks only once something has printed on it, so a band taller than a whole page
        // never loops over empty pages.
        if (m_bodyPrinted && (band.m_forceNewPage || m_y + h > footerTop() + 1e-6))
            newPage();
        // Checked again after the break. A band that still does not fit is split when a rich text
        // sets its height; otherwise it prints past the footer.
        const int split = m_y + h > footerTop() + 1e-6 ? splittable(b, stretched, h) : -1;
        if (split >= 0) {
            emitSplit(b, row, stretched, split);
        } else {
            render(b, row, m_r.m_margins.left(), m_y, h, stretched);
            m_y += h;
        }
        m_bodyPrinted = true;
        if (resetAfter)
            resetAggregates(b);
    }

    // The stretching rich text that makes a band taller than a whole page, or -1.
    int splittable(const BandRT& b, const std::vector<double>& stretched, double h) const
    {
        for (size_t i = 0; i < b.items.size(); ++i) {
            const Element& e = *b.items[i].el;
            if ((e.m_kind == Element::RichText || e.m_kind == Element::RichField) && stretched[i] > 0
                && e.m_rect.top() + stretched[i] >= h - 1e-6)
                return int(i);
        }
        return -1;
    }

    // A band whose rich text runs longer than the page: the band prints with the text's first
    // lines, and the text goes on, a page at a time, breaking between lines.
    void emitSplit(BandRT& b, const QVariantList* row, std::vector<double> stretched, int index)
    {
        const Element& e = *b.items[size_t(index)].el;
        const QString text = textOf(b.items[size_t(index)], row);
        const FontSpec font = fontOf(e);
        const QRectF inner = textArea(e, e.m_rect);
        const std::vector<double> lines = richTextLineBottomsMm(text, font, inner.width());
        const double total = lines.empty() ? stretched[size_t(index)] : lines.back();
        auto fit = [&](double from, double room) {
            double end = from;
            for (double bottom : lines)
                if (bottom > from + 1e-9 && bottom <= from + room + 1e-9)
                    end = bottom;
            if (end <= from + 1e-9) {   // not even one line fits: it goes alone, clipped
                end = total;
                for (double bottom : lines)
                    if (bottom > from + 1e-9) {
                        end = bottom;
                        break;
                    }
            }
            return end;
        };
        const double left = m_r.m_margins.left();
        // On the first page the room runs from the control's top down to the footer.
        double end = fit(0, footerTop() - m_y - e.m_rect.top());
        stretched[size_t(index)] = end;
        // The band keeps at least its designed height even when little of the text fits.
        const double first = qMax(b.band->height(), e.m_rect.top() + end);
        render(b, row, left, m_y, first, stretched);
        m_y += first;
        double from = end;
        // Each further page carries only the text: the same text with offset from, in a rectangle
        // as high as the lines that fit.
        while (from < total - 1e-6) {
            m_bodyPrinted = true;
            newPage();
            end = fit(from, footerTop() - m_y);
            Primitive p;
            p.kind = Primitive::RichText;
            p.rect = QRectF(left + inner.left(), m_y, inner.width(), end - from);
            p.text = text;
            p.font = font;
            p.offset = from;
            m_page->items.push_back(std::move(p));
            m_y += end - from;
            from = end;
        }
    }

    // Bands that every page starts with; they never break a page themselves.
    void emitFixed(BandRT& b, const QVariantList* row)
    {
        if (!b.band->isEnabled() || b.band->isEmpty())
            return;
        std::vector<double> stretched;
        const double h = bandHeight(b, row, &stretched);
        render(b, row, m_r.m_margins.left(), m_y, h, stretched);
        m_y += h;
    }

    double footerTop() const { return m_r.m_pageSize.height() - m_r.m_margins.bottom() - m_footerHeight; }

    // The last row printed by a detail line, clamped into range; before any detail it is row 0.
    const QVariantList* currentRow() const
    {
        if (m_data.isEmpty())
            return nullptr;
        return &m_data.row(qBound(0, m_rowNumber - 1, m_data.rowCount() - 1));
    }

    void startPage()
    {
        m_doc.pages.emplace_back();
        // emplace_back may move the earlier pages, which is why page-count runs store indexes.
        m_page = &m_doc.pages.back();
        m_page->size = m_r.m_pageSize;
        ++m_pageNo;
        m_y = m_r.m_margins.top();
        m_bodyPrinted = false;
        // The headers see the row at index m_rowNumber, clamped to the last row.
        const QVariantList* row = m_data.isEmpty() ? nullptr : &m_data.row(qMin(m_rowNumber, m_data.rowCount() - 1));
        if (m_pageNo > 1 || m_r.m_firstPageHeader)
            emitFixed(m_pageHeaderRT, row);
        if (m_pageNo == 1)
            emitFixed(m_titleRT, row);
        emitFixed(m_columnHeaderRT, row);
    }

    void finishPage(bool last)
    {
        const QVariantList* row = currentRow();
        if (m_r.m_pageFooter.isEnabled() && !m_r.m_pageFooter.isEmpty() && (!last || m_r.m_lastPageFooter)) {
            std::vector<double> stretched;
            const double h = bandHeight(m_pageFooterRT, row, &stretched);
            // The footer is placed at the reserved top, not at the cursor.
            render(m_pageFooterRT, row, m_r.m_margins.left(), footerTop(), h, stretched);
        }
        // Page-footer totals restart with every page, even when no footer printed.
        resetAggregates(m_pageFooterRT);
        if (m_r.m_page.isEnabled())
            render(m_pageRT, row, 0, 0, 0, {});
    }

    void newPage()
    {
        finishPage(false);
        startPage();
    }

    const Report& m_r;
    const DataSet& m_data;
    Document m_doc;
    Page* m_page = nullptr;
    double m_y = 0;
    double m_footerHeight = 0;
    int m_pageNo = 0;
    int m_rowNumber = 0;
    bool m_bodyPrinted = false;
    BandRT m_pageHeaderRT, m_titleRT, m_columnHeaderRT, m_detailRT, m_summaryRT, m_pageFooterRT, m_pageRT;
    std::vector<GroupRT> m_groups;
    std::vector<BandRT*> m_all;
    // Each entry is a page index, an item index, and the prefix and suffix of one page-count text.
    std::vector<std::tuple<int, int, std::pair<QString, QString>>> m_pageCountRuns;
};

Document Report::prepare() const
{
    // A fresh Layout each time, so row numbers, page numbers and totals start again on every call.
    Layout layout(*this);
    return layout.run();
}

} // namespace cs::report

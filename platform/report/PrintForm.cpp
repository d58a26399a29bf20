/*
 * Builds printable reports and previews them. A PrintForm keeps its opener widget, a Report and a
 * Document, and shows the Document in a PreviewDialog. The free functions lay out a centred
 * page-number line, rows of column headings and fields, and a row of column sums, and they
 * normalise date text. The column helpers walk the columns left to right, advancing x by each
 * width, so one column list gives matching positions in every band.
 */
#include "platform/report/PrintForm.h"
#include "platform/report/Preview.h"
#include "platform/report/Render.h"
#include "platform/format/DateFormat.h"
#include "platform/ui/Messages.h"

namespace cs::report {

PrintForm::PrintForm(QWidget* opener) : m_opener(opener), m_report(std::make_unique<Report>()) {}

PrintForm::~PrintForm() = default;

// Returns only after the preview window is closed.
void PrintForm::Preview() { PreviewDialog::preview(m_doc, m_opener); }

// Deletion is deferred to the event loop, so close() can be called from the form's own handlers.
void PrintForm::close() { deleteLater(); }

// Stores the page count as text under the name TotalPage, which the Label part of the page line
// refers to.
void PrintForm::CountPages() { m_report->setText(QStringLiteral("TotalPage"), QString::number(m_report->countPages())); }

// Measures every part, giving each number the width of four digits plus a blank on each side. It
// adds the widths and starts at the centre minus half the total: parts of 5, 14 and 5 mm around a
// centre of 100 start at 88.
void addPageLine(const Report& rep, Band& band, double centre, double top, const std::vector<PageLinePart>& parts)
{
    const FontSpec& font = rep.font();
    // A blank's width on each side of a number keeps it clear of its words.
    const double pad = textWidthMm(QStringLiteral(" "), font);
    const double numberWidth = textWidthMm(QStringLiteral("8888"), font) + 2 * pad;
    // Never less than 6 mm high.
    const double height = qMax(6.0, textHeightMm(QStringLiteral("第"), font, 100, false));
    std::vector<double> widths;
    double total = 0;
    for (const PageLinePart& p : parts) {
        widths.push_back(p.kind == PageLinePart::Text ? textWidthMm(p.text, font) : numberWidth);
        total += widths.back();
    }
    double x = centre - total / 2;
    for (size_t i = 0; i < parts.size(); ++i) {
        const PageLinePart& p = parts[i];
        const QRectF r(x, top, widths[i], height);
        // The font the parts were measured in stays with them.
        Element& e = p.kind == PageLinePart::Text       ? band.label(p.text, r)
                     : p.kind == PageLinePart::PageNumber ? band.sysData(SysData::PageNumber, r).center()
                                                          : band.label(QString(), r).name(p.text).center();
        e.family(font.family).size(font.pointSize);
        x += widths[i];
    }
}

void addPageLine(const Report& rep, Band& band, double width, double top)
{
    addPageLine(rep, band, width / 2, top,
                {{PageLinePart::Text, QStringLiteral("第")},
                 {PageLinePart::PageNumber, {}},
                 {PageLinePart::Text, QStringLiteral("页 共")},
                 {PageLinePart::Label, QStringLiteral("TotalPage")},
                 {PageLinePart::Text, QStringLiteral("页")}});
}

QString dateText(const QVariant& value)
{
    const std::optional<QDate> d = cs::fmt::parseDate(value.toString());
    // Text that does not parse as a date is returned unchanged.
    return d ? cs::fmt::formatDate(*d) : value.toString();
}

void addColumns(Report& rep, const std::vector<PrintColumn>& columns, double rowH)
{
    // The heading row is 1 mm taller than the detail rows.
    rep.columnHeader().setHeight(rowH + 1);
    rep.detail().setHeight(rowH);
    double x = 0;
    for (const PrintColumn& c : columns) {
        // The boxes are drawn apart from the texts, so a text keeps a margin from its rules.
        rep.columnHeader().box({x, 0, c.width, rowH + 1});
        // Each text is inset 1 mm on each side within its box.
        rep.columnHeader().label(QString::fromUtf8(c.heading), {x + 1, 0, c.width - 2, rowH + 1}).center().bold();
        rep.detail().box({x, 0, c.width, rowH});
        Element& e = rep.detail().field(QString::fromLatin1(c.field), {x + 1, 0, c.width - 2, rowH});
        if (c.number)
            e.mask(QStringLiteral("#,###.00")).right().shrinkToFit();
        x += c.width;
    }
}

void addColumnSums(Band& band, const std::vector<PrintColumn>& columns, const QString& caption, double rowH)
{
    band.setHeight(rowH + 1.5);
    double x = 0;
    bool captioned = false;
    for (const PrintColumn& c : columns) {
        // The caption is placed once, right-aligned in the space to the left of the first numeric
        // column, and ends 1 mm before that column.
        if (c.number && !captioned) {
            band.label(caption, {0, 1, x - 1, rowH}).right().bold();
            captioned = true;
        }
        if (c.number)
            band.expr(QStringLiteral("SUM(%1)").arg(QString::fromLatin1(c.field)), {x + 1, 1, c.width - 2, rowH})
                .mask(QStringLiteral("#,###.00")).right().shrinkToFit();
        x += c.width;
    }
}

void runPrintAction(const std::function<void()>& action) { cs::ui::runAction(action); }

} // namespace cs::report

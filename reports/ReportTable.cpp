/*
 * Lays out a boxed report table: column headings that span rows and columns go into the column
 * header band, one boxed field per column goes into the detail band, and an optional totals row
 * can be added to any band. Every box is placed at x edges computed from the column widths.
 * addYearTitle fills the title band with the named label TitleCY, the title and the print date.
 */
#include "reports/ReportTable.h"

namespace cs::reports {
using namespace cs::report;

namespace {

// Returns one more edge than there are columns. For example, widths 20, 15, 30 give 0, 20, 35, 65,
// so xs[first + colSpan] is valid up to the table's right edge.
std::vector<double> columnStarts(const std::vector<TableColumn>& columns)
{
    std::vector<double> xs;
    double x = 0;
    for (const TableColumn& c : columns) {
        xs.push_back(x);
        x += c.width;
    }
    xs.push_back(x);
    return xs;
}

} // namespace

void addTable(Report& rep, const std::vector<TableColumn>& columns, const std::vector<HeadingRow>& headings, double rowH)
{
    const std::vector<double> xs = columnStarts(columns);
    Band& head = rep.columnHeader();
    // The header is one rowH per heading row; a cell with rowSpan 2 reaches into the next row,
    // where a cell in the same columns would overlap it.
    head.setHeight(rowH * double(headings.size()));
    for (size_t r = 0; r < headings.size(); ++r) {
        for (const HeadingCell& h : headings[r]) {
            const QRectF box(xs[size_t(h.first)], rowH * double(r), xs[size_t(h.first + h.colSpan)] - xs[size_t(h.first)],
                             rowH * h.rowSpan);
            head.box(box);
            // Text is inset 0.5 mm on each side so it does not touch the box lines.
            Element& e = head.label(h.text, box.adjusted(0.5, 0, -0.5, 0)).center().bold().shrinkToFit();
            if (!h.name.isEmpty())
                e.name(h.name);
        }
    }
    Band& detail = rep.detail();
    detail.setHeight(rowH);
    for (size_t i = 0; i < columns.size(); ++i) {
        const TableColumn& c = columns[i];
        const QRectF box(xs[i], 0, c.width, rowH);
        detail.box(box);
        Element& e = detail.field(c.field, box.adjusted(1, 0, -1, 0)).shrinkToFit();
        // Only masked columns are right-aligned and formatted; text columns print as stored.
        if (c.isNumber())
            e.mask(c.mask).right();
    }
}

void addTableSums(Band& band, const std::vector<TableColumn>& columns, const QString& caption, double rowH)
{
    const std::vector<double> xs = columnStarts(columns);
    size_t firstNumber = 0;
    // For columns text, text, number, firstNumber is 2 and the caption spans xs[0] to xs[2]. With
    // no number column, the caption spans the whole table and no sums are drawn.
    while (firstNumber < columns.size() && !columns[firstNumber].isNumber())
        ++firstNumber;
    band.setHeight(rowH);
    band.box({0, 0, xs[firstNumber], rowH});
    band.label(caption, {1, 0, xs[firstNumber] - 2, rowH}).right().bold();
    for (size_t i = firstNumber; i < columns.size(); ++i) {
        const TableColumn& c = columns[i];
        const QRectF box(xs[i], 0, c.width, rowH);
        band.box(box);
        // Unmasked columns after the first number column get an empty box.
        if (c.isNumber())
            band.expr(QStringLiteral("SUM(%1)").arg(c.field), box.adjusted(1, 0, -1, 0)).mask(c.mask).right().shrinkToFit();
    }
}

void addYearTitle(Report& rep, const QString& title, double size)
{
    const double w = rep.printableWidth();
    Band& band = rep.title();
    band.setHeight(20);
    // The year (or year and month) and the title read as one line, meeting at the middle.
    band.label(QString(), {0, 0, w / 2 - 25, 11}).name(QStringLiteral("TitleCY")).size(size).bold().right();
    band.label(title, {w / 2 - 25, 0, w / 2 + 25, 11}).size(size).bold().left();
    // The date line sits under the 11-mm labels, from 13 to 19 within the 20-mm band.
    band.sysData(SysData::Date, {0, 13, w, 6}).prefix(QStringLiteral("打印时间：")).right();
}

} // namespace cs::reports

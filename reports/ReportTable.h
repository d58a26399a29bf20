#pragma once
// A boxed table of a report whose column headings stand in several rows, some headings spanning
// columns or rows (the product, comparison and performance reports of the board).
#include "platform/report/Report.h"

#include <QString>
#include <vector>

namespace cs::reports {

struct TableColumn {
    QString field;
    double width;          // millimetres
    QString mask = {};     // number display pattern; none for text, which prints as stored
    bool isNumber() const { return !mask.isEmpty(); }
};

// One heading box: its text (or a named label that BuildReport fills), over colSpan columns from
// column first and down rowSpan heading rows.
struct HeadingCell {
    QString text;
    int first;
    int colSpan = 1;
    int rowSpan = 1;
    QString name = {};
};
using HeadingRow = std::vector<HeadingCell>;

// Column headings (rows of rowH, top to bottom) and the boxed detail line.
void addTable(cs::report::Report& rep, const std::vector<TableColumn>& columns, const std::vector<HeadingRow>& headings,
              double rowH);

// A boxed total row: the caption over the text columns before the first number column, then the
// SUM of every number column under its own mask.
void addTableSums(cs::report::Band& band, const std::vector<TableColumn>& columns, const QString& caption, double rowH);

// The title band of the board's year and month reports: the named label TitleCY (size pt) and the
// title beside it, both bold, centred together; "打印时间：" and the date beneath.
void addYearTitle(cs::report::Report& rep, const QString& title, double size);

} // namespace cs::reports

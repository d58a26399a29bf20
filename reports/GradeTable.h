#pragma once
// The sales performance work table Temp_Grade: per salesman name, what his contracts ordered,
// what was shipped and received under his name, his transport costs and sales expenses in a
// period, and what is still owed on his receivable rows whatever their date. Readers sum the
// rows per name (each measure is a row of its own).
#include <QDate>

namespace cs::reports {

// A calendar year, or the days from..to, both ends included.
struct GradePeriod {
    QDate from;
    QDate to;
    static GradePeriod year(int y) { return {QDate(y, 1, 1), QDate(y, 12, 31)}; }
};

// Rebuilds Temp_Grade for the period in one transaction: a failure leaves the table as it was.
// Throws cs::db::DbError.
void FillGradeTable(int year);
void FillGradeTable(const QDate& from, const QDate& to);
void FillGradeTable(const GradePeriod& period);

} // namespace cs::reports

#pragma once
// The month sales and collection performance "月份销售业绩报表": the fill of Temp_MonthAnayze,
// its A3 report TRep_MonthCollection, and its spreadsheet route.
#include "platform/report/Report.h"

#include <QDate>
#include <QString>
#include <QStringList>

class QWidget;

namespace cs::reports {

// The twelve measures in the order of the report columns and the spreadsheet headings.
struct MonthMeasure {
    const char* column;
    const char* heading;
};
const std::vector<MonthMeasure>& monthMeasures();

// Refills Temp_MonthAnayze for the month that holds `day`, in one transaction, in this order:
// empty; InvoicePri; InvoiceMonth; PaymentTotal; PaymentMonth; ArrageTotal; ArrageMonth;
// UninvMonth; UninvTotal; then the derived InvoiceTotal, PaymentPri, ArragePri, UninvPri.
// Throws cs::db::DbError; the table is then as it was.
void FillMonthAnalyze(const QDate& day);

class TRep_MonthCollection {
public:
    TRep_MonthCollection();
    TRep_MonthCollection(const TRep_MonthCollection&) = delete;
    TRep_MonthCollection& operator=(const TRep_MonthCollection&) = delete;

    void SetParams(const QString& yearText, const QString& monthText);
    // Opens Query1, sets Lb_Date, one preparation pass for TotalPage.
    void BuildReport();
    void FormClose() {}

    cs::report::Report& QuickRep() { return m_rep; }
    const cs::report::DataSet& Query1() const { return m_rep.data(); }

private:
    void layout();
    cs::report::Report m_rep;
    QString m_year;
    QString m_month;
};

// The views of the spreadsheet route, by the board's grouping choice.
enum class MonthGrouping { Salesman, Customer, SalesmanCustomer };
// Writes the chosen view of Temp_MonthAnayze into a workbook the user names: the twelve
// headings over the last twelve columns of row 1, the rows from row 2 (also when there are
// none). Returns true when a file was written. Throws DbError or SheetError.
bool exportMonthAnalyze(QWidget* parent, MonthGrouping view);

} // namespace cs::reports

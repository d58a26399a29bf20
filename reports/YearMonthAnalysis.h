#pragma once
// The year analysis "年度销售综合分析表" (TRep_Year) and the month analysis "本月销售综合分析表"
// (TRep_Month) of the report board, with the fills of their work tables.
//
// Protocol: check the year (and month) with yearMonthValid; Fill...; create the form into
// Rep_Year / Rep_Month; SetParams; BuildReport; preview QuickRep(); FormClose; clear the pointer.
#include "platform/report/DataSet.h"
#include "platform/report/Report.h"

#include <QString>
#include <memory>

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace cs::reports {

// The board's year (and month, when month is not null) as numbers. A year from 1 to 9999 whose
// two years before are years too, a month from 1 to 12; false otherwise.
bool yearMonthValid(const QString& yearText, const QString* monthText, int* y, int* m = nullptr);

// Temp_RepYear1..4 and Temp_RepMonth for the year y, in one transaction: the shipped amounts per
// month of y, y - 1 and y - 2, the receipts per month of y, and the ageing of every receivable
// row. Throws cs::db::DbError; then the work tables are as they were.
void FillYearAnalysis(int y);
// Temp_RepMonth for the month m of y, in one transaction: a sales row, a receipts row and the
// ageing rows.
void FillMonthAnalysis(int y, int m);

// Name of the first company record, or empty text.
QString companyName();

// A rate num / den * 100 under "##" followed by "%"; nothing when either side is empty or the
// divisor is zero.
QString rateText(const QVariant& num, const QVariant& den);

class TRep_Year {
public:
    TRep_Year();
    ~TRep_Year();
    TRep_Year(const TRep_Year&) = delete;
    TRep_Year& operator=(const TRep_Year&) = delete;

    void SetParams(const QString& company, const QString& yearText);
    // Opens Query_Now, Query_Last, Query_Pri, Query_Payment, Query_List and Query1 from the work
    // tables, draws the chart and fills the labels.
    void BuildReport();
    void FormClose() {}

    cs::report::Report& QuickRep() { return m_rep; }
    const cs::report::DataSet& Query_List() const { return m_rep.data(); }
    const cs::report::DataSet& Query1() const { return m_query1; }
    // The four-series line chart as it was drawn into the report.
    QChart* chart() const { return m_chart.get(); }

private:
    void layout();
    cs::report::Report m_rep;
    cs::report::DataSet m_query1;
    std::unique_ptr<QChart> m_chart;
    QString m_company;
    QString m_year;
};

class TRep_Month {
public:
    TRep_Month();
    ~TRep_Month();
    TRep_Month(const TRep_Month&) = delete;
    TRep_Month& operator=(const TRep_Month&) = delete;

    void SetParams(const QString& company, const QString& yearText, const QString& monthText);
    // Opens Query1, runs the best sellers and the comparisons with the year before, fills the
    // labels and draws the chart.
    void BuildReport();
    void FormClose() {}

    cs::report::Report& QuickRep() { return m_rep; }
    const cs::report::DataSet& Query1() const { return m_query1; }
    QChart* chart() const { return m_chart.get(); }
    // The caption of a named label (Lb_p1, Lb_Al, ...).
    QString labelText(const QString& name);

private:
    void layout();
    cs::report::Report m_rep;
    cs::report::DataSet m_query1;
    std::unique_ptr<QChart> m_chart;
    QString m_company;
    QString m_year;
    QString m_month;
};

// The open year and month reports: set while their preview is open, so that a second click of
// the same button does nothing.
inline TRep_Year* Rep_Year = nullptr;
inline TRep_Month* Rep_Month = nullptr;

} // namespace cs::reports

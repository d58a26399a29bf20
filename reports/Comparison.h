#pragma once
// The two-product comparison: its fills and its three reports.
//
// - FillComparison: Report_Comparat, per salesman the two products' quantities and amounts in
//   the chosen month and in the year to its end, for the chosen year and the year before.
// - FillMonthComparison: Report_MonthCol and Report_MonthColTot, per salesman and customer what
//   was owed at the end of the year before (the December snapshot), the two products' sales in
//   the year to the month's end, all sales of the year, what is owed now, and from these the
//   growth of the receivables and the collections.
//
// Report protocol: create; SetParams (year, month, product one, product two); BuildReport;
// preview QuickRep(); FormClose.
#include "platform/report/Report.h"

#include <QDate>
#include <QString>

namespace cs::reports {

// The chosen year and month of the comparison with the two products (empty text: none chosen).
struct ComparisonChoice {
    int year = 0;
    int month = 0;
    QString productOne;
    QString productTwo;
    // Both the year and the year before it hold the month.
    bool isValid() const { return year >= 2 && year <= 9999 && month >= 1 && month <= 12; }
};

// The last day of the month in its own year (29 February in a leap year).
QDate monthEnd(int year, int month);

// Each is one transaction: a failure leaves the work tables as they were. Throw
// std::invalid_argument for a choice that is not valid (nothing touched) and cs::db::DbError.
void FillComparison(const ComparisonChoice& c);
void FillMonthComparison(const ComparisonChoice& c);

// What the three forms share: the report, the values of SetParams, Query1.
class TRepComparison {
public:
    virtual ~TRepComparison() = default;
    TRepComparison(const TRepComparison&) = delete;
    TRepComparison& operator=(const TRepComparison&) = delete;

    void SetParams(const QString& yearText, const QString& monthText, const QString& productOne,
                   const QString& productTwo);
    // Opens Query1 and sets the labels.
    virtual void BuildReport() = 0;
    void FormClose() { m_rep.setData(cs::report::DataSet()); }

    cs::report::Report& QuickRep() { return m_rep; }
    const cs::report::DataSet& Query1() const { return m_rep.data(); }

protected:
    TRepComparison() = default;
    cs::report::Report m_rep;
    QString m_year, m_month, m_one, m_two;
};

// "销售员产品销售月对照分析报表": per salesman the twenty columns of Report_Comparat summed.
class TRep_CompartList : public TRepComparison {
public:
    TRep_CompartList();
    void BuildReport() override;
};

// The sales and collections per salesman and customer, with salesman subtotals.
class TRep_MonthColOne : public TRepComparison {
public:
    TRep_MonthColOne();
    void BuildReport() override;
};

// The same per salesman.
class TRep_MonthColTwo : public TRepComparison {
public:
    TRep_MonthColTwo();
    void BuildReport() override;
};

} // namespace cs::reports

#pragma once
// The board's performance and product reports of a year (and month): TRep_GradeTotal on the
// performance work table Temp_Grade, TRep_ProductYear on Report_ProductYear (a column per month)
// and TRep_ProductMonth on Report_ProductMonth (a column per week of the month).
//
// Protocol of each: create; BuildReport (fills its work table, opens Query_Report, CountPages,
// sets TitleCY); show QuickRep() in the standard preview and wait; FormClose.
#include "platform/report/Report.h"

#include <QDate>
#include <QString>

namespace cs::reports {

// The week column (1 to 6) of a day within its month. Weeks begin on Monday and the first week
// of a month begins on the 1st, however few days it has, so a month of 31 days whose 1st is a
// Saturday or Sunday reaches the sixth column.
int weekOfMonth(const QDate& day);

// Report_ProductYear for the year: per product name of the year's shipment lines one row with
// its quantities under their months (Num1..Num12) and its quantity and amount of the year. One
// transaction; throws cs::db::DbError, and then the table is as it was.
void FillProductYear(int year);
// Report_ProductMonth for the month: per shipment line one row with its quantity and amount under
// its week column (weekOfMonth), and one row with its quantity and amount of the month.
void FillProductMonth(int year, int month);

// What the three forms share: the report, its query and the page count.
class TRepYearReport {
public:
    virtual ~TRepYearReport() = default;
    TRepYearReport(const TRepYearReport&) = delete;
    TRepYearReport& operator=(const TRepYearReport&) = delete;

    // One preparation pass; its page count goes into the label TotalPage.
    void CountPages();
    // Lets go of the rows; the form is done.
    void FormClose();

    cs::report::Report& QuickRep() { return m_rep; }
    const cs::report::DataSet& Query_Report() const { return m_rep.data(); }

protected:
    TRepYearReport() = default;
    // Opens Query_Report, counts the pages and sets TitleCY.
    void open(const QString& sql, const QString& titleCy);
    cs::report::Report m_rep;
};

// "年度销售业绩报表": per salesman name the sums of Temp_Grade for a year.
class TRep_GradeTotal : public TRepYearReport {
public:
    TRep_GradeTotal();
    void BuildReport(int year);
    static void FillGradeTable(int year);
    int year() const { return m_year; }

private:
    int m_year = 0;
};

// "年度产品销售报表": per product name the year's quantity and amount and the twelve months.
class TRep_ProductYear : public TRepYearReport {
public:
    TRep_ProductYear();
    void BuildReport(int year);
    static void FillWorkTable(int year) { FillProductYear(year); }
    int year() const { return m_year; }

private:
    int m_year = 0;
};

// "产品销售报表" of a month: per product name the month's quantity and amount and six weeks.
class TRep_ProductMonth : public TRepYearReport {
public:
    TRep_ProductMonth();
    void BuildReport(int year, int month);
    static void FillWorkTable(int year, int month) { FillProductMonth(year, month); }
    int year() const { return m_year; }
    int month() const { return m_month; }

private:
    int m_year = 0;
    int m_month = 0;
};

} // namespace cs::reports

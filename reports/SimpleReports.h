#pragma once
// The simple report family: seventeen fixed reports of the sales data, each one query (in most
// restricted to a date range) printed with subtotals per group and a grand total.
//
// Protocol of every member: create; BuildReport (start, end) or BuildReport(); show QuickRep()
// in the standard preview and wait; FormClose (the destructor closes a form not yet closed).
#include "platform/report/Report.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace cs::reports {

struct SimpleColumn {
    // Number: "#,###.00", right-aligned; Date: as stored; Text: wraps within its column.
    enum Kind { Text, Number, Date };
    const char* heading;
    const char* field;      // a column of the query, or an expression computed in the line
    Kind kind;
    double weight;          // text columns share what numbers and dates leave of the width
};

struct SimpleGroup {
    const char* key;        // the group breaks when this changes from one row to the next
    const char* label;      // subtotal label
    const char* shownKey;   // printed in italics before the label; null for none
};

struct SimpleReportDef {
    const char* className;
    const char* caption;    // the board's button
    const char* title;      // printed title
    bool landscape;
    bool dated;
    const char* startParam; // names of the range parameters in sql
    const char* endParam;
    QString sql;
    std::vector<SimpleColumn> columns;
    std::vector<SimpleGroup> groups;     // outermost first
    QStringList summed;
};

// A member of the family.
class TRepSimple {
public:
    explicit TRepSimple(const SimpleReportDef& def);
    virtual ~TRepSimple();
    TRepSimple(const TRepSimple&) = delete;
    TRepSimple& operator=(const TRepSimple&) = delete;

    // Dated members: keeps start and end, opens the query for the range (both days included),
    // counts the pages and sets DateTitle. Throws cs::db::DbError when the query fails.
    void BuildReport(const QString& start, const QString& end);
    // Undated members: opens the query and counts the pages.
    void BuildReport();
    // One preparation pass; its page count goes into the label TotalPage.
    void CountPages();
    // Closes the query; the form is done.
    void FormClose();

    cs::report::Report& QuickRep() { return m_rep; }
    const cs::report::DataSet& Query_Report() const { return m_rep.data(); }
    const SimpleReportDef& definition() const { return m_def; }
    QString startText() const { return m_start; }
    QString endText() const { return m_end; }
    bool isClosed() const { return m_closed; }

    // Every member, in the order of the board's buttons.
    static const std::vector<SimpleReportDef>& family();
    static const SimpleReportDef* find(const QString& className);

private:
    void openQuery(const QVariantMap& params);
    void layout();

    const SimpleReportDef& m_def;
    cs::report::Report m_rep;
    QString m_start;
    QString m_end;
    bool m_closed = false;
};

#define CS_SIMPLE_REPORT(Name) \
    class Name : public TRepSimple { \
    public: \
        Name() : TRepSimple(*TRepSimple::find(QStringLiteral(#Name))) {} \
    };

CS_SIMPLE_REPORT(TRep_OrderList)
CS_SIMPLE_REPORT(TRep_OrderTotal)
CS_SIMPLE_REPORT(TRep_ContractTotal)
CS_SIMPLE_REPORT(TRep_ContractUnless)
CS_SIMPLE_REPORT(TRep_SendList)
CS_SIMPLE_REPORT(TRep_SendTotal2)
CS_SIMPLE_REPORT(TRep_SendTotal)
CS_SIMPLE_REPORT(TRep_SendTotal3)
CS_SIMPLE_REPORT(TRep_ReceivableList)
CS_SIMPLE_REPORT(TRep_ReceivableTotal)
CS_SIMPLE_REPORT(TRep_InvoiceUn)
CS_SIMPLE_REPORT(TRep_InvoiceList)
CS_SIMPLE_REPORT(TRep_PaymentList)
CS_SIMPLE_REPORT(TRep_PaymentTotal)
CS_SIMPLE_REPORT(TRep_TrafficList)
CS_SIMPLE_REPORT(TRep_FeeList)
CS_SIMPLE_REPORT(TRep_AreaList)

#undef CS_SIMPLE_REPORT

} // namespace cs::reports

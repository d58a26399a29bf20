#pragma once
#include "platform/report/PrintForm.h"

namespace cs::masterdata {

// The contract summary of one customer, one salesman or the whole company, one line per contract
// with its ordered, shipped, received, owed and overdue totals.
class TNark_CustomerTotal : public cs::report::PrintForm {
    Q_OBJECT
public:
    explicit TNark_CustomerTotal(QWidget* opener = nullptr);
    // kind "Sales": the salesman key; "Customer": the customer key; any other: every contract.
    void SetParams(const QString& key, const QString& kind, const QString& title);
    // Opens the summary, sets the title and counts the pages. Throws cs::db::DbError.
    void BuildReport();

private:
    QString m_key, m_kind, m_title;
};

inline QPointer<TNark_CustomerTotal> Nark_CustomerTotal;

} // namespace cs::masterdata

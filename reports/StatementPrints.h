#pragma once
// The two statements of one customer for a period.
#include "platform/report/PrintForm.h"

namespace cs::reports {

// "对帐单": the rows of Temp_CheckAmount2 in the period, grouped by month, with the running
// balance that already carries everything before the period.
class TNark_CheckAmount : public cs::report::PrintForm {
    Q_OBJECT
public:
    explicit TNark_CheckAmount(QWidget* opener = nullptr);
    // start and end are 'YYYY-MM-DD', both days included.
    void SetParams(const QString& title, const QString& start, const QString& end);
    // Reads the rows, lays the report out and puts the page count into TotalPage. Throws
    // cs::db::DbError.
    void BuildReport();

private:
    QString m_title, m_start, m_end;
};

// "销售明细报表": the customer's shipments in the period with their lines.
class TFrm_RepSalerCustList : public cs::report::PrintForm {
    Q_OBJECT
public:
    explicit TFrm_RepSalerCustList(QWidget* opener = nullptr);
    // start and end are 'YYYY-MM-DD', both days included.
    void SetParams(const QString& customerId, const QString& start, const QString& end);
    // Throws cs::db::DbError.
    void BuildReport();
    // One layout pass: its page count.
    int CountPages();
    // The customer's title; empty when there is no such customer.
    static QString CustomerTitle(const QString& customerId);

private:
    QString m_customerId, m_start, m_end;
};

inline QPointer<TNark_CheckAmount> Nark_CheckAmount;
// Set while a sales detail statement is being built or shown.
inline QPointer<TFrm_RepSalerCustList> Frm_RepSalerCustList;

} // namespace cs::reports

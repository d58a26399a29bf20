#pragma once
#include "platform/report/PrintForm.h"

namespace cs::masterdata {

// "客户催款通知函": the payment reminder to one customer, its whole debt in capitals and figures
// and the list of its shipments still owed.
class TNark_CustomerNotice : public cs::report::PrintForm {
    Q_OBJECT
public:
    explicit TNark_CustomerNotice(QWidget* opener = nullptr);
    void SetCustomerID(const QString& customerId) { m_customerId = customerId; }
    // The sender block, the debt line and the rows still owed. Throws cs::db::DbError.
    void BuildReport();
    void ShowCompanyHeader();
    void ShowDebt();

    // "贵单位共计欠我单位货款：" with the sum in capitals and, in brackets, in figures.
    static QString debtLine(double sum);

private:
    void define();
    QString m_customerId;
};

inline QPointer<TNark_CustomerNotice> Nark_CustomerNotice;

} // namespace cs::masterdata

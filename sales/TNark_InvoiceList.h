#pragma once
#include "platform/report/PrintForm.h"

namespace cs::sales {

// "开票清单": the rows standing in Temp_InvoiceList with the buyer's bank and tax data, the tax
// split of every line, the totals and the total in capitals. A4 landscape.
class TNark_InvoiceList : public cs::report::PrintForm {
    Q_OBJECT
public:
    explicit TNark_InvoiceList(QWidget* opener = nullptr);

    // Numbers the scratch rows, opens them, fills the totals and the company block, counts the
    // pages. Throws cs::db::DbError.
    void BuildReport();
    // The buyer block, from the customer's record. Throws cs::db::DbError.
    void SetHeader(const QString& customerId, const QString& title, const QString& dateText, const QString& invoiceId);

    // SerialNo := 1, 2, 3 ... in the order the rows were put into the scratch table.
    static void NumberRows();
    void ShowTotals();
    void ShowCompanyHeader();

private:
    void layOut();
    QString m_quantityFormat;
};

inline QPointer<TNark_InvoiceList> Nark_InvoiceList;

} // namespace cs::sales

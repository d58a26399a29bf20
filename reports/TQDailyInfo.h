#pragma once
#include "reports/QueryForm.h"

#include <QPointer>

class QLineEdit;

namespace cs::reports {

// "每日信息": what happened in the business over a period of days (today when it opens), one
// kind of movement a page: contract lines ordered, shipment lines, receipts, invoice lines,
// transport costs and sales expenses, with quantity and amount totals above the pages.
class TQDailyInfo : public TQueryForm {
    Q_OBJECT
public:
    explicit TQDailyInfo(QWidget* parent = nullptr);

    // Today in both date edits, the six queries opened for it, the totals.
    void PrepareForm();
    // Adds the query's Num and Amount over its whole result into num and amount; an argument
    // that is not 0 on entry is left out (its column is not summed). Empty values add nothing.
    void SumColumns(cs::db::Dataset* query, double& num, double& amount);
    void ShowTotals();

    // The period the lists show: that of the opening or of the last refresh that succeeded.
    QString periodStart() const { return m_from; }
    QString periodEnd() const { return m_to; }

public slots:
    void Query_RefreshClick();
    void PrintDBClick();
    void ToExcelClick();
    void DBGridOrderCellClick();
    void DBGridSendCellClick();
    void DBGridPaymentCellClick();
    void DBGridInvoiceCellClick();
    void DBGridTrafficCellClick();
    void DBGridFeeCellClick();
    void DBGridOrderDblClick();
    void DBGridSendDblClick();
    void DBGridInvoiceDblClick();

private:
    void openQueries(const QString& from, const QString& to);

    QLineEdit* Bdate = nullptr;
    QLineEdit* Edate = nullptr;
    QLineEdit* ContractNum = nullptr;
    QLineEdit* ContractAmount = nullptr;
    QLineEdit* SendNum = nullptr;
    QLineEdit* SendAmount = nullptr;
    QLineEdit* InvoiceNum = nullptr;
    QLineEdit* InvoiceAmount = nullptr;
    QLineEdit* PaymentAmount = nullptr;
    QLineEdit* TrafficAmount = nullptr;
    cs::db::Dataset* Query_Order = nullptr;
    cs::db::Dataset* Query_Send = nullptr;
    cs::db::Dataset* Query_Payment = nullptr;
    cs::db::Dataset* Query_Invoice = nullptr;
    cs::db::Dataset* Query_Traffic = nullptr;
    cs::db::Dataset* Query_Fee = nullptr;
    QString m_from, m_to;
};

inline QPointer<TQDailyInfo> QDailyInfo;

} // namespace cs::reports

#pragma once
#include "common/MasterForm.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QTabWidget;

namespace cs::db { class Dataset; }

namespace cs::sales {

// "合同综合信息分析": everything about one contract, read-only: its header, its lines with what
// was shipped and what remains, the shipments against it with what was paid and is owed, its
// instalments from the last receivables computation, its invoices, clauses and terms, and the
// totals of all of these. Opened given only the contract number.
class TfContract_View : public cs::masterdata::MasterForm {
    Q_OBJECT
public:
    explicit TfContract_View(QWidget* parent = nullptr);

    void SetContractID(const QString& contractId);
    void PrepareForm();
    void ShowLineTotals();
    void ShowMovementTotals();

    QString contractId() const { return m_contractId; }
    cs::db::Dataset* contract() const { return Object_Query_Contract; }
    cs::db::Dataset* orderList() const { return Object_Query_OrderList; }
    cs::db::Dataset* sendList() const { return Object_Query_SendList; }
    cs::db::Dataset* payment() const { return Object_Query_Payment; }
    cs::db::Dataset* invoice() const { return Object_Query_Invoice; }
    cs::db::Dataset* pay() const { return Query_Pay; }

public slots:
    void PrintClick();
    void ExitFormClick();

private:
    void showTitle();

    QString m_contractId;
    cs::db::Dataset* Object_Query_Contract = nullptr;
    cs::db::Dataset* Object_Query_OrderList = nullptr;
    cs::db::Dataset* Object_Query_SendList = nullptr;
    cs::db::Dataset* Object_Query_Payment = nullptr;
    cs::db::Dataset* Object_Query_Invoice = nullptr;
    cs::db::Dataset* Query_Pay = nullptr;
    QLabel* DisTitle = nullptr;
    QTabWidget* ListPage = nullptr;
    QLineEdit* ContractNumSum = nullptr;
    QLineEdit* ContractAmountSum = nullptr;
    QLineEdit* ContractUnlessSum = nullptr;
    QLineEdit* InvoiceNum = nullptr;
    QLineEdit* SendNum = nullptr;
    QLineEdit* SendAmount = nullptr;
    QLineEdit* PaymentAmount = nullptr;
    QLineEdit* InvoiceAmount = nullptr;
    QLineEdit* ArrageAmount = nullptr;
};

inline QPointer<TfContract_View> fContract_View;

} // namespace cs::sales

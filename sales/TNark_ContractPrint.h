#pragma once
#include "platform/report/PrintForm.h"

namespace cs::sales {

// The head of a contract's documents: every column of the contract, its customer's Title as
// CustomerName with the customer's Tel and Addr, and the Name of the customer's salesman. The
// contract prints even when its customer or salesman row is gone: those names stay blank instead
// of the whole head. Empty when there is no such contract.
QVariantMap readContractHead(const QString& contractId);

// The contract for signature: both parties, every ordered line with its unit, the total in
// figures and in capitals, the clause text and the two signature blocks on every page.
class TNark_ContractPrint : public cs::report::PrintForm {
    Q_OBJECT
public:
    explicit TNark_ContractPrint(QWidget* opener = nullptr);
    void SetParams(const QString& contractId) { m_contractId = contractId; }
    // Throws cs::db::DbError when the database cannot be read.
    void BuildReport();

private:
    QString m_contractId;
};

inline QPointer<TNark_ContractPrint> Nark_ContractPrint;

// The plain list of a contract's lines with totals and "第 n 页 共 N 页".
class TNark_ContractList : public cs::report::PrintForm {
    Q_OBJECT
public:
    explicit TNark_ContractList(QWidget* opener = nullptr);
    void SetParams(const QString& contractId) { m_contractId = contractId; }
    // Sets the title labels, opens the lines and counts the pages.
    void BuildReport();

private:
    QString m_contractId;
};

inline QPointer<TNark_ContractList> Nark_ContractList;

} // namespace cs::sales

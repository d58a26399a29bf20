#pragma once
#include "common/MasterForm.h"
#include "platform/db/Database.h"

#include <QPointer>
#include <functional>

class QLineEdit;

namespace cs::db { class Dataset; }
namespace cs::ui { class DbGrid; }

namespace cs::sales {

// "合同管理中心": salesmen, the chosen salesman's customers and the contracts of the chosen
// salesman or customer, with the buttons that enter, change, view, analyse, print and delete
// contracts and enter or view customers. The contract window and the customer card refresh its
// lists while it is open.
class TfContract_Main : public cs::masterdata::MasterForm {
    Q_OBJECT
public:
    explicit TfContract_Main(QWidget* parent = nullptr);

    void PrepareForm();

    // The customer card: reopen the customer list with its statement and move it to the
    // customer (letters in any case).
    void RefreshCustomers(const QString& customerId);
    // The contract window: reopen the contract list with its statement (the row is not kept).
    void RefreshContracts();

    // Whether a contract row is drawn grey: everything ordered has been shipped. The remainder
    // is compared rounded to 4 decimals, so float dust left by the sums does not hide a shipped
    // contract; a contract without lines has no remainder and is not grey.
    static bool FullyShipped(const QVariant& unless);
    bool RowIsGrey(int row) const;

    cs::db::Dataset* salesList() const { return Object_Table_Sales; }
    cs::db::Dataset* customerList() const { return Object_Query_Customer; }
    cs::db::Dataset* contractList() const { return Object_Query_Contract; }

public slots:
    void Object_DbGrid_SalesCellClick();
    void Object_DbGrid_CustomerCellClick();
    void Object_DbGrid_CustomerDblClick();
    void Object_DBGrid_ContractDblClick();
    void Object_DbGrid_CustomerTitleClick(int column);
    void Object_DBGrid_ContractTitleClick(int column);
    void FindCustomerClick();
    void FindContractClick();
    void AllContractClick();
    void NewCustomerClick();
    void AddContractClick();
    void ModifyContractClick();
    void ViewContractClick();
    void InfoContractClick();
    void DeleteContractClick();
    void ContractListClick();
    void CustomerTotalClick();
    void HelpClick();
    void ExitFormClick();

private:
    // What a list shows: its restriction (a condition with bound values) and its order. A new
    // restriction drops the order; a sort keeps the restriction.
    struct Statement {
        QString where;
        cs::db::Params params;
        QString orderColumn;
        bool descending = false;
    };
    // The current salesman's customers and contracts.
    void showSalesman();
    void openCustomers();
    void openContracts();
    void restrictContracts(const QString& where, const cs::db::Params& params);
    // The direction for a clicked column: ascending the first time, descending while it is
    // clicked again, ascending again after another column was sorted.
    static bool sortDescending(const QString& field, QString& lastAscending);
    void openContractWindow(int mode);
    void openCustomerCard(const QString& salesId, const QString& customerId, int mode);
    // What a contract window calls when it closes: the list is read again, while this is open.
    std::function<void()> contractRefresh();

    cs::db::Dataset* Object_Table_Sales = nullptr;
    cs::db::Dataset* Object_Query_Customer = nullptr;
    cs::db::Dataset* Object_Query_Contract = nullptr;
    cs::ui::DbGrid* Object_DbGrid_Sales = nullptr;
    cs::ui::DbGrid* Object_DbGrid_Customer = nullptr;
    cs::ui::DbGrid* Object_DBGrid_Contract = nullptr;
    QLineEdit* strFind_Customer = nullptr;
    QLineEdit* strFind_Contract = nullptr;

    Statement m_customers;
    Statement m_contracts;
    QString m_customerSorted;   // field last sorted ascending in each grid
    QString m_contractSorted;
};

inline QPointer<TfContract_Main> fContract_Main;

// Deletes a contract that has no lines, with its payment terms, delivery plans and production
// notices, in one transaction. False (after the warning) when the contract has lines.
bool DeleteContract(const QString& contractId);

} // namespace cs::sales

#pragma once
#include "common/MasterForm.h"

#include <QPointer>
#include <QVariantHash>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QModelIndex;
class QTabWidget;

namespace cs::db { class Dataset; }
namespace cs::ui { class DbGrid; }

namespace cs::sales {

// "到帐处理中心": the receipts of a customer and their settlement against the customer's rows of
// the receivables ledger. A saved receipt settles itself at once in the rows' entry order; one
// row can then be settled or given back by a double-click on its settled amount, or the amount
// typed.
class TfCollection_Main : public cs::masterdata::MasterForm {
    Q_OBJECT
public:
    explicit TfCollection_Main(QWidget* parent = nullptr);

    void PrepareForm();
    // The company's total arrears under the customer list.
    void ShowCompanyTotal();
    // The customer's name and what its receipts have left to settle.
    void ShowCustomerBalance();
    // Settles the receipt just saved (the one under the cursor) against the customer's rows.
    void AutoSettle();

    // Window state.
    bool EditingReceipt = false;   // set by 修改, cleared by AutoSettle
    bool AllowInsert = false;      // one insert of a receipt, granted by 增加
    bool AllowPost = false;        // one post of a receipt, granted by 保存
    int ClickedColumn = 0;         // ledger grid column last clicked: 0 SendDate ... 6 RushAmount
    bool Settling = false;         // a double-click settlement is running
    double RushBeforeEdit = 0;     // the row's settled amount when its edit began

public slots:
    void Find_CustomerClick();
    void Object_DBGrid_CustomerCellClick();
    void Object_DBGrid_CustomerDblClick();
    void AddClick();
    void ModifyClick();
    void SaveClick();
    void UndoClick();
    void DeleteClick();
    void ExitFormClick();
    void HelpClick();
    void DBGrid_Payment_InputCellClick();
    void Object_DBGrid_PayTotalCellClick(const QModelIndex& index);
    void Object_DBGrid_PayTotalDblClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Object_Table_PaymentBeforeInsert();
    void Object_Table_PaymentBeforePost();
    void Object_Table_PaymentAfterPost();
    void Object_Table_PaymentAfterScroll();
    void Table_PaytotalBeforeEdit();
    void Table_PaytotalBeforePost();
    void Table_PaytotalAfterPost();
    void FormClose();

    void selectCustomer();
    void selectReceipt();
    void setBrowseButtons(bool browsing);
    QString currentCustomer() const;
    bool hasReceipt() const;
    // The receipt settlements act on: a saved one under the cursor; 0 while a receipt is being
    // added or changed, or when the customer has none.
    int savedReceipt() const;
    bool receiptHasSettlements();
    // Reopens the customer list (their arrears), staying on the same customer.
    void refreshCustomers();
    // Reopens the ledger rows, staying on the same row.
    void refreshLedger();
    // After a failed save: the receipt back in the state it was typed in.
    void reinstate(const QVariantHash& values, bool wasNew);

    bool m_windowEdits = false;
    bool m_closed = false;

    cs::db::Dataset* Object_Query_Customer = nullptr;
    cs::db::Dataset* Query_CustomerList = nullptr;
    cs::db::Dataset* Object_Table_Payment = nullptr;
    cs::db::Dataset* Table_Paytotal = nullptr;
    cs::db::Dataset* Object_Query_PayList = nullptr;

    cs::ui::DbGrid* Object_DBGrid_Customer = nullptr;
    cs::ui::DbGrid* DBGrid1 = nullptr;
    cs::ui::DbGrid* DBGrid_Payment_Input = nullptr;
    cs::ui::DbGrid* Object_DBGrid_PayTotal = nullptr;
    cs::ui::DbGrid* DBGrid4 = nullptr;
    QLineEdit* Edit_Customer = nullptr;
    QLabel* CustomerName = nullptr;
    QLabel* TotalAmount = nullptr;
    QAbstractButton* Add = nullptr;
    QAbstractButton* Modify = nullptr;
    QAbstractButton* Save = nullptr;
    QAbstractButton* Undo = nullptr;
    QAbstractButton* Delete = nullptr;
};

inline QPointer<TfCollection_Main> fCollection_Main;

} // namespace cs::sales

#pragma once
#include "platform/ui/Form.h"

#include <QPointer>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cs::db { class Dataset; }
namespace cs::ui { class DbGrid; }

namespace cs::sales {

// "开票处理中心": the not yet invoiced lines of a customer's shipments are moved into the scratch
// table Temp_InvoiceList, corrected there, joined by other items and saved as one invoice.
class TfInvoice_Main : public cs::ui::Form {
    Q_OBJECT
public:
    explicit TfInvoice_Main(QWidget* parent = nullptr);
    // Throws cs::db::DbError.
    void PrepareForm();

    void ShowLineTotals();
    void ShowListTotals();
    void ShowCustomerData();
    // The header and the list may be saved or printed; false after a warning.
    bool CheckInvoiceInput();
    // The list's product lines belong to exactly one customer; false after an error message.
    bool CheckOneCustomer();
    // The list again with its totals, after rows were added from outside (the extra items).
    void ReopenInvoiceList();

public slots:
    void Customer_FindClick();
    void Contract_FindClick();
    void Object_DBGrid_CustomerCellClick();
    void Object_DBGrid_CustomerDblClick();
    void Object_DBGrid_ContractCellClick();
    void SendRightClick();
    void SendLeftClick();
    void ToolsClick();
    void InvoiceSendClick();
    void InvoiceViewClick();
    void HelpClick();
    void ExitFormClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void openCustomers(const QString& condition, const QVariantMap& params);
    // Writes a pending edit of the list; false when it was refused.
    bool postList();
    void resetHeader();
    // Says the typed invoice number is taken and puts the cursor on it.
    void numberTaken();

    QString m_date;   // the typed date as stored, once CheckInvoiceInput has passed

    cs::db::Dataset* Object_Query_Customer = nullptr;
    cs::db::Dataset* Object_Query_Contract = nullptr;
    cs::db::Dataset* Object_Query_SendList = nullptr;
    cs::db::Dataset* Object_Table_InvoiceList = nullptr;
    cs::ui::DbGrid* Object_DBGrid_Customer = nullptr;
    cs::ui::DbGrid* Object_DBGrid_Contract = nullptr;
    cs::ui::DbGrid* Object_DBGrid_OrderList = nullptr;
    cs::ui::DbGrid* Object_DBGrid_SendList = nullptr;
    QLineEdit* TotalSendListNum = nullptr;
    QLineEdit* TotalHaveInvoice = nullptr;
    QLineEdit* TotalUnInvoice = nullptr;
    QLineEdit* TotalInvoiceListNum = nullptr;
    QLineEdit* TotalInvoiceListAmount = nullptr;
    QLabel* Lb_Title = nullptr;
    QLabel* Lb_BankName = nullptr;
    QLabel* Lb_BankAcc = nullptr;
    QLabel* Lb_BankTax = nullptr;
    QLabel* Lb_Addr = nullptr;
    QLabel* Lb_Tel = nullptr;
    QLineEdit* InvoiceID = nullptr;
    QLineEdit* RecordDate = nullptr;
    QLineEdit* Find_Customer = nullptr;
    QLineEdit* Find_Contract = nullptr;
    QPushButton* Customer_Find = nullptr;
    QPushButton* Contract_Find = nullptr;
    QPushButton* SendRight = nullptr;
    QPushButton* SendLeft = nullptr;
    QCheckBox* SendAll = nullptr;
    QPushButton* Tools = nullptr;
    QPushButton* InvoiceSend = nullptr;
    QPushButton* InvoiceView = nullptr;
    QPushButton* ExitForm = nullptr;
    QPushButton* Help = nullptr;
};

// "其它开票项目": an item that is not a shipped product (freight, packing) for the invoice list.
class TfInvoice_Attachment : public cs::ui::Form {
    Q_OBJECT
public:
    explicit TfInvoice_Attachment(QWidget* parent = nullptr);
    void PrepareForm();

public slots:
    void SaveClick();
    void ExitFormClick();

private:
    QLineEdit* Name = nullptr;
    QLineEdit* Model = nullptr;
    QLineEdit* Spec = nullptr;
    QLineEdit* Num = nullptr;
    QLineEdit* Price = nullptr;
    QPushButton* Save = nullptr;
    QPushButton* ExitForm = nullptr;
};

inline QPointer<TfInvoice_Main> fInvoice_Main;
inline QPointer<TfInvoice_Attachment> fInvoice_Attachment;

} // namespace cs::sales

#pragma once
#include "platform/db/Database.h"
#include "platform/ui/Form.h"
#include "sales/ShippingScratch.h"

#include <QPointer>
#include <QString>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cs::db { class Dataset; }
namespace cs::ui { class DbGrid; }

namespace cs::sales {

// The customer title and salesman name of the shipment standing in the scratch table: those of
// the contract of its first line (the contract's own salesman). Empty when the scratch is empty.
struct ShipmentParty {
    QString customerTitle, salesName;
};
ShipmentParty scratchShipmentParty();

// "订单发货中心": ships contract lines. The open lines of a contract are moved into the scratch
// table Temp_ConsignmentList, corrected there and saved as one shipment; mode 2 reloads a saved
// shipment and replaces it.
class TfConsignment_Main : public cs::ui::Form, private ShipmentEdits {
    Q_OBJECT
public:
    explicit TfConsignment_Main(QWidget* parent = nullptr);
    ~TfConsignment_Main() override;

    // mode 1: a new shipment (consigId empty); 2: reload and replace consigId.
    void SetParams(int mode, const QString& consigId);
    // Throws cs::db::DbError when the database cannot be read.
    void PrepareForm();

public slots:
    void Customer_FindClick();
    void Object_DBGrid_CustomerCellClick();
    void Object_DBGrid_CustomerDblClick();
    void SendRightClick();
    void Object_DBGrid_OrderListDblClick();
    void SendLeftClick();
    void Object_DBGrid_InvoiceListDblClick();
    void Object_DBGrid_InvoiceListEnter();
    void Object_DBGrid_InvoiceListExit();
    void ConsignmentSendClick();
    void ConsignmentViewClick();
    void ToolsClick();
    void AddrDblClick();
    void ConsigIDDblClick();
    void HelpClick();
    void ExitFormClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormClose();
    void ShowOrderTotals();
    void ShowSendTotals();
    void NextLineNumbers();
    void NextConsigID();
    QString ProductUnit(const QString& oneId);
    bool CheckInput();
    bool CheckOneCustomer();
    void FillAddress();
    // The contract list with a condition (an SQL piece over its columns and Unless) and its values;
    // a value "customer" restricts it to that customer.
    void openContractList(const QString& condition, const cs::db::Params& params);
    void selectFirstContract();
    void reopenScratch();
    // Writes a pending edit of the scratch grid; false when it was refused.
    // CheckInput, then the party of the shipment (print and tools); none when a check failed.
    std::optional<ShipmentParty> checkedParty();
    void resetHeader();

    int m_mode = 1;
    QString m_consigId;
    int m_nextLine = 1;

    cs::db::Dataset* Object_Query_Customer = nullptr;
    cs::db::Dataset* Object_Query_OrderList = nullptr;
    cs::db::Dataset* Object_Table_SendList = nullptr;
    cs::ui::DbGrid* Object_DBGrid_Customer = nullptr;
    cs::ui::DbGrid* Object_DBGrid_OrderList = nullptr;
    cs::ui::DbGrid* Object_DBGrid_InvoiceList = nullptr;
    QLineEdit* Find_Customer = nullptr;
    QLineEdit* TotalOrderListNum = nullptr;
    QLineEdit* TotalHaveSend = nullptr;
    QLineEdit* TotalUnSend = nullptr;
    QLineEdit* TotalSendListNum = nullptr;
    QLineEdit* TotalSendListAmount = nullptr;
    QLabel* CompanyName = nullptr;
    QCheckBox* SendAll = nullptr;
    QPushButton* Customer_Find = nullptr;
    QPushButton* SendRight = nullptr;
    QPushButton* SendLeft = nullptr;
    QPushButton* Tools = nullptr;
    QPushButton* ConsignmentView = nullptr;
    QPushButton* ConsignmentSend = nullptr;
    QPushButton* ExitForm = nullptr;
    QPushButton* Help = nullptr;
};

inline QPointer<TfConsignment_Main> fConsignment_Main;

} // namespace cs::sales

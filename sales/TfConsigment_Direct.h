#pragma once
#include "common/MasterForm.h"
#include "sales/ShippingScratch.h"

#include <QPointer>
#include <QString>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cs::db { class Dataset; }
namespace cs::ui { class DbGrid; }

namespace cs::sales {

// The unit price a direct shipment proposes: the list price less the discount in percent,
// rounded to four places with an exact half going to the even digit.
double discountedListPrice(double price, double discount);

// What a direct-shipping save writes besides the shipment itself: a contract of its own, with
// one payment term of 100 % and one fully shipped line per shipment line.
struct DirectShipment {
    ShipmentHeader header;
    std::vector<ShipmentLine> lines;   // contractId and the running numbers are set by the save
    QString contractId;                // the proposed dummy contract number
    int payDay = 1;
    int nextOrderId = 1;               // the running numbers the window drew
    int nextConsigId = 1;
};

// Writes the dummy contract, its term and lines, the shipment and its receivable row in the
// caller's transaction. A dummy contract number taken meanwhile gives way to the next free one,
// and the running numbers never fall below what is stored; the numbers used are written back into
// `shipment`. Throws cs::db::DbError.
void saveDirectShipment(DirectShipment& shipment);

// "直接发货": ships products to a customer without a contract. The products are picked from the
// product tree into the scratch table Temp_ConsignmentList, priced from a price list, and saved
// as a contract made for the shipment together with the shipment.
class TfConsigment_Direct : public cs::masterdata::MasterForm, private ShipmentEdits {
    Q_OBJECT
public:
    explicit TfConsigment_Direct(QWidget* parent = nullptr);
    ~TfConsigment_Direct() override;

    // Throws cs::db::DbError when the database cannot be read.
    void PrepareForm();
    // The customer chosen in the customer centre's picker.
    void LoadCustomer(const QString& salesId, const QString& customerId, const QString& title);

    // The chosen customer (empty until the picker, the find or a creation chose one).
    QString chosenSalesId() const { return m_salesId; }
    QString chosenCustomerId() const { return m_customerId; }
    QString dummyContractId() const { return m_contractId; }

public slots:
    void MoveLeftClick();
    void MoveRightClick();
    void Object_DBGrid_OneCellClick();
    void Object_DBGrid_TwoCellClick();
    void CustomerOldClick();
    void FindCusClick();
    void IDDblClick();
    void ConsigIDDblClick();
    void AddrDblClick();
    void ConsignmentViewClick();
    void ConsignmentSendClick();
    void Object_DBGrid_InvoiceListExit();
    void HelpClick();
    void ExitFormClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormClose();
    void ShowSendTotals();
    void NextLineNumbers();
    void NextConsigID();
    void NextCustomerID();
    void NextContractID();
    bool EnsureCustomer();
    bool CheckInput();
    bool CheckCustomerSalesman();
    void FillAddress();
    bool postScratch();
    void fillChoices();
    void filterTwo();
    void filterThree();
    void reopenScratch();
    void resetHeader();
    void chooseCustomer(const QString& salesId, const QString& customerId);

    QString m_salesId;
    QString m_customerId;
    QString m_contractId;
    int m_nextConsig = 1;
    int m_nextOrder = 1;
    bool m_filtering = false;   // while a product list is refiltered

    cs::db::Dataset* Object_Table_SendList = nullptr;
    cs::db::Dataset* Object_Table_One = nullptr;
    cs::db::Dataset* Object_Table_Two = nullptr;
    cs::db::Dataset* Object_Table_Three = nullptr;
    cs::ui::DbGrid* Object_DBGrid_One = nullptr;
    cs::ui::DbGrid* Object_DBGrid_Two = nullptr;
    cs::ui::DbGrid* Object_DBGrid_Three = nullptr;
    cs::ui::DbGrid* Object_DBGrid_InvoiceList = nullptr;
    QComboBox* PriceID = nullptr;
    QLineEdit* Discount = nullptr;
    QLineEdit* ID = nullptr;
    QComboBox* Sales = nullptr;
    QLineEdit* CustomerTitle = nullptr;
    QLineEdit* PayDay = nullptr;
    QLineEdit* TotalSendListNum = nullptr;
    QLineEdit* TotalSendListAmount = nullptr;
    QPushButton* CustomerOld = nullptr;
    QPushButton* FindCus = nullptr;
    QPushButton* MoveLeft = nullptr;
    QPushButton* MoveRight = nullptr;
    QPushButton* ConsignmentView = nullptr;
    QPushButton* ConsignmentSend = nullptr;
    QPushButton* ExitForm = nullptr;
    QPushButton* Help = nullptr;
};

inline QPointer<TfConsigment_Direct> fConsigment_Direct;

} // namespace cs::sales

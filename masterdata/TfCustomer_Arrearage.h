#pragma once
#include "common/MasterForm.h"
#include "platform/report/PrintForm.h"

#include <QPointer>

class QLineEdit;
class QPushButton;

namespace cs::db { class Dataset; }
namespace cs::ui { class DbGrid; }

namespace cs::masterdata {

// "客户初始化": each customer's opening data (this year's shipments and receipts before the
// program was taken into use, the arrears carried over and their due date), typed into a grid
// over the customer table, and their transfer into the receivables ledger.
class TfCustomer_Arrearage : public MasterForm {
    Q_OBJECT
public:
    explicit TfCustomer_Arrearage(QWidget* parent = nullptr);
    // Throws cs::db::DbError.
    void PrepareForm();
    // The sums of the four opening columns over every customer.
    void ShowTotals();
    // Today's next customer number, empty when the day's numbers are used up.
    QString NextCustomerID();

public slots:
    void AddClick();
    void ModifyClick();
    void DeleteClick();
    void SaveClick();
    void CancelClick();
    void UpdateReceClick();
    void PrintClick();
    void ExitFormClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Table_CustomerAfterInsert();
    void Table_CustomerBeforePost();
    void Table_CustomerAfterPost();

    cs::db::Dataset* Table_Customer = nullptr;
    cs::db::Dataset* Query_Sale = nullptr;
    cs::ui::DbGrid* DBGrid1 = nullptr;
    QLineEdit* SendNum = nullptr;
    QLineEdit* SendAmount = nullptr;
    QLineEdit* Payment = nullptr;
    QLineEdit* Arrearage = nullptr;
    QPushButton* Print = nullptr;
    QPushButton* Add = nullptr;
    QPushButton* Modify = nullptr;
    QPushButton* Delete = nullptr;
    QPushButton* Save = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* UpdateRece = nullptr;
    QPushButton* Help = nullptr;
    QPushButton* ExitForm = nullptr;
};

inline QPointer<TfCustomer_Arrearage> fCustomer_Arrearage;

// "客户初始化数据表": every customer's opening data by salesman, with subtotals and totals.
class TNark_CustomerInit : public cs::report::PrintForm {
    Q_OBJECT
public:
    explicit TNark_CustomerInit(QWidget* opener = nullptr);
    // Throws cs::db::DbError.
    void BuildReport();
};

inline QPointer<TNark_CustomerInit> Nark_CustomerInit;

} // namespace cs::masterdata

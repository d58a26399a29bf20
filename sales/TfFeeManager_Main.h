#pragma once
#include "sales/CostParts.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>

class QLabel;
class QLineEdit;
class QPushButton;

namespace cs::db { class Dataset; }
namespace cs::ui { class DbGrid; }

namespace cs::sales {

// "销售费用管理": expenses booked to a customer and its salesman with the company's and the
// salesman's shares; totals per salesman, per customer, per fee item and for the company. Rows
// are added and stored only through 增加 and 保存.
class TfFeeManager_Main : public CostEntryForm {
    Q_OBJECT
public:
    explicit TfFeeManager_Main(QWidget* parent = nullptr);
    // Throws cs::db::DbError.
    void PrepareForm();
    // The sum of all expenses into TotalFee.
    void ShowTotals();

public slots:
    void Object_DBGrid_SalesCellClick();
    void Object_DBGrid_CustomerCellClick();
    void Find_CustomerClick();
    void AddClick();
    void Object_DBGrid_CustomerDblClick();

private:
    // Enter on the last column of a row being edited or added saves it as 保存 does.
    bool Object_DBGrid_ListCustomerKeyPress();
    void Object_Table_ListCustomerBeforeInsert();
    void Object_Table_ListCustomerBeforePost();
    void Object_Table_ListCustomerAfterCancel();

    void entryStored() override;
    void openCustomers(const QString& where, const QVariantMap& params);
    void openFeeTotal(const QVariant& salesId, const QVariant& customerId);
    void filterTable(cs::db::Dataset* ds, const QString& column, const QVariant& value);
    bool salesEmpty() const;
    bool customersEmpty() const;

    cs::db::Dataset* Query_Item = nullptr;
    cs::db::Dataset* Query_Item2 = nullptr;
    cs::db::Dataset* Object_Query_Sales = nullptr;
    cs::db::Dataset* Object_Query_Customer = nullptr;
    cs::db::Dataset* Object_Table_ListCustomer = nullptr;
    cs::db::Dataset* Object_Table_ListSales = nullptr;
    cs::db::Dataset* Object_Query_FeeTotal = nullptr;
    cs::db::Dataset* Object_Query_List = nullptr;
    cs::db::Dataset* Object_Query_CompanyTotal = nullptr;
    cs::ui::DbGrid* Object_DBGrid_Sales = nullptr;
    cs::ui::DbGrid* Object_DBGrid_Customer = nullptr;
    cs::ui::DbGrid* Object_DBGrid_ListCustomer = nullptr;
    cs::ui::DbGrid* DBGrid1 = nullptr;
    cs::ui::DbGrid* Object_DBGrid_FeeTotal = nullptr;
    cs::ui::DbGrid* DBGrid2 = nullptr;
    cs::ui::DbGrid* DBGrid3 = nullptr;
    QLineEdit* Edit_Customer = nullptr;
    QPushButton* Find_Customer = nullptr;
    QLabel* TotalFee = nullptr;

    QString m_customerWhere;        // the customer list's current restriction
    QVariantMap m_customerParams;
};

inline QPointer<TfFeeManager_Main> fFeeManager_Main;

} // namespace cs::sales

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

// "运输费用处理中心": freight rows per shipment of a customer, each customer's freight total, the
// lines of a shipment and all freight rows of the company. Rows are added and stored only
// through 增加 and 保存.
class TfTrafficList_Main : public CostEntryForm {
    Q_OBJECT
public:
    explicit TfTrafficList_Main(QWidget* parent = nullptr);
    // Throws cs::db::DbError.
    void PrepareForm();

public slots:
    void Object_DBGrid_CustomerCellClick();
    void Object_DBGrid_ConsigCellClick();
    void Find_CustomerClick();
    void Find_ConsigClick();
    void AddClick();
    void Object_DBGrid_ListDblClick();
    void Object_DBGrid_CustomerDblClick();

private:
    // Enter on the last column of a row being edited or added saves it as 保存 does.
    bool Object_DBGrid_TrafficKeyPress();
    void Object_Table_TrafficBeforeInsert();
    void Object_Table_TrafficBeforePost();
    void Object_Table_TrafficAfterCancel();

    void entryStored() override;
    void openCustomers(const QString& where, const QVariantMap& params);
    void openShipments(const QString& where, const QVariantMap& params);
    void showCustomerFreight();
    bool customersEmpty() const;
    bool shipmentsEmpty() const;

    cs::db::Dataset* Object_Query_Customer = nullptr;
    cs::db::Dataset* Object_Query_Consig = nullptr;
    cs::db::Dataset* Object_Query_List = nullptr;
    cs::db::Dataset* Object_Table_Traffic = nullptr;
    cs::db::Dataset* Object_Query_All = nullptr;
    cs::ui::DbGrid* Object_DBGrid_Customer = nullptr;
    cs::ui::DbGrid* Object_DBGrid_Consig = nullptr;
    cs::ui::DbGrid* Object_DBGrid_List = nullptr;
    cs::ui::DbGrid* Object_DBGrid_Traffic = nullptr;
    cs::ui::DbGrid* Object_DBGrid_All = nullptr;
    QLineEdit* Edit_Customer = nullptr;
    QLineEdit* Edit_Consig = nullptr;
    QPushButton* Find_Customer = nullptr;
    QPushButton* Find_Consig = nullptr;
    QLabel* CustomerName = nullptr;

    QString m_customerWhere;        // the customer list's current restriction
    QVariantMap m_customerParams;
};

inline QPointer<TfTrafficList_Main> fTrafficList_Main;

} // namespace cs::sales

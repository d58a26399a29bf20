#pragma once
// The shared design of the three customer centres (by salesman, by customer group, by sales
// area): a left list of the grouping key with its amount, the right list of customers with what
// they owe, search and filter buttons, the delete rule and the buttons that open the customer
// card, the customer analysis and the customer prints. Each member fills in a
// CustomerCentreSpec with its own left list and buttons.
#include "common/MasterForm.h"
#include "platform/db/Database.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <vector>

class QAbstractButton;
class QLineEdit;

namespace cs::db { class Dataset; }
namespace cs::ui { class DbGrid; }

namespace cs::masterdata {

struct CustomerCentreSpec {
    struct Column {
        QString field;
        QString title;
    };
    QString className, caption;
    QString kind;                 // "Sales", "Group" or "Area": what the label dialog is told
    QString keyField;             // key of the left list, and the sale_Customer column it selects
    QString leftSql;              // the statement of the left list
    std::vector<Column> leftColumns;
    bool hasAdd = false;          // "增加(&A)" and the window's own image print
    QString printCaption;         // caption of the customer list print
    bool refreshedByCard = false; // a customer card opened here moves this list when it closes
};

class TCustomerCentre : public MasterForm {
    Q_OBJECT
public:
    TCustomerCentre(CustomerCentreSpec spec, QWidget* parent);
    ~TCustomerCentre() override;

    // Opens the left list and the right list, then selects the customers of the left list's
    // first row, as a click on it does.
    void PrepareForm();

    const CustomerCentreSpec& spec() const { return m_spec; }
    cs::db::Dataset* salesList() const { return Object_Query_Sales; }
    cs::db::Dataset* customerList() const { return Object_Query_Customer; }
    // Reopens the right list with the statement it last ran and moves it to the customer
    // (letters in any case).
    void ReloadCustomers(const QString& customerId);

public slots:
    void Object_DBGrid_SalesCellClick();
    void Find_CustomerClick();
    void QianKuan_CustomerClick();
    void Over_CustomerClick();
    void ChuiKuan_CustomerClick();
    void Customer_PrintClick();
    void Customer_AddClick();
    void Customer_ModifyClick();
    void Customer_DeleteClick();
    void Object_DBGrid_CustomerDblClick();
    void Customer_ViewClick();
    void Customer_HelpClick();
    void LabelPrinterClick();
    void TotalClick();
    void Button1Click();
    virtual void Exit_FormClick();

protected:
    void closeEvent(QCloseEvent* e) override;
    // The selected customer's number and title; empty when the right list is empty.
    bool hasCustomer() const;
    QString currentCustomerId() const;

private:
    // Replaces the right list's restriction (a condition on the customer row c and its sums) and
    // reopens it.
    void showCustomers(const QString& condition, const cs::db::Params& params = {});
    QString leftKey() const;
    void openCard(const QString& salesId, const QString& customerId, int mode);

    CustomerCentreSpec m_spec;
    QString m_condition;
    cs::db::Params m_params;

    cs::db::Dataset* Object_Query_Sales = nullptr;
    cs::db::Dataset* Object_Query_Customer = nullptr;
    cs::ui::DbGrid* Object_DBGrid_Sales = nullptr;
    cs::ui::DbGrid* Object_DBGrid_Customer = nullptr;
    QLineEdit* Edit_Customer = nullptr;
};

// The statement of a customer list: CustomerID, Title and the three sums over the customer's
// receivable rows (Amount, PaymentSum, OverDue; empty without rows), restricted by condition
// (on the customer row c and the sums), ordered by Title. Exposed for the benchmarks.
QString customerListSql(const QString& condition);

} // namespace cs::masterdata

#pragma once
#include "common/MasterForm.h"

#include <functional>

class QAbstractButton;

namespace cs::db { class Dataset; }
namespace cs::ui { class DbEdit; class DbLookupCombo; }

namespace cs::masterdata {

// "客户信息": the customer card, where a customer is added, modified or viewed. Opened by the
// contract centre and the customer centres; when it is left through 退出 it moves its opener's
// customer list to the card's customer, provided that opener is still open.
class TfCustomer_Add : public MasterForm {
    Q_OBJECT
public:
    enum Mode { Add = 1, Modify = 2, View = 3 };
    enum Caller { ContractCentre = 1, CustomerCentre = 2 };

    explicit TfCustomer_Add(QWidget* parent = nullptr);

    // Caller code (1 contract centre, 2 customer centre), the salesman preset into a new
    // customer, the customer to modify or view, and the mode (1 add, 2 modify, 3 view).
    void SetParams(int callerCode, const QString& salesId, const QString& customerId, int mode);
    // The opener's list refresh: called on 退出 with the card's customer number, only while
    // opener still exists and is shown. Openers that want no refresh (the centres by group and
    // by area) register nothing.
    void SetOpenerRefresh(QWidget* opener, std::function<void(const QString& customerId)> refresh);
    void PrepareForm();

    int mode() const { return m_mode; }
    int callerCode() const { return m_caller; }
    cs::db::Dataset* table() const { return Object_Table_Customer; }

public slots:
    void Customer_AddClick();
    void Customer_ModifyClick();
    void Customer_SaveClick();
    void Customer_CancelClick();
    void Customer_ExitClick();
    void Button1Click();

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    enum class State { Adding, Modifying, Viewing };
    void setState(State s);
    // What 退出 does before the card closes: the pending edit cancelled, the opener's list moved
    // to the card's customer.
    void leave();
    // Opens the table on the customer (letters in any case); on the first row when none matches.
    void openOnCustomer(const QString& customerId);
    // Appends an empty row, remembering the row to return to when it is cancelled.
    bool appendRow();

    int m_caller = 0;
    QString m_salesId;
    QString m_customerId;
    int m_mode = View;
    QPointer<QWidget> m_opener;
    std::function<void(const QString&)> m_refresh;
    bool m_exiting = false;
    int m_rowBeforeAppend = -1;   // where 取消 of an append returns to

    cs::db::Dataset* Object_Table_Customer = nullptr;
    cs::ui::DbEdit* CustomerID = nullptr;
    cs::ui::DbLookupCombo* AreaID = nullptr;
    cs::ui::DbLookupCombo* SalesID = nullptr;
    cs::ui::DbLookupCombo* GroupList = nullptr;
    QList<QWidget*> m_others;   // every data control but the customer number and the salesman
    QAbstractButton* Customer_Add = nullptr;
    QAbstractButton* Customer_Modify = nullptr;
    QAbstractButton* Customer_Save = nullptr;
};

inline QPointer<TfCustomer_Add> fCustomer_Add;

} // namespace cs::masterdata

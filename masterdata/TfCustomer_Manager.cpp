/*
 * Sets up the customer centre grouped by salesman and, when it serves as a picker, passes the
 * chosen customer to a callback as the window is left. The constructor gives Spec to the
 * TCustomerCentre base. SetHandover stores the callback and its receiver, and Exit_FormClick
 * checks both before the base exit runs.
 */
#include "masterdata/TfCustomer_Manager.h"
#include "common/SalesmanCode.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Messages.h"

namespace cs::masterdata {

CustomerCentreSpec TfCustomer_Manager::Spec()
{
    CustomerCentreSpec s;
    s.className = QStringLiteral("TfCustomer_Manager");
    s.caption = QStringLiteral("客户信息管理");
    s.kind = QStringLiteral("Sales");
    s.keyField = QStringLiteral("SalesID");
    // Every salesman, also one without receivable rows (his sum stays empty); a code once.
    s.leftSql = QStringLiteral(
        "SELECT s.SalesID AS SalesID, s.Name AS Name, "
        "(SELECT sum(r.Arrearage) FROM sale_ReckonCenter AS r WHERE r.SalesID = s.SalesID) AS Amount "
        "FROM sale_Sales AS s WHERE " CS_SALESMAN_OF_ITS_CODE("s") " ORDER BY s.SalesID, s.Name");
    s.leftColumns = {{"Name", QStringLiteral("销售员")}, {"Amount", QStringLiteral("欠款总金额")}};
    s.hasAdd = true;
    s.printCaption = QStringLiteral("清单(&K)");
    s.refreshedByCard = true;
    return s;
}

TfCustomer_Manager::TfCustomer_Manager(QWidget* parent) : TCustomerCentre(Spec(), parent) {}

void TfCustomer_Manager::SetHandover(QWidget* receiver, Handover load)
{
    m_receiver = receiver;
    // Kept apart from m_receiver because the guarded pointer goes null once the receiver is
    // destroyed. A null pointer with this flag set means the receiver is gone, and nothing is
    // handed over. If no receiver was ever given, the callback still runs.
    m_hasReceiver = receiver != nullptr;
    m_load = std::move(load);
}

void TfCustomer_Manager::Exit_FormClick()
{
    if (m_mode == Picker && hasCustomer() && m_load && (m_receiver || !m_hasReceiver)) {
        cs::ui::runAction([&] {
            cs::db::Query q(QStringLiteral("SELECT SalesID, CustomerID, Title FROM sale_Customer WHERE CustomerID = :c"),
                            cs::db::Params{{"c", currentCustomerId()}});
            q.exec();
            // The customer's SalesID, CustomerID and Title are read again by its number. If no row
            // matches, the callback is skipped but the window still exits.
            if (q.next())
                m_load(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        });
    }
    // Runs in every case, and only after any handover.
    TCustomerCentre::Exit_FormClick();
}

} // namespace cs::masterdata

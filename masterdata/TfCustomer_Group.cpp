/*
 * Builds the customer centre that lists customers by customer group. Spec fills a
 * CustomerCentreSpec with the caption, the kind "Group", the key field and the left list's query
 * and columns, and the constructor hands it to TCustomerCentre.
 */
#include "masterdata/TfCustomer_Group.h"

namespace cs::masterdata {

CustomerCentreSpec TfCustomer_Group::Spec()
{
    CustomerCentreSpec s;
    s.className = QStringLiteral("TfCustomer_Group");
    s.caption = QStringLiteral("客户分类管理");
    s.kind = QStringLiteral("Group");
    s.keyField = QStringLiteral("GroupID");
    // Only groups whose customers have shipment lines, with what those lines sold.
    s.leftSql = QStringLiteral(
        "SELECT g.GroupID AS GroupID, g.GroupName AS GroupName, sum(l.Amount) AS Amount "
        "FROM sale_CustomerGroup AS g JOIN sale_Customer AS c ON c.GroupID = g.GroupID "
        "JOIN (SELECT CustomerID, sum(Num * Price) AS Amount FROM sale_ConsignmentList GROUP BY CustomerID) AS l "
        "ON l.CustomerID = c.CustomerID "
        "GROUP BY g.GroupID, g.GroupName ORDER BY g.GroupID, g.GroupName");
    s.leftColumns = {{"GroupName", QStringLiteral("客户分类")}, {"Amount", QStringLiteral("销售总金额")}};
    s.printCaption = QStringLiteral("打印(&P)");
    return s;
}

// Spec is static and is evaluated before the TCustomerCentre base exists, so it can use no member
// of this form.
TfCustomer_Group::TfCustomer_Group(QWidget* parent) : TCustomerCentre(Spec(), parent) {}

} // namespace cs::masterdata

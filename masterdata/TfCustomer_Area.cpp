/*
 * Builds the customer centre that lists customers by sales area. Spec fills a CustomerCentreSpec
 * with the caption, the kind "Area", the key field and the left list's query and columns, and the
 * constructor hands it to TCustomerCentre.
 */
#include "masterdata/TfCustomer_Area.h"

namespace cs::masterdata {

CustomerCentreSpec TfCustomer_Area::Spec()
{
    CustomerCentreSpec s;
    s.className = QStringLiteral("TfCustomer_Area");
    s.caption = QStringLiteral("地区客户管理");
    s.kind = QStringLiteral("Area");
    s.keyField = QStringLiteral("AreaID");
    // Only areas whose customers have shipment lines, with what those lines sold.
    s.leftSql = QStringLiteral(
        "SELECT a.AreaID AS AreaID, a.Name AS Name, sum(l.Amount) AS Amount "
        "FROM sale_Area AS a JOIN sale_Customer AS c ON c.AreaID = a.AreaID "
        "JOIN (SELECT CustomerID, sum(Num * Price) AS Amount FROM sale_ConsignmentList GROUP BY CustomerID) AS l "
        "ON l.CustomerID = c.CustomerID "
        "GROUP BY a.AreaID, a.Name ORDER BY a.AreaID, a.Name");
    s.leftColumns = {{"Name", QStringLiteral("地区")}, {"Amount", QStringLiteral("销售总金额")}};
    s.printCaption = QStringLiteral("打印(&P)");
    return s;
}

// Spec is static and is evaluated before the TCustomerCentre base is built, so it can use no
// member of this form.
TfCustomer_Area::TfCustomer_Area(QWidget* parent) : TCustomerCentre(Spec(), parent) {}

} // namespace cs::masterdata

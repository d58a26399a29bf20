/*
 * Prints the customer list with a running number. The query joins each customer to its salesman;
 * the rows are then copied into a new data set with AutoID in front. Title, columns and page
 * footer are laid out before the pages are counted. PrintCustomerList creates the form into the
 * shared pointer and runs it through runPrintForm.
 */
#include "masterdata/TNark_CustomerList.h"
#include "common/SalesmanCode.h"
#include "masterdata/Openers.h"
#include "platform/report/DataSet.h"

namespace cs::masterdata {
using namespace cs::report;

TNark_CustomerList::TNark_CustomerList(QWidget* opener) : PrintForm(opener)
{
    setObjectName(QStringLiteral("TNark_CustomerList"));
}

void TNark_CustomerList::BuildReport()
{
    // Customers whose salesman has no row are left out.
    const DataSet rows = DataSet::fromSql(QStringLiteral(
        "SELECT s.Name AS Name, c.CustomerID AS CustomerID, c.Title AS Title, c.Tel AS Tel, c.Fax AS Fax, c.Rel AS Rel "
        "FROM sale_Customer AS c JOIN sale_Sales AS s ON " CS_SALESMAN_BY_CODE("s", "c.SalesID")
        " ORDER BY s.Name, c.UniqueID"));
    // AutoID: the row's place in print order, the same in every pass over the rows.
    DataSet data(QStringList{QStringLiteral("AutoID")} + rows.columns());
    data.reserve(rows.rowCount());
    for (int i = 0; i < rows.rowCount(); ++i)
        data.addRow(QVariantList{i + 1} + rows.row(i));

    Report& rep = QuickRep();
    rep.setPaper(Paper::A4, Orientation::Portrait);
    rep.setTitle(QStringLiteral("客户清单"));
    rep.setData(std::move(data));
    const double w = rep.printableWidth();

    Band& title = rep.title();
    title.setHeight(20);
    title.label(QStringLiteral("客户清单"), {0, 0, w, 11}).size(18).bold().center();
    title.sysData(SysData::Date, {0, 13, w, 6}).prefix(QStringLiteral("打印日期：")).right();

    // The customer-name column takes w - 142, and 142 is the sum of the other six widths (12 + 22
    // + 28 + 28 + 28 + 24), so the columns fill the printable width.
    addColumns(rep, {{"编号", "AutoID", 12, false}, {"销售员", "Name", 22, false}, {"客户编码 ", "CustomerID", 28, false},
                     {"客户名称", "Title", w - 142, false}, {"电话", "Tel", 28, false}, {"传真", "Fax", 28, false},
                     {"联系人", "Rel", 24, false}}, 6.5);

    rep.pageFooter().setHeight(8);
    addPageLine(rep, rep.pageFooter(), w);
    // Counted before finish, once data and bands are all in place.
    CountPages();
    finish();
}

void PrintCustomerList(QWidget* owner)
{
    Nark_CustomerList = new TNark_CustomerList(owner);
    runPrintForm<TNark_CustomerList>(Nark_CustomerList, [](TNark_CustomerList& f) { f.BuildReport(); });
}

} // namespace cs::masterdata

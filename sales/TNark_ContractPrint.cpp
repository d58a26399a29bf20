/*
 * Prints a contract in two forms: the signature copy with both parties, the lines with units, the
 * total in figures and capitals, the clause text and signature blocks, and a plain list of the
 * lines with totals. The signature copy takes its head from readContractHead and the company
 * record and lays itself out on every BuildReport. The list reads its own head, joining the
 * salesman through the contract's SalesID rather than the customer's. PrintContract and
 * PrintContractList hand the contract number and the shared form pointer to printForm.
 */
#include "sales/TNark_ContractPrint.h"
#include "common/SalesmanCode.h"
#include "common/AmountInCapitals.h"
#include "platform/db/Database.h"
#include "platform/report/DataSet.h"
#include "common/CompanyHeader.h"
#include "sales/Openers.h"

namespace cs::sales {
using namespace cs::report;

namespace {

constexpr const char* kAmount = "#,###.00";

} // namespace

// Reads at most one row and turns it into column name to value; the salesman is found through the
// customer's SalesID. The LEFT JOINs keep the contract when its customer or salesman is missing,
// with those columns Null. Where two columns share a name the later insert wins, so a column of
// sale_Contract.* replaces a joined one of the same name.
QVariantMap readContractHead(const QString& contractId)
{
    const DataSet row = DataSet::fromSql(QStringLiteral(
        "SELECT sale_Sales.Name, sale_Customer.Title AS CustomerName, sale_Customer.Tel, sale_Customer.Addr, sale_Contract.* "
        "FROM sale_Contract LEFT JOIN sale_Customer ON sale_Contract.CustomerID = sale_Customer.CustomerID "
        "LEFT JOIN sale_Sales ON " CS_SALESMAN_BY_CODE("sale_Sales", "sale_Customer.SalesID") " "
        "WHERE sale_Contract.ContractID = :cContractID LIMIT 1"), {{"cContractID", contractId}});
    QVariantMap head;
    // No such contract: the map stays empty, and a lookup in it yields an invalid value.
    if (!row.isEmpty())
        for (int i = 0; i < row.columns().size(); ++i)
            head.insert(row.columns().at(i), row.row(0).value(i));
    return head;
}

TNark_ContractPrint::TNark_ContractPrint(QWidget* opener) : PrintForm(opener)
{
    setObjectName(QStringLiteral("TNark_ContractPrint"));
}

void TNark_ContractPrint::BuildReport()
{
    const QVariantMap key{{"cContractID", m_contractId}};
    // Query_Contract.
    const QVariantMap head = readContractHead(m_contractId);
    // h turns an absent or Null column into an empty string, so a missing contract prints blank
    // fields instead of failing.
    auto h = [&head](const char* column) { return head.value(QString::fromLatin1(column)).toString(); };
    // Query_Self.
    const CompanyRecord self = readCompany();
    // Query_Product: every line, free-text lines too, so the figures and the capitals agree; the
    // unit comes from the line's level-1 product where there is one.
    DataSet lines = DataSet::fromSql(QStringLiteral(
        "SELECT l.*, (SELECT p.Unit FROM sale_ProductOne AS p WHERE p.OneID = l.OneID LIMIT 1) AS Unit, "
        "l.Num * l.Price AS Amount FROM sale_ContractList AS l WHERE l.ContractID = :cContractID ORDER BY l.UniqueID"), key);
    double total = 0;
    for (int i = 0; i < lines.rowCount(); ++i)
        total += lines.value(i, QStringLiteral("Amount")).toDouble();
    const QString capitals = lines.isEmpty() ? QStringLiteral("零") : cs::AmountInCapitals(total);

    Report& rep = QuickRep();
    rep.setPaper(Paper::A4, Orientation::Portrait);
    rep.setTitle(h("Title"));
    rep.setData(std::move(lines));
    const double w = rep.printableWidth();

    Band& title = rep.title();
    title.setHeight(38);
    title.label(h("Title"), {0, 0, w, 12}).name(QStringLiteral("Lb_Title")).size(20).bold().center();
    const double half = w / 2;
    // The header splits at half + 20: party names on the wider left, contract number, date and
    // salesman on the right.
    title.label(QStringLiteral("甲方：") + h("CustomerName"), {0, 15, half + 20, 6}).name(QStringLiteral("Lb_PartyA"));
    title.label(QStringLiteral("合同编号：") + h("ContractID"), {half + 20, 15, half - 20, 6}).name(QStringLiteral("Lb_ContractID"));
    title.label(QStringLiteral("乙方：") + self.name.toString(), {0, 22, half + 20, 6}).name(QStringLiteral("Lb_PartyB"));
    title.label(QStringLiteral("签订时间：") + dateText(head.value("RecordDate")),
                {half + 20, 22, half - 20, 6}).name(QStringLiteral("Lb_RecordDate"));
    title.label(QStringLiteral("销售员：") + h("Name"), {half + 20, 29, half - 20, 6}).name(QStringLiteral("Lb_Sales"));

    // The fixed widths add up to 162, so Amount spans from 162 to the printable width.
    addColumns(rep, {{"产品名称", "Name", 40, false}, {"型号", "Model", 30, false}, {"规格", "Spec", 30, false},
                     {"单位", "Unit", 14, false}, {"数量", "Num", 24, true}, {"单价", "Price", 24, true},
                     {"金额", "Amount", w - 162, true}}, 7);

    Band& sum = rep.summary();
    sum.setHeight(22);
    // Summary row: the capitals fill 34 to w − 70, then the (小写:) caption 16 wide, then the figure
    // total in the last 54; the clause text below wraps and stretches the band to its length.
    sum.label(QStringLiteral("合同总金额(大写:)"), {0, 1, 34, 7}).bold();
    sum.label(capitals, {34, 1, w - 104, 7}).name(QStringLiteral("Lb_Big")).shrinkToFit();
    sum.label(QStringLiteral("(小写:)"), {w - 70, 1, 16, 7}).bold();
    sum.expr(QStringLiteral("SUM(Amount)"), {w - 54, 1, 53, 7}).mask(QString::fromLatin1(kAmount)).right();
    sum.richText(h("Content"), {0, 11, w, 10}).name(QStringLiteral("Content")).wrap().stretch();

    Band& foot = rep.pageFooter();
    foot.setHeight(28);
    // One party block: heading, full name, address and phone, 6 high each, stacked in the 28-high
    // page footer so both blocks print on every page. Party A comes from the contract head, party
    // B from the company record.
    auto party = [&foot](double x, double width, const QString& heading, const QVariant& name, const QVariant& addr,
                         const QVariant& tel) {
        foot.label(heading, {x, 1, width, 6}).bold();
        foot.label(QStringLiteral("全称：") + name.toString(), {x, 8, width, 6});
        foot.label(QStringLiteral("地址：") + addr.toString(), {x, 14, width, 6});
        foot.label(QStringLiteral("电话：") + tel.toString(), {x, 20, width, 6});
    };
    party(0, half - 2, QStringLiteral("甲方签字(盖章)："), h("CustomerName"), h("Addr"), h("Tel"));
    party(half + 2, half - 2, QStringLiteral("乙方签字(盖章)："), self.name, self.addr, self.tel);

    finish();
}

TNark_ContractList::TNark_ContractList(QWidget* opener) : PrintForm(opener)
{
    setObjectName(QStringLiteral("TNark_ContractList"));
}

void TNark_ContractList::BuildReport()
{
    Report& rep = QuickRep();
    rep.setPaper(Paper::A4, Orientation::Portrait);
    const double w = rep.printableWidth();
    const double half = w / 2;

    Band& title = rep.title();
    title.setHeight(32);
    title.label(QString(), {0, 0, w, 11}).name(QStringLiteral("LB_Title")).size(18).bold().center();
    title.label(QStringLiteral("客户名称："), {0, 13, half, 6}).name(QStringLiteral("LB_Customer"));
    title.label(QStringLiteral("销售专员："), {half, 13, half, 6}).name(QStringLiteral("LB_Sales"));
    title.label(QStringLiteral("合同编号："), {0, 19, half, 6}).name(QStringLiteral("LB_ContractID"));
    title.label(QStringLiteral("签订日期："), {half, 19, half, 6}).name(QStringLiteral("LB_RecordDate"));
    title.sysData(SysData::Date, {0, 25, w, 6}).prefix(QStringLiteral("打印日期：")).right();

    // The salesman stored in the contract; names of rows that are gone stay blank.
    const DataSet head = DataSet::fromSql(QStringLiteral(
        "SELECT sale_Contract.Title, sale_Contract.RecordDate, sale_Contract.ContractID, "
        "sale_Customer.Title AS Customer, sale_Sales.Name "
        "FROM sale_Contract LEFT JOIN sale_Customer ON sale_Contract.CustomerID = sale_Customer.CustomerID "
        "LEFT JOIN sale_Sales ON " CS_SALESMAN_BY_CODE("sale_Sales", "sale_Contract.SalesID") " "
        "WHERE sale_Contract.ContractID = :ContractID LIMIT 1"), {{"ContractID", m_contractId}});
    if (!head.isEmpty()) {
        rep.setTitle(head.value(0, "Title").toString());
        rep.setText(QStringLiteral("LB_Title"), head.value(0, "Title").toString());
        rep.setText(QStringLiteral("LB_Customer"), QStringLiteral("客户名称：") + head.value(0, "Customer").toString());
        rep.setText(QStringLiteral("LB_Sales"), QStringLiteral("销售专员：") + head.value(0, "Name").toString());
        rep.setText(QStringLiteral("LB_RecordDate"), QStringLiteral("签订日期：") + dateText(head.value(0, "RecordDate")));
        rep.setText(QStringLiteral("LB_ContractID"), QStringLiteral("合同编号：") + head.value(0, "ContractID").toString());
    }

    // Query_Report.
    rep.setData(DataSet::fromSql(QStringLiteral(
        "SELECT Name, Model, Spec, Num, Price, Num * Price AS Amount FROM sale_ContractList "
        "WHERE ContractID = :ContractID ORDER BY UniqueID"), {{"ContractID", m_contractId}}));

    // The fixed widths add up to 155, so Amount spans from 155 to the printable width; the totals
    // below sit 1 inside the Num column (105 to 130) and the Amount column.
    addColumns(rep, {{"品名", "Name", 45, false}, {"型号", "Model", 30, false}, {"规格", "Spec", 30, false},
                     {"数量", "Num", 25, true}, {"单价", "Price", 25, true}, {"金额", "Amount", w - 155, true}}, 6.5);

    Band& sum = rep.summary();
    sum.setHeight(8);
    // The caption spans all the text columns, right-aligned against the quantity total.
    sum.label(QStringLiteral("报表总计："), {0, 1, 105, 6.5}).right().bold();
    sum.expr(QStringLiteral("SUM(Num)"), {106, 1, 23, 6.5}).mask(QString::fromLatin1(kAmount)).right().shrinkToFit();
    sum.expr(QStringLiteral("SUM(Amount)"), {156, 1, w - 157, 6.5}).mask(QString::fromLatin1(kAmount)).right().shrinkToFit();

    rep.pageFooter().setHeight(8);
    addPageLine(rep, rep.pageFooter(), w);

    CountPages();
    finish();
}

void PrintContract(QWidget* owner, const QString& contractId) { printForm(Nark_ContractPrint, owner, contractId); }

void PrintContractList(QWidget* owner, const QString& contractId) { printForm(Nark_ContractList, owner, contractId); }

} // namespace cs::sales

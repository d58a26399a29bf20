/*
 * Prints the landscape invoice list from the scratch table Temp_InvoiceList: the lines with net
 * sales amount and tax from the database functions InvoiceNet and InvoiceTax, and the buyer's
 * details read from sale_Customer. BuildReport numbers the rows, lays the report out on its first
 * run, opens the lines and fills the totals and the company block; SetHeader then fills the buyer
 * labels that layOut made. Totals come from a separate query and are written as text, not as
 * report expressions.
 */
#include "sales/TNark_InvoiceList.h"
#include "common/PriceFormat.h"
#include "common/AmountInCapitals.h"
#include "platform/db/Database.h"
#include "platform/format/NumberFormat.h"
#include "platform/report/DataSet.h"
#include "common/CompanyHeader.h"
#include "sales/InvoiceTax.h"
#include "sales/Openers.h"

namespace cs::sales {
using namespace cs::report;

namespace {

constexpr const char* kAmount = "#,###.00";

} // namespace

TNark_InvoiceList::TNark_InvoiceList(QWidget* opener) : PrintForm(opener)
{
    setObjectName(QStringLiteral("TNark_InvoiceList"));
}

// One UPDATE gives SerialNo 1, 2, 3 and so on in ascending UniqueID order through row_number, e.g.
// ids 4, 8 and 15 get 1, 2 and 3.
void TNark_InvoiceList::NumberRows()
{
    cs::db::execute(QStringLiteral(
        "UPDATE Temp_InvoiceList SET SerialNo = r.n FROM "
        "(SELECT UniqueID AS id, row_number() OVER (ORDER BY UniqueID) AS n FROM Temp_InvoiceList) AS r "
        "WHERE Temp_InvoiceList.UniqueID = r.id"));
}

void TNark_InvoiceList::layOut()
{
    Report& rep = QuickRep();
    rep.setPaper(Paper::A4, Orientation::Landscape);
    rep.setTitle(QStringLiteral("开票清单"));
    rep.setFont(defaultFontFamily(), 9);
    const double w = rep.printableWidth();
    const double half = w / 2;

    Band& title = rep.title();
    title.setHeight(52);
    title.label(QStringLiteral("开票清单"), {0, 0, w, 10}).size(16).bold().center();
    addCompanyBlock(title, 0, 11, half, 5);
    title.sysData(SysData::Date, {half, 26, half, 5}).prefix(QStringLiteral("打印时间：")).right();
    auto buyer = [&](const char* name, const char* caption, double x, double y, double width) {
        title.label(QString::fromUtf8(caption), {x, y, width, 5}).name(QString::fromLatin1(name)).shrinkToFit();
    };
    buyer("Lb_InvCompany", "单位全称：", 0, 32, half);
    buyer("Lb_Tax", "税务登记号：  ", half, 32, half);
    buyer("Lb_InvoiceID", "发票号码：", 0, 37, half);
    buyer("Lb_RecordDate", "开票日期：", half, 37, half);
    buyer("Lb_Bank", "开户行/帐号：", 0, 42, half);
    buyer("Lb_InvAmount", "开票金额：", half, 42, half);
    buyer("Lb_Rel", "地址/电话：  ", 0, 47, w);

    const double numberW = 26;
    // The three text columns share what the two 12-wide columns and five 26-wide number columns
    // leave: on a printable width of 270 each is (270 − 24 − 130) / 3, about 38.7.
    const double textW = (w - 12 - 12 - 5 * numberW) / 3;
    addColumns(rep, {{"序号", "SerialNo", 12, false},
                     {"产品名称", "Name", textW, false},
                     {"型号", "Model", textW, false},
                     {"规格", "Spec", textW, false},
                     {"单位", "Unit", 12, false},
                     {"开票数量", "Num", numberW, true},
                     {"单价", "Price", numberW, true},
                     {"开票金额", "Amount", numberW, true},
                     {"销售金额", "SaleAmount", numberW, true},
                     {"税  金", "TaxAmount", numberW, true}},
               6);

    Band& sum = rep.summary();
    sum.setHeight(7);
    sum.label(QStringLiteral("报表总计："), {12, 0, 40, 7}).bold();
    // The five number columns sit at the right edge from w − 130; the empty name skips the Price
    // slot, so each total label stays under its own column.
    double x = w - 5 * numberW;
    for (const char* name : {"NumSum", "", "AmountSum", "SaleAmountSum", "TaxAmountSum"}) {
        if (*name)
            sum.label(QString(), {x + 1, 0, numberW - 2, 7}).name(QString::fromLatin1(name)).right().shrinkToFit();
        x += numberW;
    }
    addPageLine(rep, rep.pageFooter().setHeight(8), w, 1);
}

void TNark_InvoiceList::BuildReport()
{
    // Runs before both queries that call InvoiceNet and InvoiceTax.
    registerTaxFunctions();
    NumberRows();
    Report& rep = QuickRep();
    if (!rep.find(QStringLiteral("Lb_Company")))
        layOut();
    // Query_Report.
    rep.setData(DataSet::fromSql(QStringLiteral(
        "SELECT Unit, SerialNo, Name, Model, Spec, Num, Price, Num * Price AS Amount, InvoiceNet(Num, Price) AS SaleAmount, "
        "InvoiceTax(Num, Price) AS TaxAmount FROM Temp_InvoiceList ORDER BY SerialNo, UniqueID")));
    // The quantity format must be set before ShowTotals, which uses it for NumSum, and ShowTotals
    // needs the labels that layOut created.
    m_quantityFormat = SetReportPriceFormat();
    ShowTotals();
    ShowCompanyHeader();
    for (const auto& e : rep.detail().elements())
        if (e->kind() == Element::Field && e->caption() == QLatin1String("Num"))
            e->mask(m_quantityFormat);
    CountPages();
    finish();
}

void TNark_InvoiceList::ShowTotals()
{
    // One aggregate row over the whole scratch table; on an empty table the sums are Null and come
    // out as zero. Each sum is rounded half up to four decimals before formatting, e.g. 2.71828
    // becomes 2.7183.
    cs::db::Query q(QStringLiteral("SELECT Sum(Num), Sum(Num * Price), Sum(InvoiceNet(Num, Price)), "
                                   "Sum(InvoiceTax(Num, Price)) FROM Temp_InvoiceList"));
    q.exec();
    q.next();
    auto fixed = [&q](int i) { return cs::fmt::roundHalfUp(q.value(i).toDouble(), 4); };
    Report& rep = QuickRep();
    const QString amount = QString::fromLatin1(kAmount);
    rep.setText(QStringLiteral("NumSum"), cs::fmt::formatFloat(m_quantityFormat, fixed(0)));
    rep.setText(QStringLiteral("AmountSum"), cs::fmt::formatFloat(amount, fixed(1)));
    rep.setText(QStringLiteral("SaleAmountSum"), cs::fmt::formatFloat(amount, fixed(2)));
    rep.setText(QStringLiteral("TaxAmountSum"), cs::fmt::formatFloat(amount, fixed(3)));
    // The invoice amount in capitals uses the same rounded amount sum as AmountSum.
    rep.setText(QStringLiteral("Lb_InvAmount"), QStringLiteral("开票金额：") + cs::AmountInCapitals(fixed(1)));
}

void TNark_InvoiceList::ShowCompanyHeader() { cs::sales::ShowCompanyHeader(QuickRep(), CompanyHeaderForm::NoPaperSize); }

void TNark_InvoiceList::SetHeader(const QString& customerId, const QString& title, const QString& dateText,
                                  const QString& invoiceId)
{
    Report& rep = QuickRep();
    rep.setText(QStringLiteral("Lb_InvCompany"), QStringLiteral("单位全称：") + title);
    rep.setText(QStringLiteral("Lb_InvoiceID"), QStringLiteral("发票号码：") + invoiceId);
    rep.setText(QStringLiteral("Lb_RecordDate"), QStringLiteral("开票日期：") + dateText);
    cs::db::Query q(QStringLiteral("SELECT BankName, BankAcc, BankTax, Addr, Tel FROM sale_Customer WHERE CustomerID = :id"),
                    cs::db::Params{{"id", customerId}});
    q.exec();
    const bool found = q.next();
    // part gives an empty string when the customer is not found or the column is Null, else its
    // prefix and value; so bank name and account are joined by a space only when the account is
    // there, and a name with a Null account prints alone.
    auto part = [&](int i, const char* before) {
        return !found || q.value(i).isNull() ? QString() : QString::fromUtf8(before) + q.value(i).toString();
    };
    rep.setText(QStringLiteral("Lb_Bank"), QStringLiteral("开户行/帐号：") + part(0, "") + part(1, " "));
    rep.setText(QStringLiteral("Lb_Tax"), QStringLiteral("税务登记号：  ") + part(2, ""));
    rep.setText(QStringLiteral("Lb_Rel"), QStringLiteral("地址/电话：  ") + part(3, "") + part(4, " "));
    finish();
}

void PrintInvoiceList(QWidget* owner, const QString& customerId, const QString& title, const QString& dateText,
                      const QString& invoiceId)
{
    // Each print makes a new form in Nark_InvoiceList; SetHeader runs after BuildReport because
    // only then do the buyer labels exist.
    Nark_InvoiceList = new TNark_InvoiceList(owner);
    runPrintForm<TNark_InvoiceList>(Nark_InvoiceList, [&](TNark_InvoiceList& f) {
        f.BuildReport();
        f.SetHeader(customerId, title, dateText, invoiceId);
    });
}

} // namespace cs::sales

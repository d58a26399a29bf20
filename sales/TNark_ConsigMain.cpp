/*
 * Prints the shipping note and the delivery note for the shipment in Temp_ConsignmentList from one
 * class, its Definition choosing the title, the quantity heading and whether price and amount
 * columns appear. BuildReport numbers the scratch rows, opens them in UniqueID order, lays the
 * report out on its first run, fills the company block and sets the quantity masks. SetHeader then
 * writes the header labels that layOut created, so it must come after BuildReport; printNote keeps
 * that order for both notes.
 */
#include "sales/TNark_ConsigMain.h"
#include "common/PriceFormat.h"
#include "platform/db/Database.h"
#include "platform/report/DataSet.h"
#include "common/CompanyHeader.h"

namespace cs::sales {
using namespace cs::report;

namespace {

// Two decimals with thousands separators for the amount totals; quantities take the company's
// format in BuildReport instead.
constexpr const char* kAmount = "#,###.00";

// Both definitions live for the whole program, as they must: the form keeps only a reference to
// its Definition in m_def.
const TNark_ConsigNote::Definition kMain{"发货通知单", "发货数量", true};
const TNark_ConsigNote::Definition kSend{"送货通知单", "送货数量", false};

// The label's caption, or its prefix alone when the value is empty.
QString captioned(const char* prefix, const QString& value) { return QString::fromUtf8(prefix) + value; }

} // namespace

TNark_ConsigNote::TNark_ConsigNote(const Definition& def, QWidget* opener) : PrintForm(opener), m_def(def) {}

TNark_ConsigMain::TNark_ConsigMain(QWidget* opener) : TNark_ConsigNote(kMain, opener)
{
    setObjectName(QStringLiteral("TNark_ConsigMain"));
}

TNark_ConsigSend::TNark_ConsigSend(QWidget* opener) : TNark_ConsigNote(kSend, opener)
{
    setObjectName(QStringLiteral("TNark_ConsigSend"));
}

// Collects every UniqueID before the first update, so no update runs while the select is still
// reading the table. Serials follow ascending UniqueID, e.g. ids 7, 9 and 12 get 1, 2 and 3; an
// empty table gets no updates.
void TNark_ConsigNote::NumberRows()
{
    // The scratch table holds one shipment: a handful of rows, numbered in one transaction.
    cs::db::Transaction t(cs::db::TxScope::Private);
    QVariantList ids;
    cs::db::Query q(QStringLiteral("SELECT UniqueID FROM Temp_ConsignmentList ORDER BY UniqueID"));
    q.exec();
    while (q.next())
        ids << q.value(0);
    int serial = 0;
    for (const QVariant& id : ids)
        cs::db::execute(QStringLiteral("UPDATE Temp_ConsignmentList SET SerialNo = :n WHERE UniqueID = :id"),
                        {{"n", ++serial}, {"id", id}});
    t.commit();
}

void TNark_ConsigNote::ShowCompanyHeader() { cs::sales::ShowCompanyHeader(QuickRep(), CompanyHeaderForm::Full); }

void TNark_ConsigNote::layOut()
{
    Report& rep = QuickRep();
    rep.setCustomPaper({inches(8.27), inches(5.69)});
    rep.setMargins({inches(0.5), inches(0.5), inches(0.5), inches(0.5)});
    rep.setTitle(QString::fromUtf8(m_def.title));
    rep.setFont(defaultFontFamily(), 9);
    const double w = rep.printableWidth();
    const double left = w * 0.58;
    const double right = w - left;
    const double half = left / 2;

    Band& title = rep.title();
    title.setHeight(38);
    title.label(QString::fromUtf8(m_def.title), {0, 0, left, 10}).size(16).bold().italic().center();
    addCompanyBlock(title, left, 0, right, 5);
    title.label(QStringLiteral("收货单位："), {0, 11, left, 5}).name(QStringLiteral("Lb_SendCompany"));
    title.label(QStringLiteral("发货单号："), {0, 16, half, 5}).name(QStringLiteral("Lb_ConsigID"));
    title.label(QStringLiteral("发货日期："), {half, 16, half, 5}).name(QStringLiteral("Lb_RecordDate"));
    title.label(QStringLiteral("联系人： "), {0, 21, half, 5}).name(QStringLiteral("Lb_Rel"));
    title.label(QStringLiteral("联系电话："), {half, 21, half, 5}).name(QStringLiteral("Lb_RelTel"));
    title.label(QStringLiteral("收货地址："), {0, 26, w, 5}).name(QStringLiteral("Lb_RelAddr")).shrinkToFit();
    title.label(QStringLiteral("备注说明："), {0, 31, w, 5}).name(QStringLiteral("Lb_Remark")).shrinkToFit();
    title.sysData(SysData::Date, {left, 21, right, 5}).prefix(QStringLiteral("打印时间：")).right();

    // Each heading stands over what it names: the product's name under "名称", its model under "型号".
    std::vector<PrintColumn> columns{{"序号", "SerialNo", 10, false}, {"名称", "Name", 32, false},
                                     {"型号", "Model", 32, false},    {"规格", "Spec", 30, false},
                                     {"单位", "Unit", 12, false}};
    // 116 is the five fixed widths added up (10+32+32+30+12), where the quantity column starts.
    // With prices, Num takes 24, Price 22 and Amount the rest from 162, e.g. 28 wide on a
    // printable width of 190; without prices, Num takes all of w − 116. amountX stays −1 to tell
    // the totals there is no amount column.
    const double used = 116;
    double numX = used;
    double amountX = -1;
    double numW = 0;
    double amountW = 0;
    if (m_def.withPrice) {
        numW = 24;
        const double priceW = 22;
        amountW = w - used - numW - priceW;
        columns.push_back({m_def.numHeading, "Num", numW, true});
        columns.push_back({"单价", "Price", priceW, true});
        columns.push_back({"发货金额", "Amount", amountW, true});
        amountX = used + numW + priceW;
    } else {
        numW = w - used;
        columns.push_back({m_def.numHeading, "Num", numW, true});
    }
    addColumns(rep, columns, 6);

    // Puts the caption over the text columns and each sum 1 inside its column, the amount sum only
    // when there is an amount column. numName lets BuildReport find the quantity total to give it
    // the quantity mask.
    auto totals = [&](Band& band, const char* caption, const char* numName) {
        band.setHeight(6);
        band.label(QString::fromUtf8(caption), {42, 0, 40, 6}).bold();
        band.expr(QStringLiteral("SUM(Num)"), {numX + 1, 0, numW - 2, 6}).name(QString::fromLatin1(numName))
            .right().shrinkToFit();
        if (amountX >= 0)
            band.expr(QStringLiteral("SUM(Amount)"), {amountX + 1, 0, amountW - 2, 6}).mask(QString::fromLatin1(kAmount))
                .right().shrinkToFit();
    };
    // A product group is a run of rows with one name: the rows keep their order.
    totals(rep.addGroup(QStringLiteral("Name")).footer(), "产品小计：", "Num_1");
    // Num_1 is the product subtotal and Num_2 the report total.
    totals(rep.summary(), "报表总计：", "Num_2");

    Band& foot = rep.pageFooter();
    foot.setHeight(13);
    foot.label(QStringLiteral("填表人："), {0, 1, 16, 5});
    foot.label(QStringLiteral("销售员："), {44, 1, 44, 5}).name(QStringLiteral("Lb_Sales"));
    foot.label(QStringLiteral("经手人："), {96, 1, 16, 5});
    foot.label(QStringLiteral("仓库："), {140, 1, 14, 5});
    addPageLine(rep, foot, w, 7);
}

void TNark_ConsigNote::BuildReport()
{
    // Must run before the query, which reads SerialNo.
    NumberRows();
    // Query_Report, in the table's order.
    Report& rep = QuickRep();
    rep.setData(DataSet::fromSql(QStringLiteral(
        "SELECT SerialNo, Name, Model, Spec, Unit, Num, Price, Num * Price AS Amount FROM Temp_ConsignmentList "
        "ORDER BY UniqueID")));
    // Only the first build on a form lays it out; once an element named Lb_Company exists, later
    // builds keep the layout and change only the data.
    if (!rep.find(QStringLiteral("Lb_Company")))
        layOut();
    ShowCompanyHeader();
    // Quantities with the company's decimals; prices and amounts keep two.
    const QString quantity = SetReportPriceFormat();
    for (const auto& e : rep.detail().elements())
        if (e->kind() == Element::Field && e->caption() == QLatin1String("Num"))
            e->mask(quantity);
    rep.find(QStringLiteral("Num_1"))->mask(quantity);
    rep.find(QStringLiteral("Num_2"))->mask(quantity);
    CountPages();
    finish();
}

void TNark_ConsigNote::SetHeader(const QString& customerTitle, const QString& consigId, const QString& salesName,
                                 const QString& remark, const QString& addr, const QString& tel, const QString& rel,
                                 const QString& dateText)
{
    Report& rep = QuickRep();
    rep.setText(QStringLiteral("Lb_SendCompany"), captioned("收货单位：", customerTitle));
    rep.setText(QStringLiteral("Lb_ConsigID"), captioned("发货单号：", consigId));
    rep.setText(QStringLiteral("Lb_RecordDate"), captioned("发货日期：", dateText));
    // The contact label alone has two forms: the bare caption ending in one space when rel is
    // empty, else the caption with two spaces before the name.
    rep.setText(QStringLiteral("Lb_Rel"), rel.isEmpty() ? QStringLiteral("联系人： ") : captioned("联系人：  ", rel));
    rep.setText(QStringLiteral("Lb_RelTel"), captioned("联系电话：", tel));
    rep.setText(QStringLiteral("Lb_RelAddr"), captioned("收货地址：", addr));
    rep.setText(QStringLiteral("Lb_Remark"), captioned("备注说明：", remark));
    rep.setText(QStringLiteral("Lb_Sales"), captioned("销售员：", salesName));
    finish();
}

namespace {
template <typename F>
void printNote(QPointer<F>& form, QWidget* owner, const ShippingNoteHeader& header)
{
    // Each print makes a fresh form in the shared pointer; SetHeader runs after BuildReport
    // because the header labels exist only once layOut has run.
    form = new F(owner);
    runPrintForm<F>(form, [&](F& f) {
        f.BuildReport();
        f.SetHeader(header);
    });
}
} // namespace

void PrintConsigMain(QWidget* owner, const ShippingNoteHeader& header) { printNote(Nark_ConsigMain, owner, header); }

void PrintConsigSend(QWidget* owner, const ShippingNoteHeader& header) { printNote(Nark_ConsigSend, owner, header); }

} // namespace cs::sales

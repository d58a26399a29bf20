/*
 * Prints the A4 list of tools lent with one shipment, read from sale_ConsignmentTools by the
 * shipment number given to SetConsigID. BuildReport lays the report out on its first run, fills
 * the company block and counts the pages; SetHeader then fills the header labels that layOut made.
 */
#include "sales/TNark_ConsigTool.h"
#include "platform/report/DataSet.h"
#include "common/CompanyHeader.h"

namespace cs::sales {
using namespace cs::report;

TNark_ConsigTool::TNark_ConsigTool(QWidget* opener) : PrintForm(opener)
{
    setObjectName(QStringLiteral("TNark_ConsigTool"));
}

void TNark_ConsigTool::layOut()
{
    Report& rep = QuickRep();
    rep.setPaper(Paper::A4, Orientation::Portrait);
    rep.setMargins({12.7, 12.7, 12.7, 12.7});
    rep.setTitle(QStringLiteral("发货通知单 附件"));
    const double w = rep.printableWidth();
    const double left = w * 0.55;
    const double right = w - left;
    const double half = left / 2;

    Band& title = rep.title();
    title.setHeight(42);
    title.label(QStringLiteral("发货通知单 附件"), {0, 0, left, 12}).size(18).bold().italic().center();
    addCompanyBlock(title, left, 0, right, 5.5);
    title.label(QStringLiteral("收货单位："), {0, 14, left, 6}).name(QStringLiteral("Lb_SendCompany"));
    title.label(QStringLiteral("发货单号："), {0, 20, half, 6}).name(QStringLiteral("Lb_ConsigID"));
    title.label(QStringLiteral("发货日期："), {half, 20, half, 6}).name(QStringLiteral("Lb_RecordDate"));
    title.label(QStringLiteral("联系人： "), {0, 26, half, 6}).name(QStringLiteral("Lb_Rel"));
    title.label(QStringLiteral("联系电话："), {half, 26, half, 6}).name(QStringLiteral("Lb_RelTel"));
    title.label(QStringLiteral("收货地址："), {0, 32, left, 6}).name(QStringLiteral("Lb_RelAddr")).shrinkToFit();
    title.sysData(SysData::Date, {left, 32, right, 6}).prefix(QStringLiteral("打印时间：")).right();

    // The fixed widths add up to 156 (44+32+32+24+24), so Amount spans from 156 to the printable
    // width; the summary below places its totals by these offsets.
    addColumns(rep, {{"附件名称", "ToolName", 44, false}, {"型号", "Model", 32, false}, {"规格", "Spec", 32, false},
                     {"发货数量", "Num", 24, true}, {"单价", "Price", 24, true}, {"发货金额", "Amount", w - 156, true}},
               6.5);

    Band& sum = rep.summary();
    sum.setHeight(7);
    sum.label(QStringLiteral("报表总计："), {78, 0.5, 30, 6.5}).bold();
    // Each total sits 1 inside its column: Num spans 108 to 132 and its sum 109 to 131; Amount
    // starts at 156 and its sum at 157. Quantities here print with two decimals, not the company's
    // quantity format.
    sum.expr(QStringLiteral("SUM(Num)"), {109, 0.5, 22, 6.5}).mask(QStringLiteral("#,###.00")).right().shrinkToFit();
    sum.expr(QStringLiteral("SUM(Amount)"), {157, 0.5, w - 158, 6.5}).mask(QStringLiteral("#,###.00")).right()
        .shrinkToFit();

    Band& foot = rep.pageFooter();
    foot.setHeight(14);
    const char* signers[] = {"填表人：", "审核人：", "签发人：", "仓库："};
    // Four equal signature slots, each a quarter of the printable width.
    for (int i = 0; i < 4; ++i)
        foot.label(QString::fromUtf8(signers[i]), {i * w / 4, 1, w / 4, 6});
    addPageLine(rep, foot, w, 8);
}

void TNark_ConsigTool::BuildReport()
{
    Report& rep = QuickRep();
    // Query_Report.
    rep.setData(DataSet::fromSql(QStringLiteral("SELECT *, Num * Price AS Amount FROM sale_ConsignmentTools "
                                                "WHERE ConsigID = :ConsigID ORDER BY UniqueID"),
                                 {{"ConsigID", m_consigId}}));
    // Lays out only on the first build, while no element named Lb_Company exists yet.
    if (!rep.find(QStringLiteral("Lb_Company")))
        layOut();
    ShowCompanyHeader(rep, CompanyHeaderForm::NoPaperSize);
    CountPages();
    finish();
}

void TNark_ConsigTool::SetHeader(const QString& customerTitle, const QString& consigId, const QString& addr,
                                 const QString& tel, const QString& rel, const QString& dateText)
{
    Report& rep = QuickRep();
    // Unlike the shipping notes there is no remark or salesman label, and each caption is followed
    // by its value even when that value is empty.
    rep.setText(QStringLiteral("Lb_SendCompany"), QStringLiteral("收货单位：") + customerTitle);
    rep.setText(QStringLiteral("Lb_ConsigID"), QStringLiteral("发货单号：") + consigId);
    rep.setText(QStringLiteral("Lb_RecordDate"), QStringLiteral("发货日期：") + dateText);
    rep.setText(QStringLiteral("Lb_Rel"), QStringLiteral("联系人： ") + rel);
    rep.setText(QStringLiteral("Lb_RelTel"), QStringLiteral("联系电话：") + tel);
    rep.setText(QStringLiteral("Lb_RelAddr"), QStringLiteral("收货地址：") + addr);
    finish();
}

} // namespace cs::sales

/*
 * Builds the landscape A4 department sales summary. SetParams stores the period strings that the
 * title prints, so it must be called before BuildReport. BuildReport reads the rows of
 * kGradeDepartSalesmenSql and lays out a title, two text columns and nine summed columns. It then
 * adds a subtotal row per DepartName group and a grand total, and counts the pages once the layout
 * is complete.
 */
#include "reports/TNark_DepartGrade.h"
#include "platform/report/DataSet.h"
#include "reports/GradeSql.h"
#include "reports/PrintRows.h"

namespace cs::reports {
using namespace cs::report;

TNark_DepartGrade::TNark_DepartGrade(QWidget* opener) : PrintForm(opener)
{
    setObjectName(QStringLiteral("TNark_DepartGrade"));
}

void TNark_DepartGrade::SetParams(const QString& from, const QString& to)
{
    m_from = from;
    m_to = to;
}

void TNark_DepartGrade::BuildReport()
{
    Report& rep = QuickRep();
    rep.setPaper(Paper::A4, Orientation::Landscape);
    rep.setMargins({12.7, 12.7, 12.7, 12.7});
    rep.setData(DataSet::fromSql(QString::fromLatin1(kGradeDepartSalesmenSql)));
    const double w = rep.printableWidth();

    Band& title = rep.title();
    title.setHeight(22);
    title.label(QStringLiteral("部门销售业绩汇总表"), {0, 0, w, 11}).size(18).bold().center();
    title.label(QStringLiteral("开始时间：") + m_from + QStringLiteral(" 结束时间：") + m_to, {0, 14, w / 2, 6})
        .name(QStringLiteral("Lb_Date"));
    title.sysData(SysData::Date, {w / 2, 14, w / 2, 6}).prefix(QStringLiteral("打印时间：")).right();

    // sums and headings pair up by index, and both must keep nine entries to match the loop bound
    // and the divisor below.
    const char* sums[] = {"OrderNumSum", "OrderAmountSum", "SendNumSum", "SendAmountSum", "ArrageSum",
                          "OverDueSum", "PaymentSum", "TrafficSum", "FeeSum"};
    const char* headings[] = {"合同数量", "合同金额", "发货数量", "发货金额", "欠款金额",
                              "逾期金额", "到帐金额", "运费", "销售费用"};
    // The two text columns take 60 of the width, and the nine number columns share the rest. For
    // example, w = 240 gives 20 each.
    const double numW = (w - 60) / 9;
    std::vector<PrintColumn> columns{{"部门", "DepartName", 30, false}, {"销售员", "Name", 30, false}};
    QStringList sumFields;
    for (int i = 0; i < 9; ++i) {
        columns.push_back({headings[i], sums[i], numW, true});
        sumFields << QString::fromLatin1(sums[i]);
    }
    const double rowH = 6.5;
    addColumns(rep, columns, rowH);

    Group& depart = rep.addGroup(QStringLiteral("DepartName"));
    addSumRow(depart.footer(), QStringLiteral("部门小计："), columns, 2, sumFields, rowH);
    addSumRow(rep.summary(), QStringLiteral("报表合计："), columns, 2, sumFields, rowH);

    rep.pageFooter().setHeight(8);
    addPageLine(rep, rep.pageFooter(), w);
    rep.setTitle(QStringLiteral("部门销售业绩汇总表"));
    CountPages();
    finish();
}

} // namespace cs::reports

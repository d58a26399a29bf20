/*
 * Prints a contract summary. All layout happens inside BuildReport, after the rows are chosen by
 * kind: a salesman, a customer, or no filter. SetParams must come first, because kind, key and
 * title all feed BuildReport. Eight numeric columns share one name list with the summary band, so
 * each grand total lines up under its column. PrintCustomerTotal passes key, kind and title
 * through cs::report::printForm.
 */
#include "masterdata/TNark_CustomerTotal.h"
#include "platform/report/DataSet.h"
#include "masterdata/Openers.h"

namespace cs::masterdata {
using namespace cs::report;

TNark_CustomerTotal::TNark_CustomerTotal(QWidget* opener) : PrintForm(opener)
{
    setObjectName(QStringLiteral("TNark_CustomerTotal"));
}

void TNark_CustomerTotal::SetParams(const QString& key, const QString& kind, const QString& title)
{
    m_key = key;
    m_kind = kind;
    m_title = title;
}

void TNark_CustomerTotal::BuildReport()
{
    QString sql = QStringLiteral("SELECT * FROM View_ContractMain");
    QVariantMap params;
    // Any kind other than "Sales" or "Customer" adds no WHERE, and every contract is listed.
    if (m_kind == QLatin1String("Sales")) {
        sql += QStringLiteral(" WHERE SalesID = :key");
        params.insert(QStringLiteral("key"), m_key);
    } else if (m_kind == QLatin1String("Customer")) {
        sql += QStringLiteral(" WHERE CustomerID = :key");
        params.insert(QStringLiteral("key"), m_key);
    }
    Report& rep = QuickRep();
    rep.setData(DataSet::fromSql(sql, params));
    rep.setPaper(Paper::A4, Orientation::Landscape);
    const double w = rep.printableWidth();

    Band& title = rep.title();
    title.setHeight(20);
    title.label(QString(), {0, 0, w, 11}).name(QStringLiteral("Lb_Title")).size(18).bold().center();
    title.sysData(SysData::Date, {0, 13, w, 6}).prefix(QStringLiteral("打印日期：")).right();

    // Used for both the columns and the SUM expressions, so column i and total i always refer to
    // the same field.
    const char* sums[] = {"OrderNum", "OrderAmount", "UnLess", "SendNum", "SendAmount", "PaymentSum", "Arreage", "OverDue"};
    // 57 is the width of the two text columns (35 + 22); the rest is split eight ways, so w = 277
    // would give 27.5 per column.
    const double numW = (w - 57) / 8;
    addColumns(rep, {{"合同编号", "ContractID", 35, false}, {"签订日期", "RecordDate", 22, false},
                     {"合同总数量", sums[0], numW, true}, {"合同总金额", sums[1], numW, true},
                     {"合同余量", sums[2], numW, true}, {"发货总数量", sums[3], numW, true},
                     {"发货总金额", sums[4], numW, true}, {"到帐总金额", sums[5], numW, true},
                     {"欠款总金额", sums[6], numW, true}, {"逾期总金额", sums[7], numW, true}}, 6.5);

    Band& sum = rep.summary();
    sum.setHeight(8);
    sum.label(QStringLiteral("报表总计："), {0, 1, 57, 6.5}).right().bold();
    for (int i = 0; i < 8; ++i)
        sum.expr(QStringLiteral("SUM(%1)").arg(QString::fromLatin1(sums[i])), {58 + i * numW, 1, numW - 2, 6.5})
            .mask(QStringLiteral("#,###.00")).right().shrinkToFit();

    rep.pageFooter().setHeight(8);
    addPageLine(rep, rep.pageFooter(), w);

    // The same text serves as the report title and the printed heading.
    rep.setTitle(m_title + QStringLiteral("合同汇总报表"));
    rep.setText(QStringLiteral("Lb_Title"), m_title + QStringLiteral("合同汇总报表"));
    CountPages();
    finish();
}

void PrintCustomerTotal(QWidget* owner, const QString& key, const QString& kind, const QString& title)
{
    cs::report::printForm(Nark_CustomerTotal, owner, key, kind, title);
}

} // namespace cs::masterdata

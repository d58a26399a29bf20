/*
 * Two print forms, an account statement and a customer's sales detail statement, each built by its
 * BuildReport on top of PrintForm. SetParams must be called first, because BuildReport reads the
 * title or customer and the start and end texts it stores. BuildReport then sets the paper, binds
 * the query, lays out bands through the shared column, sum-row and page-line helpers, fills the
 * named labels, counts pages and calls finish. The statement subtotals debits and credits per
 * calendar month. The sales detail prints one header per shipment with its lines beneath, and
 * takes its three shipment-level totals from a separate aggregate query.
 */
#include "reports/StatementPrints.h"
#include "common/OpeningKey.h"
#include "platform/db/Database.h"
#include "platform/format/NumberFormat.h"
#include "platform/report/DataSet.h"
#include "reports/PrintRows.h"

namespace cs::reports {
using namespace cs::report;

namespace {

// A null sum means no reckoning row matched, and it prints the shared empty-total text instead of
// 0.00.
QString amountText(const QVariant& sum)
{
    return sum.isNull() ? QString::fromLatin1(cs::fmt::kEmptyTotal)
                        : cs::fmt::formatFloat(QString::fromLatin1(cs::fmt::kAmountFormat), sum.toDouble());
}

} // namespace

// ---------------------------------------------------------------- account statement

TNark_CheckAmount::TNark_CheckAmount(QWidget* opener) : PrintForm(opener)
{
    setObjectName(QStringLiteral("TNark_CheckAmount"));
}

// Stored raw, with no date normalization. BuildReport binds them and prints them exactly as given.
void TNark_CheckAmount::SetParams(const QString& title, const QString& start, const QString& end)
{
    m_title = title;
    m_start = start;
    m_end = end;
}

void TNark_CheckAmount::BuildReport()
{
    Report& rep = QuickRep();
    rep.setPaper(Paper::A4, Orientation::Portrait);
    rep.setMargins({12.7, 12.7, 12.7, 12.7});
    // The end day is compared as a day: a value with a time still counts, and 9999-12-31 needs
    // no day after it (SQLite has none).
    rep.setData(DataSet::fromSql(
        QStringLiteral("SELECT * FROM Temp_CheckAmount2 WHERE RecordDate >= :bdate "
                       "AND date(RecordDate) <= :edate ORDER BY id"),
        {{QStringLiteral("bdate"), m_start}, {QStringLiteral("edate"), m_end}}));
    const double w = rep.printableWidth();

    Band& title = rep.title();
    title.setHeight(22);
    title.label(QString(), {0, 0, w, 11}).name(QStringLiteral("LB_Title")).size(18).bold().center();
    title.label(QString(), {0, 14, w * 0.6, 6}).name(QStringLiteral("LB_Date"));
    title.sysData(SysData::Date, {w * 0.6, 14, w * 0.4, 6}).prefix(QStringLiteral("打印日期：")).right();

    // The year, month and day columns take 48 (18 + 15 + 15), and the three amount columns split
    // the rest. With a printable width of 184.6, each amount column is (184.6 − 48) / 3 ≈ 45.53.
    const double numW = (w - 48) / 3;
    const std::vector<PrintColumn> columns{{"年", "CY", 18, false}, {"月", "CM", 15, false}, {"日", "CD", 15, false},
                                           {"借方金额", "JE", numW, true}, {"贷方金额", "DE", numW, true},
                                           {"余额", "EE", numW, true}};
    const double rowH = 6.5;
    addColumns(rep, columns, rowH);
    const QStringList sums{QStringLiteral("JE"), QStringLiteral("DE")};
    // Year × 100 + month gives one value per month (2024, 3 → 202403), so the footer breaks
    // whenever the month changes between rows.
    Group& month = rep.addGroup(QStringLiteral("CY * 100 + CM"));
    addSumRow(month.footer(), QStringLiteral("本月合计："), columns, 3, sums, rowH);
    addSumRow(rep.summary(), QStringLiteral("报表总计："), columns, 3, sums, rowH);

    rep.pageFooter().setHeight(8);
    addPageLine(rep, rep.pageFooter(), w);

    // The labels were created empty and named above, so their text can only be set once the layout
    // exists.
    rep.setText(QStringLiteral("LB_Title"), m_title + QStringLiteral("对帐单"));
    rep.setText(QStringLiteral("LB_Date"), QStringLiteral("开始日期：") + m_start + QStringLiteral(" 结束日期：") + m_end);
    rep.setTitle(m_title + QStringLiteral("对帐单"));
    PrintForm::CountPages();
    finish();
}

// ---------------------------------------------------------------- sales detail statement

TFrm_RepSalerCustList::TFrm_RepSalerCustList(QWidget* opener) : PrintForm(opener)
{
    setObjectName(QStringLiteral("TFrm_RepSalerCustList"));
}

void TFrm_RepSalerCustList::SetParams(const QString& customerId, const QString& start, const QString& end)
{
    m_customerId = customerId;
    m_start = start;
    m_end = end;
}

QString TFrm_RepSalerCustList::CustomerTitle(const QString& customerId)
{
    // Runs a query each time it is called, and BuildReport calls it twice.
    return cs::db::scalar(QStringLiteral("SELECT Title FROM sale_Customer WHERE CustomerID = :c"),
                          {{QStringLiteral("c"), customerId}}).toString();
}

int TFrm_RepSalerCustList::CountPages()
{
    // Returns the count and also writes it into lbPageCount, which the page footer shows after
    // "共计".
    const int pages = QuickRep().countPages();
    QuickRep().setText(QStringLiteral("lbPageCount"), QString::number(pages));
    return pages;
}

void TFrm_RepSalerCustList::BuildReport()
{
    const cs::db::Params params{{QStringLiteral("ParaCustID"), m_customerId},
                                {QStringLiteral("ParaDateFirst"), m_start},
                                {QStringLiteral("ParaDateLast"), m_end}};
    // The end day is compared as a day, as in the account statement.
    const QString period = QStringLiteral("WHERE r.CustomerID = :ParaCustID AND r.SendDate >= :ParaDateFirst "
                                          "AND date(r.SendDate) <= :ParaDateLast ");
    // The detail rows repeat a shipment's reckoning amounts once for each of its lines, so summing
    // them in the report would multiply them. A shipment of 300 with three lines would add up to
    // 900, so these totals come from the reckoning rows alone.
    cs::db::Query totals(QStringLiteral("SELECT sum(r.SendAmount), sum(r.Payment), sum(r.Arrearage) "
                                        "FROM sale_ReckonCenter AS r ") + period, params);
    totals.exec();
    // Without a result row, all three totals stay null and print as the empty-total text.
    QVariantList sums{QVariant(), QVariant(), QVariant()};
    if (totals.next())
        sums = {totals.value(0), totals.value(1), totals.value(2)};

    Report& rep = QuickRep();
    rep.setPaper(Paper::A4, Orientation::Landscape);
    rep.setMargins({12.7, 12.7, 12.7, 12.7});
    // The lines of one shipment stay together under its header, in line order.
    rep.setData(DataSet::fromSql(
        QStringLiteral("SELECT r.ConsigID AS ConsigID, r.SendDate AS SendDate, r.SendAmount AS SendAmount, "
                       "r.Payment AS Payment, r.Arrearage AS Arrearage, l.Name AS Name, l.Model AS Model, "
                       "l.Spec AS Spec, l.Unit AS Unit, l.Num AS Num, l.Price AS Price, l.Num * l.Price AS Amount, "
                       "l.UniqueID AS LineID "
                       "FROM sale_ReckonCenter AS r LEFT JOIN sale_ConsignmentList AS l ON l.ConsigID = r.ConsigID ")
            + period + QStringLiteral("ORDER BY r.SendDate, " CS_LEDGER_ORDER("r.") ", l.UniqueConsigID, l.UniqueID"),
        params));
    const double w = rep.printableWidth();

    Band& head = rep.pageHeader();
    head.setHeight(22);
    head.label(QString(), {0, 0, w, 11}).name(QStringLiteral("QRLabelTitle")).size(18).bold().center();
    head.label(QString(), {0, 14, 70, 6}).name(QStringLiteral("rplabFirstDate"));
    head.label(QString(), {72, 14, 70, 6}).name(QStringLiteral("rplabLastDate"));
    head.sysData(SysData::Date, {w - 80, 14, 80, 6}).prefix(QStringLiteral("打印时间：")).right();

    const double rowH = 6.5;
    // The five amount columns share what the others leave; the shipment total's five-character
    // heading gets room to stand clear of its box, taken from the shipment number and quantity.
    const double numW = (w - 186) / 5;
    const std::vector<PrintColumn> columns{
        {"发货单号", "ConsigID", 28, false}, {"发货日期", "SendDate", 22, false}, {"发货总金额", "SendAmount", numW + 8, true},
        {"到帐", "Payment", numW, true}, {"欠款", "Arrearage", numW, true}, {"品名", "Name", 34, false},
        {"型号", "Model", 28, false}, {"规格", "Spec", 28, false}, {"单位", "Unit", 14, false},
        {"数量", "Num", 24, true}, {"单价", "Price", numW, true}, {"金额", "Amount", numW, true}};
    rep.columnHeader().setHeight(rowH + 1);
    double x = 0;
    // The first five columns, which are the shipment's own fields, go into this group header. The
    // remaining seven go into the detail band, one row per line.
    Group& shipment = rep.addGroup(QStringLiteral("ConsigID"));
    Band& gh = shipment.header();
    gh.setHeight(rowH);
    rep.detail().setHeight(rowH);
    // A shipment without lines prints its header only.
    rep.detail().setPrintWhen(QStringLiteral("LineID"));
    for (size_t i = 0; i < columns.size(); ++i) {
        const PrintColumn& c = columns[i];
        rep.columnHeader().box({x, 0, c.width, rowH + 1});
        rep.columnHeader().label(QString::fromUtf8(c.heading), {x + 1, 0, c.width - 2, rowH + 1}).center().bold();
        Band& band = i < 5 ? gh : rep.detail();
        band.box({x, 0, c.width, rowH});
        Element& e = band.field(QString::fromLatin1(c.field), {x + 1, 0, c.width - 2, rowH});
        if (c.number)
            e.mask(QStringLiteral("#,###.00")).right().shrinkToFit();
        x += c.width;
    }
    Band& sum = rep.summary();
    // Quantity and line amount are summed by the report itself. The three shipment totals are
    // fixed labels filled from the aggregate query and placed under their columns, starting after
    // the shipment number and date columns.
    addSumRow(sum, QStringLiteral("报表合计："), columns, 2, {QStringLiteral("Num"), QStringLiteral("Amount")}, rowH);
    const char* totalLabels[] = {"QRLabelSendAmount", "QRLabelPament", "QRLabelArreatage"};
    x = columns[0].width + columns[1].width;
    for (int i = 0; i < 3; ++i) {
        const double cw = columns[size_t(2 + i)].width;
        sum.label(amountText(sums[i]), {x + 1, 0, cw - 2, rowH}).name(QLatin1String(totalLabels[i])).right().shrinkToFit();
        x += cw;
    }

    Band& foot = rep.pageFooter();
    foot.setHeight(8);
    // "第     页" with the page number in its gap, "共计       页" with the page count in its gap.
    addPageLine(rep, foot, w / 2, 1,
                {{PageLinePart::Text, QStringLiteral("第")},
                 {PageLinePart::PageNumber, {}},
                 {PageLinePart::Text, QStringLiteral("页      共计")},
                 {PageLinePart::Label, QStringLiteral("lbPageCount")},
                 {PageLinePart::Text, QStringLiteral("页")}});

    rep.setText(QStringLiteral("rplabFirstDate"), QStringLiteral("开始时间：") + m_start);
    rep.setText(QStringLiteral("rplabLastDate"), QStringLiteral("结束时间：") + m_end);
    // The title line and the preview's window title both take the customer's name from
    // sale_Customer.
    rep.setText(QStringLiteral("QRLabelTitle"), CustomerTitle(m_customerId) + QStringLiteral("销售明细报表"));
    rep.setTitle(CustomerTitle(m_customerId) + QStringLiteral("销售明细报表"));
    CountPages();
    finish();
}

} // namespace cs::reports

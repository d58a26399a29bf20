/*
 * Builds the month sales and collection figures per salesman and customer, then shows them as a
 * printed report or a spreadsheet. FillMonthAnalyze refills Temp_MonthAnayze, and each insert step
 * adds its own rows with only one measure column set. TRep_MonthCollection adds those rows up per
 * salesman name and customer title with total(), so a pair's several rows print as one line.
 * monthMeasures ties the parts together, giving both the column names used in SQL and report
 * fields and the printed headings. FillMonthAnalyze has to run before the report or the export, or
 * they read the previous fill.
 */
#include "reports/MonthCollection.h"
#include "common/SalesmanCode.h"

#include "platform/db/Database.h"
#include "platform/format/NumberFormat.h"
#include "platform/report/PrintForm.h"
#include "platform/sheet/Workbook.h"
#include "common/ExcelExport.h"

#include <QSqlRecord>

namespace cs::reports {

// Built once on first call and then shared. The order of the twelve entries fixes the order of the
// report columns, the sums and the spreadsheet headings. The column names are pasted into SQL
// unquoted.
const std::vector<MonthMeasure>& monthMeasures()
{
    static const std::vector<MonthMeasure> m = {
        {"InvoicePri", "上期发出本月开票"},   {"InvoiceMonth", "本月开票"},   {"InvoiceTotal", "开票合计"},
        {"PaymentPri", "上期发出本月到帐"},   {"PaymentMonth", "本月到帐"},   {"PaymentTotal", "到帐合计"},
        {"ArragePri", "上期发出本月未到帐"},  {"ArrageMonth", "本月未到帐"},  {"ArrageTotal", "未到帐合计"},
        {"UninvPri", "上期发出本月未开票"},   {"UninvMonth", "本月未开票"},   {"UninvTotal", "未开票合计"},
    };
    return m;
}

namespace {

// A measure per salesman name and customer title: the rows of `from` (alias x, with its
// CustomerID) summed per customer first, so the costly grouping runs over customers, not rows;
// then joined to the customer and its salesman.
void insertMeasure(const char* column, const QString& value, const QString& from, const QString& where,
                   const cs::db::Params& p, const QString& having = {})
{
    // The inner query sums `value` per x.CustomerID, so `from` must alias a table with CustomerID
    // as x. The outer joins add the customer title and its salesman, and total() yields 0.0 rather
    // than NULL over no rows. The inner joins drop customers that have no customer row or no
    // matching salesman. `having` filters the outer name and title groups.
    cs::db::execute(QStringLiteral("INSERT INTO Temp_MonthAnayze (Name, Title, %1)"
                                   " SELECT s.Name, cust.Title, total(a.v)"
                                   " FROM (SELECT x.CustomerID AS CustomerID, total(%2) AS v FROM %3 %4"
                                   " GROUP BY x.CustomerID) AS a"
                                   " JOIN sale_Customer AS cust ON cust.CustomerID = a.CustomerID"
                                   " JOIN sale_Sales AS s ON " CS_SALESMAN_BY_CODE("s", "cust.SalesID")
                                   " GROUP BY s.Name, cust.Title %5")
                        .arg(QString::fromLatin1(column), value, from,
                             where.isEmpty() ? QString() : QStringLiteral("WHERE ") + where, having),
                    p);
}

} // namespace

void FillMonthAnalyze(const QDate& day)
{
    // The first and last day of the month holding `day`; daysInMonth follows leap years, so a leap
    // February ends on the 29th.
    const QDate d1(day.year(), day.month(), 1);
    const QDate d2(day.year(), day.month(), d1.daysInMonth());
    const cs::db::Params p{{"d1", d1}, {"d2", d2}};
    const QString inMonth = QStringLiteral(" BETWEEN :d1 AND :d2");

    // The emptying and every insert below take effect together at the commit at the end.
    cs::db::Transaction t(cs::db::TxScope::Private);
    cs::db::execute("DELETE FROM Temp_MonthAnayze");
    // Invoice lines without a shipment of their own (attachment lines) count in neither step.
    const QString invoiced = QStringLiteral("sale_InvoiceList AS x JOIN sale_Consignment AS g ON g.ConsigID = x.ConsigID");
    // InvoicePri covers lines invoiced this month whose shipment was recorded before or after the
    // month.
    insertMeasure("InvoicePri", "x.Num * x.Price", invoiced,
                  "x.RecordDate" + inMonth + " AND (g.RecordDate < :d1 OR g.RecordDate > :d2)", p);
    // InvoiceMonth covers lines invoiced and shipped in the same month. With InvoicePri it splits
    // the invoiced lines by shipment date, so no line is counted twice.
    insertMeasure("InvoiceMonth", "x.Num * x.Price", invoiced,
                  "x.RecordDate" + inMonth + " AND g.RecordDate" + inMonth, p);
    insertMeasure("PaymentTotal", "x.Amount", "sale_Payment AS x", "x.RecordDate" + inMonth, p);
    // x is the reckoning here, so its CustomerID is the one used. The HAVING drops name and title
    // groups whose total is zero or below, and no row is written for them.
    insertMeasure("PaymentMonth", "k.ReckonAmount",
                  "sale_ReckonCollection AS k JOIN sale_ReckonCenter AS x ON x.ConsigID = k.ConsigID",
                  "k.RecordDate" + inMonth + " AND x.SendDate" + inMonth, p,
                  "HAVING total(a.v) > 0");
    // Every salesman with every customer of his, also those without receivable rows or without
    // customers; what they owe counts as 0 then.
    cs::db::execute("INSERT INTO Temp_MonthAnayze (Name, Title, ArrageTotal)"
                    " SELECT s.Name, cust.Title, total(r.Arrearage) FROM sale_Sales AS s"
                    " LEFT JOIN sale_Customer AS cust ON cust.SalesID = s.SalesID"
                    " LEFT JOIN sale_ReckonCenter AS r ON r.CustomerID = cust.CustomerID"
                    " WHERE " CS_SALESMAN_OF_ITS_CODE("s") " GROUP BY s.Name, cust.Title");
    insertMeasure("ArrageMonth", "x.Arrearage", "sale_ReckonCenter AS x", "x.SendDate" + inMonth, p);
    // The uninvoiced measures are quantities (shipped less invoiced), not amounts.
    insertMeasure("UninvMonth", "x.Num - x.InvoiceNum", "sale_ConsignmentList AS x", "x.RecordDate" + inMonth, p);
    // UninvTotal counts every consignment line regardless of date, so there is no WHERE and no
    // parameters.
    insertMeasure("UninvTotal", "x.Num - x.InvoiceNum", "sale_ConsignmentList AS x", {}, {});
    // This runs last because it reads the columns the inserts filled. It works row by row, and the
    // report's per name and title totals then add those rows up.
    cs::db::execute("UPDATE Temp_MonthAnayze SET InvoiceTotal = InvoicePri + InvoiceMonth,"
                    " PaymentPri = PaymentTotal - PaymentMonth, ArragePri = ArrageTotal - ArrageMonth,"
                    " UninvPri = UninvTotal - UninvMonth");
    t.commit();
}

TRep_MonthCollection::TRep_MonthCollection() = default;

void TRep_MonthCollection::SetParams(const QString& yearText, const QString& monthText)
{
    m_year = yearText;
    m_month = monthText;
}

void TRep_MonthCollection::BuildReport()
{
    QStringList sums;
    // Each measure gets a total aliased with a Sum suffix, e.g. total(InvoicePri) AS
    // InvoicePriSum. layout names its fields the same way, so the two must change together.
    for (const MonthMeasure& m : monthMeasures())
        sums << QStringLiteral("total(%1) AS %1Sum").arg(QString::fromLatin1(m.column));
    // Ordering by Name keeps each salesman's rows together under the Name group footer.
    m_rep.setData(cs::report::DataSet::fromSql(QStringLiteral("SELECT Name, Title, %1 FROM Temp_MonthAnayze"
                                                              " GROUP BY Name, Title ORDER BY Name, Title")
                                                   .arg(sums.join(", "))));
    // TotalPage is set after layout and data because the page count needs both the bands and the
    // rows.
    layout();
    m_rep.setText("Lb_Date", m_year + QStringLiteral("年") + m_month + QStringLiteral("月"));
    m_rep.setText("TotalPage", QString::number(m_rep.countPages()));
}

void TRep_MonthCollection::layout()
{
    using namespace cs::report;
    Report& r = m_rep;
    r.setTitle(QStringLiteral("销售员客户月份综合报表"));
    r.setPaper(Paper::A3, Orientation::Landscape);
    r.setPrintIfEmpty(true);
    const double W = r.printableWidth();
    const QString amount = QString::fromLatin1(cs::fmt::kAmountFormat);

    Band& t = r.title();
    t.setHeight(24);
    t.label(QStringLiteral("销售员客户月份综合报表"), {0, 0, W, 9}).size(14).bold().center();
    t.label(QString(), {0, 10, W, 6}).name("Lb_Date").center();
    t.sysData(SysData::Date, {0, 17, 100, 6}).prefix(QStringLiteral("打印时间：")).italic();

    const double nameW = 28, titleW = 52;
    // The twelve measure columns share the width left after name and title. For a printable width
    // of 400 that is (400 - 28 - 52) / 12 ≈ 26.7 each.
    const double colW = (W - nameW - titleW) / 12;
    Band& h = r.columnHeader();
    h.setHeight(13).setFrame(FrameTop | FrameBottom);
    h.label(QStringLiteral("销售员"), {0, 1, nameW, 11});
    h.label(QStringLiteral("客户名称"), {nameW, 1, titleW, 11});
    Band& d = r.detail();
    d.setHeight(6);
    d.field("Name", {0, 0, nameW, 6});
    d.field("Title", {nameW, 0, titleW, 6}).shrinkToFit();
    Group& g = r.addGroup("Name");
    Band& gf = g.footer();
    gf.setHeight(7).setFrame(FrameTop);
    gf.label(QStringLiteral("销售员小计："), {nameW, 0.5, titleW, 6}).bold();
    Band& s = r.summary();
    s.setHeight(8).setFrame(FrameTop | FrameBottom);
    s.label(QStringLiteral("报表合计："), {nameW, 1, titleW, 6}).bold();

    const QString pri = QStringLiteral("上期发出");
    double x = nameW + titleW;
    for (const MonthMeasure& m : monthMeasures()) {
        const QString heading = QString::fromUtf8(m.heading);
        // A heading that starts with the prefix is split over two lines, prefix above and the rest
        // below. Other headings take only the lower line, so all lower lines align.
        if (heading.startsWith(pri)) {
            h.label(pri, {x, 1, colW, 5.5}).right();
            h.label(heading.mid(pri.size()), {x, 6.5, colW, 5.5}).right();
        } else {
            h.label(heading, {x, 6.5, colW, 5.5}).right();
        }
        const QString f = QString::fromLatin1(m.column) + QStringLiteral("Sum");
        d.field(f, {x, 0, colW, 6}).mask(amount).right().shrinkToFit();
        gf.expr(QStringLiteral("SUM(%1)").arg(f), {x, 0.5, colW, 6}).mask(amount).right().shrinkToFit();
        s.expr(QStringLiteral("SUM(%1)").arg(f), {x, 1, colW, 6}).mask(amount).right().shrinkToFit();
        x += colW;
    }
    r.pageFooter().setHeight(8);
    addPageLine(r, r.pageFooter(), W);
}

bool exportMonthAnalyze(QWidget* parent, MonthGrouping view)
{
    QueryExport job;
    // Any value other than Salesman or Customer, SalesmanCustomer included, reads the combined
    // view.
    job.sql = view == MonthGrouping::Salesman   ? QStringLiteral("SELECT * FROM View_CollageMonthSal")
              : view == MonthGrouping::Customer ? QStringLiteral("SELECT * FROM View_CollageMonthCus")
                                            : QStringLiteral("SELECT * FROM View_CollageMonthAll");
    job.layout = kDataFromRow2;
    job.writeWhenEmpty = true;
    job.suggestedName = QStringLiteral("月份销售业绩报表.xlsx");
    job.beforeRows = [](cs::sheet::Workbook& book, const QSqlRecord& record) {
        // The headings stand over the last twelve columns, whatever grouping comes first.
        const int first = record.count() - int(monthMeasures().size());
        int c = first;
        for (const MonthMeasure& m : monthMeasures()) {
            // With fewer than twelve columns, first is negative. Those headings are skipped and
            // the rest still start at column 0, so 10 columns drop the first two headings.
            if (c >= 0)
                book.writeText(0, c, QString::fromUtf8(m.heading));
            ++c;
        }
    };
    return exportQuery(parent, job);
}

} // namespace cs::reports

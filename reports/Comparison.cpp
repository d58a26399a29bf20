/*
 * Fills the comparison work tables from shipment lines, customer balances and the receivables
 * snapshots, then lays out and feeds the three reports that print them. Each fill first checks the
 * choice, then empties its tables and rebuilds them inside one private transaction, so a fill has
 * to run before BuildReport reads. Each report class builds its bands and columns once in its
 * constructor. BuildReport then binds a query over the filled tables and writes the values stored
 * by SetParams into named labels, so SetParams has to be called first.
 */
#include "reports/Comparison.h"
#include "common/SalesmanCode.h"
#include "platform/db/Database.h"
#include "platform/format/DateFormat.h"
#include "reports/ReportTable.h"

#include <stdexcept>

namespace cs::reports {
using namespace cs::report;

namespace {

// Money format for the month-comparison columns; SendNum is the one column that uses its own
// format.
const QString kAmount = QStringLiteral("#,###.00");
// Row height shared by every table heading, body row and sum row.
constexpr double kRowH = 6.5;

// Date bounds reach SQL as the text formatDate gives, and RecordDate is compared against that
// text.
QString iso(const QDate& d) { return cs::fmt::formatDate(d); }

// Per salesman of the shipment line, the product's quantity and amount in [b, e) into two columns.
void insertProductSums(const QString& numColumn, const QString& amountColumn, const QString& product,
                       const QDate& from, const QDate& to)
{
    // No product chosen: no line is that product's.
    if (product.isEmpty())
        return;
    // Each call adds its own rows, one per salesman, and fills only its two columns. The rows from
    // all eight calls are summed per Name when the report reads the table.
    cs::db::execute(QStringLiteral("INSERT INTO Report_Comparat (Name, %1, %2) "
                                   "SELECT s.Name, total(l.Num), total(l.Num * l.Price) "
                                   "FROM sale_Sales AS s JOIN sale_ConsignmentList AS l ON "
                                   CS_SALESMAN_BY_CODE("s", "l.SalesID") " "
                                   "WHERE l.Name = :p AND l.RecordDate >= :b AND l.RecordDate < :e GROUP BY s.Name")
                        .arg(numColumn, amountColumn),
                    {{QStringLiteral("p"), product}, {QStringLiteral("b"), iso(from)}, {QStringLiteral("e"), iso(to)}});
}

// The salesman-customer chain: every salesman with the customers he serves now.
const char* const kChain = "FROM sale_Sales AS s JOIN sale_Customer AS c ON " CS_SALESMAN_BY_CODE("s", "c.SalesID") " ";

// Per salesman and customer, the quantity and amount of the customers' shipment lines in [b, e)
// into two columns: of one product, or (product null) of every product.
void insertCustomerSales(const QString& columns, const QString* product, const QDate& from, const QDate& to)
{
    // No product chosen: no line is that product's.
    if (product && product->isEmpty())
        return;
    // The product filter and its parameter are added together, so :p is bound only when the
    // statement names it.
    cs::db::Params p{{QStringLiteral("b"), iso(from)}, {QStringLiteral("e"), iso(to)}};
    if (product)
        p.insert(QStringLiteral("p"), *product);
    // %1 names the two target columns, %2 brings in kChain and %3 is the optional product filter.
    // Through kChain each line counts under its customer's salesman, not under the line's own
    // SalesID as in insertProductSums.
    cs::db::execute(QStringLiteral("INSERT INTO Report_MonthCol (Name, Title, %1) "
                                   "SELECT s.Name, c.Title, total(l.Num), total(l.Num * l.Price) %2"
                                   "JOIN sale_ConsignmentList AS l ON l.CustomerID = c.CustomerID "
                                   "WHERE l.RecordDate >= :b AND l.RecordDate < :e %3GROUP BY s.Name, c.Title")
                        .arg(columns, QLatin1String(kChain), product ? QStringLiteral("AND l.Name = :p ") : QString()),
                    p);
}

// Runs before any transaction opens, so an invalid choice leaves every table untouched.
void checkChoice(const ComparisonChoice& c)
{
    if (!c.isValid())
        throw std::invalid_argument("year or month out of range");
}

} // namespace

QDate monthEnd(int year, int month)
{
    // Example: month 2 of a leap year has 29 days, so the first day plus 28 days is the 29th.
    // Callers add one more day to get an exclusive end: the first of the next month, or the next
    // January first.
    const QDate first(year, month, 1);
    return first.addDays(first.daysInMonth() - 1);
}

void FillComparison(const ComparisonChoice& c)
{
    checkChoice(c);
    const int y = c.year, m = c.month;
    struct Block {
        const char* prefix;
        QDate from;
        QDate to;   // the day after the period
    };
    // The month, then the year to the month's end; each year to its own month end.
    const Block blocks[] = {
        {"PM", QDate(y, m, 1), monthEnd(y, m).addDays(1)},
        {"NM", QDate(y - 1, m, 1), monthEnd(y - 1, m).addDays(1)},
        {"PY", QDate(y, 1, 1), monthEnd(y, m).addDays(1)},
        {"NY", QDate(y - 1, 1, 1), monthEnd(y - 1, m).addDays(1)},
    };
    // Emptying and refilling share one transaction, so a failed insert leaves the old rows in
    // place.
    cs::db::Transaction t(cs::db::TxScope::Private);
    cs::db::execute(QStringLiteral("DELETE FROM Report_Comparat"));
    // Example for month 3: PM covers the first of month 3 up to the first of month 4, and PY
    // covers January 1 up to that same end. NM and NY repeat these ranges one year earlier. With
    // two products per block this makes eight inserts.
    for (const Block& b : blocks) {
        const QString pre = QString::fromLatin1(b.prefix);
        insertProductSums(pre + "OneNum", pre + "OneAmount", c.productOne, b.from, b.to);
        insertProductSums(pre + "TwoNum", pre + "TwoAmount", c.productTwo, b.from, b.to);
    }
    // Totals are worked out row by row here, before BuildReport sums the rows per salesman.
    cs::db::execute(QStringLiteral("UPDATE Report_Comparat SET PMTotal = PMOneAmount + PMTwoAmount, "
                                   "PYTotal = PYOneAmount + PYTwoAmount, NMTotal = NMOneAmount + NMTwoAmount, "
                                   "NYTotal = NYOneAmount + NYTwoAmount"));
    t.commit();
}

void FillMonthComparison(const ComparisonChoice& c)
{
    checkChoice(c);
    // Both product sums run from January 1 up to the day after the chosen month's end.
    const QDate yearStart(c.year, 1, 1);
    const QDate toMonthEnd = monthEnd(c.year, c.month).addDays(1);
    cs::db::Transaction t(cs::db::TxScope::Private);
    cs::db::execute(QStringLiteral("DELETE FROM Report_MonthCol"));
    // Owed at the end of last year: the December snapshot of the year before.
    cs::db::execute(QStringLiteral("INSERT INTO Report_MonthCol (Name, Title, PriArr) "
                                   "SELECT s.Name, c.Title, Sum(b.Arrearage) %1"
                                   "JOIN sale_ReckonBackup AS b ON b.CustomerID = c.CustomerID "
                                   "WHERE b.Cy = :y AND b.Cm = 12 GROUP BY s.Name, c.Title HAVING Sum(b.Arrearage) > 0")
                        .arg(QLatin1String(kChain)),
                    {{QStringLiteral("y"), c.year - 1}});
    // Each product's quantity and amount go into separate rows of Report_MonthCol, one per
    // salesman and customer.
    insertCustomerSales(QStringLiteral("OneNum, OneAmount"), &c.productOne, yearStart, toMonthEnd);
    insertCustomerSales(QStringLiteral("TwoNum, TwoAmount"), &c.productTwo, yearStart, toMonthEnd);
    // All sales of the year, the months after the chosen one included.
    insertCustomerSales(QStringLiteral("SendNum, SendAmount"), nullptr, yearStart, yearStart.addYears(1));
    // The amount owed now comes from sale_ReckonCenter with no date filter, and only pairs whose
    // sum is above zero are kept.
    cs::db::execute(QStringLiteral("INSERT INTO Report_MonthCol (Name, Title, TolArr) "
                                   "SELECT s.Name, c.Title, Sum(r.Arrearage) %1"
                                   "JOIN sale_ReckonCenter AS r ON r.CustomerID = c.CustomerID "
                                   "GROUP BY s.Name, c.Title HAVING Sum(r.Arrearage) > 0")
                        .arg(QLatin1String(kChain)));
    // The pieces above land in separate rows, and this step collapses them into one row per
    // salesman and customer. total() gives 0.0 where a column is null across a whole group, so a
    // missing piece counts as zero in the updates below.
    cs::db::execute(QStringLiteral("DELETE FROM Report_MonthColTot"));
    cs::db::execute(QStringLiteral(
        "INSERT INTO Report_MonthColTot (Name, Title, PriArr, OneNum, OneAmount, TwoNum, TwoAmount, SendNum, "
        "SendAmount, Payment, NowArr, TolArr) "
        "SELECT Name, Title, total(PriArr), total(OneNum), total(OneAmount), total(TwoNum), total(TwoAmount), "
        "total(SendNum), total(SendAmount), total(Payment), total(NowArr), total(TolArr) "
        "FROM Report_MonthCol GROUP BY Name, Title"));
    // The growth of the receivables since last year, then the collections it leaves of the sales.
    cs::db::execute(QStringLiteral("UPDATE Report_MonthColTot SET NowArr = TolArr - PriArr"));
    // Must come after the NowArr update. Example: PriArr 100 and TolArr 160 give NowArr 60; with
    // SendAmount 200, Payment is 140.
    cs::db::execute(QStringLiteral("UPDATE Report_MonthColTot SET Payment = SendAmount - NowArr"));
    t.commit();
}

// ---------------------------------------------------------------- forms

void TRepComparison::SetParams(const QString& yearText, const QString& monthText, const QString& productOne,
                               const QString& productTwo)
{
    // The values are stored as given and not parsed here; BuildReport reads them for titles and
    // labels.
    m_year = yearText;
    m_month = monthText;
    m_one = productOne;
    m_two = productTwo;
}

namespace {

// Page setup common to all three reports; setPrintIfEmpty lets a report print even when it has no
// rows.
void setA3(Report& rep, const QString& title)
{
    rep.setTitle(title);
    rep.setPaper(Paper::A3, Orientation::Landscape);
    rep.setMargins({10, 10, 10, 10});
    rep.setFont(defaultFontFamily(), 9);
    rep.setPrintIfEmpty(true);
}

// The blocks of Report_Comparat in the order they print: last year's month and year to date, then
// this year's.
const char* const kBlocks[] = {"NM", "NY", "PM", "PY"};
// Five columns for each of the four blocks make the twenty numeric columns after Name.
const char* const kBlockColumns[] = {"OneNum", "OneAmount", "TwoNum", "TwoAmount", "Total"};

// Column names follow the aliases BuildReport gives, such as NMOneNumSum, so each summed field
// binds to its column.
std::vector<TableColumn> compartColumns(double numW)
{
    std::vector<TableColumn> columns{{"Name", 30}};
    for (const char* b : kBlocks)
        for (const char* c : kBlockColumns)
            columns.push_back({QLatin1String(b) + QLatin1String(c) + "Sum", numW, QStringLiteral("#.00")});
    return columns;
}

// The month comparison's title band: lb_Title, and the print date beneath.
void addMonthColTitle(Report& rep)
{
    // lb_Title stays empty until setMonthColLabels fills it in BuildReport.
    const double w = rep.printableWidth();
    Band& band = rep.title();
    band.setHeight(20);
    band.label(QString(), {0, 0, w, 11}).name(QStringLiteral("lb_Title")).size(18).bold().center();
    band.sysData(SysData::Date, {0, 13, w, 6}).prefix(QStringLiteral("打印时间：")).right();
}

void addPageNumber(Report& rep, const QString& prefix)
{
    Band& foot = rep.pageFooter();
    foot.setHeight(8);
    // The page number is centred: a box 40 wide starting 20 to the left of the middle.
    foot.sysData(SysData::PageNumber, {rep.printableWidth() / 2 - 20, 1, 40, 6}).prefix(prefix).center();
}

// Salesman (and customer), the eight measures as printed; the measures of the salesman report are
// the summed fields.
std::vector<TableColumn> monthColColumns(bool withCustomer)
{
    // The salesman report reads aliased sums ending in Sum. The customer report reads
    // Report_MonthColTot fields directly, and its extra Title column narrows each measure from 40
    // to 37.
    const QString suffix = withCustomer ? QString() : QStringLiteral("Sum");
    const double numW = withCustomer ? 37 : 40;
    std::vector<TableColumn> columns{{"Name", withCustomer ? 30.0 : 40.0}};
    if (withCustomer)
        columns.push_back({"Title", 70});
    // SendNum is a quantity printed to three decimals; every other measure uses kAmount.
    for (const char* f : {"PriArr", "OneAmount", "TwoAmount", "SendNum", "SendAmount", "Payment", "NowArr", "TolArr"})
        columns.push_back({QLatin1String(f) + suffix, numW,
                           qstrcmp(f, "SendNum") == 0 ? QStringLiteral("#,###.000") : kAmount});
    return columns;
}

HeadingRow monthColHeadings(bool withCustomer)
{
    // i is the index of the column each heading sits over. The optional customer heading shifts
    // the later ones by one, which keeps them in step with monthColColumns.
    HeadingRow row;
    int i = 0;
    row.push_back({QStringLiteral("销售员"), i++});
    if (withCustomer)
        row.push_back({QStringLiteral("客户名称"), i++});
    row.push_back({QStringLiteral("上年转欠款"), i++});
    // The two product headings are left blank and named, so setMonthColLabels can put the product
    // names there.
    row.push_back({QString(), i++, 1, 1, QStringLiteral("lb_One")});
    row.push_back({QString(), i++, 1, 1, QStringLiteral("lb_Two")});
    for (const char* h : {"销售总数量", "销售总金额", "到帐金额", "当前欠款金额", "累计欠款金额"})
        row.push_back({QString::fromUtf8(h), i++});
    return row;
}

void setMonthColLabels(Report& rep, const QString& year, const QString& month, const QString& one, const QString& two)
{
    rep.setText(QStringLiteral("lb_Title"), year + QStringLiteral("年度") + month + QStringLiteral("月份销售员销售、回款一览表"));
    rep.setText(QStringLiteral("lb_One"), one);
    rep.setText(QStringLiteral("lb_Two"), two);
}

} // namespace

TRep_CompartList::TRep_CompartList()
{
    setA3(m_rep, QStringLiteral("销售员产品销售月对照分析报表"));
    const double w = m_rep.printableWidth();
    Band& title = m_rep.title();
    title.setHeight(20);
    title.label(QStringLiteral("销售员产品销售月对照分析报表"), {0, 0, w, 10}).size(16).bold().center();
    title.label(QString(), {0, 13, w / 2, 6}).name(QStringLiteral("lb_Rdate"));
    title.sysData(SysData::Date, {w / 2, 13, w / 2, 6}).prefix(QStringLiteral("打印日期：")).right();
    // Name takes 30, and the rest of the printable width is split evenly across the twenty block
    // columns.
    const std::vector<TableColumn> columns = compartColumns((m_rep.printableWidth() - 30) / 20);
    // The two year headings span ten columns each: columns 1 to 10 hold last year's NM and NY
    // blocks, and columns 11 to 20 hold this year's PM and PY, in kBlocks order.
    HeadingRow years{{QStringLiteral("销售员"), 0, 1, 4}, {QString(), 1, 10, 1, QStringLiteral("Lb_y01")},
                     {QString(), 11, 10, 1, QStringLiteral("Lb_y02")}};
    HeadingRow kinds, products, measures;
    for (int b = 0; b < 4; ++b) {
        const int first = 1 + 5 * b;
        // Even blocks get the month heading and odd blocks the year-to-date heading, as kBlocks
        // alternates between them.
        kinds.push_back({b % 2 == 0 ? QStringLiteral("月  份  销  售") : QStringLiteral("累  计  销  售"), first, 5});
        // Labels lb_pro1N and lb_pro2N, with N the block from 1 to 4, each span one product's
        // quantity and amount columns and are filled in BuildReport.
        products.push_back({QString(), first, 2, 1, QStringLiteral("lb_pro1%1").arg(b + 1)});
        products.push_back({QString(), first + 2, 2, 1, QStringLiteral("lb_pro2%1").arg(b + 1)});
        products.push_back({QStringLiteral("合计"), first + 4});
        for (int k = 0; k < 2; ++k) {
            measures.push_back({QStringLiteral("数量"), first + 2 * k});
            measures.push_back({QStringLiteral("销售金额"), first + 2 * k + 1});
        }
        measures.push_back({QStringLiteral("销售金额"), first + 4});
    }
    addTable(m_rep, columns, {years, kinds, products, measures}, kRowH);
    addTableSums(m_rep.summary(), columns, QStringLiteral("合计："), kRowH);
}

void TRep_CompartList::BuildReport()
{
    QStringList sums;
    for (const char* b : kBlocks)
        for (const char* c : kBlockColumns)
            sums << QStringLiteral("Sum(%1%2) AS %1%2Sum").arg(QLatin1String(b), QLatin1String(c));
    // Groups the many partial rows of Report_Comparat into one row per salesman.
    m_rep.setData(DataSet::fromSql(
        QStringLiteral("SELECT Name, %1 FROM Report_Comparat GROUP BY Name ORDER BY Name").arg(sums.join(", "))));
    bool ok = false;
    // When the year text is not a number, the previous-year heading shows only its suffix.
    const int y = m_year.toInt(&ok);
    m_rep.setText(QStringLiteral("Lb_y01"), (ok ? QString::number(y - 1) : QString()) + QStringLiteral("年销售"));
    m_rep.setText(QStringLiteral("Lb_y02"), m_year + QStringLiteral("年销售"));
    for (int b = 1; b <= 4; ++b) {
        m_rep.setText(QStringLiteral("lb_pro1%1").arg(b), m_one);
        m_rep.setText(QStringLiteral("lb_pro2%1").arg(b), m_two);
    }
    m_rep.setText(QStringLiteral("lb_Rdate"), m_year + QStringLiteral("年度") + m_month + QStringLiteral("月"));
}

TRep_MonthColOne::TRep_MonthColOne()
{
    setA3(m_rep, QStringLiteral("销售员销售、回款一览表"));
    addMonthColTitle(m_rep);
    const std::vector<TableColumn> columns = monthColColumns(true);
    addTable(m_rep, columns, {monthColHeadings(true)}, kRowH);
    // The group footer on Name gives the salesman subtotals. It depends on BuildReport's ORDER BY
    // Name keeping each salesman's rows together.
    addTableSums(m_rep.addGroup(QStringLiteral("Name")).footer(), columns, QStringLiteral("销售员小计："), kRowH);
    addTableSums(m_rep.summary(), columns, QStringLiteral("报表合计："), kRowH);
    addPageNumber(m_rep, QStringLiteral("页："));
}

void TRep_MonthColOne::BuildReport()
{
    // Report_MonthColTot already holds one row per salesman and customer, so its rows are read as
    // they are.
    m_rep.setData(DataSet::fromSql(QStringLiteral(
        "SELECT Name, Title, PriArr, OneNum, OneAmount, TwoNum, TwoAmount, SendNum, SendAmount, Payment, NowArr, TolArr "
        "FROM Report_MonthColTot ORDER BY Name, Title")));
    setMonthColLabels(m_rep, m_year, m_month, m_one, m_two);
}

TRep_MonthColTwo::TRep_MonthColTwo()
{
    setA3(m_rep, QStringLiteral("销售员销售、回款一览表"));
    addMonthColTitle(m_rep);
    const std::vector<TableColumn> columns = monthColColumns(false);
    addTable(m_rep, columns, {monthColHeadings(false)}, kRowH);
    addTableSums(m_rep.summary(), columns, QStringLiteral("报表合计："), kRowH);
    addPageNumber(m_rep, QStringLiteral("Page "));
}

void TRep_MonthColTwo::BuildReport()
{
    QStringList sums;
    for (const char* f : {"PriArr", "OneNum", "OneAmount", "TwoNum", "TwoAmount", "SendNum", "SendAmount", "Payment",
                          "NowArr", "TolArr"})
        sums << QStringLiteral("Sum(%1) AS %1Sum").arg(QLatin1String(f));
    // Sums Report_MonthColTot per salesman; the aliases ending in Sum are the field names
    // monthColColumns(false) expects.
    m_rep.setData(DataSet::fromSql(
        QStringLiteral("SELECT Name, %1 FROM Report_MonthColTot GROUP BY Name ORDER BY Name").arg(sums.join(", "))));
    setMonthColLabels(m_rep, m_year, m_month, m_one, m_two);
}

} // namespace cs::reports

/*
 * Fills product work tables from shipment lines and lays out three A4 reports over them.
 * FillProductYear and FillProductMonth each empty and refill their table inside one transaction.
 * Each BuildReport stores its period and calls its fill step. It then opens a query that sums a
 * work table per name through TRepYearReport::open, which also sets the page count and the period
 * text. The constructors build the table columns once, and their field names must match the query
 * aliases, such as Num1Sum from sumsOf.
 */
#include "reports/ProductReports.h"
#include "platform/db/Database.h"
#include "platform/format/DateFormat.h"
#include "platform/report/PrintForm.h"
#include "reports/GradeTable.h"
#include "reports/ReportTable.h"

#include <stdexcept>

namespace cs::reports {
using namespace cs::report;

namespace {

// The number mask for every quantity and amount column and their sums.
const QString kAmount = QStringLiteral("#,###.00");
constexpr double kRowH = 6;

// Days of the month's first week that lie before the 1st (0 when the 1st is a Monday).
int daysBeforeFirst(int year, int month) { return QDate(year, month, 1).dayOfWeek() - 1; }

// The shipment lines of [from, to): RecordDate is 'YYYY-MM-DD' text, so the range reads the
// date index. A line without quantity or price counts 0, so no work-table sum comes out empty.
const char* const kLinesOfPeriod = "FROM sale_ConsignmentList WHERE RecordDate >= :b AND RecordDate < :e";

// Both bounds are passed as formatted text because RecordDate is compared as text. The end is
// exclusive, so callers pass the day after the period.
cs::db::Params period(const QDate& from, const QDate& to)
{
    return {{QStringLiteral("b"), cs::fmt::formatDate(from)}, {QStringLiteral("e"), cs::fmt::formatDate(to)}};
}

// "CASE key WHEN 1 THEN value ELSE 0 END, ..." for columns 1..n, the key matched as text or number;
// each inside Sum(...) when summed.
QString spread(const QString& key, const QString& value, int n, bool twoDigitText, bool summed = false)
{
    QStringList parts;
    for (int k = 1; k <= n; ++k) {
        // twoDigitText matches the month digits of RecordDate text, so k = 3 becomes '03'.
        // Otherwise the key is a number: spread("w", "n", 2, false) gives CASE w WHEN 1 THEN n
        // ELSE 0 END, CASE w WHEN 2 THEN n ELSE 0 END.
        const QString when = twoDigitText ? QStringLiteral("'%1'").arg(k, 2, 10, QChar('0')) : QString::number(k);
        const QString part = QStringLiteral("CASE %1 WHEN %2 THEN %3 ELSE 0 END").arg(key, when, value);
        parts << (summed ? QStringLiteral("Sum(%1)").arg(part) : part);
    }
    return parts.join(QStringLiteral(", "));
}

// numbered("Amount", 3) gives Amount1, Amount2, Amount3, the column list matching the order in
// which spread produces its values.
QString numbered(const char* prefix, int n, const char* suffix = "")
{
    QStringList out;
    for (int k = 1; k <= n; ++k)
        out << QStringLiteral("%1%2%3").arg(QLatin1String(prefix)).arg(k).arg(QLatin1String(suffix));
    return out.join(QStringLiteral(", "));
}

// sumsOf("Num", 2) gives Sum(Num1) AS Num1Sum, Sum(Num2) AS Num2Sum, the names the constructors'
// Num%1Sum columns read.
QString sumsOf(const char* prefix, int n)
{
    QStringList out;
    for (int k = 1; k <= n; ++k)
        out << QStringLiteral("Sum(%1%2) AS %1%2Sum").arg(QLatin1String(prefix)).arg(k);
    return out.join(QStringLiteral(", "));
}

void setPage(Report& rep, const QString& title, Orientation o)
{
    rep.setTitle(title);
    rep.setPaper(Paper::A4, o);
    rep.setMargins({10, 10, 10, 10});
    rep.setFont(defaultFontFamily(), 8);
    rep.setPrintIfEmpty(true);
}

void addFooter(Report& rep)
{
    rep.pageFooter().setHeight(8);
    addPageLine(rep, rep.pageFooter(), rep.printableWidth());
}

} // namespace

// Weeks start on Monday and week 1 holds the 1st. If the 1st is a Wednesday the lead is 2, so the
// 5th gives (4 + 2) / 7 + 1 = 1 and the 6th gives 2. A 31-day month with lead 6 reaches week 6.
int weekOfMonth(const QDate& day) { return (day.day() - 1 + daysBeforeFirst(day.year(), day.month())) / 7 + 1; }

void FillProductYear(int year)
{
    const QDate first(year, 1, 1);
    // A year QDate cannot hold, such as 0, stops here before anything is deleted.
    if (!first.isValid())
        throw std::invalid_argument("year out of range");
    // From January 1st up to, but not including, the next January 1st.
    const cs::db::Params p = period(first, first.addYears(1));
    cs::db::Transaction t(cs::db::TxScope::Private);
    cs::db::execute(QStringLiteral("DELETE FROM Report_ProductYear"));
    // The report sums per product name only, so the work table takes those sums at once: one row
    // per name, its twelve months and its year, rather than a row per line and measure that the
    // report would sum again (two million rows written and read back in a busy year).
    cs::db::execute(QStringLiteral("INSERT INTO Report_ProductYear (ProductName, %1, NumYear, AmountYear) "
                                   "SELECT Name, %2, Sum(coalesce(Num, 0)), Sum(coalesce(Price * Num, 0)) %3 "
                                   "GROUP BY Name")
                        .arg(numbered("Num", 12),
                             spread(QStringLiteral("substr(RecordDate, 6, 2)"), QStringLiteral("coalesce(Num, 0)"), 12, true,
                                    true),
                             QLatin1String(kLinesOfPeriod)),
                    p);
    t.commit();
}

void FillProductMonth(int year, int month)
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        throw std::invalid_argument("month out of range");
    cs::db::Params p = period(first, first.addMonths(1));
    // The rule of weekOfMonth, on the day of the line's date.
    p.insert(QStringLiteral("lead"), daysBeforeFirst(year, month));
    cs::db::Transaction t(cs::db::TxScope::Private);
    cs::db::execute(QStringLiteral("DELETE FROM Report_ProductMonth"));
    // Each line gets one row, with its quantity and amount in week column w and 0 in the other
    // five. A line on the 10th with lead 2 has w = (9 + 2) / 7 + 1 = 2, so it fills Num2 and
    // Amount2.
    cs::db::execute(QStringLiteral("INSERT INTO Report_ProductMonth (ProductName, OneID, TwoID, ThreeID, CustomerID, %1, %2) "
                                   "SELECT Name, OneID, TwoID, ThreeID, CustomerID, %3, %4 FROM ("
                                   "SELECT Name, OneID, TwoID, ThreeID, CustomerID, coalesce(Num, 0) AS n, "
                                   "coalesce(Num * Price, 0) AS a, "
                                   "(CAST(substr(RecordDate, 9, 2) AS INTEGER) - 1 + :lead) / 7 + 1 AS w %5)")
                        .arg(numbered("Num", 6), numbered("Amount", 6),
                             spread(QStringLiteral("w"), QStringLiteral("n"), 6, false),
                             spread(QStringLiteral("w"), QStringLiteral("a"), 6, false), QLatin1String(kLinesOfPeriod)),
                    p);
    // The second statement names only :b and :e.
    p.remove(QStringLiteral("lead"));
    // This adds a second row per line holding only the month totals, so every line appears twice.
    // The report's Sum per ProductName merges both kinds of row.
    cs::db::execute(QStringLiteral("INSERT INTO Report_ProductMonth (ProductName, OneID, TwoID, ThreeID, CustomerID, "
                                   "NumMonth, AmountMonth) "
                                   "SELECT Name, OneID, TwoID, ThreeID, CustomerID, coalesce(Num, 0), "
                                   "coalesce(Num * Price, 0) %1")
                        .arg(QLatin1String(kLinesOfPeriod)),
                    p);
    t.commit();
}

// ---------------------------------------------------------------- shared

void TRepYearReport::CountPages() { m_rep.setText(QStringLiteral("TotalPage"), QString::number(m_rep.countPages())); }

// Drops the report's rows by handing it an empty data set.
void TRepYearReport::FormClose() { m_rep.setData(DataSet()); }

// Data is set first because the page count needs the rows. TitleCY carries the period text.
void TRepYearReport::open(const QString& sql, const QString& titleCy)
{
    m_rep.setData(DataSet::fromSql(sql));
    CountPages();
    m_rep.setText(QStringLiteral("TitleCY"), titleCy);
}

// ---------------------------------------------------------------- performance of a year

TRep_GradeTotal::TRep_GradeTotal()
{
    setPage(m_rep, QStringLiteral("年度销售业绩报表"), Orientation::Landscape);
    addYearTitle(m_rep, QStringLiteral("年度销售业绩报表"), 18);
    // Nine amount columns share the width left after the 31-wide name column. For a printable
    // width of 277 each is 246 / 9 ≈ 27.3.
    const double numW = (m_rep.printableWidth() - 31) / 9;
    std::vector<TableColumn> columns{{"Name", 31}};
    for (const char* f : {"OrderNumSum", "OrderAmountSum", "SendNumSum", "SendAmountSum", "PaymentSum", "ArrageSum",
                          "OverDueSum", "TrafficSum", "FeeSum"})
        columns.push_back({QLatin1String(f), numW, kAmount});
    HeadingRow head;
    const char* titles[] = {"销售员", "合同数量", "合同金额", "发货数量", "发货金额",
                            "到帐总金额", "欠款总金额", "逾期总金额", "运输费用", "销售费用"};
    for (int i = 0; i < 10; ++i)
        head.push_back({QString::fromUtf8(titles[i]), i});
    addTable(m_rep, columns, {head}, kRowH);
    addTableSums(m_rep.summary(), columns, QStringLiteral("报表总计："), kRowH);
    addFooter(m_rep);
}

// The qualified name calls the namespace function. Unqualified, the call would resolve to this
// member and recurse.
void TRep_GradeTotal::FillGradeTable(int year) { cs::reports::FillGradeTable(year); }

void TRep_GradeTotal::BuildReport(int year)
{
    m_year = year;
    FillGradeTable(year);
    // Sums each Temp_Grade measure per salesman name, with aliases equal to the column fields.
    open(QStringLiteral("SELECT Temp_Grade.Name, Sum(Temp_Grade.OrderNum) AS OrderNumSum, "
                        "Sum(Temp_Grade.OrderAmount) AS OrderAmountSum, Sum(Temp_Grade.SendNum) AS SendNumSum, "
                        "Sum(Temp_Grade.SendAmount) AS SendAmountSum, Sum(Temp_Grade.Payment) AS PaymentSum, "
                        "Sum(Temp_Grade.Arrage) AS ArrageSum, Sum(Temp_Grade.OverDue) AS OverDueSum, "
                        "Sum(Temp_Grade.Traffic) AS TrafficSum, Sum(Temp_Grade.Fee) AS FeeSum "
                        "FROM Temp_Grade GROUP BY Temp_Grade.Name ORDER BY Temp_Grade.Name"),
         QString::number(year));
}

// ---------------------------------------------------------------- products of a year

TRep_ProductYear::TRep_ProductYear()
{
    setPage(m_rep, QStringLiteral("年度产品销售报表"), Orientation::Landscape);
    addYearTitle(m_rep, QStringLiteral("年度产品销售报表"), 16);
    const double monthW = (m_rep.printableWidth() - 37 - 17 - 21) / 12;
    std::vector<TableColumn> columns{{"ProductName", 37}, {"NumYearSum", 17, kAmount}, {"AmountSum", 21, kAmount}};
    for (int k = 1; k <= 12; ++k)
        columns.push_back({QStringLiteral("Num%1Sum").arg(k), monthW, kAmount});

    const char* english[] = {"Product", "Qty", "Value(RMB", "January", "February", "March", "April", "May",
                             "June", "July", "August", "September", "October", "Nov", "Dec"};
    const char* chinese[] = {"产品名称", "年销售", "年金额（元）", "一月", "二月", "三月", "四月", "五月",
                             "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"};
    HeadingRow second, third;
    for (int i = 0; i < 15; ++i) {
        second.push_back({QString::fromUtf8(english[i]), i});
        third.push_back({QString::fromUtf8(chinese[i]), i});
    }
    // In the top row, the numbers match each span's first column and column count: 1 and 2 for the
    // yearly pair, 3 and 12 for the months. That gives 15 columns in all.
    addTable(m_rep, columns,
             {{{QString(), 0}, {QStringLiteral("Yearly Sales年销售"), 1, 2}, {QStringLiteral("每月销售数量"), 3, 12}},
              second, third},
             kRowH);
    addTableSums(m_rep.summary(), columns, QStringLiteral("合计："), kRowH);
    addFooter(m_rep);
}

void TRep_ProductYear::BuildReport(int year)
{
    m_year = year;
    FillWorkTable(year);
    // AmountYear is summed as AmountSum, the name of the third column's field.
    open(QStringLiteral("SELECT ProductName, Sum(NumYear) AS NumYearSum, Sum(AmountYear) AS AmountSum, %1 "
                        "FROM Report_ProductYear GROUP BY ProductName ORDER BY ProductName")
             .arg(sumsOf("Num", 12)),
         QString::number(year));
}

// ---------------------------------------------------------------- products of a month

TRep_ProductMonth::TRep_ProductMonth()
{
    setPage(m_rep, QStringLiteral("产品销售报表"), Orientation::Portrait);
    addYearTitle(m_rep, QStringLiteral("产品销售报表"), 16);
    // Six week columns, enough for the largest week weekOfMonth can give.
    const double weekW = (m_rep.printableWidth() - 40 - 18 - 22) / 6;
    std::vector<TableColumn> columns{{"ProductName", 40}, {"NumMonthSum", 18, kAmount}, {"AmountMonthSum", 22, kAmount}};
    for (int k = 1; k <= 6; ++k)
        columns.push_back({QStringLiteral("Num%1Sum").arg(k), weekW, kAmount});
    HeadingRow third;
    const char* chinese[] = {"产品名称", "月销售", "月金额（元）", "第一周", "第二周", "第三周", "第四周", "第五周", "第六周"};
    for (int i = 0; i < 9; ++i)
        third.push_back({QString::fromUtf8(chinese[i]), i});
    addTable(m_rep, columns,
             {{{QString(), 0}, {QStringLiteral("Monthly Sales 月销售"), 1, 2}, {QStringLiteral("每周销售数量"), 3, 6, 2}},
              {{QStringLiteral("Product"), 0}, {QStringLiteral("Qty"), 1}, {QStringLiteral("Value(RMB"), 2}},
              third},
             kRowH);
    addTableSums(m_rep.summary(), columns, QStringLiteral("合计："), kRowH);
    addFooter(m_rep);
}

void TRep_ProductMonth::BuildReport(int year, int month)
{
    m_year = year;
    m_month = month;
    FillWorkTable(year, month);
    open(QStringLiteral("SELECT ProductName, Sum(NumMonth) AS NumMonthSum, Sum(AmountMonth) AS AmountMonthSum, %1 "
                        "FROM Report_ProductMonth GROUP BY ProductName ORDER BY ProductName")
             .arg(sumsOf("Num", 6)),
         QStringLiteral("%1年%2月").arg(year).arg(month));
}

} // namespace cs::reports

/*
 * Exercises the product and comparison reports against a small seeded sales database, with the
 * clock fixed so the printed dates are known. Each report is filled into its work table, laid out
 * by `QuickRep().prepare()`, and checked through the flat list of texts on its page or through
 * rows read back with plain SQL. The later groups drive the comparison window and the report board
 * by clicking their buttons. Modal previews and message boxes are intercepted by scripts from the
 * test support and never left waiting. The save path and spreadsheet checks use a temporary
 * folder.
 */
#include "platform/XlsxReader.h"
#include "platform/db/Clock.h"
#include "platform/report/Preview.h"
#include "platform/sheet/SavePath.h"
#include "reports/Comparison.h"
#include "reports/ProductReports.h"
#include "reports/Report_MainBoard.h"
#include "reports/TRep_CompartFace.h"
#include "support/TestSupport.h"
#include "reports/BoardHarness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace cs::reports;
using cs::report::Document;
using cs::report::PreviewDialog;
using cs::test::TestDb;
using cs::test::after;
using cs::test::allTexts;

namespace {

// Splits an expected line on spaces and drops empty pieces, so "7.00 70.00" gives two cells and a
// doubled space adds none.
QStringList split(const char* words) { return QString::fromUtf8(words).split(' ', Qt::SkipEmptyParts); }

// Rows of a statement, cells joined by '/', numbers as the database gives them.
QStringList rows(const TestDb& db, const QString& sql)
{
    // The statement runs on its own query; the test database argument only ties each call to a
    // test that has one open.
    Q_UNUSED(db);
    cs::db::Query q(sql);
    q.exec();
    QStringList out;
    while (q.raw().next()) {
        QStringList cells;
        for (int c = 0; c < q.raw().record().count(); ++c) {
            const QVariant v = q.raw().value(c);
            // A SQL NULL becomes the word NULL, so a row 'a', NULL, 3 reads "a/NULL/3"; lower-case
            // "null" in expectations comes from SQLite's typeof().
            cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        }
        out << cells.join('/');
    }
    return out;
}

// Three years of shipments: 2023 (January begins on a Sunday), 2024 (a leap year whose January
// begins on a Monday and September on a Sunday) and 2025, and one line of 2022. June 2024 has
// no shipment. One line has no price.
void seed(const TestDb& db)
{
    // Product name and OneID are not tied together here: G06 ships 水泵 under code 009, which has no
    // sale_ProductOne row, so reports that group by name must merge it with 002.
    db.exec("INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', '张三'), ('S2', '李四'), ('S3', '王五');"
            "INSERT INTO sale_Customer (CustomerID, SalesID, Title) VALUES"
            " ('C1', 'S1', '甲公司'), ('C2', 'S1', '乙公司'), ('C3', 'S2', '丙公司');"
            "INSERT INTO sale_ProductOne (OneID, Name) VALUES ('001', '阀门'), ('002', '水泵'), ('003', '电机');"
            "INSERT INTO sale_ConsignmentList (ConsigID, SalesID, CustomerID, OneID, TwoID, ThreeID, Name, Num, Price,"
            " RecordDate) VALUES"
            " ('G01', 'S1', 'C1', '001', '00101', '0010101', '阀门', 10, 5, '2024-01-01'),"
            " ('G02', 'S1', 'C1', '001', '00101', '0010101', '阀门', 5, 5, '2024-01-07'),"
            " ('G03', 'S1', 'C1', '001', '00101', '0010101', '阀门', 3, 5, '2024-01-08'),"
            " ('G04', 'S1', 'C1', '001', '00101', '0010101', '阀门', 1, 5, '2024-03-31'),"
            " ('G05', 'S2', 'C3', '002', '00201', '0020101', '水泵', 2, 100, '2024-02-29'),"
            " ('G06', 'S2', 'C3', '009', '00901', '0090101', '水泵', 3, 100, '2024-02-05'),"
            " ('G07', 'S1', 'C2', '003', '00301', '0030101', '电机', 1, 10, '2024-09-01'),"
            " ('G08', 'S1', 'C2', '003', '00301', '0030101', '电机', 2, 10, '2024-09-02'),"
            " ('G09', 'S1', 'C2', '003', '00301', '0030101', '电机', 4, 10, '2024-09-30'),"
            " ('G10', 'S1', 'C1', '001', '00101', '0010101', '阀门', 7, 5, '2023-01-01'),"
            " ('G11', 'S1', 'C1', '001', '00101', '0010101', '阀门', 6, 5, '2023-01-02'),"
            " ('G12', 'S1', 'C1', '001', '00101', '0010101', '阀门', 4, 6, '2025-03-15'),"
            " ('G13', 'S1', 'C1', '001', '00101', '0010101', '阀门', 2, NULL, '2024-01-20'),"
            " ('G14', 'S1', 'C1', '001', '00101', '0010101', '阀门', 10, 5, '2024-02-29'),"
            " ('G15', 'S1', 'C1', '001', '00101', '0010101', '阀门', 4, 5, '2023-02-28'),"
            " ('G16', 'S2', 'C3', '002', '00201', '0020101', '水泵', 1, 100, '2022-02-10'),"
            " ('G17', 'S1', 'C1', '001', '00101', '0010101', '阀门', 100, 5, '2023-03-01');"
            // Last December's snapshot, and snapshots of other months that do not count.
            "INSERT INTO sale_ReckonBackup (Cy, Cm, SalesID, CustomerID, Arrearage) VALUES"
            " (2023, 12, 'S1', 'C1', 100), (2023, 12, 'S2', 'C3', 50), (2023, 12, 'S1', 'C2', 0),"
            " (2023, 11, 'S1', 'C1', 300), (2024, 12, 'S1', 'C2', 999);"
            "INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, Arrearage) VALUES"
            " ('S1', 'C1', 'G01', 100), ('S1', 'C1', 'G14', 30), ('S1', 'C2', 'G07', 40), ('S2', 'C3', 'G05', 0);"
            "INSERT INTO sale_Contract (ContractID, CustomerID, SalesID, RecordDate) VALUES ('K1', 'C1', 'S1', '2024-01-01');"
            "INSERT INTO sale_ContractList (ContractID, Name, Num, Price) VALUES ('K1', '阀门', 40, 5);"
            "INSERT INTO sale_Payment (SalesID, CustomerID, RecordDate, Amount) VALUES ('S1', 'C1', '2024-05-01', 60);");
}

// The year and month are the chosen month; the two names are the products compared, in that order.
ComparisonChoice feb2024(const QString& one = QStringLiteral("阀门"), const QString& two = QStringLiteral("水泵"))
{
    return {2024, 2, one, two};
}

// Answers the save question with a file in a temporary folder and counts the questions.
struct SaveAnswer {
    // The temporary folder is declared first, so it exists before the constructor body builds the
    // path from it.
    QTemporaryDir dir;
    QString path;
    int asked = 0;
    SaveAnswer()
    {
        path = dir.filePath("export.xlsx");
        // Replaces the application's save dialog for as long as this object lives; each question
        // is counted and answered with the same path.
        cs::sheet::setSavePathAsker([this](const QString&) {
            ++asked;
            return path;
        });
    }
    // Clearing the asker in the body runs before the members are destroyed, so no question can
    // reach a removed folder.
    ~SaveAnswer() { cs::sheet::setSavePathAsker({}); }
};

} // namespace

// ---------------------------------------------------------------- weeks of the month

TEST(ProductMonth, OneWeekRuleMondayFirstFromTheFirst)
{
    struct Case {
        QDate day;
        int week;
    };
    // Week 1 runs from the 1st and each later Monday starts the next week: January 2024 has
    // Mondays on the 8th, 15th, 22nd and 29th, so the 31st is week 5. February 2027 begins on a
    // Monday with Mondays on the 8th, 15th and 22nd, so the 28th is week 4.
    const Case cases[] = {
        {{2024, 1, 1}, 1},  {{2024, 1, 7}, 1},  {{2024, 1, 8}, 2},  {{2024, 1, 31}, 5},   // begins on a Monday
        {{2024, 9, 1}, 1},  {{2024, 9, 2}, 2},  {{2024, 9, 30}, 6},                       // begins on a Sunday
        {{2023, 1, 1}, 1},  {{2023, 1, 2}, 2},  {{2023, 1, 31}, 6},                       // 1 January a Sunday
        {{2021, 1, 1}, 1},  {{2021, 1, 4}, 2},                                            // 1 January a Friday
        {{2025, 3, 1}, 1},  {{2025, 3, 31}, 6},                                           // 31 days from a Saturday
        {{2024, 2, 29}, 5}, {{2026, 2, 28}, 5}, {{2027, 2, 28}, 4},                                           // February from a Sunday
    };
    for (const Case& c : cases)
        EXPECT_EQ(weekOfMonth(c.day), c.week) << c.day.toString(Qt::ISODate).toStdString();
    // Every day of twenty years falls into a column of one to six, one more each Monday.
    for (QDate d(2020, 1, 1); d < QDate(2040, 1, 1); d = d.addDays(1)) {
        const int w = weekOfMonth(d);
        ASSERT_GE(w, 1);
        ASSERT_LE(w, 6);
        // The 1st has no earlier day in its month to compare with, so it is only range-checked
        // here; the table above pins it to week 1.
        if (d.day() > 1)
            ASSERT_EQ(w, weekOfMonth(d.addDays(-1)) + (d.dayOfWeek() == 1 ? 1 : 0)) << d.toString(Qt::ISODate).toStdString();
    }
}

TEST(ProductMonth, LinesFallIntoTheirWeekColumnsAndTheMonth)
{
    TestDb db;
    seed(db);
    // The footer prints today's date, so it is fixed before any report is built.
    cs::Clock::setToday(QDate(2024, 10, 5));
    struct Case {
        int year, month;
        const char* title;
        QStringList lines;   // per product: name, month quantity, amount, six weeks
        const char* total;
    };
    // Each line is name, month quantity, amount and six week quantities. September 2024: G07 (1)
    // falls on the 1st in week 1, G08 (2) on Monday the 2nd in week 2, and G09 (4) on the 30th in
    // week 6. That makes 7 units and 70.00.
    const Case cases[] = {
        // Begins on a Sunday: the 1st alone is the first week, the 30th the sixth.
        {2024, 9, "2024年9月", {"电机 7.00 70.00 1.00 2.00 .00 .00 .00 4.00"}, "7.00 70.00 1.00 2.00 .00 .00 .00 4.00"},
        // 1 January on a Monday; the line without price counts its quantity and no amount.
        {2024, 1, "2024年1月", {"阀门 20.00 90.00 15.00 3.00 2.00 .00 .00 .00"}, "20.00 90.00 15.00 3.00 2.00 .00 .00 .00"},
        // 1 January on a Sunday: January is not empty.
        {2023, 1, "2023年1月", {"阀门 13.00 65.00 7.00 6.00 .00 .00 .00 .00"}, "13.00 65.00 7.00 6.00 .00 .00 .00 .00"},
        // The leap day, two codes of one product name on one line.
        {2024, 2, "2024年2月",
         {"水泵 5.00 500.00 .00 3.00 .00 .00 2.00 .00", "阀门 10.00 50.00 .00 .00 .00 .00 10.00 .00"},
         "15.00 550.00 .00 3.00 .00 .00 12.00 .00"},
        // A month without shipments still prints, with zero totals.
        {2024, 6, "2024年6月", {}, ".00 .00 .00 .00 .00 .00 .00 .00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TRep_ProductMonth form;
        form.BuildReport(c.year, c.month);
        // Only the prepared document is inspected; nothing is shown or printed.
        const Document doc = form.QuickRep().prepare();
        ASSERT_EQ(doc.pageCount(), 1);
        // Portrait page, 210 wide by 297 high.
        EXPECT_EQ(doc.pages[0].size, QSizeF(210, 297));
        const QStringList t = doc.pages[0].texts();
        EXPECT_EQ(t.mid(0, 2), QStringList({QString::fromUtf8(c.title), "产品销售报表"}));
        EXPECT_TRUE(doc.pages[0].findText(QString::fromUtf8(c.title))->font.bold);
        EXPECT_TRUE(t.contains("打印时间：2024-10-05"));
        for (const QString& line : c.lines) {
            const QStringList cells = line.split(' ');
            // Compares the eight texts printed after the product name with the rest of the
            // expected line.
            EXPECT_EQ(after(t, cells[0], 8), cells.mid(1)) << line.toStdString();
        }
        // One report row per product name, so February's 水泵 under codes 002 and 009 counts as a
        // single row.
        EXPECT_EQ(form.Query_Report().rowCount(), c.lines.size());
        EXPECT_EQ(after(t, "合计：", 8), split(c.total));
        // The footer reads as four texts: "第", page number, "页 共", page count, "页".
        EXPECT_EQ(after(t, "第", 4), QStringList({"1", "页 共", "1", "页"}));
    }
}

TEST(ProductMonth, WorkTableRowsAndHeadings)
{
    TestDb db;
    seed(db);
    // Fills only the work table, with no form or preview involved.
    FillProductMonth(2024, 9);
    // One row per line under its week, with its amount there too, and one per line for the month.
    EXPECT_EQ(rows(db, "SELECT ProductName, OneID, CustomerID, Num1, Num2, Num3, Num4, Num5, Num6, Amount1, Amount2, "
                       "Amount6, NumMonth, AmountMonth FROM Report_ProductMonth ORDER BY NumMonth, Num1 + Num2 + Num6"),
              QStringList({"电机/003/C2/1/0/0/0/0/0/10/0/0/0/0", "电机/003/C2/0/2/0/0/0/0/0/20/0/0/0",
                           "电机/003/C2/0/0/0/0/0/4/0/0/40/0/0", "电机/003/C2/0/0/0/0/0/0/0/0/0/1/10",
                           "电机/003/C2/0/0/0/0/0/0/0/0/0/2/20", "电机/003/C2/0/0/0/0/0/0/0/0/0/4/40"}));
    // A line without price writes 0, never an empty amount.
    FillProductMonth(2024, 1);
    // Amounts are written as numbers even for a shipment without price; an empty value here would
    // fail the count.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Report_ProductMonth WHERE AmountMonth IS NULL OR Amount3 IS NULL").toInt(), 0);
    // G13 (2 units on 20 January, no price) is the only line with NumMonth 2, and its month amount
    // is 0.
    EXPECT_EQ(db.scalar("SELECT AmountMonth FROM Report_ProductMonth WHERE NumMonth = 2").toDouble(), 0.0);

    TRep_ProductMonth form;
    form.BuildReport(2024, 9);
    const QStringList t = form.QuickRep().prepare().pages[0].texts();
    for (const char* heading : {"Monthly Sales 月销售", "每周销售数量", "Product", "Qty", "Value(RMB", "产品名称", "月销售",
                                "月金额（元）", "第一周", "第二周", "第三周", "第四周", "第五周", "第六周"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(heading))) << heading;
    // The six week headings come right after the amount heading, in order.
    EXPECT_EQ(after(t, "月金额（元）", 6), split("第一周 第二周 第三周 第四周 第五周 第六周"));
}

// ---------------------------------------------------------------- products of a year

TEST(ProductYear, TwelveMonthColumnsUnderTheHeadingRows)
{
    TestDb db;
    seed(db);
    cs::Clock::setToday(QDate(2024, 10, 5));
    TRep_ProductYear form;
    form.BuildReport(2024);
    const Document doc = form.QuickRep().prepare();
    ASSERT_EQ(doc.pageCount(), 1);
    // Landscape page, 297 wide by 210 high, to fit twelve month columns.
    EXPECT_EQ(doc.pages[0].size, QSizeF(297, 210));
    const QStringList t = doc.pages[0].texts();
    EXPECT_EQ(t.mid(0, 2), QStringList({"2024", "年度产品销售报表"}));
    // The heading rows as printed.
    EXPECT_EQ(after(t, "Yearly Sales年销售", 1), QStringList({"每月销售数量"}));
    EXPECT_EQ(after(t, "每月销售数量", 15),
              split("Product Qty Value(RMB January February March April May June July August September October Nov Dec"));
    EXPECT_EQ(after(t, "Dec", 15), split("产品名称 年销售 年金额（元） 一月 二月 三月 四月 五月 六月 七月 八月 九月 十月 十一月 十二月"));
    // Per product name (two codes of 水泵 make one line): year quantity, amount, January..December.
    EXPECT_EQ(after(t, "水泵", 14), split("5.00 500.00 .00 5.00 .00 .00 .00 .00 .00 .00 .00 .00 .00 .00"));
    EXPECT_EQ(after(t, "电机", 14), split("7.00 70.00 .00 .00 .00 .00 .00 .00 .00 .00 7.00 .00 .00 .00"));
    // 阀门 in 2024: January 10+5+3+2 = 20, February 10, March 1, so 31 in the year. The amount is
    // 50+25+15+50+5 = 145, because G13 adds quantity but no amount.
    EXPECT_EQ(after(t, "阀门", 14), split("31.00 145.00 20.00 10.00 1.00 .00 .00 .00 .00 .00 .00 .00 .00 .00"));
    // Sums of the three lines: 5+7+31 = 43 units and 500+70+145 = 715.
    EXPECT_EQ(after(t, "合计：", 14), split("43.00 715.00 20.00 15.00 1.00 .00 .00 .00 .00 .00 7.00 .00 .00 .00"));
    EXPECT_EQ(after(t, "第", 4), QStringList({"1", "页 共", "1", "页"}));

    // The work table: one row per product name with its sums, no row per line.
    EXPECT_EQ(rows(db, "SELECT ProductName, Num2, NumYear, AmountYear, typeof(OneID) FROM Report_ProductYear "
                       "ORDER BY ProductName"),
              QStringList({"水泵/5/5/500/null", "电机/0/7/70/null", "阀门/10/31/145/null"}));

    // A year without business prints its headings and zero totals.
    TRep_ProductYear empty;
    // 2030 has no shipments, yet the page still prints its year, headings and a row of zeros.
    empty.BuildReport(2030);
    const QStringList e = empty.QuickRep().prepare().pages[0].texts();
    EXPECT_EQ(e.first(), "2030");
    EXPECT_EQ(after(e, "合计：", 14), QStringList(14, ".00"));
}

// ---------------------------------------------------------------- performance of a year

TEST(GradeTotal, PerformanceOfTheYearFromTheSharedFill)
{
    TestDb db;
    seed(db);
    cs::Clock::setToday(QDate(2024, 10, 5));
    TRep_GradeTotal form;
    form.BuildReport(2024);
    const Document doc = form.QuickRep().prepare();
    EXPECT_EQ(doc.pages[0].size, QSizeF(297, 210));
    const QStringList t = doc.pages[0].texts();
    EXPECT_EQ(t.mid(0, 2), QStringList({"2024", "年度销售业绩报表"}));
    EXPECT_EQ(doc.pages[0].findText("2024")->font.pointSize, 18);
    EXPECT_TRUE(t.contains("打印时间：2024-10-05"));
    EXPECT_EQ(after(t, "打印时间：2024-10-05", 10),
              split("销售员 合同数量 合同金额 发货数量 发货金额 到帐总金额 欠款总金额 逾期总金额 运输费用 销售费用"));
    // Shipped quantity of the year under 发货数量; arrears whatever their date.
    EXPECT_EQ(after(t, "张三", 9), split("40.00 200.00 38.00 215.00 60.00 170.00 .00 .00 .00"));
    EXPECT_EQ(after(t, "李四", 9), split(".00 .00 5.00 500.00 .00 .00 .00 .00 .00"));
    // 王五 has no customers, shipments or contracts, so no line is printed for him.
    EXPECT_FALSE(t.contains("王五"));
    EXPECT_EQ(after(t, "报表总计：", 9), split("40.00 200.00 43.00 715.00 60.00 170.00 .00 .00 .00"));
    EXPECT_EQ(after(t, "第", 4), QStringList({"1", "页 共", "1", "页"}));
}

// ---------------------------------------------------------------- two-product comparison

TEST(Comparison, EightInsertsEachYearToItsOwnMonthEnd)
{
    TestDb db;
    seed(db);
    // Each year's block is cut at its own month end: 2024 runs to 29 February and 2023 to 28
    // February, so G17 on 1 March 2023 is left out. That makes 张三's 2023 to-date total G10+G11+G15
    // = 7+6+4 = 17 units, 85.00.
    FillComparison(feb2024());
    // Name, then per block (PM, NM, PY, NY) one num, one amount, two num, two amount, total.
    const QString cols = "Name, PMOneNum, PMOneAmount, PMTwoNum, PMTwoAmount, PMTotal, NMOneNum, NMOneAmount, NMTwoNum, "
                         "NMTwoAmount, NMTotal, PYOneNum, PYOneAmount, PYTwoNum, PYTwoAmount, PYTotal, NYOneNum, "
                         "NYOneAmount, NYTwoNum, NYTwoAmount, NYTotal";
    // rowid keeps the rows in the order they were written. Each row fills only one block of one
    // product, and the report sums them per salesman.
    EXPECT_EQ(rows(db, "SELECT " + cols + " FROM Report_Comparat ORDER BY rowid"),
              QStringList({
                  "张三/10/50/0/0/50/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0",        // product one, this February
                  "李四/0/0/5/500/500/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0",       // product two, this February
                  "张三/0/0/0/0/0/4/20/0/0/20/0/0/0/0/0/0/0/0/0/0",         // product one, February 2023
                  "张三/0/0/0/0/0/0/0/0/0/0/30/140/0/0/140/0/0/0/0/0",      // to 29 February 2024
                  "李四/0/0/0/0/0/0/0/0/0/0/0/0/5/500/500/0/0/0/0/0",
                  "张三/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/17/85/0/0/85",        // to 28 February 2023
              }));

    cs::Clock::setToday(QDate(2024, 3, 10));
    TRep_CompartList form;
    form.SetParams("2024", "2", "阀门", "水泵");
    form.BuildReport();
    const Document doc = form.QuickRep().prepare();
    ASSERT_EQ(doc.pageCount(), 1);
    // The page is 420 by 297, wide enough for twenty number columns.
    EXPECT_EQ(doc.pages[0].size, QSizeF(420, 297));
    const QStringList t = doc.pages[0].texts();
    EXPECT_EQ(t.first(), "销售员产品销售月对照分析报表");
    EXPECT_EQ(doc.pages[0].findText("销售员产品销售月对照分析报表")->font.pointSize, 16);
    EXPECT_TRUE(t.contains("2024年度2月"));
    EXPECT_TRUE(t.contains("打印日期：2024-03-10"));
    // The four heading rows: years, month and to date, products and 合计, quantities and amounts.
    EXPECT_EQ(after(t, "销售员", 2), QStringList({"2023年销售", "2024年销售"}));
    const QString month = "月  份  销  售", toDate = "累  计  销  售";
    EXPECT_EQ(after(t, "2024年销售", 4), QStringList({month, toDate, month, toDate}));
    EXPECT_EQ(after(t, toDate, 12, t.lastIndexOf(month)),
              split("阀门 水泵 合计 阀门 水泵 合计 阀门 水泵 合计 阀门 水泵 合计"));
    EXPECT_EQ(after(t, "合计", 5, t.lastIndexOf("合计") - 1), split("数量 销售金额 数量 销售金额 销售金额"));
    // Last year's month and year to date, then this year's.
    EXPECT_EQ(after(t, "张三", 20), split("4.00 20.00 .00 .00 20.00 17.00 85.00 .00 .00 85.00 "
                                          "10.00 50.00 .00 .00 50.00 30.00 140.00 .00 .00 140.00"));
    // A salesman who sold only product two this month: nothing under product one.
    EXPECT_EQ(after(t, "李四", 20), split(".00 .00 .00 .00 .00 .00 .00 .00 .00 .00 "
                                          ".00 .00 5.00 500.00 500.00 .00 .00 5.00 500.00 500.00"));
    // Adds 张三 and 李四 column by column; for example, the 2024 to-date total is 140 + 500 = 640.
    EXPECT_EQ(after(t, "合计：", 20), split("4.00 20.00 .00 .00 20.00 17.00 85.00 .00 .00 85.00 "
                                            "10.00 50.00 5.00 500.00 550.00 30.00 140.00 5.00 500.00 640.00"));
    // This layout has no page footer, so no text containing "第" appears.
    EXPECT_FALSE(t.contains("第"));   // no page number
}

TEST(Comparison, SameProductTwiceAndNoProduct)
{
    TestDb db;
    seed(db);
    // When the same product is chosen twice, each shipment counts under both columns: 张三's
    // February gives 50 + 50 = 100, and his 2023 to-date total doubles to 170.
    FillComparison(feb2024("阀门", "阀门"));
    EXPECT_EQ(rows(db, "SELECT Name, sum(PMOneAmount), sum(PMTwoAmount), sum(PMTotal), sum(NYTotal) "
                       "FROM Report_Comparat GROUP BY Name"),
              QStringList({"张三/50/50/100/170"}));
    // With no product names, no row matches and the comparison table is left empty.
    FillComparison(feb2024(QString(), QString()));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Report_Comparat").toInt(), 0);

    // Without products the sales comparison still lists every customer with sales or arrears.
    FillMonthComparison(feb2024(QString(), QString()));
    // Every customer still appears, with SendAmount taken over all of 2024, for example 甲公司 145
    // and 乙公司 70.
    EXPECT_EQ(rows(db, "SELECT Name, Title, OneNum, TwoNum, SendAmount FROM Report_MonthColTot ORDER BY Name, Title"),
              QStringList({"张三/乙公司/0/0/70", "张三/甲公司/0/0/145", "李四/丙公司/0/0/500"}));
}

TEST(Comparison, SalesAgainstCollectionsFromLastDecembersSnapshot)
{
    TestDb db;
    seed(db);
    FillMonthComparison(feb2024());
    // PriArr comes only from the 2023-12 snapshot, so the November and 2024 rows are ignored. The
    // expected figures fit NowArr = TolArr − PriArr and Payment = SendAmount − NowArr. For 甲公司:
    // TolArr 100+30 = 130, so NowArr is 30 and Payment is 145 − 30 = 115. For 丙公司: NowArr is 0 −
    // 50 = −50 and Payment is 500 + 50 = 550.
    EXPECT_EQ(rows(db, "SELECT Name, Title, PriArr, OneNum, OneAmount, TwoNum, TwoAmount, SendNum, SendAmount, Payment, "
                       "NowArr, TolArr FROM Report_MonthColTot ORDER BY Name, Title"),
              QStringList({
                  // No arrears last December but owed now: the growth is all of it.
                  "张三/乙公司/0/0/0/0/0/7/70/30/40/40",
                  // Products to the end of February; all sales of the year, March included.
                  "张三/甲公司/100/30/140/0/0/31/145/115/30/130",
                  "李四/丙公司/50/0/0/5/500/5/500/550/-50/0",
              }));
    // Payment and arrears are stored as numbers on every row, never left empty.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Report_MonthCol WHERE Payment IS NULL OR NowArr IS NULL").toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Report_MonthCol").toInt(), 9);

    cs::Clock::setToday(QDate(2024, 3, 10));
    {
        TRep_MonthColOne form;
        form.SetParams("2024", "2", "阀门", "水泵");
        form.BuildReport();
        const Document doc = form.QuickRep().prepare();
        EXPECT_EQ(doc.pages[0].size, QSizeF(420, 297));
        const QStringList t = allTexts(doc);
        EXPECT_EQ(t.first(), "2024年度2月份销售员销售、回款一览表");
        EXPECT_EQ(doc.pages[0].findText(t.first())->font.pointSize, 18);
        EXPECT_TRUE(t.contains("打印时间：2024-03-10"));
        EXPECT_EQ(after(t, "打印时间：2024-03-10", 10),
                  split("销售员 客户名称 上年转欠款 阀门 水泵 销售总数量 销售总金额 到帐金额 当前欠款金额 累计欠款金额"));
        // The eight values are last year's arrears, product one and two amounts, total quantity
        // (three decimals), total amount, received, current arrears and total arrears.
        EXPECT_EQ(after(t, "乙公司", 8), split(".00 .00 .00 7.000 70.00 30.00 40.00 40.00"));
        EXPECT_EQ(after(t, "甲公司", 8), split("100.00 140.00 .00 31.000 145.00 115.00 30.00 130.00"));
        EXPECT_EQ(after(t, "销售员小计：", 8), split("100.00 140.00 .00 38.000 215.00 145.00 70.00 170.00"));
        EXPECT_EQ(after(t, "丙公司", 8), split("50.00 .00 500.00 5.000 500.00 550.00 -50.00 .00"));
        // One subtotal per salesman: 张三 and 李四.
        EXPECT_EQ(t.count("销售员小计："), 2);
        // Column sums over the three customers, for example received 30 + 115 + 550 = 695 and
        // current arrears 40 + 30 − 50 = 20.
        EXPECT_EQ(after(t, "报表合计：", 8), split("150.00 140.00 500.00 43.000 715.00 695.00 20.00 170.00"));
        EXPECT_EQ(t.last(), "页：1");
    }
    {
        TRep_MonthColTwo form;
        form.SetParams("2024", "2", "阀门", "水泵");
        form.BuildReport();
        const QStringList t = allTexts(form.QuickRep().prepare());
        EXPECT_EQ(after(t, "打印时间：2024-03-10", 9),
                  split("销售员 上年转欠款 阀门 水泵 销售总数量 销售总金额 到帐金额 当前欠款金额 累计欠款金额"));
        // The per-salesman form prints the same figures as the customer form's subtotal for 张三,
        // with no customer lines.
        EXPECT_EQ(after(t, "张三", 8), split("100.00 140.00 .00 38.000 215.00 145.00 70.00 170.00"));
        EXPECT_EQ(after(t, "李四", 8), split("50.00 .00 500.00 5.000 500.00 550.00 -50.00 .00"));
        EXPECT_FALSE(t.contains("销售员小计："));
        EXPECT_EQ(after(t, "报表合计：", 8), split("150.00 140.00 500.00 43.000 715.00 695.00 20.00 170.00"));
        EXPECT_EQ(t.last(), "Page 1");
    }
}

TEST(Comparison, AFailingFillLeavesTheWorkTablesAsTheyWere)
{
    TestDb db;
    seed(db);
    FillMonthComparison(feb2024());
    // Dropping a source table makes the next fill fail partway through.
    db.exec("DROP TABLE sale_ReckonCenter;");
    EXPECT_THROW(FillMonthComparison(feb2024("电机", "水泵")), cs::db::DbError);
    // The failing fill must leave both work tables as the earlier 阀门/水泵 fill left them: the same
    // nine rows, and OneAmount still 140 rather than anything from 电机.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Report_MonthCol").toInt(), 9);
    EXPECT_EQ(db.scalar("SELECT total(OneAmount) FROM Report_MonthColTot").toDouble(), 140.0);
    // A year whose year before holds no date is refused before anything is touched.
    EXPECT_THROW(FillComparison({1, 2, "阀门", "水泵"}), std::invalid_argument);
    EXPECT_THROW(FillProductMonth(2024, 13), std::invalid_argument);
}

// ---------------------------------------------------------------- the window

namespace {

// Builds the comparison window through the global pointer the application uses and shows it
// without a modal loop. Messages it raises are captured for checking.
struct Face {
    cs::test::MessageScript messages;
    Face()
    {
        Rep_CompartFace = new TRep_CompartFace;
        Rep_CompartFace->PrepareForm();
        Rep_CompartFace->show();
    }
    ~Face()
    {
        // The pointer can already be null if the window deleted itself, so it is deleted only
        // while still alive.
        if (Rep_CompartFace)
            delete Rep_CompartFace.data();
    }
    template <typename T> T* get(const char* name) { return cs::test::find<T>(Rep_CompartFace, name); }
    void choose(const char* year, const char* month, int one, int two)
    {
        get<QLineEdit>("cy")->setText(year);
        get<QLineEdit>("cm")->setText(month);
        // Index −1 leaves the list with no product chosen.
        get<QComboBox>("ProductOne")->setCurrentIndex(one);
        get<QComboBox>("ProductTwo")->setCurrentIndex(two);
    }
    // Clicks a button and returns the texts of the preview it showed (modally).
    QStringList previewOf(const char* button)
    {
        QStringList texts;
        cs::test::ModalScript modal;
        // Runs when the preview opens modally. It reads the document's texts and rejects the
        // dialog, so the button click can return.
        modal.then([&](QDialog* d) {
            auto* p = qobject_cast<PreviewDialog*>(d);
            EXPECT_NE(p, nullptr);
            if (p)
                texts = allTexts(p->document());
            d->reject();
        });
        get<QPushButton>(button)->click();
        // Exactly one modal window opened, and it was the report preview.
        EXPECT_EQ(modal.shown(), QStringList({"ReportPreview"}));
        return texts;
    }
};

} // namespace

TEST(CompartFace, PresetsAndPrintsBothComparisons)
{
    TestDb db;
    seed(db);
    cs::Clock::setToday(QDate(2024, 3, 10));
    Face f;
    EXPECT_EQ(Rep_CompartFace->windowTitle(), "产品销售对比表分析表");
    EXPECT_EQ(f.get<QLineEdit>("cy")->text(), "2024");
    // Year and month are preset from today's date, 2024-03-10.
    EXPECT_EQ(f.get<QLineEdit>("cm")->text(), "3");
    for (const char* list : {"ProductOne", "ProductTwo"}) {
        auto* c = f.get<QComboBox>(list);
        EXPECT_FALSE(c->isEditable());
        EXPECT_EQ(c->currentIndex(), -1);
        QStringList items;
        for (int i = 0; i < c->count(); ++i)
            items << c->itemText(i);
        // The lists follow sale_ProductOne's codes 001, 002, 003 and start with nothing selected.
        EXPECT_EQ(items, QStringList({"阀门", "水泵", "电机"}));
    }
    EXPECT_FALSE(f.get<QCheckBox>("IncludeCustomer")->isChecked());
    EXPECT_FALSE(f.get<QCheckBox>("Excel")->isChecked());
    EXPECT_EQ(f.get<QPushButton>("ViewIt")->text(), "跨年度销售对比");
    EXPECT_EQ(f.get<QPushButton>("BitBtn1")->text(), "销售、回款对比");

    // The year and month are typed as text, and the products are picked by position: 0 is 阀门, 1 is
    // 水泵.
    f.choose("2024", "2", 0, 1);
    QStringList t = f.previewOf("ViewIt");
    EXPECT_EQ(after(t, "张三", 5), split("4.00 20.00 .00 .00 20.00"));
    EXPECT_TRUE(t.contains("2024年度2月"));
    // The second analysis per salesman, then with the customers.
    t = f.previewOf("BitBtn1");
    // Without the customer box, the per-salesman form is used; its footer reads "Page 1".
    EXPECT_EQ(t.last(), "Page 1");
    EXPECT_EQ(after(t, "李四", 8), split("50.00 .00 500.00 5.000 500.00 550.00 -50.00 .00"));
    f.get<QCheckBox>("IncludeCustomer")->setChecked(true);
    // With the customer box checked, the per-customer form is used, ending in "页：1".
    t = f.previewOf("BitBtn1");
    EXPECT_EQ(t.last(), "页：1");
    EXPECT_TRUE(t.contains("丙公司"));
    EXPECT_TRUE(f.messages.records().empty());
}

TEST(CompartFace, SpreadsheetsAndTheEmptyResultMessage)
{
    TestDb db;
    seed(db);
    cs::Clock::setToday(QDate(2024, 3, 10));
    Face f;
    // With this box checked, the buttons write a workbook instead of opening a preview.
    f.get<QCheckBox>("Excel")->setChecked(true);
    {   // No product chosen: no comparison rows, no workbook.
        SaveAnswer save;
        f.choose("2024", "2", -1, -1);
        f.get<QPushButton>("ViewIt")->click();
        EXPECT_EQ(f.messages.texts(), QStringList({"本时间段无数据可导出。"}));
        // The no-data message comes before any save question, so no file is written.
        EXPECT_EQ(save.asked, 0);
        EXPECT_FALSE(QFile::exists(save.path));
    }
    f.messages.clear();
    {   // Chinese headings in row 1, a salesman per row from row 2.
        SaveAnswer save;
        f.choose("2024", "2", 0, 1);
        f.get<QPushButton>("ViewIt")->click();
        EXPECT_EQ(f.messages.texts(), QStringList{QStringLiteral("已导出到电子表格文件：\n") + QDir::toNativeSeparators(save.path)});
        f.messages.clear();
        const cs::test::XlsxSheet s = cs::test::XlsxSheet::read(save.path);
        ASSERT_TRUE(s.ok) << s.error.toStdString();
        EXPECT_EQ(s.text(0, 0), "销售员");
        EXPECT_EQ(s.text(0, 1), "上年月份产品一数量");
        EXPECT_EQ(s.text(1, 0), "张三");
        EXPECT_EQ(s.text(2, 0), "李四");
        // Row 1, column 2 holds last year's February amount for 张三 as a number, not text: 4 × 5 =
        // 20.
        EXPECT_EQ(s.cell(1, 2)->type, cs::test::XlsxCell::Number);
        EXPECT_DOUBLE_EQ(s.cell(1, 2)->number(), 20);     // last year's month, product one
        // Rows are counted from 0: the heading row, then 张三 and 李四.
        EXPECT_EQ(s.lastRow(), 2);
    }
    {   // The sales comparison with customers.
        SaveAnswer save;
        f.get<QCheckBox>("IncludeCustomer")->setChecked(true);
        f.get<QPushButton>("BitBtn1")->click();
        EXPECT_EQ(f.messages.texts(), QStringList{QStringLiteral("已导出到电子表格文件：\n") + QDir::toNativeSeparators(save.path)});
        f.messages.clear();
        const cs::test::XlsxSheet s = cs::test::XlsxSheet::read(save.path);
        ASSERT_TRUE(s.ok) << s.error.toStdString();
        EXPECT_EQ(s.rowTexts(0).join(' ').count("客户名称"), 1);
        EXPECT_EQ(s.text(0, 1), "客户名称");
        EXPECT_EQ(s.text(3, 1), "丙公司");
        // The heading row is followed by three customers; 丙公司, under 李四, comes last.
        EXPECT_EQ(s.lastRow(), 3);
    }
    {   // Per salesman.
        SaveAnswer save;
        f.get<QCheckBox>("IncludeCustomer")->setChecked(false);
        f.get<QPushButton>("BitBtn1")->click();
        EXPECT_EQ(f.messages.texts(), QStringList{QStringLiteral("已导出到电子表格文件：\n") + QDir::toNativeSeparators(save.path)});
        f.messages.clear();
        const cs::test::XlsxSheet s = cs::test::XlsxSheet::read(save.path);
        ASSERT_TRUE(s.ok) << s.error.toStdString();
        EXPECT_EQ(s.text(0, 1), "上年转欠款");
        EXPECT_EQ(s.text(2, 0), "李四");
        EXPECT_EQ(s.lastRow(), 2);
    }
    EXPECT_TRUE(f.messages.records().empty());
}

TEST(CompartFace, AYearOrMonthThatFormsNoDateTouchesNothing)
{
    TestDb db;
    seed(db);
    // These rows mark the work tables; they survive only if bad input is refused before any fill
    // clears the tables.
    db.exec("INSERT INTO Report_Comparat (Name) VALUES ('旧行'); INSERT INTO Report_MonthCol (Name) VALUES ('旧行');");
    Face f;
    // The bad inputs are a month past 12, an empty month, an empty year, year 1 and month 0.
    const char* bad[][2] = {{"2024", "13"}, {"2024", ""}, {"", "2"}, {"1", "2"}, {"2024", "0"}};
    for (const auto& b : bad) {
        SCOPED_TRACE(std::string(b[0]) + "/" + b[1]);
        f.choose(b[0], b[1], 0, 1);
        for (const char* button : {"ViewIt", "BitBtn1"}) {
            f.messages.clear();
            // Records any modal window, so the check below proves that neither a preview nor a
            // save question appeared.
            cs::test::ModalScript none;
            f.get<QPushButton>(button)->click();
            EXPECT_EQ(f.messages.texts(), QStringList({"请输入正确的年或者月"}));
            EXPECT_TRUE(none.shown().isEmpty());
        }
    }
    EXPECT_EQ(rows(db, "SELECT Name FROM Report_Comparat"), QStringList({"旧行"}));
    EXPECT_EQ(rows(db, "SELECT Name FROM Report_MonthCol"), QStringList({"旧行"}));
}

// ---------------------------------------------------------------- the board

namespace {

// The first two runs of each preview the board shows ("2024|年度销售业绩报表").
struct PreviewTitles {
    QStringList shown;
    PreviewTitles()
    {
        // Called with each preview the board opens. It records the page's first two texts, joined
        // by '|', and lets the preview continue.
        PreviewDialog::setWaitingDriver(
            [this](PreviewDialog* d) { shown << d->document().pages[0].texts().mid(0, 2).join('|'); });
    }
    ~PreviewTitles() { PreviewDialog::setWaitingDriver({}); }
};

QPushButton* boardButton(const char* name) { return cs::test::find<QPushButton>(Report_Main, name); }

} // namespace

TEST(ReportBoardAnalyses, ButtonsEnabledAndStartingTheirReports)
{
    TestDb db;
    seed(db);
    // The board's year and month come from today, so the month report covers September 2024.
    cs::Clock::setToday(QDate(2024, 9, 20));
    cs::test::MessageScript messages;
    cs::test::Board b;
    PreviewTitles previews;
    for (const char* name : {"ProductYear", "ProductMonth", "GradeTotal", "Button2"})
        EXPECT_TRUE(boardButton(name)->isEnabled()) << name;
    b.click("GradeTotal");
    b.click("ProductYear");
    b.click("ProductMonth");
    EXPECT_EQ(previews.shown, QStringList({"2024|年度销售业绩报表", "2024|年度产品销售报表", "2024年9月|产品销售报表"}));
    // Only G09, on 30 September, falls in week 6.
    EXPECT_EQ(db.scalar("SELECT total(Num6) FROM Report_ProductMonth").toDouble(), 4.0);

    cs::test::ModalScript modal;
    modal.then([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "产品销售对比表分析表");
        EXPECT_EQ(cs::test::find<QLineEdit>(d, "cm")->text(), "9");
        EXPECT_EQ(cs::test::find<QComboBox>(d, "ProductOne")->count(), 3);
        // Escape closes the dialog, ending its modal loop.
        QTest::keyClick(d, Qt::Key_Escape);   // the exit button's key
    });
    b.click("Button2");
    EXPECT_EQ(modal.shown(), QStringList({"TRep_CompartFace"}));
    // Lets pending deferred deletions run, after which the window's global pointer is cleared.
    cs::test::settle();
    EXPECT_TRUE(Rep_CompartFace.isNull());
    EXPECT_TRUE(messages.records().empty());
}

TEST(ReportBoardAnalyses, EmptyEditsDoNothingAndABadMonthIsRefusedFirst)
{
    TestDb db;
    seed(db);
    db.exec("INSERT INTO Report_ProductMonth (ProductName) VALUES ('旧行');"
            "INSERT INTO Report_ProductYear (ProductName) VALUES ('旧行');");
    cs::test::MessageScript messages;
    cs::test::Board b;
    PreviewTitles previews;
    // An empty year makes all three report buttons do nothing: no message and no preview.
    b.edit("Edit_Cy")->clear();
    for (const char* name : {"GradeTotal", "ProductYear", "ProductMonth"})
        b.click(name);
    b.edit("Edit_Cy")->setText("2024");
    b.edit("Edit_CM")->clear();
    b.click("ProductMonth");
    EXPECT_TRUE(messages.records().empty());
    EXPECT_TRUE(previews.shown.isEmpty());

    // Month 13 and year 0 are rejected with a message before any fill, so each click below adds
    // one message.
    b.edit("Edit_CM")->setText("13");
    b.click("ProductMonth");
    b.edit("Edit_Cy")->setText("0");
    b.click("ProductYear");
    EXPECT_EQ(messages.texts(), QStringList({"请输入正确的年或者月", "请输入正确的年或者月"}));
    EXPECT_TRUE(previews.shown.isEmpty());
    // The marker rows prove that neither work table was cleared by the refused clicks.
    EXPECT_EQ(rows(db, "SELECT ProductName FROM Report_ProductMonth"), QStringList({"旧行"}));
    EXPECT_EQ(rows(db, "SELECT ProductName FROM Report_ProductYear"), QStringList({"旧行"}));
}

/*
 * Tests for the year analysis, the month analysis and the salesman/customer monthly performance
 * report. Each test seeds its own database with small helpers, runs a fill such as
 * FillYearAnalysis, FillMonthAnalysis or FillMonthAnalyze, then checks the work tables before
 * building the report form. It then reads the prepared document back as text runs, or inspects the
 * form's chart. The board tests drive the report board through its buttons and check the preview
 * guards, input refusals and rollback on a failing fill. cs::Clock::setToday fixes "today"
 * wherever a print time or due dates matter.
 */
#include "support/ChartTexts.h"
#include "support/TestSupport.h"
#include "reports/BoardHarness.h"
#include "platform/XlsxReader.h"
#include "platform/db/Clock.h"
#include "platform/report/Chart.h"
#include "platform/report/Drawing.h"
#include "platform/report/Preview.h"
#include "platform/sheet/SavePath.h"
#include "reports/MonthCollection.h"
#include "reports/Report_MainBoard.h"
#include "reports/YearMonthAnalysis.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QValueAxis>

using namespace cs::reports;
using cs::report::Document;
using cs::report::PreviewDialog;
using cs::test::Board;
using cs::test::TestDb;
using cs::test::after;
using cs::test::allTexts;

namespace {

// Salesman S3 is kept without customers so the grouped reports must still show a salesman who has
// nothing to list.
void seedPeople(const TestDb& db)
{
    // 王五 has no customers.
    db.exec("INSERT INTO sale_Company (Name) VALUES ('澄穗机械');"
            "INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', '张三'), ('S2', '李四'), ('S3', '王五');"
            "INSERT INTO sale_Customer (CustomerID, SalesID, Title) VALUES"
            " ('C1', 'S1', '甲公司'), ('C2', 'S1', '乙公司'), ('C3', 'S2', '丙公司');");
}

// Adds one shipped line worth num × price on date; invoiced goes to InvoiceNum, so num minus
// invoiced is the quantity not yet invoiced.
void line(const TestDb& db, const char* consig, const char* cust, const char* name, double num, double price,
          const char* date, double invoiced = 0)
{
    // The three-argument arg fills %1 to %3 at once, and each single arg after it replaces the
    // lowest marker left. The chained calls must therefore keep the column order.
    db.exec(QStringLiteral("INSERT INTO sale_ConsignmentList (ConsigID, CustomerID, Name, Num, Price, RecordDate,"
                           " InvoiceNum) VALUES ('%1', '%2', '%3', %4, %5, '%6', %7)")
                .arg(consig, cust, QString::fromUtf8(name))
                .arg(num)
                .arg(price)
                .arg(date)
                .arg(invoiced));
}

// Adds one receipt for a customer on a date; the date may carry a time of day, as the month tests
// use.
void payment(const TestDb& db, const char* cust, double amount, const char* date)
{
    db.exec(QStringLiteral("INSERT INTO sale_Payment (CustomerID, Amount, RecordDate) VALUES ('%1', %2, '%3')")
                .arg(cust)
                .arg(amount)
                .arg(date));
}

// Three years of shipments: 2024 (leap February, no March), 2023 (a zero-amount April), 2022.
void seedYears(const TestDb& db)
{
    seedPeople(db);
    line(db, "F1", "C1", "产品A", 10, 100, "2024-01-10");
    line(db, "F2", "C2", "产品B", 5, 200, "2024-02-29");
    line(db, "F3", "C1", "产品A", 1, 500, "2024-04-05");
    line(db, "E1", "C1", "产品A", 8, 100, "2023-01-20");
    line(db, "E2", "C1", "产品A", 4, 100, "2023-03-15");
    line(db, "E3", "C1", "产品C", 3, 0, "2023-04-01");
    line(db, "D1", "C1", "产品A", 6, 100, "2022-01-05");
    line(db, "X1", "C1", "产品A", 9, 100, "2025-01-01");   // the year after: never counted
    payment(db, "C1", 500, "2024-01-15");
    payment(db, "C2", 250, "2024-02-29");
    payment(db, "C1", 100, "2024-03-10");
    payment(db, "C1", 999, "2023-12-31");
    // The two customers' receivables add up to 1,000 in total: 300 is not overdue, 700 is overdue,
    // 200 of it past 30 days and 500 past 120 days.
    db.exec("INSERT INTO sale_ReckonCenter (CustomerID, ConsigID, SendDate, Arrearage, OverDueNo, OverDue,"
            " OverDue30, OverDueUp) VALUES ('C1', 'F1', '2024-01-10', 500, 300, 200, 200, 0),"
            " ('C2', 'InitC2', '2023-12-31', 500, 0, 500, 0, 500);");
}

// Finds a line series by its name and returns its points, with its colour if asked. When no series
// has that name it records a non-fatal failure and returns an empty list, so the caller's
// comparison fails too.
QList<QPointF> points(QChart* chart, const QString& name, QColor* color = nullptr)
{
    for (QAbstractSeries* s : chart->series())
        if (s->name() == name) {
            auto* l = qobject_cast<QLineSeries*>(s);
            if (color)
                *color = l->color();
            return l->points();
        }
    ADD_FAILURE() << "no series " << name.toStdString();
    return {};
}


} // namespace

// The numbers come from seedYears. In 2024 the sales are 1,000 in January, 1,000 in February and
// 500 in April, against 800, 400 and 0 in 2023 and 600 in 2022. Receipts in 2024 are 500, 250 and
// 100.
TEST(YearAnalysis, WorkTablesLinesRatesAndReceivables)
{
    TestDb db;
    seedYears(db);
    cs::Clock::setToday(QDate(2024, 6, 30));
    // Today is set to the end of June, so only the year's number is passed on and the fill picks
    // its own dates.
    FillYearAnalysis(2024);
    // Lists one table column as "month:value" in insertion order, so the checks also see which
    // months got a row and in what order.
    auto rows = [&](const char* table, const char* col) {
        QStringList out;
        cs::db::Query q(QStringLiteral("SELECT cm, %1 FROM %2 ORDER BY rowid").arg(col, table));
        q.exec();
        while (q.next())
            out << QStringLiteral("%1:%2").arg(q.value(0).toInt()).arg(q.value(1).toDouble());
        return out;
    };
    // Only months that had shipments get a row: 2024 has no March, and 2023's zero-amount April
    // still counts as a row.
    EXPECT_EQ(rows("Temp_RepYear1", "YearNow"), QStringList({"1:1000", "2:1000", "4:500"}));
    EXPECT_EQ(rows("Temp_RepYear2", "YearLast"), QStringList({"1:800", "3:400", "4:0"}));
    EXPECT_EQ(rows("Temp_RepYear3", "YearPri"), QStringList({"1:600"}));
    EXPECT_EQ(rows("Temp_RepYear4", "YearPayment"), QStringList({"1:500", "2:250", "3:100"}));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Temp_RepMonth").toInt(), 2);

    TRep_Year form;
    form.SetParams(companyName(), "2024");
    form.BuildReport();
    const Document doc = form.QuickRep().prepare();
    ASSERT_EQ(doc.pageCount(), 1);
    // The sheet is 297 by 210, which is landscape A4 in millimetres.
    EXPECT_EQ(doc.pages[0].size, QSizeF(297, 210));
    const QStringList t = allTexts(doc);
    EXPECT_TRUE(t.contains("2024"));
    EXPECT_TRUE(t.contains("年度 综合报表"));
    EXPECT_TRUE(t.contains("公司名称：澄穗机械"));
    for (const char* h : {"月份", "本年销售金额", "去年销售金额", "涨幅", "前年销售金额", "本年资金回笼", "资金回笼率"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(h))) << h;
    // January grows 25 % over 800; February had no sales a year earlier and April a zero sum:
    // their growth prints nothing. April's collection rate has no receipts to show.
    const qsizetype from = t.indexOf("资金回笼率") + 1;
    // The monthly lines lie between the last column heading and the year-total label.
    QStringList lines = t.mid(from, t.indexOf("全年合计：") - from);
    // Blank cells print as empty runs, so removing them leaves only the figures that appear.
    lines.removeAll(QString());
    // January: (1000 − 800) / 800 = 25 % growth, and 500 / 1000 = 50 % collected. February: 250 /
    // 1000 = 25 %. April's zero from last year prints ".00".
    EXPECT_EQ(lines, QStringList({"1", "1,000.00", "800.00", "25%", "600.00", "500.00", "50%",
                                  "2", "1,000.00", "250.00", "25%",
                                  "4", "500.00", ".00"}));
    // Totals run only over this year's lines. Last year is 800 + 0 = 800, so March's 400 is left
    // out, and receipts are 500 + 250 = 750. Growth is (2500 − 800) / 800 = 212.5 %, and the rate
    // is 750 / 2500 = 30 %.
    EXPECT_EQ(after(t, "全年合计：", 6),
              QStringList({"2,500.00", "800.00", "600.00", "750.00", "212.5%", "30%"}));
    // The receivables block, opening balances included.
    EXPECT_EQ(after(t, "本年应收帐款分析：", 3), QStringList({"应收帐款：", "1,000.00", "其中未逾期："}));
    // Each share is taken of the 1,000 total: 300 is 30 %, 700 is 70 %, 200 is 20 % and 500 is 50
    // %.
    EXPECT_EQ(after(t, "其中未逾期：", 2), QStringList({"300.00", "占30%"}));
    EXPECT_EQ(after(t, "逾期：", 2), QStringList({"700.00", "占70%"}));
    EXPECT_EQ(after(t, "逾期30天：", 2), QStringList({"200.00", "占20%"}));
    EXPECT_EQ(after(t, "逾期过120天：", 2), QStringList({"500.00", "占50%"}));
    // On a shorter sheet the lines run onto a second page: the block prints there too, and the
    // column headings of that page stand below it.
    form.QuickRep().setPageHeight(130);
    // With a 130 high page the same lines need two pages, which is how the block and the headings
    // are tested on a later page.
    const Document two = form.QuickRep().prepare();
    ASSERT_EQ(two.pageCount(), 2);
    for (const auto& page : two.pages) {
        const auto* block = page.findText("逾期过120天：");
        ASSERT_TRUE(block);
        EXPECT_TRUE(page.findText("占50%"));
        if (&page == &two.pages[1]) {
            const auto* heading = page.findText("本年销售金额");
            ASSERT_TRUE(heading);
            EXPECT_GE(heading->rect.top(), block->rect.bottom());
        }
    }

    // The chart: four series with their colours; March is plotted for last year and receipts.
    QChart* chart = form.chart();
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->title(), "年度销售形势分析");
    EXPECT_EQ(chart->series().size(), 4);
    QColor c;
    // The chart reads the work tables directly, not the printed lines. So last year's March 400
    // and this year's March receipt of 100 are plotted even though 2024 has no March line.
    EXPECT_EQ(points(chart, "本年销售形势", &c), QList<QPointF>({{1, 1000}, {2, 1000}, {4, 500}}));
    EXPECT_EQ(c, QColor(255, 0, 0));
    EXPECT_EQ(points(chart, "去年销售形势", &c), QList<QPointF>({{1, 800}, {3, 400}, {4, 0}}));
    EXPECT_EQ(c, QColor(0, 0, 255));
    EXPECT_EQ(points(chart, "前年销售形势", &c), QList<QPointF>({{1, 600}}));
    EXPECT_EQ(c, QColor(0, 128, 0));
    EXPECT_EQ(points(chart, "本年资金回笼", &c), QList<QPointF>({{1, 500}, {2, 250}, {3, 100}}));
    EXPECT_EQ(c, QColor(0, 0, 0));
    // The months run on the axis that keeps January and December inside the plot.
    auto* months = qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).value(0));
    // Keeping the axis at least from 0.5 to 12.5 leaves half a month of room on each side of
    // months 1 and 12.
    ASSERT_TRUE(months);
    EXPECT_LE(months->min(), 0.5);
    EXPECT_GE(months->max(), 12.5);
    bool drawn = false;
    for (const auto& p : doc.pages[0].items)
        drawn = drawn || p.picture;
    EXPECT_TRUE(drawn);
}

TEST(YearAnalysis, AYearWithoutShipmentsStillDrawsTheOtherSeries)
{
    TestDb db;
    seedYears(db);
    db.exec("DELETE FROM sale_ReckonCenter");
    FillYearAnalysis(2025);   // X1 only: 900 in January; a year earlier is 2024
    // This 2026 fill replaces the 2025 one. For 2026 the year before is 2025, with 900 from X1,
    // and the year before that is 2024.
    FillYearAnalysis(2026);
    TRep_Year form;
    form.SetParams(QString(), "2026");
    form.BuildReport();
    // 2026 itself has no shipments, so the list has no rows while the other series are still
    // drawn.
    EXPECT_EQ(form.Query_List().rowCount(), 0);
    const QStringList t = allTexts(form.QuickRep().prepare());
    // With no lines, each of the four money totals prints ".00".
    EXPECT_EQ(after(t, "全年合计：", 4), QStringList({".00", ".00", ".00", ".00"}));
    EXPECT_EQ(points(form.chart(), "去年销售形势"), QList<QPointF>({{1, 900}}));
    EXPECT_EQ(points(form.chart(), "前年销售形势"), QList<QPointF>({{1, 1000}, {2, 1000}, {4, 500}}));
    // Last year's one month is printed as a round mark of its blue with a dark rim, not a dot
    // (the legend's swatch is square).
    const Document doc = form.QuickRep().prepare();
    // An ellipse is built from curve elements, so a path that has any curve counts as round, and
    // the square legend swatch does not.
    auto round = [](const QPainterPath& path) {
        for (int i = 0; i < path.elementCount(); ++i)
            if (path.elementAt(i).type == QPainterPath::CurveToElement)
                return true;
        return false;
    };
    int marks = 0;
    for (const auto& item : doc.pages[0].items) {
        if (!item.picture)
            continue;
        // A step counts as the mark only if it is a round path with a solid blue fill and a dark
        // outline. Its mapped width plus pen width must also reach the point mark size, within
        // half a unit.
        for (const cs::report::DrawStep& s : item.picture->steps)
            marks += s.kind == cs::report::DrawStep::Path && round(s.path) && s.brushStyle == Qt::SolidPattern
                && QColor(s.brushColor) == QColor(0, 0, 255) && s.penStyle != Qt::NoPen
                && QColor(s.penColor).lightness() < 80
                && s.transform.mapRect(s.path.boundingRect()).width() + s.penWidth >= cs::report::kPointMarkSize - 0.5;
    }
    // Exactly one step matches, which is last year's single January point.
    EXPECT_EQ(marks, 1);
    // No receivables: the shares have nothing to divide by and print nothing.
    for (const QString& run : t)
        EXPECT_FALSE(run.startsWith("占")) << run.toStdString();
}

// A month is its year and month: a date stored with a time on the last day counts, and December
// of 9999 has its last day too.
TEST(MonthAnalysis, AMonthHoldsEveryDateOfItsYearAndMonthATimeIncluded)
{
    TestDb db;
    seedPeople(db);
    // Each date has a time on the last day of December, and 9999 is the last year that has a
    // December, so the month's end is tested at the edge of the calendar.
    line(db, "T1", "C1", "产品A", 1, 100, "2023-12-31 18:30");
    line(db, "T2", "C1", "产品A", 2, 100, "2024-12-31 23:59");
    line(db, "T3", "C1", "产品B", 1, 50, "9999-12-31 08:00");
    line(db, "T4", "C1", "产品B", 1, 70, "9999-12-31");
    payment(db, "C1", 40, "2024-12-31 10:00");
    payment(db, "C1", 30, "2023-12-31 10:00");
    payment(db, "C1", 5, "9999-12-31");
    // Reads rowid 1 for the month's quantity and amount and rowid 2 for its receipts. For 2024
    // that gives "2 200 40", because T2 is 2 × 100 and the receipt is 40.
    auto monthRows = [&] {
        return QStringLiteral("%1 %2 %3").arg(db.scalar("SELECT Num FROM Temp_RepMonth WHERE rowid = 1").toDouble())
            .arg(db.scalar("SELECT Amount FROM Temp_RepMonth WHERE rowid = 1").toDouble())
            .arg(db.scalar("SELECT Payment FROM Temp_RepMonth WHERE rowid = 2").toDouble());
    };
    // SQLite joins the month and a real value as text, so 200 reads "12:200.0". The query takes
    // the first row returned.
    auto yearRow = [&](const char* table, const char* col) {
        return db.scalar(QStringLiteral("SELECT cm || ':' || %1 FROM %2").arg(col, table)).toString();
    };
    const struct {
        int year;
        const char* month;      // Num, Amount, Payment of December
        const char* shipped;    // December in the year's work tables
        const char* received;
    } cases[] = {
        {2024, "2 200 40", "12:200.0", "12:40.0"},
        {9999, "2 120 5", "12:120.0", "12:5.0"},
    };
    // Each year's fills replace the work tables left by the year before. For 9999 the quantity is
    // 2 and the amount is 50 + 70 = 120, whether or not the date has a time.
    for (const auto& c : cases) {
        FillMonthAnalysis(c.year, 12);
        EXPECT_EQ(monthRows(), c.month) << c.year;
        FillYearAnalysis(c.year);
        EXPECT_EQ(yearRow("Temp_RepYear1", "YearNow"), c.shipped) << c.year;
        EXPECT_EQ(yearRow("Temp_RepYear4", "YearPayment"), c.received) << c.year;
    }
    // The month is refilled for 2024 because the loop left 9999 in the work table.
    FillMonthAnalysis(2024, 12);
    TRep_Month form;
    form.SetParams(companyName(), "2024", "12");
    form.BuildReport();
    // The year to December 2024 holds only T2, 2 × 100 = 200. T1 belongs to 2023.
    EXPECT_EQ(form.labelText("Lb_btAmount"), "200.00");
    // The same month and the year to it, one year earlier, each with its last day's time.
    EXPECT_EQ(form.labelText("Lb_QBAmount"), "100.00");
    EXPECT_EQ(form.labelText("Lb_QLAmount"), "100.00");
    EXPECT_EQ(form.labelText("Lb_QAmount"), "30.00");
}

TEST(MonthAnalysis, BestSellersYearToDateLastYearAndRates)
{
    TestDb db;
    seedPeople(db);
    // February 2024: eleven products, the tenth and eleventh tied at 200.
    for (int k = 1; k <= 11; ++k) {
        // Products 1 to 9 cost 1100 down to 300 in steps of 100, and products 10 and 11 cost 200
        // each. The total is (1100 + 300) × 9 / 2 + 400 = 6,700.
        const double price = k <= 9 ? 1200 - 100 * k : 200;
        // Days 02 to 20 are even dates, and the eleventh product falls on the 29th, the leap day.
        const QString day = QStringLiteral("2024-02-%1").arg(k == 11 ? 29 : k * 2, 2, 10, QChar('0'));
        line(db, "M", "C1", QStringLiteral("P%1").arg(k, 2, 10, QChar('0')).toUtf8().constData(), 1, price,
             day.toUtf8().constData());
    }
    // A January line: 2 × 50 = 100 is added to the year to date, which gives 6,800, while February
    // stays at 6,700.
    line(db, "J", "C1", "P01", 2, 50, "2024-01-31");
    // Sales a year earlier: February 2023 is 4 × 250 = 1,000, and with January's 500 the year to
    // that month is 5 units and 1,500.
    line(db, "L", "C2", "P01", 4, 250, "2023-02-28");
    line(db, "K", "C2", "P01", 1, 500, "2023-01-02");
    payment(db, "C1", 3350, "2024-02-10");
    payment(db, "C1", 250, "2023-02-11");
    payment(db, "C1", 80, "2023-03-05");
    cs::Clock::setToday(QDate(2024, 3, 9));

    // The fill leaves two rows: rowid 1 holds the month's sales and rowid 2 its receipts.
    FillMonthAnalysis(2024, 2);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Temp_RepMonth").toInt(), 2);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Amount FROM Temp_RepMonth WHERE rowid = 1").toDouble(), 6700);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Payment FROM Temp_RepMonth WHERE rowid = 2").toDouble(), 3350);

    {
        TRep_Month form;
        form.SetParams(companyName(), "2024", "2");
        form.BuildReport();
        const Document doc = form.QuickRep().prepare();
        ASSERT_EQ(doc.pageCount(), 1);
        EXPECT_EQ(doc.pages[0].size, QSizeF(297, 210));
        // Each share is taken of 6,700: 1,100 is 16.4 %, 300 is 4.5 % and 200 is 2.99 %, printed
        // as 16 %, 4 % and 3 %.
        EXPECT_EQ(form.labelText("Lb_p1"), "1、P01  1,100.00  占16%");
        EXPECT_EQ(form.labelText("Lb_p9"), "9、P09  300.00  占4%");
        EXPECT_EQ(form.labelText("Lb_p10"), "10、P10  200.00  占3%");
        // Only ten products are listed, so P11, tied with P10 at 200, is left out.
        EXPECT_FALSE(allTexts(doc).join('|').contains("P11"));
        EXPECT_EQ(form.labelText("Lb_Num"), "11.00");
        EXPECT_EQ(form.labelText("Lb_Amount"), "6,700.00");
        // Quantity for the year to date: 11 in February plus 2 in January makes 13.
        EXPECT_EQ(form.labelText("Lb_Btnum"), "13.00");
        EXPECT_EQ(form.labelText("Lb_btAmount"), "6,800.00");
        EXPECT_EQ(form.labelText("Lb_QBNum"), "4.00");
        EXPECT_EQ(form.labelText("Lb_QBAmount"), "1,000.00");
        EXPECT_EQ(form.labelText("Lb_QLNum"), "5.00");
        EXPECT_EQ(form.labelText("Lb_QLAmount"), "1,500.00");
        // Receipts of 3,350 against sales of 6,700 make 50 %.
        EXPECT_EQ(form.labelText("Lb_Rate"), "50%");
        EXPECT_EQ(form.labelText("Lb_QAmount"), "250.00");
        EXPECT_EQ(form.labelText("Lb_Al"), "25");
        EXPECT_EQ(form.labelText("Lb_Name"), "公司名称：澄穗机械");
        const QStringList t = allTexts(doc);
        for (const char* s : {"一、本月产品销售：", "二、去年同期销售：", "三、产品销售明细：", "四、资金回笼情况：",
                              "五、应收帐款分析：", "月 综合报表", "打印时间：2024-03-09"})
            EXPECT_TRUE(t.join('|').contains(QString::fromUtf8(s))) << s;

        QChart* chart = form.chart();
        ASSERT_TRUE(chart);
        EXPECT_EQ(chart->title(), "月销售综合图示");
        EXPECT_FALSE(chart->legend()->isVisible());
        // The first series is a bar series with ten sets, one for each figure the chart shows. The
        // series' own labels are off because the figures are drawn apart.
        auto* bars = qobject_cast<QBarSeries*>(chart->series().value(0));
        ASSERT_TRUE(bars);
        // Each bar's figure as the grids show it, in place of the series' own labels.
        EXPECT_FALSE(bars->isLabelsVisible());
        const QStringList names = {"销售金额", "到帐金额", "欠款", "未逾期", "逾期", "逾期30天",
                                   "逾期60天", "逾期90天", "逾期120天", "超过120天"};
        const QList<QColor> colors = {QColor(255, 0, 0), QColor(0, 128, 0), QColor(255, 255, 0), QColor(0, 0, 255),
                                      QColor(128, 128, 128), QColor(255, 0, 255), QColor(0, 128, 128),
                                      QColor(0, 0, 128), QColor(128, 0, 0), QColor(0, 255, 0)};
        // The sets follow the fixed order of names and colours above, and each set's first value
        // is read for the month.
        ASSERT_EQ(bars->barSets().size(), 10);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(bars->barSets()[i]->label(), names[i]);
            EXPECT_EQ(bars->barSets()[i]->color(), colors[i]);
        }
        EXPECT_DOUBLE_EQ(bars->barSets()[0]->at(0), 6700);
        EXPECT_DOUBLE_EQ(bars->barSets()[1]->at(0), 3350);
    }

    // March: no shipments, so no lines and no rates; a year earlier only a receipt, so last
    // year's rate keeps its preset rather than dividing by 0.01.
    FillMonthAnalysis(2024, 3);
    TRep_Month form;
    form.SetParams(QString(), "2024", "3");
    form.BuildReport();
    // With no shipments, all ten product labels are empty.
    for (int k = 1; k <= 10; ++k)
        EXPECT_EQ(form.labelText(QStringLiteral("Lb_p%1").arg(k)), "");
    EXPECT_EQ(form.labelText("Lb_Amount"), ".00");
    EXPECT_EQ(form.labelText("Lb_Rate"), "");
    // The year to March still holds January and February, 100 + 6,700.
    EXPECT_EQ(form.labelText("Lb_btAmount"), "6,800.00");
    // March 2023 had no shipments, and this prints "0.00", not ".00".
    EXPECT_EQ(form.labelText("Lb_QBAmount"), "0.00");
    // Only the receipt of 2023-03-05 falls in March a year earlier.
    EXPECT_EQ(form.labelText("Lb_QAmount"), "80.00");
    EXPECT_EQ(form.labelText("Lb_Al"), "00");
    EXPECT_EQ(form.labelText("Ag_OverDueNoRate"), "");
}

TEST(MonthAnalysis, BoardGuardsASecondClickAndChecksTheYearFirst)
{
    TestDb db;
    seedYears(db);
    cs::Clock::setToday(QDate(2024, 2, 29));
    cs::test::MessageScript messages;
    Board b;
    // The year field is set before any click. The month field is left as the board sets it.
    b.edit("Edit_Cy")->setText("2024");
    QStringList shown;
    int nested = 0;
    // The driver runs while a preview is waiting. Each call records the first two text runs, which
    // are the title of the shown report.
    PreviewDialog::setWaitingDriver([&](PreviewDialog* d) {
        shown << d->document().pages[0].texts().mid(0, 2).join("");
        // The first call is the year preview and the second is the month preview opened from
        // inside it.
        if (nested++ == 0) {
            // While the year's preview is open: its button does nothing, not even to the work
            // tables; the month analysis still runs.
            b.edit("Edit_Cy")->setText("2023");
            b.click("BitBtn1");
            // Still three rows from the 2024 fill (months 1, 2 and 4), so the click with 2023 did
            // not refill the work tables.
            EXPECT_EQ(db.scalar("SELECT count(*) FROM Temp_RepYear1").toInt(), 3);
            EXPECT_TRUE(Rep_Year);
            b.edit("Edit_Cy")->setText("2024");
            b.click("BitBtn2");
        } else {
            EXPECT_TRUE(Rep_Month);
            b.click("BitBtn2");   // ignored while its own preview waits
        }
    });
    b.click("BitBtn1");
    // Both previews were shown, one inside the other, and both forms are gone once they close.
    EXPECT_EQ(shown, QStringList({"2024年度 综合报表", "2024年"}));
    EXPECT_FALSE(Rep_Year);
    EXPECT_FALSE(Rep_Month);
    EXPECT_TRUE(messages.records().empty());

    // A year that is no year is refused before any work table is emptied.
    PreviewDialog::setWaitingDriver([&](PreviewDialog*) { ADD_FAILURE() << "no preview expected"; });
    // Each of the three bad years is tried on both buttons, which gives six warnings. Month 13
    // below makes seven.
    for (const char* year : {"", "0", "12345"}) {
        b.edit("Edit_Cy")->setText(year);
        b.click("BitBtn1");
        b.click("BitBtn2");
    }
    b.edit("Edit_Cy")->setText("2024");
    b.edit("Edit_CM")->setText("13");
    b.click("BitBtn2");
    EXPECT_EQ(messages.records().size(), 7u);
    EXPECT_EQ(messages.last(), "请输入正确的年或者月");
    // The counts are those left by the successful fills above, so no refused click emptied a work
    // table.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Temp_RepYear1").toInt(), 3);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Temp_RepMonth").toInt(), 4);

    // A failing fill leaves the work tables as they were and the button usable.
    db.exec("DROP TABLE sale_Payment");
    // The year fill reads sale_Payment, and that table is now gone, so the fill fails partway.
    messages.clear();
    b.click("BitBtn1");
    ASSERT_EQ(messages.records().size(), 1u);
    EXPECT_EQ(messages.records()[0].kind, cs::ui::MsgKind::Critical);
    // After the critical message, the year table still has its three rows, so the failed fill
    // changed nothing.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Temp_RepYear1").toInt(), 3);
    EXPECT_FALSE(Rep_Year);
}

namespace {

// One month of invoices, receipts, settlements and receivables for the performance report.
void seedMonth(const TestDb& db)
{
    // All the invoices, settlements and receivables are dated around February 2024, the month the
    // performance report is run for.
    seedPeople(db);
    db.exec("INSERT INTO sale_Consignment (ConsigID, CustomerID, RecordDate) VALUES"
            " ('G1', 'C1', '2024-01-20'), ('G2', 'C1', '2024-02-10'), ('G3', 'C3', '2024-02-29');");
    // G1 ships 10 × 10 = 100 in January, all 10 invoiced, so nothing of it is left to invoice.
    line(db, "G1", "C1", "产品A", 10, 10, "2024-01-20", 10);
    // G2 ships 5 × 20 = 100 in February with 2 invoiced, which leaves 3 units not invoiced.
    line(db, "G2", "C1", "产品A", 5, 20, "2024-02-10", 2);
    // G3 ships 4 × 50 = 200 on the leap day with nothing invoiced, which leaves 4 units and all
    // 200 owed.
    line(db, "G3", "C3", "产品B", 4, 50, "2024-02-29", 0);
    // Invoices of February for January's and February's shipments, an attachment line and one
    // of March.
    db.exec("INSERT INTO sale_InvoiceList (InvoiceID, CustomerID, ConsigID, Num, Price, RecordDate) VALUES"
            " ('V1', 'C1', 'G1', 10, 10, '2024-02-05'), ('V2', 'C1', 'G2', 2, 20, '2024-02-15'),"
            " ('V2', 'C1', NULL, 1, 999, '2024-02-15'), ('V3', 'C1', 'G2', 1, 20, '2024-03-01');"
            "INSERT INTO sale_ReckonCenter (CustomerID, ConsigID, SendDate, Arrearage) VALUES"
            " ('C1', 'G1', '2024-01-20', 10), ('C1', 'G2', '2024-02-10', 40), ('C3', 'G3', '2024-02-29', 200);"
            "INSERT INTO sale_ReckonCollection (ConsigID, RecordDate, ReckonAmount) VALUES"
            " ('G2', '2024-02-20', 60), ('G1', '2024-02-20', 90);");
    // This 150 matches the two settlements of 60 and 90 on the same day.
    payment(db, "C1", 150, "2024-02-20");
}

// Sums every figure column per salesman and customer. The result is one line per pair, sorted by
// salesman and then title.
QString perfRows()
{
    QStringList out;
    // total() gives 0, never NULL, for an empty group, so a salesman with no customers still
    // prints zeros.
    cs::db::Query q("SELECT Name, Title, total(InvoicePri), total(InvoiceMonth), total(InvoiceTotal),"
                    " total(PaymentPri), total(PaymentMonth), total(PaymentTotal), total(ArragePri),"
                    " total(ArrageMonth), total(ArrageTotal), total(UninvPri), total(UninvMonth), total(UninvTotal)"
                    " FROM Temp_MonthAnayze GROUP BY Name, Title ORDER BY Name, Title");
    q.exec();
    while (q.next()) {
        QStringList r{q.value(0).toString(), q.value(1).toString()};
        for (int c = 2; c < 14; ++c)
            r << QString::number(q.value(c).toDouble());
        out << r.join(' ');
    }
    return out.join('\n');
}

} // namespace

TEST(MonthPerformance, TheTenStepsFillTheWorkTable)
{
    TestDb db;
    seedMonth(db);
    // The month is passed as its first day.
    FillMonthAnalyze(QDate(2024, 2, 1));
    // 甲公司: January's goods invoiced in February are 100, and this month's are 2 × 20 = 40. The
    // attachment line of 999 and the March invoice are not counted. Settlements are 90 for earlier
    // goods and 60 for this month's, and arrears are 10 and 40. The 3 units not invoiced are this
    // month's.
    EXPECT_EQ(perfRows().toStdString(),
              "张三 乙公司 0 0 0 0 0 0 0 0 0 0 0 0\n"
              "张三 甲公司 100 40 140 90 60 150 10 40 50 0 3 3\n"
              "李四 丙公司 0 0 0 0 0 0 0 200 200 0 4 4\n"
              "王五  0 0 0 0 0 0 0 0 0 0 0 0");
    // Nothing the update adds or subtracts is empty.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Temp_MonthAnayze WHERE InvoicePri IS NULL OR InvoiceMonth IS NULL"
                        " OR PaymentTotal IS NULL OR PaymentMonth IS NULL OR ArrageTotal IS NULL"
                        " OR ArrageMonth IS NULL OR UninvTotal IS NULL OR UninvMonth IS NULL OR InvoiceTotal IS NULL"
                        " OR PaymentPri IS NULL OR ArragePri IS NULL OR UninvPri IS NULL")
                  .toInt(),
              0);

    // The report is built from the table FillMonthAnalyze just filled, for the month given as
    // text.
    TRep_MonthCollection form;
    form.SetParams("2024", "2");
    form.BuildReport();
    const Document doc = form.QuickRep().prepare();
    ASSERT_EQ(doc.pageCount(), 1);
    // The sheet is 420 by 297, landscape A3.
    EXPECT_EQ(doc.pages[0].size, QSizeF(420, 297));
    const QStringList t = allTexts(doc);
    EXPECT_EQ(t.value(0), "销售员客户月份综合报表");
    EXPECT_TRUE(t.contains("2024年2月"));
    // 上期发出 appears once per salesman group plus the headings. There are three subtotals, one for
    // each of the three salesmen.
    EXPECT_EQ(t.count("上期发出"), 4);
    for (const char* h : {"本月开票", "开票合计", "本月到帐", "到帐合计", "本月未到帐", "未到帐合计", "本月未开票",
                          "未开票合计", "销售员", "客户名称"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(h))) << h;
    EXPECT_EQ(t.count("销售员小计："), 3);
    EXPECT_EQ(after(t, "甲公司", 12), QStringList({"100.00", "40.00", "140.00", "90.00", "60.00", "150.00", "10.00",
                                                  "40.00", "50.00", ".00", "3.00", "3.00"}));
    // Arrears for this month are 40 + 200 = 240 and 250 in total. Uninvoiced units are 3 + 4 = 7.
    EXPECT_EQ(after(t, "报表合计：", 12), QStringList({"100.00", "40.00", "140.00", "90.00", "60.00", "150.00",
                                                     "10.00", "240.00", "250.00", ".00", "7.00", "7.00"}));
    // The page footer prints as five runs: the page number, then the page count.
    EXPECT_EQ(t.mid(t.indexOf("第"), 5), QStringList({"第", "1", "页 共", "1", "页"}));
}

TEST(MonthPerformance, SpreadsheetRouteAndRefusals)
{
    TestDb db;
    seedMonth(db);
    cs::test::MessageScript messages;
    QTemporaryDir dir;
    QString path = dir.filePath("perf.xlsx");
    cs::sheet::setSavePathAsker([&](const QString&) { return path; });
    Board b;
    b.edit("Edit_Cy")->setText("2024");
    b.edit("Edit_CM")->setText("2");
    // With the preview box unchecked, the report is written to a spreadsheet at the path the asker
    // returns, not shown.
    cs::test::find<QCheckBox>(Report_Main, "MonthView")->setChecked(false);
    cs::test::find<QRadioButton>(Report_Main, "RadioButton2")->setChecked(true);
    b.click("Button1");
    // The first message is the notice about the spreadsheet, and the second gives the saved path
    // in native separators.
    EXPECT_EQ(messages.texts(), QStringList({"由于数据太长，本报表数据将导出到电子表格", QStringLiteral("已导出到电子表格文件：\n") + QDir::toNativeSeparators(path)}));
    cs::test::XlsxSheet s = cs::test::XlsxSheet::read(path);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    // Row 0 holds the headings and column 0 holds the customer titles, so the top-left cell stays
    // empty.
    EXPECT_FALSE(s.has(0, 0));
    EXPECT_EQ(s.text(0, 1), "上期发出本月开票");
    EXPECT_EQ(s.text(0, 12), "未开票合计");
    // Customers by title from row 2: the salesman without customers, 丙, 乙, 甲.
    EXPECT_EQ(s.lastRow(), 4);
    // 甲公司 comes last, on row 4, and its column 3 holds the invoice total of 140.
    EXPECT_EQ(s.text(4, 0), "甲公司");
    EXPECT_DOUBLE_EQ(s.cell(4, 3)->number(), 140);
    // Row 2 is 丙公司, and column 8 holds its 200 of arrears from G3.
    EXPECT_DOUBLE_EQ(s.cell(2, 8)->number(), 200);

    // Preview route: an A3 report.
    cs::test::find<QCheckBox>(Report_Main, "MonthView")->setChecked(true);
    QSizeF size;
    // Only the page size of the waiting preview is kept, so no click is needed to close it.
    PreviewDialog::setWaitingDriver([&](PreviewDialog* d) { size = d->document().pages[0].size; });
    b.click("Button1");
    EXPECT_EQ(size, QSizeF(420, 297));

    // Empty month field: nothing at all; a month 13: the warning, the table untouched.
    messages.clear();
    // The row count from the fills above, which both refused clicks must leave as it is.
    const int before = db.scalar("SELECT count(*) FROM Temp_MonthAnayze").toInt();
    // An empty month field is ignored without any message, unlike month 13.
    b.edit("Edit_CM")->clear();
    b.click("Button1");
    EXPECT_TRUE(messages.records().empty());
    b.edit("Edit_CM")->setText("13");
    b.click("Button1");
    EXPECT_EQ(messages.texts(), QStringList({"请输入正确的年或者月"}));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Temp_MonthAnayze").toInt(), before);

    // A failing step rolls the whole fill back.
    messages.clear();
    b.edit("Edit_CM")->setText("3");
    db.exec("DROP TABLE sale_ReckonCollection");
    // Month 3 reaches the step that reads the dropped sale_ReckonCollection table and fails.
    b.click("Button1");
    ASSERT_EQ(messages.records().size(), 1u);
    EXPECT_EQ(messages.records()[0].kind, cs::ui::MsgKind::Critical);
    // The sum of 140 is February's, from the earlier fill, so the whole March fill was rolled
    // back.
    EXPECT_EQ(db.scalar("SELECT total(InvoiceTotal) FROM Temp_MonthAnayze").toDouble(), 140);

    // With no salesmen the sheet still carries its headings, over the last twelve columns.
    db.exec("DELETE FROM sale_Sales");
    // The table is created again so the next fill can run. Salesmen are deleted, so the sheet has
    // no rows.
    db.exec("CREATE TABLE sale_ReckonCollection (ConsigID TEXT, UniqueCollection INTEGER, RecordDate DATE,"
            " Amount DOUBLE, ReckonAmount DOUBLE)");
    messages.clear();
    cs::test::find<QCheckBox>(Report_Main, "MonthView")->setChecked(false);
    // With RadioButton3 the headings start one column later, at columns 2 to 13.
    cs::test::find<QRadioButton>(Report_Main, "RadioButton3")->setChecked(true);
    path = dir.filePath("empty.xlsx");
    b.click("Button1");
    EXPECT_EQ(messages.texts(), QStringList({"由于数据太长，本报表数据将导出到电子表格", QStringLiteral("已导出到电子表格文件：\n") + QDir::toNativeSeparators(path)}));
    s = cs::test::XlsxSheet::read(path);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    // Row 0 is the last row, so only the headings are written.
    EXPECT_EQ(s.lastRow(), 0);
    EXPECT_FALSE(s.has(0, 1));
    EXPECT_EQ(s.text(0, 2), "上期发出本月开票");
    EXPECT_EQ(s.text(0, 13), "未开票合计");
    // Clears the path asker so that later tests do not save to this temporary folder.
    cs::sheet::setSavePathAsker({});
}

// The charts of the year and month analyses on their pages, with eight-digit months and ageing
// bands of close short figures: every text of the chart is whole, inside the chart and over no
// other, and every figure of four digits or more is grouped by thousands as the grids show it.
TEST(YearMonthAnalysis, ChartFiguresOnThePageAreGroupedWholeAndApart)
{
    TestDb db;
    seedPeople(db);
    // Sales of 41,540,721.36 in February 2024, 27,462,916.95 in January, and 13,400,878.48 in
    // February 2023 a year earlier.
    line(db, "M1", "C1", "产品A", 1, 41540721.36, "2024-02-10");
    line(db, "M2", "C2", "产品B", 1, 27462916.95, "2024-01-10");
    line(db, "M3", "C2", "产品B", 1, 13400878.48, "2023-02-10");
    payment(db, "C1", 7489800, "2024-02-12");
    db.exec("INSERT INTO sale_ReckonCenter (CustomerID, ConsigID, SendDate, Arrearage, OverDueNo, OverDue, OverDue30,"
            " OverDue60, OverDue90, OverDue120, OverDueUp) VALUES ('C1', 'M1', '2024-02-10', 34050921.36, 7489800,"
            " 26561121.36, 7489800, 7489800, 5890800.12, 2690721.24, 2999999.99)");
    cs::Clock::setToday(QDate(2024, 3, 9));
    // Matches any plain figure, grouped or not, with an optional sign and decimals.
    static const QRegularExpression figure(QStringLiteral("^-?[0-9][0-9,]*(\\.[0-9]+)?$"));
    // Matches only figures grouped in threes, such as 34,050,921.36. Figures of three characters
    // or fewer are not checked, because they need no group.
    static const QRegularExpression grouped(QStringLiteral("^-?[0-9]{1,3}(,[0-9]{3})*(\\.[0-9]+)?$"));
    // Checks the first page's chart picture. Every text must stay inside the chart and over no
    // other text, each listed figure must appear exactly, and every longer figure must be grouped.
    auto check = [&](const Document& doc, const QStringList& figures) {
        ASSERT_GE(doc.pageCount(), 1);
        const cs::report::Drawing* chart = nullptr;
        // The loop keeps the last picture on the first page.
        for (const auto& item : doc.pages[0].items)
            if (item.kind == cs::report::Primitive::Picture && item.picture)
                chart = item.picture.get();
        ASSERT_TRUE(chart);
        const QList<cs::test::TextBox> texts = cs::test::drawingTexts(*chart);
        // Any text cut off, outside the chart's bounds or over another text is returned as a line
        // that describes it.
        const QStringList problems = cs::test::unreadable(texts, chart->bounds);
        EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
        const QStringList shown = cs::test::textsOf(texts);
        for (const QString& f : figures)
            EXPECT_TRUE(shown.contains(f)) << f.toStdString() << " among " << shown.join(' ').toStdString();
        for (const QString& t : shown)
            if (figure.match(t).hasMatch() && t.size() > 3)
                EXPECT_TRUE(grouped.match(t).hasMatch()) << t.toStdString();
    };
    {
        SCOPED_TRACE("month");
        FillMonthAnalysis(2024, 2);
        TRep_Month form;
        form.SetParams(companyName(), "2024", "2");
        form.BuildReport();
        // The bands print as whole grouped figures: 34,050,921.36 owed, 7,489,800.00, which is
        // used in three bands, and 2,999,999.99 past 120 days. 40,000,000 must be shown grouped as
        // well.
        check(form.QuickRep().prepare(), {"34,050,921.36", "7,489,800.00", "2,999,999.99", "40,000,000"});
    }
    {
        SCOPED_TRACE("year");
        FillYearAnalysis(2024);
        TRep_Year form;
        form.SetParams(companyName(), "2024");
        form.BuildReport();
        // The year chart has to show 40,000,000 grouped the same way among its texts.
        check(form.QuickRep().prepare(), {"40,000,000"});
    }
}

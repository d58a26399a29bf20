#include "support/ChartTexts.h"
#include "support/TestSupport.h"
#include "common/PieLegend.h"
#include "platform/db/Clock.h"
#include "platform/db/Dataset.h"
#include "platform/report/Chart.h"
#include "platform/ui/DataControls.h"
#include "platform/report/Render.h"
#include "platform/report/WindowImage.h"
#include "masterdata/TfCustomer_View.h"
#include "reports/Analyze.h"
#include "reports/Distribution.h"
#include "reports/Openers.h"

#include <QApplication>
#include <QAbstractGraphicsShapeItem>
#include <QGraphicsScene>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QHash>
#include <QLegend>
#include <QLineEdit>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace cs::reports;
using cs::common::fillPie;
using cs::test::find;
using cs::test::MessageScript;
using cs::test::ModalScript;
using cs::test::TestDb;

namespace {

// Rows of the distribution windows for the period 2024-01-01 .. 2024-06-30, with rows just
// outside it, on both end days (one carrying a time), of customers without area or group, of a
// product code without product row and of a fee code without fee item.
void seedDistribution(const TestDb& db)
{
    db.exec("INSERT INTO sale_Area (AreaID, Name) VALUES ('A1', '华北'), ('A2', '华东'), ('A3', '华南');"
            "INSERT INTO sale_CustomerGroup (GroupID, GroupName) VALUES ('G1', '经销商'), ('G2', '工程公司');"
            "INSERT INTO sale_Customer (CustomerID, SalesID, AreaID, GroupID, Title) VALUES"
            " ('C1', 'S1', 'A1', 'G1', '甲'), ('C2', 'S1', 'A2', 'G2', '乙'), ('C3', 'S1', 'AX', 'GX', '丙');"
            "INSERT INTO sale_ReckonCenter (CustomerID, ConsigID, SendDate, SendNum, SendAmount) VALUES"
            " ('C1', 'InitC1', '2024-01-01', 0, 100), ('C1', 'X1', '2024-06-30', 3, 300),"
            " ('C2', 'X2', '2024-03-01', 5, 500), ('C3', 'X3', '2024-02-01', 9, 999),"
            " ('C1', 'X0', '2023-12-31', 1, 5000), ('C2', 'X4', '2024-07-01', 1, 7000);"
            "INSERT INTO sale_ProductOne (OneID, Name, GroupName) VALUES ('01', '泵', '大类甲');"
            "INSERT INTO sale_ConsignmentList (ConsigID, CustomerID, OneID, Name, Num, Price, RecordDate) VALUES"
            " ('X1', 'C1', '01', 'P1', 2, 50, '2024-01-01'), ('X2', 'C2', '01', 'P2', -1, 30, '2024-03-01'),"
            " ('X3', 'C3', '99', 'P3', 1, 300, '2024-06-30 09:15'), ('X4', 'C2', '01', 'P1', 8, 50, '2024-07-01');"
            "INSERT INTO sale_FeeType (FeeID, Name) VALUES ('F1', ' 差旅费 '), ('F2', '差旅费');"
            "INSERT INTO sale_FeeManager (FeeID, RecordDate, FeeFund, ScaleSales, ScaleCompany) VALUES"
            " ('F1', '2024-02-01', 100, 30, 70), ('F2', '2024-02-02', 40, 50, 50), ('F9', '2024-06-30', 60, 0, 100),"
            " ('F2', '2024-07-01', 1000, 0, 0);");
}

// The rows of a query as "field=value" texts of the given fields.
QStringList rowsOf(cs::db::Dataset* ds, const QStringList& fields)
{
    QStringList out;
    ds->fetchAll();
    for (int r = 0; r < ds->fetchedCount(); ++r) {
        QStringList cells;
        for (const QString& f : fields) {
            const QVariant v = ds->valueAt(r, f);
            cells << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2) : v.toString());
        }
        out << cells.join('|');
    }
    return out;
}

QStringList slicesOf(QPieSeries* pie)
{
    QStringList out;
    for (QPieSlice* s : pie->slices())
        out << QStringLiteral("%1=%2").arg(s->label(), QString::number(s->value(), 'f', 2));
    return out;
}

QStringList pointsOf(QLineSeries* s)
{
    QStringList out;
    for (const QPointF& p : s->points())
        out << QStringLiteral("%1:%2").arg(p.x()).arg(p.y());
    return out;
}

template <typename W>
W* opened()
{
    auto* w = new W;
    w->PrepareForm();
    return w;
}

class ChartsTest : public ::testing::Test {
protected:
    void SetUp() override { cs::Clock::setToday(QDate(2024, 6, 30)); }
    void TearDown() override { cs::Clock::setToday({}); }
    TestDb db;
};

} // namespace

TEST_F(ChartsTest, EveryDistributionWindowGroupsItsPeriodAndDrawsItsPie)
{
    seedDistribution(db);
    struct Case {
        const char* cls; const char* caption; const char* query; const char* title; bool legendless;
        QStringList fields; QStringList rows; QStringList slices; QStringList headings;
    };
    const Case cases[] = {
        // Areas: both end days, the opening balance counted, the customer without area left out;
        // slices from the smallest up.
        {"TQAreaSend", "地区销售情况", "Query_Area", "   地区销售形势分布图", true, {"AreaName", "NumSum", "Amount"},
         {"华东|5.00|500.00", "华北|3.00|400.00"}, {"华北 44.44%=400.00", "华东 55.56%=500.00"},
         {"地区", "总数量", "总金额", "占比"}},
        // Products: the return is listed but drawn as no slice; the end day's line with a time counts.
        {"TQProduct", "产品销售比例", "Query_Product", "   产品销售形势分布图", true, {"Name", "NumSum", "Amount"},
         {"P1|2.00|100.00", "P2|-1.00|-30.00", "P3|1.00|300.00"}, {"P1 25.00%=100.00", "P3 75.00%=300.00"},
         {"产品名称", "总数量", "总金额", "占比"}},
        // Categories: the code without product row is a group with an empty name; query order.
        {"TQProductGroup", "产品大类销售分析", "Query_Group", "产品大类销售分析图", true, {"GroupName", "NumSum", "Amount"},
         {"|1.00|300.00", "大类甲|1.00|70.00"}, {"81.08%=300.00", "大类甲 18.92%=70.00"},
         {"产品大类", "销售数量", "销售金额", "占比"}},
        // Customer groups: the customer without a known group left out; the code hidden.
        {"TQCustomerGroupSend", "客户分类销售汇总", "Query_Group", "客户分类销售分析图", true,
         {"GroupID", "GroupName", "Amount"}, {"G1|经销商|100.00", "G2|工程公司|-30.00"}, {"经销商 100.00%=100.00"},
         {"客户分类", "销售数量", "销售金额", "占比"}},
        // Fees: names that differ by blanks stay apart, both trimmed; a missing fee item is a group.
        {"TQFee", "销售费用分析", "Query_Fee", "   销售管理费用形势分布图", true,
         {"Name", "FeeFundSum", "FeeSales", "FeeCustomer"},
         {"|60.00|0.00|60.00", "差旅费|100.00|30.00|70.00", "差旅费|40.00|20.00|20.00"},
         {"差旅费 20.00%=40.00", "30.00%=60.00", "差旅费 50.00%=100.00"},
         {"费用项目", "费用总金额", "占比", "其中销售员", "其中公司"}},
    };
    ASSERT_EQ(TQDistribution::family().size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        QPointer<TQDistribution> w = new TQDistribution(TQDistribution::find(c.cls), nullptr);
        w->PrepareForm();
        EXPECT_EQ(w->objectName(), c.cls);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(find<QLineEdit>(w, "Bdate")->text(), "2024-01-01");
        EXPECT_EQ(find<QLineEdit>(w, "Edate")->text(), "2024-06-30");
        auto* ds = find<cs::db::Dataset>(w, c.query);
        ASSERT_TRUE(ds);
        EXPECT_EQ(rowsOf(ds, c.fields), c.rows);
        QStringList headings;
        for (const QString& f : ds->visibleFields())
            headings << ds->findField(f)->label;
        EXPECT_EQ(headings, c.headings);
        auto* view = find<QChartView>(w, "DBChart1");
        auto* pie = find<QPieSeries>(view->chart(), "Series1");
        ASSERT_TRUE(pie);
        EXPECT_EQ(view->chart()->series(), QList<QAbstractSeries*>{pie});
        EXPECT_EQ(view->chart()->title(), QString::fromUtf8(c.title));
        EXPECT_FALSE(view->chart()->legend()->isVisible());
        EXPECT_EQ(slicesOf(pie), c.slices);
        delete w;
    }
}

TEST_F(ChartsTest, RefreshChecksAndNormalisesTheDatesAndThePieFollowsEveryRefresh)
{
    seedDistribution(db);
    MessageScript messages;
    QPointer<TQDistribution> w = opened<TQProduct>();
    auto* from = find<QLineEdit>(w, "Bdate");
    auto* to = find<QLineEdit>(w, "Edate");
    auto* refresh = find<QPushButton>(w, "Refresh");
    auto* pie = w->pie();
    auto* ds = w->query();

    // A typed date is read as the day it names, both end days included.
    from->setText("2024-3-1");
    to->setText("2024/3/1");
    refresh->click();
    EXPECT_EQ(from->text(), "2024-03-01");
    EXPECT_EQ(to->text(), "2024-03-01");
    EXPECT_EQ(rowsOf(ds, {"Name", "Amount"}), QStringList{"P2|-30.00"});
    // Only a negative amount: nothing to divide, no slice.
    EXPECT_TRUE(pie->slices().isEmpty());

    // Start after end: an empty grid and an empty chart.
    from->setText("2024-06-30");
    to->setText("2024-01-01");
    refresh->click();
    EXPECT_EQ(ds->fetchedCount(), 0);
    EXPECT_TRUE(pie->slices().isEmpty());

    from->setText("2024-01-01");
    to->setText("2024-06-30");
    refresh->click();
    ASSERT_EQ(pie->count(), 2);

    // Refused dates leave the previous result on screen and the focus in Bdate.
    const struct { const char* from; const char* to; const char* message; } refused[] = {
        {"", "2024-06-30", "请输入开始和结束日期"},
        {"2024-01-01", "", "请输入开始和结束日期"},
        {"2024-02-30", "2024-06-30", "请输入正确的结束日期"},
        {"2024-01-01", "6月30日", "请输入正确的结束日期"},
    };
    w->show();
    for (const auto& r : refused) {
        messages.clear();
        from->setText(r.from);
        to->setText(r.to);
        to->setFocus();
        refresh->click();
        EXPECT_EQ(messages.texts(), QStringList{r.message}) << r.from << " " << r.to;
        EXPECT_EQ(ds->fetchedCount(), 3);
        EXPECT_EQ(pie->count(), 2);
        EXPECT_EQ(w->focusWidget(), from);
    }
    // A new row shows on the next refresh, in the grid and in the pie.
    db.exec("INSERT INTO sale_ConsignmentList (Name, Num, Price, RecordDate) VALUES ('P0', 1, 100, '2024-05-05')");
    from->setText("2024-01-01");
    to->setText("2024-06-30");
    refresh->click();
    EXPECT_EQ(slicesOf(pie), QStringList({"P0 20.00%=100.00", "P1 20.00%=100.00", "P3 60.00%=300.00"}));
    find<QPushButton>(w, "Exit_Form")->click();
    cs::test::settle();
    EXPECT_TRUE(w.isNull());
}

TEST(Pie, OnlyPositiveSharesBecomeSlices)
{
    QPieSeries pie;
    fillPie(&pie, {{"a", 0}, {"b", -5}, {"c", 0.004}}, true);
    EXPECT_EQ(pie.count(), 0);
    fillPie(&pie, {{"a", 30}, {"b", -5}, {"c", 10}, {"d", 10}, {"e", 0}}, true);
    EXPECT_EQ(slicesOf(&pie), QStringList({"c 20.00%=10.00", "d 20.00%=10.00", "a 60.00%=30.00"}));
    fillPie(&pie, {{"a", 30}, {"c", 10}}, false);
    EXPECT_EQ(slicesOf(&pie), QStringList({"a 75.00%=30.00", "c 25.00%=10.00"}));
}

TEST_F(ChartsTest, TheYearAnalysisDrawsFourNamedLinesOfTheTypedYear)
{
    db.exec("INSERT INTO sale_Contract (ContractID, RecordDate) VALUES ('K1', '2024-01-15'), ('K2', '2024-01-20'),"
            " ('K3', '2024-03-05'), ('K4', '2023-11-11'), ('K5', '2024-04-01');"
            "INSERT INTO sale_ContractList (ContractID, Num, Price) VALUES ('K1', 2, 100), ('K3', 50, 2), ('K4', 1, 9);"
            "INSERT INTO sale_ConsignmentList (Num, Price, RecordDate) VALUES (1, 80, '2024-02-01'), (1, 20, '2024-02-28'),"
            " (3, 10, '2024-12-31 18:00'), (1, 1, '2025-01-01');"
            "INSERT INTO sale_Payment (Amount, RecordDate) VALUES (500, '2024-06-30'), (7, '2023-06-30');"
            "INSERT INTO sale_FeeManager (FeeFund, RecordDate) VALUES (40, '2024-01-01'), (60, '2024-01-31');");
    MessageScript messages;
    QPointer<TAnalyze_Company> w = opened<TAnalyze_Company>();
    EXPECT_EQ(w->windowTitle(), "年度销售综合分析");
    EXPECT_EQ(find<QLineEdit>(w, "Edit_Year")->text(), "2024");
    QChart* chart = w->chart();
    EXPECT_EQ(chart->title(), "企业销售情况综合分析曲线图");
    EXPECT_TRUE(chart->legend()->isVisible());
    EXPECT_EQ(chart->legend()->alignment(), Qt::AlignTop);
    const struct { const char* name; QColor colour; QStringList points; } lines[] = {
        // The contract without lines adds nothing; April has no point.
        {"订单形势", QColor(Qt::red), {"1:200", "3:100"}},
        {"发货形势", QColor(Qt::green), {"2:100", "12:30"}},
        {"资金回笼", QColor(Qt::yellow), {"6:500"}},
        {"销售费用", QColor(Qt::blue), {"1:100"}},
    };
    ASSERT_EQ(chart->series().size(), 4);
    for (int i = 0; i < 4; ++i) {
        auto* s = qobject_cast<QLineSeries*>(chart->series()[i]);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->name(), lines[i].name);
        EXPECT_EQ(s->color(), lines[i].colour);
        EXPECT_FALSE(s->pointLabelsVisible());
        EXPECT_EQ(pointsOf(s), lines[i].points) << lines[i].name;
    }
    // The order line reads every contract of the year, its lines joined where it has any: April's
    // contract without lines gives its month an empty sum.
    auto* order = find<cs::db::Dataset>(w, "Query_Order");
    order->fetchAll();
    ASSERT_EQ(order->fetchedCount(), 3);
    EXPECT_EQ(order->valueAt(2, "CM").toInt(), 4);
    EXPECT_TRUE(order->valueAt(2, "Amount").isNull());

    auto* year = find<QLineEdit>(w, "Edit_Year");
    // Only digits reach the year; Backspace is discarded as well.
    year->setFocus();
    QTest::keyClick(year, Qt::Key_Backspace);
    QTest::keyClicks(year, "x-");
    EXPECT_EQ(year->text(), "2024");
    year->setText("2023");
    find<QPushButton>(w, "Refresh")->click();
    EXPECT_EQ(pointsOf(w->series(0)), QStringList{"11:9"});
    EXPECT_EQ(pointsOf(w->series(2)), QStringList{"6:7"});
    EXPECT_TRUE(w->series(3)->points().isEmpty());
    // An empty year does nothing, without a message; one too large ends in the error box.
    year->setText("");
    find<QPushButton>(w, "Refresh")->click();
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(pointsOf(w->series(0)), QStringList{"11:9"});
    year->setText("99999999999");
    find<QPushButton>(w, "Refresh")->click();
    ASSERT_EQ(messages.records().size(), 1u);
    EXPECT_EQ(messages.records()[0].kind, cs::ui::MsgKind::Critical);
    EXPECT_EQ(pointsOf(w->series(0)), QStringList{"11:9"});
    delete w;
}

// Red pixels inside the plot area of a chart window, as it shows.
static int redInPlot(QWidget* w, QChart* chart)
{
    w->resize(860, 560);
    w->show();
    QApplication::processEvents();
    auto* view = w->findChild<QChartView*>("DBChart1");
    const QImage image = view->grab().toImage();
    const QRect plot = view->mapFromScene(chart->mapToScene(chart->plotArea())).boundingRect();
    int n = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y)
        for (int x = plot.left(); x <= plot.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    return n;
}

TEST_F(ChartsTest, ALineOfOneMonthShowsItsPoint)
{
    // Orders in March only: the red line has one point and nothing to draw between points.
    db.exec("INSERT INTO sale_Contract (ContractID, RecordDate) VALUES ('K1', '2024-03-05');"
            "INSERT INTO sale_ContractList (ContractID, Num, Price) VALUES ('K1', 2, 100);");
    QPointer<TAnalyze_Company> w = opened<TAnalyze_Company>();
    EXPECT_EQ(pointsOf(w->series(0)), QStringList{"3:200"});
    EXPECT_TRUE(w->series(0)->pointsVisible());
    EXPECT_GT(redInPlot(w, w->chart()), 0);
    // Two months make a line, drawn as before.
    db.exec("INSERT INTO sale_Contract (ContractID, RecordDate) VALUES ('K2', '2024-05-05');"
            "INSERT INTO sale_ContractList (ContractID, Num, Price) VALUES ('K2', 1, 100);");
    find<QPushButton>(w, "Refresh")->click();
    EXPECT_FALSE(w->series(0)->pointsVisible());
    EXPECT_GT(redInPlot(w, w->chart()), 0);
    delete w;
}

// The pixels of a chart window's view around a point of the chart, as the window shows it.
struct Around {
    int dark = 0;        // the rim: darker than any line colour's light tones or the grid
    int colour = 0;      // of the given colour
    int darkLeft = 99, darkRight = -99, darkTop = 99, darkBottom = -99;   // extent of the rim
};
static Around around(QChartView* view, const QPointF& chartPoint, const std::function<bool(QColor)>& isColour)
{
    const QImage image = view->grab().toImage();
    const QPoint at = view->mapFromScene(view->chart()->mapToScene(chartPoint));
    Around a;
    for (int dy = -8; dy <= 8; ++dy)
        for (int dx = -8; dx <= 8; ++dx) {
            const QColor c = image.pixelColor(at + QPoint(dx, dy));
            if (c.lightness() < 90) {
                ++a.dark;
                a.darkLeft = std::min(a.darkLeft, dx);
                a.darkRight = std::max(a.darkRight, dx);
                a.darkTop = std::min(a.darkTop, dy);
                a.darkBottom = std::max(a.darkBottom, dy);
            }
            a.colour += isColour(c);
        }
    return a;
}

// A month of receipts alone is a yellow mark with a dark rim that a clerk finds on white, not a
// dot of a few yellow pixels.
TEST_F(ChartsTest, TheOnlyMonthOfALineIsAMarkVisibleOnWhite)
{
    db.exec("INSERT INTO sale_Payment (Amount, RecordDate) VALUES (500, '2024-06-10');");
    QPointer<TAnalyze_Company> w = opened<TAnalyze_Company>();
    w->resize(860, 560);
    w->show();
    QApplication::processEvents();
    QLineSeries* receipts = w->series(2);
    ASSERT_EQ(receipts->name(), "资金回笼");
    ASSERT_EQ(receipts->count(), 1);
    auto* view = find<QChartView>(w, "DBChart1");
    const Around a = around(view, w->chart()->mapToPosition(receipts->at(0), receipts),
                            [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() < 100; });
    EXPECT_GE(a.colour, 12) << "the mark's yellow";
    EXPECT_GE(a.dark, 12) << "the mark's rim";
    // The rim goes round the point: at least six pixels across either way.
    EXPECT_GE(a.darkRight - a.darkLeft + 1, 6);
    EXPECT_GE(a.darkBottom - a.darkTop + 1, 6);
    delete w;
}

// A line whose only point is December's shows its whole mark inside the plot, as January's does.
TEST_F(ChartsTest, AMonthAtEitherEndOfTheYearShowsItsWholeMark)
{
    db.exec("INSERT INTO sale_Contract (ContractID, RecordDate) VALUES ('K1', '2024-12-05');"
            "INSERT INTO sale_ContractList (ContractID, Num, Price) VALUES ('K1', 2, 100);"
            "INSERT INTO sale_Payment (Amount, RecordDate) VALUES (50, '2024-01-10');");
    QPointer<TAnalyze_Company> w = opened<TAnalyze_Company>();
    w->resize(860, 560);
    w->show();
    QApplication::processEvents();
    QChart* chart = w->chart();
    const QRectF plot = chart->plotArea();
    for (int i : {0, 2}) {
        QLineSeries* s = w->series(i);
        ASSERT_EQ(s->count(), 1) << s->name().toStdString();
        ASSERT_TRUE(s->pointsVisible());
        const QPointF at = chart->mapToPosition(s->at(0), s);
        const double r = cs::report::kPointMarkSize / 2;
        const QRectF mark(at.x() - r, at.y() - r, 2 * r, 2 * r);
        EXPECT_TRUE(plot.contains(mark)) << s->name().toStdString() << " month " << s->at(0).x() << ": mark "
                                         << mark.left() << ".." << mark.right() << " in plot " << plot.left()
                                         << ".." << plot.right();
    }
    delete w;
}

TEST_F(ChartsTest, TheAgeingChartIsModelessWithSevenBarsThatChangeOnlyOnItsRefresh)
{
    db.exec("INSERT INTO sale_ReckonCenter (ConsigID, Arrearage, OverDueNo, OverDue30, OverDue60, OverDue90, OverDue120,"
            " OverDueUp, OverDue) VALUES"
            " ('X1', 1000, 400, 100, 100, 100, 100, 200, 600),"
            " ('InitC1', 250.5, 0, 0, 0, 0, 0, 250.5, 250.5),"
            " ('X2', 0, 0, 999, 0, 0, 0, 0, 999),"     // settled: not open, not charted
            " ('X3', -20, -20, 0, 0, 0, 0, 0, 0);");   // overpaid: not open
    ModalScript modal;   // nothing modal may show
    OpenAnalyze_Arrage(nullptr);
    QPointer<TAnalyze_Arrage> w = Analyze_Arrage;
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_TRUE(modal.shown().isEmpty());
    EXPECT_EQ(w->windowTitle(), "应收帐款帐龄分析图");
    EXPECT_EQ(w->chart()->title(), "应收帐款帐龄分析图");
    EXPECT_EQ(find<QPushButton>(w, "Button1")->text(), "打印(P)");
    QBarSeries* bars = w->bars();
    EXPECT_EQ(w->chart()->series(), QList<QAbstractSeries*>{bars});
    // The figures are the chart's own labels, grouped as the grids show them.
    EXPECT_FALSE(bars->isLabelsVisible());
    QStringList figures;
    for (QGraphicsSimpleTextItem* t : cs::report::chartLabels(w->chart()))
        figures << t->text();
    EXPECT_EQ(figures, QStringList({"1,250.50", "400.00", "100.00", "100.00", "100.00", "100.00", "450.50"}));
    auto barsNow = [&] {
        QStringList out;
        for (QBarSet* s : bars->barSets())
            out << QStringLiteral("%1 %2 %3").arg(s->label(), s->color().name()).arg(s->at(0));
        return out;
    };
    EXPECT_EQ(barsNow(), QStringList({"总欠款 #ff0000 1250.5", "其中未逾期 #00ff00 400", "逾期30天 #ffff00 100",
                                      "逾期60天 #0000ff 100", "逾期90天 #ffffff 100", "逾期120天 #a0a0a4 100",
                                      "逾期120天以上 #ff00ff 450.5"}));
    for (QBarSet* s : bars->barSets())
        EXPECT_EQ(s->count(), 1);

    // A shipment since the last computation counts in the total only, once the chart is refreshed.
    db.exec("INSERT INTO sale_ReckonCenter (ConsigID, Arrearage) VALUES ('X9', 49.5)");
    OpenAnalyze_Arrage(nullptr);   // the open chart comes forward; no second one
    EXPECT_EQ(Analyze_Arrage, w);
    EXPECT_EQ(bars->barSets()[0]->at(0), 1250.5);
    find<QPushButton>(w, "Refresh")->click();
    EXPECT_EQ(bars->barSets()[0]->at(0), 1300);
    EXPECT_EQ(bars->barSets()[6]->at(0), 450.5);
    w->close();
    cs::test::settle();
    EXPECT_TRUE(Analyze_Arrage.isNull());
}

// The white band of the ageing chart keeps the colour it is named by, outlined so that its bar
// and its legend swatch show on the white chart.
TEST_F(ChartsTest, TheWhiteBandShowsOnWhiteInItsBarAndItsLegend)
{
    db.exec("INSERT INTO sale_ReckonCenter (ConsigID, Arrearage, OverDueNo, OverDue30, OverDue60, OverDue90, OverDue120,"
            " OverDueUp, OverDue) VALUES ('X1', 1000, 400, 100, 100, 100, 100, 200, 600)");
    OpenAnalyze_Arrage(nullptr);
    QPointer<TAnalyze_Arrage> w = Analyze_Arrage;
    ASSERT_TRUE(w);
    w->resize(820, 520);
    QApplication::processEvents();
    auto* view = find<QChartView>(w, "DBChart1");
    const QImage image = view->grab().toImage();
    QLegend* legend = w->chart()->legend();
    const QRectF plot = w->chart()->mapToScene(w->chart()->plotArea()).boundingRect();
    // The shapes filled with the band's white: its swatch in the legend and its bar in the plot.
    QRect swatch, bar;
    for (QGraphicsItem* item : view->scene()->items()) {
        auto* shape = dynamic_cast<QAbstractGraphicsShapeItem*>(item);
        if (!shape || shape->brush().style() != Qt::SolidPattern || shape->brush().color() != QColor(Qt::white))
            continue;
        const QRectF at = item->sceneBoundingRect();
        if (legend->isAncestorOf(item))
            swatch = view->mapFromScene(at).boundingRect();
        else if (plot.contains(at.center()) && at.width() < plot.width() / 4)
            bar = view->mapFromScene(at).boundingRect();
    }
    ASSERT_FALSE(swatch.isEmpty());
    ASSERT_FALSE(bar.isEmpty());
    // Dark pixels on the edge of each (the shape's bounds take in half its outline), on every
    // side: the outline, darker than the chart's light grey grid even where it is smoothed
    // across two pixels.
    for (const QRect& r : {swatch, bar}) {
        SCOPED_TRACE(QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString());
        auto darkNear = [&](QPoint p) {
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (image.pixelColor(p + QPoint(dx, dy)).lightness() < 140)
                        return true;
            return false;
        };
        const QPoint c = r.center();
        EXPECT_TRUE(darkNear({r.left(), c.y()}));
        EXPECT_TRUE(darkNear({r.right(), c.y()}));
        EXPECT_TRUE(darkNear({c.x(), r.top()}));
        EXPECT_TRUE(darkNear({c.x(), r.bottom()}));
        EXPECT_GT(image.pixelColor(c).lightness(), 240) << "the band stays white";
    }
    w->close();
    cs::test::settle();
}

TEST_F(ChartsTest, TheProductLineFollowsTheClickedCodeForTheTypedYear)
{
    db.exec("INSERT INTO sale_ConsignmentList (OneID, Name, Num, Price, RecordDate) VALUES"
            " ('01', '泵', 2, 10, '2024-01-10'), ('01', '泵', 3, 10, '2024-03-10'), ('01', '水泵', 4, 10, '2024-03-20'),"
            " ('02', '阀', 1, 5, '2024-02-02'), ('02', '阀', 6, 5, '2023-05-05');");
    MessageScript messages;
    QPointer<TAnalyze_ProductLine> w = opened<TAnalyze_ProductLine>();
    EXPECT_EQ(w->chart()->title(), "产品销售走势图");
    auto* list = find<cs::db::Dataset>(w, "Query_Product");
    EXPECT_EQ(rowsOf(list, {"OneID", "Name", "NumSum", "Amount"}),
              QStringList({"01|水泵|4.00|40.00", "01|泵|5.00|50.00", "02|阀|1.00|5.00"}));
    EXPECT_EQ(list->visibleFields(), QStringList({"Name", "NumSum", "Amount"}));
    QLineSeries* line = w->line();
    EXPECT_EQ(line->name(), "产品销售走势");
    EXPECT_EQ(line->color(), QColor(Qt::red));
    // The first row's code, every name under it.
    EXPECT_EQ(pointsOf(line), QStringList({"1:2", "3:7"}));

    auto* grid = find<QTableView>(w, "DBGrid1");
    w->show();
    auto click = [&](int row) {
        const QModelIndex idx = grid->model()->index(row, 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(idx).center());
    };
    click(2);
    EXPECT_EQ(pointsOf(line), QStringList{"2:1"});
    click(1);
    EXPECT_EQ(pointsOf(line), QStringList({"1:2", "3:7"}));
    // Another year typed but not refreshed: the click draws the typed year, the list stays.
    find<QLineEdit>(w, "Edit_Year")->setText("2023");
    click(2);
    EXPECT_EQ(pointsOf(line), QStringList{"5:6"});
    EXPECT_EQ(list->fetchedCount(), 3);
    // A year without business: an empty list and no line; a click does nothing.
    find<QLineEdit>(w, "Edit_Year")->setText("2022");
    find<QPushButton>(w, "Refresh")->click();
    EXPECT_EQ(list->fetchedCount(), 0);
    EXPECT_TRUE(line->points().isEmpty());
    w->DBGrid1CellClick(0);
    EXPECT_TRUE(line->points().isEmpty());
    EXPECT_TRUE(messages.texts().isEmpty());
    // An emptied year: a click on a listed product does nothing, without a message.
    find<QLineEdit>(w, "Edit_Year")->setText("2024");
    find<QPushButton>(w, "Refresh")->click();
    EXPECT_EQ(pointsOf(line), QStringList({"1:2", "3:7"}));
    find<QLineEdit>(w, "Edit_Year")->setText("");
    click(2);
    EXPECT_EQ(pointsOf(line), QStringList({"1:2", "3:7"}));
    EXPECT_TRUE(messages.texts().isEmpty());
    // Esc in the list presses 退出.
    QTest::keyClick(grid, Qt::Key_Escape);
    cs::test::settle();
    EXPECT_TRUE(w.isNull());
    delete w;
}

TEST_F(ChartsTest, AWindowsImagePrintsOnTheSharedPrinterWithoutADialog)
{
    seedDistribution(db);
    QTemporaryDir dir;
    QPrinter& printer = cs::report::sharedPrinter();
    const QString pdf = dir.filePath("image.pdf");
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    MessageScript messages;
    ModalScript modal;   // no dialog may show
    QPointer<TQDistribution> w = opened<TQAreaSend>();
    w->resize(800, 500);
    find<QPushButton>(w, "Button1")->click();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
    EXPECT_GT(f.size(), 2000);
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_TRUE(modal.shown().isEmpty());

    // A file that cannot be written is said; with no printer installed and no file, the file is
    // asked for, and a question answered with nothing prints nothing and says nothing.
    printer.setOutputFileName(dir.filePath("gone/image.pdf"));
    EXPECT_FALSE(cs::report::printWindowImage(w));
    EXPECT_TRUE(messages.last().startsWith("不能写入打印文件")) << messages.last().toStdString();
    printer.setOutputFileName(QString());
    cs::report::setPrinterProbe([] { return false; });
    messages.clear();
    {
        cs::test::PrintFileScript question;
        for (const char* cls : {"TAnalyze_Company", "TAnalyze_ProductLine"}) {
            QWidget* chartWindow = QString(cls) == "TAnalyze_Company" ? static_cast<QWidget*>(new TAnalyze_Company)
                                                                      : new TAnalyze_ProductLine;
            find<QPushButton>(chartWindow, "Button1")->click();
            delete chartWindow;
        }
        EXPECT_EQ(question.asked(), 2);
    }
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_FALSE(cs::report::printsToFile(printer));
    cs::report::setPrinterProbe({});
    delete w;
}

// ---- every figure readable

namespace {

// Ten or twenty groups in every grouping, each named in sixteen characters, with seven- and
// eight-digit amounts of which many lie close together: thin neighbouring slices.
QStringList seedLongGroups(const TestDb& db, int n)
{
    db.exec("DELETE FROM sale_Area; DELETE FROM sale_CustomerGroup; DELETE FROM sale_Customer;"
            "DELETE FROM sale_ReckonCenter; DELETE FROM sale_ProductOne; DELETE FROM sale_ConsignmentList;"
            "DELETE FROM sale_FeeType; DELETE FROM sale_FeeManager;");
    QStringList names;
    QStringList sql;
    for (int i = 1; i <= n; ++i) {
        const QString k = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        const QString name = QStringLiteral("华东江浙沪皖片区第%1号销售网点").arg(k);
        names << name;
        const double big[] = {41540721.36, 27462916.95, 13400878.48};
        const double amount = i <= 3 ? big[i - 1] : 1000000 + 123456.78 * i;
        const QString a = QString::number(amount, 'f', 2);
        sql << QStringLiteral("INSERT INTO sale_Area (AreaID, Name) VALUES ('A%1', '%2');"
                              "INSERT INTO sale_CustomerGroup (GroupID, GroupName) VALUES ('G%1', '%2');"
                              "INSERT INTO sale_Customer (CustomerID, SalesID, AreaID, GroupID, Title) VALUES"
                              " ('C%1', 'S1', 'A%1', 'G%1', '%2');"
                              "INSERT INTO sale_ReckonCenter (CustomerID, ConsigID, SendDate, SendNum, SendAmount) VALUES"
                              " ('C%1', 'X%1', '2024-03-01', 1, %3);"
                              "INSERT INTO sale_ProductOne (OneID, Name, GroupName) VALUES ('%1', '%2', '%2');"
                              "INSERT INTO sale_ConsignmentList (ConsigID, CustomerID, OneID, Name, Num, Price, RecordDate)"
                              " VALUES ('X%1', 'C%1', '%1', '%2', 1, %3, '2024-03-01');"
                              "INSERT INTO sale_FeeType (FeeID, Name) VALUES ('F%1', '%2');"
                              "INSERT INTO sale_FeeManager (FeeID, RecordDate, FeeFund, ScaleSales, ScaleCompany) VALUES"
                              " ('F%1', '2024-03-01', %3, 50, 50);")
                   .arg(k, name, a);
    }
    db.exec(sql.join(QString()));
    return names;
}

// The texts of a chart window's view as it shows at its own size, and what of them cannot be read.
struct Shown {
    QList<cs::test::TextBox> texts;
    QStringList problems;
};
Shown shownTexts(QWidget* w)
{
    w->show();
    QApplication::processEvents();
    auto* view = w->findChild<QChartView*>("DBChart1");
    Shown s;
    s.texts = cs::test::viewTexts(view);
    s.problems = cs::test::unreadable(s.texts, QRectF(view->viewport()->rect()));
    return s;
}

// The figures of a value axis: every one of four digits or more grouped by thousands.
void expectGroupedFigures(const QStringList& texts, const char* example)
{
    static const QRegularExpression figure(QStringLiteral("^-?[0-9][0-9,]*(\\.[0-9]+)?$"));
    static const QRegularExpression grouped(QStringLiteral("^-?[0-9]{1,3}(,[0-9]{3})*(\\.[0-9]+)?$"));
    bool seen = false;
    for (const QString& t : texts) {
        if (!figure.match(t).hasMatch())
            continue;
        EXPECT_TRUE(grouped.match(t).hasMatch()) << t.toStdString();
        seen = seen || t == QLatin1String(example);
    }
    EXPECT_TRUE(seen) << example << " among " << texts.join(' ').toStdString();
}

// A pie's list is its legend: every row's name, whole, beside a swatch of its slice's colour, and
// its share, the share its slice's, in the column "占比" after the value's; neighbouring slices,
// the last and the first as well, in colours of their own.
void expectListIsLegend(cs::ui::DbGrid* grid, cs::db::Dataset* ds, QPieSeries* pie, const char* labelField,
                        const char* valueField)
{
    const int n = pie->count();
    const int shareColumn = int(ds->visibleFields().indexOf("Share"));
    ASSERT_EQ(shareColumn, int(ds->visibleFields().indexOf(QLatin1String(valueField))) + 1);
    EXPECT_EQ(grid->model()->headerData(shareColumn, Qt::Horizontal).toString(), "占比");
    EXPECT_EQ(cs::test::cutColumns(*grid).join(" | ").toStdString(), "");
    const int nameColumn = int(ds->visibleFields().indexOf(QLatin1String(labelField)));
    QHash<QString, QColor> listed;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        listed.insert(grid->model()->index(r, nameColumn).data().toString() + ' '
                          + grid->model()->index(r, shareColumn).data().toString(),
                      grid->model()->index(r, nameColumn).data(Qt::DecorationRole).value<QColor>());
    EXPECT_EQ(listed.size(), n);
    const QList<QPieSlice*> slices = pie->slices();
    for (int i = 0; i < slices.size(); ++i) {
        QPieSlice* s = slices[i];
        ASSERT_TRUE(listed.contains(s->label())) << s->label().toStdString();
        EXPECT_EQ(listed.value(s->label()), s->color()) << s->label().toStdString();
        EXPECT_NE(s->color(), slices[(i + 1) % n]->color()) << s->label().toStdString();
    }
}

} // namespace

// Ten and twenty slices of sixteen-character names at the window's own size: every label the pie
// draws is whole, inside the chart and over no other, and the list beside it gives every slice's
// name with its share.
TEST_F(ChartsTest, EveryPieNamesEverySliceWithItsShareAndDrawsNoLabelCutOrOverAnother)
{
    for (const int n : {10, 20}) {
        const QStringList names = seedLongGroups(db, n);
        for (const DistributionDef& def : TQDistribution::family()) {
            SCOPED_TRACE(QStringLiteral("%1 with %2 slices").arg(def.className).arg(n).toStdString());
            QPointer<TQDistribution> w = new TQDistribution(def, nullptr);
            w->PrepareForm();
            QPieSeries* pie = w->pie();
            ASSERT_EQ(pie->count(), n);
            const Shown shown = shownTexts(w);
            EXPECT_TRUE(shown.problems.isEmpty()) << shown.problems.join("\n").toStdString();
            // The largest slice is marked on the pie itself, by its name and share where they fit.
            const QStringList texts = cs::test::textsOf(shown.texts);
            const QString largest = pie->slices()[def.ascending ? n - 1 : 0]->label();
            ASSERT_TRUE(largest.startsWith(names[0]));
            EXPECT_TRUE(texts.contains(largest) || texts.contains(largest.section(' ', 1)))
                << texts.join(" | ").toStdString();
            expectListIsLegend(find<cs::ui::DbGrid>(w, "DBGrid1"), w->query(), pie, def.labelField, def.valueField);
            delete w;
        }
        // One customer's expenses of every item, on the customer analysis window's fee page.
        SCOPED_TRACE(QStringLiteral("TfCustomer_View with %1 fee items").arg(n).toStdString());
        db.exec("UPDATE sale_FeeManager SET CustomerID = 'C01'");
        QPointer<cs::masterdata::TfCustomer_View> w = new cs::masterdata::TfCustomer_View;
        w->SetCustomerID("C01");
        w->PrepareForm();
        auto* pages = find<QTabWidget>(w, "PageControl1");
        pages->setCurrentIndex(pages->count() - 1);
        QPieSeries* pie = w->feePie();
        ASSERT_EQ(pie->count(), n);
        const Shown shown = shownTexts(w);
        EXPECT_TRUE(shown.problems.isEmpty()) << shown.problems.join("\n").toStdString();
        const QStringList texts = cs::test::textsOf(shown.texts);
        const QString largest = pie->slices()[0]->label();
        ASSERT_TRUE(largest.startsWith(names[0]));
        EXPECT_TRUE(texts.contains(largest) || texts.contains(largest.section(' ', 1))) << texts.join(" | ").toStdString();
        auto* list = find<cs::ui::DbGrid>(w, "DBGrid8");
        expectListIsLegend(list, w->query("Object_Query_FeeTotal"), pie, "Name", "FeeFundSum");
        EXPECT_EQ(cs::test::columnsOutOfSight(*list).join(" | ").toStdString(), "");
        delete w;
    }
}

// The ageing bars of short neighbouring bands with close figures: every band's figure shows as
// the grids show it, whole, inside the chart and over no other; the value axis groups its
// figures by thousands.
TEST_F(ChartsTest, EveryAgeingFigureIsReadableAndGroupedByThousands)
{
    db.exec("INSERT INTO sale_ReckonCenter (ConsigID, Arrearage, OverDueNo, OverDue30, OverDue60, OverDue90, OverDue120,"
            " OverDueUp, OverDue) VALUES"
            " ('X1', 415407213.62, 339564617.24, 7489800, 7489800, 13400878.48, 27462916.95, 20000000.95, 0)");
    OpenAnalyze_Arrage(nullptr);
    QPointer<TAnalyze_Arrage> w = Analyze_Arrage;
    ASSERT_TRUE(w);
    const Shown shown = shownTexts(w);
    EXPECT_TRUE(shown.problems.isEmpty()) << shown.problems.join("\n").toStdString();
    const QStringList texts = cs::test::textsOf(shown.texts);
    for (const char* figure : {"415,407,213.62", "339,564,617.24", "7,489,800.00", "13,400,878.48", "27,462,916.95",
                               "20,000,000.95"})
        EXPECT_TRUE(texts.contains(QLatin1String(figure))) << figure;
    EXPECT_EQ(texts.count("7,489,800.00"), 2);
    expectGroupedFigures(texts, "200,000,000");
    w->close();
    cs::test::settle();
}

// The year's lines of eight-digit months: the value axis groups its figures, and no text of the
// chart is cut or over another.
TEST_F(ChartsTest, TheYearLinesLabelTheirAxisAsTheGridsShowFigures)
{
    db.exec("INSERT INTO sale_ConsignmentList (Num, Price, RecordDate) VALUES (1, 41540721.36, '2024-02-01'),"
            " (1, 27462916.95, '2024-03-01');"
            "INSERT INTO sale_Payment (Amount, RecordDate) VALUES (13400878.48, '2024-03-30');");
    QPointer<TAnalyze_Company> w = opened<TAnalyze_Company>();
    const Shown shown = shownTexts(w);
    EXPECT_TRUE(shown.problems.isEmpty()) << shown.problems.join("\n").toStdString();
    expectGroupedFigures(cs::test::textsOf(shown.texts), "40,000,000");
    delete w;
}

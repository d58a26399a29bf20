// A saved report is refused when what one of its pages holds adds up to more than a page can
// paint at once at the preview's largest scale; the program's own largest reports save, open
// again and paint there.
#include "platform/db/Clock.h"
#include "platform/report/Document.h"
#include "platform/report/PaintCost.h"
#include "platform/report/Render.h"
#include "reports/ProductReports.h"
#include "reports/SimpleReports.h"
#include "reports/YearMonthAnalysis.h"
#include "sales/TNark_ContractPrint.h"
#include "support/ReportPages.h"
#include "support/TestSupport.h"

#include <QPainter>
#include <QTemporaryDir>
#include <functional>

using namespace cs::report;
using namespace cs::test;

namespace {

Document textSteps(int count, double pixelSize)
{
    std::vector<DrawStep> steps(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        DrawStep& s = steps[size_t(i)];
        s.kind = DrawStep::Text;
        s.at = QPointF(i % 400, i % 200);
        s.text = QStringLiteral("合同");
        s.family = QStringLiteral("宋体");
        s.pixelSize = pixelSize;
    }
    return pageOf({chartOf(std::move(steps))});
}

Document plainRun(int characters, double points)
{
    Primitive p;
    p.kind = Primitive::Text;
    p.rect = QRectF(10, 10, 190, 277);
    p.text = QString(characters, QChar(u'款'));
    p.font.pointSize = points;
    p.wrap = true;
    return pageOf({p});
}

// One chart path of count subpaths drawn with pen: each a moveTo/lineTo pair across the chart,
// or (connected) one polyline running side to side; cubic makes each edge a curve.
DrawStep chartStroke(int count, double width, Qt::PenStyle style = Qt::SolidLine, Qt::PenCapStyle cap = Qt::SquareCap,
                     Qt::PenJoinStyle join = Qt::BevelJoin, bool connected = false, bool cubic = false)
{
    DrawStep s;
    s.kind = DrawStep::Path;
    s.penStyle = quint8(style);
    s.penWidth = width;
    s.penCap = quint8(cap);
    s.penJoin = quint8(join);
    s.path.moveTo(0, 0);
    for (int i = 1; i <= count; ++i) {
        const double y = (i * 37) % 200;
        if (cubic)
            s.path.cubicTo(200, (i * 11) % 200, 200, (i * 13) % 200, i % 2 ? 400 : 0, y);
        else if (connected)
            s.path.lineTo(i % 2 ? 400 : 0, y);
        else {
            s.path.moveTo(0, y);
            s.path.lineTo(400, (i * 53) % 200);
        }
    }
    return s;
}

Document chartWith(DrawStep s, const QTransform& t = {})
{
    s.transform = t;
    return pageOf({chartOf({std::move(s)})});
}

// Rich texts taking turns between two texts of tables nested two deep, six by six.
Document nestedTableTexts(int count)
{
    const auto nested = cs::test::nestedTableText;
    const QString a = nested(QStringLiteral("甲")), b = nested(QStringLiteral("乙"));
    std::vector<Primitive> items;
    for (int i = 0; i < count; ++i) {
        Primitive p;
        p.kind = Primitive::RichText;
        p.rect = QRectF(10, 10 + (i % 20) * 13, 190, 12);
        p.text = i % 2 ? a : b;
        items.push_back(p);
    }
    return pageOf(std::move(items));
}

// Steps of one 0.25 mm segment each, a pen a metre wide with round caps.
Document wideSegments(int count)
{
    std::vector<DrawStep> steps;
    for (int i = 0; i < count; ++i) {
        DrawStep s = chartStroke(0, 1000, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        s.path = QPainterPath();
        s.transform = QTransform::fromScale(4, 4);
        s.path.moveTo(10 + i, 10);
        s.path.lineTo(10 + i + 0.25 / (0.25 * 4), 10);
        steps.push_back(s);
    }
    return pageOf({chartOf(std::move(steps))});
}

// A page 0.1 mm square of count boxes filling it.
Document tinyPage(int count)
{
    Document doc = pageOf(std::vector<Primitive>(static_cast<size_t>(count), [] {
        Primitive p;
        p.kind = Primitive::Box;
        p.rect = QRectF(0, 0, 0.1, 0.1);
        p.fill = 0x80ff8000;
        return p;
    }()));
    doc.pages[0].size = QSizeF(0.1, 0.1);
    return doc;
}

// The remainders of 2,000 contract lines (pages as full as those of any longer list), a contract
// whose clause runs over pages, and three years of shipments and receipts for the charts of the
// report board.
void seedLargest(const TestDb& db, const QString& clause)
{
    db.exec("INSERT INTO sale_Company (Name) VALUES ('澄穗机械');"
            "INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', '张三'), ('S2', '李四');"
            "INSERT INTO sale_Customer (CustomerID, SalesID, Title, Tel, Addr) VALUES"
            " ('C1', 'S1', '甲机械有限公司', '010-1', '东街1号'), ('C2', 'S2', '乙贸易有限公司', '', '');"
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 399)"
            " INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, Title, RecordDate)"
            " SELECT printf('HT2024%05d', i), 'S' || (i % 2 + 1), 'C' || (i % 2 + 1), '购销合同',"
            " date('2024-01-01', '+' || (i % 360) || ' days') FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1999)"
            " INSERT INTO sale_ContractList (ContractID, UniqueOrderID, Name, Model, Spec, Num, Price, HaveSend)"
            " SELECT printf('HT2024%05d', i / 5), i, '产品' || (i % 37), 'P-' || (i % 100), '220V', 100 + i % 50,"
            " 1234.5, i % 40 FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1079)"
            " INSERT INTO sale_ConsignmentList (ConsigID, CustomerID, Name, Num, Price, RecordDate)"
            " SELECT 'F' || i, 'C' || (i % 2 + 1), '产品' || (i % 37), 1 + i % 9, 100 + i,"
            " date('2022-01-01', '+' || i || ' days') FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1079)"
            " INSERT INTO sale_Payment (CustomerID, Amount, RecordDate)"
            " SELECT 'C' || (i % 2 + 1), 50 + i, date('2022-01-05', '+' || i || ' days') FROM n;"
            "INSERT INTO sale_ReckonCenter (CustomerID, ConsigID, SendDate, Arrearage, OverDueNo, OverDue, OverDue30)"
            " VALUES ('C1', 'F1', '2024-01-10', 500, 300, 200, 200);");
    cs::db::execute("UPDATE sale_Contract SET Content = :c WHERE ContractID = 'HT202400000'", {{"c", clause}});
}

// A clause as offices write them, long enough to run over several pages.
QString longClause()
{
    QString h = "<p align=center style=\"font-size:16pt\"><b>购销合同条款</b></p>";
    for (int k = 1; k <= 30; ++k) {
        h += QStringLiteral("<p style=\"font-size:12pt\"><b>第%1条</b> 交货与验收</p>").arg(k);
        h += "<p>" + QStringLiteral("买方应于货到后七日内验收，逾期视为验收合格；质量异议须书面提出。").repeated(5) + "</p>";
        h += "<table border=1 cellspacing=0 cellpadding=3 width=\"100%\"><tr><th>品名</th><th>数量</th><th>金额</th></tr>";
        for (int r = 0; r < 4; ++r)
            h += QStringLiteral("<tr><td>产品%1</td><td align=right>%2</td><td align=right>1250.00</td></tr>").arg(r).arg(100 + r);
        h += "</table>";
    }
    return h;
}

} // namespace

// The pages an outside check found keeping the preview painting for seconds to minutes, each made
// at a size that is refused, against the program's own largest reports: the contract remainder
// list (a grid of boxed cells; a longer list only has more pages like these), the year and month
// analyses with the board's charts, the products of the year in fifteen columns, and a contract
// whose clause runs over pages. The first are refused as not saved reports and leave the shown
// report as it was; the others save, open again page for page far within the budget, and paint at
// the preview's largest scale.
TEST(SavedReportBudget, PagesTooDearToPaintAreRefusedAndTheProgramsLargestReportsOpen)
{
    TestDb db;
    const QString clause = longClause();
    seedLargest(db, clause);
    cs::Clock::setToday(QDate(2024, 12, 31));
    struct Case {
        const char* what;
        std::function<Document()> make;
        bool opens;
    };
    const Case cases[] = {
        {"a chart path of 3,000 crossing segments", [] { return pageOf({chartOf({crossingPath(3000)})}); }, false},
        {"14,400 crossing moveTo/lineTo pairs at pen 1", [] { return chartWith(chartStroke(14'400, 1)); }, false},
        {"crossing pairs at pen 40, round caps and joins",
         [] { return chartWith(chartStroke(400, 40, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)); }, false},
        {"crossing pairs at pen 1000", [] { return chartWith(chartStroke(400, 1000)); }, false},
        {"a self-crossing polyline of 15,360 edges",
         [] { return chartWith(chartStroke(15'360, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin, true)); }, false},
        {"a path of 5,056 cubics",
         [] { return chartWith(chartStroke(5056, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin, true, true)); }, false},
        {"dashed crossing pairs", [] { return chartWith(chartStroke(5000, 1, Qt::DashLine)); }, false},
        {"dotted crossing pairs", [] { return chartWith(chartStroke(5000, 1, Qt::DotLine)); }, false},
        {"crossing pairs turned 30 degrees", [] { return chartWith(chartStroke(14'400, 1), QTransform().rotate(30)); }, false},
        {"crossing pairs stretched 4 by 1/4",
         [] { return chartWith(chartStroke(2000, 1), QTransform::fromScale(4, 0.25)); }, false},
        {"ten 0.25 mm segments with a pen wider than the page", [] { return wideSegments(10); }, false},
        {"16 rich texts of nested tables taking turns", [] { return nestedTableTexts(16); }, false},
        {"a million boxes on a page 0.1 mm square", [] { return tinyPage(1'000'000); }, false},
        {"a chart of 10,000 text steps at pixel size 900", [] { return textSteps(10'000, 900); }, false},
        {"a wrapped plain run of 1,000,000 characters at 1000 pt", [] { return plainRun(1'000'000, 1000); }, false},
        {"10,000 filled boxes the size of the page", [] { return pageOf(pageBoxes(10'000)); }, false},
        {"the contract remainder list of 2,000 lines", [] {
             cs::reports::TRep_ContractUnless form;
             form.BuildReport();
             EXPECT_EQ(form.Query_Report().rowCount(), 2'000);
             return form.QuickRep().prepare();
         }, true},
        {"the year analysis and its chart", [] {
             cs::reports::FillYearAnalysis(2024);
             cs::reports::TRep_Year form;
             form.SetParams(cs::reports::companyName(), "2024");
             form.BuildReport();
             return form.QuickRep().prepare();
         }, true},
        {"the month analysis and its chart", [] {
             cs::reports::FillMonthAnalysis(2024, 6);
             cs::reports::TRep_Month form;
             form.SetParams(cs::reports::companyName(), "2024", "6");
             form.BuildReport();
             return form.QuickRep().prepare();
         }, true},
        {"the products of the year in 15 columns", [] {
             cs::reports::TRep_ProductYear form;
             form.BuildReport(2024);
             return form.QuickRep().prepare();
         }, true},
        {"a contract whose clause runs over pages", [] {
             cs::sales::TNark_ContractPrint form;
             form.SetParams("HT202400000");
             form.BuildReport();
             return form.document();
         }, true},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Document doc = c.make();
        ASSERT_GE(doc.pageCount(), 1);
        const QString path = dir.filePath("report.qrp");
        QString error;
        ASSERT_TRUE(doc.save(path, &error)) << error.toStdString();
        Document shown;
        shown.title = QStringLiteral("shown");
        if (!c.opens) {
            EXPECT_GT(doc.pages[0].paintCost(), kMaxPagePaintCost);
            EXPECT_FALSE(shown.load(path, &error));
            EXPECT_EQ(error, invalidFileMessage());
            EXPECT_EQ(shown.title, "shown");
            EXPECT_TRUE(shown.pages.empty());
            continue;
        }
        ASSERT_TRUE(shown.load(path, &error)) << error.toStdString();
        ASSERT_EQ(shown.pageCount(), doc.pageCount());
        for (size_t i = 0; i < doc.pages.size(); ++i) {
            EXPECT_EQ(shown.pages[i].items.size(), doc.pages[i].items.size());
            // With room to spare: the budget is no near thing for them.
            EXPECT_LT(shown.pages[i].paintCost(), kMaxPagePaintCost / 4);
        }
        EXPECT_EQ(shown.pages.back().texts(), doc.pages.back().texts());
        // Painted where a page costs the most: the first page and the last.
        for (const Page* page : {&shown.pages.front(), &shown.pages.back()}) {
            QImage canvas(qCeil(page->size.width() * kMaxPreviewPxPerMm), qCeil(page->size.height() * kMaxPreviewPxPerMm),
                          QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::white);
            QPainter painter(&canvas);
            paintPage(painter, *page, kMaxPreviewPxPerMm);
        }
    }
}

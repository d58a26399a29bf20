/*
 * Tests the report engine by defining bands of controls, feeding a DataSet, and checking the
 * Document that prepare() returns: its pages, text runs, rectangles and fonts. defineSalesReport
 * builds one shared definition with two nested groups, a summary and a five-run page line.
 * salesRows and toDataSet supply its data, and countAndPrepare runs a counting pass first so the
 * named TotalPage label holds the page count before the real pass. The other tests cover group
 * breaks, expressions on empty or zero values, definition errors raised as ReportError at
 * prepare(), paper and margins, first and last page bands, shrinking, rich text across pages, SQL
 * data sets and print conditions.
 */
#include "support/TestSupport.h"
#include "platform/db/Clock.h"
#include "platform/format/NumberFormat.h"
#include "platform/report/Expression.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"

#include <QImage>
#include <map>

using namespace cs::report;

namespace {

// Band heights in millimetres. They define the bands and also the expected positions, e.g. the
// page footer top 297 - 10 - kFootH = 277 on A4 with 10 mm margins.
constexpr double kTitleH = 25, kHeadH = 8, kLineH = 6, kFootH = 10, kGroupH = 7, kSumH = 8;

// A report shaped like the salesman/product sales report: two group levels with subtotals,
// a summary, and the page line "第 n 页 共 N 页" built from separate runs.
void defineSalesReport(Report& rep)
{
    // A4 portrait with 10 mm margins leaves 190 mm of width, which is why the controls span x 0 to
    // 190.
    rep.setPaper(Paper::A4, Orientation::Portrait);
    rep.setMargins({10, 10, 10, 10});
    rep.title().setHeight(kTitleH);
    rep.title().label("销售员产品销售汇总表", {0, 0, 190, 10}).size(18).bold().center();
    // An empty named label. Named controls can be filled with setText before prepare(), as
    // TotalPage is below.
    rep.title().label("", {0, 12, 120, 6}).name("DateTitle");
    // The prefix and the date become one text run, so the check after the page loop looks up the
    // joined string.
    rep.title().sysData(SysData::Date, {120, 12, 70, 6}).prefix("打印时间：").italic();
    rep.columnHeader().setHeight(kHeadH);
    rep.columnHeader().hline(0, 0, 190);
    rep.columnHeader().hline(kHeadH, 0, 190);
    rep.columnHeader().label("销售员", {0, 1, 30, 6});
    rep.columnHeader().label("产品名称", {30, 1, 50, 6});
    rep.columnHeader().label("销售数量", {110, 1, 35, 6}).right();
    rep.columnHeader().label("销售金额", {150, 1, 40, 6}).right();
    rep.detail().setHeight(kLineH);
    rep.detail().field("Name", {0, 0, 30, 6});
    rep.detail().field("ProName", {30, 0, 50, 6});
    // With this mask a zero prints as ".00", as the empty-report test shows.
    rep.detail().field("NumSum", {110, 0, 35, 6}).mask("#,###.00").right();
    rep.detail().field("Amount", {150, 0, 40, 6}).mask("#,###.00").right();
    // The outer group is added first. The inner key repeats Name, so the same product under the
    // next salesman still breaks. When both keys change, the inner footer prints before the outer
    // one, the order the expected list is built in.
    Group& outer = rep.addGroup("Name");
    outer.footer().setHeight(kGroupH);
    outer.footer().expr("Name", {0, 0, 30, 6}).italic();
    outer.footer().label("销售员小计：", {30, 0, 40, 6});
    outer.footer().expr("SUM(NumSum)", {110, 0, 35, 6}).mask("#,###.00").right();
    outer.footer().expr("SUM(Amount)", {150, 0, 40, 6}).mask("#,###.00").right();
    Group& inner = rep.addGroup("Name + ProName");
    inner.footer().setHeight(kGroupH);
    // Two spaces join the keys. The reference list builds the same string from the row's name and
    // product.
    inner.footer().expr("Name + '  ' + ProName", {0, 0, 60, 6}).italic();
    inner.footer().label("产品小计：", {60, 0, 40, 6});
    inner.footer().expr("SUM(NumSum)", {110, 0, 35, 6}).mask("#,###.00").right();
    inner.footer().expr("SUM(Amount)", {150, 0, 40, 6}).mask("#,###.00").right();
    rep.summary().setHeight(kSumH);
    rep.summary().label("报表总计：", {30, 1, 40, 6});
    rep.summary().expr("SUM(NumSum)", {110, 1, 35, 6}).mask("#,###.00").right();
    rep.summary().expr("SUM(Amount)", {150, 1, 40, 6}).mask("#,###.00").right();
    rep.pageFooter().setHeight(kFootH);
    // The page line is five separate runs. The checks read them as five consecutive texts, so
    // their emission order matters.
    rep.pageFooter().label("第", {70, 2, 6, 6}).right();
    rep.pageFooter().sysData(SysData::PageNumber, {76, 2, 10, 6}).center();
    rep.pageFooter().label("页 共", {86, 2, 12, 6});
    // This label stays empty unless countAndPrepare sets it from a counting pass.
    rep.pageFooter().label("", {98, 2, 10, 6}).name("TotalPage").center();
    rep.pageFooter().label("页", {108, 2, 6, 6});
}

struct SalesRow { QString name, product; double num, amount; };

// Rows are emitted salesman, then product, then line, so they already arrive sorted by both group
// keys. num = 1 + l + p and amount = 100.25 * (s + 1) + 3.5 * l + p. For s = 0, p = 0, l = 0 that
// gives 1 and 100.25. The row count is salesmen * products * linesPerProduct.
std::vector<SalesRow> salesRows(int salesmen, int products, int linesPerProduct)
{
    std::vector<SalesRow> rows;
    for (int s = 0; s < salesmen; ++s)
        for (int p = 0; p < products; ++p)
            for (int l = 0; l < linesPerProduct; ++l)
                rows.push_back({QString("销售员%1").arg(s), QString("产品%1").arg(p),
                                double(1 + l + p), 100.25 * (s + 1) + 3.5 * l + p});
    return rows;
}

DataSet toDataSet(const std::vector<SalesRow>& rows)
{
    // These column names must match the fields and expressions the report refers to, or prepare()
    // throws.
    DataSet ds({"Name", "ProName", "NumSum", "Amount"});
    for (const auto& r : rows)
        ds.addRow({r.name, r.product, r.num, r.amount});
    return ds;
}

// The CountPages step of a print form, then the pass the preview shows.
Document countAndPrepare(Report& rep)
{
    // Order matters. Pages are counted first, the count goes into TotalPage, and only then does
    // the real pass run. Calling prepare() alone would leave the total empty on every page.
    rep.setText("TotalPage", QString::number(rep.countPages()));
    return rep.prepare();
}

// Every text run of the document in emission order, with its page.
struct Run { int page; const Primitive* p; };
// Collects text primitives in page order with 1-based page numbers. The stored pointers point into
// doc, so doc must outlive the result.
std::vector<Run> allRuns(const Document& doc)
{
    std::vector<Run> out;
    for (int i = 0; i < doc.pageCount(); ++i)
        for (const Primitive& p : doc.pages[size_t(i)].items)
            if (p.kind == Primitive::Text)
                out.push_back({i + 1, &p});
    return out;
}

// Uses the report's own mask, so reference sums compare as identical strings.
QString money(double v) { return cs::fmt::formatFloat("#,###.00", v); }

} // namespace

TEST(ReportLayout, MultiPageGroupsSumsAndPageLine)
{
    // Fixes the clock so the printed date run is predictable.
    cs::Clock::setToday(QDate(2024, 5, 6));
    Report rep;
    defineSalesReport(rep);
    // 3 x 4 x 9 = 108 detail lines, plus 12 product subtotals, 3 salesman subtotals and the
    // summary.
    const auto rows = salesRows(3, 4, 9);   // 108 lines: several pages
    rep.setData(toDataSet(rows));
    const Document doc = countAndPrepare(rep);
    const int n = doc.pageCount();
    ASSERT_GE(n, 3);
    EXPECT_EQ(rep.countPages(), n);          // a second counting pass sees the same pages

    // Paper height 297 minus the 10 mm bottom margin minus the footer height gives 277. The "第"
    // label sits 2 mm lower, at 279.
    const double footerTop = 297 - 10 - kFootH;
    for (int i = 0; i < n; ++i) {
        const Page& page = doc.pages[size_t(i)];
        EXPECT_EQ(page.size, QSizeF(210, 297));
        // Title on the first page only; headings and the page line on every page, the last too.
        EXPECT_EQ(page.findText("销售员产品销售汇总表") != nullptr, i == 0) << "page " << i + 1;
        const Primitive* heading = page.findText("销售金额");
        ASSERT_TRUE(heading) << "page " << i + 1;
        // Top margin 10, plus the 25 mm title on page one only, plus the label's 1 mm offset: 36
        // on the first page, 11 on the others.
        EXPECT_DOUBLE_EQ(heading->rect.top(), (i == 0 ? 10 + kTitleH : 10) + 1);
        const QStringList t = page.texts();
        const qsizetype at = t.indexOf("第");
        ASSERT_GE(at, 0);
        EXPECT_EQ(t.mid(at, 5), QStringList({"第", QString::number(i + 1), "页 共", QString::number(n), "页"}));
        EXPECT_DOUBLE_EQ(page.findText("第")->rect.top(), footerTop + 2);
        // Nothing of the body runs into the page footer.
        for (const Primitive& p : page.items)
            if (p.kind == Primitive::Text && p.rect.top() < footerTop)
                EXPECT_LE(p.rect.bottom(), footerTop + 1e-9) << p.text.toStdString();
    }
    EXPECT_EQ(doc.pages[0].findText("打印时间：2024-05-06")->font.italic, true);

    // Subtotals in emission order, against sums computed here.
    QStringList expected;
    double total = 0, totalNum = 0;
    std::map<QString, std::pair<double, double>> bySalesman;
    // Walks runs of rows with equal name and product, mirroring the inner group, and accumulates
    // per-salesman and grand totals alongside.
    for (size_t i = 0; i < rows.size();) {
        size_t j = i;
        double num = 0, amt = 0;
        while (j < rows.size() && rows[j].name == rows[i].name && rows[j].product == rows[i].product) {
            num += rows[j].num;
            amt += rows[j].amount;
            ++j;
        }
        expected << rows[i].name + "  " + rows[i].product << "产品小计：" << money(num) << money(amt);
        bySalesman[rows[i].name].first += num;
        bySalesman[rows[i].name].second += amt;
        totalNum += num;
        total += amt;
        // The salesman subtotal follows the last product subtotal of that salesman, or the last
        // row overall.
        if (j == rows.size() || rows[j].name != rows[i].name)
            expected << rows[i].name << "销售员小计：" << money(bySalesman[rows[i].name].first)
                     << money(bySalesman[rows[i].name].second);
        i = j;
    }
    expected << "报表总计：" << money(totalNum) << money(total);

    QStringList got;
    const auto runs = allRuns(doc);
    for (size_t i = 0; i < runs.size(); ++i) {
        const QString& s = runs[i].p->text;
        // Each subtotal label is emitted after its key expression and before its two sums, so the
        // neighbouring runs give all four texts. The summary label has no key run before it.
        if (s == "产品小计：" || s == "销售员小计：") {
            got << runs[i - 1].p->text << s << runs[i + 1].p->text << runs[i + 2].p->text;
        } else if (s == "报表总计：") {
            got << s << runs[i + 1].p->text << runs[i + 2].p->text;
        }
    }
    EXPECT_EQ(got, expected);
}

TEST(ReportLayout, EmptyResultPrintsTitleHeadingsAndZeroSums)
{
    Report rep;
    defineSalesReport(rep);
    // Columns but no rows.
    rep.setData(DataSet({"Name", "ProName", "NumSum", "Amount"}));
    const Document doc = countAndPrepare(rep);
    ASSERT_EQ(doc.pageCount(), 1);
    const QStringList t = doc.pages[0].texts();
    EXPECT_TRUE(t.contains("销售员产品销售汇总表"));
    EXPECT_TRUE(t.contains("销售金额"));
    EXPECT_FALSE(t.contains("销售员小计："));
    const qsizetype at = t.indexOf("报表总计：");
    ASSERT_GE(at, 0);
    // SUM over no rows is 0, which the "#,###.00" mask prints as ".00".
    EXPECT_EQ(t.mid(at, 3), QStringList({"报表总计：", ".00", ".00"}));   // "#,###.00" of 0
    EXPECT_EQ(t.mid(t.indexOf("第"), 5), QStringList({"第", "1", "页 共", "1", "页"}));

    // With this flag off, empty data yields no pages at all.
    rep.setPrintIfEmpty(false);
    EXPECT_EQ(rep.prepare().pageCount(), 0);
}

TEST(ReportLayout, GroupsBreakOnlyWhenTheKeyChangesBetweenRows)
{
    Report rep;
    DataSet ds({"Name", "Num"});
    // Keys A, A, B, A give three groups, not two: a break happens whenever the key differs from
    // the previous row, and rows are not sorted. The subtotals are 3, 4 and 8, the total is 15 and
    // the count is 4.
    for (auto [n, v] : std::vector<std::pair<QString, double>>{{"A", 1}, {"A", 2}, {"B", 4}, {"A", 8}})
        ds.addRow({n, v});
    rep.setData(ds);
    rep.detail().setHeight(5).field("Num", {0, 0, 20, 5});
    Group& g = rep.addGroup("Name");
    g.header().setHeight(5).field("Name", {0, 0, 20, 5}).prefix("组：");
    g.footer().setHeight(5).expr("SUM(Num)", {0, 0, 20, 5}).prefix("小计 ");
    rep.summary().setHeight(5).expr("SUM(Num)", {0, 0, 20, 5}).prefix("合计 ");
    rep.summary().expr("COUNT()", {30, 0, 20, 5}).prefix("行 ");
    EXPECT_EQ(rep.prepare().pages[0].texts(),
              QStringList({"组：A", "1", "2", "小计 3", "组：B", "4", "小计 4", "组：A", "8", "小计 8",
                           "合计 15", "行 4"}));
}

TEST(ReportLayout, ExpressionsNeverAbortOnEmptyOrZero)
{
    Report rep;
    DataSet ds({"Name", "Model", "NumSum", "Amount"});
    // Row one prints 10 / 4 = 2.50, the concatenation, 10.00, and NZ(4, 0) * 2 = 8.
    ds.addRow({"甲", "M1", 4.0, 10.0});
    // Dividing by zero prints nothing. A null model concatenates as empty, giving "乙-". NZ gives 0
    // * 2 = 0.
    ds.addRow({"乙", QVariant(), 0.0, 5.0});         // zero quantity: no average
    // A null quantity gives no average and a null amount no text, while NZ turns the null into 0.
    ds.addRow({"丙", "M3", QVariant(), QVariant()});  // empty values print nothing
    rep.setData(ds);
    rep.detail().setHeight(5);
    rep.detail().expr("Amount / NumSum", {0, 0, 30, 5}).mask("#,###.00").name("avg");
    rep.detail().expr("Name + '-' + Model", {30, 0, 30, 5});
    rep.detail().field("Amount", {60, 0, 30, 5}).mask("#,###.00");
    rep.detail().expr("NZ(NumSum, 0) * 2", {90, 0, 30, 5});
    rep.summary().setHeight(5);
    // SUM(Amount) = 15 and SUM(NumSum) = 4, so (15 - 4) / 4 * 100 = 275.
    rep.summary().expr("(SUM(Amount) - SUM(NumSum)) / SUM(NumSum) * 100", {0, 0, 30, 5}).mask("##");
    // COUNT(NumSum) counts only the non-null 4 and 0, so 15 / 2 = 7.50.
    rep.summary().expr("SUM(Amount) / COUNT(NumSum)", {30, 0, 30, 5}).mask("0.00");
    rep.summary().expr("IF(SUM(NumSum) > 3, 'many', 'few')", {60, 0, 30, 5});
    // 4 - 4 = 0 makes this a division by zero. The expected texts hold no run for it, not even its
    // prefix.
    rep.summary().expr("SUM(Amount) / (SUM(NumSum) - 4)", {90, 0, 30, 5}).prefix("率");
    // MAX 10 minus MIN 5 prints 5. The null amount takes part in neither.
    rep.summary().expr("MAX(Amount) - MIN(Amount)", {120, 0, 30, 5});
    EXPECT_EQ(rep.prepare().pages[0].texts(),
              QStringList({"2.50", "甲-M1", "10.00", "8", "乙-", "5.00", "0", "丙-M3", "0",
                           "275", "7.50", "many", "5"}));
}

TEST(ReportLayout, DefinitionMistakesAreReported)
{
    // An unclosed parenthesis, a dangling operator, an unknown column, a nested aggregate, an
    // unknown function and an unterminated string. Each is reported when prepare() runs, not when
    // the control is defined.
    struct Case { const char* expr; } cases[] = {{"SUM(Amount"}, {"Amount +"}, {"Nope * 2"},
                                                 {"SUM(SUM(Amount))"}, {"FOO(1)"}, {"'open"}};
    for (const auto& c : cases) {
        Report rep;
        rep.setData(DataSet({"Amount"}));
        rep.detail().setHeight(5).expr(c.expr, {0, 0, 10, 5});
        EXPECT_THROW(rep.prepare(), ReportError) << c.expr;
    }
    Report rep;
    rep.setData(DataSet({"Amount"}));
    // An unknown field name also throws at prepare(), and setText throws for a control name this
    // report does not define.
    rep.detail().setHeight(5).field("Missing", {0, 0, 10, 5});
    EXPECT_THROW(rep.prepare(), ReportError);
    EXPECT_THROW(rep.setText("TotalPage", "1"), ReportError);
}

TEST(ReportLayout, PaperSizesMarginsAndControlsOutsideBands)
{
    // Sizes in millimetres. Landscape swaps width and height.
    struct Case { Paper paper; Orientation o; QSizeF size; } cases[] = {
        {Paper::A4, Orientation::Portrait, {210, 297}},
        {Paper::A4, Orientation::Landscape, {297, 210}},
        {Paper::A3, Orientation::Landscape, {420, 297}},
    };
    for (const auto& c : cases) {
        Report rep;
        rep.setPaper(c.paper, c.o);
        rep.setData(DataSet({"x"}));
        rep.title().setHeight(5).label("T", {0, 0, 10, 5});
        EXPECT_EQ(rep.prepare().pages[0].size, c.size);
    }

    // A custom paper in inches, as the shipping note: 8 x 5 inches with half-inch margins.
    Report rep;
    // The later width and height settings decide the page size: the checks expect 8 x 5 inches,
    // that is 203.2 x 127 mm, so inches() yields millimetres.
    rep.setCustomPaper({inches(8.27), inches(5.69)});
    rep.setPageWidth(inches(8));
    rep.setPageHeight(inches(5));
    rep.setMargins({inches(0.5), inches(0.5), inches(0.5), inches(0.5)});
    DataSet ds({"n"});
    for (int i = 0; i < 40; ++i)
        ds.addRow({i});
    rep.setData(ds);
    rep.detail().setHeight(10).field("n", {5, 0, 20, 10});
    rep.detail().sysData(SysData::RowNumber, {30, 0, 20, 10});
    // A page-band control keeps its paper coordinates, not margin-relative ones, and repeats on
    // every page.
    rep.page().label("机密", {180, 3, 20, 5}).name("Stamp");
    rep.pageFooter().setHeight(6).sysData(SysData::PageCount, {0, 0, 30, 6}).prefix("共").suffix("页");
    const Document doc = rep.prepare();
    ASSERT_GT(doc.pageCount(), 1);
    // (127 - 25.4 - 6) mm of body holds nine 10 mm lines.
    EXPECT_EQ(doc.pageCount(), (40 + 8) / 9);
    for (const Page& page : doc.pages) {
        EXPECT_NEAR(page.size.width(), 203.2, 1e-9);
        EXPECT_NEAR(page.size.height(), 127, 1e-9);
        const Primitive* stamp = page.findText("机密");
        ASSERT_TRUE(stamp);
        EXPECT_EQ(stamp->rect, QRectF(180, 3, 20, 5));   // its own paper position, every page
        EXPECT_TRUE(page.findText(QString("共%1页").arg(doc.pageCount())));
    }
    // Page one holds rows 0 to 8, so page two starts with n = 9, placed at the left margin plus 5
    // and at the top margin.
    const Primitive* first = doc.pages[1].findText("9");
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->rect.left(), inches(0.5) + 5, 1e-9);
    EXPECT_NEAR(first->rect.top(), inches(0.5), 1e-9);
    // Row numbers start again on each pass.
    EXPECT_EQ(rep.prepare().pages[0].texts().mid(0, 2), QStringList({"0", "1"}));
}

TEST(ReportLayout, FirstHeaderLastFooterFramesAndStretch)
{
    Report rep;
    DataSet ds({"Body", "n"});
    for (int i = 0; i < 60; ++i)
        ds.addRow({QString(), i});
    // One long paragraph after sixty empty rows, so it lands on the last page and must wrap to
    // many lines.
    ds.addRow({QString("一段很长的说明文字。").repeated(40), 99});
    rep.setData(ds);
    rep.setFirstPageHeader(false);
    rep.setLastPageFooter(false);
    rep.pageHeader().setHeight(6).label("续表", {0, 0, 20, 6});
    rep.pageFooter().setHeight(6).label("接下页", {0, 0, 20, 6});
    // The detail band draws a bottom rule on every row. The stretched row's rule must sit at the
    // wrapped text's bottom, which shows the band grew with the text.
    rep.detail().setHeight(6).setFrame(FrameBottom);
    rep.detail().field("n", {0, 0, 20, 6}).frame(FrameLeft | FrameRight);
    rep.detail().field("Body", {30, 0, 100, 6}).wrap().stretch();
    const Document doc = rep.prepare();
    ASSERT_GE(doc.pageCount(), 2);
    EXPECT_FALSE(doc.pages.front().findText("续表"));
    EXPECT_TRUE(doc.pages.back().findText("续表"));
    EXPECT_TRUE(doc.pages.front().findText("接下页"));
    EXPECT_FALSE(doc.pages.back().findText("接下页"));
    // The long text wraps and its band grows to hold it: the band's bottom rule sits below it.
    const Page& last = doc.pages.back();
    const Primitive* body = nullptr;
    for (const Primitive& p : last.items)
        if (p.kind == Primitive::Text && p.text.startsWith("一段"))
            body = &p;
    ASSERT_TRUE(body);
    EXPECT_GT(body->rect.height(), 12);
    double lowestRule = 0;
    for (const Primitive& p : last.items)
        if (p.kind == Primitive::Line && p.rect.top() == p.rect.bottom())
            lowestRule = qMax(lowestRule, p.rect.top());
    EXPECT_NEAR(lowestRule, body->rect.bottom(), 1e-9);
}

TEST(ReportLayout, AmountsTooWideForTheirColumnPrintSmaller)
{
    Report rep;
    rep.setFont(defaultFontFamily(), 9);
    DataSet ds({"Amount"});
    ds.addRow({12.5});
    // At 9 points this amount is wider than its 20 mm column, so shrinkToFit lowers the point size
    // while the rectangle stays as defined.
    ds.addRow({98765432101.25});
    ds.addRow({QVariant()});
    rep.setData(ds);
    rep.detail().setHeight(6).field("Amount", {0, 0, 20, 6}).mask("#,###.00").right().shrinkToFit();
    // The sum 12.5 + 98765432101.25 = 98765432113.75 ignores the null row. Without shrinkToFit it
    // keeps 9 points.
    rep.summary().setHeight(6).expr("SUM(Amount)", {0, 0, 20, 6}).mask("#,###.00").right();
    const Page page = rep.prepare().pages[0];
    const Primitive* small = page.findText("12.50");
    const Primitive* big = page.findText("98,765,432,101.25");
    ASSERT_TRUE(small && big);
    EXPECT_EQ(small->font.pointSize, 9);          // fits: as defined
    EXPECT_LT(big->font.pointSize, 9);            // would run into the next column: smaller
    EXPECT_LE(textWidthMm(big->text, big->font), 20);
    // The second row sits one 6 mm band below the first, at 10 + 6 = 16.
    EXPECT_EQ(big->rect, QRectF(10, 16, 20, 6));  // in its own place
    // Without the option a control keeps its size.
    EXPECT_EQ(page.findText("98,765,432,113.75")->font.pointSize, 9);
}

TEST(ReportLayout, RichTextLongerThanAPageContinuesOnTheNextPages)
{
    Report rep;
    // A data set with no rows still prints the summary, since printing when empty is the default.
    rep.setData(DataSet({"x"}));
    rep.pageFooter().setHeight(10).sysData(SysData::PageNumber, {0, 0, 20, 10});
    QString html;
    for (int i = 0; i < 150; ++i)
        html += QString("<p>第%1条 <b>合同条款</b>内容，双方共同遵守。</p>").arg(i);
    // The summary is only 10 mm tall, but the stretched rich text grows past it and is split into
    // slices page by page.
    rep.summary().setHeight(10);
    rep.summary().label("条款：", {0, 0, 20, 6});
    rep.summary().richText(html, {20, 2, 150, 6}).stretch();
    const Document doc = rep.prepare();
    ASSERT_GE(doc.pageCount(), 3);
    const double footerTop = 297 - 10 - 10;
    double next = 0;
    int slices = 0;
    for (const Page& page : doc.pages)
        for (const Primitive& p : page.items)
            if (p.kind == Primitive::RichText) {
                // Each slice's offset into the rich text equals the previous offset plus its
                // height, so no line is lost or repeated at a page break.
                EXPECT_NEAR(p.offset, next, 1e-9);       // each slice starts where the last ended
                EXPECT_LE(p.rect.bottom(), footerTop + 1e-9);
                EXPECT_GT(p.rect.height(), 100);         // pages are filled, not trickled
                next = p.offset + p.rect.height();
                ++slices;
            }
    // Exactly one slice per page.
    EXPECT_EQ(slices, doc.pageCount());
    const FontSpec font{defaultFontFamily(), 10};
    // The last slice ends at the bottom of the text's last line, laid out at 150 mm width in the
    // default 10-point font.
    EXPECT_NEAR(next, richTextLineBottomsMm(html, font, 150).back(), 1e-9);
    // The label is the first item and the rich text the second, placed at the top margin 10 plus
    // its 2 mm offset.
    EXPECT_NEAR(doc.pages[0].items[1].rect.top(), 10 + 2, 1e-9);
    EXPECT_TRUE(doc.pages[0].findText("条款："));
    EXPECT_FALSE(doc.pages[1].findText("条款："));
    EXPECT_EQ(doc.pages.back().texts().back(), QString::number(doc.pageCount()));
}

TEST(ReportLayout, DataFromTheDatabase)
{
    cs::test::TestDb db;
    // The named parameter :n binds "B". The NULL of the second row stays a null QVariant.
    const DataSet ds = DataSet::fromSql("SELECT 'A' AS Name, 2.5 AS Amount UNION ALL SELECT :n, NULL",
                                        {{"n", "B"}});
    ASSERT_EQ(ds.rowCount(), 2);
    // Column lookup ignores case and accepts a table-qualified name, matching on the part after
    // the dot.
    EXPECT_EQ(ds.columnIndex("amount"), 1);
    EXPECT_EQ(ds.columnIndex("sale_Payment.Amount"), 1);
    EXPECT_EQ(ds.value(1, "Name").toString(), "B");
    EXPECT_TRUE(ds.value(1, "Amount").isNull());

    // Both tables of the parenthesised join have RecordDate: the column still reads as RecordDate.
    db.exec("INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', 'n');"
            "INSERT INTO sale_Customer (CustomerID, SalesID, Title, RecordDate) VALUES ('C1', 'S1', 't', '2024-01-01');"
            "INSERT INTO sale_Payment (CustomerID, Amount, RecordDate) VALUES ('C1', 5, '2024-02-03');");
    const DataSet joined = DataSet::fromSql(
        "SELECT sale_Customer.Title, sale_Payment.RecordDate FROM sale_Sales INNER JOIN "
        "(sale_Customer INNER JOIN sale_Payment ON sale_Customer.CustomerID = sale_Payment.CustomerID) "
        "ON sale_Sales.SalesID = sale_Customer.SalesID");
    // Columns keep their bare names even when both joined tables have a RecordDate.
    EXPECT_EQ(joined.columns(), QStringList({"Title", "RecordDate"}));
    EXPECT_EQ(joined.value(0, "RecordDate").toString(), "2024-02-03");
}

// A master with no details (an outer join's empty row) prints its header and no detail line;
// the details that exist print one line each, and the totals still count every row.
TEST(ReportLayout, ADetailWithAPrintConditionSkipsRowsWithoutItsValue)
{
    // The middle row has no detail value, as an outer join would give. Its Qty of 0 still counts
    // toward 2 + 0 + 5 = 7.
    DataSet data({"Master", "Detail", "Qty"});
    data.addRow({"甲", "一号", 2});
    data.addRow({"乙", QVariant(), 0});
    data.addRow({"丙", "三号", 5});
    Report rep;
    rep.setData(std::move(data));
    rep.addGroup("Master").header().setHeight(8);
    rep.group(0).header().field("Master", {0, 0, 40, 6});
    // The detail band prints only for rows whose Detail value is present. Group headers and the
    // summary still see every row.
    rep.detail().setHeight(6).setPrintWhen("Detail");
    rep.detail().field("Detail", {10, 0, 40, 6}).frame(FrameAll);
    rep.summary().setHeight(6);
    rep.summary().expr("SUM(Qty)", {0, 0, 40, 6});
    const Document doc = rep.prepare();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.pages[0].texts(), (QStringList{"甲", "一号", "乙", "丙", "三号", "7"}));
    // Nothing is drawn between 乙 and 丙: no empty ruled cell.
    const double from = doc.pages[0].findText("乙")->rect.top(), to = doc.pages[0].findText("丙")->rect.top();
    int between = 0;
    for (const Primitive& p : doc.pages[0].items)
        if (p.rect.top() > from + 1e-6 && p.rect.top() < to - 1e-6)
            ++between;
    EXPECT_EQ(between, 0);
    // Only the 8 mm group header lies between the two masters, with no 6 mm detail band.
    EXPECT_NEAR(to - from, 8, 1e-6);

    // An unknown column in a print condition is reported at prepare(), like other definition
    // mistakes.
    rep.detail().setPrintWhen("NoSuchColumn");
    EXPECT_THROW(rep.prepare(), ReportError);
}

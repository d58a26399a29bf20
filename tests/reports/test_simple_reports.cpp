/*
 * Tests the seventeen simple reports and the report board that launches them. Each test opens a
 * fresh TestDb, seeds tables with SQL, and often pins the date through cs::Clock so that preset
 * dates and the printed date are fixed. Report tests call BuildReport, with a start and end date
 * for dated members, before reading Query_Report rows or calling QuickRep().prepare() and checking
 * the texts, fonts and rectangles of the prepared pages. Board tests drive the global Report_Main
 * through the Board harness. A waiting driver installed on PreviewDialog records or counts each
 * preview, and a MessageScript captures the message boxes.
 */
#include "support/TestSupport.h"
#include "reports/BoardHarness.h"
#include "platform/db/Clock.h"
#include "platform/report/Preview.h"
#include "platform/report/Render.h"
#include "reports/Report_MainBoard.h"
#include "reports/SimpleReports.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace cs::reports;
using cs::report::Document;
using cs::report::PreviewDialog;
using cs::test::after;
using cs::test::allTexts;
using cs::test::TestDb;

namespace {

// Returns the five texts that make up the page-number line of a 1-based page, starting at the
// first "第", for example {"第", "1", "页 共", "1", "页"}.
QStringList pageLine(const Document& doc, int page)
{
    // Pages are numbered from 1 by callers but stored from index 0.
    const QStringList t = doc.pages[size_t(page - 1)].texts();
    return t.mid(t.indexOf("第"), 5);
}

// Three salesmen and three customers. 王五 (S3) owns no customer, 张三 owns two in different areas,
// and 李四 owns one. Later tests lean on these gaps.
void seedPeople(const TestDb& db)
{
    db.exec("INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', '张三'), ('S2', '李四'), ('S3', '王五');"
            "INSERT INTO sale_Area (AreaID, Name) VALUES ('A1', '华北'), ('A2', '华东');"
            "INSERT INTO sale_Customer (CustomerID, SalesID, AreaID, Title) VALUES"
            " ('C1', 'S1', 'A1', '甲公司'), ('C2', 'S1', 'A2', '乙公司'), ('C3', 'S2', 'A2', '丙公司');");
}

} // namespace

TEST(SimpleReports, EveryMemberPrintsTitleHeadingsAndZeroTotalsWhenEmpty)
{
    TestDb db;
    // Fixes the printed date so that the "打印时间" line can be compared exactly.
    cs::Clock::setToday(QDate(2024, 6, 30));
    // The loop below must cover the whole family; a member added or removed changes this count and
    // the family table test.
    ASSERT_EQ(TRepSimple::family().size(), 17u);
    for (const SimpleReportDef& def : TRepSimple::family()) {
        SCOPED_TRACE(def.className);
        TRepSimple form(def);
        // Dated members take a start and an end; undated members build with no arguments.
        if (def.dated)
            form.BuildReport("2024-01-01", "2024-06-30");
        else
            form.BuildReport();
        const Document doc = form.QuickRep().prepare();
        // An empty report still produces exactly one page carrying its frame.
        ASSERT_EQ(doc.pageCount(), 1);
        const QStringList t = doc.pages[0].texts();
        // The title is the first text on the page, printed at 18 pt bold.
        EXPECT_EQ(t.value(0), QString::fromUtf8(def.title));
        EXPECT_EQ(doc.pages[0].findText(QString::fromUtf8(def.title))->font.pointSize, 18);
        EXPECT_TRUE(doc.pages[0].findText(QString::fromUtf8(def.title))->font.bold);
        if (def.dated)
            EXPECT_TRUE(t.contains("开始时间：2024-01-01 结束时间：2024-06-30"));
        EXPECT_TRUE(t.contains("打印时间：2024-06-30"));
        for (const SimpleColumn& c : def.columns)
            EXPECT_TRUE(t.contains(QString::fromUtf8(c.heading))) << c.heading;
        // An empty sum formats as ".00" with no leading zero, so expect one ".00" per summed
        // column after the grand-total label.
        QStringList zeros;
        for (int i = 0; i < def.summed.size(); ++i)
            zeros << ".00";
        EXPECT_EQ(after(t, "报表总计：", int(def.summed.size())), zeros);
        EXPECT_EQ(pageLine(doc, 1), QStringList({"第", "1", "页 共", "1", "页"}));
        // Sizes are in mm: landscape A4 is 297 by 210, portrait is 210 by 297.
        EXPECT_EQ(doc.pages[0].size, def.landscape ? QSizeF(297, 210) : QSizeF(210, 297));
    }
}

TEST(SimpleReports, TheFamilyTable)
{
    // The groups field joins each group's key and label with a space, and the groups with '|'. The
    // summed field lists the summed columns separated by spaces.
    struct Row {
        const char* cls; const char* button; const char* title; bool landscape; bool dated;
        const char* start; const char* groups; const char* summed;
    };
    // Rows follow the family's own order, since row i is compared with family()[i].
    const Row rows[] = {
        {"TRep_OrderList", "订单明细报表", "合同订单明细报表", false, true, "Bdate", "Name 产品小计：", "NumSum Amount"},
        {"TRep_OrderTotal", "订单汇总报表", "合同订单汇总报表", false, true, "Bdate", "Name 销售员小计：", "NumSum Amount"},
        {"TRep_ContractTotal", "合同汇总表", "合同汇总表", false, true, "Bdate", "Name 销售员小计：",
         "NumSum Amount HaveSendSum Unless"},
        {"TRep_ContractUnless", "合同余量报表", "合同余量报表", true, false, "", "SalesName 销售员小计：",
         "Num HaveSend Unless"},
        {"TRep_SendList", "产品销售明细报表", "产品销售明细报表", false, true, "Bdate", "Name 产品小计：", "NumSum Amount"},
        {"TRep_SendTotal2", "产品销售汇总报表", "产品销售汇总报表", false, true, "Bdate", "Name 产品小计：", "NumSum Amount"},
        {"TRep_SendTotal", "销售员客户汇总报表", "销售汇总表", false, true, "bDate", "Name 销售员小计：", "NumSum Amount"},
        {"TRep_SendTotal3", "销售员产品销售报表", "销售员产品销售汇总表", false, true, "bDate",
         "Name 销售员小计：|Name + ProName 产品小计：", "NumSum Amount"},
        {"TRep_ReceivableList", "应收帐款明细表", "应收帐款明细报表", true, false, "", "Name 销售员小计：", "Arrearage OverDue"},
        {"TRep_ReceivableTotal", "应收帐款汇总表", "应收帐款汇总表", false, false, "", "Name 销售员小计：",
         "ArrearageSum OverDueSum"},
        {"TRep_InvoiceUn", "发货未开票报表", "发货未开票金额报表", false, true, "Bdate", "Name 销售员小计：",
         "Amount IncoiceAmount UnInvoiceAmount"},
        {"TRep_InvoiceList", "开票明细报表", "开票明细报表", true, true, "Bdate", "Name 销售员小计：",
         "NumSum Amount SaleAmount TaxAmount"},
        {"TRep_PaymentList", "资金回笼报明细表", "到帐明细报表", false, true, "Bdate", "Name 销售员小计：", "Amount"},
        {"TRep_PaymentTotal", "资金回笼汇总报表", "到帐汇总报表", false, true, "Bdate", "Name 销售员小计：", "AmountSum"},
        {"TRep_TrafficList", "运输费用统计报表", "运输费用统计报表", false, true, "Bdate", "Name 销售员小计：", "Fee"},
        {"TRep_FeeList", "销售费用统计报表", "销售费用统计报表", false, true, "Bdate", "SalesName 销售员小计：",
         "FeeFund FeeSales FeeCompany"},
        {"TRep_AreaList", "地区产品销售报表", "地区销售明细报表", false, true, "Bdate", "Name 产品小计：", "NumSum Amount"},
    };
    ASSERT_EQ(TRepSimple::family().size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.cls);
        const SimpleReportDef& def = TRepSimple::family()[i];
        EXPECT_STREQ(def.className, row.cls);
        EXPECT_STREQ(def.caption, row.button);
        EXPECT_STREQ(def.title, row.title);
        EXPECT_EQ(def.landscape, row.landscape);
        EXPECT_EQ(def.dated, row.dated);
        if (row.dated) {
            // The two range parameters, start first, as the statement names them.
            const QString start = QString::fromLatin1(row.start);
            // The end parameter is derived from the start's spelling. TRep_SendTotal's "bDate"
            // pairs with "eDate", while TRep_OrderList's "Bdate" pairs with "Edate".
            const QString end = start == "bDate" ? "eDate" : "Edate";
            EXPECT_STREQ(def.startParam, row.start);
            EXPECT_STREQ(def.endParam, qPrintable(end));
            // The start placeholder must occur earlier in the statement text than the end
            // placeholder.
            EXPECT_LT(def.sql.indexOf(":" + start), def.sql.indexOf(":" + end));
        } else {
            // An undated statement has no ':' anywhere, so it binds no parameters.
            EXPECT_FALSE(def.sql.contains(':'));
        }
        QStringList groups;
        for (const SimpleGroup& g : def.groups)
            groups << QString::fromUtf8(g.key) + ' ' + QString::fromUtf8(g.label);
        // For example, TRep_SendTotal3 yields "Name 销售员小计：|Name + ProName 产品小计：", an outer and an
        // inner group.
        EXPECT_EQ(groups.join('|'), QString::fromUtf8(row.groups));
        EXPECT_EQ(def.summed.join(' '), QString::fromLatin1(row.summed));
    }
}

// One fixture, the edge of each statement the reports are known by.
TEST(SimpleReports, EachStatementKeepsItsEdges)
{
    TestDb db;
    seedPeople(db);
    // C4 belongs to S9, who has no row in sale_Sales. K4 falls before the dated ranges, and K2's
    // only line has no quantity.
    db.exec("INSERT INTO sale_Customer (CustomerID, SalesID, AreaID, Title) VALUES ('C4', 'S9', 'A1', '无主公司');"
            "INSERT INTO sale_Contract (ContractID, CustomerID, SalesID, RecordDate) VALUES"
            " ('K1', 'C1', 'S1', '2024-02-01'), ('K2', 'C2', 'S1', '2024-02-02'), ('K3', 'C3', 'S2', '2024-02-03'),"
            " ('K4', 'C3', 'S2', '2023-12-31');"
            "INSERT INTO sale_ContractList (ContractID, Name, Model, Spec, Num, Price, HaveSend) VALUES"
            " ('K1', '阀门', 'V1', 'a', 10, 5, 4), ('K1', '水泵', 'P1', 'b', 2, 50, 2),"   // 水泵 fully shipped
            " ('K2', '阀门', 'V1', 'a', 0, 5, 0),"                                          // no quantity
            " ('K3', '电机', 'M1', 'c', 3, 100, 5),"                                        // over-shipped
            " ('K4', '阀门', 'V1', 'a', 7, 5, 0);"                                          // before the range
            "INSERT INTO sale_ConsignmentList (ConsigID, CustomerID, ContractID, Name, Model, Spec, Num, Price, RecordDate) VALUES"
            " ('G1', 'C1', 'K1', '阀门', 'V1', 'a', 1, 5, '2024-02-01'), ('G1', 'C1', 'K1', '阀门', 'V1', 'b', 2, 5, '2024-02-01'),"
            " ('G2', 'C4', '', '阀门', 'V1', 'a', 4, 5, '2024-02-05'),"                     // customer without salesman
            " ('G3', 'C3', 'K3', '电机', 'M1', 'c', 5, 100, '2024-03-01');"
            "INSERT INTO sale_ReckonCenter (CustomerID, ConsigID, SendDate, SendNum, SendAmount, Payment, Arrearage, OverDue) VALUES"
            " ('C1', 'InitC1', '2023-12-31', 0, 0, 0, 30, 30), ('C1', 'G1', '2024-02-01', 3, 15, 15, 0, 0),"
            " ('C3', 'G3', '2024-03-01', 5, 500, 100, 400, 0);"
            "INSERT INTO sale_Payment (CustomerID, Amount, RecordDate) VALUES"
            " ('C1', 10, '2024-02-01'), ('C1', 5, '2024-02-28'), ('C2', 7, '2024-03-01'), ('C4', 99, '2024-02-01');");
    // Reads every row of the built query and formats each named column with an empty format,
    // joining the cells with '/'.
    auto rowsOf = [](TRepSimple& form, const QStringList& columns) {
        QStringList out;
        const auto& q = form.Query_Report();
        for (int r = 0; r < q.rowCount(); ++r) {
            QStringList cells;
            for (const QString& c : columns)
                cells << cs::report::formatValue(q.value(r, c), QString());
            out << cells.join('/');
        }
        return out;
    };
    {   // Contracts in the range with a quantity; the remainder sums per contract.
        TRep_ContractTotal form;
        form.BuildReport("2024-01-01", "2024-12-31");
        // K1 gives NumSum 10+2=12, Amount 10*5+2*50=150, shipped 4+2=6 and remainder 12-6=6. K3
        // ships 5 of 3, leaving -2. K2 (no quantity) and K4 (2023) are absent.
        EXPECT_EQ(rowsOf(form, {"Name", "Title", "ContractID", "RecordDate", "NumSum", "Amount", "HaveSendSum", "Unless"}),
                  QStringList({"张三/甲公司/K1/2024-02-01/12/150/6/6", "李四/丙公司/K3/2024-02-03/3/300/5/-2"}));
    }
    {
        TRep_OrderTotal form;
        form.BuildReport("2024-01-01", "2024-12-31");
        EXPECT_EQ(rowsOf(form, {"Name", "ContractID", "NumSum", "Amount"}),
                  QStringList({"张三/K1/12/150", "李四/K3/3/300"}));
    }
    {   // Undated; lines still to ship only (not fully shipped, not over-shipped).
        TRep_ContractUnless form;
        form.BuildReport();
        // 水泵 on K1 has 2-2=0 left and K3 is over-shipped, so both drop. K4 is kept because this
        // report ignores dates.
        EXPECT_EQ(rowsOf(form, {"SalesName", "ContractID", "Name", "Unless"}),
                  QStringList({"张三/K1/阀门/6", "李四/K4/阀门/7"}));
    }
    {   // Grouped by name and model over their specs.
        TRep_SendTotal2 form;
        form.BuildReport("2024-01-01", "2024-02-29");
        // G1's specs a and b merge under 阀门/V1 with G2: quantity 1+2+4=7, amount 35. G3 on
        // 2024-03-01 is outside the range.
        EXPECT_EQ(rowsOf(form, {"Name", "Model", "NumSum", "Amount"}), QStringList({"阀门/V1/7/35"}));
    }
    {   // A customer without a salesman drops out of the salesman reports.
        TRep_SendTotal form;
        form.BuildReport("2024-01-01", "2024-12-31");
        // G2 belongs to C4, whose salesman S9 is missing, so its 4 units never appear.
        EXPECT_EQ(rowsOf(form, {"Name", "Title", "NumSum", "Amount"}),
                  QStringList({"张三/甲公司/3/15", "李四/丙公司/5/500"}));
        TRep_PaymentTotal pay;
        pay.BuildReport("2024-02-01", "2024-02-28");
        // Only C1's payments fall within February, 10+5=15. C2 paid in March, and C4 has no
        // salesman.
        EXPECT_EQ(rowsOf(pay, {"Name", "Title", "AmountSum"}), QStringList({"张三/甲公司/15"}));
    }
    {   // Owed rows only, opening balances among them.
        TRep_ReceivableList form;
        form.BuildReport();
        // G1 has nothing owed and drops out, while the opening balance InitC1 stays.
        EXPECT_EQ(rowsOf(form, {"Name", "ConsigID", "Arrearage"}), QStringList({"张三/InitC1/30", "李四/G3/400"}));
        const QStringList t = allTexts(form.QuickRep().prepare());
        // The grand total sums Arrearage 30+400=430 and OverDue 30+0=30.
        EXPECT_EQ(after(t, "报表总计：", 2), QStringList({"430.00", "30.00"}));
    }
}

TEST(SimpleReports, OrderListKeepsOneLinePerContractDateAndSubtotalsBoth)
{
    TestDb db;
    seedPeople(db);
    db.exec("INSERT INTO sale_Contract (ContractID, CustomerID, SalesID, RecordDate) VALUES"
            " ('K1', 'C1', 'S1', '2024-02-01'), ('K2', 'C2', 'S1', '2024-03-01'), ('K3', 'C1', 'S1', '2023-12-31');"
            "INSERT INTO sale_ContractList (ContractID, Name, Model, Spec, Num, Price) VALUES"
            " ('K1', '阀门', 'V1', 'DN50', 2, 100), ('K2', '阀门', 'V1', 'DN50', 3, 100),"
            " ('K3', '阀门', 'V1', 'DN50', 50, 100);");
    TRep_OrderList form;
    // K3, dated 2023-12-31, falls before the start and is left out.
    form.BuildReport("2024-1-1", "2024-03-01");   // typed without leading zeros; both ends included
    const QStringList t = allTexts(form.QuickRep().prepare());
    // K1 and K2 sell the same product on different contracts and dates, so they print as two lines
    // rather than one merged line.
    EXPECT_EQ(t.count("阀门"), 2);
    // The subtotal is 2+3=5 units and 200+300=500 in amount. The grand total matches because there
    // is only one product.
    EXPECT_EQ(after(t, "产品小计：", 2), QStringList({"5.00", "500.00"}));
    EXPECT_EQ(after(t, "报表总计：", 2), QStringList({"5.00", "500.00"}));
    // The range echoes the dates exactly as they were typed.
    EXPECT_TRUE(t.contains("开始时间：2024-1-1 结束时间：2024-03-01"));
}

TEST(SimpleReports, SalesmanProductReportHasTwoGroupLevelsWithItalicKeys)
{
    TestDb db;
    seedPeople(db);
    db.exec("INSERT INTO sale_ConsignmentList (ConsigID, CustomerID, Name, Model, Num, Price, RecordDate) VALUES"
            " ('G1', 'C1', '阀门', 'V1', 1, 10, '2024-02-01'), ('G1', 'C1', '阀门', 'V2', 2, 10, '2024-02-01'),"
            " ('G2', 'C2', '水泵', 'P1', 4, 10, '2024-02-02'), ('G3', 'C3', '阀门', 'V1', 8, 10, '2024-02-03');");
    // 张三 owns C1 and C2, so his rows are 阀门 V1 1 and V2 2 (3 units, 30) and 水泵 4 (40). 李四's C3
    // bought 8 of 阀门.
    TRep_SendTotal3 form;
    form.BuildReport("2024-01-01", "2024-12-31");
    const Document doc = form.QuickRep().prepare();
    const QStringList t = allTexts(doc);
    // 张三: 阀门 (V1, V2) then 水泵; 李四: 阀门.
    EXPECT_EQ(after(t, "张三  阀门", 3), QStringList({"产品小计：", "3.00", "30.00"}));
    EXPECT_EQ(after(t, "张三  水泵", 3), QStringList({"产品小计：", "4.00", "40.00"}));
    // The salesman subtotal adds both product subtotals: 3+4=7 units, 30+40=70.
    EXPECT_EQ(after(t, "销售员小计：", 2), QStringList({"7.00", "70.00"}));
    EXPECT_EQ(after(t, "李四  阀门", 3), QStringList({"产品小计：", "8.00", "80.00"}));
    EXPECT_EQ(after(t, "报表总计：", 2), QStringList({"15.00", "150.00"}));
    // The inner group's key line, salesman and product joined by two spaces, prints in italics.
    EXPECT_TRUE(doc.pages[0].findText("张三  阀门")->font.italic);
    const qsizetype outer = t.indexOf("销售员小计：");
    // The text just before the outer subtotal label is the salesman's name.
    EXPECT_EQ(t.value(outer - 1), "张三");
}

TEST(SimpleReports, AreaListBreaksOnProductNameOnly)
{
    TestDb db;
    seedPeople(db);
    // The last product of 华北 and the first of 华东 share the name 阀门: one subtotal covers both.
    db.exec("INSERT INTO sale_ConsignmentList (ConsigID, CustomerID, Name, Model, Num, Price, RecordDate) VALUES"
            " ('G1', 'C1', '阀门', 'V1', 1, 10, '2024-02-01'), ('G2', 'C2', '阀门', 'V1', 2, 10, '2024-02-01'),"
            " ('G3', 'C3', '水泵', 'P1', 4, 10, '2024-02-02');");
    TRep_AreaList form;
    form.BuildReport("2024-01-01", "2024-12-31");
    const QStringList t = allTexts(form.QuickRep().prepare());
    // Rows: 华东 水泵, 华东 阀门, 华北 阀门.
    EXPECT_EQ(t.count("产品小计："), 2);
    EXPECT_EQ(after(t, "产品小计：", 2), QStringList({"4.00", "40.00"}));
    // The search starts past the first subtotal to read the second one: 华东 阀门 2 plus 华北 阀门 1 gives
    // 3 units and 30.
    EXPECT_EQ(after(t, "产品小计：", 2, int(t.indexOf("产品小计：")) + 1), QStringList({"3.00", "30.00"}));
}

TEST(SimpleReports, ReceivableTotalListsEveryoneAndTrafficCostsPrintOnce)
{
    TestDb db;
    seedPeople(db);
    db.exec("INSERT INTO sale_ReckonCenter (CustomerID, ConsigID, Arrearage, OverDue) VALUES"
            " ('C1', 'G1', 100, 40), ('C1', 'InitC1', 50, 50);"
            "INSERT INTO sale_ConsignmentList (ConsigID, CustomerID, Name, Num, Price, RecordDate) VALUES"
            " ('G1', 'C1', '阀门', 1, 10, '2024-02-01'), ('G1', 'C1', '水泵', 1, 10, '2024-02-01');"
            "INSERT INTO sale_TrafficList (ConsigID, RecordDate, Fee, TrafficType, TrafficKind) VALUES"
            " ('G1', '2024-02-02', 80, '汽运', '运费');");
    {
        TRep_ReceivableTotal form;
        form.BuildReport();
        const QStringList t = allTexts(form.QuickRep().prepare());
        // 王五 owns no customer yet still gets a line.
        EXPECT_TRUE(t.contains("王五"));                  // no customers: empty name and sums
        EXPECT_TRUE(t.contains("乙公司"));                // owes nothing
        // C1 owes 100+50=150, of which 40+50=90 is overdue.
        EXPECT_EQ(after(t, "甲公司", 2), QStringList({"150.00", "90.00"}));
        EXPECT_EQ(after(t, "报表总计：", 2), QStringList({"150.00", "90.00"}));
    }
    {
        TRep_TrafficList form;
        form.BuildReport("2024-01-01", "2024-12-31");
        // G1 has two consignment lines, but its single fee row yields one row, and the total is 80
        // rather than 160.
        EXPECT_EQ(form.Query_Report().rowCount(), 1);
        const QStringList t = allTexts(form.QuickRep().prepare());
        EXPECT_EQ(after(t, "报表总计：", 1), QStringList({"80.00"}));
    }
}

TEST(SimpleReports, InvoicesFeesAndAveragePricesComputeSafely)
{
    TestDb db;
    seedPeople(db);
    db.exec("INSERT INTO sale_ConsignmentList (ConsigID, CustomerID, ContractID, Name, Model, Spec, Num, Price, InvoiceNum, RecordDate) VALUES"
            " ('G1', 'C1', 'K1', '阀门', 'V1', 'a', 2, 10, 2, '2024-02-01'),"    // fully invoiced: left out
            " ('G2', 'C2', 'K2', '水泵', 'P1', 'b', 1, 10, 3, '2024-02-01'),"    // over-invoiced: kept
            " ('G3', 'C3', 'K3', '电机', 'M1', 'c', 0, 10, 0, '2024-02-01');"
            "INSERT INTO sale_FeeType (FeeID, Name) VALUES ('F1', '招待');"
            "INSERT INTO sale_FeeManager (CustomerID, FeeID, FeeFund, ScaleCompany, ScaleSales, RecordDate) VALUES"
            " ('C1', 'F1', 150, 33, 67, '2024-03-01');"
            "INSERT INTO sale_Invoice (InvoiceID, CustomerID, RecordDate) VALUES ('I1', 'C1', '2024-03-05');"
            "INSERT INTO sale_InvoiceList (InvoiceID, Num, Price) VALUES ('I1', 1, 100.005), ('I1', 1, 11.7);");
    {
        TRep_InvoiceUn form;
        form.BuildReport("2024-01-01", "2024-12-31");
        const QStringList t = allTexts(form.QuickRep().prepare());
        EXPECT_FALSE(t.contains("K1"));
        // G2 ships 1 at 10 but is invoiced for 3, giving amount 10.00, invoiced 30.00 and a
        // negative remainder of -20.00.
        EXPECT_EQ(after(t, "K2", 3), QStringList({"10.00", "30.00", "-20.00"}));
    }
    {
        TRep_FeeList form;
        form.BuildReport("2024-01-01", "2024-12-31");
        const QStringList t = allTexts(form.QuickRep().prepare());
        // The fund of 150 splits by the scales: 67% to sales is 100.50 and 33% to the company is
        // 49.50.
        EXPECT_EQ(after(t, "招待", 3), QStringList({"150.00", "100.50", "49.50"}));
    }
    {
        TRep_InvoiceList form;
        form.BuildReport("2024-03-05", "2024-03-05");
        // 100.01 / 1.17 = 85.48 and 11.70 / 1.17 = 10.00; tax 85.4786 * 0.17 = 14.53 and 1.70.
        const QStringList t = allTexts(form.QuickRep().prepare());
        EXPECT_EQ(after(t, "报表总计：", 4), QStringList({"2.00", "111.71", "95.48", "16.23"}));
    }
    {
        TRep_SendList form;
        form.BuildReport("2024-01-01", "2024-12-31");
        const QStringList t = allTexts(form.QuickRep().prepare());
        // Average price is amount over quantity: 20/2=10.00.
        EXPECT_EQ(after(t, "阀门", 5), QStringList({"V1", "a", "2.00", "20.00", "10.00"}));
        // 电机 sold nothing: no average, and the line goes on to the next.
        EXPECT_EQ(after(t, "电机", 5), QStringList({"M1", "c", ".00", ".00", "产品小计："}));
    }
}

TEST(SimpleReports, LongReportsRepeatHeadingsAndCountPagesFirst)
{
    TestDb db;
    seedPeople(db);
    QStringList values;
    for (int i = 0; i < 120; ++i)
        values << QString("('C1', 10, '2024-02-%1')").arg(1 + i % 28, 2, 10, QChar('0'));
    db.exec("INSERT INTO sale_Payment (CustomerID, Amount, RecordDate) VALUES " + values.join(',') + ";");
    TRep_PaymentList form;
    form.BuildReport("2024-02-01", "2024-02-28");
    const Document doc = form.QuickRep().prepare();
    const int n = doc.pageCount();
    ASSERT_GE(n, 3);
    for (int p = 1; p <= n; ++p) {
        // The title prints on the first page only, while the column heading 到帐金额 repeats on every
        // page.
        EXPECT_EQ(doc.pages[size_t(p - 1)].findText("到帐明细报表") != nullptr, p == 1);
        EXPECT_TRUE(doc.pages[size_t(p - 1)].findText("到帐金额"));
        // Each page shows the final page count, so the count is known before any page is laid out.
        EXPECT_EQ(pageLine(doc, p), QStringList({"第", QString::number(p), "页 共", QString::number(n), "页"}));
    }
    // 120 payments of 10 total 1,200.00, with a thousands separator.
    EXPECT_EQ(after(allTexts(doc), "报表总计：", 1), QStringList({"1,200.00"}));

    // A start after the end is accepted and gives an empty report.
    TRep_PaymentList empty;
    empty.BuildReport("2024-12-31", "2024-01-01");
    EXPECT_EQ(empty.Query_Report().rowCount(), 0);
    // An empty result still prepares one page.
    EXPECT_EQ(empty.QuickRep().prepare().pageCount(), 1);
}

TEST(SimpleReports, LongTextsWrapInTheirColumnAndHugeAmountsStayInTheirs)
{
    TestDb db;
    seedPeople(db);
    // Repeats the name and keeps its first 40 characters.
    const QString longTitle = QString("北京市海淀区某某机械设备制造有限责任公司第二销售分公司").repeated(2).left(40);   // the longest a title may be
    db.exec(QString("UPDATE sale_Customer SET Title = '%1' WHERE CustomerID = 'C1';"
                    "INSERT INTO sale_Payment (CustomerID, Amount, RecordDate) VALUES"
                    " ('C1', 1234567890.12, '2024-02-01'), ('C3', 5, '2024-02-01');").arg(longTitle));
    TRep_PaymentTotal form;
    form.BuildReport("2024-01-01", "2024-12-31");
    const cs::report::Page page = form.QuickRep().prepare().pages[0];
    const auto* title = page.findText(longTitle);
    const auto* heading = page.findText("客户");
    const auto* amountHeading = page.findText("到帐总金额");
    const auto* amount = page.findText("1,234,567,890.12");
    const auto* next = page.findText("丙公司");   // the next line (李四's)
    ASSERT_TRUE(title && heading && amountHeading && amount && next);
    // The name wraps inside its column, and its line grows so the next line starts below it.
    EXPECT_TRUE(title->wrap);
    // The wrapped name starts exactly at its column heading's left edge.
    EXPECT_NEAR(title->rect.left(), heading->rect.left(), 1e-9);
    // The name must end before the amount column begins.
    EXPECT_LE(title->rect.right(), amountHeading->rect.left());
    // A height above 6 mm means the name took more than one line.
    EXPECT_GT(title->rect.height(), 6);
    // The following line starts no higher than the wrapped name's bottom edge.
    EXPECT_GE(next->rect.top(), title->rect.bottom());
    // The amount stays right-aligned under its heading, its text within the column.
    EXPECT_NEAR(amount->rect.right(), amountHeading->rect.right(), 1e-9);
    EXPECT_LE(cs::report::textWidthMm(amount->text, amount->font), amount->rect.width());
    // The grand total is 1,234,567,890.12 + 5 = 1,234,567,895.12, and it too must fit inside its
    // column.
    const auto* total = page.findText("1,234,567,895.12");   // 报表总计
    ASSERT_TRUE(total);
    EXPECT_LE(cs::report::textWidthMm(total->text, total->font), total->rect.width());
}

using cs::test::Board;

TEST(ReportBoard, PresetsChecksDatesAndFiltersKeys)
{
    TestDb db;
    cs::Clock::setToday(QDate(2024, 3, 9));
    cs::test::MessageScript messages;
    Board b;
    EXPECT_EQ(Report_Main->windowTitle(), "销售报表");
    // The start date is preset to the first day of today's year and the end date to today; year
    // and month come from today as well.
    EXPECT_EQ(b.edit("Bdate")->text(), "2024-01-01");
    EXPECT_EQ(b.edit("Edate")->text(), "2024-03-09");
    EXPECT_EQ(b.edit("Edit_Cy")->text(), "2024");
    EXPECT_EQ(b.edit("Edit_CM")->text(), "3");

    int previews = 0;
    // Counts previews instead of showing them, so that refused clicks can be told apart from ones
    // that opened a preview.
    PreviewDialog::setWaitingDriver([&](PreviewDialog*) { ++previews; });
    b.edit("Bdate")->clear();
    b.edit("Edate")->setFocus();
    b.click("OrderList");
    EXPECT_EQ(messages.last(), "请输入开始和结束日期");
    // After the message, focus returns to the start-date edit.
    EXPECT_EQ(Report_Main->focusWidget(), b.edit("Bdate"));
    b.edit("Bdate")->setText("2024-13-01");
    b.edit("Edate")->setFocus();
    // "2024-13-01" has month 13, so the click is refused with the message asserted here.
    b.click("OrderList");
    EXPECT_EQ(messages.last(), "请输入正确的结束日期");
    EXPECT_EQ(Report_Main->focusWidget(), b.edit("Bdate"));
    EXPECT_EQ(previews, 0);
    // The undated reports ignore the date edits, even empty ones.
    b.edit("Bdate")->clear();
    b.click("ReceivableTotal");
    EXPECT_EQ(previews, 1);
    // The undated click raised no third message.
    EXPECT_EQ(messages.records().size(), 2u);

    QLineEdit* from = b.edit("Bdate");
    // The date filter keeps only digits and '-', so "2024/a-0" becomes "2024-0".
    Board::type(from, "2024/a-0");
    EXPECT_EQ(from->text(), "2024-0");
    QLineEdit* year = b.edit("Edit_Cy");
    year->clear();
    // The year filter drops '-' and keeps digits only.
    Board::type(year, "20-24");
    EXPECT_EQ(year->text(), "2024");
}

TEST(ReportBoard, EachClickPreviewsItsOwnReportAndTheBoardStaysUsable)
{
    TestDb db;
    seedPeople(db);
    db.exec("INSERT INTO sale_Payment (CustomerID, Amount, RecordDate) VALUES ('C1', 25, '2024-02-01');");
    cs::Clock::setToday(QDate(2024, 3, 9));
    cs::test::MessageScript messages;
    Board b;
    QStringList titles;
    bool nested = false;
    // The driver runs while the preview is visible and waiting. Its first call clicks a second
    // report, whose preview must finish before the first closes.
    PreviewDialog::setWaitingDriver([&](PreviewDialog* d) {
        titles << d->document().pages[0].texts().value(0);
        EXPECT_TRUE(d->isVisible());
        // While this preview waits, the board takes another click.
        if (!nested) {
            nested = true;
            b.click("PaymentTotal");
            // Once the nested click returns, only the outer preview is still open.
            EXPECT_EQ(Report_Main->openPreviews(), 1);
        }
    });
    b.click("PaymentList");
    // The outer preview records its title first, then the nested one.
    EXPECT_EQ(titles, QStringList({"到帐明细报表", "到帐汇总报表"}));
    EXPECT_EQ(Report_Main->openPreviews(), 0);
    // Finished previews are neither left open nor kept as children of the board.
    EXPECT_TRUE(Report_Main->findChildren<PreviewDialog*>().isEmpty());
}

TEST(ReportBoard, ClosingTheBoardClosesItsWaitingPreviewsFirst)
{
    TestDb db;
    cs::test::MessageScript messages;
    Board b;
    QPointer<PreviewDialog> shown;
    PreviewDialog::setWaitingDriver([&](PreviewDialog* d) {
        shown = d;
        // The close is requested while the board's own click handler is still running.
        cs::test::find<QPushButton>(Report_Main, "Exit_Form")->click();
        EXPECT_TRUE(Report_Main);                 // still there: its click is not finished
        EXPECT_FALSE(d->isVisible());             // the preview was closed for it
    });
    b.click("ContractUnless");
    // Processes pending events so that the board can finish closing and free itself.
    cs::test::settle();
    EXPECT_FALSE(Report_Main);                    // and now it has closed and freed itself
}

TEST(ReportBoard, DatabaseErrorEndsTheActionWithoutPreview)
{
    TestDb db;
    // Without its table, the traffic statement fails when it runs.
    db.exec("DROP TABLE sale_TrafficList;");
    cs::test::MessageScript messages;
    Board b;
    int previews = 0;
    PreviewDialog::setWaitingDriver([&](PreviewDialog*) { ++previews; });
    b.click("TrafficList");
    EXPECT_EQ(previews, 0);
    ASSERT_EQ(messages.records().size(), 1u);
    // The failure shows one critical message and never reaches a preview.
    EXPECT_EQ(messages.records()[0].kind, cs::ui::MsgKind::Critical);
}

TEST(ReportBoard, ButtonsUnderTheirHeadingsAllEnabled)
{
    TestDb db;
    cs::test::MessageScript messages;
    Board b;
    QWidget* w = Report_Main;
    struct Btn { const char* name; const char* caption; bool enabled; };
    // Names, captions and the expected enabled state, in the order they appear on the board.
    const Btn buttons[] = {
        {"OrderList", "订单明细报表", true}, {"OrderTotal", "订单汇总报表", true},
        {"ContractTotal", "合同汇总表", true}, {"ContractUnless", "合同余量报表", true},
        {"SendList", "产品销售明细报表", true}, {"SendTotal", "产品销售汇总报表", true},
        {"SendCustomerTotal", "销售员客户汇总报表", true}, {"SendSaleTotal", "销售员产品销售报表", true},
        {"ReceivableList", "应收帐款明细表", true}, {"ReceivableTotal", "应收帐款汇总表", true},
        {"InvoiceUn", "发货未开票报表", true}, {"InvoiceList", "开票明细报表", true},
        {"PaymentList", "资金回笼报明细表", true}, {"PaymentTotal", "资金回笼汇总报表", true},
        {"TrafficList", "运输费用统计报表", true}, {"FeeList", "销售费用统计报表", true},
        {"AreaList", "地区产品销售报表", true},
        {"ProductYear", "产品销售年报表", true}, {"ProductMonth", "产品销售月报表", true},
        {"GradeTotal", "年度销售业绩报表", true}, {"Button1", "月份销售业绩报表", true},
        {"Button2", "销售对比分析报表", true}, {"BitBtn1", "年度销售综合分析表", true},
        {"BitBtn2", "本月销售综合分析表", true}, {"Exit_Form", "退出报表(&X)", true},
    };
    for (const Btn& x : buttons) {
        SCOPED_TRACE(x.name);
        auto* pb = cs::test::find<QPushButton>(w, x.name);
        ASSERT_TRUE(pb);
        EXPECT_EQ(pb->text(), QString::fromUtf8(x.caption));
        EXPECT_TRUE(pb->isVisible());
        EXPECT_EQ(pb->isEnabled(), x.enabled);
    }
    // Button1's tooltip warns that the report needs an A3 printer.
    EXPECT_EQ(cs::test::find<QPushButton>(w, "Button1")->toolTip(), "本报表需要A3打印机支持");

    QStringList labels;
    for (QLabel* l : w->findChildren<QLabel*>())
        labels << l->text();
    for (const char* text : {"订单为主导的报表：", "合同为主导的报表：", "发货为主导的报表：", "应收帐款为主导的报表：",
                             "开票为主导的报表：", "到帐为主导的报表：", "费用为主导的报表：", "地区为主导的报表：",
                             "产品为主导的报表：", "综合性报表：", "开始时间：", "结束时间：", "年度：", "月份：",
                             "如需要更多的报表，请和您的软件供应商联系"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    // Each heading's buttons stand below it, in order.
    auto top = [&](const char* name) { return cs::test::find<QPushButton>(w, name)->mapTo(w, QPoint()).y(); };
    // Returns -1 when no label has the text, which makes a misnamed heading fail the comparisons
    // below.
    auto headingTop = [&](const char* text) {
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->text() == QString::fromUtf8(text))
                return l->mapTo(w, QPoint()).y();
        return -1;
    };
    EXPECT_LT(headingTop("发货为主导的报表："), top("SendList"));
    EXPECT_LT(top("SendList"), top("SendTotal"));
    EXPECT_LT(top("SendTotal"), top("SendCustomerTotal"));
    EXPECT_LT(top("SendCustomerTotal"), top("SendSaleTotal"));
    // The comprehensive buttons end above the area heading.
    EXPECT_LT(top("BitBtn2"), headingTop("地区为主导的报表："));
    EXPECT_LT(top("AreaList"), top("Exit_Form"));

    EXPECT_EQ(cs::test::find<QGroupBox>(w, "GroupBox1")->title(), "报表数据时间段");
    EXPECT_EQ(cs::test::find<QGroupBox>(w, "GroupBox2")->title(), "针对年度月份销售报表：");
    auto* box3 = cs::test::find<QGroupBox>(w, "GroupBox3");
    EXPECT_EQ(box3->title(), "针对月份销售业绩报表");
    // Asserted in child order: 销售员 first and checked, then 客户, then 销售员客户.
    const auto radios = box3->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 3);
    EXPECT_EQ(radios[0]->objectName(), "RadioButton1");
    EXPECT_EQ(radios[0]->text(), "销售员");
    EXPECT_TRUE(radios[0]->isChecked());
    EXPECT_EQ(radios[1]->text(), "客户");
    EXPECT_EQ(radios[2]->text(), "销售员客户");
    auto* view = cs::test::find<QCheckBox>(w, "MonthView");
    EXPECT_EQ(view->text(), "预览");
    EXPECT_TRUE(view->isChecked());
    // Unchecked, the month comprehensive report is exported to a spreadsheet instead of previewed.
    EXPECT_EQ(view->toolTip(), "如果没有选中，月份销售综合报表将导出到电子表格");
}

TEST(ReportBoard, EveryButtonStartsItsOwnMember)
{
    TestDb db;
    cs::test::MessageScript messages;
    Board b;
    QStringList titles;
    PreviewDialog::setWaitingDriver([&](PreviewDialog* d) { titles << d->document().pages[0].texts().value(0); });
    // Button i maps to family()[i] even where the names differ. For example, the button SendTotal
    // (index 5) starts TRep_SendTotal2, and SendCustomerTotal (index 6) starts TRep_SendTotal.
    const char* buttons[] = {"OrderList", "OrderTotal", "ContractTotal", "ContractUnless", "SendList", "SendTotal",
                             "SendCustomerTotal", "SendSaleTotal", "ReceivableList", "ReceivableTotal", "InvoiceUn",
                             "InvoiceList", "PaymentList", "PaymentTotal", "TrafficList", "FeeList", "AreaList"};
    QStringList expected;
    for (size_t i = 0; i < std::size(buttons); ++i) {
        b.click(buttons[i]);
        expected << QString::fromUtf8(TRepSimple::family()[i].title);
        // The button's caption is the member's own.
        EXPECT_EQ(cs::test::find<QPushButton>(Report_Main, buttons[i])->text(),
                  QString::fromUtf8(TRepSimple::family()[i].caption));
    }
    EXPECT_EQ(titles, expected);
    // On an empty database, none of the seventeen reports raises a message.
    EXPECT_TRUE(messages.records().empty());
    EXPECT_TRUE(Report_Main->findChildren<PreviewDialog*>().isEmpty());
}

TEST(ReportBoard, KeysThatTypeNothingKeepWorkingInTheFilteredEdits)
{
    TestDb db;
    cs::test::MessageScript messages;
    Board b;
    Report_Main->activateWindow();
    QLineEdit* from = b.edit("Bdate");
    from->setFocus();
    // Tab is not filtered out and still moves focus to the end-date edit.
    QTest::keyClick(from, Qt::Key_Tab);
    EXPECT_EQ(Report_Main->focusWidget(), b.edit("Edate"));
    QLineEdit* month = b.edit("Edit_CM");
    month->setText("12");
    month->setFocus();
    QTest::keyClick(month, Qt::Key_Backspace);
    QTest::keyClick(month, Qt::Key_Minus);
    QTest::keyClick(month, Qt::Key_Tab);
    // Backspace removes the "2" of "12", Minus is filtered, and Tab leaves the edit holding "1".
    EXPECT_EQ(month->text(), "1");
    EXPECT_NE(Report_Main->focusWidget(), month);
    // Esc in a date edit is the board's cancel key.
    from->setFocus();
    // Escape reaches the board and closes it; the board is gone once events have been processed.
    QTest::keyClick(from, Qt::Key_Escape);
    cs::test::settle();
    EXPECT_FALSE(Report_Main);
}

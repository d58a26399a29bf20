#include "support/TestSupport.h"
#include "platform/db/Clock.h"
#include "platform/report/Preview.h"
#include "reports/Report_MainBoard.h"
#include "reports/SimpleReports.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QApplication>
#include <QPushButton>

using namespace cs::reports;
using cs::report::Document;
using cs::report::PreviewDialog;
using cs::test::TestDb;

namespace {

// The texts of a prepared report, all pages in order.
QStringList allTexts(const Document& doc)
{
    QStringList out;
    for (const auto& p : doc.pages)
        out << p.texts();
    return out;
}

// The runs that follow a label, up to the next n.
QStringList after(const QStringList& t, const QString& label, int n, int from = 0)
{
    const qsizetype at = t.indexOf(label, from);
    return at < 0 ? QStringList() : t.mid(at + 1, n);
}

QStringList pageLine(const Document& doc, int page)
{
    const QStringList t = doc.pages[size_t(page - 1)].texts();
    return t.mid(t.indexOf("第"), 5);
}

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
    cs::Clock::setToday(QDate(2024, 6, 30));
    ASSERT_EQ(TRepSimple::family().size(), 17u);
    for (const SimpleReportDef& def : TRepSimple::family()) {
        SCOPED_TRACE(def.className);
        TRepSimple form(def);
        if (def.dated)
            form.BuildReport("2024-01-01", "2024-06-30");
        else
            form.BuildReport();
        const Document doc = form.QuickRep().prepare();
        ASSERT_EQ(doc.pageCount(), 1);
        const QStringList t = doc.pages[0].texts();
        EXPECT_EQ(t.value(0), QString::fromUtf8(def.title));
        EXPECT_EQ(doc.pages[0].findText(QString::fromUtf8(def.title))->font.pointSize, 18);
        EXPECT_TRUE(doc.pages[0].findText(QString::fromUtf8(def.title))->font.bold);
        if (def.dated)
            EXPECT_TRUE(t.contains("开始时间：2024-01-01 结束时间：2024-06-30"));
        EXPECT_TRUE(t.contains("打印时间：2024-06-30"));
        for (const SimpleColumn& c : def.columns)
            EXPECT_TRUE(t.contains(QString::fromUtf8(c.heading))) << c.heading;
        QStringList zeros;
        for (int i = 0; i < def.summed.size(); ++i)
            zeros << ".00";
        EXPECT_EQ(after(t, "报表总计：", int(def.summed.size())), zeros);
        EXPECT_EQ(pageLine(doc, 1), QStringList({"第", "1", "页 共", "1", "页"}));
        EXPECT_EQ(doc.pages[0].size, def.landscape ? QSizeF(297, 210) : QSizeF(210, 297));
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
    form.BuildReport("2024-1-1", "2024-03-01");   // typed without leading zeros; both ends included
    const QStringList t = allTexts(form.QuickRep().prepare());
    EXPECT_EQ(t.count("阀门"), 2);
    EXPECT_EQ(after(t, "产品小计：", 2), QStringList({"5.00", "500.00"}));
    EXPECT_EQ(after(t, "报表总计：", 2), QStringList({"5.00", "500.00"}));
    EXPECT_TRUE(t.contains("开始时间：2024-1-1 结束时间：2024-03-01"));
}

TEST(SimpleReports, SalesmanProductReportHasTwoGroupLevelsWithItalicKeys)
{
    TestDb db;
    seedPeople(db);
    db.exec("INSERT INTO sale_ConsignmentList (ConsigID, CustomerID, Name, Model, Num, Price, RecordDate) VALUES"
            " ('G1', 'C1', '阀门', 'V1', 1, 10, '2024-02-01'), ('G1', 'C1', '阀门', 'V2', 2, 10, '2024-02-01'),"
            " ('G2', 'C2', '水泵', 'P1', 4, 10, '2024-02-02'), ('G3', 'C3', '阀门', 'V1', 8, 10, '2024-02-03');");
    TRep_SendTotal3 form;
    form.BuildReport("2024-01-01", "2024-12-31");
    const Document doc = form.QuickRep().prepare();
    const QStringList t = allTexts(doc);
    // 张三: 阀门 (V1, V2) then 水泵; 李四: 阀门.
    EXPECT_EQ(after(t, "张三  阀门", 3), QStringList({"产品小计：", "3.00", "30.00"}));
    EXPECT_EQ(after(t, "张三  水泵", 3), QStringList({"产品小计：", "4.00", "40.00"}));
    EXPECT_EQ(after(t, "销售员小计：", 2), QStringList({"7.00", "70.00"}));
    EXPECT_EQ(after(t, "李四  阀门", 3), QStringList({"产品小计：", "8.00", "80.00"}));
    EXPECT_EQ(after(t, "报表总计：", 2), QStringList({"15.00", "150.00"}));
    EXPECT_TRUE(doc.pages[0].findText("张三  阀门")->font.italic);
    const qsizetype outer = t.indexOf("销售员小计：");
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
        EXPECT_TRUE(t.contains("王五"));                  // no customers: empty name and sums
        EXPECT_TRUE(t.contains("乙公司"));                // owes nothing
        EXPECT_EQ(after(t, "甲公司", 2), QStringList({"150.00", "90.00"}));
        EXPECT_EQ(after(t, "报表总计：", 2), QStringList({"150.00", "90.00"}));
    }
    {
        TRep_TrafficList form;
        form.BuildReport("2024-01-01", "2024-12-31");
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
        EXPECT_EQ(after(t, "K2", 3), QStringList({"10.00", "30.00", "-20.00"}));
    }
    {
        TRep_FeeList form;
        form.BuildReport("2024-01-01", "2024-12-31");
        const QStringList t = allTexts(form.QuickRep().prepare());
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
        EXPECT_EQ(doc.pages[size_t(p - 1)].findText("到帐明细报表") != nullptr, p == 1);
        EXPECT_TRUE(doc.pages[size_t(p - 1)].findText("到帐金额"));
        EXPECT_EQ(pageLine(doc, p), QStringList({"第", QString::number(p), "页 共", QString::number(n), "页"}));
    }
    EXPECT_EQ(after(allTexts(doc), "报表总计：", 1), QStringList({"1,200.00"}));

    // A start after the end is accepted and gives an empty report.
    TRep_PaymentList empty;
    empty.BuildReport("2024-12-31", "2024-01-01");
    EXPECT_EQ(empty.Query_Report().rowCount(), 0);
    EXPECT_EQ(empty.QuickRep().prepare().pageCount(), 1);
}

namespace {

struct Board {
    Board()
    {
        Report_Main = new TReport_Main;
        Report_Main->PrepareForm();
        Report_Main->showModeless();
    }
    ~Board()
    {
        PreviewDialog::setWaitingDriver({});
        if (Report_Main)
            delete Report_Main.data();
    }
    QLineEdit* edit(const char* name) { return cs::test::find<QLineEdit>(Report_Main, name); }
    // Types text key by key, as a clerk would.
    static void type(QWidget* w, const QString& text)
    {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
        }
    }
    void click(const char* name) { cs::test::find<QPushButton>(Report_Main, name)->click(); }
};

} // namespace

TEST(ReportBoard, PresetsChecksDatesAndFiltersKeys)
{
    TestDb db;
    cs::Clock::setToday(QDate(2024, 3, 9));
    cs::test::MessageScript messages;
    Board b;
    EXPECT_EQ(Report_Main->windowTitle(), "销售报表");
    EXPECT_EQ(b.edit("Bdate")->text(), "2024-01-01");
    EXPECT_EQ(b.edit("Edate")->text(), "2024-03-09");
    EXPECT_EQ(b.edit("Edit_Cy")->text(), "2024");
    EXPECT_EQ(b.edit("Edit_CM")->text(), "3");

    int previews = 0;
    PreviewDialog::setWaitingDriver([&](PreviewDialog*) { ++previews; });
    b.edit("Bdate")->clear();
    b.edit("Edate")->setFocus();
    b.click("OrderList");
    EXPECT_EQ(messages.last(), "请输入开始和结束日期");
    EXPECT_EQ(Report_Main->focusWidget(), b.edit("Bdate"));
    b.edit("Bdate")->setText("2024-13-01");
    b.edit("Edate")->setFocus();
    b.click("OrderList");
    EXPECT_EQ(messages.last(), "请输入正确的结束日期");
    EXPECT_EQ(Report_Main->focusWidget(), b.edit("Bdate"));
    EXPECT_EQ(previews, 0);
    // The undated reports ignore the date edits, even empty ones.
    b.edit("Bdate")->clear();
    b.click("ReceivableTotal");
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(messages.records().size(), 2u);

    QLineEdit* from = b.edit("Bdate");
    Board::type(from, "2024/a-0");
    EXPECT_EQ(from->text(), "2024-0");
    QLineEdit* year = b.edit("Edit_Cy");
    year->clear();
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
    PreviewDialog::setWaitingDriver([&](PreviewDialog* d) {
        titles << d->document().pages[0].texts().value(0);
        EXPECT_TRUE(d->isVisible());
        // While this preview waits, the board takes another click.
        if (!nested) {
            nested = true;
            b.click("PaymentTotal");
            EXPECT_EQ(Report_Main->openPreviews(), 1);
        }
    });
    b.click("PaymentList");
    EXPECT_EQ(titles, QStringList({"到帐明细报表", "到帐汇总报表"}));
    EXPECT_EQ(Report_Main->openPreviews(), 0);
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
        cs::test::find<QPushButton>(Report_Main, "Exit_Form")->click();
        EXPECT_TRUE(Report_Main);                 // still there: its click is not finished
        EXPECT_FALSE(d->isVisible());             // the preview was closed for it
    });
    b.click("ContractUnless");
    cs::test::settle();
    EXPECT_FALSE(Report_Main);                    // and now it has closed and freed itself
}

TEST(ReportBoard, DatabaseErrorEndsTheActionWithoutPreview)
{
    TestDb db;
    db.exec("DROP TABLE sale_TrafficList;");
    cs::test::MessageScript messages;
    Board b;
    int previews = 0;
    PreviewDialog::setWaitingDriver([&](PreviewDialog*) { ++previews; });
    b.click("TrafficList");
    EXPECT_EQ(previews, 0);
    ASSERT_EQ(messages.records().size(), 1u);
    EXPECT_EQ(messages.records()[0].kind, cs::ui::MsgKind::Critical);
}

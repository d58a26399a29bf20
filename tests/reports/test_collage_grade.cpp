/*
 * Tests for the sales performance, comprehensive-information and customer statement reports, run
 * against a test database that SetUp fills and a clock fixed at 2024-06-30. The fill functions
 * (FillGradeTable, FillCheckAmount, FillMonthAnalyze) are checked by reading their work tables
 * directly, and the windows by driving their buttons and reading their datasets, line edits and
 * preview documents. Numeric cells are compared as two-decimal texts, so a worked figure such as
 * 900.15 is written out exactly. Preview dialogs are captured through a waiting-driver hook rather
 * than shown. The last test runs a second program on the same database to show that each program's
 * work tables stay its own.
 */
#include "support/SecondProgram.h"
#include "support/TestSupport.h"
#include "reports/BoardHarness.h"
#include "platform/db/Clock.h"
#include "platform/db/Dataset.h"
#include "common/GridExport.h"
#include "platform/report/Preview.h"
#include "platform/report/Render.h"
#include "reports/CheckAmount.h"
#include "reports/GradeTable.h"
#include "reports/GradeWindows.h"
#include "reports/MonthCollection.h"
#include "reports/StatementPrints.h"
#include "reports/TNark_DepartGrade.h"
#include "reports/TQCollageInfo.h"
#include "masterdata/TNark_CustomerTotal.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>

using namespace cs::reports;
using cs::db::Dataset;
using cs::report::Document;
using cs::report::PreviewDialog;
using cs::test::after;
using cs::test::allTexts;
using cs::test::find;
using cs::test::MessageScript;
using cs::test::TestDb;

namespace {

// Rows of a dataset as "field=value" texts of the given fields.
QStringList rows(Dataset* ds, const QStringList& fields)
{
    QStringList out;
    ds->fetchAll();
    for (int r = 0; r < ds->rowCount(); ++r) {
        QStringList cells;
        for (const QString& f : fields) {
            const QVariant v = ds->valueAt(r, f);
            // Integer and floating cells are both formatted with two decimals, so a count of 10
            // reads "10.00" like an amount; every other type is taken as its text.
            const bool number = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong
                || v.typeId() == QMetaType::Int;
            cells << (number ? QString::number(v.toDouble(), 'f', 2) : v.toString());
        }
        out << cells.join('|');
    }
    return out;
}

// The documents of the previews shown while fn runs.
std::vector<Document> previews(const std::function<void()>& fn)
{
    std::vector<Document> docs;
    // The driver is called for each preview that would wait for the user; it records that
    // preview's document instead of blocking.
    PreviewDialog::setWaitingDriver([&](PreviewDialog* d) { docs.push_back(d->document()); });
    fn();
    // Lets queued events run so previews opened late in fn are captured and forms scheduled for
    // deletion are freed before the hook is removed.
    cs::test::settle();
    // Clears the hook so later code that opens a preview is not recorded into a vector that no
    // longer exists.
    PreviewDialog::setWaitingDriver({});
    return docs;
}

// Salesmen of two departments (one without a manager) and one whose department is gone; customer
// C2 moved from S1 to S2, so its older rows stay under S1; C9 no longer exists.
class CollageGrade : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fixing today gives the windows their default dates: year 2024 for the salesman window,
        // 2024-06-01 to 06-30 for the department window and 2024-01-01 to 06-30 for the
        // information window.
        cs::Clock::setToday(QDate(2024, 6, 30));
        db.exec(
            "INSERT INTO sale_Depart (DepartID, Name, Manager) VALUES ('D1', '一部', '王经理'), ('D2', '二部', NULL);"
            "INSERT INTO sale_Sales (SalesID, Name, DepartID) VALUES ('S1', '张三', 'D1'), ('S2', '李四', 'D1'),"
            " ('S3', '王五', 'D2'), ('S4', '赵六', 'DX');"
            "INSERT INTO sale_Customer (CustomerID, SalesID, Title, InitArrearage, ReceDate) VALUES"
            " ('C1', 'S1', '甲公司', 100.4, '2024-01-01'), ('C2', 'S2', '乙公司', 0, '2024-01-01');"
            "INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, SendNum, SendAmount, Payment,"
            " Arrearage, OverDue) VALUES"
            " ('S1', 'C1', 'InitC1', '2024-01-01', 0, 100.4, 0, 100.4, 0),"
            " ('S1', 'C1', 'F001', '2024-01-31', 10, 1000.5, 600.5, 400, 100),"
            " ('S1', 'C1', 'F002', '2024-02-01', 5, 500.25, 0.5, 499.75, 0),"
            " ('S1', 'C2', 'F003', '2023-03-31', 3, 300, 400, -100, 0),"
            " ('S2', 'C2', 'F005', '2024-04-01', 2, 200, 0, 200, 50),"
            " ('S3', 'C9', 'F004', '2024-02-15', 1, 50, 0, 50, 0);"
            "INSERT INTO sale_ConsignmentList (ConsigID, UniqueConsigID, SalesID, CustomerID, Name, Model, Spec, Unit,"
            " Num, Price, RecordDate) VALUES"
            " ('F001', 1, 'S1', 'C1', '水泵', 'P-1', '5kW', '台', 4, 100.05, '2024-01-31'),"
            " ('F001', 2, 'S1', 'C1', '阀门', 'V-2', 'DN50', '只', 6, 100.05, '2024-01-31'),"
            " ('F003', 3, 'S1', 'C2', '水泵', 'P-1', '5kW', '台', 3, 100, '2023-03-31'),"
            " ('F005', 4, 'S2', 'C2', '水泵', 'P-1', '5kW', '台', 2, 100, '2024-04-01'),"
            " ('F004', 5, 'S3', 'C9', '阀门', 'V-2', 'DN50', '只', 1, 50, '2024-12-31');"
            "INSERT INTO sale_Payment (SalesID, CustomerID, RecordDate, Amount) VALUES"
            " ('S1', 'C1', '2024-01-31', 600.5), ('S1', 'C1', '2024-02-10', 0.5), ('S2', 'C2', '2023-12-31', 400);"
            "INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, RecordDate) VALUES"
            " ('K1', 'S1', 'C1', '2024-01-01'), ('K2', 'S3', 'C9', '2024-12-31'), ('K3', 'S2', 'C2', '2024-05-05'),"
            " ('K4', 'S4', 'C2', '2023-05-05');"
            "INSERT INTO sale_ContractList (ContractID, UniqueOrderID, Num, Price) VALUES"
            " ('K1', 1, 10, 100.05), ('K1', 2, 5, 100.25), ('K2', 3, 2, 10), ('K4', 4, 1, 1);"
            "INSERT INTO sale_TrafficList (SalesID, CustomerID, RecordDate, Fee) VALUES ('S1', 'C1', '2024-03-01', 30.5);"
            "INSERT INTO sale_FeeManager (SalesID, CustomerID, RecordDate, FeeFund) VALUES"
            " ('S3', 'C9', '2024-12-31', 20), ('S4', 'C2', '2024-06-01', 7);");
    }
    // Resets the fixed day so it does not leak into other test suites.
    void TearDown() override { cs::Clock::setToday({}); }

    TestDb db;
    // Records the message boxes the code under test shows, so tests can compare their texts and
    // expect none.
    MessageScript messages;
};

// Sums Temp_Grade per salesman name, so several rows for one salesman read as one; columns after
// the name are formatted with two decimals.
QStringList gradeRows()
{
    QStringList out;
    cs::db::Query q(QStringLiteral(
        "SELECT Name, sum(OrderNum), sum(OrderAmount), sum(SendNum), sum(SendAmount), sum(Arrage), sum(OverDue),"
        " sum(Payment), sum(Traffic), sum(Fee) FROM Temp_Grade GROUP BY Name ORDER BY Name"));
    q.exec();
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 10; ++i)
            cells << (i == 0 ? q.value(i).toString() : QString::number(q.value(i).toDouble(), 'f', 2));
        out << cells.join('|');
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- performance

TEST_F(CollageGrade, TheWorkTableHoldsEachMeasureOfThePeriodBothEndDaysIncluded)
{
    // Worked for 张三: orders 10 + 5 = 15 worth 10×100.05 + 5×100.25 = 1501.75; shipments come from
    // the lines of F001 (4 + 6 = 10, worth 1000.50), so F002, which has no lines, adds nothing;
    // arrears 100.4 + 400 + 499.75 − 100 = 900.15 include the 2023 row of C2.
    FillGradeTable(2024);
    // Arrears count whatever their date; contracts without lines add nothing; 1 January and
    // 31 December are in the year.
    EXPECT_EQ(gradeRows(), (QStringList{
        "张三|15.00|1501.75|10.00|1000.50|900.15|100.00|601.00|30.50|0.00",
        "李四|0.00|0.00|2.00|200.00|200.00|50.00|0.00|0.00|0.00",
        "王五|2.00|20.00|1.00|50.00|50.00|0.00|0.00|0.00|20.00",
        "赵六|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|7.00"}));
    // A salesman whose only contract has no lines still reads 0, never an empty value.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Temp_Grade WHERE OrderNum IS NULL OR OrderAmount IS NULL").toInt(), 0);

    // The range form: both end days included; a start after the end leaves only the arrears.
    FillGradeTable(QDate(2024, 1, 31), QDate(2024, 2, 10));
    // From 2024-01-31 to 2024-02-10 张三 keeps F001 and both payments, 600.5 + 0.5 = 601; overdue
    // amounts, like arrears, are counted whatever their date, so 李四 keeps 50.
    EXPECT_EQ(gradeRows(), (QStringList{
        "张三|0.00|0.00|10.00|1000.50|900.15|100.00|601.00|0.00|0.00",
        "李四|0.00|0.00|0.00|0.00|200.00|50.00|0.00|0.00|0.00",
        "王五|0.00|0.00|0.00|0.00|50.00|0.00|0.00|0.00|0.00"}));
    // A start later than the end selects no dated row; the sum checked next is 900.15 + 200 + 50 =
    // 1150.15, the arrears of all salesmen.
    FillGradeTable(QDate(2024, 12, 31), QDate(2024, 1, 1));
    EXPECT_EQ(db.scalar("SELECT sum(SendAmount) + sum(Payment) + sum(OrderAmount) FROM Temp_Grade").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT sum(Arrage) FROM Temp_Grade").toDouble(), 1150.15);
}

TEST_F(CollageGrade, AFillThatFailsLeavesTheWorkTablesAsTheyWere)
{
    FillGradeTable(2024);
    const QStringList before = gradeRows();
    // The trigger aborts only inserts with a nonzero fee, so the refill gets partway through
    // before failing.
    db.exec("CREATE TRIGGER fail_fee BEFORE INSERT ON Temp_Grade WHEN NEW.Fee <> 0"
            " BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    // The failed refill must throw DbError and leave neither its partial rows nor an empty table:
    // the earlier result must still read the same.
    EXPECT_THROW(FillGradeTable(2024), cs::db::DbError);
    EXPECT_EQ(gradeRows(), before);
    // No transaction may stay open after the failure, or later writes would join it.
    EXPECT_FALSE(cs::db::inTransaction());

    // C1's statement is built first so its counts and balances can be compared after the failing
    // C2 fill.
    FillCheckAmount("C1");
    const QVariant rows1 = db.scalar("SELECT count(*) FROM Temp_CheckAmount1");
    const QVariant balance = db.scalar("SELECT group_concat(EE) FROM Temp_CheckAmount2");
    // C2 has a payment of 400, which makes a row with DE above zero, so the C2 fill is aborted.
    db.exec("CREATE TRIGGER fail_statement BEFORE INSERT ON Temp_CheckAmount2 WHEN NEW.DE > 0"
            " BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    EXPECT_THROW(FillCheckAmount("C2"), cs::db::DbError);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Temp_CheckAmount1"), rows1);
    EXPECT_EQ(db.scalar("SELECT group_concat(EE) FROM Temp_CheckAmount2"), balance);
    EXPECT_FALSE(cs::db::inTransaction());
}

TEST_F(CollageGrade, TheSalesmanWindowShowsTheYearAndItsTotals)
{
    QPointer<TQGrade> w = new TQGrade;
    w->PrepareForm();
    // The year field starts at the fixed today's year.
    EXPECT_EQ(find<QLineEdit>(w, "Edit_Year")->text(), "2024");
    Dataset* q = find<Dataset>(w, "Query_Grade");
    // In salesman number order; a name without a salesman would not show.
    EXPECT_EQ(rows(q, {"Name", "SendAmountSum", "PaymentSum", "ArrageSum"}),
              (QStringList{"张三|1000.50|601.00|900.15", "李四|200.00|0.00|200.00", "王五|50.00|0.00|50.00", "赵六|0.00|0.00|0.00"}));
    // Window totals are the sums over all salesmen: contract number 15 + 2 = 17, contract amount
    // 1501.75 + 20 = 1521.75, shipments 10 + 2 + 1 = 13 worth 1000.50 + 200 + 50 = 1250.50, fees
    // 20 + 7 = 27.
    const struct { const char* box; const char* text; } totals[] = {
        {"ContractNum", "17.00"}, {"ContractAmount", "1,521.75"}, {"SendNum", "13.00"}, {"SendAmount", "1,250.50"},
        {"PaymentAmount", "601.00"}, {"ArrageAmount", "1,150.15"}, {"FeeAmount", "27.00"}, {"TrafficAmount", "30.50"}};
    for (const auto& t : totals)
        EXPECT_EQ(find<QLineEdit>(w, t.box)->text(), QString::fromUtf8(t.text)) << t.box;

    // An empty year is ignored; a year without business leaves only the arrears.
    find<QLineEdit>(w, "Edit_Year")->setText("");
    // With an empty year the refresh keeps the 2024 figures and shows no message.
    w->RefreshClick();
    EXPECT_EQ(find<QLineEdit>(w, "SendAmount")->text(), "1,250.50");
    find<QLineEdit>(w, "Edit_Year")->setText("2022");
    w->RefreshClick();
    // Amounts below one are shown without a leading zero, so an empty year reads ".00" while its
    // arrears stay at 1,150.15.
    EXPECT_EQ(find<QLineEdit>(w, "SendAmount")->text(), ".00");
    EXPECT_EQ(find<QLineEdit>(w, "ArrageAmount")->text(), "1,150.15");
    EXPECT_TRUE(messages.texts().isEmpty());
    w->close();
    cs::test::settle();
    // The window deletes itself on close; the QPointer becomes null once events are settled.
    EXPECT_TRUE(w.isNull());
}

TEST_F(CollageGrade, TheSalesmanGridPrintsAndExports)
{
    QTemporaryDir dir;
    // The printer is shared by all reports, so its PDF output file is set here and reset at the
    // end of the test.
    QPrinter& printer = cs::report::sharedPrinter();
    const QString pdf = dir.filePath("grade.pdf");
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    cs::frame::setGridExportFolder(dir.path());
    QString opened;
    // The opener stands in for launching a spreadsheet program; it records the path and reports
    // success.
    cs::frame::setWorkbookOpener([&](const QString& path) { opened = path; return true; });

    QPointer<TQGrade> w = new TQGrade;
    w->PrepareForm();
    // BitBtn1 prints the grid to the PDF file and BitBtn2 exports it to the export folder.
    find<QPushButton>(w, "BitBtn1")->click();
    find<QPushButton>(w, "BitBtn2")->click();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
    EXPECT_TRUE(opened.endsWith(".xlsx"));
    EXPECT_TRUE(QFile::exists(opened));
    // The only message names the exported file in native path separators.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("已导出到电子表格文件：\n") + QDir::toNativeSeparators(opened)});

    // Restores the shared printer and the export settings so later tests print and export
    // normally.
    printer.setOutputFileName(QString());
    cs::frame::setWorkbookOpener({});
    cs::frame::setGridExportFolder(QString());
    w->close();
    cs::test::settle();
}

TEST_F(CollageGrade, TheDepartmentWindowChecksItsDatesAndPrintsItsLastRefresh)
{
    QPointer<TQDepartGrade> w = new TQDepartGrade;
    w->PrepareForm();
    // Defaults run from the first day of the fixed month to the fixed day.
    EXPECT_EQ(find<QLineEdit>(w, "Bdate")->text(), "2024-06-01");
    EXPECT_EQ(find<QLineEdit>(w, "Edate")->text(), "2024-06-30");
    EXPECT_FALSE(find<QCheckBox>(w, "IncludeSale")->isChecked());

    // The end date is typed with slashes and no leading zero and must still be accepted.
    find<QLineEdit>(w, "Bdate")->setText("2024-01-31");
    find<QLineEdit>(w, "Edate")->setText("2024/2/10");
    w->RefreshClick();
    Dataset* q = find<Dataset>(w, "Query_Grade");
    // The salesman of a department that is gone is left out; a department without a manager counts.
    EXPECT_EQ(rows(q, {"DepartName", "Manager", "SendAmountSum", "PaymentSum", "ArrageSum"}),
              (QStringList{"一部|王经理|1000.50|601.00|1100.15", "二部||0.00|0.00|50.00"}));
    // Department totals: 一部 arrears 900.15 + 200 = 1100.15, 二部 50; 赵六's department DX has no row,
    // so he is left out of the grid.
    EXPECT_EQ(find<QLineEdit>(w, "ArrageAmount")->text(), "1,150.15");

    // Bad dates: the warnings, and the grid keeps the last result.
    const struct { const char* from; const char* to; const char* message; } bad[] = {
        {"", "2024-02-10", "请输入开始和结束日期"}, {"2024-02-30", "2024-03-01", "请输入正确的结束日期"}};
    // An empty start date and an impossible day (2024-02-30) each give their own warning and leave
    // the grid as the last refresh left it, two rows.
    for (const auto& b : bad) {
        messages.clear();
        find<QLineEdit>(w, "Bdate")->setText(b.from);
        find<QLineEdit>(w, "Edate")->setText(b.to);
        w->RefreshClick();
        EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(b.message)});
        EXPECT_EQ(q->recordCount(), 2);
    }

    // The print shows the period of the figures, not the dates typed since.
    const auto docs = previews([&] { w->PrintItClick(); });
    ASSERT_EQ(docs.size(), 1u);
    const QStringList t = allTexts(docs[0]);
    EXPECT_TRUE(t.contains("部门销售业绩汇总表"));
    EXPECT_TRUE(t.contains("开始时间：2024-01-31 结束时间：2024-02-10"));
    EXPECT_EQ(t.count("部门小计："), 2);
    // 一部: 张三 and 李四, then its subtotal; the arrears column sums both.
    EXPECT_EQ(after(t, "部门小计：", 9), (QStringList{".00", ".00", "10.00", "1,000.50", "1,100.15", "150.00",
                                                   "601.00", ".00", ".00"}));
    // The report total of the arrears column (the fifth cell after the label) is 1100.15 + 50.
    EXPECT_EQ(after(t, "报表合计：", 9)[4], "1,150.15");
    EXPECT_EQ(after(t, "页 共", 1), QStringList{"1"});
    // The print form must be freed once its preview has been closed.
    EXPECT_TRUE(Nark_DepartGrade.isNull());
    w->close();
    cs::test::settle();
}

// ---------------------------------------------------------------- comprehensive information

TEST_F(CollageGrade, SalesmenCountTheirOwnRowsAndCustomersFollowTheirCurrentSalesman)
{
    QPointer<TQCollageInfo> w = new TQCollageInfo;
    w->PrepareForm();
    Dataset* sales = find<Dataset>(w, "Query_Sales");
    Dataset* customers = find<Dataset>(w, "Query_Customer");
    Dataset* receivables = find<Dataset>(w, "Query_Contract");
    // C2's old row counts for 张三; the rows of the missing customer count for 王五.
    EXPECT_EQ(rows(sales, {"SalesID", "Name", "ArrageAmount", "SendAmount"}),
              (QStringList{"S1|张三|900.15|1901.15", "S2|李四|200.00|200.00", "S3|王五|50.00|50.00"}));
    // The information window defaults from the start of the fixed year to the fixed day.
    EXPECT_EQ(find<QLineEdit>(w, "Bdate")->text(), "2024-01-01");
    EXPECT_EQ(find<QLineEdit>(w, "Edate")->text(), "2024-06-30");

    // Selecting S1 and clicking the grid fills the customer and receivable datasets for that
    // salesman.
    ASSERT_TRUE(sales->locate("SalesID", "S1"));
    w->DBGrid1CellClick();
    // C1 under S1: amount 100.4 + 1000.5 + 500.25 = 1601.15, arrears 100.4 + 400 + 499.75 =
    // 1000.15; C2 is no longer S1's customer, so it does not show here.
    EXPECT_EQ(rows(customers, {"CustomerID", "Amount", "Arrage"}), QStringList{"C1|1601.15|1000.15"});
    // The receivables are in date order, so the 2023 row F003, kept under S1 from C2, comes first.
    EXPECT_EQ(rows(receivables, {"ConsigID"}), (QStringList{"F003", "InitC1", "F001", "F002"}));

    ASSERT_TRUE(sales->locate("SalesID", "S2"));
    w->DBGrid1CellClick();
    // The customer's whole history, also the rows written under his former salesman.
    EXPECT_EQ(rows(customers, {"CustomerID", "NumSum", "Amount", "Arrage"}), QStringList{"C2|5.00|500.00|100.00"});
    // After the salesman click only the rows written under S2 show.
    EXPECT_EQ(rows(receivables, {"ConsigID"}), QStringList{"F005"});
    w->DBGrid2CellClick();
    // A click on the customer grid shows all of C2's rows, including F003 written under S1; the
    // customer figures above follow the same rule: 3 + 2 = 5, 300 + 200 = 500, −100 + 200 = 100.
    EXPECT_EQ(rows(receivables, {"ConsigID"}), (QStringList{"F003", "F005"}));

    // Double-clicks open the customer analysis and the shipment view, modally.
    cs::test::ModalScript modal;
    // Each modal dialog is closed as soon as it is shown, so the double-clicks return.
    modal.then([](QDialog* d) { d->close(); }).then([](QDialog* d) { d->close(); });
    w->DBGrid2DblClick();
    w->DBGrid3DblClick();
    // The modal dialogs are identified by their class names, in the order they were opened.
    EXPECT_EQ(modal.shown(), (QStringList{"TfCustomer_View", "TfConsignment_View"}));
    cs::test::settle();

    // The three contract summaries: the customer's, the salesman's, the company's.
    const auto docs = previews([&] {
        w->Total_CustomerClick();
        w->Total_SalesClick();
        w->Total_CompanyClick();
    });
    // One preview per summary, in click order; the customer and salesman titles come from the
    // current selection, C2 and S2.
    ASSERT_EQ(docs.size(), 3u);
    EXPECT_TRUE(allTexts(docs[0]).contains("乙公司合同汇总报表"));
    EXPECT_TRUE(allTexts(docs[1]).contains("李四合同汇总报表"));
    EXPECT_TRUE(allTexts(docs[2]).contains("公司合同汇总报表"));
    w->close();
    cs::test::settle();
}

TEST_F(CollageGrade, TheStatementRoundsEachAmountAndCarriesTheBalanceAcrossMonths)
{
    // A negative payment on the opening day tests rounding below zero and the order of same-day
    // rows.
    db.exec("INSERT INTO sale_Payment (SalesID, CustomerID, RecordDate, Amount) VALUES ('S1', 'C1', '2024-01-01', -2.5)");
    FillCheckAmount("C1");
    // Rows are read in insertion order; EE is the running balance, previous EE plus JE minus DE.
    cs::db::Query q(QStringLiteral("SELECT CY, CM, CD, JE, DE, EE FROM Temp_CheckAmount2 ORDER BY id"));
    q.exec();
    QStringList got;
    while (q.next())
        got << QStringLiteral("%1-%2-%3 %4 %5 %6").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toInt())
                   .arg(q.value(3).toLongLong()).arg(q.value(4).toLongLong()).arg(q.value(5).toLongLong());
    // Same day: opening balance, shipment, receipt. Half-up away from zero: 100.4 -> 100,
    // 1000.5 -> 1001, -2.5 -> -3, 600.5 -> 601, 0.5 -> 1.
    EXPECT_EQ(got, (QStringList{"2024-1-1 100 0 100", "2024-1-1 0 -3 103", "2024-1-31 1001 0 1104",
                                "2024-1-31 0 601 503", "2024-2-1 500 0 1003", "2024-2-10 0 1 1002"}));

    QPointer<TQCollageInfo> w = new TQCollageInfo;
    w->PrepareForm();
    auto* from = find<QLineEdit>(w, "Bdate");
    auto* to = find<QLineEdit>(w, "Edate");
    const struct { const char* from; const char* to; const char* message; } bad[] = {
        {"", "2024-02-10", "请输入开始和结束日期"}, {"2024-01-31", "2024-13-01", "请输入正确的日期"}};
    // Each bad pair must stop both the statement and the detail statement before any preview
    // opens, and each shows the same warning.
    for (const auto& b : bad) {
        messages.clear();
        from->setText(b.from);
        to->setText(b.to);
        EXPECT_TRUE(previews([&] { w->CheckAmountClick(); }).empty());
        EXPECT_TRUE(previews([&] { w->BitBtn1Click(); }).empty());
        EXPECT_EQ(messages.texts(), (QStringList{QString::fromUtf8(b.message), QString::fromUtf8(b.message)}));
    }

    from->setText("2024-01-31");
    to->setText("2024-2-10");
    // A second request for the sales detail statement while its preview is open does nothing.
    int detailShown = 0;
    // While the first detail preview waits, a second request is made from inside it; it must not
    // open another preview.
    PreviewDialog::setWaitingDriver([&](PreviewDialog*) {
        ++detailShown;
        w->BitBtn1Click();
    });
    w->BitBtn1Click();
    cs::test::settle();
    PreviewDialog::setWaitingDriver({});
    EXPECT_EQ(detailShown, 1);
    // The detail statement form is freed after its preview closes.
    EXPECT_TRUE(Frm_RepSalerCustList.isNull());

    // The period runs from 2024-01-31 to 2024-02-10, so the first printed row is F001 with 1104 as
    // its balance: 100 + 3 carried from 1 January plus 1001.
    const auto docs = previews([&] { w->CheckAmountClick(); });
    ASSERT_EQ(docs.size(), 1u);
    const QStringList t = allTexts(docs[0]);
    EXPECT_TRUE(t.contains("甲公司对帐单"));
    EXPECT_TRUE(t.contains("开始日期：2024-01-31 结束日期：2024-02-10"));
    // The first row's balance carries everything before the period.
    EXPECT_EQ(after(t, "余额", 6), (QStringList{"2024", "1", "31", "1,001.00", ".00", "1,104.00"}));
    EXPECT_EQ(t.count("本月合计："), 2);
    // January's subtotal holds F001 and its receipt: 1001 shipped, 601 received.
    EXPECT_EQ(after(t, "本月合计：", 2), (QStringList{"1,001.00", "601.00"}));
    // The search starts after the first subtotal label, so this reads February: F002's 500 and the
    // rounded 0.5 receipt.
    EXPECT_EQ(after(t, "本月合计：", 2, t.indexOf("本月合计：") + 1), (QStringList{"500.00", "1.00"}));
    // The grand total adds both months: 1001 + 500 = 1501 and 601 + 1 = 602.
    EXPECT_EQ(after(t, "报表总计：", 2), (QStringList{"1,501.00", "602.00"}));
    EXPECT_EQ(after(t, "页 共", 1), QStringList{"1"});
    w->close();
    cs::test::settle();
}

// A statement's request while its preview is open does nothing, as the detail statement's; a
// contract summary asked again opens a second. Either way every form is freed by the request that
// made it, the first one too.
TEST_F(CollageGrade, ARequestWhileAStatementIsShownLeavesNoFormBehind)
{
    QPointer<TQCollageInfo> w = new TQCollageInfo;
    w->PrepareForm();
    find<QLineEdit>(w, "Bdate")->setText("2024-01-01");
    // For each button, form returns the report form it creates, read while its preview waits, and
    // shown is how many previews that case expects.
    const struct {
        const char* button;
        std::function<QObject*()> form;
        int shown;
    } cases[] = {
        {"CheckAmount", [] { return Nark_CheckAmount.data(); }, 1},
        {"BitBtn1", [] { return Frm_RepSalerCustList.data(); }, 1},
        {"Total_Company", [] { return cs::masterdata::Nark_CustomerTotal.data(); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        std::vector<QPointer<QObject>> forms;
        // The driver stores the current form on every preview but requests again only from the
        // first, so a second request cannot recurse further.
        PreviewDialog::setWaitingDriver([&](PreviewDialog*) {
            forms.emplace_back(c.form());
            if (forms.size() == 1)
                find<QPushButton>(w, c.button)->click();
        });
        find<QPushButton>(w, c.button)->click();
        cs::test::settle();
        PreviewDialog::setWaitingDriver({});
        // The statements ignore the repeated request (one preview); the company contract summary
        // opens a second preview.
        EXPECT_EQ(int(forms.size()), c.shown);
        // Every form recorded, including the first, must be deleted after settle, so its guarded
        // pointer is null.
        for (const QPointer<QObject>& f : forms)
            EXPECT_FALSE(f);
    }
    w->close();
    cs::test::settle();
}

TEST_F(CollageGrade, ALongStatementCountsItsPagesAndTheDetailStatementListsLines)
{
    // Ninety payments of 1 spread over 1 to 28 March make the statement long enough for more than
    // one page.
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 90)"
            " INSERT INTO sale_Payment (SalesID, CustomerID, RecordDate, Amount)"
            " SELECT 'S1', 'C1', '2024-03-' || printf('%02d', i % 28 + 1), 1 FROM n;");
    FillCheckAmount("C1");
    TNark_CheckAmount form;
    // The form is driven directly with a customer title and dates, without the window.
    form.SetParams("甲公司", "2024-01-01", "2024-12-31");
    form.BuildReport();
    const Document& doc = form.document();
    // Every page must show the same total page count after the page label.
    ASSERT_GT(doc.pageCount(), 1);
    for (const auto& page : doc.pages)
        EXPECT_EQ(after(page.texts(), "页 共", 1), QStringList{QString::number(doc.pageCount())});

    // Sales detail: the shipments of the period with their lines; a shipment without lines still
    // counts in the totals.
    TFrm_RepSalerCustList detail;
    detail.SetParams("C1", "2024-01-31", "2024-02-01");
    detail.BuildReport();
    const QStringList t = allTexts(detail.document());
    EXPECT_TRUE(t.contains("甲公司销售明细报表"));
    EXPECT_TRUE(t.contains("开始时间：2024-01-31"));
    EXPECT_TRUE(t.contains("结束时间：2024-02-01"));
    // F001's header: date, shipped 1000.50, paid 600.50, left 400.00; its line 水泵 follows with 4 ×
    // 100.05 = 400.20.
    EXPECT_EQ(after(t, "F001", 4), (QStringList{"2024-01-31", "1,000.50", "600.50", "400.00"}));
    EXPECT_EQ(after(t, "水泵", 6), (QStringList{"P-1", "5kW", "台", "4.00", "100.05", "400.20"}));
    // A shipment without lines: its header, and no empty line under it.
    EXPECT_EQ(after(t, "F002", 5), (QStringList{"2024-02-01", "500.25", ".50", "499.75", "报表合计："}));
    // Detail totals: shipped 1000.50 + 500.25 = 1500.75, paid 601, left 400 + 499.75 = 899.75, and
    // 10 units worth 1000.50 from F001's lines.
    const QStringList total = after(t, "报表合计：", 5);
    EXPECT_TRUE(total.contains("1,500.75"));
    EXPECT_TRUE(total.contains("601.00"));
    EXPECT_TRUE(total.contains("899.75"));
    EXPECT_TRUE(total.contains("10.00"));
    EXPECT_TRUE(total.contains("1,000.50"));
    EXPECT_EQ(detail.document().pageCount(), 1);
}

// The last day SQLite knows has no day after it: both statements compare the end day itself.
TEST_F(CollageGrade, BothStatementsReachAnEndDayOf9999_12_31)
{
    // A shipment and a payment on 9999-12-31 test that the end day itself is included.
    db.exec("INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, SendNum, SendAmount, Payment,"
            " Arrearage) VALUES ('S1', 'C1', 'F009', '9999-12-31', 1, 9.5, 0, 9.5);"
            "INSERT INTO sale_Payment (SalesID, CustomerID, RecordDate, Amount) VALUES ('S1', 'C1', '9999-12-31', 3);");
    FillCheckAmount("C1");
    TNark_CheckAmount form;
    form.SetParams("甲公司", "2024-02-01", "9999-12-31");
    form.BuildReport();
    QStringList t = allTexts(form.document());
    EXPECT_TRUE(t.contains("开始日期：2024-02-01 结束日期：9999-12-31"));
    // From 2024-02-01: shipments 500.25 → 500 plus 9.5 → 10 gives 510; receipts 0.5 → 1 plus 3
    // gives 4.
    EXPECT_EQ(after(t, "报表总计：", 2), (QStringList{"510.00", "4.00"}));

    TFrm_RepSalerCustList detail;
    detail.SetParams("C1", "2024-02-01", "9999-12-31");
    detail.BuildReport();
    t = allTexts(detail.document());
    EXPECT_TRUE(t.contains("F002"));
    EXPECT_EQ(after(t, "F009", 4), (QStringList{"9999-12-31", "9.50", ".00", "9.50"}));
    // 500.25 from F002 plus 9.5 from F009 gives 509.75.
    EXPECT_TRUE(after(t, "报表合计：", 5).contains("509.75"));
}

// ---------------------------------------------------------------- two programs

TEST_F(CollageGrade, TwoProgramsFillingTheirReportsAtOnceEachReadTheirOwnRows)
{
    // The second program shares the database file but has its own connection, so its work tables
    // are separate.
    cs::test::SecondProgram other(db);
    FillGradeTable(2024);
    const QStringList year = gradeRows();
    // The second program's range fill must not change the year rows the first one already read.
    other.run([] { FillGradeTable(QDate(2024, 1, 31), QDate(2024, 2, 10)); });
    EXPECT_EQ(gradeRows(), year);
    EXPECT_EQ(other.run(gradeRows), (QStringList{
        "张三|0.00|0.00|10.00|1000.50|900.15|100.00|601.00|0.00|0.00",
        "李四|0.00|0.00|0.00|0.00|200.00|50.00|0.00|0.00|0.00",
        "王五|0.00|0.00|0.00|0.00|50.00|0.00|0.00|0.00|0.00"}));

    // The month analysis, read through its views; and the customer statement's work tables. What
    // each program reads is what it reads alone.
    const auto month = [] { return cs::test::rowsOf("SELECT * FROM View_CollageMonthAll"); };
    // Both statement work tables are read into one text, so a change to either one shows as a
    // difference.
    const auto statement = [] {
        return cs::test::rowsOf("SELECT (SELECT group_concat(ConsigID) FROM Temp_CheckAmount1) || ' / ' ||"
                                " (SELECT group_concat(EE) FROM Temp_CheckAmount2)");
    };
    // Each program fills the February month analysis and C2's statement, then the first program
    // refills with January and C1.
    FillMonthAnalyze(QDate(2024, 2, 10));
    FillCheckAmount("C2");
    const QString february = month(), statementC2 = statement();
    FillMonthAnalyze(QDate(2024, 1, 31));
    FillCheckAmount("C1");
    const QString january = month(), statementC1 = statement();
    // The two fills must differ, or the checks below could pass without telling the programs
    // apart.
    ASSERT_NE(january, february);
    ASSERT_NE(statementC1, statementC2);
    // The second program's fill must leave the first program's January and C1 results unchanged,
    // and read back its own February and C2 results.
    other.run([] {
        FillMonthAnalyze(QDate(2024, 2, 10));
        FillCheckAmount("C2");
    });
    EXPECT_EQ(month(), january);
    EXPECT_EQ(statement(), statementC1);
    EXPECT_EQ(other.run(month), february);
    EXPECT_EQ(other.run(statement), statementC2);
}

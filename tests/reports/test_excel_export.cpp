/*
 * Tests that query results written to an xlsx workbook come back with the right cell kinds, number
 * formats and empty cells, and that the export window checks its dates, runs each listed export
 * and closes. SaveAnswer stands in for the save-path question for as long as it lives; writeQuery
 * and exportQuery write the workbook; XlsxSheet::read parses it back for assertions. Every test
 * opens its own TestDb. Tests that touch the window build an ExcelWindow after fixing today's date
 * with Clock::setToday, so the default period is predictable.
 */
#include "common/ExcelExport.h"
#include "masterdata/OpeningTransfer.h"
#include "reports/TfExcelMain.h"
#include "platform/XlsxReader.h"
#include "platform/db/Clock.h"
#include "platform/sheet/SavePath.h"
#include "platform/sheet/Workbook.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>

using namespace cs::reports;
using cs::test::XlsxCell;
using cs::test::XlsxSheet;

namespace {

// Spreadsheet date serial: whole days counted from 1899-12-30, so 2000-01-01 gives 36526 and
// 2002-11-13 gives 37573. Date cells are compared against this number.
double serial(const QDate& d) { return QDate(1899, 12, 30).daysTo(d); }

// Answers the save question with a path in a temporary folder (or a cancel) and counts asks.
struct SaveAnswer {
    // Declared before path so the folder exists when the constructor builds path from it; the
    // folder and any file in it go away with the object.
    QTemporaryDir dir;
    QString path;
    // Counts calls to the asker, so a test can show that no path was asked for (0) or that one was
    // asked and cancelled (1).
    int asked = 0;
    // The file name the exporter proposed on the last ask, kept so the suggested name can be
    // checked.
    QString suggested;
    explicit SaveAnswer(bool cancel = false)
    {
        // A cancel is modelled as an empty path, which the asker hands back as the user's answer.
        path = cancel ? QString() : dir.filePath("export.xlsx");
        // The lambda captures this, so the asker must be removed before the object dies; the
        // destructor does that.
        cs::sheet::setSavePathAsker([this](const QString& name) {
            ++asked;
            suggested = name;
            return path;
        });
    }
    // Restores the default asker, so no later code calls into a destroyed SaveAnswer.
    ~SaveAnswer() { cs::sheet::setSavePathAsker({}); }
    // Hidden files are listed too, so a stray temporary or partial file left by a failed or
    // cancelled export also makes the list non-empty.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

// Runs sql, writes its rows into a new workbook at path with the given layout, then parses the
// file back.
XlsxSheet writeQuery(const QString& sql, const SheetLayout& layout, const QString& path)
{
    cs::db::Query q(sql);
    q.exec();
    {
        // Scoped so the Workbook is destroyed after save() and before the file is read back.
        cs::sheet::Workbook book(path);
        DataSetToExcel(q.raw(), book, layout);
        book.save();
    }
    // The caller must check ok before reading cells, since a failed parse leaves error set.
    return XlsxSheet::read(path);
}

} // namespace

// One table of field kinds against the cells they become, with a NULL row beneath.
TEST(ExcelExport, FieldKindsAndNullsBecomeTheirCells)
{
    // Every row below is written into a table created for this test alone, so the column types are
    // the only thing under test.
    cs::test::TestDb db;
    db.exec(R"(CREATE TABLE Test_Kinds (
        UniqueID INTEGER PRIMARY KEY AUTOINCREMENT, Qty INTEGER, Small SMALLINT, Num DOUBLE,
        Cash CURRENCY, Day DATE, Clock TIME, Stamp DATETIME, Title TEXT, Flag BOOLEAN, Memo TEXT);
      INSERT INTO Test_Kinds (Qty, Small, Num, Cash, Day, Clock, Stamp, Title, Flag, Memo)
        VALUES (7, -3, 1234.5, 12.345678, '2002-11-13', '08:57:18', '2002-11-13 08:57:18', '澄穗', 1,
                'line one' || char(10) || 'line two');
      INSERT INTO Test_Kinds (Qty, Small, Num, Cash, Day, Clock, Stamp, Title, Flag, Memo)
        VALUES (NULL, NULL, NULL, NULL, NULL, NULL, '2003-01-02 00:00:00', NULL, NULL, 'after nulls');)");

    // The folder outlives s, because s is a parsed copy and the file is no longer needed after
    // reading.
    QTemporaryDir dir;
    const XlsxSheet s = writeQuery(
        "SELECT UniqueID, Qty, Small, Num, Cash, Day, Clock, Stamp, Title, Flag, Memo, Num * 2 AS Twice, "
        "Title || '!' AS Shout FROM Test_Kinds ORDER BY UniqueID",
        kFieldNamesAbove, dir.filePath("kinds.xlsx"));
    ASSERT_TRUE(s.ok) << s.error.toStdString();

    // One expected cell per selected column, in SELECT order, so index c is both the case and the
    // column.
    struct Case {
        const char* field;
        XlsxCell::Type type;
        // Compared only when type is Text.
        QString text;       // text cells
        // Compared only when type is Number, within 1e-9.
        double number;      // number cells
        // Empty means the cell must carry no number format.
        QString format;
    };
    // 08:57:18 as a fraction of a day: 32238 seconds / 86400 = 0.373125.
    const double t = (8 * 3600 + 57 * 60 + 18) / 86400.0;
    // Cash 12.345678 is expected back as 12.3457, rounded to four places; Twice is 1234.5 * 2 =
    // 2469.
    const Case cases[] = {
        {"UniqueID", XlsxCell::Text, "1", 0, {}},           // an automatic counter goes as text
        {"Qty", XlsxCell::Number, {}, 7, {}},
        {"Small", XlsxCell::Number, {}, -3, {}},
        {"Num", XlsxCell::Number, {}, 1234.5, "#,###.00"},   // reads as the windows show amounts
        {"Cash", XlsxCell::Number, {}, 12.3457, "#,###.00"},  // held to four decimals
        {"Day", XlsxCell::Number, {}, serial(QDate(2002, 11, 13)), "yyyy-mm-dd"},
        {"Clock", XlsxCell::Number, {}, t, "hh:mm:ss"},
        {"Stamp", XlsxCell::Text, "2002-11-13 08:57:18", 0, {}},  // combined date-time as text
        {"Title", XlsxCell::Text, "澄穗", 0, {}},
        {"Flag", XlsxCell::Text, "True", 0, {}},
        {"Memo", XlsxCell::Text, "line one\nline two", 0, {}},
        {"Twice", XlsxCell::Number, {}, 2469, "#,###.00"},    // expression: by its value
        {"Shout", XlsxCell::Text, "澄穗!", 0, {}},
    };
    for (int c = 0; c < int(std::size(cases)); ++c) {
        const Case& k = cases[c];
        SCOPED_TRACE(k.field);
        // Row 0 holds the field names because the layout is kFieldNamesAbove; data starts at row
        // 1.
        EXPECT_EQ(s.text(0, c), QString::fromLatin1(k.field));   // field-name row
        // The cell must exist; a null pointer would mean a value was dropped.
        const XlsxCell* cell = s.cell(1, c);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->type, k.type);
        if (k.type == XlsxCell::Text)
            EXPECT_EQ(cell->value, k.text);
        else
            EXPECT_NEAR(cell->number(), k.number, 1e-9);
        // Checked for every case, so a text or integer cell that picks up an amount format also
        // fails.
        EXPECT_EQ(cell->numFormat, k.format);
    }
    // The NULL row: empty cells, and the values after them still in their own columns.
    for (int c = 1; c <= 9; ++c)
        if (c != 7)
            EXPECT_FALSE(s.has(2, c)) << "column " << c << ": " << s.rowTexts(2).join(' ').toStdString();
    // UniqueID is still written, as text, on the row whose other fields are NULL.
    EXPECT_EQ(s.text(2, 0), "2");
    // Stamp is the one column set on the NULL row, which is why column 7 is skipped in the loop
    // above.
    EXPECT_EQ(s.text(2, 7), "2003-01-02");   // a date-time at midnight shows the date alone
    EXPECT_EQ(s.text(2, 10), "after nulls");
    // Twice is Num * 2, and NULL in Num makes it NULL, so its cell stays empty too.
    EXPECT_FALSE(s.has(2, 11));
    // Only two rows were inserted, so nothing may follow the second data row.
    EXPECT_FALSE(s.has(3, 0));
}

// A number goes into its cell as the database's decimal value reads, not as the float dust of
// the arithmetic that made it.
TEST(ExcelExport, NumbersHoldTheirDecimalValue)
{
    // The sale tables already exist in TestDb; this test inserts a single row into one of them.
    cs::test::TestDb db;
    // 200 × 34.675 is 6935 in decimal, but the binary product can land a hair off, which would
    // show as extra digits.
    db.exec("INSERT INTO sale_ConsignmentList (ConsigID, Num, Price, RecordDate) VALUES ('D1', 200, 34.675, '2024-06-01')");
    QTemporaryDir dir;
    const XlsxSheet s = writeQuery("SELECT Num * Price AS Amount, Price, Num FROM sale_ConsignmentList",
                                   kFieldNamesAbove, dir.filePath("numbers.xlsx"));
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    // Compared as text, so any float dust in the stored value shows up as extra digits.
    EXPECT_EQ(s.text(1, 0), "6935");
    EXPECT_EQ(s.text(1, 1), "34.675");
    EXPECT_EQ(s.text(1, 2), "200");
}

// Numbers keep their decimal value and read as the program shows them: fractions as amounts,
// whole numbers as they are, a column the caller names by its own pattern.
TEST(ExcelExport, NumbersReadAsTheProgramShowsThem)
{
    cs::test::TestDb db;
    // Row D1 gives fractions (Num 1.125, Price 7900.2); row D2 gives zeros and whole numbers in
    // the same columns, so the format must follow the column, not each value.
    db.exec("INSERT INTO sale_ConsignmentList (ConsigID, UniqueConsigID, Num, Price, Days, RecordDate)"
            " VALUES ('D1', 7, 1.125, 7900.2, 3, '2024-06-01'), ('D2', 8, 2, 0, 0, '2024-06-02')");
    QTemporaryDir dir;
    const QString path = dir.filePath("formats.xlsx");
    {
        cs::db::Query q("SELECT ConsigID, UniqueConsigID, Num, Price, Days, Num * Price AS Amount,"
                        " Days * 2 AS Twice FROM sale_ConsignmentList ORDER BY UniqueConsigID");
        q.exec();
        cs::sheet::Workbook book(path);
        // The final map names a field and the format to use for it; the key is lower case while
        // the column is Num, so the match ignores case.
        DataSetToExcel(q.raw(), book, kFieldNamesAbove, {}, {{"num", "#,##0.000"}});
        book.save();
    }
    const XlsxSheet s = XlsxSheet::read(path);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    // Column 0, ConsigID, is text and left out; each case names its value in row 1, its value in
    // row 2, and the format both rows must share.
    const struct {
        int col;
        double first, second;
        QString format;
    } cases[] = {
        {1, 7, 8, ""},                         // an integer column
        {2, 1.125, 2, "#,##0.000"},            // named by the caller (any case): 1.125 and 2.000
        {3, 7900.2, 0, "#,###.00"},            // 7,900.20 and .00, as the windows show amounts
        {4, 3, 0, ""},
        {5, 8887.725, 0, "#,###.00"},          // an expression's fraction
        {6, 6, 0, ""},                         // an expression's whole number
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.col);
        // Both rows are checked, so row 2's zero Price must still carry the amount format of its
        // column.
        for (int r : {1, 2}) {
            const XlsxCell* cell = s.cell(r, c.col);
            ASSERT_NE(cell, nullptr) << r;
            EXPECT_EQ(cell->type, XlsxCell::Number);
            EXPECT_NEAR(cell->number(), r == 1 ? c.first : c.second, 1e-9);
            EXPECT_EQ(cell->numFormat, c.format);
        }
    }
}

// Header row and first data row of each member of the writer family.
TEST(ExcelExport, EachLayoutPutsHeaderAndFirstRowInPlace)
{
    cs::test::TestDb db;
    db.exec("INSERT INTO sale_LetterRegist (ID, RecordDate, Name, Item, Amount) "
            "VALUES ('L-1', '2024-03-05', '张三', '合同', 120), ('L-2', '2024-03-06', '李四', '发票', 0)");
    const QString sql = "SELECT ID, RecordDate, Name, Item, Amount FROM sale_LetterRegist ORDER BY UniqueID";

    struct Case {
        const char* member;
        SheetLayout layout;
        int headerRow;   // -1: none
        int firstRow;
    };
    // Each case pairs a layout with the row that holds the field names (-1 for none) and the row
    // of the first record.
    const Case cases[] = {
        {"TfExcelMain / TRep_CompartFace", kFieldNamesAbove, 0, 1},
        {"TReport_Main", kDataFromRow2, -1, 1},
        {"TfLetterRegist", kDataFromRow1, -1, 0},
    };
    // Collects the message boxes the export raises, so none blocks the test.
    cs::test::MessageScript messages;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.member);
        // A fresh SaveAnswer per case gives each export its own folder and a zero ask count.
        SaveAnswer save;
        QueryExport job;
        job.sql = sql;
        job.layout = k.layout;
        job.emptyMessage = "无数据可导出。";
        job.suggestedName = "letters.xlsx";
        // Runs the query, asks for a path through SaveAnswer and writes there; a null parent is
        // accepted.
        ASSERT_TRUE(exportQuery(nullptr, job));
        const XlsxSheet s = XlsxSheet::read(save.path);
        ASSERT_TRUE(s.ok) << s.error.toStdString();
        if (k.headerRow >= 0)
            EXPECT_EQ(s.rowTexts(k.headerRow), QStringList({"0=ID", "1=RecordDate", "2=Name", "3=Item", "4=Amount"}));
        EXPECT_EQ(s.text(k.firstRow, 0), "L-1");
        // RecordDate comes out as a date serial, not as text.
        EXPECT_NEAR(s.cell(k.firstRow, 1)->number(), serial(QDate(2024, 3, 5)), 1e-9);
        EXPECT_EQ(s.text(k.firstRow, 2), "张三");
        // Amount 120 is a plain number cell.
        EXPECT_EQ(s.cell(k.firstRow, 4)->number(), 120);
        EXPECT_EQ(s.text(k.firstRow + 1, 0), "L-2");
        // Exactly the two inserted rows, with nothing written past them.
        EXPECT_EQ(s.lastRow(), k.firstRow + 1);
        // kDataFromRow2 starts data on the second row and must leave the first one empty.
        if (k.firstRow == 1 && k.headerRow < 0)
            EXPECT_FALSE(s.has(0, 0));   // row 1 is the caller's
    }
}

// An empty result shows emptyMessage without asking for a path; with a row present, a cancelled
// path returns false with no message and no file.
TEST(ExcelExport, EmptyResultOrCancelWritesNothing)
{
    cs::test::TestDb db;
    cs::test::MessageScript messages;
    QueryExport job;
    job.sql = "SELECT * FROM sale_LetterRegist";
    job.emptyMessage = "无数据可导出。";
    {
        SaveAnswer save;
        // The table is still empty, so exportQuery fails before any save question.
        EXPECT_FALSE(exportQuery(nullptr, job));
        EXPECT_EQ(messages.texts(), QStringList{"无数据可导出。"});
        EXPECT_EQ(save.asked, 0);
        EXPECT_TRUE(save.files().isEmpty());
    }
    // One row now exists, so the next export gets as far as asking for a path.
    db.exec("INSERT INTO sale_LetterRegist (ID, Amount) VALUES ('L-1', 5)");
    messages.clear();
    {
        SaveAnswer cancel(true);
        EXPECT_FALSE(exportQuery(nullptr, job));
        // The path is asked for exactly once; the empty answer then stops the export.
        EXPECT_EQ(cancel.asked, 1);
        EXPECT_TRUE(cancel.files().isEmpty());
        EXPECT_TRUE(messages.texts().isEmpty());
    }
}

// ------------------------------------------------------------------ the export window

namespace {

// Owns one live export window for a test; w is a guarded pointer that becomes null once the window
// is deleted.
struct ExcelWindow {
    QPointer<TfExcelMain> w;
    ExcelWindow()
    {
        // The window is reached through the global fExcelMain, which the close test checks after
        // exit.
        fExcelMain = new TfExcelMain;
        // PrepareForm runs before show so the window is set up before it appears.
        fExcelMain->PrepareForm();
        fExcelMain->show();
        w = fExcelMain;
    }
    // Closes the window if it still lives, then lets pending events run so its teardown ends
    // inside this test.
    ~ExcelWindow()
    {
        if (w)
            w->close();
        cs::test::settle();
    }
    // Looks up a child by object name; the names are those the window gives its controls.
    QLineEdit* edit(const char* name) { return cs::test::find<QLineEdit>(w, name); }
    void click(const char* name) { cs::test::find<QPushButton>(w, name)->click(); }
};

} // namespace

// Clock::setToday fixes today at 2024-06-15, so the window opens with the period 2024-01-01 to
// 2024-06-15.
TEST(TfExcelMain, OpensOnThisYearAndValidatesDatesBeforeEveryExport)
{
    cs::test::TestDb db;
    cs::Clock::setToday(QDate(2024, 6, 15));
    cs::test::MessageScript messages;
    SaveAnswer save;
    db.exec("INSERT INTO sale_Customer (CustomerID, Title) VALUES ('C1', '华东机械')");

    ExcelWindow win;
    EXPECT_EQ(win.w->windowTitle(), "导出数据到电子表格进行分析");
    EXPECT_EQ(win.edit("Bdate")->text(), "2024-01-01");
    EXPECT_EQ(win.edit("Edate")->text(), "2024-06-15");

    struct Case {
        QString bdate, edate, message;
    };
    // Each case sets both date fields and names the single message expected; any failed check
    // stops before a save question.
    const Case cases[] = {
        {"", "2024-06-15", "请输入开始和结束日期"},
        // Blanks are a text that is no date, as on the report board.
        {"2024-01-01", " ", "请输入正确的结束日期"},
        {"2024-13-01", "2024-06-15", "请输入正确的结束日期"},
        {"2024-01-01", "2024-02-30", "请输入正确的结束日期"},
    };
    // Also the two exports without a period check the dates first.
    for (const char* button : {"Button9", "Button7", "Button1"}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(button) + " " + k.bdate.toStdString() + ".." + k.edate.toStdString());
            messages.clear();
            win.edit("Bdate")->setText(k.bdate);
            win.edit("Edate")->setText(k.edate);
            win.click(button);
            // Exactly one message, the expected one, per attempt.
            EXPECT_EQ(messages.texts(), QStringList{k.message});
        }
    }
    // Validation failed on every click, so no path was ever asked for and no file exists.
    EXPECT_EQ(save.asked, 0);
    EXPECT_TRUE(save.files().isEmpty());
}

TEST(TfExcelMain, EveryButtonReadsItsViewAndAnEmptyPeriodWritesNothing)
{
    cs::test::TestDb db;
    cs::Clock::setToday(QDate(2024, 6, 15));
    cs::test::MessageScript messages;
    SaveAnswer save;
    ExcelWindow win;
    // An empty database: every one of the nine statements runs and finds nothing.
    for (const auto& e : TfExcelMain::kExports) {
        SCOPED_TRACE(e.button);
        messages.clear();
        win.click(e.button);
        // On an empty database each export reports no data for the period, as an information
        // message.
        EXPECT_EQ(messages.texts(), QStringList{"本时间段无数据可导出。"});
        ASSERT_EQ(messages.records().size(), 1u);
        EXPECT_EQ(messages.records().front().kind, cs::ui::MsgKind::Information);
        // The button caption is checked against the one kExports lists for it.
        EXPECT_EQ(cs::test::find<QPushButton>(win.w, e.button)->text(), QString::fromUtf8(e.caption));
    }
    EXPECT_EQ(save.asked, 0);
    EXPECT_TRUE(save.files().isEmpty());
}

// A clerk reads the headings of the sheets: every column has a Chinese one, the date the
// period filters on included, and every date is a date cell. Quantities read with the company's
// decimals, other fractions as amounts.
TEST(TfExcelMain, EveryExportHasChineseHeadings)
{
    cs::test::TestDb db;
    cs::Clock::setToday(QDate(2024, 6, 15));
    cs::test::MessageScript messages;
    // One row per table, all tied to customer C1 and inside the default period, so each export has
    // a first data row naming that customer; Digit 3 sets the quantity decimals.
    db.exec(R"(
        INSERT INTO sale_Company (Name, Digit) VALUES ('澄穗', 3);
        INSERT INTO sale_Sales (SalesID, Name) VALUES ('S', '张三');
        INSERT INTO sale_Customer (CustomerID, SalesID, Title) VALUES ('C1', 'S', '宁波海天管道有限公司');
        INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, RecordDate) VALUES ('K1', 'S', 'C1', '2024-03-01');
        INSERT INTO sale_ContractList (ContractID, Num, Price) VALUES ('K1', 2, 5);
        INSERT INTO sale_Consignment (ConsigID, SalesID, CustomerID, RecordDate) VALUES ('S1', 'S', 'C1', '2024-03-02');
        INSERT INTO sale_ConsignmentList (ConsigID, SalesID, CustomerID, ContractID, Num, Price, RecordDate)
            VALUES ('S1', 'S', 'C1', 'K1', 2, 5, '2024-03-02');
        INSERT INTO sale_Invoice (InvoiceID, SalesID, CustomerID, RecordDate) VALUES ('F1', 'S', 'C1', '2024-03-03');
        INSERT INTO sale_InvoiceList (InvoiceID, RecordDate, CustomerID, Name, Num, Price)
            VALUES ('F1', '2024-03-03', 'C1', 'x', 2, 5);
        INSERT INTO sale_Payment (UniqueCollection, SalesID, CustomerID, RecordDate, Amount) VALUES (1, 'S', 'C1', '2024-03-04', 10);
        INSERT INTO sale_FeeManager (SalesID, CustomerID, RecordDate, FeeFund, ScaleCompany) VALUES ('S', 'C1', '2024-03-05', 100, 60);
        INSERT INTO sale_TrafficList (ConsigID, SalesID, CustomerID, RecordDate, Fee) VALUES ('S1', 'S', 'C1', '2024-03-06', 20);
        INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendAmount, Arrearage) VALUES ('S', 'C1', 'S1', 10, 10);
    )");
    // A heading may hold only CJK ideographs and digits, so a raw field name fails.
    const QRegularExpression chinese(QStringLiteral("^[\\x{4e00}-\\x{9fff}0-9]+$"));
    ExcelWindow win;
    for (const auto& e : TfExcelMain::kExports) {
        SCOPED_TRACE(e.button);
        // A fresh SaveAnswer per export, so each workbook is read from its own file.
        SaveAnswer save;
        messages.clear();
        win.click(e.button);
        // The clerk is told where the workbook went.
        ASSERT_EQ(messages.records().size(), 1u) << messages.texts().join('|').toStdString();
        EXPECT_EQ(messages.records().front().kind, cs::ui::MsgKind::Information);
        // The information message names the saved path with native separators.
        EXPECT_EQ(messages.last(), QStringLiteral("已导出到电子表格文件：\n") + QDir::toNativeSeparators(save.path));
        const XlsxSheet s = XlsxSheet::read(save.path);
        ASSERT_TRUE(s.ok) << s.error.toStdString();
        QStringList headings, first;
        // Headings are read across row 0 up to the first empty cell; row 1 is read over the same
        // columns.
        for (int c = 0; s.has(0, c); ++c) {
            headings << s.text(0, c);
            first << s.text(1, c);
        }
        ASSERT_FALSE(headings.isEmpty());
        // removeDuplicates returns how many it dropped; 0 means every heading is distinct.
        EXPECT_EQ(QStringList(headings).removeDuplicates(), 0);
        for (const QString& h : headings)
            EXPECT_TRUE(chinese.match(h).hasMatch()) << h.toStdString();
        if (e.dateHeading) {
            const int col = int(headings.indexOf(QString::fromUtf8(e.dateHeading)));
            ASSERT_GE(col, 0) << headings.join(' ').toStdString();
            ASSERT_TRUE(s.has(1, col));
            EXPECT_TRUE(s.cell(1, col)->isDate()) << s.text(1, col).toStdString();
        }
        // Any heading ending in 日期 ("date") must also hold a date cell when its row-1 cell is
        // present.
        for (int c = 0; c < headings.size(); ++c)
            if (headings[c].endsWith(QStringLiteral("日期")) && s.has(1, c))
                EXPECT_TRUE(s.cell(1, c)->isDate()) << headings[c].toStdString();
        EXPECT_TRUE(first.contains("宁波海天管道有限公司")) << s.rowTexts(1).join(' ').toStdString();
        // Quantity headings come comma-separated; an export with none gives an empty list.
        const QStringList quantities = QString::fromUtf8(e.quantities).split(',', Qt::SkipEmptyParts);
        for (const QString& q : quantities)
            EXPECT_TRUE(headings.contains(q)) << "no quantity column " << q.toStdString();
        // Dates and text are skipped: quantities use three decimals from Digit, fractions use the
        // amount format, and whole numbers may use either the amount format or none.
        for (int c = 0; c < headings.size(); ++c) {
            const XlsxCell* cell = s.cell(1, c);
            if (!cell || cell->type != XlsxCell::Number || cell->isDate())
                continue;
            SCOPED_TRACE(headings[c].toStdString());
            if (quantities.contains(headings[c]))
                EXPECT_EQ(cell->numFormat, "#,##0.000");
            else if (cell->number() != std::floor(cell->number()))
                EXPECT_EQ(cell->numFormat, "#,###.00");
            else
                EXPECT_TRUE(cell->numFormat == "#,###.00" || cell->numFormat.isEmpty()) << cell->numFormat.toStdString();
        }
    }
}

// Opening balances transferred after shipments were entered: the receivables sheet lists them
// first, then the shipments in the order they were entered, as a customer's ledger does.
TEST(TfExcelMain, TheReceivablesSheetListsTheOpeningBalancesBeforeTheShipmentsEnteredEarlier)
{
    cs::test::TestDb db;
    cs::Clock::setToday(QDate(2024, 6, 15));
    cs::test::MessageScript messages;
    // Two shipments are entered first (C2 then C1), then each customer gets opening-balance fields
    // with a consignment ID of Init plus its customer ID.
    db.exec(R"(INSERT INTO sale_Customer (CustomerID, Title) VALUES ('C1', '华东机械'), ('C2', '宁波管道');
      INSERT INTO sale_ReckonCenter (CustomerID, ConsigID, SendDate, SendAmount, Arrearage) VALUES
        ('C2', 'X1', '2024-03-01', 100, 100), ('C1', 'X2', '2024-03-02', 200, 200);
      UPDATE sale_Customer SET ConsigID = 'Init' || CustomerID, SendDate = '2024-01-01', SendAmount = 50,
        InitArrearage = 50;)");
    // Called after the first two shipments exist and before X3 is inserted, so the opening rows
    // are entered between them.
    cs::masterdata::transferOpeningBalances();
    db.exec("INSERT INTO sale_ReckonCenter (CustomerID, ConsigID, SendDate, SendAmount, Arrearage) VALUES"
            " ('C1', 'X3', '2024-04-01', 300, 300)");
    ExcelWindow win;
    SaveAnswer save;
    // Button9 is the receivables export.
    win.click("Button9");
    const XlsxSheet s = XlsxSheet::read(save.path);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    // Column 4 must be the consignment number, and column 2 the customer ID, for the row strings
    // below.
    ASSERT_EQ(s.text(0, 4), "发货单号");
    QStringList rows;
    for (int r = 1; r <= s.lastRow(); ++r)
        rows << s.text(r, 2) + ' ' + s.text(r, 4);
    // Opening rows come first even though X1 and X2 were entered before them; the shipments then
    // follow in entry order, not grouped by customer.
    EXPECT_EQ(rows.join(" | ").toStdString(), "C1 InitC1 | C2 InitC2 | C2 X1 | C1 X2 | C1 X3");
}

TEST(TfExcelMain, DatedExportTakesBothEndDaysAndSavesWhereTheUserChose)
{
    cs::test::TestDb db;
    cs::Clock::setToday(QDate(2024, 6, 15));
    cs::test::MessageScript messages;
    // Contracts sit on the day before, the first day, the last day (2024 is a leap year) and the
    // day after the period 2024-02-01 to 2024-02-29.
    db.exec(R"(INSERT INTO sale_Customer (CustomerID, Title) VALUES ('C1', '华东机械');
      INSERT INTO sale_Contract (ContractID, CustomerID, Title, RecordDate) VALUES
        ('20240131-001', 'C1', 'before', '2024-01-31'),
        ('20240201-001', 'C1', 'first day', '2024-02-01'),
        ('20240229-001', 'C1', 'last day', '2024-02-29'),
        ('20240301-001', 'C1', 'after', '2024-03-01');
      INSERT INTO sale_ContractList (ContractID, UniqueOrderID, Name, Num, Price)
        VALUES ('20240201-001', 1, '齿轮', 2, 10.5);)");

    ExcelWindow win;
    win.edit("Bdate")->setText("2024-02-01");
    win.edit("Edate")->setText("2024-02-29");
    {
        // A cancelled save asks once and leaves no file.
        SaveAnswer cancel(true);
        win.click("Button1");
        EXPECT_EQ(cancel.asked, 1);
        EXPECT_TRUE(cancel.files().isEmpty());
    }
    SaveAnswer save;
    win.click("Button1");
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("已导出到电子表格文件：\n") + QDir::toNativeSeparators(save.path)});
    // The suggested file name carries the export's title and the period as entered.
    EXPECT_EQ(save.suggested, "合同订单基础数据 2024-02-01至2024-02-29.xlsx");
    const XlsxSheet s = XlsxSheet::read(save.path);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    EXPECT_EQ(s.text(0, 0), "合同号");
    EXPECT_EQ(s.text(0, 1), "合同日期");
    QStringList ids;
    for (int r = 1; r <= s.lastRow(); ++r)
        ids << s.text(r, 0);
    // Sorted because only which rows appear is under test, not their order.
    ids.sort();
    EXPECT_EQ(ids, QStringList({"20240201-001", "20240229-001"}));
    // The customer export ignores the period.
    win.edit("Bdate")->setText("2030-01-01");
    SaveAnswer customers;
    win.click("Button7");
    const XlsxSheet c = XlsxSheet::read(customers.path);
    EXPECT_EQ(c.text(1, 0), "C1");
    EXPECT_EQ(c.text(1, 1), "华东机械");
}

// A contract dated 17:45 on the end day counts, so the end day is taken whole; an end of
// 9999-12-31 must still work.
TEST(TfExcelMain, TheEndDayCountsWholeUpToTheLastDayOfYear9999)
{
    cs::test::TestDb db;
    cs::Clock::setToday(QDate(2024, 6, 15));
    cs::test::MessageScript messages;
    db.exec(R"(INSERT INTO sale_Customer (CustomerID, Title) VALUES ('C1', '华东机械');
      INSERT INTO sale_Contract (ContractID, CustomerID, Title, RecordDate) VALUES
        ('early', 'C1', 'before', '2024-01-31'),
        ('timed', 'C1', 'end day with a time', '2024-02-29 17:45'),
        ('far', 'C1', 'last day there is', '9999-12-31');)");
    struct Case {
        const char* edate;
        QStringList ids;
    } cases[] = {
        {"2024-02-29", {"timed"}},
        {"9999-12-31", {"far", "timed"}},
    };
    for (const Case& c : cases) {
        // A new window and SaveAnswer per case, so the date fields and file start fresh.
        ExcelWindow win;
        win.edit("Bdate")->setText("2024-02-01");
        win.edit("Edate")->setText(c.edate);
        SaveAnswer save;
        messages.clear();
        win.click("Button1");
        // Only the saved-to message is expected; an extra message would mean the date handling
        // failed.
        EXPECT_EQ(messages.records().size(), 1u) << c.edate << ": " << messages.last().toStdString();
        const XlsxSheet s = XlsxSheet::read(save.path);
        ASSERT_TRUE(s.ok) << c.edate << ": " << s.error.toStdString();
        QStringList ids;
        for (int r = 1; r <= s.lastRow(); ++r)
            ids << s.text(r, 0);
        ids.sort();
        EXPECT_EQ(ids, c.ids) << c.edate;
    }
}

// Both the exit button and the Escape key must close the window.
TEST(TfExcelMain, ExitAndEscapeClose)
{
    cs::test::TestDb db;
    {
        ExcelWindow win;
        win.click("BitBtn1");
        // Lets deferred deletion run, so fExcelMain is null only once the window is really gone.
        cs::test::settle();
        EXPECT_TRUE(fExcelMain.isNull());
    }
    {
        ExcelWindow win;
        // Escape is sent straight to the window rather than to a focused child.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(win.w, &esc);
        cs::test::settle();
        EXPECT_TRUE(fExcelMain.isNull());
    }
}

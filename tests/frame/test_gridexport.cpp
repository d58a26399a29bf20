#include "support/TestSupport.h"
#include "common/GridExport.h"
#include "platform/XlsxReader.h"
#include "platform/db/Dataset.h"
#include "platform/format/NumberFormat.h"
#include "platform/ui/DataControls.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

using cs::test::MessageScript;
using cs::test::TestDb;
using cs::test::XlsxCell;
using cs::test::XlsxSheet;

namespace {

// Collects the workbooks the export hands to the desktop, in a folder of the test's own.
struct ExportSink {
    QTemporaryDir dir;
    QStringList opened;
    ExportSink()
    {
        cs::frame::setGridExportFolder(dir.filePath("exports"));
        cs::frame::setWorkbookOpener([this](const QString& path) {
            opened << path;
            return true;
        });
    }
    ~ExportSink()
    {
        cs::frame::setGridExportFolder({});
        cs::frame::setWorkbookOpener({});
    }
    QStringList files() const
    {
        return QDir(dir.filePath("exports")).entryList(QDir::Files | QDir::Hidden);
    }
};

double serial(const QDate& d) { return QDate(1899, 12, 30).daysTo(d); }

struct Grid {
    cs::db::Dataset ds;
    cs::ui::DbGrid grid;
    Grid()
    {
        ds.setSql("SELECT ContractID, Title, RecordDate, Bail, PayExpress FROM sale_Contract ORDER BY UniqueID");
        ds.field("ContractID").label = QStringLiteral("合同编号");
        ds.field("Title").label = QStringLiteral("合同名称");
        ds.field("RecordDate").label = QStringLiteral("签订日期");
        ds.field("Bail").label = QStringLiteral("保证金");
        ds.field("PayExpress").label = QStringLiteral("付款方式");
        ds.field("Bail").displayFormat = "#,###.00";
        grid.setDataset(&ds);
    }
};

} // namespace

// One table of field kinds against the cells they become, with a row of NULLs beneath.
TEST(GridExport, FieldKindsAndNullsBecomeTheirCells)
{
    TestDb db;
    db.exec("INSERT INTO sale_Contract (ContractID, Title, RecordDate, Bail, PayExpress) "
            "VALUES ('HT001', '长期供货合同', '2024-03-05', 1234.5, 7);"
            "INSERT INTO sale_Contract (ContractID, Title, RecordDate, Bail, PayExpress) "
            "VALUES ('007', NULL, NULL, NULL, NULL);");
    Grid g;
    // A date-only value (a calculated field) and a date-and-time value.
    g.ds.addCalculated("Signed", QStringLiteral("签订日"), [](const cs::db::Dataset& d) {
        const QDate day = QDate::fromString(d.value("RecordDate").toString(), Qt::ISODate);
        return day.isValid() ? QVariant(day) : QVariant();
    });
    g.ds.addCalculated("Stamp", QStringLiteral("时间"), [](const cs::db::Dataset& d) {
        return d.value("ContractID").toString() == "HT001"
            ? QVariant(QDateTime(QDate(2024, 3, 5), QTime(8, 30))) : QVariant();
    });
    // A calculated column repeating a stored date as the database holds it.
    g.ds.addCalculated("Repeated", QStringLiteral("日期"), [](const cs::db::Dataset& d) { return d.value("RecordDate"); });
    g.ds.setVisibleFields({"ContractID", "Title", "RecordDate", "Bail", "PayExpress", "Signed", "Stamp", "Ghost", "Repeated"});
    g.ds.open();
    ExportSink sink;
    MessageScript msgs;

    const QString path = ExportGridToExcel(&g.grid);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(sink.opened, QStringList{path});
    // Opened or not, the clerk is told where the workbook is.
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("已导出到电子表格文件：\n") + QDir::toNativeSeparators(path)});
    EXPECT_EQ(msgs.records().front().kind, cs::ui::MsgKind::Information);
    const XlsxSheet s = XlsxSheet::read(path);
    ASSERT_TRUE(s.ok) << s.error.toStdString();

    EXPECT_EQ(s.rowTexts(0), QStringList({"0=合同编号", "1=合同名称", "2=签订日期", "3=保证金", "4=付款方式",
                                          "5=签订日", "6=时间", "7=Ghost", "8=日期"}));
    struct Case {
        const char* kind;
        int col;
        XlsxCell::Type type;   // of the full row
        QString value;         // text, or the number's digits
        bool date;
    } cases[] = {
        {"text", 0, XlsxCell::Text, "HT001", false},
        {"chinese text", 1, XlsxCell::Text, "长期供货合同", false},
        {"stored date (DATE column)", 2, XlsxCell::Number, QString::number(serial(QDate(2024, 3, 5))), true},
        {"floating point", 3, XlsxCell::Number, "1234.5", false},
        {"integer", 4, XlsxCell::Number, "7", false},
        {"date-only value", 5, XlsxCell::Number, QString::number(serial(QDate(2024, 3, 5))), true},
        // A date that carries a time of day is a date cell all the same, its time kept.
        {"date-and-time value", 6, XlsxCell::Number, {}, true},
        {"stored date without a declared type", 8, XlsxCell::Number, QString::number(serial(QDate(2024, 3, 5))), true},
    };
    for (const Case& c : cases) {
        const XlsxCell* cell = s.cell(1, c.col);
        ASSERT_NE(cell, nullptr) << c.kind;
        EXPECT_EQ(cell->type, c.type) << c.kind;
        if (!c.value.isEmpty())
            EXPECT_EQ(cell->value, c.value) << c.kind;
        EXPECT_EQ(cell->isDate(), c.date) << c.kind;
    }
    EXPECT_NEAR(s.cell(1, 6)->number(), serial(QDate(2024, 3, 5)) + 8.5 / 24, 1e-9);
    EXPECT_TRUE(s.cell(1, 6)->numFormat.contains("hh:mm")) << s.cell(1, 6)->numFormat.toStdString();
    // The NULL row: only the text key is written; NULLs stay empty as in the grid.
    EXPECT_EQ(s.rowTexts(2), QStringList{"0=007"});
    EXPECT_EQ(s.cell(2, 0)->type, XlsxCell::Text);
    EXPECT_FALSE(s.has(1, 7)) << "a column without a field stays empty";
    EXPECT_EQ(s.lastRow(), 2);
    EXPECT_EQ(g.ds.recNo(), 0) << "the grid stays on the row it was on";
}

// Every number cell takes its grid column's format, so the workbook reads as the grid: the
// figure the grid shows is the figure the cell's format shows of the number it holds.
TEST(GridExport, NumbersReadAsTheGridShowsThem)
{
    TestDb db;
    db.exec("INSERT INTO sale_Contract (ContractID, Bail, PayExpress, Discount) VALUES ('HT001', 7900.2, 7, 1234.5678);"
            "INSERT INTO sale_Contract (ContractID, Bail, PayExpress, Discount) VALUES ('HT002', 0, 0, 0.4);");
    Grid g;
    g.ds.setSql("SELECT ContractID, Bail, PayExpress, Discount FROM sale_Contract ORDER BY UniqueID");
    g.ds.field("Discount").label = QStringLiteral("折扣率");
    g.ds.field("Discount").displayFormat = "#,##0.000";   // a quantity pattern of three places
    g.ds.addCalculated("Rate", QStringLiteral("比率"), [](const cs::db::Dataset& d) { return d.value("Discount"); })
        .displayFormat = "##";
    g.ds.setVisibleFields({"ContractID", "Bail", "PayExpress", "Discount", "Rate"});
    g.ds.open();
    ExportSink sink;
    MessageScript msgs;
    const XlsxSheet s = XlsxSheet::read(ExportGridToExcel(&g.grid));
    ASSERT_TRUE(s.ok) << s.error.toStdString();

    const struct {
        const char* field;
        QString format;     // the spreadsheet's format of the column
        QStringList shown;  // what the grid shows, row by row
    } cases[] = {
        {"Bail", "#,###.00", {"7,900.20", ".00"}},
        {"Discount", "#,##0.000", {"1,234.568", "0.400"}},
        {"Rate", "#", {"1235", ""}},
        {"PayExpress", "", {"7", "0"}},   // no format: whole numbers as the grid shows them
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const int col = g.ds.columnOfField(c.field);
        ASSERT_GE(col, 0);
        for (int r = 0; r < 2; ++r) {
            const XlsxCell* cell = s.cell(r + 1, col);
            ASSERT_NE(cell, nullptr) << r;
            EXPECT_EQ(cell->type, XlsxCell::Number);
            EXPECT_EQ(cell->numFormat, c.format);
            const QString grid = g.ds.data(g.ds.index(r, col), Qt::DisplayRole).toString();
            EXPECT_EQ(grid, c.shown[r]);
            const cs::db::Field* f = g.ds.findField(c.field);
            const QString pattern = f ? f->displayFormat : QString();
            EXPECT_EQ(cs::fmt::sheetNumberFormat(pattern), c.format.isEmpty() ? "General" : c.format);
            // The number held reads as the grid's figure.
            EXPECT_EQ(pattern.isEmpty() ? QString::number(cell->number(), 'g', 15)
                                        : cs::fmt::formatFloat(pattern, cell->number()),
                      grid);
        }
    }
}

// The grid and the query exports type cells by one rule: the same columns give the same cells.
TEST(GridExport, TypesCellsLikeTheQueryExport)
{
    TestDb db;
    db.exec("INSERT INTO sale_Customer (CustomerID, Title) VALUES ('C1', '华东机械');"
            "INSERT INTO sale_Payment (UniqueCollection, CustomerID, RecordDate, Amount, Backup) "
            "VALUES (5, 'C1', '2024-02-29', 880.25, '电汇')");
    cs::db::Dataset ds;
    ds.setSql("SELECT * FROM View_ExcelPayment");
    cs::ui::DbGrid grid;
    grid.setDataset(&ds);
    ds.open();
    ExportSink sink;
    MessageScript msgs;
    const XlsxSheet s = XlsxSheet::read(ExportGridToExcel(&grid));
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    struct Case {
        const char* field;
        XlsxCell::Type type;
        bool date;
    } cases[] = {
        {"到帐序号", XlsxCell::Number, false},   // an integer column
        {"RecordDate", XlsxCell::Number, true},
        {"客户名称", XlsxCell::Text, false},     // an expression giving text
        {"到帐金额", XlsxCell::Number, false},
        {"备注", XlsxCell::Text, false},
        {"已冲减金额", XlsxCell::Number, false}, // an expression giving a number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const int col = ds.columnOfField(c.field);
        ASSERT_GE(col, 0);
        const XlsxCell* cell = s.cell(1, col);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->type, c.type);
        EXPECT_EQ(cell->isDate(), c.date);
    }
    EXPECT_EQ(s.cell(1, ds.columnOfField("RecordDate"))->number(), serial(QDate(2024, 2, 29)));
}

TEST(GridExport, SheetTakesTheGridFontAndSizesColumns)
{
    TestDb db;
    db.exec("INSERT INTO sale_Contract (ContractID, Title, Bail) VALUES ('HT001', '一个很长很长很长很长的合同名称', 5)");
    Grid g;
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(10);
    f.setBold(true);
    f.setItalic(true);
    g.grid.setFont(f);
    g.ds.open();
    ExportSink sink;
    MessageScript msgs;
    const XlsxSheet s = XlsxSheet::read(ExportGridToExcel(&g.grid));
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    for (const auto& [key, cell] : s.cells) {
        EXPECT_EQ(cell.fontName, QStringLiteral("宋体"));
        EXPECT_DOUBLE_EQ(cell.fontSize, 10);
        EXPECT_TRUE(cell.bold);
        EXPECT_TRUE(cell.italic);
        EXPECT_FALSE(cell.underline);
        EXPECT_FALSE(cell.strike);
    }
    // The long title column is wider than the short key column.
    ASSERT_TRUE(s.widths.contains(0) && s.widths.contains(1));
    EXPECT_GT(s.widths[1], s.widths[0]);
}

TEST(GridExport, EmptyClosedAndUnwritable)
{
    TestDb db;
    MessageScript msgs;
    {
        // An empty dataset: the title row only, opened for the user.
        Grid g;
        g.ds.open();
        ExportSink sink;
        const QString path = ExportGridToExcel(&g.grid);
        ASSERT_EQ(sink.opened, QStringList{path});
        const XlsxSheet s = XlsxSheet::read(path);
        ASSERT_TRUE(s.ok);
        EXPECT_EQ(s.lastRow(), 0);
        EXPECT_EQ(s.text(0, 3), QStringLiteral("保证金"));
    }
    {
        // A dataset that is not open: nothing written, nothing opened, nothing said.
        Grid g;
        ExportSink sink;
        EXPECT_TRUE(ExportGridToExcel(&g.grid).isEmpty());
        EXPECT_TRUE(sink.opened.isEmpty());
        EXPECT_TRUE(sink.files().isEmpty());
        EXPECT_TRUE(ExportGridToExcel(nullptr).isEmpty());
    }
    {
        // Two exports never share a file.
        Grid g;
        g.ds.open();
        ExportSink sink;
        const QString a = ExportGridToExcel(&g.grid), b = ExportGridToExcel(&g.grid);
        EXPECT_NE(a, b);
        EXPECT_EQ(sink.files().size(), 2);
        EXPECT_TRUE(a.endsWith(".xlsx"));
    }
    // Each written workbook is said once; nothing is said of a dataset that is not open.
    EXPECT_EQ(msgs.records().size(), 3u);
    for (const auto& r : msgs.records())
        EXPECT_EQ(r.kind, cs::ui::MsgKind::Information);
    msgs.clear();
    {
        // The clerk's workbooks are kept in the documents folder, never in a temporary place.
        cs::frame::setGridExportFolder({});
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        EXPECT_EQ(cs::frame::gridExportFolder(), QDir(docs).filePath("Chengsui"));
        EXPECT_FALSE(cs::frame::gridExportFolder().startsWith(QDir::tempPath()));
    }
    {
        // An export folder that cannot be made: an error box, nothing opened.
        Grid g;
        g.ds.open();
        ExportSink sink;
        QFile blocker(sink.dir.filePath("file"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        cs::frame::setGridExportFolder(sink.dir.filePath("file/exports"));
        EXPECT_TRUE(ExportGridToExcel(&g.grid).isEmpty());
        EXPECT_TRUE(sink.opened.isEmpty());
        ASSERT_EQ(msgs.records().size(), 1u);
        EXPECT_EQ(msgs.records()[0].kind, cs::ui::MsgKind::Critical);
    }
    msgs.clear();
    {
        // No program to open the workbook with: the export worked, and the clerk is told where
        // the file is, with a note that nothing here opens it.
        Grid g;
        g.ds.open();
        ExportSink sink;
        cs::frame::setWorkbookOpener([](const QString&) { return false; });
        const QString path = ExportGridToExcel(&g.grid);
        EXPECT_TRUE(QFile::exists(path));
        ASSERT_EQ(msgs.records().size(), 1u);
        EXPECT_EQ(msgs.records()[0].kind, cs::ui::MsgKind::Information);
        EXPECT_EQ(msgs.last(), QStringLiteral("已导出到电子表格文件：\n") + QDir::toNativeSeparators(path)
                                   + QStringLiteral("\n\n本机没有能打开它的电子表格程序。"));
    }
}

#include "support/TestSupport.h"
#include "common/GridPage.h"
#include "common/GridPrinter.h"
#include "platform/db/Dataset.h"
#include "platform/report/Render.h"
#include "platform/report/WindowImage.h"
#include "platform/ui/DataControls.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>

using cs::test::find;
using cs::test::ModalScript;
using cs::test::TestDb;

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct PdfWord {
    QString text;
    int page;
    double yMin, yMax;
    double xMin = 0, xMax = 0;
};

// What a person holding the printout would check: pages, their size and the words on them.
struct Pdf {
    QString path;
    int pages() const
    {
        const auto m = QRegularExpression(R"(Pages:\s+(\d+))").match(run("pdfinfo", {path}));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    QSizeF pageSize() const
    {
        const auto m = QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+))").match(run("pdfinfo", {path}));
        return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
    }
    // Text of one page (1-based), or of all pages (0), with words joined by blanks.
    QString text(int page = 0) const
    {
        QStringList args;
        if (page > 0)
            args << "-f" << QString::number(page) << "-l" << QString::number(page);
        return run("pdftotext", args << "-layout" << path << "-").simplified();
    }
    std::vector<PdfWord> words() const
    {
        std::vector<PdfWord> out;
        const QString html = run("pdftotext", {"-bbox", path, "-"});
        static const QRegularExpression re(
            R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
        int page = 0;
        for (auto it = re.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            if (m.captured(0).startsWith("<page")) {
                ++page;
                continue;
            }
            out.push_back({m.captured(5), page, m.captured(2).toDouble(), m.captured(4).toDouble(),
                           m.captured(1).toDouble(), m.captured(3).toDouble()});
        }
        return out;
    }
};

// A PDF printer on A4 paper with no printer margins of its own, so the grid's margins are the
// distances from the paper's edges.
struct PdfPrinter {
    QTemporaryDir dir;
    QPrinter printer{QPrinter::HighResolution};
    Pdf pdf;
    PdfPrinter()
    {
        pdf.path = dir.filePath("grid.pdf");
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf.path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        printer.setPageOrientation(QPageLayout::Portrait);
    }
    bool printed() const { return QFile::exists(pdf.path); }
};

// Contracts with a text, a date, an amount (NULL on the third) and an integer column.
void addContracts(const TestDb& db, int count)
{
    db.exec("DELETE FROM sale_Contract");
    for (int i = 1; i <= count; ++i) {
        const QString bail = i == 3 ? "NULL" : i == 2 ? "0" : QString::number(i * 1000.5, 'f', 2);
        db.exec(QStringLiteral("INSERT INTO sale_Contract (ContractID, Title, RecordDate, Bail, PayExpress) "
                               "VALUES ('HT%1', '合同%1', '2024-03-%2', %3, %4)")
                    .arg(i, 4, 10, QChar('0'))
                    .arg(1 + i % 28, 2, 10, QChar('0'))
                    .arg(bail)
                    .arg(i % 3));
    }
}

struct GridFixture {
    cs::db::Dataset ds;
    cs::ui::DbGrid grid;
    explicit GridFixture(const QList<int>& widths = {80, 120, 80, 90, 60})
    {
        ds.setSql("SELECT ContractID, Title, RecordDate, Bail, PayExpress FROM sale_Contract ORDER BY ContractID");
        ds.field("ContractID").label = QStringLiteral("合同编号");
        ds.field("Title").label = QStringLiteral("合同名称");
        ds.field("RecordDate").label = QStringLiteral("签订日期");
        ds.field("Bail").label = QStringLiteral("保证金");
        ds.field("PayExpress").label = QStringLiteral("付款方式");
        grid.setDataset(&ds);
        ds.open();
        for (int c = 0; c < widths.size(); ++c)
            grid.setColumnWidth(c, widths[c]);
    }
};

// Prints the grid as the query windows' print buttons do.
void print(TDBGridPrinter& printer, GridFixture& g, const QString& title, bool setup = false)
{
    printer.SetUp(title, &g.grid, setup);
    printer.Print();
}

} // namespace

TEST(GridPrinter, PageCountCases)
{
    struct Case { int records, firstRows, laterRows, pages; } cases[] = {
        {-1, 40, 45, 1},   // no open dataset: the title page
        {0, 40, 45, 1},
        {1, 40, 45, 1},
        {40, 40, 45, 1},
        {41, 40, 45, 2},
        {85, 40, 45, 2},
        {86, 40, 45, 3},
        {130, 40, 45, 3},
        {131, 40, 45, 4},
        {5, 0, 45, 2},     // a first page with no room still carries a row
        {5, 1, 0, 5},      // later pages with no room: one row each, never a division by zero
        {5, 1, -3, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountPages(c.records, c.firstRows, c.laterRows), c.pages)
            << c.records << " records, " << c.firstRows << "/" << c.laterRows << " rows";

    struct Fit { int available, rowHeight, rows; } fits[] = {
        {400, 20, 20}, {419, 20, 20}, {420, 20, 21}, {19, 20, 1}, {-50, 20, 1},
    };
    for (const Fit& f : fits)
        EXPECT_EQ(RowsThatFit(f.available, f.rowHeight), f.rows) << f.available << "/" << f.rowHeight;
    // A row height of 0 puts every record on the first page.
    EXPECT_EQ(CountPages(100000, RowsThatFit(400, 0), RowsThatFit(500, 0)), 1);
}

TEST(GridPrinter, AnnouncedPagesArePrintedAndNoRowCrossesTheBottomMargin)
{
    TestDb db;
    addContracts(db, 100);
    GridFixture g;
    PdfPrinter out;
    TDBGridPrinter printer(&out.printer);
    print(printer, g, QStringLiteral("每日信息查询报表"));

    ASSERT_TRUE(out.printed());
    EXPECT_EQ(printer.RecordCount, 100);
    EXPECT_GE(printer.PageCount, 3);
    EXPECT_EQ(printer.PrintedPages, printer.PageCount);
    EXPECT_EQ(out.pdf.pages(), printer.PageCount);
    EXPECT_FALSE(printer.Landscape);
    EXPECT_EQ(printer.PrintedColumns, 5);

    const int n = printer.PageCount;
    for (int p = 1; p <= n; ++p) {
        const QString text = out.pdf.text(p);
        EXPECT_TRUE(text.contains(QStringLiteral("第%1页 共%2页").arg(p).arg(n))) << p;
        EXPECT_TRUE(text.contains(QStringLiteral("序号"))) << p;
        EXPECT_TRUE(text.contains(QStringLiteral("合同编号"))) << p;
        EXPECT_EQ(text.contains(QStringLiteral("每日信息查询报表")), p == 1) << p;
    }
    const QString all = out.pdf.text();
    EXPECT_TRUE(all.contains("HT0001")) << "first record";
    EXPECT_TRUE(all.contains("HT0100")) << "last record";
    EXPECT_TRUE(all.contains("1,000.50"));   // amounts in "#,###.00"
    EXPECT_TRUE(all.contains("100,050.00"));
    EXPECT_TRUE(all.contains(".00"));        // the zero amount
    EXPECT_TRUE(all.contains("2024-03-02"));

    // The bottom margin is 56 screen pixels at 96 per inch: 42 points above the paper's edge.
    const double limit = out.pdf.pageSize().height() - 42.0;
    int serials = 0;
    for (const PdfWord& w : out.pdf.words()) {
        EXPECT_LE(w.yMax, limit + 0.5) << w.text.toStdString() << " on page " << w.page;
        bool isSerial = false;
        w.text.toInt(&isSerial);
        serials += isSerial ? 1 : 0;
    }
    EXPECT_GE(serials, 100);

    // The grid stays on the row it was on.
    EXPECT_EQ(g.ds.recNo(), 0);
}

TEST(GridPrinter, ThePdfsTextIsTheGridsTextCodePointForCodePoint)
{
    TestDb db;
    db.exec("INSERT INTO sale_Contract (ContractID, Title, RecordDate, Bail, PayExpress) "
            "VALUES ('Z41H-16C', '闸阀DN50日页门工金', '2024-03-05', 1234.5, 1)");
    // A text stored with a line break prints whole on its one line.
    db.exec("INSERT INTO sale_Contract (ContractID, Title, RecordDate, Bail, PayExpress) "
            "VALUES ('Z41H-17C', '上行' || char(10) || '下行', '2024-03-06', 1, 1)");
    GridFixture g;
    PdfPrinter out;
    TDBGridPrinter printer(&out.printer);
    print(printer, g, QStringLiteral("每日信息查询报表"));
    ASSERT_TRUE(out.printed());
    // Read as it is, without folding radical forms into the characters they look like.
    const QString text = cs::test::pdfText(out.pdf.path);
    for (const char* s : {"每日信息查询报表", "第1页 共1页", "序号", "合同编号", "合同名称", "Z41H-16C",
                          "闸阀DN50日页门工金", "2024-03-05", "1,234.50", "上行 下行"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
}

// Each cell's text keeps clear of its box: an amount right-aligned in its column and the date
// left-aligned in the next read as two values on paper and in the PDF's text, and no text of a row
// touches the lines left and right of it. The grid has a font of its own, so the column edges are
// known whatever font the test program runs in.
TEST(GridPrinter, CellTextsKeepAnInnerMarginToTheirBoxes)
{
    TestDb db;
    db.exec("INSERT INTO sale_Contract (ContractID, Title, RecordDate, Bail, PayExpress) "
            "VALUES ('HT0001', 'Z41H-16C', '2027-02-15', 11286, 1)");
    QFont font(QStringLiteral("WenQuanYi Zen Hei"));
    font.setPixelSize(13);
    cs::db::Dataset ds;
    ds.setSql("SELECT ContractID, Bail, RecordDate, Title FROM sale_Contract");
    ds.field("Bail").displayFormat = QStringLiteral("#,###.00");   // as the query windows show amounts
    cs::ui::DbGrid grid;
    grid.setFont(font);
    grid.setDataset(&ds);
    ds.open();
    PdfPrinter out;
    TDBGridPrinter printer(&out.printer);
    printer.SetUp(QStringLiteral("应收帐款查询报表"), &grid, false);
    printer.Print();
    ASSERT_TRUE(out.printed());
    ASSERT_EQ(printer.PrintedColumns, 4);

    // The edges of the printed columns in points, as the printer rounds them to its dots: the
    // left margin (56 screen pixels), the serial column (three font heights), then the grid's.
    const double scale = out.printer.logicalDpiX() / screenPixelsPerInch();
    const double toPoints = 72.0 / out.printer.resolution();
    auto dots = [&](int px) { return double(std::lround(px * scale)); };
    std::vector<double> edges{dots(56)};
    edges.push_back(edges.back() + dots(3 * 13));
    for (int c = 0; c < 4; ++c)
        edges.push_back(edges.back() + dots(grid.contentWidth(c)));
    for (double& e : edges)
        e *= toPoints;

    const double margin = 0.5 * 72 / 25.4;   // half a millimetre, in points
    const QStringList row{"1", "HT0001", "11,286.00", "2027-02-15", "Z41H-16C"};
    QStringList found;
    for (const PdfWord& w : out.pdf.words()) {
        const int cell = int(row.indexOf(w.text));
        if (cell < 0)
            continue;
        found << w.text;
        EXPECT_GE(w.xMin, edges[size_t(cell)] + margin)
            << w.text.toStdString() << " at " << w.xMin << ".." << w.xMax << " pt, its box from " << edges[size_t(cell)];
        EXPECT_LE(w.xMax, edges[size_t(cell) + 1] - margin)
            << w.text.toStdString() << " at " << w.xMin << ".." << w.xMax << " pt, its box to " << edges[size_t(cell) + 1];
    }
    // Every value came back as a word of its own: none ran into its neighbour.
    EXPECT_EQ(found, row);
}

TEST(GridPrinter, EmptyOrClosedDatasetPrintsTheTitleOnly)
{
    TestDb db;
    for (bool closed : {false, true}) {
        GridFixture g;
        if (closed)
            g.ds.close();
        PdfPrinter out;
        TDBGridPrinter printer(&out.printer);
        print(printer, g, QStringLiteral("应收帐款查询报表"));
        ASSERT_TRUE(out.printed()) << closed;
        EXPECT_EQ(printer.RecordCount, closed ? -1 : 0);
        EXPECT_EQ(printer.PageCount, 1);
        EXPECT_EQ(out.pdf.pages(), 1);
        EXPECT_EQ(out.pdf.text(), QStringLiteral("应收帐款查询报表")) << closed;
    }
}

TEST(GridPrinter, WideTablesTurnTheTableOrCutColumnsAndTheOrientationIsPutBack)
{
    TestDb db;
    addContracts(db, 3);
    struct Case {
        const char* name;
        QList<int> widths;
        bool landscape;
        int columns;
        const char* lastTitle;   // the rightmost title printed
        const char* cutTitle;    // the first title left off, if any
    } cases[] = {
        {"fits portrait", {80, 120, 80, 90, 60}, false, 5, "付款方式", nullptr},
        {"needs landscape", {200, 200, 200, 200, 60}, true, 5, "付款方式", nullptr},
        {"wider than landscape", {300, 300, 300, 300, 60}, true, 3, "签订日期", "保证金"},
        {"first column too wide", {1200, 80, 80, 80, 80}, true, 0, "序号", "合同编号"},
    };
    for (const Case& c : cases) {
        GridFixture g(c.widths);
        PdfPrinter out;
        TDBGridPrinter printer(&out.printer);
        print(printer, g, QStringLiteral("合同余量查询报表"));
        ASSERT_TRUE(out.printed()) << c.name;
        EXPECT_EQ(printer.Landscape, c.landscape) << c.name;
        EXPECT_EQ(printer.PrintedColumns, c.columns) << c.name;
        const QSizeF size = out.pdf.pageSize();
        EXPECT_EQ(size.width() > size.height(), c.landscape) << c.name;
        const QString text = out.pdf.text();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.lastTitle))) << c.name;
        if (c.cutTitle)
            EXPECT_FALSE(text.contains(QString::fromUtf8(c.cutTitle))) << c.name;
        EXPECT_TRUE(text.contains("2")) << c.name;   // serial numbers are always there
        EXPECT_EQ(out.printer.pageLayout().orientation(), QPageLayout::Portrait) << c.name;
    }
}

TEST(GridPrinter, NothingHappensWithoutPrinterOrGrid)
{
    TestDb db;
    addContracts(db, 3);
    GridFixture g;
    {
        // A PDF target without a file is what Qt gives when the system has no printer.
        QPrinter none(QPrinter::HighResolution);
        none.setOutputFormat(QPrinter::PdfFormat);
        TDBGridPrinter printer(&none);
        print(printer, g, "x");
        EXPECT_EQ(printer.PrintedPages, 0);
    }
    {
        PdfPrinter out;
        TDBGridPrinter printer(&out.printer);
        printer.SetUp("x", nullptr, false);
        printer.Print();
        EXPECT_FALSE(out.printed());
    }
    EXPECT_EQ(g.ds.recNo(), 0);   // the dataset was not walked
}

TEST(GridPrinter, MarginDialogSetsMarginsOrCancelsThePrint)
{
    TestDb db;
    addContracts(db, 30);
    {
        // Cancel: no print at all, and the orientation is put back all the same.
        GridFixture g({300, 300, 300, 300, 60});
        PdfPrinter out;
        ModalScript modal;
        modal.then([](QDialog* d) { find<QPushButton>(d, "BitBtn2")->click(); });
        TDBGridPrinter printer(&out.printer);
        print(printer, g, "t", true);
        EXPECT_EQ(modal.shown(), QStringList{"Frm_GridPage"});
        EXPECT_FALSE(out.printed());
        EXPECT_EQ(out.printer.pageLayout().orientation(), QPageLayout::Portrait);
    }
    // Without the dialog the 30 contracts take one portrait page.
    GridFixture g;
    PdfPrinter plain;
    TDBGridPrinter first(&plain.printer);
    print(first, g, "t");
    EXPECT_EQ(first.PageCount, 1);

    // A top margin of 20 cm, typed in centimetres, leaves room for fewer rows on each page.
    PdfPrinter out;
    ModalScript modal;
    modal.then([](QDialog* d) {
        auto* unit = find<QComboBox>(d, "ComboBox_Measurement");
        EXPECT_EQ(unit->currentText(), QStringLiteral("像素"));
        EXPECT_EQ(find<QLineEdit>(d, "Edit_MarTop")->text(), "56");
        unit->setCurrentIndex(0);
        EXPECT_EQ(find<QLineEdit>(d, "Edit_MarTop")->text(), "1.48");   // 56 px at 96 per inch
        auto* top = find<QLineEdit>(d, "Edit_MarTop");
        top->setText("20");
        emit top->editingFinished();
        find<QPushButton>(d, "BitBtn1")->click();
    });
    TDBGridPrinter printer(&out.printer);
    print(printer, g, "t", true);
    ASSERT_TRUE(out.printed());
    EXPECT_GT(printer.PageCount, 1);
    EXPECT_EQ(out.pdf.pages(), printer.PageCount);
    // The first row now starts below 20 cm (567 points) from the top.
    for (const PdfWord& w : out.pdf.words())
        if (w.page == 1 && w.text == "HT0001")
            EXPECT_GT(w.yMin, 567.0);
}

TEST(GridPrinter, MarginDialogConvertsUnitsAndRefusesBadInput)
{
    TFrm_GridPage dlg;
    dlg.SetValues(1, {"A", "B"}, 1, 56, 38, 38, 96.4);
    auto* unit = find<QComboBox>(&dlg, "ComboBox_Measurement");
    auto* top = find<QLineEdit>(&dlg, "Edit_MarTop");
    auto* left = find<QLineEdit>(&dlg, "Edit_MarLeft");
    auto* bottom = find<QLineEdit>(&dlg, "Edit_MarginBottom");
    EXPECT_EQ(QStringList({unit->itemText(0), unit->itemText(1)}), QStringList({"厘米", "像素"}));
    EXPECT_EQ(bottom->text(), "96");
    EXPECT_EQ(dlg.Printers(), QStringList({"A", "B"}));
    EXPECT_EQ(dlg.PrinterIndex(), 1);

    unit->setCurrentIndex(0);
    EXPECT_EQ(dlg.UnitIndex(), 0);
    EXPECT_EQ(top->text(), "1.48");
    EXPECT_EQ(left->text(), "1.01");
    EXPECT_EQ(bottom->text(), "2.54");   // the rounded 96 px

    for (const char* bad : {"abc", "", "-1", "1e9", "99999"}) {
        top->setText(bad);
        emit top->editingFinished();
        EXPECT_EQ(top->text(), "1.48") << bad;
    }
    top->setText("3");
    emit top->editingFinished();
    EXPECT_DOUBLE_EQ(dlg.MarginTop(), 3.0);

    // "确定" hands the margins back in pixels.
    find<QPushButton>(&dlg, "BitBtn1")->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.UnitIndex(), 1);
    EXPECT_DOUBLE_EQ(dlg.MarginTop(), 113.0);   // 3 cm at 96 per inch
    EXPECT_DOUBLE_EQ(dlg.MarginBottom(), 96.0);
    EXPECT_EQ(top->text(), "113");
}

TEST(GridPrinter, MarginsInTheCurrentUnit)
{
    TDBGridPrinter printer;
    EXPECT_DOUBLE_EQ(printer.GetMarginTop(), 56);
    printer.SetMarginLeft(40.6);
    EXPECT_DOUBLE_EQ(printer.GetMarginLeft(), 41);
    printer.UnitIndex = 0;
    printer.SetMarginRight(2.54);
    printer.UnitIndex = 1;
    EXPECT_DOUBLE_EQ(printer.GetMarginRight(), 96);
    EXPECT_EQ(CmToPixels(2.54), 96);
    EXPECT_NEAR(PixelsToCm(96), 2.54, 1e-6);
}

// The chart windows print a picture of themselves on the program's printer; a grid printed on it
// afterwards still carries its title, in its drawing and in the PDF's text.
TEST(GridPrinter, AGridPrintedAfterAWindowsPictureKeepsItsTitle)
{
    TestDb db;
    addContracts(db, 3);
    GridFixture g;
    QTemporaryDir dir;
    QPrinter& shared = cs::report::sharedPrinter();
    shared.setOutputFormat(QPrinter::PdfFormat);
    shared.setOutputFileName(dir.filePath("picture.pdf"));
    QWidget window;
    window.resize(300, 200);
    ASSERT_TRUE(cs::report::printWindowImage(&window));
    const QString gridPdf = dir.filePath("grid.pdf");
    shared.setOutputFileName(gridPdf);
    TDBGridPrinter printer(&shared);
    print(printer, g, QStringLiteral("每日信息查询报表"));
    ASSERT_TRUE(QFile::exists(gridPdf));
    const QString text = cs::test::pdfText(gridPdf);
    EXPECT_TRUE(text.contains(QStringLiteral("每日信息查询报表"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("合同编号"))) << text.toStdString();
    shared.setOutputFileName(QString());
}

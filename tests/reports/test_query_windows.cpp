#include "support/TestSupport.h"
#include "platform/XlsxReader.h"
#include "common/GridExport.h"
#include "common/SalesmanCode.h"
#include "platform/db/Clock.h"
#include "platform/db/Dataset.h"
#include "platform/format/NumberFormat.h"
#include "platform/report/Render.h"
#include "platform/ui/DataControls.h"
#include "reports/TQArrageList.h"
#include "reports/TQDailyInfo.h"

#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>
#include <functional>
#include <memory>
#include <utility>

using namespace cs::reports;
using cs::test::StatementLog;
using cs::db::Dataset;
using cs::test::find;
using cs::test::MessageScript;
using cs::test::ModalScript;
using cs::test::TestDb;
using cs::test::XlsxCell;
using cs::test::XlsxSheet;

namespace {

Dataset* listOf(QWidget* w, const char* grid) { return find<cs::ui::DbGrid>(w, grid)->dataset(); }
QString box(QWidget* w, const char* name) { return find<QLineEdit>(w, name)->text(); }

// One column of a dataset as the grid shows it, every row.
QStringList column(Dataset* ds, const char* field)
{
    QStringList out;
    const int col = ds->columnOfField(field);
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->data(ds->index(r, col), Qt::DisplayRole).toString();
    return out;
}

// Exports land in a folder of the test; nothing is launched; what the export says is recorded.
struct ExportSink {
    QTemporaryDir dir;
    MessageScript said;
    ExportSink()
    {
        cs::frame::setGridExportFolder(dir.filePath("exports"));
        cs::frame::setWorkbookOpener([](const QString&) { return true; });
    }
    ~ExportSink()
    {
        cs::frame::setGridExportFolder({});
        cs::frame::setWorkbookOpener({});
    }
    // The one workbook written so far.
    XlsxSheet sheet() const
    {
        const QStringList files = QDir(dir.filePath("exports")).entryList({"*.xlsx"}, QDir::Files);
        return files.size() == 1 ? XlsxSheet::read(dir.filePath("exports/" + files.first())) : XlsxSheet();
    }
};

// Prints go to a PDF file of the test.
struct PdfSink {
    QTemporaryDir dir;
    QString path = dir.filePath("grid.pdf");
    PdfSink()
    {
        cs::report::sharedPrinter().setOutputFormat(QPrinter::PdfFormat);
        cs::report::sharedPrinter().setOutputFileName(path);
    }
    ~PdfSink() { cs::report::sharedPrinter().setOutputFileName(QString()); }
    bool printed() const { return QFileInfo(path).size() > 0; }
    // The words of the print with their boxes, in the order pdftotext reads them.
    struct Word {
        QString text;
        double xMin, yMin, xMax, yMax;
    };
    std::vector<Word> words() const
    {
        QProcess p;
        p.start("pdftotext", {"-bbox", path, "-"});
        p.waitForFinished(30000);
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        static const QRegularExpression re(
            R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
        std::vector<Word> out;
        for (auto it = re.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            out.push_back({m.captured(5).normalized(QString::NormalizationForm_KC), m.captured(1).toDouble(),
                           m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble()});
        }
        return out;
    }
    QString text() const
    {
        QProcess p;
        p.start("pdftotext", {"-layout", path, "-"});
        p.waitForFinished(30000);
        // The CJK font shares glyphs with radical forms (⽇ for 日): compare normalised text.
        return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC).simplified();
    }
};

// Something ran now, and none of it ran before: a page read now was not read then.
void expectReadNowNotBefore(const QStringList& now, const QStringList& before)
{
    EXPECT_FALSE(now.isEmpty()) << "nothing read";
    for (const QString& sql : now)
        EXPECT_FALSE(before.contains(sql)) << "read before: " << sql.toStdString();
}

void seedPeople(const TestDb& db)
{
    db.exec("INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', '张三'), ('S2', '李四');"
            "INSERT INTO sale_Customer (CustomerID, SalesID, Title) VALUES ('C1', 'S1', '甲公司'), ('C2', 'S2', '乙公司'),"
            " ('C3', 'S9', '丙公司');"
            "INSERT INTO sale_FeeType (FeeID, Name) VALUES ('F1', '差旅费');");
}

// Movements on both ends of June 2024, the days around it, and rows the pages leave out.
void seedDay(const TestDb& db)
{
    seedPeople(db);
    db.exec(
        "INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, RecordDate) VALUES"
        " ('K1', 'S1', 'C1', '2024-06-01'), ('K2', 'S2', 'C2', '2024-06-30'), ('K0', 'S1', 'C1', '2024-05-31'),"
        " ('K9', 'S1', 'C1', '2024-07-01');"
        "INSERT INTO sale_ContractList (ContractID, UniqueOrderID, Name, Num, Price) VALUES"
        " ('K1', 1, '水泵', 10, 100.5), ('K1', 2, '阀门', NULL, 20), ('K0', 3, '水泵', 1, 1), ('K9', 4, '水泵', 1, 1);"
        "INSERT INTO sale_ConsignmentList (ConsigID, UniqueConsigID, CustomerID, ContractID, Name, Num, Price, RecordDate)"
        " VALUES ('D1', 1, 'C1', 'K1', '水泵', 4, 100.5, '2024-06-01'), ('D2', 2, 'C2', 'K2', '泵', 1, 0.25, '2024-06-30'),"
        " ('D3', 3, 'CX', 'K1', '水泵', 2, 10, '2024-06-15'), ('D4', 4, 'C1', 'K1', '水泵', 9, 9, '2024-07-01');"
        "INSERT INTO sale_Payment (UniqueCollection, SalesID, CustomerID, RecordDate, Amount, TrafficFee) VALUES"
        " (1, 'S1', 'C1', '2024-06-01', 1000, 50), (2, 'S1', 'CX', '2024-06-30', 0.5, 0), (3, 'S1', 'C1', '2024-05-31', 7, 0);"
        "INSERT INTO sale_InvoiceList (InvoiceID, RecordDate, CustomerID, ContractID, ConsigID, Name, Num, Price) VALUES"
        " ('I1', '2024-06-30', 'C1', 'K1', 'D1', '水泵', 4, 100.5), ('I1', '2024-06-30', '0', '0', '0', '运费', 1, 30),"
        " ('I2', '2024-06-01', 'CX', 'K1', 'D3', '水泵', 2, 10);"
        "INSERT INTO sale_TrafficList (ConsigID, SalesID, CustomerID, RecordDate, Fee) VALUES"
        " ('D1', 'S1', 'C1', '2024-06-01', 80.4), ('D3', 'S1', 'CX', '2024-06-15', 5);"
        "INSERT INTO sale_FeeManager (SalesID, CustomerID, FeeID, RecordDate, FeeFund) VALUES"
        " ('S1', 'C1', 'F1', '2024-06-30', 12), ('S1', 'C1', 'FX', '2024-06-30', 99);");
}

} // namespace

TEST(QueryWindows, DailyInformationShowsTodayThenThePeriodWithBothEndDays)
{
    TestDb db;
    seedDay(db);
    cs::Clock::setToday(QDate(2024, 6, 30));
    QPointer<TQDailyInfo> w = new TQDailyInfo;
    w->PrepareForm();
    EXPECT_EQ(box(w, "Bdate"), "2024-06-30");
    EXPECT_EQ(box(w, "Edate"), "2024-06-30");
    // Today only: the contract without lines is one row with empty line columns and adds nothing.
    EXPECT_EQ(column(listOf(w, "DBGridOrder"), "ContractID"), QStringList({"K2"}));
    EXPECT_EQ(column(listOf(w, "DBGridOrder"), "Amount"), QStringList({""}));
    EXPECT_EQ(box(w, "ContractNum"), ".00");
    EXPECT_EQ(box(w, "ContractAmount"), ".00");
    EXPECT_EQ(box(w, "SendAmount"), ".25");
    EXPECT_EQ(box(w, "PaymentAmount"), ".50");
    EXPECT_EQ(w->currentGrid(), nullptr);

    // Typed loosely, read as dates and shown as they were read.
    find<QLineEdit>(w, "Bdate")->setText("2024-6-1");
    find<QLineEdit>(w, "Edate")->setText(" 2024/06/30 ");
    w->Query_RefreshClick();
    EXPECT_EQ(box(w, "Bdate"), "2024-06-01");
    EXPECT_EQ(box(w, "Edate"), "2024-06-30");
    EXPECT_EQ(w->currentGrid(), find<cs::ui::DbGrid>(w, "DBGridOrder"));

    EXPECT_EQ(column(listOf(w, "DBGridOrder"), "ContractID"), QStringList({"K1", "K1", "K2"}));
    EXPECT_EQ(column(listOf(w, "DBGridOrder"), "SalesName"), QStringList({"张三", "张三", "李四"}));
    // A line without quantity is skipped by the quantity total and by the amount total.
    EXPECT_EQ(box(w, "ContractNum"), "10.00");
    EXPECT_EQ(box(w, "ContractAmount"), "1,005.00");
    // The shipment line of a missing customer is listed (first: no salesman) and counted.
    EXPECT_EQ(column(listOf(w, "DBGridSend"), "ConsigID"), QStringList({"D3", "D1", "D2"}));
    EXPECT_EQ(column(listOf(w, "DBGridSend"), "Title"), QStringList({"", "甲公司", "乙公司"}));
    EXPECT_EQ(box(w, "SendNum"), "7.00");
    EXPECT_EQ(box(w, "SendAmount"), "422.25");
    EXPECT_EQ(column(listOf(w, "DBGridPayment"), "Amount"), QStringList({".50", "1,000.00"}));
    EXPECT_EQ(box(w, "PaymentAmount"), "1,000.50");
    // Invoices: attachment lines and lines of missing customers drop out.
    EXPECT_EQ(column(listOf(w, "DBGridInvoice"), "ConsigID"), QStringList({"D1"}));
    EXPECT_EQ(box(w, "InvoiceNum"), "4.00");
    EXPECT_EQ(box(w, "InvoiceAmount"), "402.00");
    EXPECT_EQ(box(w, "TrafficAmount"), "80.40");
    // Expenses need their customer, salesman and fee item.
    EXPECT_EQ(column(listOf(w, "DBGridFee"), "Name"), QStringList({"差旅费"}));

    // A period with nothing in it, and one that ends before it starts.
    for (const auto& period : {std::pair{"2020-01-01", "2020-01-02"}, std::pair{"2024-06-30", "2024-06-01"}}) {
        find<QLineEdit>(w, "Bdate")->setText(period.first);
        find<QLineEdit>(w, "Edate")->setText(period.second);
        w->Query_RefreshClick();
        for (const char* b : {"ContractNum", "ContractAmount", "SendNum", "SendAmount", "InvoiceNum", "InvoiceAmount",
                              "PaymentAmount", "TrafficAmount"})
            EXPECT_EQ(box(w, b), ".00") << b;
        for (const char* g : {"DBGridOrder", "DBGridSend", "DBGridPayment", "DBGridInvoice", "DBGridTraffic", "DBGridFee"})
            EXPECT_TRUE(listOf(w, g)->isEmpty()) << g;
    }
    delete w;
    cs::Clock::setToday({});
}

// A short period's invoice lines are read off the date index and a long one's in entry order (a
// pass over the file for a day grows with the file): the same lines in entry order either way,
// lines of missing customers left out.
TEST(QueryWindows, DailyInformationListsTheSameInvoiceLinesForAShortAndALongPeriod)
{
    TestDb db;
    seedPeople(db);
    // 20,400 lines over 200 days, entered out of date order; every 7th of a customer not on file.
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20400)"
            " INSERT INTO sale_InvoiceList (InvoiceID, RecordDate, CustomerID, ConsigID, Name, Num, Price)"
            " SELECT 'I' || i, date('2024-01-01', '+' || ((i * 37) % 200) || ' days'),"
            " CASE WHEN i % 7 = 0 THEN 'CX' WHEN i % 2 = 0 THEN 'C1' ELSE 'C2' END, 'D' || i, '水泵', 1, 1 FROM n");
    cs::Clock::setToday(QDate(2024, 3, 1));
    QPointer<TQDailyInfo> w = new TQDailyInfo;
    w->PrepareForm();
    auto* tabs = find<QTabWidget>(w, "PageControl");
    const struct {
        const char* from;
        const char* to;
        bool byDateIndex;
    } periods[] = {{"2024-03-01", "2024-03-01", true}, {"2024-01-01", "2024-12-31", false}, {"2024-02-01", "2024-02-10", true}};
    for (const auto& p : periods) {
        find<QLineEdit>(w, "Bdate")->setText(p.from);
        find<QLineEdit>(w, "Edate")->setText(p.to);
        StatementLog log;
        w->Query_RefreshClick();
        tabs->setCurrentWidget(find<cs::ui::DbGrid>(w, "DBGridInvoice")->parentWidget());
        Dataset* list = listOf(w, "DBGridInvoice");
        const QStringList shown = cs::test::column(list, "ConsigID");
        const QStringList expected = cs::test::rowsIn(
            db.path(), QStringLiteral("SELECT i.ConsigID FROM sale_InvoiceList AS i JOIN sale_Customer AS cu"
                                      " ON cu.CustomerID = i.CustomerID WHERE i.RecordDate BETWEEN '%1' AND '%2'"
                                      " ORDER BY i.UniqueID").arg(p.from, p.to));
        EXPECT_FALSE(expected.isEmpty()) << p.from;
        EXPECT_EQ(shown.size(), expected.size()) << p.from << " " << p.to;
        EXPECT_TRUE(shown == expected) << p.from << " " << p.to;
        const QStringList ran = log.take();
        const bool offIndex = std::none_of(ran.begin(), ran.end(), [](const QString& sql) {
            return sql.contains("+i.RecordDate");
        });
        EXPECT_EQ(offIndex, p.byDateIndex) << p.from << " " << p.to;
    }
    delete w;
    cs::Clock::setToday({});
}

// The totals of every page are shown at opening, each page's rows are read when it is first
// turned to, and a refresh reads the page shown at once and the others again when turned to.
TEST(QueryWindows, DailyInformationReadsAPageWhenTurnedToAndAgainAfterARefresh)
{
    TestDb db;
    seedDay(db);
    cs::Clock::setToday(QDate(2024, 6, 30));
    StatementLog log;
    QPointer<TQDailyInfo> w = new TQDailyInfo;
    w->PrepareForm();
    w->show();
    cs::test::settle();
    const QStringList opening = log.take();
    EXPECT_EQ(box(w, "SendAmount"), ".25");
    EXPECT_EQ(box(w, "PaymentAmount"), ".50");
    EXPECT_EQ(box(w, "TrafficAmount"), ".00");
    EXPECT_EQ(column(listOf(w, "DBGridOrder"), "ContractID"), QStringList({"K2"}));

    auto* pages = find<QTabWidget>(w, "PageControl");
    pages->setCurrentWidget(find<cs::ui::DbGrid>(w, "DBGridSend"));
    const QStringList send = log.take();
    expectReadNowNotBefore(send, opening);
    EXPECT_EQ(column(listOf(w, "DBGridSend"), "ConsigID"), QStringList({"D2"}));

    find<QLineEdit>(w, "Bdate")->setText("2024-06-01");
    w->Query_RefreshClick();
    const QStringList refreshed = log.take();
    for (const QString& sql : send)
        EXPECT_TRUE(refreshed.contains(sql)) << "not read again: " << sql.toStdString();
    EXPECT_EQ(box(w, "SendAmount"), "422.25");
    EXPECT_EQ(box(w, "TrafficAmount"), "80.40");
    EXPECT_EQ(column(listOf(w, "DBGridSend"), "ConsigID"), QStringList({"D3", "D1", "D2"}));
    EXPECT_EQ(log.take(), QStringList());
    {
        // After a refresh the order page is the one printed, read for it with the new period.
        PdfSink pdf;
        w->PrintDBClick();
        expectReadNowNotBefore(log.take(), refreshed);
        ASSERT_TRUE(pdf.printed());
        EXPECT_TRUE(pdf.text().contains("1,005.00")) << pdf.text().toStdString();
    }
    pages->setCurrentWidget(find<cs::ui::DbGrid>(w, "DBGridTraffic"));
    expectReadNowNotBefore(log.take(), refreshed);
    EXPECT_EQ(column(listOf(w, "DBGridTraffic"), "ConsigID"), QStringList({"D1"}));
    delete w;
    cs::Clock::setToday({});
}

namespace {

// One field of every row, read after the whole list is fetched.
QStringList values(Dataset* ds, const char* field)
{
    ds->fetchAll();
    QStringList out;
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->valueAt(r, field).toString();
    return out;
}

// The first column of a statement, every row.
QStringList firstColumn(const QString& sql)
{
    cs::db::Query q(sql);
    q.exec();
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Codes in every state a grouping by salesman and customer meets: two salesman rows sharing a
// code, codes that differ from their rows in case only, a customer whose salesman is not on file,
// one without a salesman, movements of a customer not on file, without a customer code or with an
// empty one, and days on both sides of June 2024.
void seedCodesInEveryState(const TestDb& db)
{
    db.exec("INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', '张三'), ('S1', '张三二'), ('S2', '李四'), ('s3', '王五');"
            "INSERT INTO sale_Customer (CustomerID, SalesID, Title) VALUES ('C1', 'S1', '甲'), ('C2', 'S2', '乙'),"
            " ('C3', 'S3', '丙'), ('C4', 'S9', '丁'), ('C5', NULL, '戊');"
            "INSERT INTO sale_FeeType (FeeID, Name) VALUES ('F1', '差旅费');"
            "INSERT INTO sale_ConsignmentList (ConsigID, CustomerID, RecordDate, Num, Price) VALUES"
            " ('D01', 'C2', '2024-06-03', 1, 1.5), ('D02', 'C1', '2024-06-20', 2, 1.5), ('D03', 'c1', '2024-06-05', 3, 1.5),"
            " ('D04', 'C3', '2024-06-10', 4, 1.5), ('D05', 'C4', '2024-06-11', 5, 1.5), ('D06', 'C5', '2024-06-12', 6, 1.5),"
            " ('D07', 'CX', '2024-06-13', 7, 1.5), ('D08', 'cx', '2024-06-02', 8, 1.5), ('D09', NULL, '2024-06-14', 9, 1.5),"
            " ('D10', '', '2024-06-15', 10, 1.5), ('D11', 'C1', '2024-07-01', 11, 1.5), ('D12', 'CX', '2024-05-31', 12, 1.5),"
            " ('D13', 'C2', '2024-06-01', 13, 1.5), ('D14', 'C2', '2024-06-30', 14, 1.5);"
            "INSERT INTO sale_Payment (UniqueCollection, CustomerID, RecordDate, Amount) VALUES"
            " (1, 'C1', '2024-06-09', 1), (2, 'CX', '2024-06-08', 2), (3, NULL, '2024-06-07', 4), (4, 'C4', '2024-06-06', 8),"
            " (5, 'C2', '2024-06-05', 16), (6, 'c1', '2024-06-04', 32), (7, 'C1', '2024-07-01', 64);"
            "INSERT INTO sale_Contract (ContractID, CustomerID, RecordDate) VALUES ('K1', 'C1', '2024-06-10'),"
            " ('K2', 'C1', '2024-06-05'), ('K3', 'c1', '2024-06-07'), ('K4', 'C2', '2024-06-30'), ('K5', 'C4', '2024-06-15'),"
            " ('K6', 'CX', '2024-06-15'), ('K7', 'C3', '2024-06-01'), ('K8', 'C1', '2024-07-01');"
            "INSERT INTO sale_ContractList (ContractID, Name, Num, Price, HaveSend) VALUES ('K3', 'A', 3, 10, 0),"
            " ('K1', 'A', 1, 10, 0), ('K1', 'B', 2, 10, 1), ('K4', 'A', 4, 10, 0), ('K5', 'A', 5, 10, 0), ('K6', 'A', 6, 10, 0),"
            " ('K7', 'A', 7, 10, 7), ('K8', 'A', 8, 10, 0);"
            "INSERT INTO sale_InvoiceList (InvoiceID, CustomerID, RecordDate, ConsigID, Num, Price) VALUES"
            " ('I1', 'C2', '2024-06-02', 'D01', 1, 3), ('I2', 'c1', '2024-06-01', 'D03', 2, 3), ('I3', 'CX', '2024-06-03', 'D07', 4, 3),"
            " ('I4', '0', '2024-06-04', '0', 8, 3), ('I5', 'C1', '2024-07-01', 'D11', 16, 3);"
            "INSERT INTO sale_TrafficList (ConsigID, CustomerID, RecordDate, Fee) VALUES ('T1', 'C2', '2024-06-01', 1),"
            " ('T2', 'c1', '2024-06-20', 2), ('T3', 'C1', '2024-06-10', 4), ('T4', 'CX', '2024-06-10', 8), ('T5', 'C4', '2024-06-10', 16);"
            "INSERT INTO sale_FeeManager (SalesID, CustomerID, FeeID, RecordDate, FeeFund) VALUES"
            " ('S2', 'C2', 'F1', '2024-06-02', 1), ('S1', 'C1', 'F1', '2024-06-09', 2), ('S1', 'C1', 'F1', '2024-06-03', 4),"
            " ('S9', 'C1', 'F1', '2024-06-03', 8), ('S1', 'CX', 'F1', '2024-06-03', 16), ('s3', 'C3', 'F1', '2024-06-04', 32);");
}

} // namespace

// The pages are read off indexes in their order rather than sorted; whatever the walk, each must
// list exactly the rows of its joins (LEFT JOINs where customers and salesmen may be missing),
// by salesman and customer with the rows lacking them first, and total what it lists.
TEST(QueryWindows, DailyInformationListsTheRowsOfItsJoinsBySalesmanAndCustomerAndTotalsThem)
{
    TestDb db;
    seedCodesInEveryState(db);
    cs::Clock::setToday(QDate(2024, 6, 30));
    QPointer<TQDailyInfo> w = new TQDailyInfo;
    w->PrepareForm();
    // Two rows a page: the rest comes from the full read, the path of every long period.
    for (const char* g : {"DBGridOrder", "DBGridSend", "DBGridPayment", "DBGridInvoice", "DBGridTraffic", "DBGridFee"})
        listOf(w, g)->setPageSize(2);
    find<QLineEdit>(w, "Bdate")->setText("2024-06-01");
    find<QLineEdit>(w, "Edate")->setText("2024-06-30");
    w->Query_RefreshClick();

    const QString period = QStringLiteral(" RecordDate BETWEEN '2024-06-01' AND '2024-06-30'");
    // Shipment lines: those of customers not on file (no code, an empty one, one in another case)
    // by date, then customers without a salesman on file, then each salesman code in turn, under
    // the first salesman row of the code.
    const QStringList send{"D08", "D07", "D09", "D10", "D05", "D06", "D03", "D02", "D13", "D01", "D14", "D04"};
    EXPECT_EQ(values(listOf(w, "DBGridSend"), "ConsigID"), send);
    EXPECT_EQ(firstColumn("SELECT l.ConsigID FROM sale_ConsignmentList AS l"
                          " LEFT JOIN sale_Customer AS cu ON cu.CustomerID = l.CustomerID"
                          " LEFT JOIN sale_Sales AS s ON " CS_SALESMAN_BY_CODE("s", "cu.SalesID") " WHERE l." + period +
                          " ORDER BY s.SalesID, s.rowid, cu.CustomerID, cu.UniqueID, l.RecordDate, l.UniqueID"),
              send);
    EXPECT_EQ(values(listOf(w, "DBGridSend"), "SalesName"),
              QStringList({"", "", "", "", "", "", "张三", "张三", "李四", "李四", "李四", "王五"}));
    EXPECT_EQ(values(listOf(w, "DBGridSend"), "Title").mid(4, 4), QStringList({"丁", "戊", "甲", "甲"}));
    // Counted as listed: every line once.
    EXPECT_EQ(box(w, "SendNum"), "82.00");
    EXPECT_EQ(box(w, "SendAmount"), "123.00");

    EXPECT_EQ(values(listOf(w, "DBGridPayment"), "Amount"), QStringList({"4", "2", "8", "32", "1", "16"}));
    EXPECT_EQ(box(w, "PaymentAmount"), "63.00");

    // Contracts need their customer and its salesman; a contract without lines is one row.
    EXPECT_EQ(values(listOf(w, "DBGridOrder"), "ContractID"), QStringList({"K1", "K1", "K2", "K3", "K4", "K7"}));
    EXPECT_EQ(box(w, "ContractNum"), "17.00");
    EXPECT_EQ(box(w, "ContractAmount"), "170.00");

    // Invoice lines in entry order, those of customers not on file and attachments left out.
    EXPECT_EQ(values(listOf(w, "DBGridInvoice"), "ConsigID"), QStringList({"D01", "D03"}));
    EXPECT_EQ(box(w, "InvoiceNum"), "3.00");
    EXPECT_EQ(box(w, "InvoiceAmount"), "9.00");

    // Transport costs by customer, then date.
    EXPECT_EQ(values(listOf(w, "DBGridTraffic"), "ConsigID"), QStringList({"T3", "T2", "T1", "T5"}));
    EXPECT_EQ(box(w, "TrafficAmount"), "23.00");

    // Expenses by the salesman of their own code, then date; each needs customer and salesman.
    EXPECT_EQ(values(listOf(w, "DBGridFee"), "Amount"), QStringList({"4", "2", "1", "32"}));
    EXPECT_EQ(values(listOf(w, "DBGridFee"), "SalesName"), QStringList({"张三", "张三", "李四", "王五"}));
    delete w;
    cs::Clock::setToday({});
}

// The remainder list is read off indexes in its order too: each salesman code, its customers and
// their contracts by number, then the contracts' lines; the filter's full read keeps that order.
TEST(QueryWindows, ContractRemaindersListLinesBySalesmanCodeCustomerAndContract)
{
    TestDb db;
    seedCodesInEveryState(db);
    QPointer<TQContractLess> w = new TQContractLess;
    w->PrepareForm();
    Dataset* list = listOf(w, "DBGridList");
    list->setPageSize(2);
    w->PrepareForm();
    const QStringList contracts{"K1", "K1", "K3", "K8", "K4"};
    EXPECT_EQ(values(list, "ContractID"), contracts);
    EXPECT_EQ(firstColumn("SELECT c.ContractID FROM sale_Contract AS c JOIN sale_ContractList AS l ON l.ContractID = c.ContractID"
                          " JOIN sale_Customer AS cu ON cu.CustomerID = c.CustomerID"
                          " JOIN sale_Sales AS s ON " CS_SALESMAN_BY_CODE("s", "cu.SalesID")
                          " WHERE round(l.Num - l.HaveSend, 4) > 0"
                          " ORDER BY s.SalesID, cu.CustomerID, cu.UniqueID, c.ContractID, c.UniqueID, l.UniqueID"),
              contracts);
    EXPECT_EQ(values(list, "saleName"), QStringList({"张三", "张三", "张三", "张三", "李四"}));

    w->PrepareForm();
    find<QLineEdit>(w, "Edit_Unless")->setText("3");
    w->Filter_UnlessClick();
    EXPECT_EQ(values(list, "ContractID"), QStringList({"K1", "K1", "K3"}));
    EXPECT_EQ(column(list, "CalContractID"), QStringList({"K1", "", "K3"}));
    delete w;
}

// Two salesman rows share the code S1, which has two customers, C1 and C6: the pages go by
// salesman code, then customer code, each customer's rows under the first salesman row of the
// code, and the totals count them once, as they are listed.
TEST(QueryWindows, SalesmanRowsSharingACodeListEachCustomerOnceUnderTheFirstRow)
{
    TestDb db;
    seedCodesInEveryState(db);
    db.exec("INSERT INTO sale_Customer (CustomerID, SalesID, Title) VALUES ('C6', 'S1', '己');"
            "INSERT INTO sale_ConsignmentList (ConsigID, CustomerID, RecordDate, Num, Price) VALUES"
            " ('D15', 'C6', '2024-06-04', 15, 1.5);"
            "INSERT INTO sale_Payment (UniqueCollection, CustomerID, RecordDate, Amount) VALUES (8, 'C6', '2024-06-02', 128);"
            "INSERT INTO sale_Contract (ContractID, CustomerID, RecordDate) VALUES ('K9', 'C6', '2024-06-02');"
            "INSERT INTO sale_ContractList (ContractID, Name, Num, Price, HaveSend) VALUES ('K9', 'A', 9, 10, 0);");
    cs::Clock::setToday(QDate(2024, 6, 30));
    QPointer<TQDailyInfo> w = new TQDailyInfo;
    w->PrepareForm();
    for (const char* g : {"DBGridOrder", "DBGridSend", "DBGridPayment"})
        listOf(w, g)->setPageSize(2);
    find<QLineEdit>(w, "Bdate")->setText("2024-06-01");
    find<QLineEdit>(w, "Edate")->setText("2024-06-30");
    w->Query_RefreshClick();

    const QString byCode = QStringLiteral(" ORDER BY s.SalesID, cu.CustomerID, cu.UniqueID, x.RecordDate, x.UniqueID");
    const QString period = QStringLiteral(" x.RecordDate BETWEEN '2024-06-01' AND '2024-06-30'");
    const QStringList send{"D08", "D07", "D09", "D10", "D05", "D06", "D03", "D02", "D15", "D13", "D01", "D14", "D04"};
    EXPECT_EQ(values(listOf(w, "DBGridSend"), "ConsigID"), send);
    EXPECT_EQ(firstColumn("SELECT x.ConsigID FROM sale_ConsignmentList AS x"
                          " LEFT JOIN sale_Customer AS cu ON cu.CustomerID = x.CustomerID"
                          " LEFT JOIN sale_Sales AS s ON " CS_SALESMAN_BY_CODE("s", "cu.SalesID") " WHERE" + period + byCode),
              send);
    EXPECT_EQ(values(listOf(w, "DBGridSend"), "SalesName").mid(6, 4), QStringList({"张三", "张三", "张三", "李四"}));
    EXPECT_EQ(box(w, "SendNum"), "97.00");

    EXPECT_EQ(values(listOf(w, "DBGridPayment"), "Amount"),
              firstColumn("SELECT x.Amount FROM sale_Payment AS x LEFT JOIN sale_Customer AS cu ON cu.CustomerID = x.CustomerID"
                          " LEFT JOIN sale_Sales AS s ON " CS_SALESMAN_BY_CODE("s", "cu.SalesID") " WHERE" + period + byCode));
    EXPECT_EQ(values(listOf(w, "DBGridPayment"), "Title").mid(3, 4), QStringList({"甲", "甲", "己", "乙"}));
    EXPECT_EQ(box(w, "PaymentAmount"), "191.00");

    EXPECT_EQ(values(listOf(w, "DBGridOrder"), "ContractID"), QStringList({"K1", "K1", "K2", "K3", "K9", "K4", "K7"}));
    EXPECT_EQ(box(w, "ContractNum"), "26.00");
    delete w;
    cs::Clock::setToday({});

    QPointer<TQContractLess> less = new TQContractLess;
    Dataset* list = listOf(less, "DBGridList");
    list->setPageSize(2);
    less->PrepareForm();
    EXPECT_EQ(values(list, "ContractID"), QStringList({"K1", "K1", "K3", "K8", "K9", "K4"}));
    EXPECT_EQ(values(list, "saleName"), QStringList({"张三", "张三", "张三", "张三", "张三", "李四"}));
    delete less;
}

TEST(QueryWindows, DailyInformationRefusesMissingOrWrongDatesAndKeepsWhatItShowed)
{
    TestDb db;
    seedDay(db);
    cs::Clock::setToday(QDate(2024, 6, 1));
    QPointer<TQDailyInfo> w = new TQDailyInfo;
    w->PrepareForm();
    const struct {
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"", "2024-06-30", "请输入日期"},
        {"2024-06-01", "", "请输入日期"},
        {"2024-02-30", "2024-06-30", "请输入正确的日期"},
        {"2024-06-01", "30.6.2024x", "请输入正确的日期"},
        {"2024-06-01", "2024-06-30' OR 1=1 --", "请输入正确的日期"},
    };
    for (const auto& c : cases) {
        MessageScript messages;
        find<QLineEdit>(w, "Edate")->setFocus();
        find<QLineEdit>(w, "Bdate")->setText(c.from);
        find<QLineEdit>(w, "Edate")->setText(c.to);
        w->Query_RefreshClick();
        ASSERT_EQ(messages.records().size(), 1u) << c.from << " " << c.to;
        EXPECT_EQ(messages.records()[0].kind, cs::ui::MsgKind::Warning);
        EXPECT_EQ(messages.last(), QString::fromUtf8(c.message));
        EXPECT_EQ(w->focusWidget(), find<QLineEdit>(w, "Bdate"));
        // The lists and totals are those of the opening, 1 June.
        EXPECT_EQ(column(listOf(w, "DBGridOrder"), "ContractID"), QStringList({"K1", "K1"}));
        EXPECT_EQ(box(w, "PaymentAmount"), "1,000.00");
        EXPECT_EQ(w->periodEnd(), "2024-06-01");
        EXPECT_EQ(w->currentGrid(), nullptr);
    }
    delete w;
    cs::Clock::setToday({});
}

TEST(QueryWindows, DailyInformationPrintsAndExportsTheGridLastClickedAndOpensContracts)
{
    TestDb db;
    seedDay(db);
    cs::Clock::setToday(QDate(2024, 6, 1));
    QPointer<TQDailyInfo> w = new TQDailyInfo;
    w->PrepareForm();
    {
        // No grid clicked yet: the grid of the page shown, the orders.
        PdfSink pdf;
        ExportSink sink;
        w->PrintDBClick();
        w->ToExcelClick();
        ASSERT_TRUE(pdf.printed());
        EXPECT_TRUE(pdf.text().contains("水泵")) << pdf.text().toStdString();
        const XlsxSheet s = sink.sheet();
        ASSERT_TRUE(s.ok) << s.error.toStdString();
        EXPECT_EQ(s.cell(0, 0)->value, "销售员");
        EXPECT_EQ(s.cell(0, 9)->value, "金额");
        EXPECT_EQ(w->currentGrid(), nullptr);
    }
    auto* payments = find<cs::ui::DbGrid>(w, "DBGridPayment");
    w->show();
    find<QTabWidget>(w, "PageControl")->setCurrentWidget(payments);
    QTest::mouseClick(payments->viewport(), Qt::LeftButton, {}, payments->visualRect(payments->model()->index(0, 1)).center());
    EXPECT_EQ(w->currentGrid(), payments);
    {
        PdfSink pdf;
        w->PrintDBClick();
        ASSERT_TRUE(pdf.printed());
        const QString text = pdf.text();
        EXPECT_TRUE(text.contains("每日信息查询报表")) << text.toStdString();
        EXPECT_TRUE(text.contains("1,000.00")) << text.toStdString();
        EXPECT_TRUE(text.contains("到帐金额") && text.contains("备注")) << text.toStdString();
        EXPECT_FALSE(text.contains("Sort")) << text.toStdString();
    }
    {
        ExportSink sink;
        w->ToExcelClick();
        const XlsxSheet s = sink.sheet();
        ASSERT_TRUE(s.ok) << s.error.toStdString();
        EXPECT_EQ(s.cell(0, 3)->value, "到帐金额");
        EXPECT_EQ(s.cell(1, 3)->number(), 1000);
        EXPECT_EQ(s.cell(2, 0), nullptr);
        // The columns that carry the page's order are not the clerk's.
        EXPECT_EQ(s.cell(0, 5)->value, "备注");
        EXPECT_EQ(s.cell(0, 6), nullptr);
    }

    // A double-click on an order opens its contract; an empty list opens nothing.
    ModalScript modal;
    QString shownContract;
    modal.then([&](QDialog* d) {
        shownContract = find<QLineEdit>(d, "ContractID")->text();
        d->close();
    });
    w->DBGridOrderDblClick();
    EXPECT_EQ(modal.shown(), QStringList({"TfContract_View"}));
    EXPECT_EQ(shownContract, "K1");
    w->DBGridInvoiceDblClick();
    EXPECT_EQ(modal.shown().size(), 1);
    find<QPushButton>(w, "Exit_Form")->click();
    cs::test::settle();
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(QDailyInfo.isNull());
    cs::Clock::setToday({});
}

namespace {

// Shipment X of contract K1 with three instalments and shipment Y of K1 with two, inserted
// interleaved so that entry order does not keep a shipment's rows together; another contract
// carrying X; a customer whose salesman is gone; a customer whose ledger row carries an earlier
// salesman; an opening balance; rows owing nothing or only rounding dust.
void seedReceivables(const TestDb& db)
{
    seedPeople(db);
    db.exec(
        "INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, SendNum, SendAmount, Payment, Arrearage,"
        " OverDue, OverDue30) VALUES"
        " ('S1', 'C1', 'X', '2024-03-01', 6, 600, 0, 600, 200, 200),"
        " ('S1', 'C1', 'Y', '2024-03-05', 2, 200, 100, 100, 0, 0),"
        " ('S1', 'C1', 'InitC1', '2023-12-31', 0, 50, 0, 50, 50, 0),"
        " ('S9', 'C3', 'Z', '2024-03-06', 1, 70, 0, 70, 0, 0),"
        " ('S1', 'C2', 'W', '2024-03-07', 1, 40, 0, 40, 0, 0),"
        " ('S1', 'C1', 'P', '2024-03-08', 1, 10, 10, 0, 0, 0),"
        " ('S1', 'C1', 'Q', '2024-03-09', 1, 10, 10, 0.000000001, 0, 0);"
        "INSERT INTO sale_ReckonReceivable (SalesID, CustomerID, ConsigID, SendDate, ContractID, ContractNum, ContractAmount,"
        " ReceDate, ReceAmount, Arrearage) VALUES"
        " ('S1', 'C1', 'Y', '2024-03-05', 'K1', 2, 200, '2024-04-05', 100, 100),"
        " ('S1', 'C1', 'X', '2024-03-01', 'K1', 5, 500, '2024-05-01', 200, 200),"
        " ('S1', 'C1', 'X', '2024-03-01', 'K1', 5, 500, '2024-03-01', 150, 150),"
        " ('S1', 'C1', 'Y', '2024-03-05', 'K1', 2, 200, '2024-03-05', 100, 0),"
        " ('S1', 'C1', 'X', '2024-03-01', 'K1', 5, 500, '2024-04-01', 150, 150),"
        " ('S1', 'C1', 'X', '2024-03-01', 'K2', 1, 100, '2024-03-01', 100, 100),"
        " ('S9', 'C3', 'Z', '2024-03-06', 'K3', 1, 70, '2024-03-06', 70, 70);");
}

} // namespace

// A realistic day: long company names, model codes and amounts. The grid shows them whole, and
// its print keeps every name whole (no other text on its line overlaps it) and the amount column
// on the paper.
TEST(QueryWindows, DailyInformationShowsAndPrintsWholeNamesAndItsAmountColumn)
{
    TestDb db;
    const QStringList names = {"宁波海天管道有限公司", "上海东方泵业集团有限公司", "浙江永嘉阀门制造有限公司",
                               "江苏扬州市化工设备总厂", "天津市自来水集团有限公司", "沈阳透平机械股份有限公司"};
    db.exec("INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', '张三'), ('S2', '欧阳建国');");
    for (int i = 0; i < names.size(); ++i) {
        const QString id = QStringLiteral("C%1").arg(i + 1);
        const QString contract = QStringLiteral("20240630-%1").arg(i + 1, 3, 10, QChar('0'));
        db.exec(QStringLiteral("INSERT INTO sale_Customer (CustomerID, SalesID, Title) VALUES ('%1', 'S%2', '%3');"
                               "INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, RecordDate) "
                               "VALUES ('%4', 'S%2', '%1', '2024-06-30');"
                               "INSERT INTO sale_ContractList (ContractID, UniqueOrderID, Name, Model, Spec, Num, Price) VALUES"
                               " ('%4', %5, '楔式闸阀', 'Z41H-16C', 'DN150', 120, 1234.5),"
                               " ('%4', %6, '截止阀', 'J41H-25', 'DN50', 8, 365);")
                    .arg(id)
                    .arg(1 + i % 2)
                    .arg(names[i], contract)
                    .arg(2 * i + 1)
                    .arg(2 * i + 2));
    }
    cs::Clock::setToday(QDate(2024, 6, 30));
    QPointer<TQDailyInfo> w = new TQDailyInfo;
    w->PrepareForm();
    w->show();
    cs::test::settle();
    auto* orders = find<cs::ui::DbGrid>(w, "DBGridOrder");
    EXPECT_EQ(cs::test::cutColumns(*orders), QStringList());
    EXPECT_EQ(orders->horizontalScrollBar()->maximum(), 0);

    PdfSink pdf;
    w->PrintDBClick();
    ASSERT_TRUE(pdf.printed());
    const auto words = pdf.words();
    auto wordsOf = [&](const QString& text) {
        std::vector<PdfSink::Word> out;
        for (const auto& x : words)
            if (x.text == text)
                out.push_back(x);
        return out;
    };
    EXPECT_EQ(wordsOf("金额").size(), 1u);
    EXPECT_EQ(wordsOf("148,140.00").size(), size_t(names.size()));
    EXPECT_EQ(wordsOf("2,920.00").size(), size_t(names.size()));
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const auto found = wordsOf(name);
        ASSERT_EQ(found.size(), 2u);   // once per line of the contract
        for (const auto& n : found)
            for (const auto& x : words) {
                if (&x == &n || x.text == name || x.yMax <= n.yMin || x.yMin >= n.yMax)
                    continue;
                EXPECT_FALSE(x.xMin < n.xMax && x.xMax > n.xMin) << x.text.toStdString();
            }
    }
    delete w;
    cs::Clock::setToday({});
}

// Before any cell is clicked, printing and export act on the grid of the page turned to.
TEST(QueryWindows, ReceivablesPrintAndExportThePageShown)
{
    TestDb db;
    seedReceivables(db);
    QPointer<TQArrageList> w = new TQArrageList;
    w->PrepareForm();
    w->show();
    find<QTabWidget>(w, "PageControl")->setCurrentIndex(2);
    EXPECT_EQ(w->currentGrid(), find<cs::ui::DbGrid>(w, "DBGrid_Customer"));
    ExportSink sink;
    find<QPushButton>(w, "BitBtn1")->click();
    const XlsxSheet s = sink.sheet();
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    QStringList headings;
    for (int c = 0; s.cell(0, c); ++c)
        headings << s.cell(0, c)->value;
    const auto* customers = listOf(w, "DBGrid_Customer");
    QStringList expected;
    for (int c = 0; c < customers->columnCount(); ++c)
        expected << customers->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(headings, expected);
    delete w;
}

// A clerk's workbook holds what the grids show: amounts to the cent the grid shows them, not
// the float dust of a product, and every date as a date cell, also where a page shows a date
// once per block.
TEST(QueryWindows, ExportsHoldTheAmountsTheGridsShowAndDatesAsDates)
{
    TestDb db;
    seedReceivables(db);
    db.exec("INSERT INTO sale_ConsignmentList (ConsigID, UniqueConsigID, CustomerID, ContractID, Name, Num, Price,"
            " RecordDate) VALUES ('D1', 1, 'C1', 'K1', '水泵', 200, 34.675, '2024-06-01')");
    const double day = QDate(1899, 12, 30).daysTo(QDate(2024, 6, 1));
    cs::Clock::setToday(QDate(2024, 6, 1));
    {
        QPointer<TQDailyInfo> w = new TQDailyInfo;
        w->PrepareForm();
        Dataset* send = listOf(w, "DBGridSend");
        ASSERT_EQ(column(send, "Amount"), QStringList{"6,935.00"});
        find<QTabWidget>(w, "PageControl")->setCurrentWidget(find<cs::ui::DbGrid>(w, "DBGridSend"));
        ExportSink sink;
        w->ToExcelClick();
        const XlsxSheet s = sink.sheet();
        ASSERT_TRUE(s.ok) << s.error.toStdString();
        const struct {
            const char* field;
            QString value;
            bool date;
        } cases[] = {
            {"Amount", "6935", false},     // 200 x 34.675 as the grid shows it
            {"Price", "34.68", false},     // the column's two decimals, rounded half-up
            {"Num", "200", false},
            {"RecordDate", QString::number(day), true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.field);
            const XlsxCell* cell = s.cell(1, send->columnOfField(c.field));
            ASSERT_NE(cell, nullptr) << s.rowTexts(1).join(' ').toStdString();
            EXPECT_EQ(cell->type, XlsxCell::Number);
            EXPECT_EQ(cell->value, c.value);
            EXPECT_EQ(cell->isDate(), c.date);
        }
        delete w;
    }
    {
        // The receivables list shows a shipment's date once per block, its instalments' due
        // dates on every row: both are date cells.
        QPointer<TQArrageList> w = new TQArrageList;
        w->PrepareForm();
        w->show();
        find<QTabWidget>(w, "PageControl")->setCurrentIndex(0);
        Dataset* list = listOf(w, "DBGrid_List");
        ExportSink sink;
        find<QPushButton>(w, "BitBtn1")->click();
        const XlsxSheet s = sink.sheet();
        ASSERT_TRUE(s.ok) << s.error.toStdString();
        const int sendDate = list->columnOfField("CalSendDate"), dueDate = list->columnOfField("ReceDate");
        EXPECT_EQ(s.text(0, sendDate), "发货日期");
        EXPECT_EQ(s.text(0, dueDate), "应收日期");
        int sendDates = 0;
        for (int r = 1; r <= s.lastRow(); ++r) {
            SCOPED_TRACE(s.rowTexts(r).join(' ').toStdString());
            ASSERT_TRUE(s.has(r, dueDate));
            EXPECT_TRUE(s.cell(r, dueDate)->isDate());
            if (s.has(r, sendDate)) {
                EXPECT_TRUE(s.cell(r, sendDate)->isDate());
                ++sendDates;
            }
        }
        EXPECT_GT(sendDates, 0);
        EXPECT_EQ(s.cell(1, sendDate)->number(), QDate(1899, 12, 30).daysTo(QDate(2024, 3, 1)));
        delete w;
    }
}

// The calculated dates of the receivables and remainder lists repeat a stored date, which may
// carry a time of day: they are date cells all the same, the time kept as the grid shows it. The
// amounts beside them read as the grid shows them.
TEST(QueryWindows, ExportedDatesWithATimeAreDatesAndAmountsReadAsTheGridShowsThem)
{
    TestDb db;
    seedPeople(db);
    db.exec("INSERT INTO sale_ReckonReceivable (SalesID, CustomerID, ConsigID, SendDate, ContractID, ContractNum,"
            " ContractAmount, ReceDate, ReceAmount, Arrearage) VALUES"
            " ('S1', 'C1', 'Y', '2026-03-05 00:00:00', 'K1', 2, 7900.2, '2026-04-05', 100, 100),"
            " ('S1', 'C1', 'X', '2026-03-06T10:12:00', 'K2', 1, 0, '2026-04-06', 50, 50);"
            "INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, RecordDate) VALUES"
            " ('K1', 'S1', 'C1', '2026-03-05 00:00:00'), ('K2', 'S1', 'C1', '2026-03-06T10:12:00');"
            "INSERT INTO sale_ContractList (ContractID, UniqueOrderID, Name, Num, HaveSend, Price) VALUES"
            " ('K1', 1, '水泵', 10, 5, 1), ('K2', 2, '阀门', 3, 0, 1);");
    const double day5 = QDate(1899, 12, 30).daysTo(QDate(2026, 3, 5));
    const double day6 = QDate(1899, 12, 30).daysTo(QDate(2026, 3, 6)) + (10 * 60 + 12) / 1440.0;
    const struct {
        const char* window;
        const char* grid;
        const char* dateField;
        const char* dateTitle;
    } cases[] = {
        {"TQArrageList", "DBGrid_List", "CalSendDate", "发货日期"},
        {"TQContractLess", "DBGridList", "CalContractDate", "订货日期"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        std::unique_ptr<TQueryForm> w;
        if (qstrcmp(c.window, "TQArrageList") == 0) {
            auto* arrage = new TQArrageList;
            w.reset(arrage);
            arrage->PrepareForm();
        } else {
            auto* less = new TQContractLess;
            w.reset(less);
            less->PrepareForm();
        }
        w->show();
        Dataset* list = listOf(w.get(), c.grid);
        ExportSink sink;
        find<QPushButton>(w.get(), "BitBtn1")->click();
        const XlsxSheet s = sink.sheet();
        ASSERT_TRUE(s.ok) << s.error.toStdString();
        ASSERT_EQ(s.lastRow(), 2);
        const int col = list->columnOfField(c.dateField);
        EXPECT_EQ(s.text(0, col), QString::fromUtf8(c.dateTitle));
        int r = 1;
        for (double serial : {day5, day6}) {
            SCOPED_TRACE(s.rowTexts(r).join(' ').toStdString());
            const XlsxCell* cell = s.cell(r, col);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->type, XlsxCell::Number);
            EXPECT_TRUE(cell->isDate()) << cell->numFormat.toStdString();
            EXPECT_NEAR(cell->number(), serial, 1e-6);
            // The grid shows the time, and so does the cell.
            EXPECT_TRUE(list->data(list->index(r - 1, col), Qt::DisplayRole).toString().contains(':'));
            EXPECT_TRUE(cell->numFormat.contains("hh:mm")) << cell->numFormat.toStdString();
            ++r;
        }
    }
    // The shipment amount of the receivables list: 7,900.20 and .00 in the grid and in the sheet.
    QPointer<TQArrageList> w = new TQArrageList;
    w->PrepareForm();
    Dataset* list = listOf(w, "DBGrid_List");
    ExportSink sink;
    find<QPushButton>(w, "BitBtn1")->click();
    const XlsxSheet s = sink.sheet();
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    const int amount = list->columnOfField("CalSendAmount");
    EXPECT_EQ(column(list, "CalSendAmount"), QStringList({"7,900.20", ".00"}));
    for (int r : {1, 2}) {
        const XlsxCell* cell = s.cell(r, amount);
        ASSERT_NE(cell, nullptr) << r;
        EXPECT_EQ(cell->numFormat, "#,###.00");
        EXPECT_EQ(cs::fmt::formatFloat(cell->numFormat, cell->number()), column(list, "CalSendAmount")[r - 1]);
    }
    delete w;
}

// Opening reads the total and the page shown; each other page is read when it is first turned
// to, printed or exported, and then holds what is on file at that moment.
TEST(QueryWindows, ReceivablesReadEachHiddenPageWhenTurnedToOrPrinted)
{
    TestDb db;
    seedReceivables(db);
    StatementLog log;
    QPointer<TQArrageList> w = new TQArrageList;
    w->PrepareForm();
    w->show();
    cs::test::settle();
    const QStringList opening = log.take();
    EXPECT_EQ(box(w, "TotalArrage"), "860.00");
    EXPECT_EQ(column(listOf(w, "DBGrid_List"), "CalConsigID"), QStringList({"X", "", "", "Y", "X"}));

    // A shipment of 乙公司 (salesman 李四) owing 30, stored after the window opened.
    db.exec("INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, SendNum, SendAmount, Arrearage)"
            " VALUES ('S2', 'C2', 'V', '2024-03-10', 1, 30, 30)");
    {
        // The salesman page printed without being turned to: read for the print.
        PdfSink pdf;
        w->DBGrid_SalesCellClick();
        w->Button1Click();
        ASSERT_TRUE(pdf.printed());
        const QString text = pdf.text();
        EXPECT_TRUE(text.contains("李四") && text.contains("30.00")) << text.toStdString();
        EXPECT_TRUE(text.contains("790.00")) << text.toStdString();
    }
    EXPECT_EQ(find<QTabWidget>(w, "PageControl")->currentIndex(), 0);
    EXPECT_EQ(column(listOf(w, "DBGrid_Sales"), "Arrage"), QStringList({"790.00", "30.00"}));

    const struct {
        int page;
        const char* grid;
        const char* field;
        QStringList rows;
    } pages[] = {
        {1, "DBGrid_Consig", "ConsigID", {"InitC1", "X", "Y", "V", "W"}},
        {2, "DBGrid_Customer", "Arrage", {"750.00", "70.00"}},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.grid);
        find<QTabWidget>(w, "PageControl")->setCurrentIndex(p.page);
        expectReadNowNotBefore(log.take(), opening);
        EXPECT_EQ(w->currentGrid(), find<cs::ui::DbGrid>(w, p.grid));
        EXPECT_EQ(column(listOf(w, p.grid), p.field), p.rows);
    }
    // Turning back reads nothing again.
    find<QTabWidget>(w, "PageControl")->setCurrentIndex(1);
    EXPECT_EQ(log.take(), QStringList());
    delete w;
}

// The red total beside the page tabs stays inside the window, whole, at its size and maximised.
TEST(QueryWindows, ReceivablesTotalStaysInsideTheWindow)
{
    TestDb db;
    db.exec("INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, Arrearage) VALUES ('S1', 'C1', 'X', 123456789.5)");
    QPointer<TQArrageList> w = new TQArrageList;
    w->PrepareForm();
    auto* total = find<QLineEdit>(w, "TotalArrage");
    EXPECT_EQ(total->text(), "123,456,789.50");
    for (bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        if (maximised)
            w->showMaximized();
        else
            w->show();
        cs::test::settle();
        const QRect box(total->mapTo(w.data(), QPoint(0, 0)), total->size());
        EXPECT_TRUE(w->rect().contains(box)) << box.x() << "," << box.width() << " in " << w->width();
        const QRect tabs(find<QTabWidget>(w, "PageControl")->mapTo(w.data(), QPoint(0, 0)),
                         find<QTabWidget>(w, "PageControl")->size());
        EXPECT_TRUE(tabs.contains(box));
        EXPECT_LE(total->fontMetrics().horizontalAdvance(total->text()), total->contentsRect().width());
        EXPECT_TRUE(total->isVisible());
    }
    delete w;
}

TEST(QueryWindows, ReceivablesListEachShipmentBlockOnceAndSumPerShipmentCustomerAndSalesman)
{
    TestDb db;
    QPointer<TQArrageList> w = new TQArrageList;
    w->PrepareForm();
    EXPECT_EQ(box(w, "TotalArrage"), "0.00");
    for (const char* g : {"DBGrid_List", "DBGrid_Consig", "DBGrid_Customer", "DBGrid_Sales"})
        EXPECT_TRUE(listOf(w, g)->isEmpty()) << g;
    delete w;

    seedReceivables(db);
    w = new TQArrageList;
    w->PrepareForm();
    // Every ledger row counts, the opening balance and the customer without salesman included.
    EXPECT_EQ(box(w, "TotalArrage"), "860.00");
    EXPECT_EQ(find<QLineEdit>(w, "TotalArrage")->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(w->currentGrid(), find<cs::ui::DbGrid>(w, "DBGrid_List"));

    Dataset* list = listOf(w, "DBGrid_List");
    EXPECT_EQ(column(list, "ReceDate"), QStringList({"2024-03-01", "2024-04-01", "2024-05-01", "2024-04-05", "2024-03-01"}));
    EXPECT_EQ(column(list, "CalConsigID"), QStringList({"X", "", "", "Y", "X"}));
    EXPECT_EQ(column(list, "CalContractID"), QStringList({"K1", "", "", "K1", "K2"}));
    EXPECT_EQ(column(list, "CalSendAmount"), QStringList({"500.00", "", "", "200.00", "100.00"}));
    EXPECT_EQ(column(list, "CalSales"), QStringList({"张三", "", "", "张三", "张三"}));
    // The grid may ask for rows in any order (scrolling up): each row judges itself by the
    // row before it.
    const int col = list->columnOfField("CalConsigID");
    QStringList backwards;
    for (int r = list->rowCount() - 1; r >= 0; --r)
        backwards.prepend(list->data(list->index(r, col), Qt::DisplayRole).toString());
    EXPECT_EQ(backwards, QStringList({"X", "", "", "Y", "X"}));

    Dataset* consig = listOf(w, "DBGrid_Consig");
    EXPECT_EQ(column(consig, "ConsigID"), QStringList({"InitC1", "X", "Y", "W"}));
    EXPECT_EQ(column(consig, "Name"), QStringList({"张三", "张三", "张三", "李四"}));
    EXPECT_EQ(column(consig, "Arrage"), QStringList({"50.00", "600.00", "100.00", "40.00"}));
    EXPECT_EQ(column(consig, "OverDue30"), QStringList({".00", "200.00", ".00", ".00"}));
    Dataset* customers = listOf(w, "DBGrid_Customer");
    EXPECT_EQ(column(customers, "Title"), QStringList({"甲公司", "乙公司"}));
    EXPECT_EQ(column(customers, "Arrage"), QStringList({"750.00", "40.00"}));
    EXPECT_EQ(column(customers, "OverDueSum"), QStringList({"250.00", ".00"}));
    // Per salesman by the ledger row's own salesman: C2's row counts for 张三.
    Dataset* sales = listOf(w, "DBGrid_Sales");
    EXPECT_EQ(column(sales, "Name"), QStringList({"张三"}));
    EXPECT_EQ(column(sales, "Arrage"), QStringList({"790.00"}));
    EXPECT_EQ(column(sales, "Amount"), QStringList({"910.00"}));

    ModalScript modal;
    modal.then([](QDialog* d) { d->close(); });
    customers->setRecNo(1);
    w->DBGrid_CustomerDblClick();
    EXPECT_EQ(modal.shown(), QStringList({"TfCustomer_View"}));
    delete w;
}

namespace {

// Remainders 5, 10 and 3 on three lines, one line shipped in full, one over-shipped by 2.
void seedRemainders(const TestDb& db)
{
    seedPeople(db);
    db.exec("INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, RecordDate) VALUES"
            " ('K1', 'S1', 'C1', '2024-01-02'), ('K2', 'S2', 'C2', '2024-01-03'), ('K3', 'S1', 'C3', '2024-01-04');"
            "INSERT INTO sale_ContractList (ContractID, UniqueOrderID, Name, Model, Num, HaveSend, Price) VALUES"
            " ('K1', 1, '水泵', 'A', 10, 5, 1), ('K1', 2, '水泵', 'A', 10, 0, 1), ('K1', 3, '阀门', 'B', 4, 4, 1),"
            " ('K2', 4, '阀门', 'B', 3, 0, 1), ('K2', 5, '水泵', 'A', 1, 3, 1), ('K3', 6, '水泵', 'A', 7, 0, 1);");
}

} // namespace

TEST(QueryWindows, ContractRemaindersFilterTheLinesReadByTheRemainderTyped)
{
    TestDb db;
    seedRemainders(db);
    QPointer<TQContractLess> w = new TQContractLess;
    w->PrepareForm();
    Dataset* list = listOf(w, "DBGridList");
    // K3's customer has no salesman: left out of the line and contract pages, not the product one.
    EXPECT_EQ(column(list, "Unless"), QStringList({"5.00", "10.00", "3.00"}));
    EXPECT_EQ(column(list, "CalContractID"), QStringList({"K1", "", "K2"}));
    EXPECT_EQ(column(list, "saleName"), QStringList({"张三", "张三", "李四"}));
    EXPECT_EQ(column(listOf(w, "DBGridProduct"), "Unless"), QStringList({"20.00", "3.00"}));
    // The over-shipped line lowers its contract's remainder.
    EXPECT_EQ(column(listOf(w, "DBGridContract"), "Unless"), QStringList({"15.00", "1.00"}));

    auto* edit = find<QLineEdit>(w, "Edit_Unless");
    EXPECT_EQ(edit->toolTip(), "输入整数的余量，为空表示显示所有");
    QTest::keyClicks(edit, "1a-.2");
    EXPECT_EQ(edit->text(), "12");

    ExportSink sink;
    const struct {
        const char* text;
        QStringList remainders;
        QStringList contracts;
    } cases[] = {
        {"5", {"5.00", "3.00"}, {"K1", "K2"}},
        {"0", {}, {}},
        {"", {"5.00", "10.00", "3.00"}, {"K1", "", "K2"}},
        {"10", {"5.00", "10.00", "3.00"}, {"K1", "", "K2"}},
        {"4", {"3.00"}, {"K2"}},
    };
    db.exec("DELETE FROM sale_ContractList");   // the filter does not ask the database again
    for (const auto& c : cases) {
        edit->setText(c.text);
        w->Filter_UnlessClick();
        EXPECT_EQ(column(list, "Unless"), c.remainders) << c.text;
        EXPECT_EQ(column(list, "CalContractID"), c.contracts) << c.text;
        EXPECT_EQ(listOf(w, "DBGridProduct")->recordCount(), 2) << c.text;
    }
    // Export and print act on the rows kept.
    w->BitBtn1Click();
    const XlsxSheet s = sink.sheet();
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    EXPECT_EQ(s.cell(1, 9)->number(), 3);
    EXPECT_EQ(s.cell(2, 0), nullptr);

    ModalScript modal;
    QString shown;
    modal.then([&](QDialog* d) {
        shown = find<QLineEdit>(d, "ContractID")->text();
        d->close();
    });
    w->DBGridListDblClick();
    EXPECT_EQ(shown, "K2");
    edit->setText("0");
    w->Filter_UnlessClick();
    w->DBGridListDblClick();    // nothing listed: nothing opens
    EXPECT_EQ(modal.shown().size(), 1);
    delete w;
}

// The product and contract pages are read when first turned to or exported, not at opening; the
// line filter narrows the lines and leaves them unread.
TEST(QueryWindows, ContractRemaindersReadTheProductAndContractPagesWhenTurnedToOrExported)
{
    TestDb db;
    seedRemainders(db);
    StatementLog log;
    QPointer<TQContractLess> w = new TQContractLess;
    w->PrepareForm();
    w->show();
    cs::test::settle();
    find<QLineEdit>(w, "Edit_Unless")->setText("5");
    w->Filter_UnlessClick();
    EXPECT_EQ(column(listOf(w, "DBGridList"), "Unless"), QStringList({"5.00", "3.00"}));
    const QStringList opening = log.take();

    // A line of K2 with 5 to ship, stored after the window opened.
    db.exec("INSERT INTO sale_ContractList (ContractID, UniqueOrderID, Name, Model, Num, HaveSend, Price) VALUES"
            " ('K2', 7, '电机', 'C', 6, 1, 1)");
    {
        // The contract page exported without being turned to: read for the export.
        ExportSink sink;
        w->DBGridContractCellClick();
        w->BitBtn1Click();
        expectReadNowNotBefore(log.take(), opening);
        const XlsxSheet s = sink.sheet();
        ASSERT_TRUE(s.ok) << s.error.toStdString();
        EXPECT_EQ(s.cell(0, 6)->value, "未发数量");
        EXPECT_EQ(s.cell(1, 2)->value, "K1");
        EXPECT_EQ(s.cell(1, 6)->number(), 15);
        EXPECT_EQ(s.cell(2, 2)->value, "K2");
        EXPECT_EQ(s.cell(2, 6)->number(), 6);
        EXPECT_EQ(s.cell(3, 0), nullptr);
    }
    EXPECT_EQ(find<QTabWidget>(w, "PageControl")->currentIndex(), 0);

    find<QTabWidget>(w, "PageControl")->setCurrentIndex(1);
    expectReadNowNotBefore(log.take(), opening);
    EXPECT_EQ(w->currentGrid(), find<cs::ui::DbGrid>(w, "DBGridProduct"));
    EXPECT_EQ(column(listOf(w, "DBGridProduct"), "Unless"), QStringList({"20.00", "5.00", "3.00"}));
    // The lines keep their filter and the rows read at opening.
    EXPECT_EQ(column(listOf(w, "DBGridList"), "Unless"), QStringList({"5.00", "3.00"}));
    delete w;
}

namespace {

// The rows of a dataset as "key:value" with the value to four places.
QStringList remaindersOf(Dataset* ds, const char* key)
{
    QStringList out;
    ds->fetchAll();
    for (int r = 0; r < ds->recordCount(); ++r)
        out << QStringLiteral("%1:%2").arg(ds->valueAt(r, key).toString(),
                                            QString::number(ds->valueAt(r, "Unless").toDouble(), 'f', 4));
    return out;
}

} // namespace

// The product page counts each line as often as its contract number is on file: a missing
// contract's lines (and lines without a number) not at all, a number on file twice twice, a
// number typed in other letter case as the same contract; products without a model are one row.
TEST(QueryWindows, ContractRemaindersByProductCountEachLineAsOftenAsItsContractIsOnFile)
{
    TestDb db;
    seedPeople(db);
    db.exec("INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, RecordDate) VALUES"
            " ('K1', 'S1', 'C1', '2024-01-02'), ('K2', 'S1', 'C1', '2024-01-03'), ('K2', 'S2', 'C2', '2024-01-04'),"
            " ('K3', 'S2', 'C2', '2024-01-05');"
            "INSERT INTO sale_ContractList (ContractID, Name, Model, Num, HaveSend, Price) VALUES"
            " ('K1', '水泵', 'A', 10, 2.5, 1), ('k1', '水泵', 'A', 4, 0, 1), ('K2', '水泵', 'A', 3, 1, 1),"
            " ('K9', '水泵', 'A', 100, 0, 1), (NULL, '水泵', 'A', 50, 0, 1), ('K3', '阀门', NULL, 6, 0.5, 1),"
            " ('K2', '阀门', NULL, 1.25, 0, 1), ('K9', '电机', 'C', 7, 0, 1), ('K3', '电机', 'D', 2, 2, 1);");
    QPointer<TQContractLess> w = new TQContractLess;
    w->PrepareForm();
    Dataset* products = listOf(w, "DBGridProduct");
    const QStringList shown = [&] {
        QStringList out;
        products->fetchAll();
        for (int r = 0; r < products->recordCount(); ++r)
            out << QStringLiteral("%1/%2:%3/%4/%5")
                       .arg(products->valueAt(r, "Name").toString(), products->valueAt(r, "Model").toString())
                       .arg(products->valueAt(r, "NumSum").toDouble())
                       .arg(products->valueAt(r, "HaveSendSum").toDouble())
                       .arg(products->valueAt(r, "Unless").toDouble());
        return out;
    }();
    // 水泵 A: 10 + 4 + 3 twice; 阀门: 6 + 1.25 twice; 电机 C has no contract; 电机 D has nothing left.
    EXPECT_EQ(shown, QStringList({"水泵/A:20/4.5/15.5", "阀门/:8.5/0.5/8"}));
    EXPECT_EQ(shown, cs::test::rowsIn(db.path(),
        "SELECT l.Name || '/' || coalesce(l.Model, '') || ':' || Sum(l.Num) || '/' || Sum(l.HaveSend) || '/'"
        " || Sum(l.Num - l.HaveSend) FROM sale_ContractList AS l JOIN sale_Contract AS c ON c.ContractID = l.ContractID"
        " GROUP BY l.Name, l.Model HAVING round(Sum(l.Num - l.HaveSend), 4) > 0 ORDER BY l.Name, l.Model")
        .replaceInStrings(".0/", "/").replaceInStrings(QRegularExpression("\\.0$"), ""));
    delete w;
}

TEST(QueryWindows, ContractRemaindersKeepEveryRemainderAboveZeroToFourPlaces)
{
    TestDb db;
    seedPeople(db);
    // A line of 10 with 9.996 shipped still has 0.004 to ship; 0.00004 is the dust of sums of parts.
    // K9's lines have no contract row.
    db.exec("INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, RecordDate) VALUES"
            " ('K1', 'S1', 'C1', '2024-01-02'), ('K2', 'S1', 'C1', '2024-01-03'), ('K3', 'S2', 'C2', '2024-01-04');"
            "INSERT INTO sale_ContractList (ContractID, UniqueOrderID, Name, Model, Num, HaveSend, Price) VALUES"
            " ('K1', 1, '水泵', 'A', 10, 9.996, 1), ('K2', 2, '阀门', 'B', 10, 4.996, 1),"
            " ('K3', 3, '电机', 'C', 1, 0.99996, 1), ('K9', 4, '水泵', 'A', 8, 0, 1);");
    QPointer<TQContractLess> w = new TQContractLess;
    w->PrepareForm();
    Dataset* list = listOf(w, "DBGridList");
    EXPECT_EQ(remaindersOf(list, "ContractID"), QStringList({"K1:0.0040", "K2:5.0040"}));
    EXPECT_EQ(remaindersOf(listOf(w, "DBGridContract"), "ContractID"), QStringList({"K1:0.0040", "K2:5.0040"}));
    // The product page reads the lines of existing contracts only.
    EXPECT_EQ(remaindersOf(listOf(w, "DBGridProduct"), "Name"), QStringList({"水泵:0.0040", "阀门:5.0040"}));

    // The filter compares the remainder itself, not the remainder in cents.
    auto* edit = find<QLineEdit>(w, "Edit_Unless");
    const struct {
        const char* text;
        QStringList kept;
    } cases[] = {{"5", {"K1:0.0040"}}, {"6", {"K1:0.0040", "K2:5.0040"}}, {"0", {}}};
    for (const auto& c : cases) {
        edit->setText(c.text);
        w->Filter_UnlessClick();
        EXPECT_EQ(remaindersOf(list, "ContractID"), c.kept) << c.text;
    }
    delete w;
}

// A clerk prints or exports a long list while on a row in its middle: the list stays on that
// row and where it was scrolled to, in every window that prints and exports its grids.
TEST(QueryWindows, PrintAndExportLeaveTheGridOnTheRowAndScrollTheClerkWasOn)
{
    TestDb db;
    seedDay(db);
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)"
            " INSERT INTO sale_Customer (CustomerID, SalesID, Title) SELECT printf('M%03d', i), 'S1',"
            " printf('第%03d号客户', i) FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)"
            " INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, SendNum, SendAmount, Payment,"
            " Arrearage) SELECT 'S1', printf('M%03d', i), printf('D%03d', i), '2024-03-01', 1, i, 0, i FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)"
            " INSERT INTO sale_ContractList (ContractID, UniqueOrderID, Name, Num, Price) SELECT 'K1', 100 + i,"
            " '水泵', 1, i FROM n;");
    cs::Clock::setToday(QDate(2024, 6, 1));
    const struct {
        const char* window;
        std::function<cs::ui::Form*()> open;
        int page;
        const char* grid;
        const char* print;
        const char* exportButton;
    } cases[] = {
        {"每日信息", [] { auto* w = new TQDailyInfo; w->PrepareForm(); return w; }, 0, "DBGridOrder", "PrintDB",
         "ToExcel"},
        {"应收帐款 汇总到客户", [] { auto* w = new TQArrageList; w->PrepareForm(); return w; }, 2, "DBGrid_Customer",
         "Button1", "BitBtn1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        QPointer<cs::ui::Form> w = c.open();
        w->show();
        find<QTabWidget>(w, "PageControl")->setCurrentIndex(c.page);
        cs::test::settle();
        auto* g = find<cs::ui::DbGrid>(w, c.grid);
        ASSERT_GT(g->model()->rowCount(), 40);
        const QModelIndex row = g->model()->index(30, 1);
        g->scrollTo(row, QAbstractItemView::PositionAtCenter);
        cs::test::settle();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(row).center());
        cs::test::settle();
        ASSERT_EQ(g->dataset()->recNo(), 30);
        const int scrolled = g->verticalScrollBar()->value();
        ASSERT_GT(scrolled, 0);
        {
            PdfSink pdf;
            find<QPushButton>(w, c.print)->click();
            cs::test::settle();
            EXPECT_TRUE(pdf.printed());
            EXPECT_TRUE(pdf.text().contains("60.00")) << "the print holds every row";
        }
        EXPECT_EQ(g->dataset()->recNo(), 30) << "after printing";
        EXPECT_EQ(g->currentIndex().row(), 30) << "after printing";
        EXPECT_EQ(g->verticalScrollBar()->value(), scrolled) << "after printing";
        {
            ExportSink sink;
            find<QPushButton>(w, c.exportButton)->click();
            cs::test::settle();
            EXPECT_TRUE(sink.sheet().ok);
        }
        EXPECT_EQ(g->dataset()->recNo(), 30) << "after the export";
        EXPECT_EQ(g->currentIndex().row(), 30) << "after the export";
        EXPECT_EQ(g->verticalScrollBar()->value(), scrolled) << "after the export";
        delete w.data();
    }
    cs::Clock::setToday({});
}

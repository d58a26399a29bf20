// The query windows on a large database: 100,000 contracts with 300,000 lines, 100,000 shipments
// with 300,000 lines and their ledger rows, and, added here, three instalments per shipment,
// a receipt per shipment (when the generator made none), 300,000 invoice lines, 100,000
// transport costs and 50,000 expenses.
// Times opening each window and its refreshes and filters, then printing (to a PDF file) and
// exporting 100,000 rows, with the memory before and after.
//   bench_queries [database [contracts [lines]]]
//       database: made by an earlier run; a path that does not exist yet is generated there (at the
//       scale given, default 100,000 contracts and three lines each) and kept; default: a fresh
//       one, thrown away.
//   CHENGSUI_BENCH_RUNS=n times each action n times in the process (default 5);
//   CHENGSUI_BENCH_WINDOWS_ONLY=1 leaves out printing and export (for the largest files).
// The file is measured as the program leaves it: no statistics but those the program keeps itself
// (its start step is timed first; its close keeps them for the next run).
// Targets: daily information for today opens in under 0.3 s; every other opening in under 0.6 s
// (a page is read when first turned to); a refresh, or turning to every page, under 1 s; a print
// of 100,000 rows under 10 s and their export under 2 s, with flat memory.
#include "bench/PrintBench.h"
#include "bench/data/BenchDb.h"
#include "bench/data/BenchUtil.h"
#include "common/GridExport.h"
#include "common/GridPrinter.h"
#include "platform/db/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/PlannerStatistics.h"
#include "platform/db/Dataset.h"
#include "platform/report/Render.h"
#include "platform/shell/Memory.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"
#include "reports/Report_MainBoard.h"
#include "reports/TQArrageList.h"
#include "reports/TQDailyInfo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrinter>
#include <QTabWidget>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace {

const int kRuns = qEnvironmentVariableIsSet("CHENGSUI_BENCH_RUNS") ? qMax(1, qEnvironmentVariableIntValue("CHENGSUI_BENCH_RUNS")) : 5;

// CHENGSUI_BENCH_TRACE=file writes every statement the program runs there, with its values, under
// the name of the action that ran it: the reference reads the same statements in the sqlite3 shell.
FILE* g_trace = nullptr;

void traceTo(const QByteArray& file)
{
    if (file.isEmpty() || !(g_trace = std::fopen(file.constData(), "w")))
        return;
    sqlite3* h = cs::db::handleOf(cs::db::database());
    sqlite3_trace_v2(h, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, [](unsigned kind, void*, void* p, void* x) {
        if (kind == SQLITE_TRACE_PROFILE) {
            // Where an action's time goes: each statement that took 5 ms or more, from its first
            // step to its end (the program's own work between steps included), as a comment the
            // reference passes over.
            const double ms = double(*static_cast<sqlite3_int64*>(x)) / 1e6;
            if (ms >= 5)
                std::fprintf(g_trace, "-- took %.1f ms: %.80s\n", ms, sqlite3_sql(static_cast<sqlite3_stmt*>(p)));
            return 0;
        }
        const char* text = static_cast<const char*>(x);
        if (text && text[0] == '-' && text[1] == '-')
            return 0;  // a trigger's own statement
        char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
        std::fprintf(g_trace, "%s;\n", sql ? sql : text);
        sqlite3_free(sql);
        return 0;
    }, nullptr);
}

void traceMark(const char* kind, const char* what)
{
    if (g_trace)
        std::fprintf(g_trace, "-- %s: %s\n", kind, what);
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

// Runs prepare (untimed), then action and the painting it causes (timed), kRuns times.
void measure(const char* what, const std::function<void()>& action, const std::function<void()>& prepare,
             double targetMs, int runs = kRuns)
{
    std::vector<double> ms;
    long long disk = 0;
    for (int i = 0; i < runs; ++i) {
        traceMark("prepare", what);
        if (prepare)
            prepare();
        traceMark("action", what);
        const long long diskBefore = cs::bench::diskReadBytes();
        QElapsedTimer t;
        t.start();
        action();
        QApplication::processEvents();
        ms.push_back(t.nsecsElapsed() / 1e6);
        disk += cs::bench::diskReadBytes() - diskBefore;
    }
    const double first = ms.front();
    const double median = cs::bench::median(ms);
    // Padded to the columns a terminal shows: page captions are Chinese, two columns a character.
    QString label = QString::fromUtf8(what);
    int columns = 0;
    for (const QChar c : label)
        columns += c.unicode() >= 0x2E80 ? 2 : 1;
    label += QString(qMax(0, 60 - columns), QLatin1Char(' '));
    // Reads from the disk itself, over every timed run, where there were any worth naming.
    const QByteArray fromDisk = disk >= (1 << 20) ? QStringLiteral("  (%1 MB from disk)").arg(disk >> 20).toUtf8() : QByteArray();
    std::printf("  %s %9.1f ms  (first %8.1f)%s%s\n", qPrintable(label), median, first,
                median < targetMs ? "  ok" : "  OVER TARGET", fromDisk.constData());
}

// The rows the query windows read that the generator does not make, set-based.
void addQueryRows()
{
    const QSqlDatabase db = cs::db::database();
    cs::db::executeScript(db, QStringLiteral(
        "BEGIN;"
        // Three instalments per shipment (30 %, 30 %, 40 % at 0, 30 and 60 days), the last two owed.
        "INSERT INTO sale_ReckonReceivable (SalesID, CustomerID, ConsigID, SendDate, Days, ContractID, ContractNum,"
        "  ContractAmount, ContractDate, ReceDate, ReceAmount, Arrearage, OverDue, OverDue30)"
        " SELECT r.SalesID, r.CustomerID, r.ConsigID, r.SendDate, r.Days, l.ContractID, l.n, l.a, r.SendDate,"
        "  date(r.SendDate, '+' || t.d || ' days'), round(l.a * t.s / 100, 2),"
        "  CASE WHEN t.d = 0 THEN 0 ELSE round(l.a * t.s / 100, 2) END,"
        "  CASE WHEN t.d = 30 THEN round(l.a * t.s / 100, 2) ELSE 0 END, 0"
        " FROM sale_ReckonCenter r"
        " JOIN (SELECT ConsigID, ContractID, sum(Num) AS n, sum(Num * Price) AS a FROM sale_ConsignmentList"
        "  GROUP BY ConsigID, ContractID) l ON l.ConsigID = r.ConsigID"
        " CROSS JOIN (SELECT 0 AS d, 30 AS s UNION ALL SELECT 30, 30 UNION ALL SELECT 60, 40) t"
        " ORDER BY r.UniqueID, t.d;"
        // Receipts of the first instalment, unless the generator made receipts of its own.
        "UPDATE sale_ReckonCenter SET Payment = round(SendAmount * 0.3, 2), Arrearage = SendAmount - round(SendAmount * 0.3, 2)"
        " WHERE NOT EXISTS (SELECT 1 FROM sale_Payment);"
        "UPDATE sale_ReckonCenter SET OverDue = round(Arrearage * 0.4, 2), OverDue30 = round(Arrearage * 0.4, 2);"
        "INSERT INTO sale_Payment (UniqueCollection, SalesID, CustomerID, RecordDate, Amount, TrafficFee, Backup)"
        " SELECT UniqueID, SalesID, CustomerID, SendDate, Payment, 0, '电汇' FROM sale_ReckonCenter"
        " WHERE NOT EXISTS (SELECT 1 FROM sale_Payment) ORDER BY UniqueID;"
        "INSERT INTO sale_InvoiceList (InvoiceID, RecordDate, SalesID, CustomerID, ContractID, ConsigID, UniqueConsigID,"
        "  OneID, TwoID, ThreeID, Name, Model, Spec, Unit, Num, Price)"
        " SELECT 'FP' || ConsigID, RecordDate, SalesID, CustomerID, ContractID, ConsigID, UniqueConsigID, OneID, TwoID,"
        "  ThreeID, Name, Model, Spec, Unit, Num, Price FROM sale_ConsignmentList ORDER BY UniqueID;"
        "INSERT INTO sale_TrafficList (ConsigID, SalesID, CustomerID, RecordDate, TrafficType, TrafficKind, Fee)"
        " SELECT ConsigID, SalesID, CustomerID, RecordDate, '汽运', '运费', 100 + UniqueID % 50 FROM sale_Consignment"
        " ORDER BY UniqueID;"
        "INSERT INTO sale_FeeManager (SalesID, CustomerID, ContractID, FeeID, RecordDate, FeeFund, ScaleCompany, ScaleSales)"
        " SELECT SalesID, CustomerID, ContractID, 'F01', RecordDate, 200, 50, 50 FROM sale_Contract WHERE UniqueID % 2 = 0"
        " ORDER BY UniqueID;"
        "COMMIT;"));
}

template <class W>
void openWindow(QPointer<W>& var)
{
    var = new W;
    var->PrepareForm();
    var->resize(1280, 800);
    var->show();
}

template <class W>
void closeWindow(QPointer<W>& var)
{
    delete var.data();
    settle();
}

// Times the turn to each page of a query window after the first, each on a window just opened:
// a page is read when first shown, and each turn is what a clerk waits for.
template <class W>
void measurePageTurns(QPointer<W>& var, double targetMs)
{
    const int pages = var->template findChild<QTabWidget*>("PageControl")->count();
    for (int p = 1; p < pages; ++p) {
        const QString caption = var->template findChild<QTabWidget*>("PageControl")->tabText(p).remove(QLatin1Char('&'));
        const QByteArray what = QStringLiteral("then turn to page %1 (%2), read when first shown").arg(p + 1).arg(caption).toUtf8();
        measure(what.constData(),
                [&var, p] {
                    var->template findChild<QTabWidget*>("PageControl")->setCurrentIndex(p);
                    QApplication::processEvents();
                },
                [&var] {
                    closeWindow(var);
                    openWindow(var);
                },
                targetMs);
    }
}

// Prints or exports the grid, with the time and the memory it took.
void heavy(const char* what, const std::function<void()>& action, double targetMs)
{
    settle();
    const long before = cs::bench::statusKb("VmRSS:");
    QElapsedTimer t;
    t.start();
    action();
    const double ms = t.nsecsElapsed() / 1e6;
    settle();
    std::printf("  %-60s %9.1f ms  rss %ld -> %ld MB, peak %ld MB%s\n", what, ms, before / 1024,
                cs::bench::statusKb("VmRSS:") / 1024, cs::bench::statusKb("VmHWM:") / 1024, ms < targetMs ? "  ok" : "  OVER TARGET");
}

} // namespace

int main(int argc, char** argv)
{
    cs::shell::keepFreedMemoryForReuse();   // as the program does
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QString path;
    const cs::bench::Scale scale = cs::bench::scaleFromArgs(argc - 1, argv + 1);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath("bench.db");
    if (QFileInfo(path).isFile()) {
        cs::db::openConnection(path);
    } else {
        std::printf("generating %d contracts, %d lines, their shipments:\n", scale.contracts, scale.lines);
        QElapsedTimer t;
        t.start();
        cs::bench::generateDatabase(path, scale);
        cs::db::openConnection(path);
        addQueryRows();
        std::printf("  %-60s %9.1f s\n", "whole database", t.elapsed() / 1000.0);
    }
    traceTo(qgetenv("CHENGSUI_BENCH_TRACE"));
    traceMark("action", "start: the planner's statistics kept");
    {
        const bool had = cs::db::exists(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = 'sqlite_stat1'"));
        QElapsedTimer t;
        t.start();
        cs::db::keepPlannerStatistics();
        std::printf("  %-60s %9.1f ms  (%s)\n", "start: the planner's statistics kept", t.nsecsElapsed() / 1e6,
                    had ? "the file had statistics" : "the file had none");
    }
    // Today is the last day of the generated years.
    const QDate today = scale.firstDay.addDays(scale.days - 1);
    cs::Clock::setToday(today);
    for (const char* table : {"sale_Contract", "sale_ContractList", "sale_ConsignmentList", "sale_ReckonCenter",
                              "sale_ReckonReceivable", "sale_Payment", "sale_InvoiceList", "sale_TrafficList",
                              "sale_FeeManager"})
        std::printf("  %-24s %8lld rows\n", table,
                    cs::db::scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toLongLong());
    {
        cs::ui::DbGrid warm;   // the first Qt start (fonts, style) is kept out of the figures
        warm.show();
        settle();
    }
    using namespace cs::reports;
    // CHENGSUI_BENCH_WINDOWS=daily,receivables,remainders,board times only the windows named.
    const QStringList only = QString::fromLocal8Bit(qgetenv("CHENGSUI_BENCH_WINDOWS")).split(',', Qt::SkipEmptyParts);
    const auto wanted = [&](const char* name) { return only.isEmpty() || only.contains(QLatin1String(name)); };

    if (wanted("daily")) {
        std::printf("\ndaily information (TQDailyInfo), today %s:\n", qPrintable(today.toString(Qt::ISODate)));
        measure("open for today (PrepareForm and show)", [] { openWindow(QDailyInfo); }, [] { closeWindow(QDailyInfo); },
                300);
        measurePageTurns(QDailyInfo, 1000);
        // The refreshes below read the order page, the one shown, as a clerk's first refresh does.
        QDailyInfo->findChild<QTabWidget*>("PageControl")->setCurrentIndex(0);
        const auto refresh = [](const QString& from, const QString& to) {
            return [=] {
                QDailyInfo->findChild<QLineEdit*>("Bdate")->setText(from);
                QDailyInfo->findChild<QLineEdit*>("Edate")->setText(to);
                QDailyInfo->Query_RefreshClick();
            };
        };
        measure("refresh: one month", refresh(today.addDays(-30).toString(Qt::ISODate), today.toString(Qt::ISODate)), {},
                1000);
        measure("refresh: one year", refresh(today.addDays(-364).toString(Qt::ISODate), today.toString(Qt::ISODate)), {},
                1000);
        measure("refresh: every day", refresh("2000-01-01", today.toString(Qt::ISODate)), {}, 1000);
        closeWindow(QDailyInfo);
    }

    if (wanted("receivables")) {
        std::printf("\nreceivables (TQArrageList):\n");
        measure("open (total and the page shown, PrepareForm and show)", [] { openWindow(QArrageList); },
                [] { closeWindow(QArrageList); }, 600);
        measurePageTurns(QArrageList, 1000);
        measure("instalment list: scroll to the last row (Ctrl+End)",
                [] {
                    auto* g = QArrageList->findChild<cs::ui::DbGrid*>("DBGrid_List");
                    g->setFocus();
                    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
                    QApplication::sendEvent(g, &end);
                },
                [] {
                    closeWindow(QArrageList);
                    openWindow(QArrageList);
                },
                1000);
    }

    if (wanted("remainders")) {
        std::printf("\ncontract remainders (TQContractLess):\n");
        measure("open (the page shown, PrepareForm and show)", [] { openWindow(QContractLess); },
                [] { closeWindow(QContractLess); }, 600);
        measurePageTurns(QContractLess, 1000);
        const auto filter = [](const char* text) {
            return [=] {
                QContractLess->findChild<QLineEdit*>("Edit_Unless")->setText(QString::fromLatin1(text));
                QContractLess->Filter_UnlessClick();
            };
        };
        measure("filter: remainder at most 5 (first time reads every line)", filter("5"),
                [] {
                    closeWindow(QContractLess);
                    openWindow(QContractLess);
                },
                1000);
        // The window's close, its filtered copy of every line given up with it.
        measure("close after the first filter", [] { delete QContractLess.data(); },
                [filter] {
                    if (QContractLess)
                        closeWindow(QContractLess);
                    openWindow(QContractLess);
                    filter("5")();
                    settle();
                },
                100);
        openWindow(QContractLess);
        filter("5")();
        measure("filter again: at most 50", filter("50"), {}, 1000);
        measure("filter off (empty)", filter(""), {}, 1000);
        const int remainderRows = QContractLess->findChild<cs::ui::DbGrid*>("DBGridList")->dataset()->recordCount();
        std::printf("  (%d lines with a remainder)\n", remainderRows);
        closeWindow(QContractLess);
    }

    if (wanted("board")) {
        std::printf("\nreport board (TReport_Main):\n");
        measure("open (PrepareForm and show)", [] { openWindow(Report_Main); }, [] { closeWindow(Report_Main); }, 600);
    }

    traceMark("prepare", "print and export");
    if (qEnvironmentVariableIntValue("CHENGSUI_BENCH_WINDOWS_ONLY") == 1) {
        cs::db::closeConnection();
        return 0;
    }

    // 100,000 rows: the shipments page of the receivables window over as many shipments.
    constexpr int kPrintRows = 100000;
    std::printf("\nprint and export %d rows (应收帐款 by shipment, 14 columns):\n", kPrintRows);
    openWindow(QArrageList);
    cs::ui::DbGrid* consig = cs::bench::shipmentPageOver(*QArrageList, kPrintRows);
    const int printRows = consig->dataset()->recordCount();
    std::printf("  (%d rows%s)\n", printRows, printRows < kPrintRows ? ": the database has fewer shipments" : "");
    QPrinter& printer = cs::report::sharedPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("print.pdf"));
    int pages = 0;
    heavy("TDBGridPrinter to a PDF file",
          [&] {
              TDBGridPrinter p;
              p.SetUp(QStringLiteral("应收帐款查询报表"), consig, false);
              p.Print();
              pages = p.PrintedPages;
          },
          10000);
    std::printf("  (%d pages, %.1f MB)\n", pages, QFileInfo(dir.filePath("print.pdf")).size() / 1048576.0);
    cs::frame::setGridExportFolder(dir.filePath("exports"));
    cs::frame::setWorkbookOpener([](const QString&) { return true; });
    // The export says where the workbook went; the bench answers for the clerk.
    cs::ui::Messages::setHandler([](const cs::ui::MessageRecord&) { return cs::ui::Answer::Ok; });
    QString book;
    heavy("ExportGridToExcel", [&] { book = ExportGridToExcel(consig); }, 2000);
    std::printf("  (%.1f MB)\n", QFileInfo(book).size() / 1048576.0);
    closeWindow(QArrageList);
    cs::db::closeConnection();
    return 0;
}

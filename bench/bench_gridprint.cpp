// Printing or exporting one grid of many rows alone, so that a timer of the whole process sees it
// apart from the windows: the receivables window's shipment page (14 columns) over the first rows
// shipments of a database that generate_db or bench_queries made.
//   bench_gridprint <database> print|export [rows]   (default 100,000 rows)
// Prints the time the print or the export took, its pages or its size and the memory before,
// after and at its peak. Targets for 100,000 rows: print under 10 s, export under 2 s, memory flat.
// CHENGSUI_BENCH_KEEP=1 keeps the PDF or the workbook in its temporary folder, to be looked at.
#include "bench/PrintBench.h"
#include "bench/data/BenchUtil.h"
#include "common/GridExport.h"
#include "common/GridPrinter.h"
#include "platform/db/Database.h"
#include "platform/report/Render.h"
#include "platform/shell/Memory.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    cs::shell::keepFreedMemoryForReuse();   // as the program does
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QString what = argc > 2 ? QString::fromLatin1(argv[2]) : QString();
    if (argc < 3 || !QFileInfo(QString::fromLocal8Bit(argv[1])).isFile() || (what != "print" && what != "export")) {
        std::fprintf(stderr, "usage: bench_gridprint <database> print|export [rows]\n");
        return 2;
    }
    const int rows = argc > 3 ? std::atoi(argv[3]) : 100000;
    cs::db::openConnection(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir dir;
    if (qEnvironmentVariableIsSet("CHENGSUI_BENCH_KEEP"))
        dir.setAutoRemove(false);

    auto* window = new cs::reports::TQArrageList;
    window->PrepareForm();
    window->resize(1280, 800);
    window->show();
    cs::ui::DbGrid* grid = cs::bench::shipmentPageOver(*window, rows);
    QApplication::processEvents();
    const int shown = grid->dataset()->recordCount();

    const long before = cs::bench::statusKb("VmRSS:") / 1024;
    QElapsedTimer t;
    t.start();
    QString result;
    if (what == "print") {
        QPrinter& printer = cs::report::sharedPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("print.pdf"));
        TDBGridPrinter p;
        p.SetUp(QStringLiteral("应收帐款查询报表"), grid, false);
        p.Print();
        result = QStringLiteral("%1 pages, %2 MB").arg(p.PrintedPages)
                     .arg(QFileInfo(dir.filePath("print.pdf")).size() / 1048576.0, 0, 'f', 1);
    } else {
        cs::frame::setGridExportFolder(dir.filePath("exports"));
        cs::frame::setWorkbookOpener([](const QString&) { return true; });
        // The export says where the workbook went; the bench answers for the clerk.
        cs::ui::Messages::setHandler([](const cs::ui::MessageRecord&) { return cs::ui::Answer::Ok; });
        const QString book = ExportGridToExcel(grid);
        result = QStringLiteral("%1 MB").arg(QFileInfo(book).size() / 1048576.0, 0, 'f', 1);
    }
    const double ms = t.nsecsElapsed() / 1e6;
    const long after = cs::bench::statusKb("VmRSS:") / 1024;
    const long peak = cs::bench::statusKb("VmHWM:") / 1024;
    std::printf("%s %d rows: %.1f ms (%.1f us a row), %s; rss %ld -> %ld MB, peak %ld MB\n", qPrintable(what), shown,
                ms, shown > 0 ? ms * 1000 / shown : 0.0, qPrintable(result), before, after, peak);
    delete window;
    cs::db::closeConnection();
    return 0;
}

// Datasets and grids over large results, each figure beside the same statement read once with a
// plain forward-only query in the same run:
//   - opening a grid over a table: time until the first rows are painted;
//   - walking every row (first .. next, every column read by name) of a table, of a list sorted
//     on columns without an index and of a grouped query; and the same rows read by row number
//     without moving the current record, as a print or an export reads them;
//   - Ctrl+End in a grid (the last record of the whole result current and painted);
//   - the memory a grid costs after Ctrl+End and paging through the middle.
// Usage: bench_grid [--walks] [rows...]   (default 100000 1000000; --walks: the walks alone)
#include "bench/data/BenchDb.h"
#include "bench/data/BenchUtil.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {
long rssKb() { return cs::bench::statusKb("VmRSS:"); }

// One statement fills the table: 5,000 customers, 37 models, 11 specifications.
void fill(int rows)
{
    cs::db::execute(QStringLiteral(
        "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1)"
        " INSERT INTO sale_ConsignmentList (ConsigID, UniqueConsigID, SalesID, CustomerID, ContractID,"
        " UniqueOrderID, OneID, TwoID, ThreeID, Name, Model, Spec, Unit, Num, Price, RecordDate, Days)"
        " SELECT '20240101-' || printf('%03d', i % 1000), i, 'S01', 'C' || (i % 5000), 'HT' || (i / 10), i,"
        " '101', '10101', '1010101', '水泵', 'P-' || (i % 37), (i % 11) || '0V', '台', (i % 97) + 0.5,"
        " 1234.56 + i % 100, date('2024-01-01', '+' || (i % 365) || ' days'), 3 FROM s").arg(rows));
}

void key(QWidget* w, int k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, k, m);
    QApplication::sendEvent(w, &press);
}

// Seconds of processor time this thread spent: on a busy machine the wall clock counts the
// waits for a processor too.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

double seconds(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e9;
}

// The statement read once, every column of every row.
qint64 plainRead(const QString& sql)
{
    QSqlQuery q(cs::db::database());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        qFatal("%s", qPrintable(sql));
    const int cols = q.record().count();
    qint64 sink = 0;
    while (q.next())
        for (int i = 0; i < cols; ++i)
            sink += q.value(i).isNull() ? 0 : 1;
    return sink;
}

// Every record from first to last, every column read by name, as prints and exports do. The
// seconds of the copy of the rows past the first page, which the walk reads them from, go to copyS.
qint64 walk(cs::db::Dataset& ds, double* copyS)
{
    ds.open();
    *copyS = seconds([&] { ds.fetchAll(); });
    const QStringList cols = ds.columnNames();
    qint64 sink = 0;
    if (ds.isEmpty())
        return sink;
    ds.first();
    do {
        for (const QString& c : cols)
            sink += ds.value(c).isNull() ? 0 : 1;
    } while (ds.next());
    return sink;
}

// Every row by its number, every column read by name, the current record left where it is: what a
// print or an export does.
qint64 walkByRow(cs::db::Dataset& ds)
{
    ds.open();
    ds.fetchAll();
    const QStringList cols = ds.columnNames();
    qint64 sink = 0;
    for (int r = 0, rows = ds.recordCount(); r < rows; ++r)
        for (const QString& c : cols)
            sink += ds.valueAt(r, c).isNull() ? 0 : 1;
    return sink;
}

struct Case {
    const char* name;
    QString table, orderBy, sql;  // a table (ordered) or a query
    QString plain;                // the dataset's statement, read once
};
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QList<int> sizes;
    bool walksOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--walks")
            walksOnly = true;
        else
            sizes << QString::fromLocal8Bit(argv[i]).toInt();
    }
    if (sizes.isEmpty())
        sizes = {100000, 1000000};
    {
        // The first Qt start (fonts, style, platform plugin) is kept out of the figures.
        cs::ui::DbGrid warm;
        warm.show();
        QApplication::processEvents();
    }
    const QString all = "SELECT rowid AS __rowid, * FROM sale_ConsignmentList";
    const QString grouped = "SELECT CustomerID, count(*) AS Lines, sum(Num) AS Num, sum(Num * Price) AS Amount"
                            " FROM sale_ConsignmentList GROUP BY CustomerID";
    const std::vector<Case> cases{
        {"table", "sale_ConsignmentList", {}, {}, all + " ORDER BY rowid"},
        {"sorted, no index", "sale_ConsignmentList", "Spec, Model, Price DESC", {},
         all + " ORDER BY Spec, Model, Price DESC, rowid"},
        {"grouped query", {}, {}, grouped, grouped},
    };
    for (int rows : sizes) {
        QTemporaryDir dir;
        const QString path = dir.filePath("bench.db");
        cs::bench::openFreshDatabase(path);
        const double fillS = seconds([&] { fill(rows); });
        std::printf("\n%d rows (filled by one INSERT ... SELECT in %.1f s)\n", rows, fillS);
        std::printf("  %-26s %12s %12s %8s %12s %10s %12s %8s\n", "walk every row", "plain (s)", "dataset (s)", "ratio",
                    "its copy (s)", "cpu ratio", "by row (s)", "ratio");
        for (const Case& c : cases) {
            const auto source = [&](cs::db::Dataset& ds) {
                if (c.table.isEmpty())
                    ds.setSql(c.sql);
                else
                    ds.setTable(c.table, c.orderBy);
            };
            plainRead(c.plain);  // the file's pages in the cache for both
            const double cpu0 = cpuSeconds();
            const double plainS = seconds([&] { plainRead(c.plain); });
            const double cpu1 = cpuSeconds();
            double copyS = 0;
            const double walkS = seconds([&] {
                cs::db::Dataset ds;
                source(ds);
                walk(ds, &copyS);
            });
            const double cpu2 = cpuSeconds();
            const double byRowS = seconds([&] {
                cs::db::Dataset ds;
                source(ds);
                walkByRow(ds);
            });
            std::printf("  %-26s %12.3f %12.3f %8.2f %12.3f %10.2f %12.3f %8.2f\n", c.name, plainS, walkS, walkS / plainS,
                        copyS, (cpu2 - cpu1) / (cpu1 - cpu0), byRowS, byRowS / plainS);
        }
        if (walksOnly) {
            cs::db::closeConnection();
            continue;
        }

        std::printf("  %-26s %12s %12s %8s %14s %14s\n", "grid", "plain (s)", "grid (s)", "ratio", "open KiB",
                    "after End KiB");
        for (const Case& c : cases) {
            if (c.table.isEmpty())
                continue;
            const double plainS = seconds([&] { plainRead(c.plain); });
            const long before = rssKb();
            cs::db::Dataset ds;
            ds.setTable(c.table, c.orderBy);
            cs::ui::DbGrid grid;
            grid.resize(1200, 800);
            const double openS = seconds([&] {
                ds.open();
                grid.setDataset(&ds);
                grid.show();
                QApplication::processEvents();
                grid.viewport()->repaint();
            });
            const long afterOpen = rssKb();
            grid.setFocus();
            grid.setCurrentIndex(ds.index(0, 1));
            const double endS = seconds([&] {
                key(&grid, Qt::Key_End, Qt::ControlModifier);
                grid.viewport()->repaint();
            });
            if (ds.recNo() != rows - 1 || grid.currentIndex().row() != rows - 1)
                std::printf("  Ctrl+End ended on row %d of %d\n", ds.recNo(), rows);
            // Paging through the middle: rows shown come and go, memory stays.
            grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum() / 2);
            for (int i = 0; i < 50; ++i) {
                key(&grid, Qt::Key_PageDown);
                grid.viewport()->repaint();
            }
            const long afterEnd = rssKb();
            std::printf("  %-26s %12.3f %12.3f %8.2f %14ld %14ld\n",
                        QByteArray("Ctrl+End, ").append(c.name).constData(), plainS, endS, endS / plainS,
                        afterOpen - before, afterEnd - before);
            std::printf("  %-26s %12s %12.0f ms\n", "  first rows painted", "", openS * 1000);
        }
        cs::db::closeConnection();
    }
    return 0;
}

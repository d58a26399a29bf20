// The comprehensive information and sales performance windows over the bench database (100,000
// contracts, 300,000 lines, 100,000 shipments with their receipts and settlements by default).
// Times filling the performance work table for a year, opening the three windows, and the
// account statement of a customer with 500 rows (fill and layout).
// Usage: bench_collage [contracts lines]
#include "bench/data/BenchDb.h"
#include "bench/data/BenchUtil.h"
#include "platform/db/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Preview.h"
#include "platform/ui/DataControls.h"
#include "reports/CheckAmount.h"
#include "reports/GradeTable.h"
#include "reports/GradeWindows.h"
#include "reports/StatementPrints.h"
#include "reports/TQCollageInfo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {
using cs::bench::timed;

// Shows w and repaints every DbGrid viewport at once, so grid painting falls inside the timed span
// instead of being left to the event loop.
void paint(QWidget* w)
{
    w->show();
    for (auto* g : w->findChildren<cs::ui::DbGrid*>())
        g->viewport()->repaint();
}

// Gives the first customer 400 shipments and 100 receipts of its own besides the generated ones.
QString customerWith500Rows()
{
    // The customer with the lowest UniqueID.
    const QString c = cs::db::scalar(QStringLiteral("SELECT CustomerID FROM sale_Customer ORDER BY UniqueID LIMIT 1")).toString();
    cs::db::Transaction t;
    // Adds 400 ledger rows numbered B000001..B000400, each owing 1234.56 + i. They are shipped
    // from 2024-01-01 on, i % 360 days later, so i = 365 falls on 2024-01-06. The join to
    // sale_Customer supplies the customer's SalesID.
    cs::db::execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
        " INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, SendNum, SendAmount, Arrearage)"
        " SELECT c.SalesID, c.CustomerID, printf('B%06d', i), date('2024-01-01', '+' || (i % 360) || ' days'), 3,"
        "  1234.56 + i, 1234.56 + i FROM n, sale_Customer c WHERE c.CustomerID = :c"),
        {{QStringLiteral("c"), c}});
    // Adds 100 receipts of 999.5 every three days, from 2024-01-18 for i = 1 to 300 days after
    // 2024-01-15 for i = 100.
    cs::db::execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100)"
        " INSERT INTO sale_Payment (SalesID, CustomerID, RecordDate, Amount)"
        " SELECT c.SalesID, c.CustomerID, date('2024-01-15', '+' || (i * 3) || ' days'), 999.5"
        " FROM n, sale_Customer c WHERE c.CustomerID = :c"),
        {{QStringLiteral("c"), c}});
    t.commit();
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const cs::bench::Scale scale = cs::bench::scaleFromArgs(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    const long long genMs = timed([&] { cs::bench::generateDatabase(path, scale, false); });
    cs::db::openConnection(path);
    // Pins today to the last day of 2024, the year the grade table is filled for.
    cs::Clock::setToday(QDate(2024, 12, 31));
    const int ledger = cs::db::scalar(QStringLiteral("SELECT count(*) FROM sale_ReckonCenter")).toInt();
    const int receipts = cs::db::scalar(QStringLiteral("SELECT count(*) FROM sale_Payment")).toInt();
    std::printf("contracts %d, lines %d, ledger rows %d, receipts %d (generated in %.1f s)\n", scale.contracts,
                scale.lines, ledger, receipts, genMs / 1000.0);

    // -1 marks that no run has been timed yet, so the first run's time is taken as it is and later
    // runs can only lower it.
    long long best = -1;
    for (int i = 0; i < 3; ++i) {
        const long long ms = timed([] { cs::reports::FillGradeTable(2024); });
        best = best < 0 ? ms : qMin(best, ms);
    }
    std::printf("FillGradeTable year     %6lld ms (best of 3)\n", best);
    // A twelve-month range across a year end, July 2023 to June 2024.
    const long long rangeMs = timed([] { cs::reports::FillGradeTable(QDate(2023, 7, 1), QDate(2024, 6, 30)); });
    std::printf("FillGradeTable range    %6lld ms\n", rangeMs);

    auto* collage = new cs::reports::TQCollageInfo;
    collage->resize(1200, 800);
    // Opening counts PrepareForm and the first synchronous paint.
    const long long collageMs = timed([&] { collage->PrepareForm(); paint(collage); });
    std::printf("open TQCollageInfo      %6lld ms\n", collageMs);
    // Moves the salesman list to its middle record, so the click below acts on it; the click is
    // timed on its own, after opening.
    auto* sales = collage->findChild<cs::db::Dataset*>(QStringLiteral("Query_Sales"));
    sales->setRecNo(sales->recordCount() / 2);
    const long long clickMs = timed([&] { collage->DBGrid1CellClick(); });
    std::printf("salesman click          %6lld ms\n", clickMs);
    // Each window is deleted before the next one opens, so only one is alive during each timing.
    delete collage;

    auto* grade = new cs::reports::TQGrade;
    const long long gradeMs = timed([&] { grade->PrepareForm(); paint(grade); });
    std::printf("open TQGrade            %6lld ms\n", gradeMs);
    delete grade;
    auto* depart = new cs::reports::TQDepartGrade;
    const long long departMs = timed([&] { depart->PrepareForm(); paint(depart); });
    std::printf("open TQDepartGrade      %6lld ms\n", departMs);
    delete depart;

    const QString customer = customerWith500Rows();
    // Counts the customer's ledger rows and receipts together: its generated rows plus the 500
    // just added.
    const int rows = cs::db::scalar(QStringLiteral("SELECT (SELECT count(*) FROM sale_ReckonCenter WHERE CustomerID = :c)"
                                                   " + (SELECT count(*) FROM sale_Payment WHERE CustomerID = :c)"),
                                    {{QStringLiteral("c"), customer}}).toInt();
    // Fill and layout are timed apart, once each.
    const long long fillMs = timed([&] { cs::reports::FillCheckAmount(customer); });
    int pages = 0;
    const long long printMs = timed([&] {
        cs::reports::TNark_CheckAmount form;
        form.SetParams(QStringLiteral("客户"), QStringLiteral("2023-01-01"), QStringLiteral("2025-12-31"));
        form.BuildReport();
        // The page count of the laid-out document, printed beside the timings.
        pages = form.document().pageCount();
    });
    std::printf("statement of %d rows: fill %lld ms, layout %lld ms (%d pages)\n", rows, fillMs, printMs, pages);
    cs::db::closeConnection();
    return 0;
}

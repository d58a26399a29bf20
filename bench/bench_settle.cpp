// AutoSettle of one receipt over a customer's open ledger rows, on a ledger of many customers,
// then the collection centre opened on that ledger with 10,000 customers and 100,000 receipts.
// Usage: bench_settle [open rows of the customer] [rows of the whole ledger]  (default 1000 100000)
// Each run settles every open row (the receipt covers them all), is checked, and is undone.
#include "data/BenchDb.h"
#include "platform/db/Database.h"
#include "platform/format/NumberFormat.h"
#include "sales/Settlement.h"
#include "sales/TfCollection_Main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void fill(int open, int total)
{
    // Everything is inserted in one transaction, so the whole ledger and the receipt are committed
    // together.
    cs::db::Transaction t;
    // Other customers' rows first, then the customer's, so its rows are spread among others'.
    cs::db::execute(QStringLiteral(
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :n) "
                        "INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, SendNum, SendAmount, Payment, Arrearage) "
                        "SELECT 'S01', 'C' || (i % 997), 'K' || i, date('2025-01-01', '+' || (i % 365) || ' days'), 1, "
                        "i % 500 + 0.1, 0, i % 500 + 0.1 FROM n"),
                    {{QStringLiteral("n"), std::max(0, total - open)}});
    // The recursive CTE numbers the rows from 1. Each of the customer's rows owes 0.1×(i%7+1),
    // which runs from 0.1 to 0.7; for example, row 10 owes 0.4.
    cs::db::execute(QStringLiteral(
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :n) "
                        "INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, SendNum, SendAmount, Payment, Arrearage) "
                        "SELECT 'S01', 'BENCH', 'B' || i, '2025-06-01', 1, 0.1 * (i % 7 + 1), 0, 0.1 * (i % 7 + 1) FROM n"),
                    {{QStringLiteral("n"), open}});
    // For 1000 open rows, 142 full cycles of 1…7 sum to 3976 and rows 995 to 1000 add
    // 2+3+4+5+6+7=27. That gives 400.30 owed, and the receipt is rounded to this to the cent so
    // that it exactly covers every row.
    const double owed =
        cs::db::scalar(QStringLiteral("SELECT total(Arrearage) FROM sale_ReckonCenter WHERE CustomerID = 'BENCH'")).toDouble();
    // Receipt number 1 is the one AutoSettle settles and receiptBalance checks in main.
    cs::db::execute(QStringLiteral("INSERT INTO sale_Payment (UniqueCollection, SalesID, CustomerID, RecordDate, Amount) "
                                   "VALUES (1, 'S01', 'BENCH', '2025-07-01', :a)"),
                    {{QStringLiteral("a"), cs::fmt::round2(owed)}});
    t.commit();
}

void undo()
{
    cs::db::Transaction t;
    // Every BENCH row is reset to fully owed and every collection record is removed, so each run
    // starts from the same ledger.
    cs::db::execute(QStringLiteral("UPDATE sale_ReckonCenter SET Arrearage = SendAmount, Payment = 0, RushAmount = 0 "
                                   "WHERE CustomerID = 'BENCH'"));
    cs::db::execute(QStringLiteral("DELETE FROM sale_ReckonCollection"));
    t.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int open = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    // total is raised to at least open, and open to at least 1.
    const int total = argc > 2 ? std::max(open, atoi(argv[2])) : 100000;
    QTemporaryDir dir;
    cs::bench::openFreshDatabase(dir.filePath(QStringLiteral("bench.db")));
    fill(open, total);

    std::vector<double> ms;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer t;
        t.start();
        const int settled = cs::sales::AutoSettle(QStringLiteral("BENCH"), 1);
        ms.push_back(t.nsecsElapsed() / 1e6);
        const double left =
            cs::db::scalar(QStringLiteral("SELECT total(Arrearage) FROM sale_ReckonCenter WHERE CustomerID = 'BENCH'")).toDouble();
        // The run fails if any row was left unsettled, if any cent is still owed, or if any of the
        // receipt is unspent. Amounts are compared in whole cents rather than as doubles, and the
        // first failure exits before any times are printed.
        if (settled != open || cs::fmt::toCents(left) != 0 || cs::fmt::toCents(cs::sales::receiptBalance(1)) != 0) {
            std::fprintf(stderr, "run %d: settled %d of %d rows, %.2f still owed\n", run, settled, open, left);
            return 1;
        }
        undo();
    }
    // After sorting the seven times, ms[3] is the median.
    std::sort(ms.begin(), ms.end());
    std::printf("AutoSettle over %d open rows (ledger of %d rows), 7 runs: best %.1f ms, median %.1f ms, worst %.1f ms\n",
                open, total, ms.front(), ms[ms.size() / 2], ms.back());

    {
        cs::db::Transaction t;
        cs::db::execute(QStringLiteral("INSERT INTO sale_Sales (SalesID, Name) VALUES ('S01', '张三')"));
        // C0…C996 are exactly the 997 customers of the other ledger rows (i%997). The D customers
        // have no ledger rows and only make the customer list larger.
        cs::db::execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 996) "
            "INSERT INTO sale_Customer (CustomerID, SalesID, Title, ConsigID) SELECT 'C' || i, 'S01', '客户' || i, 'InitC' || i FROM n"));
        cs::db::execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9000) "
            "INSERT INTO sale_Customer (CustomerID, SalesID, Title, ConsigID) SELECT 'D' || i, 'S01', '用户' || i, 'InitD' || i FROM n"));
        // These receipts are numbered from 2 so they do not clash with receipt 1. Together they
        // make 100,000 receipts of 10 each, spread over the C customers.
        cs::db::execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
            "INSERT INTO sale_Payment (UniqueCollection, SalesID, CustomerID, RecordDate, Amount) "
            "SELECT i, 'S01', 'C' || (i % 997), date('2025-01-01', '+' || (i % 365) || ' days'), 10 FROM n"));
        t.commit();
    }
    QElapsedTimer t;
    t.start();
    auto* w = new cs::sales::TfCollection_Main;
    w->PrepareForm();
    w->show();
    // processEvents lets the pending show and paint events run, so the opening time includes the
    // first display.
    QApplication::processEvents();
    const double openMs = t.nsecsElapsed() / 1e6;
    t.restart();
    // The grid's cell-click handler is called directly, and its own processEvents counts the
    // redraw that follows.
    w->Object_DBGrid_CustomerCellClick();
    QApplication::processEvents();
    std::printf("collection centre, 10,000 customers, 100,000 receipts: open %.1f ms, select a customer %.1f ms\n", openMs,
                t.nsecsElapsed() / 1e6);
    delete w;
    return 0;
}

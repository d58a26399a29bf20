// Opening the contract window on a large database: a new contract (which proposes today's number)
// and a contract with many lines to view, shown on screen. Usage:
//   bench_contract_add [contracts] [lines of the viewed contract]   (default 100000 200)
// Every contract but the viewed one has three lines.
#include "BenchDb.h"
#include "platform/db/Clock.h"
#include "platform/db/Database.h"
#include "sales/TfContract_Add.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {
// Fills one salesman, one customer, two payment-sample rows, `contracts` dated contracts with
// three lines each, and one undated contract 'BIG' with `viewedLines` lines. A count of 0 still
// inserts one row, because each recursive series starts at 1.
void fill(int contracts, int viewedLines)
{
    cs::db::Transaction t;
    cs::db::execute("INSERT INTO sale_Sales (SalesID, Name) VALUES ('S01', '张三')");
    cs::db::execute("INSERT INTO sale_Customer (CustomerID, SalesID, Title) VALUES ('C0001', 'S01', '东方机械厂')");
    // The two PayScale values, 30 and 70, add up to 100.
    cs::db::execute("INSERT INTO sale_ContractPay_1Sample (PayScale, Payday) VALUES (30, 0), (70, 90)");
    // Numbers of earlier days, in the daily form, spread over a year.
    cs::db::execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :c) "
                    "INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, Title, RecordDate, Content) "
                    "SELECT strftime('%Y%m%d', '2025-01-01', '+' || (i % 365) || ' days') || '-' || printf('%03d', i / 365 + 1), "
                    "'S01', 'C0001', '合同' || i, date('2025-01-01', '+' || (i % 365) || ' days'), '条款' FROM n",
                    {{"c", contracts}});
    cs::db::execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :c * 3) "
                    "INSERT INTO sale_ContractList (ContractID, UniqueOrderID, OneID, TwoID, ThreeID, Name, Num, Price) "
                    "SELECT (SELECT ContractID FROM sale_Contract WHERE UniqueID = (i - 1) / 3 + 1), i, '001', '00101', "
                    "'0010101', '水泵', i % 50 + 1, 99.5 FROM n",
                    {{"c", contracts}});
    // 'BIG' is inserted after the dated contracts. Inserted first, it would take UniqueID 1 and
    // receive three lines from the statement above.
    cs::db::execute("INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, Title) VALUES ('BIG', 'S01', 'C0001', '大合同')");
    // UniqueOrderID starts past 1,000,000,000 to stay clear of the 1..3×contracts used by the
    // other lines.
    cs::db::execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :l) "
                    "INSERT INTO sale_ContractList (ContractID, UniqueOrderID, Name, Num, Price) "
                    "SELECT 'BIG', 1000000000 + i, '阀门', i, 12.5 FROM n",
                    {{"l", viewedLines}});
    t.commit();
}

// Returns the shortest of five wall-clock times in milliseconds. Each run covers building,
// preparing and showing a fresh window plus one event pass. The delete happens after the timer is
// read, so it is not counted.
double openMs(int mode, const QString& contractId)
{
    // Any real run is shorter than this start value, so the first run always replaces it.
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        auto* w = new cs::sales::TfContract_Add;
        w->SetParams("S01", "C0001", contractId, mode);
        w->PrepareForm();
        w->show();
        QApplication::processEvents();
        best = std::min(best, t.nsecsElapsed() / 1e6);
        delete w;
    }
    return best;
}
} // namespace

int main(int argc, char** argv)
{
    // A platform given in the environment is kept; otherwise offscreen lets the bench run without
    // a display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int contracts = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int lines = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 200;
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.db");
    openFreshDatabase(path);
    // Today is fixed inside the filled year (2025-01-01 plus up to 364 days), so the new
    // contract's number is proposed among existing numbers of the same day.
    cs::Clock::setToday(QDate(2025, 6, 1));
    QElapsedTimer t;
    t.start();
    fill(contracts, lines);
    // Total lines are three per contract plus the viewed ones: 100000 × 3 + 200 = 300200 by
    // default.
    std::printf("%d contracts, %d lines, filled in %.1f s\n", contracts, contracts * 3 + lines, t.elapsed() / 1000.0);
    // "0" stands as the contract id in New mode; "BIG" is opened in View mode.
    std::printf("open a new contract (best of 5):            %8.1f ms\n", openMs(cs::sales::TfContract_Add::New, "0"));
    std::printf("view a contract with %4d lines (best of 5): %8.1f ms\n", lines, openMs(cs::sales::TfContract_Add::View, "BIG"));
    return 0;
}

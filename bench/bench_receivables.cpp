// The receivables ledger's batch work on a large database: 100,000 shipments (by default) of two
// lines each against contracts with three payment terms, 10,000 customers of whom a tenth have an
// opening balance. Times the computation three times (each run checked: the same sums, and bands
// that add up to what is owed), beside a plain INSERT…SELECT of the same instalment rows as the
// reference; then the opening-balance transfer and a month snapshot.
// Usage: bench_receivables [shipments]
#include "platform/db/Clock.h"
#include "platform/db/Database.h"
#include "sales/Receivables.h"
#include "data/BenchDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

void fill(int shipments)
{
    using cs::db::execute;
    const cs::db::Params n{{QStringLiteral("n"), shipments}};
    cs::db::Transaction t;
    execute(QStringLiteral("INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', '张三'), ('S2', '李四'), ('S3', '王五')"));
    execute(QStringLiteral(
        "WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i < 9999)"
        " INSERT INTO sale_Customer (CustomerID, Title, SalesID, ConsigID, SendDate, ReceDate, SendNum, SendAmount, Payment,"
        " InitArrearage)"
        " SELECT 'K' || i, '客户' || i || '有限公司', 'S' || (1 + i % 3), 'InitK' || i, '2020-01-01', '2020-03-01',"
        " CASE WHEN i % 10 = 0 THEN 10 ELSE 0 END, CASE WHEN i % 10 = 0 THEN 5000 ELSE 0 END,"
        " CASE WHEN i % 10 = 0 THEN 1000 ELSE 0 END, CASE WHEN i % 10 = 0 THEN 4000.25 ELSE 0 END FROM k"));
    // One contract per five shipments, each with three terms: 30 % on arrival, 30 % at 30 days, 40 % at 90.
    execute(QStringLiteral(
                "WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i < :n / 5)"
                " INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, RecordDate)"
                " SELECT 'HT' || i, 'S' || (1 + i % 3), 'K' || (i % 10000), date('2017-01-01', '+' || (i * 3650 * 5 / :n) || ' days') FROM k"),
            n);
    execute(QStringLiteral(
        "INSERT INTO sale_ContractPay_1 (ContractID, PayScale, Payday)"
        " SELECT c.ContractID, t.s, t.d FROM sale_Contract AS c,"
        " (SELECT 30 AS s, 0 AS d UNION ALL SELECT 30, 30 UNION ALL SELECT 40, 90) AS t"));
    execute(QStringLiteral(
                "WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i < :n - 1)"
                " INSERT INTO sale_ConsignmentList (ConsigID, UniqueConsigID, SalesID, CustomerID, ContractID, Num, Price, RecordDate, Days)"
                " SELECT 'F' || i, 2 * i + j, 'S' || (1 + (i / 5) % 3), 'K' || ((i / 5) % 10000), 'HT' || (i / 5),"
                " 1 + (i + j) % 17, 100.5 + (i * 7 + j) % 50, date('2017-01-01', '+' || (i * 3650 / :n) || ' days'), 3"
                " FROM k, (SELECT 0 AS j UNION ALL SELECT 1)"),
            n);
    // The ledger: a third paid in full, a third in part, a third not at all.
    execute(QStringLiteral(
        "INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, Days, SendNum, SendAmount, Payment, Arrearage)"
        " SELECT SalesID, CustomerID, ConsigID, RecordDate, 3, n, a, p, a - p FROM ("
        "  SELECT SalesID, CustomerID, ConsigID, RecordDate, sum(Num) AS n, sum(Num * Price) AS a,"
        "   CASE UniqueConsigID / 2 % 3 WHEN 0 THEN sum(Num * Price) WHEN 1 THEN round(sum(Num * Price) * 0.45, 2) ELSE 0 END AS p"
        "  FROM sale_ConsignmentList GROUP BY ConsigID ORDER BY min(UniqueConsigID))"));
    t.commit();
    cs::sales::transferOpeningBalances();
}

template <typename F>
long long timed(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.elapsed();
}

// The band totals of the ledger, to the cent, and how many rows' bands do not add up to what
// they owe (due + not yet due = arrears).
QString bandSums()
{
    cs::db::Query q(QStringLiteral(
        "SELECT printf('%.2f %.2f %.2f %.2f %.2f %.2f %.2f', total(OverDueNo), total(OverDue), total(OverDue30),"
        " total(OverDue60), total(OverDue90), total(OverDue120), total(OverDueUp)),"
        " total(abs(OverDueNo + OverDue - Arrearage) >= 0.005) FROM sale_ReckonCenter"));
    q.exec();
    q.next();
    return q.value(0).toString() + QStringLiteral(" | rows not adding up: ") + q.value(1).toString();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int shipments = argc > 1 ? std::max(100, std::atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    cs::bench::openFreshDatabase(dir.filePath(QStringLiteral("bench.db")));
    cs::Clock::setToday(QDate(2026, 12, 14));

    const long long fillMs = timed([&] { fill(shipments); });
    std::printf("filled %d shipments in %lld ms\n", shipments, fillMs);

    // The reference: the same instalment rows inserted by one plain statement, nothing placed or aged.
    long long refMs = 0;
    for (int i = 0; i < 3; ++i) {
        const long long ms = timed([] {
            cs::db::Transaction t;
            cs::db::execute(QStringLiteral("DELETE FROM sale_ReckonReceivable"));
            cs::db::execute(QStringLiteral(
                "INSERT INTO sale_ReckonReceivable (SalesID, CustomerID, ConsigID, SendDate, Days, ContractID, ContractNum,"
                " ContractAmount, ContractDate, ReceDate, ReceAmount)"
                " SELECT v.SalesID, v.CustomerID, v.ConsigID, v.SendDate, v.Days, v.ContractID, v.ContractSum, v.ContractAmount,"
                " k.RecordDate, date(julianday(v.SendDate) + v.Days + p.Payday), v.ContractAmount * p.PayScale / 100.0"
                " FROM View_Reckon_1 AS v LEFT JOIN sale_Contract AS k ON k.ContractID = v.ContractID"
                " LEFT JOIN sale_ContractPay_1 AS p ON p.ContractID = k.ContractID"));
            t.commit();
        });
        std::printf("reference insert %d: %lld ms (%d rows)\n", i + 1, ms,
                    cs::db::scalar(QStringLiteral("SELECT count(*) FROM sale_ReckonReceivable")).toInt());
        refMs = i == 0 ? ms : std::min(refMs, ms);
    }

    QString first;
    long long bestMs = 0;
    bool same = true;
    for (int i = 0; i < 3; ++i) {
        const long long ms = timed([] { cs::sales::computeReceivables(cs::Clock::today()); });
        const QString sums = bandSums();
        if (i == 0)
            first = sums;
        same = same && sums == first;
        std::printf("computation %d: %lld ms  bands %s\n", i + 1, ms, qPrintable(sums));
        bestMs = i == 0 ? ms : std::min(bestMs, ms);
    }
    std::printf("computation / reference: %.2f (target 2.5); runs identical: %s\n", double(bestMs) / double(refMs),
                same ? "yes" : "NO");

    const long long transferMs = timed([] { cs::sales::transferOpeningBalances(); });
    std::printf("opening-balance transfer: %lld ms (target 3000)\n", transferMs);
    const long long snapMs = timed([] { cs::sales::takeMonthSnapshot(2026, 12); });
    std::printf("month snapshot: %lld ms (target 500), %d rows\n", snapMs,
                cs::db::scalar(QStringLiteral("SELECT count(*) FROM sale_ReckonBackup")).toInt());
    return same ? 0 : 1;
}

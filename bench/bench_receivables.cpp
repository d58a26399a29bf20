// The receivables ledger's batch work on a large database: 100,000 shipments (by default) of three
// lines each against contracts with three payment terms, 10,000 customers of whom a tenth have an
// opening balance. Times the computation three times (each run checked: the same sums, and bands
// that add up to what is owed), beside a plain INSERT…SELECT of the same instalment rows as the
// reference; then the opening-balance transfer and a month snapshot.
// Usage: bench_receivables [shipments [database file to keep]]   (a new file: an existing one is
// refused, never replaced)
#include "platform/db/Clock.h"
#include "platform/db/Database.h"
#include "masterdata/OpeningTransfer.h"
#include "sales/Receivables.h"
#include "data/BenchDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

// The shared generator's database (contracts, their lines, one shipment of three lines per
// contract, a ledger row each), then three payment terms per contract, a third of the shipments
// paid in full and a third in part, and opening data for a tenth of the customers.
void fill(const QString& path, int shipments)
{
    cs::bench::Scale scale;
    scale.contracts = shipments;
    scale.lines = 3 * shipments;
    cs::bench::generateDatabase(path, scale, false);
    cs::db::openConnection(path);
    using cs::db::execute;
    cs::db::Transaction t;
    execute(QStringLiteral("DELETE FROM sale_ContractPay_1"));
    execute(QStringLiteral(
        "INSERT INTO sale_ContractPay_1 (ContractID, PayScale, Payday)"
        " SELECT c.ContractID, t.s, t.d FROM sale_Contract AS c,"
        " (SELECT 30 AS s, 0 AS d UNION ALL SELECT 30, 30 UNION ALL SELECT 40, 90) AS t ORDER BY c.UniqueID"));
    execute(QStringLiteral(
        "UPDATE sale_ReckonCenter SET"
        " Payment = CASE UniqueID % 3 WHEN 0 THEN SendAmount WHEN 1 THEN round(SendAmount * 0.45, 2) ELSE 0 END,"
        " Arrearage = CASE UniqueID % 3 WHEN 0 THEN 0 WHEN 1 THEN SendAmount - round(SendAmount * 0.45, 2) ELSE SendAmount END"));
    execute(QStringLiteral(
        "UPDATE sale_Customer SET ConsigID = 'Init' || CustomerID, SendDate = '2023-01-01', ReceDate = '2023-03-01',"
        " SendNum = 10, SendAmount = 5000, Payment = 1000, InitArrearage = 4000.25 WHERE UniqueID % 10 = 0"));
    t.commit();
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
    // A second argument names a file that keeps the database for a closer look.
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("bench.db"));
    if (QFileInfo::exists(path)) {
        std::fprintf(stderr, "bench_receivables: %s exists; give the name of a new file to keep the database in\n",
                     argv[2]);
        return 2;
    }
    // Shortly after the last shipment, so that every band holds something.
    cs::Clock::setToday(QDate(2026, 1, 31));

    const long long fillMs = timed([&] { fill(path, shipments); });
    std::printf("filled %d shipments in %lld ms\n", shipments, fillMs);
    const long long firstTransferMs = timed([] { cs::masterdata::transferOpeningBalances(); });
    std::printf("opening-balance transfer (first, %d opening rows): %lld ms\n",
                cs::db::scalar(QStringLiteral("SELECT count(*) FROM sale_ReckonCenter WHERE ConsigID LIKE 'Init%'")).toInt(),
                firstTransferMs);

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

    const long long transferMs = timed([] { cs::masterdata::transferOpeningBalances(); });
    std::printf("opening-balance transfer (again): %lld ms (target 3000)\n", transferMs);
    const long long snapMs = timed([] { cs::sales::takeMonthSnapshot(2026, 12); });
    std::printf("month snapshot: %lld ms (target 500), %d rows\n", snapMs,
                cs::db::scalar(QStringLiteral("SELECT count(*) FROM sale_ReckonBackup")).toInt());
    return same ? 0 : 1;
}

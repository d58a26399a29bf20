// The opening-balance transfer on a generated database, beside the least that it must do: insert
// the opening rows that are missing and update the others. Works on a copy of the file given
// (the file stays as it was), with opening data given to every tenth customer. Each round times
// the transfer and the reference in turn, on the same rows: first with no opening row in the
// ledger (all inserted), then with every one there (all updated).
//   bench_opening <database> [rounds]     (default 7 rounds; min, median and max shown)
#include "bench/data/BenchDb.h"
#include "bench/data/BenchUtil.h"
#include "masterdata/OpeningTransfer.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The least work, written on its own: the missing rows, then the figures of the rows there.
void leastWork()
{
    cs::db::Transaction t;
    cs::db::execute(QStringLiteral(
        "INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, Days, SendNum, SendAmount, Payment, Arrearage)"
        " SELECT SalesID, CustomerID, ConsigID, SendDate, 0, SendNum, SendAmount, Payment, InitArrearage FROM sale_Customer c"
        " WHERE (InitArrearage > 0 OR Payment > 0 OR SendNum > 0 OR SendAmount > 0) AND ConsigID IS NOT NULL"
        " AND NOT EXISTS (SELECT 1 FROM sale_ReckonCenter r WHERE r.ConsigID = c.ConsigID)"));
    cs::db::execute(QStringLiteral(
        "UPDATE sale_ReckonCenter SET SendDate = c.SendDate, SendNum = c.SendNum, SendAmount = c.SendAmount,"
        " Payment = c.Payment, Arrearage = c.InitArrearage FROM sale_Customer c"
        " WHERE sale_ReckonCenter.ConsigID = c.ConsigID"
        " AND sale_ReckonCenter.UniqueID IN (SELECT r.UniqueID FROM sale_Customer k CROSS JOIN sale_ReckonCenter r"
        "  ON r.ConsigID = k.ConsigID)"));
    t.commit();
}

double ms(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

void show(const char* what, std::vector<double> a, std::vector<double> b)
{
    std::vector<double> r;
    for (size_t i = 0; i < a.size(); ++i)
        r.push_back(a[i] / std::max(b[i], 1e-3));
    auto line = [](const char* name, std::vector<double> v, const char* unit) {
        std::sort(v.begin(), v.end());
        std::printf("    %-22s min %9.2f  median %9.2f  max %9.2f %s\n", name, v.front(), cs::bench::median(v), v.back(),
                    unit);
    };
    std::printf("  %s\n", what);
    line("transfer", a, "ms");
    line("least work", b, "ms");
    line("ratio (pair by pair)", r, "");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2 || !QFileInfo(QString::fromLocal8Bit(argv[1])).isFile()) {
        std::fprintf(stderr, "usage: bench_opening <database> [rounds]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    QTemporaryDir dir;
    const QString path = cs::bench::copyOfDatabase(QString::fromLocal8Bit(argv[1]), dir.path());
    cs::db::openConnection(path);
    {
        cs::db::Transaction t;
        cs::db::execute(QStringLiteral("DELETE FROM sale_ReckonCenter WHERE ConsigID LIKE 'Init%'"));
        cs::db::execute(QStringLiteral(
            "UPDATE sale_Customer SET ConsigID = 'Init' || CustomerID, SendDate = '2023-01-01', ReceDate = '2023-03-01',"
            " SendNum = 10, SendAmount = 5000, Payment = 1000, InitArrearage = 4000.25 WHERE UniqueID % 10 = 0"));
        t.commit();
    }
    const auto count = [](const char* where) {
        return cs::db::scalar(QStringLiteral("SELECT count(*) FROM sale_ReckonCenter WHERE %1").arg(QLatin1String(where)))
            .toLongLong();
    };
    std::printf("%lld shipment rows and %lld customers with opening data; %d rounds\n",
                count("ConsigID NOT LIKE 'Init%'"),
                cs::db::scalar(QStringLiteral("SELECT count(*) FROM sale_Customer WHERE ConsigID IS NOT NULL")).toLongLong(),
                rounds);
    const QString idsBefore = cs::db::scalar(QStringLiteral(
        "SELECT count(*) || ' ' || total(UniqueID) FROM sale_ReckonCenter WHERE ConsigID NOT LIKE 'Init%'")).toString();

    const auto clearOpening = [] { cs::db::execute(QStringLiteral("DELETE FROM sale_ReckonCenter WHERE ConsigID LIKE 'Init%'")); };
    std::vector<double> insA, insB, updA, updB;
    for (int i = 0; i < rounds; ++i) {
        clearOpening();
        insA.push_back(ms([] { cs::masterdata::transferOpeningBalances(); }));
        updA.push_back(ms([] { cs::masterdata::transferOpeningBalances(); }));
        clearOpening();
        insB.push_back(ms(leastWork));
        updB.push_back(ms(leastWork));
    }
    show("every opening row missing (inserted)", insA, insB);
    show("every opening row there (updated)", updA, updB);
    const QString idsAfter = cs::db::scalar(QStringLiteral(
        "SELECT count(*) || ' ' || total(UniqueID) FROM sale_ReckonCenter WHERE ConsigID NOT LIKE 'Init%'")).toString();
    std::printf("opening rows %lld; shipment rows' numbers %s\n", count("ConsigID LIKE 'Init%'"),
                idsAfter == idsBefore ? "unchanged" : "CHANGED");
    cs::db::closeConnection();
    return idsAfter == idsBefore ? 0 : 1;
}

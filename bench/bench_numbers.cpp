// Proposing the day's contract and shipment numbers (as opening or saving direct shipping does)
// on a generated database, beside the least read: the values of both key columns in the range
// that begins with the day's date. Reads the file only. Each round times both in turn, many
// times over, so that a figure of a millisecond or less is not the clock's.
//   bench_numbers <database> [day yyyy-mm-dd] [rounds]   (default the busiest contract day; 9 rounds)
#include "bench/data/BenchUtil.h"
#include "common/Numbering.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRepeat = 50;

double msEach(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kRepeat; ++i)
        f();
    return t.nsecsElapsed() / 1e6 / kRepeat;
}

void line(const char* name, std::vector<double> v, const char* unit)
{
    std::sort(v.begin(), v.end());
    std::printf("  %-44s min %8.3f  median %8.3f  max %8.3f %s\n", name, v.front(), cs::bench::median(v), v.back(), unit);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2 || !QFileInfo(QString::fromLocal8Bit(argv[1])).isFile()) {
        std::fprintf(stderr, "usage: bench_numbers <database> [day yyyy-mm-dd] [rounds]\n");
        return 2;
    }
    cs::db::openConnection(QString::fromLocal8Bit(argv[1]));
    QDate day = argc > 2 ? QDate::fromString(QString::fromLatin1(argv[2]), Qt::ISODate) : QDate();
    if (!day.isValid())
        day = QDate::fromString(cs::db::scalar(QStringLiteral("SELECT RecordDate FROM sale_Contract GROUP BY RecordDate"
                                                              " ORDER BY count(*) DESC LIMIT 1")).toString(),
                                Qt::ISODate);
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 9;
    const QString prefix = day.toString(QStringLiteral("yyyyMMdd"));
    const QString upTo = prefix.left(7) + QChar(prefix.at(7).unicode() + 1);
    std::printf("%lld contracts, %lld shipments; day %s\n",
                cs::db::scalar(QStringLiteral("SELECT count(*) FROM sale_Contract")).toLongLong(),
                cs::db::scalar(QStringLiteral("SELECT count(*) FROM sale_Consignment")).toLongLong(),
                qPrintable(day.toString(Qt::ISODate)));
    QString contract, shipment;
    const auto propose = [&] {
        contract = cs::sales::nextDailyNumber(cs::sales::DailyKey::Contract, day).value_or(QString());
        shipment = cs::sales::nextDailyNumber(cs::sales::DailyKey::Consignment, day).value_or(QString());
    };
    int seen = 0;
    const auto range = [&] {
        seen = 0;
        for (const char* sql : {"SELECT ContractID FROM sale_Contract WHERE ContractID >= :f AND ContractID < :t",
                                "SELECT ConsigID FROM sale_Consignment WHERE ConsigID >= :f AND ConsigID < :t"}) {
            cs::db::Query q(QString::fromLatin1(sql), cs::db::Params{{QStringLiteral("f"), prefix}, {QStringLiteral("t"), upTo}});
            q.exec();
            while (q.next())
                seen += !q.value(0).toString().isEmpty();
        }
    };
    std::vector<double> a, b, r;
    for (int i = 0; i < rounds; ++i) {
        a.push_back(msEach(propose));
        b.push_back(msEach(range));
        r.push_back(a.back() / std::max(b.back(), 1e-6));
    }
    line("propose the contract and shipment numbers", a, "ms");
    line("least read: both columns' range of the day", b, "ms");
    line("ratio (pair by pair)", r, "");
    std::printf("  proposed %s and %s (%d numbers of the day stored)\n", qPrintable(contract), qPrintable(shipment), seen);
    cs::db::closeConnection();
    return 0;
}

// Opening a grid over a large table: time until the first rows are on screen, and the memory the
// open costs, for tables of growing size. Usage: bench_grid [rows...]   (default 100000 1000000)
#include "bench/data/BenchDb.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {
long rssKb(const char* key)
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLong();
    return -1;
}

void fill(int rows)
{
    auto db = cs::db::database();
    db.transaction();
    QSqlQuery q(db);
    q.prepare("INSERT INTO sale_ConsignmentList (ConsigID, UniqueConsigID, SalesID, CustomerID, ContractID,"
              " UniqueOrderID, OneID, TwoID, ThreeID, Name, Model, Spec, Unit, Num, Price, RecordDate, Days)"
              " VALUES (?, ?, 'S01', ?, ?, ?, '101', '10101', '1010101', '水泵', 'P-100', '220V', '台', ?, ?, ?, 3)");
    for (int i = 1; i <= rows; ++i) {
        q.addBindValue(QStringLiteral("20240101-%1").arg(i % 1000, 3, 10, QChar('0')));
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("C%1").arg(i % 5000));
        q.addBindValue(QStringLiteral("HT%1").arg(i / 10));
        q.addBindValue(i);
        q.addBindValue(double(i % 97) + 0.5);
        q.addBindValue(1234.56 + i % 100);
        q.addBindValue(QDate(2024, 1, 1).addDays(i % 365).toString(Qt::ISODate));
        q.exec();
    }
    db.commit();
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {100000, 1000000};
    std::printf("%10s %14s %14s %16s\n", "rows", "fill (s)", "first rows ms", "open cost (KiB)");
    for (int rows : sizes) {
        QTemporaryDir dir;
        const QString path = dir.filePath("bench.db");
        cs::bench::openFreshDatabase(path);
        QElapsedTimer t;
        t.start();
        fill(rows);
        const double fillS = t.elapsed() / 1000.0;
        {
            const long before = rssKb("VmRSS:");
            t.restart();
            cs::db::Dataset ds;
            ds.setTable("sale_ConsignmentList");
            cs::ui::DbGrid grid;
            grid.resize(1200, 800);
            ds.open();
            grid.setDataset(&ds);
            grid.show();
            QApplication::processEvents();
            grid.viewport()->repaint();
            const qint64 ms = t.elapsed();
            const long after = rssKb("VmRSS:");
            std::printf("%10d %14.1f %14lld %16ld\n", rows, fillS, static_cast<long long>(ms), after - before);
        }
        cs::db::closeConnection();
    }
    return 0;
}

// Writes a large, consistent database for trying the program and the benches on:
//   generate_db <file> [contracts] [lines]      (default 100000 contracts, 300000 lines)
#include "bench/data/BenchDb.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

// Exit codes: 2 for bad arguments, 1 for a database error, 0 after the database is written.
int main(int argc, char** argv)
{
    // Qt's SQL drivers need a QCoreApplication before any database is opened.
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: generate_db <file> [contracts] [lines]\n");
        return 2;
    }
    // toInt gives 0 for text that is not a number. Such a contracts count then fails the check
    // below, while such a lines count becomes 0 and passes.
    cs::bench::Scale scale;
    if (argc > 2)
        scale.contracts = QString::fromLocal8Bit(argv[2]).toInt();
    if (argc > 3)
        scale.lines = QString::fromLocal8Bit(argv[3]).toInt();
    if (scale.contracts < 1 || scale.lines < 0) {
        std::fprintf(stderr, "generate_db: contracts must be at least 1 and lines not negative\n");
        return 2;
    }
    // The time covers the generation only.
    QElapsedTimer t;
    t.start();
    try {
        cs::bench::generateDatabase(QString::fromLocal8Bit(argv[1]), scale);
    } catch (const cs::db::DbError& e) {
        std::fprintf(stderr, "generate_db: %s\n", e.what());
        return 1;
    }
    std::printf("%d contracts, %d lines in %.1f s\n", scale.contracts, scale.lines, t.elapsed() / 1000.0);
    return 0;
}

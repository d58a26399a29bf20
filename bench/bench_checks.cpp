// What the numeric column rules cost on insert: 300,000 ledger rows written by one INSERT…SELECT
// into the schema's own sale_ReckonCenter, and into copies of it whose double columns carry the
// rule as "typeof(x) IN (...)" or no rule at all, each with the table's own indexes, so that only
// the rule differs. Usage: bench_checks [rows] (default 300000)
#include "data/BenchDb.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// Takes the best of three inserts of rows ledger rows into table. Each run first empties the table
// outside the timed span, then makes 1..rows with a recursive CTE and inserts them in one
// transaction whose commit is timed. For i = 3 the row gets CustomerID 'C3', ConsigID 'K3',
// SendNum 3, SendAmount 3.75 and Arrearage 3.25.
double insertMs(const QString& table, int rows)
{
    double best = 1e12;
    for (int run = 0; run < 3; ++run) {
        cs::db::execute(QStringLiteral("DELETE FROM %1").arg(table));
        QElapsedTimer t;
        t.start();
        cs::db::Transaction tr;
        cs::db::execute(QStringLiteral(
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :r) "
                            "INSERT INTO %1 (SalesID, CustomerID, ConsigID, SendDate, Days, SendNum, SendAmount, "
                            "Payment, Arrearage, RushAmount, OverDueNo, OverDue, OverDue30, OverDue60, OverDue90, "
                            "OverDue120, OverDueUp) "
                            "SELECT 'S01', 'C' || (i % 1000), 'K' || i, '2025-03-01', 3, i % 50, i * 1.25, 0.5, "
                            "i * 1.25 - 0.5, 0, 1, 2, 3, 4, 5, 6, 7 FROM n")
                            .arg(table),
                        {{QStringLiteral("r"), rows}});
        tr.commit();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // With no argument the count is 300000. A zero, negative or non-numeric argument becomes 1,
    // since atoi returns 0 for text.
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 300000;
    QTemporaryDir dir;
    cs::bench::openFreshDatabase(dir.filePath(QStringLiteral("bench.db")));

    // The ledger's CREATE TABLE text; both copies are made from it by text replacement.
    const QString schemaSql =
        cs::db::scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'sale_ReckonCenter'"))
            .toString();
    // The backreference \1 makes the match need the same column in all three tests. A column whose
    // rule is written any other way keeps that rule unchanged in both copies.
    static const QRegularExpression rule(
        QStringLiteral(R"(typeof\((\w+)\) = 'real' OR typeof\(\1\) = 'integer' OR \1 IS NULL)"));
    QString inForm = schemaSql;
    inForm.replace(rule, QStringLiteral("typeof(\\1) IN ('integer', 'real', 'null')"));
    inForm.replace(QStringLiteral("sale_ReckonCenter"), QStringLiteral("bench_InForm"));
    QString noRule = schemaSql;
    // The constant check 1 always passes, while the rest of the statement, and so every other
    // constraint, stays as in the schema.
    noRule.replace(rule, QStringLiteral("1"));
    noRule.replace(QStringLiteral("sale_ReckonCenter"), QStringLiteral("bench_NoRule"));
    cs::db::execute(inForm);
    cs::db::execute(noRule);
    // The copies carry the ledger's indexes, named and built after the copy's own table.
    cs::db::Query indexes(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index'"
                                         " AND tbl_name = 'sale_ReckonCenter' AND sql IS NOT NULL"));
    indexes.exec();
    // The index statements are gathered first and run once the query has been read, once for each
    // copy, with the ledger's name replaced. Rows with null sql are the indexes SQLite builds
    // itself for keys, and they come with the copied table definitions instead.
    QStringList indexSql;
    while (indexes.next())
        indexSql << indexes.value(0).toString();
    for (const QString& sql : indexSql)
        for (const char* copy : {"bench_InForm", "bench_NoRule"})
            cs::db::execute(QString(sql).replace(QStringLiteral("sale_ReckonCenter"), QLatin1String(copy)));
    // The list size is cast to long long to match %lld.
    std::printf("each table with its %lld indexes\n", static_cast<long long>(indexSql.size()));

    const double current = insertMs(QStringLiteral("sale_ReckonCenter"), rows);
    const double in = insertMs(QStringLiteral("bench_InForm"), rows);
    const double none = insertMs(QStringLiteral("bench_NoRule"), rows);
    std::printf("insert of %d ledger rows (best of 3):\n", rows);
    std::printf("  schema rule  typeof(x)='real' OR typeof(x)='integer' OR x IS NULL : %8.1f ms\n", current);
    std::printf("  former rule  typeof(x) IN ('integer','real','null')                 : %8.1f ms\n", in);
    std::printf("  no rule on the double columns                                      : %8.1f ms\n", none);
    // A ratio above 1 means the IN form costs more than the schema's own rule.
    std::printf("  former / schema = %.2f\n", in / current);
    return 0;
}

// The statistics SQLite chooses its plans by: a file without them gets them when the program keeps
// them, an index added later gets its own, and a file another program is writing is left alone.
#include "support/TestSupport.h"
#include "platform/db/Database.h"
#include "platform/db/PlannerStatistics.h"

#include <QFile>
#include <sqlite3.h>

using cs::test::TestDb;

namespace {

// The indexes of a table that have statistics, read by a connection of its own.
QStringList analysedIndexes(const QString& path, const char* table)
{
    return cs::test::rowsIn(path, QStringLiteral("SELECT idx FROM sqlite_stat1 WHERE tbl = '%1' AND idx IS NOT NULL"
                                                 " ORDER BY idx").arg(QLatin1String(table)));
}

void addLedgerRows(const TestDb& db)
{
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
            " INSERT INTO sale_ReckonReceivable (SalesID, CustomerID, ConsigID, ContractID, Arrearage)"
            " SELECT 'S' || (i % 5), 'C' || (i % 30), 'X' || i, 'K' || (i % 100), i FROM n");
}

} // namespace

TEST(PlannerStatistics, AFileWithoutThemGetsThemAndAnIndexAddedLaterGetsItsOwn)
{
    TestDb db;
    addLedgerRows(db);
    ASSERT_TRUE(analysedIndexes(db.path(), "sale_ReckonReceivable").isEmpty());

    cs::db::keepPlannerStatistics();
    const QStringList kept = analysedIndexes(db.path(), "sale_ReckonReceivable");
    EXPECT_TRUE(kept.contains("sale_ReckonReceivable_CustomerID")) << kept.join(' ').toStdString();
    EXPECT_TRUE(kept.contains("sale_ReckonReceivable_ConsigID")) << kept.join(' ').toStdString();
    // Empty tables have nothing to say; they are left alone.
    EXPECT_TRUE(analysedIndexes(db.path(), "sale_Contract").isEmpty());

    // A user's own index, or one an upgrade adds, on a file that already has statistics.
    db.exec("CREATE INDEX user_ReckonReceivable_Days ON sale_ReckonReceivable (Days)");
    cs::db::keepPlannerStatistics();
    EXPECT_TRUE(analysedIndexes(db.path(), "sale_ReckonReceivable").contains("user_ReckonReceivable_Days"));
}

// Once the program has taken the file in hand, what the session added is looked at again as it
// closes; a file it never took (refused at start: another program's, a later version, a failed
// upgrade) is closed exactly as it was.
TEST(PlannerStatistics, KeptAsTheConnectionClosesOnlyOnAFileTheProgramTook)
{
    TestDb db;
    addLedgerRows(db);
    cs::db::closeConnection();
    EXPECT_TRUE(analysedIndexes(db.path(), "sale_ReckonReceivable").isEmpty());

    cs::db::openConnection(db.path());
    db.exec("DELETE FROM sale_ReckonReceivable");
    cs::db::keepPlannerStatistics();
    EXPECT_TRUE(analysedIndexes(db.path(), "sale_ReckonReceivable").isEmpty());
    addLedgerRows(db);
    cs::db::closeConnection();
    EXPECT_TRUE(analysedIndexes(db.path(), "sale_ReckonReceivable").contains("sale_ReckonReceivable_CustomerID"));

    // A new connection on the same file has to be taken again.
    cs::db::openConnection(db.path());
    db.exec("DELETE FROM sqlite_stat1");
    cs::db::closeConnection();
    EXPECT_TRUE(analysedIndexes(db.path(), "sale_ReckonReceivable").isEmpty());
    cs::db::openConnection(db.path());
}

// Another program holding the file's write lock: the statistics wait for the next time, and the
// program's own statements wait for locks as long as before.
TEST(PlannerStatistics, LeftForTheNextTimeWhileAnotherProgramWrites)
{
    TestDb db;
    addLedgerRows(db);
    const int waits = cs::db::scalar("PRAGMA busy_timeout").toInt();
    ASSERT_GT(waits, 0);
    sqlite3* other = nullptr;
    sqlite3_open_v2(QFile::encodeName(db.path()).constData(), &other, SQLITE_OPEN_READWRITE, nullptr);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    cs::db::keepPlannerStatistics();
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2(other);
    EXPECT_TRUE(analysedIndexes(db.path(), "sale_ReckonReceivable").isEmpty());
    EXPECT_EQ(cs::db::scalar("PRAGMA busy_timeout").toInt(), waits);

    cs::db::keepPlannerStatistics();
    EXPECT_FALSE(analysedIndexes(db.path(), "sale_ReckonReceivable").isEmpty());
}

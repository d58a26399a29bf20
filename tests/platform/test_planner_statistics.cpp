// The statistics SQLite chooses its plans by: a file without them gets them when the program keeps
// them, an index added later gets its own, the full indexes of a table agree on its rows, and a file
// another program is writing is left alone.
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
    sqlite3* mine = cs::db::handleOf(cs::db::database());
    const int waits = cs::db::waitsForOtherPrograms(mine);
    ASSERT_GT(waits, 0);
    sqlite3* other = nullptr;
    sqlite3_open_v2(QFile::encodeName(db.path()).constData(), &other, SQLITE_OPEN_READWRITE, nullptr);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    cs::db::keepPlannerStatistics();
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2(other);
    EXPECT_TRUE(analysedIndexes(db.path(), "sale_ReckonReceivable").isEmpty());
    EXPECT_EQ(cs::db::waitsForOtherPrograms(mine), waits);

    cs::db::keepPlannerStatistics();
    EXPECT_FALSE(analysedIndexes(db.path(), "sale_ReckonReceivable").isEmpty());
}

// A sampled count of a large table differs from one of its indexes to the next. The planner reads
// whole the index it thinks has fewest rows, so the program gives every full index of a table the
// same count, and a scan of contract numbers reads the narrowest index that holds them, on the
// program's own connection at once and on any later one.
TEST(PlannerStatistics, TheIndexesOfATableAgreeOnItsRowsSoAScanReadsTheNarrowest)
{
    TestDb db;
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
            " INSERT INTO sale_ContractList (ContractID, UniqueID, Name, Model, Num, HaveSend, Price)"
            " SELECT 'K' || (i % 100), i, 'P' || (i % 7), 'M', i, 0, 1 FROM n");
    db.exec("CREATE INDEX user_ContractList_Large ON sale_ContractList (ContractID) WHERE Num > 250");
    cs::db::keepPlannerStatistics();
    // What samples of a large file said; one count is not a number at all.
    db.exec("UPDATE sqlite_stat1 SET stat = CASE idx"
            " WHEN 'sale_ContractList_ContractAmount' THEN '1000 7 2 1'"
            " WHEN 'sale_ContractList_ContractID' THEN '3000 7'"
            " WHEN 'sale_ContractList_ContractLines' THEN '2500 7 1 1 1 1 1 1 1'"
            " WHEN 'sale_ContractList_Product' THEN '1500 401 401 1 1 1'"
            " WHEN 'sale_ContractList_UniqueOrderID' THEN 'many 1'"
            " WHEN 'user_ContractList_Large' THEN '50 1' END WHERE tbl = 'sale_ContractList'");
    db.exec("ANALYZE sqlite_schema");
    const QString scan = QStringLiteral("EXPLAIN QUERY PLAN SELECT ContractID FROM sale_ContractList GROUP BY ContractID");
    const auto plan = [&scan] { return cs::test::rowsOf(scan); };
    ASSERT_TRUE(plan().contains("sale_ContractList_ContractAmount")) << plan().toStdString();

    cs::db::keepPlannerStatistics();
    EXPECT_EQ(cs::test::rowsIn(db.path(), "SELECT idx || ' ' || stat FROM sqlite_stat1"
                                          " WHERE tbl = 'sale_ContractList' ORDER BY idx"),
              QStringList({"sale_ContractList_ContractAmount 2000 7 2 1", "sale_ContractList_ContractID 2000 7",
                           "sale_ContractList_ContractLines 2000 7 1 1 1 1 1 1 1",
                           "sale_ContractList_Product 2000 401 401 1 1 1", "sale_ContractList_UniqueOrderID many 1",
                           "user_ContractList_Large 50 1"}));
    EXPECT_TRUE(plan().contains("sale_ContractList_ContractID")) << plan().toStdString();
    EXPECT_TRUE(cs::test::rowsIn(db.path(), scan).join(' ').contains("sale_ContractList_ContractID"));

    // Counts that agree are not written again.
    const int changes = cs::db::scalar("SELECT total_changes()").toInt();
    cs::db::keepPlannerStatistics();
    EXPECT_EQ(cs::db::scalar("SELECT total_changes()").toInt(), changes);
}

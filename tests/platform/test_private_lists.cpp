// Two programs on one database file: each connection fills and reads its own scratch lists and
// report work tables, and the views over them, while the shared tables and the file's schema stay
// as they are.
#include "support/SecondProgram.h"
#include "support/TestSupport.h"

#include <QFile>
#include <sqlite3.h>

using cs::test::SecondProgram;
using cs::test::TestDb;

namespace {

QString names(const char* sql) { return cs::test::rowsOf(QString::fromUtf8(sql)); }

} // namespace

TEST(PrivateWorkTables, EveryWorkTableAndTheViewsOverThemHaveTwinsWithTheSameDefinition)
{
    TestDb db;
    // Every Temp_* and Report_* table with its indexes, and every view that reads one of them,
    // twice: once shared, once private, with the same definition.
    const QString twins = names("SELECT m.type || ' ' || m.name FROM main.sqlite_master AS m"
                                " JOIN temp.sqlite_master AS t ON t.type = m.type AND t.name = m.name AND t.sql = m.sql"
                                " WHERE m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY m.type, m.name");
    const QString expected = names(
        "SELECT type || ' ' || name FROM main.sqlite_master WHERE sql IS NOT NULL AND ("
        " (type = 'table' AND (name LIKE 'Temp\\_%' ESCAPE '\\' OR name LIKE 'Report\\_%' ESCAPE '\\'))"
        " OR (type = 'index' AND tbl_name IN ('Temp_InvoiceList'))"
        " OR name IN ('View_CollageMonthSal', 'View_CollageMonthCus', 'View_CollageMonthAll', 'View_ExcelCompart',"
        "  'View_ExcelMonthOne', 'View_ExcelMonthTwo')) ORDER BY type, name");
    EXPECT_EQ(twins, expected) << twins.toStdString() << "\n--\n" << expected.toStdString();
    EXPECT_TRUE(twins.contains("table Temp_ConsignmentList"));
    EXPECT_TRUE(twins.contains("index Temp_InvoiceList_ConsigID"));
    EXPECT_TRUE(twins.contains("view View_ExcelMonthTwo"));
    // Views over the business tables and the other tables stay shared only.
    EXPECT_EQ(names("SELECT count(*) FROM temp.sqlite_master WHERE name IN ('View_ExcelContract', 'View_Reckon_1',"
                    " 'sale_Contract', 'sale_ReckonTemp')"),
              "0");

    // The file's schema is that of a file never opened by the program.
    const QString fresh = db.dir() + "/fresh.db";
    cs::test::buildDatabaseFile(fresh);
    const char* schema = "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name";
    EXPECT_EQ(cs::test::rowsIn(db.path(), schema), cs::test::rowsIn(fresh, schema));
}

TEST(PrivateWorkTables, TwoConnectionsOnOneFileFillTheirOwnListsAndReportViews)
{
    TestDb db;
    SecondProgram other(db);
    const auto fill = [](const char* who) {
        cs::db::Transaction t;
        for (const char* table : {"Temp_ConsignmentList", "Temp_InvoiceList"}) {
            cs::db::execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
            cs::db::execute(QStringLiteral("INSERT INTO %1 (Name, Num) VALUES (:n, 1)").arg(QLatin1String(table)),
                            {{"n", QString::fromLatin1(who)}});
        }
        cs::db::execute("DELETE FROM Temp_MonthAnayze");
        cs::db::execute("INSERT INTO Temp_MonthAnayze (Name, Title, InvoiceMonth) VALUES (:n, 'T', 2), (:n, 'T', 3)",
                        {{"n", QString::fromLatin1(who)}});
        cs::db::execute("DELETE FROM Report_MonthColTot");
        cs::db::execute("INSERT INTO Report_MonthColTot (Name, Title, Payment) VALUES (:n, 'T', 7)",
                        {{"n", QString::fromLatin1(who)}});
        t.commit();
    };
    const auto seen = [] {
        return names("SELECT (SELECT group_concat(Name) FROM Temp_ConsignmentList) || ',' ||"
                     " (SELECT group_concat(Name) FROM Temp_InvoiceList) || ',' ||"
                     " (SELECT group_concat(销售员 || '=' || 本月开票) FROM View_CollageMonthSal) || ',' ||"
                     " (SELECT group_concat(销售员 || '=' || 到帐金额) FROM View_ExcelMonthTwo)");
    };
    fill("A");
    other.run([&] { fill("B"); });
    EXPECT_EQ(seen(), "A,A,A=5.0,A=7.0");
    EXPECT_EQ(other.run(seen), "B,B,B=5.0,B=7.0");
    // Emptying one's list leaves the other's.
    cs::db::execute("DELETE FROM Temp_InvoiceList");
    EXPECT_EQ(other.run([] { return names("SELECT count(*) FROM Temp_InvoiceList"); }), "1");
    // Nothing reached the shared tables, which a third program (or an older one) still reads.
    EXPECT_EQ(cs::test::rowsIn(db.path(), "SELECT (SELECT count(*) FROM Temp_ConsignmentList) + (SELECT count(*) FROM"
                                 " Temp_InvoiceList) + (SELECT count(*) FROM Temp_MonthAnayze)"),
              QStringList{"0"});
    // A transaction on one connection is not joined by one on the other.
    other.run([&] {
        cs::db::Transaction theirs;
        cs::db::execute("INSERT INTO Temp_Grade (Name) VALUES ('B')");
        EXPECT_TRUE(cs::db::inTransaction(other.name()));
        EXPECT_FALSE(cs::db::inTransaction());
        theirs.commit();
    });
    EXPECT_FALSE(cs::db::inTransaction(other.name()));
    EXPECT_FALSE(cs::db::inTransaction());
}

TEST(PrivateWorkTables, TheTwinsFollowTheFilesOwnSchemaAndAreMadeAgain)
{
    TestDb db;
    // A schema of another version: a new work table, a view over it and a view over that view.
    cs::db::closeConnection();
    {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(db.path()).constData(), &h), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(h,
                               "CREATE TABLE Report_Extra (Name TEXT, Amount DOUBLE DEFAULT 0);"
                               "CREATE INDEX Report_Extra_Name ON Report_Extra (Name);"
                               "CREATE VIEW View_Extra AS SELECT Name, total(Amount) AS Amount FROM Report_Extra GROUP BY Name;"
                               "CREATE VIEW View_ExtraTop AS SELECT Name FROM View_Extra ORDER BY Amount DESC LIMIT 1;"
                               "CREATE VIEW View_Areas AS SELECT AreaID FROM sale_Area;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(h);
    }
    cs::db::openConnection(db.path());
    const char* twins = "SELECT group_concat(name) FROM (SELECT name FROM temp.sqlite_master"
                        " WHERE name LIKE '%Extra%' OR name = 'View_Areas' ORDER BY name)";
    EXPECT_EQ(names(twins), "Report_Extra,Report_Extra_Name,View_Extra,View_ExtraTop");
    db.exec("INSERT INTO Report_Extra (Name, Amount) VALUES ('x', 1), ('y', 2)");
    EXPECT_EQ(names("SELECT Name FROM View_ExtraTop"), "y");

    // The schema changed on the open connection: made again, with the new column; a list's
    // paging copy is kept.
    db.exec("CREATE TEMP TABLE cs_ds_test AS SELECT 1 AS x;"
            "ALTER TABLE main.Report_Extra ADD COLUMN Note TEXT;");
    cs::db::makePrivateWorkTables(cs::db::database());
    EXPECT_EQ(names("SELECT group_concat(name) FROM pragma_table_info('Report_Extra', 'temp')"), "Name,Amount,Note");
    EXPECT_EQ(names("SELECT count(*) FROM Report_Extra"), "0");
    EXPECT_EQ(names("SELECT x FROM temp.cs_ds_test"), "1");
    EXPECT_EQ(names(twins), "Report_Extra,Report_Extra_Name,View_Extra,View_ExtraTop");
    EXPECT_FALSE(cs::db::inTransaction());

    // Reopened, the connection gets them again.
    cs::db::openConnection(db.path());
    EXPECT_EQ(names(twins), "Report_Extra,Report_Extra_Name,View_Extra,View_ExtraTop");
}

// Filling a list of the program's own is no save of the shared file: it goes on while another
// program holds the file's write lock, and a private transaction that wrote the shared file after
// all is refused whole.
TEST(PrivateWorkTables, FillingThemWaitsForNoOtherProgramsSave)
{
    TestDb db;
    db.exec("INSERT INTO sale_Area (AreaID, Name) VALUES ('A1', '华东')");
    cs::db::execute("PRAGMA busy_timeout = 300");   // a wait would end in a refusal soon
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(db.path()).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE sale_Area SET Name = '华北';", nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        cs::db::Transaction t(cs::db::TxScope::Private);
        cs::db::execute("DELETE FROM Temp_Grade");
        cs::db::execute("INSERT INTO Temp_Grade (Name) SELECT Name FROM sale_Area");
        t.commit();
    }
    EXPECT_EQ(names("SELECT Name FROM Temp_Grade"), "华东");
    EXPECT_FALSE(cs::db::inTransaction());
    // A save still waits for the lock, and is refused when it is not let go.
    EXPECT_THROW(cs::db::Transaction{}, cs::db::DbError);
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    try {
        cs::db::Transaction t(cs::db::TxScope::Private);
        cs::db::execute("DELETE FROM Temp_Grade");
        cs::db::execute("INSERT INTO sale_Area (AreaID, Name) VALUES ('A2', '华南')");
        t.commit();
        ADD_FAILURE() << "a private transaction wrote the shared file";
    } catch (const cs::db::DbError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_FALSE(cs::db::inTransaction());
    EXPECT_EQ(names("SELECT AreaID FROM sale_Area ORDER BY AreaID"), "A1");
    EXPECT_EQ(names("SELECT Name FROM Temp_Grade"), "华东");
}

#include "StartOn.h"
#include "support/AsPlainUser.h"
#include "support/HoldingProgram.h"
#include "support/TestSupport.h"
#include "frame/Backup.h"
#include "frame/DataModule.h"
#include "frame/PasswordSettings.h"
#include "platform/db/Clock.h"
#include "platform/db/InUse.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLineEdit>
#include <QKeyEvent>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using cs::test::find;
using cs::test::HoldingProgram;
using cs::test::MessageScript;
using cs::test::TestDb;
using cs::ui::Answer;
using Step = TDatabaseBackup::RestoreStep;

namespace {
const QString kBackupDone = QStringLiteral("备份完成。");
const QString kBackupFailed = QStringLiteral("备份失败。");
const QString kBackupDamaged = QStringLiteral("备份失败。数据库文件已损坏，没有保存备份。");
const QString kOverwrite = QStringLiteral("已经存在今日备份数据，要覆盖吗？");
const QString kNotFound = QStringLiteral("没有找到备份文件。");
const QString kRestoreAsk = QStringLiteral("找到备份，你确认恢复数据吗？");
const QString kRestoreDone = QStringLiteral("恢复完成。");
const QString kRestoreFailed = QStringLiteral("恢复失败。");
const QString kForeign = QStringLiteral("所选的备份文件不是本系统的数据库，不能恢复。");
const QString kInUse = QStringLiteral("其他程序正在使用数据库，请先关闭它们再恢复。");
const QString kReplaced = QStringLiteral("数据库文件已被恢复或替换，请重新启动程序。");
QString triggerRefused(const QString& name)
{
    return QStringLiteral("所选的备份文件中有触发器“%1”，不能恢复：触发器会在本程序保存数据时自行运行，备份中的触发器一概不接受。"
                          "请先用数据库工具删除它再恢复。")
        .arg(name);
}

// The company name marks which copy of the database is in use.
void setMark(const TestDb& db, const QString& mark)
{
    db.exec("DELETE FROM sale_Company; INSERT INTO sale_Company (Name) VALUES ('" + mark + "')");
}
QString mark() { return cs::db::scalar("SELECT Name FROM sale_Company").toString(); }

// The mark stored in a database file.
QString markIn(const QString& file) { return cs::test::rowsIn(file, "SELECT Name FROM sale_Company").value(0); }
// The result of SQLite's full check of a file.
QString integrityOf(const QString& file) { return cs::test::rowsIn(file, "PRAGMA integrity_check").value(0); }
// Names of the objects of one kind in a database file.
QStringList objectsIn(const QString& file, const QString& type)
{
    return cs::test::rowsIn(file,
                            "SELECT name FROM sqlite_master WHERE type = '" + type + "' AND name NOT LIKE 'sqlite%'");
}

// Runs statements on a database file outside the program's connection.
void execIn(const QString& file, const QString& sql)
{
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &h), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << " in " << sql.toStdString();
    sqlite3_free(err);
    sqlite3_close(h);
}

// A file's bytes, to tell that nothing in it changed.
QByteArray digestOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

// Overwrites the last pages of a database file (help texts: the schema stays readable).
void damageLastPages(const QString& file)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(f.size() - 8192));
    f.write(QByteArray(8192, char(0xA5)));
}

class BackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cs::Clock::setToday(QDate(2024, 3, 5));
        setMark(db, "A");
        window = new TDatabaseBackup;
    }
    void TearDown() override
    {
        TDatabaseBackup::failStepForTest.reset();
        delete window.data();
        cs::test::settle();
    }
    void pick(const QString& folder)
    {
        window->setSelectedFolder(folder);
        ASSERT_EQ(QFileInfo(window->selectedFolder()).canonicalFilePath(), QFileInfo(folder).canonicalFilePath());
    }
    void backup() { find<QPushButton>(window, "BitBtn1")->click(); }
    // Today's backup into the target folder, its message unchecked.
    void backupToTarget()
    {
        pick(target.path());
        MessageScript msgs;
        backup();
    }
    void restore() { find<QPushButton>(window, "BitBtn2")->click(); }
    // A restore the clerk confirms; what it said.
    QStringList restoreConfirmed()
    {
        MessageScript msgs;
        msgs.answer(Answer::Yes);
        restore();
        return msgs.texts();
    }
    QString dated() const { return QDir(target.path()).filePath("2024-03-05"); }
    QString copy() const { return QDir(dated()).filePath("Chengsui.db"); }
    // The safety copy beside the database in use.
    QString asidePath() const { return QFileInfo(db.path()).absoluteDir().filePath("Chengsui.Bak"); }
    // Nothing of a restore is left beside the database in use.
    void expectNoLeftovers()
    {
        const QDir home = QFileInfo(db.path()).absoluteDir();
        EXPECT_FALSE(home.exists("Chengsui.Bak"));
        EXPECT_FALSE(home.exists("Chengsui.db.restore"));
    }

    TestDb db;
    QTemporaryDir target;
    QPointer<TDatabaseBackup> window;
};
} // namespace

TEST_F(BackupTest, BackupAndRestoreRoundTrip)
{
    pick(target.path());
    {
        MessageScript msgs;
        backup();
        EXPECT_EQ(msgs.texts(), QStringList{kBackupDone});
    }
    ASSERT_TRUE(QFileInfo(copy()).isFile());
    EXPECT_TRUE(cs::frame::hasSystemSchema(copy()));
    EXPECT_EQ(markIn(copy()), "A");
    EXPECT_TRUE(QDir(dated()).entryList(QDir::Files) == QStringList{"Chengsui.db"});  // no part file left

    setMark(db, "B");
    {
        MessageScript msgs;
        msgs.answer(Answer::No);
        backup();
        EXPECT_EQ(msgs.texts(), QStringList{kOverwrite});
        EXPECT_EQ(markIn(copy()), "A");  // No keeps the first copy
    }
    {
        MessageScript msgs;
        msgs.answer(Answer::Yes);
        backup();
        EXPECT_EQ(msgs.texts(), QStringList({kOverwrite, kBackupDone}));
        EXPECT_EQ(markIn(copy()), "B");
    }

    setMark(db, "C");
    pick(dated());
    {
        MessageScript msgs;
        msgs.answer(Answer::No);
        restore();
        EXPECT_EQ(msgs.texts(), QStringList{kRestoreAsk});
        EXPECT_EQ(mark(), "C");
    }
    {
        EXPECT_EQ(restoreConfirmed(), QStringList({kRestoreAsk, kRestoreDone}));
    }
    ASSERT_TRUE(cs::db::isOpen());
    EXPECT_EQ(mark(), "B");
    EXPECT_EQ(QFileInfo(cs::db::databaseFile()).canonicalFilePath(), QFileInfo(db.path()).canonicalFilePath());
    // The restored connection has the program's SQL functions again.
    EXPECT_EQ(cs::db::scalar("SELECT Year('2024-03-05')").toInt(), 2024);
    expectNoLeftovers();
}

TEST_F(BackupTest, RestoreGoesThroughTheDataModuleWhenThereIsOne)
{
    cs::db::Settings s;
    s.databasePath = db.path();
    TDataModuleConnection dm(s);
    DataModuleConnection = &dm;
    backupToTarget();
    setMark(db, "B");
    pick(dated());
    MessageScript msgs;
    msgs.answer(Answer::Closed);  // closing the question goes ahead
    restore();
    DataModuleConnection = nullptr;
    EXPECT_EQ(msgs.texts(), QStringList({kRestoreAsk, kRestoreDone}));
    EXPECT_TRUE(dm.Connected());
    EXPECT_EQ(mark(), "A");
}

TEST_F(BackupTest, RestoreRefusesAMissingOrForeignFile)
{
    const struct { const char* name; QByteArray content; QString message; } cases[] = {
        {"no file", {}, kNotFound},
        {"text file", "this is not a database", kForeign},
        {"other database", "sqlite", kForeign},
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        const QString file = folder.filePath("Chengsui.db");
        if (c.content == "sqlite") {
            sqlite3* h = nullptr;
            sqlite3_open(QFile::encodeName(file).constData(), &h);
            sqlite3_exec(h, "CREATE TABLE sale_Company (Name TEXT); INSERT INTO sale_Company VALUES ('X');", nullptr,
                         nullptr, nullptr);
            sqlite3_close(h);
        } else if (!c.content.isEmpty()) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        pick(folder.path());
        MessageScript msgs;  // no confirmation is asked: an unscripted one would fail
        restore();
        EXPECT_EQ(msgs.texts(), QStringList{c.message}) << c.name;
        EXPECT_EQ(mark(), "A") << c.name;
        expectNoLeftovers();
    }
}

TEST_F(BackupTest, RestoreRefusesADatabaseWhoseSchemaIsNotThisSystems)
{
    backupToTarget();
    const QStringList tables = objectsIn(copy(), "table");
    ASSERT_GE(tables.size(), 11);
    QStringList dropViews;
    for (const QString& v : objectsIn(copy(), "view"))
        dropViews << "DROP VIEW \"" + v + "\"";
    QStringList foreignTables;
    for (const QString& t : tables)
        foreignTables << "CREATE TABLE \"" + t + "\" (ID INTEGER PRIMARY KEY, Note TEXT)";
    const struct { const char* name; bool fromBackup; QString sql; QString said = kForeign; } cases[] = {
        {"a backup without its views", true, dropViews.join(';')},
        {"another program's tables of the same names", false, foreignTables.join(';')},
        {"a trigger that empties the customers", true,
         "CREATE TRIGGER Wipe AFTER INSERT ON sale_Contract BEGIN DELETE FROM sale_Customer; END", triggerRefused("Wipe")},
        {"one of this system's indexes changed", true,
         "DROP INDEX sale_Area_AreaID; CREATE INDEX sale_Area_AreaID ON sale_Area (Name)"},
        // SQLite refuses these names unless its schema is written by hand; they count all the same.
        {"a trigger named like SQLite's own", true,
         "PRAGMA writable_schema = ON; "
         "CREATE TRIGGER sqlite_x AFTER INSERT ON sale_Area BEGIN DELETE FROM sale_Customer; END",
         triggerRefused("sqlite_x")},
        {"a view named like SQLite's own", true,
         "PRAGMA writable_schema = ON; CREATE VIEW sqlite_v AS SELECT * FROM sale_Customer"},
        {"an index named like SQLite's own", true,
         "PRAGMA writable_schema = ON; CREATE INDEX sqlite_autoindex_x ON sale_Customer (Title)"},
        // Only SQLite's own statistics tables, as SQLite makes them, are passed over.
        {"a table named like SQLite's statistics", true,
         "PRAGMA writable_schema = ON; CREATE TABLE sqlite_stat9 (tbl, idx, stat)"},
        {"another table named like SQLite's statistics", true,
         "PRAGMA writable_schema = ON; CREATE TABLE sqlite_statx (Note TEXT)"},
        {"SQLite's statistics table with columns of its own", true,
         "PRAGMA writable_schema = ON; CREATE TABLE sqlite_stat1 (tbl, idx, stat, Note TEXT)"},
        {"a column's width rule widened", true,
         "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, 'length(Name) <= 50', "
         "'length(Name) <= 5000') WHERE name = 'sale_Company'"},
    };
    db.exec("INSERT INTO sale_Customer (CustomerID, Title) VALUES ('C1', 'Kept')");
    const int customers = db.scalar("SELECT count(*) FROM sale_Customer").toInt();
    for (const auto& c : cases) {
        QTemporaryDir folder;
        const QString file = folder.filePath("Chengsui.db");
        if (c.fromBackup)
            ASSERT_TRUE(QFile::copy(copy(), file));
        execIn(file, c.sql);
        ASSERT_FALSE(cs::frame::hasSystemSchema(file)) << c.name;
        pick(folder.path());
        MessageScript msgs;  // refused before the question
        restore();
        EXPECT_EQ(msgs.texts(), QStringList{c.said}) << c.name;
        EXPECT_EQ(mark(), "A") << c.name;
        EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Customer").toInt(), customers) << c.name;
        EXPECT_EQ(db.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'").toInt(), 0) << c.name;
        expectNoLeftovers();
    }
    // The unchanged copy is accepted.
    EXPECT_TRUE(cs::frame::hasSystemSchema(copy()));
}

TEST_F(BackupTest, SQLitesOwnStatisticsAreTakenWithTheBackup)
{
    backupToTarget();
    setMark(db, "old");
    execIn(copy(), "ANALYZE");
    ASSERT_FALSE(cs::test::rowsIn(copy(), "SELECT name FROM sqlite_master WHERE name = 'sqlite_stat1'").isEmpty());
    pick(dated());
    EXPECT_EQ(restoreConfirmed(), QStringList({kRestoreAsk, kRestoreDone}));
    EXPECT_EQ(mark(), "A");
}

TEST_F(BackupTest, ABackupInWriteAheadLogModeIsRestoredInTheProgramsOwnMode)
{
    backupToTarget();
    setMark(db, "old");
    execIn(copy(), "PRAGMA journal_mode = WAL; UPDATE sale_Company SET Name = 'W'");
    {
        // Read without SQLite, which would leave its log files beside it.
        QFile f(copy());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_EQ(f.read(20).mid(18, 2), QByteArray("\x02\x02", 2));  // write-ahead log
    }
    ASSERT_EQ(QDir(dated()).entryList(QDir::Files), QStringList{"Chengsui.db"});
    pick(dated());
    EXPECT_EQ(restoreConfirmed(), QStringList({kRestoreAsk, kRestoreDone}));
    EXPECT_EQ(mark(), "W");
    EXPECT_EQ(cs::db::scalar("PRAGMA journal_mode").toString(), "delete");
    const QDir home = QFileInfo(db.path()).absoluteDir();
    EXPECT_EQ(home.entryList(QDir::Files), QStringList({"Chengsui.db", "Chengsui.db.inuse"}));
    // The file picked is only read: nothing is left beside it either.
    EXPECT_EQ(QDir(dated()).entryList(QDir::Files), QStringList{"Chengsui.db"});
    expectNoLeftovers();
}

TEST_F(BackupTest, ABackupLeavesTheDatabasesTriggersOutSaysSoAndRestores)
{
    db.exec("CREATE TRIGGER KeepTitle AFTER UPDATE ON sale_Customer BEGIN SELECT 1; END");
    pick(target.path());
    {
        MessageScript msgs;
        backup();
        EXPECT_EQ(msgs.texts(),
                  QStringList{kBackupDone + QStringLiteral("\n数据库中的触发器“KeepTitle”没有备份：恢复时不接受触发器。")});
    }
    EXPECT_TRUE(objectsIn(copy(), "trigger").isEmpty());
    EXPECT_EQ(markIn(copy()), "A");
    setMark(db, "old");
    pick(dated());
    EXPECT_EQ(restoreConfirmed(), QStringList({kRestoreAsk, kRestoreDone}));
    EXPECT_EQ(mark(), "A");
}

TEST_F(BackupTest, ADatabaseWhoseBackupCouldNotBeRestoredIsNotReportedBackedUp)
{
    db.exec("PRAGMA writable_schema = ON; CREATE TABLE sqlite_stat9 (tbl, idx, stat); PRAGMA writable_schema = OFF");
    pick(target.path());
    MessageScript msgs;
    backup();
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral(
                                "备份失败。数据库的结构与本系统的不符：数据表“sqlite_stat9”用了数据库引擎自用的名称。"
                                "本程序不能用这样的备份恢复，没有保存备份。请先把它恢复成本系统规定的样子再备份。")});
    EXPECT_TRUE(QDir(dated()).entryList(QDir::Files).isEmpty());
}

TEST_F(BackupTest, AtEveryStepOfARestoreAWholeDatabaseStandsUnderItsName)
{
    backupToTarget();
    setMark(db, "old");
    pick(dated());
    const QString live = db.path();
    const QString aside = asidePath();
    // What a crash right after each step would leave on disk.
    QStringList seen;
    TDatabaseBackup::afterStepForTest = [&](Step step) {
        const char* names[] = {"Stage", "SetAside", "PutInPlace", "Reconnect"};
        seen << names[int(step)];
        EXPECT_EQ(integrityOf(live), "ok") << names[int(step)];
        EXPECT_TRUE(cs::frame::hasSystemSchema(live)) << names[int(step)];
        const bool swapped = step == Step::PutInPlace || step == Step::Reconnect;
        EXPECT_EQ(markIn(live), swapped ? "A" : "old") << names[int(step)];
        if (step != Step::Stage) {
            // The old database stays reachable until the new one is opened and checked.
            EXPECT_EQ(markIn(aside), "old") << names[int(step)];
        }
    };
    MessageScript msgs;
    msgs.answer(Answer::Yes);
    restore();
    TDatabaseBackup::afterStepForTest = nullptr;
    EXPECT_EQ(seen, QStringList({"Stage", "SetAside", "PutInPlace", "Reconnect"}));
    EXPECT_EQ(msgs.texts(), QStringList({kRestoreAsk, kRestoreDone}));
    EXPECT_EQ(mark(), "A");
    expectNoLeftovers();
}

TEST_F(BackupTest, ASecondNameLeftByAnInterruptedRestoreDoesNotBlockTheNext)
{
    backupToTarget();
    setMark(db, "old");
    // A crash after the old file got its second name, before the swap.
    const QString aside = asidePath();
    ASSERT_EQ(::link(QFile::encodeName(db.path()).constData(), QFile::encodeName(aside).constData()), 0);
    pick(dated());
    EXPECT_EQ(restoreConfirmed(), QStringList({kRestoreAsk, kRestoreDone}));
    EXPECT_EQ(mark(), "A");
    expectNoLeftovers();
}

TEST_F(BackupTest, ADatabaseWithADamagedPageIsNotBackedUp)
{
    backupToTarget();
    ASSERT_EQ(markIn(copy()), "A");
    cs::db::closeConnection();
    damageLastPages(db.path());
    cs::db::openConnection(db.path());
    ASSERT_NE(cs::db::scalar("PRAGMA integrity_check").toString(), "ok");
    MessageScript msgs;
    msgs.answer(Answer::Yes);
    backup();
    EXPECT_EQ(msgs.texts(), QStringList({kOverwrite, kBackupDamaged}));
    // The earlier good copy stays, and nothing of the damaged one is left.
    EXPECT_EQ(QDir(dated()).entryList(QDir::Files), QStringList{"Chengsui.db"});
    EXPECT_EQ(integrityOf(copy()), "ok");
    EXPECT_EQ(markIn(copy()), "A");
}

TEST_F(BackupTest, AFailureAtAnyStepOfARestoreLeavesTheOldDatabaseInUse)
{
    backupToTarget();
    setMark(db, "old");
    pick(dated());
    for (Step step : {Step::Stage, Step::SetAside, Step::PutInPlace, Step::Reconnect}) {
        TDatabaseBackup::failStepForTest = step;
        EXPECT_EQ(restoreConfirmed(), QStringList({kRestoreAsk, kRestoreFailed})) << int(step);
        ASSERT_TRUE(cs::db::isOpen()) << int(step);
        EXPECT_EQ(mark(), "old") << int(step);
        EXPECT_EQ(cs::db::scalar("PRAGMA quick_check").toString(), "ok");
        expectNoLeftovers();
    }
}

TEST_F(BackupTest, ADamagedBackupIsNeverSwappedIn)
{
    backupToTarget();
    setMark(db, "old");
    // The schema is intact, the last pages (help texts) are garbage: only a full check of the
    // copy finds it.
    damageLastPages(copy());
    pick(dated());
    ASSERT_TRUE(cs::frame::hasSystemSchema(copy()));
    EXPECT_EQ(restoreConfirmed(), QStringList({kRestoreAsk, kRestoreFailed}));
    EXPECT_EQ(mark(), "old");
    expectNoLeftovers();
}

TEST_F(BackupTest, WhateverStandsAtTheSafetyCopysNameIsKeptUnderADatedName)
{
    backupToTarget();
    const QDir home = QFileInfo(db.path()).absoluteDir();
    const QString bak = asidePath();
    // What a restore stopped right after its swap leaves: the database it replaced.
    auto oldDatabase = [&] {
        ASSERT_TRUE(QFile::copy(db.path(), bak));
        execIn(bak, "UPDATE sale_Company SET Name = 'replaced'");
    };
    auto unrelatedFile = [&] {
        QFile f(bak);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier safety copy");
    };
    auto folder = [&] { ASSERT_TRUE(home.mkdir("Chengsui.Bak")); };
    const struct {
        const char* name;
        std::function<void()> make;
        std::function<void(const QString&)> check;
    } cases[] = {
        {"the database a stopped restore replaced", oldDatabase,
         [](const QString& kept) { EXPECT_EQ(markIn(kept), "replaced"); }},
        {"an unrelated file", unrelatedFile,
         [](const QString& kept) {
             QFile f(kept);
             ASSERT_TRUE(f.open(QIODevice::ReadOnly));
             EXPECT_EQ(f.readAll(), "earlier safety copy");
         }},
        {"a folder", folder, [](const QString& kept) { EXPECT_TRUE(QFileInfo(kept).isDir()); }},
    };
    pick(dated());
    for (const auto& c : cases) {
        setMark(db, "old");
        c.make();
        MessageScript msgs;
        msgs.answer(Answer::Yes);
        restore();
        ASSERT_EQ(msgs.texts().size(), 2) << c.name;
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral(R"(^恢复完成。\n原有的文件“Chengsui\.Bak”已改名为“(Chengsui\.\d{8}-\d{6}(-\d+)?\.Bak)”保留。$)"))
                .match(msgs.last());
        ASSERT_TRUE(m.hasMatch()) << c.name << ": " << msgs.last().toStdString();
        EXPECT_EQ(mark(), "A") << c.name;
        c.check(home.filePath(m.captured(1)));
        expectNoLeftovers();
    }
    // Each was kept under a name of its own.
    EXPECT_EQ(home.entryList({"Chengsui.*.Bak"}, QDir::Files | QDir::Dirs).size(), 3);
}

TEST_F(BackupTest, RestoringTheDatabaseInUseOntoItselfFailsWithoutChangingAnything)
{
    setMark(db, "old");
    pick(QFileInfo(db.path()).absolutePath());
    MessageScript msgs;
    msgs.answer(Answer::Yes);
    restore();
    EXPECT_EQ(msgs.last(), kRestoreFailed);
    EXPECT_EQ(mark(), "old");
    expectNoLeftovers();
}

TEST_F(BackupTest, ABackupThatCannotBeWrittenFails)
{
    // A file where today's folder should be.
    QFile blocker(dated());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    pick(target.path());
    MessageScript msgs;
    msgs.answer(Answer::Yes);
    backup();
    EXPECT_EQ(msgs.texts(), QStringList({kOverwrite, kBackupFailed}));
}

TEST_F(BackupTest, TheCopyIsConsistentWhileTheDatabaseIsInUse)
{
    // Rows written through the live connection and not yet checkpointed anywhere are in the copy.
    db.exec("INSERT INTO sale_help (HelpCode, Text) VALUES ('Zz1', 'fresh')");
    const QString file = QDir(target.path()).filePath("copy.db");
    ASSERT_TRUE(cs::frame::backupConnectedDatabase(file));
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(h, "SELECT Text FROM sale_help WHERE HelpCode = 'Zz1'", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "fresh");
    sqlite3_finalize(st);
    sqlite3_close(h);
    EXPECT_TRUE(cs::frame::isSystemDatabase(file));
}

TEST_F(BackupTest, EscapeClosesTheWindow)
{
    window->show();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window, &esc);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(BackupTest, ARestoreIsRefusedWhileAnotherProgramHasTheDatabaseOpenAndGoesThroughOnceItHasEnded)
{
    backupToTarget();
    pick(dated());
    const struct { const char* name; bool killed; } ends[] = {{"ends", false}, {"is killed", true}};
    for (const auto& c : ends) {
        setMark(db, "old");
        {
            HoldingProgram other(db.path());
            ASSERT_EQ(other.opened(), "open") << c.name;
            const QByteArray before = digestOf(db.path());
            MessageScript msgs;  // refused before the question
            restore();
            EXPECT_EQ(msgs.texts(), QStringList{kInUse}) << c.name;
            EXPECT_EQ(digestOf(db.path()), before) << c.name;
            EXPECT_EQ(mark(), "old") << c.name;
            expectNoLeftovers();
            // Idle or not, it still has the file open: a second try is refused the same way.
            msgs.clear();
            restore();
            EXPECT_EQ(msgs.texts(), QStringList{kInUse}) << c.name;
            EXPECT_TRUE(c.killed ? other.kill() : other.end()) << c.name;
        }
        EXPECT_EQ(restoreConfirmed(), QStringList({kRestoreAsk, kRestoreDone})) << c.name;
        EXPECT_EQ(mark(), "A") << c.name;
        expectNoLeftovers();
    }
}

TEST_F(BackupTest, AProgramThatOpensTheDatabaseWhileTheRestoreIsAskedForStopsIt)
{
    backupToTarget();
    setMark(db, "old");
    pick(dated());
    std::unique_ptr<HoldingProgram> other;
    QStringList said;
    cs::ui::Messages::setHandler([&](const cs::ui::MessageRecord& r) {
        said << r.text;
        if (r.kind == cs::ui::MsgKind::Confirm)
            other = std::make_unique<HoldingProgram>(db.path());
        return cs::ui::Answer::Yes;
    });
    const QByteArray before = digestOf(db.path());
    restore();
    cs::ui::Messages::setHandler({});
    ASSERT_TRUE(other);
    EXPECT_EQ(other->opened(), "open");
    EXPECT_EQ(said, QStringList({kRestoreAsk, kInUse}));
    EXPECT_EQ(digestOf(db.path()), before);
    EXPECT_EQ(mark(), "old");
    expectNoLeftovers();
}

TEST_F(BackupTest, WhileARestoreHasTheDatabaseToItselfAnotherProgramWaitsThenSaysItIsBeingRestored)
{
    backupToTarget();
    cs::db::closeConnection();  // the programs here start afterwards
    HoldingProgram restoring(db.path());
    ASSERT_EQ(restoring.opened(), "open");

    // A restore that ends within the wait: the start waits for it and goes on.
    ASSERT_EQ(restoring.ask("sole 1500"), "held");
    cs::test::StartResult r = cs::test::startOn(db.path());
    EXPECT_TRUE(r.started);
    EXPECT_EQ(restoring.nextLine(), "shared");

    // One that outlasts it: the start ends, saying why, with no main window.
    ASSERT_EQ(restoring.ask("sole"), "held");
    r = cs::test::startOn(db.path());
    EXPECT_FALSE(r.started);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].kind, cs::ui::MsgKind::Critical);
    EXPECT_EQ(r.messages[0].text, QStringLiteral("另一个程序正在恢复数据库文件“%1”，请等恢复完成后再试。")
                                      .arg(QDir::toNativeSeparators(db.path())));
    EXPECT_TRUE(MainBoard.isNull());
    EXPECT_EQ(restoring.ask("shared"), "shared");
    EXPECT_TRUE(cs::test::startOn(db.path()).started);
    cs::db::openConnection(db.path());
}

TEST_F(BackupTest, ARestoreThatCannotCountTheOtherProgramsIsRefusedAndTheDatabaseStillWorks)
{
    backupToTarget();
    pick(dated());
    const QString lock = cs::db::inUseFile(db.path());
    ASSERT_EQ(lock, db.path() + ".inuse");
    const struct {
        const char* name;
        std::function<void()> before;  // before the program opens the database
        std::function<void()> after;   // while it has it open
    } cases[] = {
        {"a folder stands at the lock file's name",
         [&] {
             ASSERT_TRUE(QFile::remove(lock));
             ASSERT_TRUE(QDir().mkdir(lock));
         },
         [] {}},
        {"the lock file was removed while in use", [] {}, [&] { ASSERT_TRUE(QFile::remove(lock)); }},
    };
    for (const auto& c : cases) {
        cs::db::closeConnection();
        c.before();
        cs::db::openConnection(db.path());
        c.after();
        setMark(db, "worked");  // the database is used as ever
        const QByteArray before = digestOf(db.path());
        MessageScript msgs;
        restore();
        EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral(
                                    "无法确认是否有其他程序正在使用数据库（不能建立或锁定数据库旁的文件“%1”），没有恢复。")
                                                .arg(QDir::toNativeSeparators(lock))})
            << c.name;
        EXPECT_EQ(digestOf(db.path()), before) << c.name;
        EXPECT_EQ(mark(), "worked") << c.name;
        expectNoLeftovers();
        QDir().rmdir(lock);
    }
    // Opened again with a lock file of its own, the program restores.
    cs::db::closeConnection();
    cs::db::openConnection(db.path());
    EXPECT_EQ(restoreConfirmed(), QStringList({kRestoreAsk, kRestoreDone}));
    EXPECT_EQ(mark(), "A");
}

TEST_F(BackupTest, AProgramWhoseDatabaseWasReplacedUnderItSaysSoAndSavesNothing)
{
    backupToTarget();
    setMark(db, "old");
    // What another program puts in the database's place: the backup, as a restore by hand would.
    const QString replacement = QFileInfo(db.path()).absoluteDir().filePath("replacement.db");
    ASSERT_TRUE(QFile::copy(copy(), replacement));
    // The file this program has open stays reachable under a second name.
    const QString kept = QDir(target.path()).filePath("kept.db");
    ASSERT_EQ(::link(QFile::encodeName(db.path()).constData(), QFile::encodeName(kept).constData()), 0);
    HoldingProgram other(db.path());
    ASSERT_EQ(other.opened(), "open");

    // The clerk opens the password window, the other program replaces the file meanwhile, and
    // the clerk saves.
    cs::test::ModalScript modal;
    MessageScript msgs;
    modal.then([&](QDialog* d) {
        ASSERT_EQ(other.ask("replace " + replacement), "replaced");
        find<QCheckBox>(d, "InputPwd")->setChecked(true);
        find<QLineEdit>(d, "Pwd")->setText("secret");
        find<QLineEdit>(d, "RePwd")->setText("secret");
        find<QPushButton>(d, "Button1")->click();
        ASSERT_EQ(msgs.records().size(), 1u);
        EXPECT_EQ(msgs.records()[0].kind, cs::ui::MsgKind::Critical);
        EXPECT_EQ(msgs.last(), QStringLiteral("保存失败：") + kReplaced + QStringLiteral("\n数据没有保存。"));
        find<QPushButton>(d, "Button2")->click();
    });
    fPassword = new TfPassword;
    fPassword->PrepareForm();
    fPassword->showModal();
    cs::test::settle();
    EXPECT_TRUE(modal.done());
    EXPECT_FALSE(cs::db::inTransaction());
    // Neither file took the password: not the one put in place, nor the one this program had.
    for (const QString& file : {db.path(), kept}) {
        EXPECT_EQ(cs::test::rowsIn(file, "SELECT count(*) FROM SystemInfo WHERE Protect = 1"), QStringList{"0"})
            << file.toStdString();
    }
    EXPECT_EQ(markIn(db.path()), "A");
    EXPECT_EQ(markIn(kept), "old");
    // Reading on says so too, rather than show the rows of the file that was replaced.
    msgs.clear();
    cs::ui::runAction([] { mark(); });
    EXPECT_EQ(msgs.last(), QStringLiteral("读取数据失败：") + kReplaced + QStringLiteral("\n没能继续读取，数据没有任何改动。"));
}

// A copy written over the database in place while the program has it open: an older state of this
// very file, or a backup the program wrote, put in with cp (which keeps the file, so nothing tells
// SQLite of it: the change counter in its header goes back) or with sqlite3's .restore (SQLite's
// backup, which commits the copy as any save does and moves the counter on, but takes the
// automatic numbers of the rows added since back). The program says so at its next save and saves
// nothing. Another program's commits in between, a VACUUM and the program's own deletes are no
// such thing.
TEST_F(BackupTest, ACopyWrittenOverTheDatabaseInPlaceIsNoticedAndNothingIsSavedIntoIt)
{
    backupToTarget();  // the program's backup, of the file marked "A"
    // Each save adds a row, as a receipt or a contract does.
    auto save = [](const QString& name) {
        cs::ui::runAction([&] {
            cs::db::Transaction t;
            cs::db::execute("DELETE FROM sale_Company");
            cs::db::execute("INSERT INTO sale_Company (Name) VALUES (:n)", {{"n", name}});
            t.commit();
        });
    };
    auto copyBytes = [&](const QString& from) {
        QFile in(from), out(db.path());
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));  // the same file, as cp writes it
        ASSERT_EQ(out.write(bytes), bytes.size());
    };
    // What sqlite3's .restore does: SQLite's backup from the copy into the database file.
    auto restoreWithSqlite = [&](const QString& from) {
        sqlite3 *src = nullptr, *dst = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(from).constData(), &src, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_open(QFile::encodeName(db.path()).constData(), &dst), SQLITE_OK);
        sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
        ASSERT_TRUE(b);
        EXPECT_EQ(sqlite3_backup_step(b, -1), SQLITE_DONE);
        EXPECT_EQ(sqlite3_backup_finish(b), SQLITE_OK);
        sqlite3_close(dst);
        sqlite3_close(src);
    };
    const QString earlier = QDir(target.path()).filePath("earlier.db");
    auto programsBackup = [&] { return copy(); };
    auto fileBeforeTheLastSave = [&] {
        QFile::remove(earlier);
        EXPECT_TRUE(QFile::copy(db.path(), earlier));
        return earlier;
    };
    const struct {
        const char* name;
        std::function<QString()> copy;  // made before the last save
        std::function<void(const QString&)> writeOver;
    } cases[] = {
        {"the program's backup, with cp", programsBackup, copyBytes},
        {"the file itself, copied as it was before the last save, with cp", fileBeforeTheLastSave, copyBytes},
        {"the program's backup, with sqlite3's .restore", programsBackup, restoreWithSqlite},
        {"the file itself, copied as it was before the last save, with sqlite3's .restore", fileBeforeTheLastSave,
         restoreWithSqlite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cs::db::closeConnection();
        cs::db::openConnection(db.path());
        MessageScript msgs;
        save("B");
        const QString from = c.copy();
        save("C");
        // Another program's commits: the file moves on, as it does whenever two programs work; its
        // VACUUM writes the whole file anew.
        execIn(db.path(), "DELETE FROM sale_Company; INSERT INTO sale_Company (Name) VALUES ('D')");
        execIn(db.path(), "VACUUM");
        save("E");
        // The program's own delete of the newest row leaves the automatic numbers where they were.
        cs::ui::runAction([] {
            cs::db::Transaction t;
            cs::db::execute("DELETE FROM sale_Company");
            t.commit();
        });
        save("E2");
        EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join(' ').toStdString();
        c.writeOver(from);
        const QString copied = markIn(db.path());
        save("F");
        EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("保存失败：") + kReplaced + QStringLiteral("\n数据没有保存。")});
        EXPECT_EQ(markIn(db.path()), copied);
        EXPECT_FALSE(cs::db::inTransaction());
        msgs.clear();
        cs::ui::runAction([] { mark(); });
        EXPECT_EQ(msgs.last(), QStringLiteral("读取数据失败：") + kReplaced + QStringLiteral("\n没能继续读取，数据没有任何改动。"));
        // Started again, the program works on the file as it now is.
        cs::db::closeConnection();
        cs::db::openConnection(db.path());
        msgs.clear();
        save("G");
        EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join(' ').toStdString();
        EXPECT_EQ(markIn(db.path()), "G");
    }
}

// A second name of the database (a hard link): a program that opened it under that name locks a
// file beside that name, where a restore does not look. The restore is refused while the file has
// one, and goes through once it has gone.
TEST_F(BackupTest, ARestoreIsRefusedWhileTheDatabaseHasASecondName)
{
    backupToTarget();
    setMark(db, "old");
    pick(dated());
    QTemporaryDir elsewhere;
    const QString link = elsewhere.filePath("Chengsui.db");
    ASSERT_EQ(::link(QFile::encodeName(db.path()).constData(), QFile::encodeName(link).constData()), 0);
    const QString refused = QStringLiteral("数据库文件还有其他名称（硬链接），通过其他名称使用它的程序无法确认，没有恢复。"
                                           "请先删除数据库文件的其他名称再恢复。");
    {
        HoldingProgram other(link);
        ASSERT_EQ(other.opened(), "open");
        const QByteArray before = digestOf(db.path());
        MessageScript msgs;
        restore();
        EXPECT_EQ(msgs.texts(), QStringList{refused});
        EXPECT_EQ(digestOf(db.path()), before);
        EXPECT_EQ(mark(), "old");
        expectNoLeftovers();
    }
    {
        MessageScript msgs;  // the other program has ended, but the name is still there
        restore();
        EXPECT_EQ(msgs.texts(), QStringList{refused});
    }
    ASSERT_TRUE(QFile::remove(link));
    EXPECT_EQ(restoreConfirmed(), QStringList({kRestoreAsk, kRestoreDone}));
    EXPECT_EQ(mark(), "A");
}

// Another program that ended in the middle of a save leaves its journal beside the database: the
// restore deals with it as SQLite would (plays back what the file needs, drops what it never
// would) and goes through, rather than fail again and again.
TEST_F(BackupTest, ARestoreAfterAnotherProgramDiedInTheMiddleOfASaveGoesThrough)
{
    backupToTarget();
    pick(dated());
    const struct {
        const char* name;
        int rows;
    } cases[] = {
        {"cut off before its journal was complete", 1},
        {"cut off while it wrote the file", 3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setMark(db, "old");
        {
            HoldingProgram other(db.path());
            ASSERT_EQ(other.opened(), "open");
            ASSERT_EQ(other.ask(QStringLiteral("die-saving %1").arg(c.rows)), "saving");
            EXPECT_TRUE(other.kill());
        }
        ASSERT_TRUE(QFileInfo::exists(db.path() + "-journal"));
        EXPECT_EQ(restoreConfirmed(), QStringList({kRestoreAsk, kRestoreDone}));
        EXPECT_EQ(mark(), "A");
        EXPECT_FALSE(QFileInfo::exists(db.path() + "-journal"));
        expectNoLeftovers();
    }
}

// In a folder that cannot be written no restore can put its file in: the refusal says so, not that
// the lock file beside the database could not be made, whether the file itself may be written or
// not (on a read-only file system neither may).
TEST_F(BackupTest, ARestoreInAReadOnlyFolderSaysTheFolderIsReadOnly)
{
    backupToTarget();
    pick(dated());
    const QString home = QFileInfo(db.path()).absolutePath();
    const struct {
        const char* name;
        mode_t fileMode;
    } cases[] = {
        {"the folder", 0644},
        {"the file and its folder, as on a read-only file system", 0444},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cs::db::closeConnection();
        QFile::remove(cs::db::inUseFile(db.path()));
        ASSERT_EQ(::chmod(QFile::encodeName(db.path()).constData(), c.fileMode), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0555), 0);
        {
            cs::test::AsPlainUser plain;
            if (::faccessat(AT_FDCWD, QFile::encodeName(home).constData(), W_OK, AT_EACCESS) == 0) {
                ::chmod(QFile::encodeName(home).constData(), 0755);
                ::chmod(QFile::encodeName(db.path()).constData(), 0644);
                GTEST_SKIP() << "this user writes read-only folders";
            }
            cs::db::openConnection(db.path());
            const QByteArray before = digestOf(db.path());
            MessageScript msgs;
            restore();
            EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("数据库文件所在的文件夹“%1”是只读的，不能恢复。")
                                                    .arg(QDir::toNativeSeparators(home))});
            EXPECT_EQ(digestOf(db.path()), before);
            cs::db::closeConnection();
        }
        ::chmod(QFile::encodeName(home).constData(), 0755);
        ::chmod(QFile::encodeName(db.path()).constData(), 0644);
    }
    cs::db::openConnection(db.path());
}

// A backup that another program holds locked past the wait is in use, not "not this system's".
TEST_F(BackupTest, ABackupLockedByAnotherProgramIsSaidToBeInUse)
{
    backupToTarget();
    pick(dated());
    setMark(db, "old");
    HoldingProgram other(copy());
    ASSERT_EQ(other.opened(), "open");
    ASSERT_EQ(other.ask("lock 60000"), "locked");
    MessageScript msgs;
    restore();
    ASSERT_EQ(msgs.records().size(), 1u);
    EXPECT_TRUE(msgs.last().contains(QStringLiteral("数据库正被其他程序使用，请稍后再试。"))) << msgs.last().toStdString();
    EXPECT_FALSE(msgs.contains(kForeign));
    EXPECT_EQ(mark(), "old");
    EXPECT_TRUE(other.kill());
}

// A backup while another program holds the database past the wait: the clerk hears why, and that
// nothing was saved; the folder keeps no part of a copy.
TEST_F(BackupTest, ABackupWhileAnotherProgramHoldsTheDatabaseIsSaidToBeInUse)
{
    setMark(db, "old");
    HoldingProgram other(db.path());
    ASSERT_EQ(other.opened(), "open");
    ASSERT_EQ(other.ask("lock 60000"), "locked");
    pick(target.path());
    {
        MessageScript msgs;
        backup();
        EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("备份失败：数据库正被其他程序使用，请稍后再试。没有保存备份。")});
        EXPECT_EQ(msgs.records().back().kind, cs::ui::MsgKind::Warning);
    }
    EXPECT_FALSE(QFileInfo::exists(copy()));
    EXPECT_FALSE(QFileInfo::exists(copy() + ".part"));
    EXPECT_TRUE(other.kill());
    // Once it has let go, the backup goes through.
    MessageScript msgs;
    msgs.answer(Answer::Yes);
    backup();
    EXPECT_EQ(msgs.texts(), QStringList({kOverwrite, kBackupDone}));
    EXPECT_EQ(markIn(copy()), "old");
}

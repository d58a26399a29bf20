// Writes that fail: another program's lock at commit, values the database refuses, a full disk,
// and a settings file that is not a file. Nothing may stay open, be lost silently, or reach the
// user in the engine's English.
#include "support/TestSupport.h"
#include "platform/db/Dataset.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using cs::db::DbAction;
using cs::db::DbError;
using cs::db::DbFault;
using cs::test::MessageScript;
using cs::test::TestDb;

namespace {

// Another program on the same file: its own SQLite connection.
struct OtherProgram {
    // Handle of the second connection, left null if the open fails. Without SQLITE_OPEN_CREATE the
    // open needs the file TestDb already made, and a failed open shows up later as run returning
    // false.
    sqlite3* h = nullptr;
    explicit OtherProgram(const QString& path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~OtherProgram() { sqlite3_close_v2(h); }
    // sqlite3_exec runs each statement in the string in turn and stops at the first error. The
    // result is true only if all of them succeeded, and the error text is dropped.
    bool run(const char* sql) const { return sqlite3_exec(h, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    // Returns the first column of the first row as text. It is empty when the prepare fails, no
    // row comes back, or the value is NULL.
    QString text(const char* sql) const
    {
        sqlite3_stmt* st = nullptr;
        QString out;
        if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        // Finalizing a null statement does nothing, so this runs whether or not the prepare
        // worked.
        sqlite3_finalize(st);
        return out;
    }
};

// Three ASCII letters in a row count as a word. Short tokens and digits pass, but an engine phrase
// such as "locked" or "constraint" does not.
bool hasLatinWords(const QString& s) { return s.contains(QRegularExpression("[A-Za-z]{3,}")); }

} // namespace

// The reader's open read transaction blocks the commit, and the commit must end as a rollback with
// one Chinese message. Afterwards the connection must hold no lock and must save normally again.
TEST(DbFailures, ACommitRefusedByAnotherProgramsLockRollsBackAndLaterSavesLand)
{
    TestDb db;
    // The busy timeout the program uses must lie between two and ten seconds.
    EXPECT_GE(cs::db::kBusyTimeoutMs, 2000);
    EXPECT_LE(cs::db::kBusyTimeoutMs, 10000);
    // The program waits seconds; the test need not.
    cs::db::waitForOtherPrograms(cs::db::handleOf(cs::db::database()), 200);
    OtherProgram reader(db.path());
    // A deferred BEGIN followed by a SELECT holds a shared lock until COMMIT. Because of that
    // lock, the program's commit cannot finish writing.
    ASSERT_TRUE(reader.run("BEGIN; SELECT count(*) FROM sale_Area;")); // holds its read lock

    MessageScript msgs;
    QElapsedTimer waited;
    waited.start();
    cs::ui::runAction([] {
        cs::db::Transaction t;
        cs::db::execute("INSERT INTO sale_Area (AreaID, Name) VALUES ('A1', 'One')");
        cs::db::execute("INSERT INTO sale_Area (AreaID, Name) VALUES ('A2', 'Two')");
        t.commit();
    });
    // The bound is 150 rather than 200 to leave slack, yet it is still far above an immediate
    // failure.
    EXPECT_GE(waited.elapsed(), 150); // the lock was waited for before giving up
    ASSERT_EQ(msgs.records().size(), 1u);
    const cs::ui::MessageRecord& r = msgs.records()[0];
    EXPECT_EQ(r.kind, cs::ui::MsgKind::Critical);
    EXPECT_TRUE(r.text.contains(QStringLiteral("数据库正被其他程序使用"))) << r.text.toStdString();
    EXPECT_TRUE(r.text.contains(QStringLiteral("数据没有保存"))) << r.text.toStdString();
    EXPECT_FALSE(hasLatinWords(r.text)) << r.text.toStdString();
    // The engine's own word is kept for the detail, while the message shown above it carries no
    // English.
    EXPECT_TRUE(r.detail.contains("locked")) << r.detail.toStdString();
    EXPECT_FALSE(cs::db::inTransaction());
    // The program holds no lock now: a third program can take the write lock at once.
    {
        OtherProgram third(db.path());
        // BEGIN IMMEDIATE fails at once if another connection still holds the reserved lock. The
        // third connection has no busy timeout, so success proves the failed save released its
        // lock.
        EXPECT_TRUE(third.run("BEGIN IMMEDIATE; ROLLBACK;"));
    }

    // Ending the reader's transaction drops the last lock that stood in the way.
    ASSERT_TRUE(reader.run("COMMIT;"));
    // Saves after the lock is gone land for good, alone or in a transaction.
    cs::db::execute("INSERT INTO sale_Area (AreaID, Name) VALUES ('A3', 'Three')");
    {
        cs::db::Transaction t;
        cs::db::execute("INSERT INTO sale_Area (AreaID, Name) VALUES ('A4', 'Four')");
        t.commit();
    }
    EXPECT_FALSE(cs::db::inTransaction());
    // The reader sees only A3 and A4, which proves that A1 and A2 from the refused commit were
    // rolled back. The ORDER BY in the subquery fixes the join order to "A3,A4".
    EXPECT_EQ(reader.text("SELECT group_concat(AreaID, ',') FROM (SELECT AreaID FROM sale_Area ORDER BY AreaID)"),
              "A3,A4");
}

TEST(DbFailures, EachRefusalIsNamedInChineseWithTheEnginesTextAsDetail)
{
    TestDb db;
    // H1 is there for the unique-index case. That case inserts 'h1' and expects a Unique fault, so
    // the index has to match without regard to case. UniqueID 1 is there for the key-taken case.
    db.exec("INSERT INTO sale_Area (UniqueID, AreaID, Name) VALUES (1, 'A1', 'One');"
            "INSERT INTO sale_help (HelpCode, Text) VALUES ('H1', 'x');");
    struct Case {
        const char* name;
        QString sql;
        DbFault fault;
        QString words;   // in the message
        QString engine;  // in the detail
    } cases[] = {
        {"text over the width", "INSERT INTO sale_Area (Name) VALUES ('" + QString(31, 'x') + "')", DbFault::Rule,
            QStringLiteral("超出了允许的长度"), "CHECK constraint failed"},
        {"letters in a number", "UPDATE sale_Company SET Digit = 'abc'", DbFault::Rule,
            QStringLiteral("不是这一栏要求的类型"), "CHECK constraint failed"},
        {"unique index", "INSERT INTO sale_help (HelpCode) VALUES ('h1')", DbFault::Unique,
            QStringLiteral("已有相同的记录"), "UNIQUE constraint failed"},
        {"key taken", "INSERT INTO sale_Area (UniqueID) VALUES (1)", DbFault::Unique,
            QStringLiteral("已有相同的记录"), "UNIQUE constraint failed"},
    };
    // The UPDATE case needs a row to refuse. On an empty table the UPDATE would change nothing and
    // succeed.
    db.exec("INSERT INTO sale_Company (Name) VALUES ('c')");
    for (const Case& c : cases) {
        try {
            cs::db::execute(c.sql);
            // This line is reached only if execute did not throw.
            ADD_FAILURE() << c.name << ": not refused";
        } catch (const DbError& e) {
            EXPECT_EQ(e.fault(), c.fault) << c.name;
            EXPECT_EQ(e.action(), DbAction::Write) << c.name;
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("保存失败："))) << c.name;
            EXPECT_TRUE(e.message().contains(c.words)) << c.name << " " << e.message().toStdString();
            EXPECT_FALSE(hasLatinWords(e.message())) << c.name;
            EXPECT_TRUE(e.detail().contains(c.engine)) << c.name << " " << e.detail().toStdString();
        }
    }

    // A full disk: the file may not grow by another page.
    const int pages = db.scalar("PRAGMA page_count").toInt();
    // The cap is the page count the file has now, so any insert that needs a new page fails. This
    // is how a full disk is stood in for.
    cs::db::execute("PRAGMA max_page_count = " + QString::number(pages));
    try {
        cs::db::Transaction t;
        // 500 rows of 30 characters each cannot fit in the pages already there, so the batch fails
        // part way through.
        for (int i = 0; i < 500; ++i)
            cs::db::execute("INSERT INTO sale_Area (AreaID, Name) VALUES ('F', :n)", {{"n", QString(30, 'f')}});
        t.commit();
        ADD_FAILURE() << "the full file took every row";
    } catch (const DbError& e) {
        EXPECT_EQ(e.fault(), DbFault::DiskFull) << e.text().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("磁盘空间已满"))) << e.message().toStdString();
    }
    EXPECT_FALSE(cs::db::inTransaction());
    // None of the rows inserted before the failure may survive, so the whole transaction was
    // rolled back.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Area WHERE AreaID = 'F'").toInt(), 0);

    // A read that fails says so, without claiming a save.
    try {
        // The unknown column fails at prepare. The error must be reported as a read, and the
        // column's name must appear in the detail.
        cs::db::scalar("SELECT nothing FROM sale_Area");
        ADD_FAILURE() << "a wrong column was read";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("读取数据失败："))) << e.message().toStdString();
        EXPECT_TRUE(e.detail().contains("nothing"));
    }
}

// A failed post must keep the dataset in Insert or Edit with every typed value. The row must then
// save once the offending field is mended.
TEST(DbFailures, ARefusedPostKeepsTheRowInEditWithEverythingTyped)
{
    TestDb db;
    db.exec("INSERT INTO sale_help (HelpCode, Text) VALUES ('H1', 'one'), ('H2', 'two');");
    cs::db::Dataset ds;
    ds.setTable("sale_help", "HelpCode");
    ds.open();
    const int before = db.scalar("SELECT count(*) FROM sale_help").toInt();
    MessageScript msgs;

    // An insert with a code longer than its column.
    ASSERT_TRUE(ds.append());
    // This code is one character past the width the case expects HelpCode to take.
    const QString longCode(51, 'k');
    ds.setValue("HelpCode", longCode);
    ds.setValue("Text", QStringLiteral("正文"));
    bool posted = false;
    cs::ui::runAction([&] { posted = ds.post(); });
    ASSERT_EQ(msgs.records().size(), 1u);
    EXPECT_EQ(msgs.records()[0].kind, cs::ui::MsgKind::Critical);
    EXPECT_TRUE(msgs.last().startsWith(QStringLiteral("保存失败："))) << msgs.last().toStdString();
    EXPECT_FALSE(hasLatinWords(msgs.last()));
    EXPECT_TRUE(msgs.records()[0].detail.contains("CHECK constraint failed"));
    EXPECT_EQ(ds.state(), cs::db::DsState::Insert);
    EXPECT_EQ(ds.value("HelpCode").toString(), longCode);
    EXPECT_EQ(ds.value("Text").toString(), QStringLiteral("正文"));
    // The refused insert wrote nothing.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_help").toInt(), before);
    // Mended, the same row saves.
    ds.setValue("HelpCode", "H3");
    cs::ui::runAction([&] { posted = ds.post(); });
    EXPECT_TRUE(posted);
    EXPECT_EQ(db.scalar("SELECT Text FROM sale_help WHERE HelpCode = 'H3'").toString(), QStringLiteral("正文"));

    // An edit that takes another row's unique code.
    msgs.clear();
    ASSERT_TRUE(ds.locate("HelpCode", "H2"));
    ASSERT_TRUE(ds.edit());
    // 'h1' collides with the existing H1 without regard to case.
    ds.setValue("HelpCode", "h1");
    ds.setValue("Text", "changed");
    cs::ui::runAction([&] { posted = ds.post(); });
    ASSERT_EQ(msgs.records().size(), 1u);
    EXPECT_TRUE(msgs.last().contains(QStringLiteral("已有相同的记录"))) << msgs.last().toStdString();
    EXPECT_EQ(ds.state(), cs::db::DsState::Edit);
    EXPECT_EQ(ds.value("Text").toString(), "changed");
    // The database still holds the old text while the dataset keeps "changed".
    EXPECT_EQ(db.scalar("SELECT Text FROM sale_help WHERE HelpCode = 'H2'").toString(), "two");
    EXPECT_FALSE(cs::db::inTransaction());
}

// The save reads a count and then writes it. It must wait for the other program's write lock
// before reading, so that what it reads already includes the other program's row.
TEST(DbFailures, ASaveThatReadsBeforeItWritesWaitsForAnotherProgramsWriteLock)
{
    TestDb db;
    db.exec("INSERT INTO sale_Area (AreaID, Name) VALUES ('A1', 'One')");
    OtherProgram writer(db.path());
    // BEGIN IMMEDIATE takes the reserved lock and holds an uncommitted row. The program's
    // transaction has to wait for that lock.
    ASSERT_TRUE(writer.run("BEGIN IMMEDIATE; INSERT INTO sale_Area (AreaID, Name) VALUES ('W1', 'Other');"));
    // The commit runs on a thread after one second, while runAction blocks this thread waiting for
    // the lock.
    std::thread release([&] {
        ::usleep(1000 * 1000);
        writer.run("COMMIT;");
    });

    MessageScript msgs;
    QElapsedTimer waited;
    waited.start();
    cs::ui::runAction([] {
        cs::db::Transaction t;
        const int areas = cs::db::scalar("SELECT count(*) FROM sale_Area").toInt();
        cs::db::execute("INSERT INTO sale_Area (AreaID, Name) VALUES ('A2', :n)", {{"n", QString::number(areas)}});
        t.commit();
    });
    const qint64 elapsed = waited.elapsed();
    // Joining comes before any check. No ASSERT lies between the thread's start and the join,
    // because a return would destroy a joinable thread.
    release.join();
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.last().toStdString();
    // The bound is 800 rather than 1000 for slack. It shows the save waited for the release
    // instead of failing at once.
    EXPECT_GE(elapsed, 800);
    // What the save read was read under its own write lock, after the other program's row landed.
    EXPECT_EQ(db.scalar("SELECT Name FROM sale_Area WHERE AreaID = 'A2'").toString(), "2");
    // The three rows are A1, W1 and A2.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sale_Area").toInt(), 3);
    EXPECT_FALSE(cs::db::inTransaction());
}

TEST(DbFailures, AListThatRunsOutOfTemporarySpaceSaysItCouldNotBeReadOn)
{
    TestDb db;
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
            " INSERT INTO sale_help (HelpCode, Text) SELECT 'H' || i, hex(randomblob(40)) FROM n;");
    cs::db::Dataset ds;
    ds.setTable("sale_help", "Text");
    ds.open();
    // The dataset has read only part of the 3000 rows so far. The rest come from fetchAll.
    const int shown = ds.rowCount();
    ASSERT_LT(shown, 3000);
    // The rest of the list is read through a copy in the connection's temporary space: no room.
    const int pages = db.scalar("PRAGMA temp.page_count").toInt();
    // Capping the temporary schema at its current page count leaves the copy described above no
    // room to grow.
    cs::db::execute(QStringLiteral("PRAGMA temp.max_page_count = %1").arg(pages));

    MessageScript msgs;
    cs::ui::runAction([&] { ds.fetchAll(); });
    ASSERT_EQ(msgs.records().size(), 1u);
    const QString text = msgs.last();
    EXPECT_TRUE(text.startsWith(QStringLiteral("读取数据失败："))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("磁盘空间已满"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("没能继续读取"))) << text.toStdString();
    // A failed read must not speak of a save.
    EXPECT_FALSE(text.contains(QStringLiteral("保存"))) << text.toStdString();
    EXPECT_FALSE(hasLatinWords(text)) << text.toStdString();
    // The failed fetch adds no rows to what was already shown.
    EXPECT_EQ(ds.rowCount(), shown);
    EXPECT_FALSE(cs::db::inTransaction());

    // With room again the list reads on.
    cs::db::execute("PRAGMA temp.max_page_count = 1000000");
    msgs.clear();
    cs::ui::runAction([&] { ds.fetchAll(); });
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.last().toStdString();
    // Every row once: the first page is not read again after the failed copy.
    EXPECT_EQ(ds.rowCount(), db.scalar("SELECT count(*) FROM sale_help").toInt());
}

// Opening a FIFO for reading blocks until a writer opens it. Settings::load therefore runs on its
// own thread, and the test watches whether it returns within about three seconds.
TEST(Settings, AFifoGivenAsTheSettingsFileDoesNotHoldUpTheStart)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("Chengsui.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    qputenv("CHENGSUI_SETTINGS", QFile::encodeName(fifo));
    std::atomic<bool> done{false};
    cs::db::Settings s;
    std::thread reader([&] {
        // s is written only on this thread and read only after the join.
        s = cs::db::Settings::load();
        done = true;
    });
    // The loop polls 300 times at 10 ms each, about three seconds in all.
    for (int i = 0; i < 300 && !done; ++i)
        ::usleep(10 * 1000);
    const bool inTime = done;
    // A reader stuck on the FIFO gets an end of file, so the test itself can end.
    for (int i = 0; i < 100 && !done; ++i) {
        // A non-blocking open for writing fails while no reader has the FIFO open. Once a reader
        // is waiting, the open succeeds, and closing it hands that reader an end of file.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
        ::usleep(10 * 1000);
    }
    reader.join();
    // The variable is removed after the join so that later tests read the default settings.
    qunsetenv("CHENGSUI_SETTINGS");
    EXPECT_TRUE(inTime);
    // The FIFO yields no settings, so the database path falls back to Chengsui.db beside the
    // executable.
    EXPECT_EQ(s.databasePath, QDir(QCoreApplication::applicationDirPath()).filePath("Chengsui.db"));
}

// The file is renamed over, moved, or removed while the program has it open. Each of these must
// roll back the save in progress, and every later read or write must report that the file was
// replaced.
TEST(DbFailures, AConnectionWhoseFileWasReplacedUnderItSaysSoAndWritesNothing)
{
    const QString replaced = QStringLiteral("数据库文件已被恢复或替换，请重新启动程序。");
    // The ways a file leaves its name while a program has it open.
    const struct {
        const char* name;
        std::function<void(const QString& live, const QString& folder)> replace;
    } ways[] = {
        {"another database renamed over it",
         [](const QString& live, const QString& folder) {
             const QString other = folder + "/other.db";
             cs::test::buildDatabaseFile(other);
             ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(live).constData()), 0);
         }},
        {"moved away",
         [](const QString& live, const QString& folder) {
             ASSERT_EQ(::rename(QFile::encodeName(live).constData(), QFile::encodeName(folder + "/moved.db").constData()), 0);
         }},
        {"removed", [](const QString& live, const QString&) { ASSERT_TRUE(QFile::remove(live)); }},
    };
    for (const auto& way : ways) {
        // Each way gets its own database and folder, because the way before left its file renamed
        // or gone.
        TestDb db;
        QTemporaryDir folder;
        db.exec("INSERT INTO sale_Area (AreaID, Name) VALUES ('A1', 'before')");
        // The file as the program has it open stays reachable through a second name.
        const QString kept = folder.filePath("kept.db");
        // A hard link to the same file keeps the data the connection writes to readable after the
        // original name is gone.
        ASSERT_EQ(::link(QFile::encodeName(db.path()).constData(), QFile::encodeName(kept).constData()), 0);

        // Replaced in the middle of a save: the save is rolled back, not committed into a file
        // nobody opens again.
        try {
            cs::db::Transaction t;
            cs::db::execute("UPDATE sale_Area SET Name = 'in a save'");
            // The change is made after the UPDATE has run but before the commit.
            way.replace(db.path(), folder.path());
            t.commit();
            ADD_FAILURE() << way.name << ": the save landed";
        } catch (const DbError& e) {
            EXPECT_EQ(e.fault(), DbFault::Replaced) << way.name;
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("保存失败：") + replaced)) << e.message().toStdString();
            EXPECT_FALSE(hasLatinWords(e.message())) << way.name;
        }
        EXPECT_FALSE(cs::db::inTransaction()) << way.name;

        // Every read and every save after it says so.
        const struct {
            const char* name;
            std::function<void()> run;
            DbAction action;
            QString head;
        } uses[] = {
            {"a read", [] { cs::db::scalar("SELECT Name FROM sale_Area"); }, DbAction::Read, QStringLiteral("读取数据失败：")},
            {"a save",
             [] {
                 cs::db::Transaction t;
                 cs::db::execute("INSERT INTO sale_Area (AreaID, Name) VALUES ('A2', 'after')");
                 t.commit();
             },
             DbAction::Write, QStringLiteral("保存失败：")},
            {"a statement outside a save", [] { cs::db::execute("DELETE FROM sale_Area"); }, DbAction::Write,
             QStringLiteral("保存失败：")},
            // What SQLite itself refuses, past the program's own look at the file.
            {"a write the engine refuses",
             [] { cs::db::executeScript(cs::db::database(), "DELETE FROM sale_Area"); }, DbAction::Write,
             QStringLiteral("保存失败：")},
        };
        for (const auto& use : uses) {
            try {
                use.run();
                ADD_FAILURE() << way.name << ", " << use.name << ": not refused";
            } catch (const DbError& e) {
                EXPECT_EQ(e.fault(), DbFault::Replaced) << way.name << ", " << use.name << ": " << e.text().toStdString();
                EXPECT_EQ(e.action(), use.action) << way.name << ", " << use.name;
                EXPECT_TRUE(e.message().startsWith(use.head + replaced)) << e.message().toStdString();
                // The message must not call the database read-only.
                EXPECT_FALSE(e.message().contains(QStringLiteral("只读"))) << e.message().toStdString();
            }
            EXPECT_FALSE(cs::db::inTransaction()) << way.name << ", " << use.name;
        }
        // The kept file holds only the first row, so neither the rolled-back UPDATE nor any later
        // write reached it.
        EXPECT_EQ(cs::test::rowsIn(kept, "SELECT AreaID || ':' || Name FROM sale_Area"), QStringList{"A1:before"})
            << way.name;
    }
}

// Start-up on files that are not a usable database of this system, and stored password values
// that are not our own hash form.
#include "support/AsPlainUser.h"
#include "support/HoldingProgram.h"
#include "support/TestSupport.h"
#include "StartOn.h"
#include "frame/DataModule.h"
#include "frame/DatabaseFile.h"
#include "frame/MainBoard.h"
#include "frame/PassCheck.h"
#include "frame/Password.h"
#include "frame/Startup.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QElapsedTimer>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <fcntl.h>
#include <optional>
#include <linux/capability.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using cs::test::AsPlainUser;
using cs::test::find;
using cs::test::HoldingProgram;
using cs::test::MessageScript;
using cs::test::ModalScript;
using cs::test::startOn;
using cs::test::StartResult;

namespace {

bool hasLatinWords(const QString& s) { return s.contains(QRegularExpression("[A-Za-z]{3,}")); }

bool writable(const QString& path)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

} // namespace

// Runs startOn on four files that are not a usable database and expects start-up to stop with one
// critical message that names the file. The message must carry the expected phrase, contain no
// Latin words apart from the path, and leave no connection open.
TEST(StartChecks, AFileThatIsNotThisSystemsDatabaseEndsStartUpNamingTheFile)
{
    // Holds every case file, so all of them are removed when the test ends.
    QTemporaryDir dir;
    const QString good = dir.filePath("good.db");
    // Builds a valid database, which the damaged case copies and then overwrites.
    cs::test::buildDatabaseFile(good);
    // Writes bytes into a file in the temporary folder and returns its path. With an offset above
    // zero, the good database is copied first, so only the bytes from that offset on change.
    auto write = [&](const QString& name, const QByteArray& bytes, qint64 at = 0) {
        const QString path = dir.filePath(name);
        QFile f(path);
        // For the damaged case, at is 100. The 100-byte SQLite header stays intact, and 3996 bytes
        // of 0xff fill offsets 100 to 4095.
        if (at > 0)
            QFile::copy(good, path);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(at);
        f.write(bytes);
        return path;
    };
    // Builds a real SQLite file whose only table is unrelated to this system.
    auto foreign = [&] {
        const QString path = dir.filePath("other.db");
        {
            // The inner block ends this handle's life, so no copy is alive when the named
            // connection is closed.
            QSqlDatabase db = cs::db::createDatabaseFile(path, "cs_test_foreign");
            cs::db::executeScript(db, "CREATE TABLE Orders (Id INTEGER, Item TEXT); INSERT INTO Orders VALUES (1, 'x');");
        }
        cs::db::closeConnection("cs_test_foreign");
        return path;
    };
    struct Case {
        const char* name;
        QString path;
        QString words;
        // True where the message is expected to carry a detail text from the database engine. The
        // foreign and empty files expect none.
        bool engineDetail;
    } cases[] = {
        {"another program's database", foreign(), QStringLiteral("不是本系统的数据库"), false},
        {"an empty file", write("empty.db", {}), QStringLiteral("不是本系统的数据库"), false},
        {"a text file", write("notes.db", QByteArray("Sales notes of March, not a database.\n").repeated(200)),
            QStringLiteral("不是数据库文件"), true},
        // The schema page overwritten behind an intact file header.
        {"a damaged file", write("damaged.db", QByteArray(3996, '\xff'), 100), QStringLiteral("已损坏"), true},
    };
    for (const Case& c : cases) {
        const StartResult r = startOn(c.path);
        EXPECT_FALSE(r.started) << c.name;
        EXPECT_TRUE(MainBoard.isNull()) << c.name;
        ASSERT_EQ(r.messages.size(), 1u) << c.name;
        const cs::ui::MessageRecord& m = r.messages[0];
        EXPECT_EQ(m.kind, cs::ui::MsgKind::Critical) << c.name;
        // The path is compared in native separators, as the message shows it.
        EXPECT_TRUE(m.text.contains(QDir::toNativeSeparators(c.path))) << c.name << ": " << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(c.words)) << c.name << ": " << m.text.toStdString();
        // The path is removed first because file and folder names are Latin letters themselves.
        EXPECT_FALSE(hasLatinWords(QString(m.text).remove(QDir::toNativeSeparators(c.path)))) << c.name;
        EXPECT_EQ(!m.detail.isEmpty(), c.engineDetail) << c.name << ": " << m.detail.toStdString();
        // A refused file must not leave the shared connection open for later cases.
        EXPECT_FALSE(cs::db::isOpen()) << c.name;
    }
}

// Makes either the file or its folder read-only, starts as a plain user, and expects one warning.
// After that, every save must fail with the read-only text.
TEST(StartChecks, AReadOnlyDatabaseOpensForReadingAndEverySaveSaysWhy)
{
    struct Case {
        const char* name;
        // The modes are octal permission bits. 0444 and 0555 drop write for everyone, and 0755
        // restores the folder so it can be deleted.
        mode_t fileMode, dirMode;
        QString warning;
    } cases[] = {
        {"read-only file", 0444, 0755, QStringLiteral("是只读的")},
        {"read-only folder", 0644, 0555, QStringLiteral("所在的文件夹是只读的")},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("Chengsui.db");
        cs::test::buildDatabaseFile(path);
        ::chmod(QFile::encodeName(path).constData(), c.fileMode);
        ::chmod(QFile::encodeName(dir.path()).constData(), c.dirMode);
        {
            // Stays in force until the end of this block, so the permission checks and the start
            // both run under it.
            AsPlainUser plain;
            // For the read-only file the file itself is tested; for the read-only folder the
            // folder is tested. If writing is still allowed, the mode bits prove nothing, so the
            // test is skipped after the folder mode is restored for cleanup.
            if (writable(c.fileMode == 0444 ? path : dir.path())) {
                ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
                GTEST_SKIP() << "this user writes read-only files";
            }
            QStringList saves;
            // The lambda given to startOn expects the database to be open read-only while it runs.
            const StartResult r = startOn(path, [&] {
                EXPECT_TRUE(cs::db::isReadOnly());
                // Collects the messages raised by the two save attempts below.
                MessageScript msgs;
                // Two kinds of save: a bare statement, and a transaction that reaches commit. Each
                // must fail with its own message.
                cs::ui::runAction([] { cs::db::execute("INSERT INTO sale_Area (AreaID) VALUES ('A1')"); });
                cs::ui::runAction([] {
                    cs::db::Transaction t;
                    cs::db::execute("UPDATE SystemInfo SET Protect = 0");
                    t.commit();
                });
                saves = msgs.texts();
                // A failed commit must not leave the transaction open.
                EXPECT_FALSE(cs::db::inTransaction());
            });
            EXPECT_TRUE(r.started) << c.name;
            ASSERT_EQ(r.messages.size(), 1u) << c.name;
            EXPECT_EQ(r.messages[0].kind, cs::ui::MsgKind::Warning) << c.name;
            EXPECT_TRUE(r.messages[0].text.contains(QDir::toNativeSeparators(path))) << c.name;
            EXPECT_TRUE(r.messages[0].text.contains(c.warning)) << c.name << ": " << r.messages[0].text.toStdString();
            // One message is expected for each of the two saves.
            ASSERT_EQ(saves.size(), 2) << c.name;
            for (const QString& s : saves)
                EXPECT_TRUE(s.startsWith(QStringLiteral("保存失败：数据库文件是只读的"))) << c.name << ": " << s.toStdString();
        }
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    }
}

// Checks passwordMatches against stored strings in our hash form, in other Argon2 forms and costs,
// and in plain text. Only our form at our costs or lower, and exact clear text, are accepted.
TEST(StoredPassword, OnlyOurOwnHashFormIsVerifiedAndNothingElseIsClearText)
{
    // sodium_init returns 0, or 1 if already initialised, and -1 on failure.
    ASSERT_GE(sodium_init(), 0);
    const QString ours = cs::frame::hashPassword("pw");
    // Captures the cost part of our hash so the cases below can swap it.
    const QRegularExpressionMatch costs = QRegularExpression("m=(\\d+),t=(\\d+),p=(\\d+)").match(ours);
    ASSERT_TRUE(costs.hasMatch());
    // Replaces the whole m,t,p span and keeps the salt and digest. A refusal therefore comes from
    // the costs alone.
    auto withCosts = [&](const QString& replacement) {
        return QString(ours).replace(costs.capturedStart(), costs.capturedLength(), replacement);
    };
    // Hashes "pw" (length 2) with the given libsodium function. ops is the pass count and mem is
    // the memory limit in bytes.
    auto sodium = [](auto fn, unsigned long long ops, size_t mem) {
        char out[crypto_pwhash_STRBYTES];
        EXPECT_EQ(fn(out, "pw", 2, ops, mem), 0);
        return QString::fromLatin1(out);
    };
    // Argon2id with one pass and 8192 bytes of memory.
    const QString cheaper = sodium(crypto_pwhash_argon2id_str, 1, 8192);
    // The same password under the Argon2i variant, which must not be accepted.
    const QString argon2i = sodium(crypto_pwhash_argon2i_str, 3, 8192);

    struct Case {
        const char* name;
        QString stored, typed;
        bool matches;
    } cases[] = {
        {"our hash", ours, "pw", true},
        {"our hash, other text", ours, "Pw", false},
        {"our form at lower costs", cheaper, "pw", true},
        // Costs above ours would take gigabytes or hours: refused before anything is computed.
        {"4 GiB of memory", withCosts("m=4194304,t=2,p=1"), "pw", false},
        {"a million passes", withCosts("m=65536,t=1000000,p=1"), "pw", false},
        {"more lanes", withCosts("m=65536,t=2,p=4"), "pw", false},
        {"argon2i", argon2i, "pw", false},
        {"argon2i typed as it stands", argon2i, argon2i, false},
        {"malformed typed as it stands", "$argon2id$v=19$m=65536", "$argon2id$v=19$m=65536", false},
        {"a line break after our hash", ours + "\n", "pw", false},
        {"older version tag", QString(ours).replace("$v=19$", "$v=16$"), "pw", false},
        {"clear text of an earlier release", "Secret", "Secret", true},
        {"clear text in other letter case", "Secret", "secret", false},
    };
    // Each case is labelled by name, so a failure names its row.
    for (const Case& c : cases)
        EXPECT_EQ(cs::frame::passwordMatches(c.stored, c.typed), c.matches) << c.name;
}

// Stores a hash whose costs are far above ours, with the password prompt on. Typing the right text
// must give only the wrong-password message.
TEST(StoredPassword, AHashWithHugeCostsAtStartUpIsJustAWrongPassword)
{
    cs::test::TestDb db;
    QString huge = cs::frame::hashPassword("pw");
    // m=4194304 KiB is 4 GiB, and t=4294967295 is the largest 32-bit value; p is unchanged.
    huge.replace(QRegularExpression("m=\\d+,t=\\d+"), "m=4194304,t=4294967295");
    // Protect = 1 is set together with the password, so the start-up check asks for it.
    cs::db::execute("UPDATE SystemInfo SET Protect = 1, Password = :p", {{"p", huge}});
    MessageScript msgs;
    ModalScript modal;
    // Types the right text and presses Button2, and the dialog must stay open. Then it presses
    // Button1, after which CheckStartupPassword must return false.
    modal.then([](QDialog* d) {
        find<QLineEdit>(d, "Pwd")->setText("pw");
        find<QPushButton>(d, "Button2")->click();
        EXPECT_TRUE(d->isVisible());
        find<QPushButton>(d, "Button1")->click();
    });
    EXPECT_FALSE(CheckStartupPassword());
    // Exactly one message, the wrong-password text, and no other error about the hash.
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("密码不正确，请重新输入。")});
    // Lets pending events run before the test database is torn down.
    cs::test::settle();
}

// A folder, a FIFO and a device at the database path each stop start-up with an exact message
// naming what the path is.
TEST(StartChecks, ADatabasePathThatIsNotAFileIsNamedForWhatItIs)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("Chengsui.db");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString fifo = dir.filePath("pipe.db");
    // 0600 gives read and write to the owner only. The test stops here if the FIFO cannot be made.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        const char* name;
        QString path;
        QString what;
    } cases[] = {
        {"a folder", folder, QStringLiteral("一个文件夹")},
        {"a FIFO", fifo, QStringLiteral("一个管道（FIFO）")},
        {"a device", QStringLiteral("/dev/null"), QStringLiteral("一个设备")},
    };
    for (const auto& c : cases) {
        const StartResult r = startOn(c.path);
        EXPECT_FALSE(r.started) << c.name;
        EXPECT_TRUE(MainBoard.isNull()) << c.name;
        ASSERT_EQ(r.messages.size(), 1u) << c.name;
        EXPECT_EQ(r.messages[0].kind, cs::ui::MsgKind::Critical) << c.name;
        EXPECT_EQ(r.messages[0].text, QStringLiteral("数据库文件“%1”不是文件，而是%2。请检查设置中数据库文件的位置。")
                                          .arg(QDir::toNativeSeparators(c.path), c.what))
            << c.name;
        EXPECT_FALSE(cs::db::isOpen()) << c.name;
    }
}

// Another program's commits hold the file for a moment each: the checks of a start wait for them
// as the program's connection does, whoever writes (another Chengsui at work, a sqlite3 shell
// running updates back to back), and the file is never taken for one that is not ours.
TEST(StartChecks, AStartWhileAnotherProgramCommitsAgainAndAgainWaitsAndGoesOn)
{
    // The other process either writes as this program does or writes directly ("raw").
    for (const char* writer : {"program", "raw"}) {
        QTemporaryDir dir;
        const QString path = dir.filePath("Chengsui.db");
        cs::test::buildDatabaseFile(path);
        HoldingProgram other(path);
        ASSERT_EQ(other.opened(), "open") << writer;
        // Asks the other process to start its run of commits in the chosen mode.
        other.send(QStringLiteral("writes 8000 %1").arg(QLatin1String(writer)));
        int checks = 0, starts = 0;
        // Whole starts (a second or two each) and, between them, the checks alone, many times.
        for (const QDeadlineTimer deadline(6000); !deadline.hasExpired(); ++checks) {
            // Rounds 0 and 5 are whole starts, so reaching round 5 gives the two starts checked
            // below.
            if (checks == 0 || checks == 5) {
                const cs::test::StartResult r = startOn(path);
                EXPECT_TRUE(r.started) << writer << (r.messages.empty() ? "" : ": " + r.messages[0].text.toStdString());
                ++starts;
                continue;
            }
            MessageScript msgs;
            try {
                // Runs the same checks start-up uses, one by one, on a fresh connection each
                // round.
                cs::db::openConnection(path);
                CheckDatabaseFile(path);
                EXPECT_TRUE(cs::frame::isSystemDatabase(path)) << writer;
                EXPECT_TRUE(cs::frame::hasSystemSchema(path)) << writer;
                EXPECT_EQ(cs::frame::schemaVersion(path), cs::schema::kVersion) << writer;
                EXPECT_TRUE(cs::frame::strangersIn(path).triggers.isEmpty()) << writer;
            } catch (const cs::db::DbError& e) {
                ADD_FAILURE() << writer << ": " << e.message().toStdString();
            }
            // Closed each round so the next round opens anew.
            cs::db::closeConnection();
            EXPECT_TRUE(msgs.texts().isEmpty()) << writer << ": " << msgs.texts().join(' ').toStdString();
        }
        // The writer reports how many commits it made, as "wrote N".
        const QString wrote = other.nextLine();
        ASSERT_TRUE(wrote.startsWith("wrote ")) << writer << ": " << wrote.toStdString();
        // The checks ran among the commits, not after them.
        EXPECT_GT(wrote.section(QLatin1Char(' '), 1).toInt(), 50) << writer << ": " << wrote.toStdString();
        EXPECT_GT(checks, 10) << writer;
        EXPECT_GE(starts, 2) << writer;
    }
}

// Another program holds the file's lock while this one opens it (another tool's VACUUM of a large
// file holds it for seconds). The open waits once, as long as any statement waits: a lock let go
// within that wait leaves the connection with the program's own caches, not SQLite's small default
// for the rest of the day; one held past it is said to be busy after that one wait, and nothing is
// left open.
TEST(StartChecks, AnOpenDuringAnotherProgramsLongLockWaitsOnceAndKeepsTheProgramsCaches)
{
    const struct {
        const char* name;
        // The other process keeps the lock this long, in milliseconds.
        int heldMs;       // how long the other program holds the lock
        int openAfterMs;  // when, after it took the lock, the connection opens
        bool opens;
    } cases[] = {
        {"let go within the wait", 5000, 3500, true},
        {"held five seconds from the open on", 5000, 0, false},
        {"held long past the wait", 60000, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("Chengsui.db");
        cs::test::buildDatabaseFile(path);
        HoldingProgram other(path);
        ASSERT_EQ(other.opened(), "open");
        // The reply "locked" means the lock is taken before the timer starts.
        ASSERT_EQ(other.ask(QStringLiteral("lock %1").arg(c.heldMs)), "locked");
        QThread::msleep(c.openAfterMs);
        QElapsedTimer waited;
        waited.start();
        std::optional<cs::db::DbError> refused;
        try {
            cs::db::openConnection(path);
        } catch (const cs::db::DbError& e) {
            refused = e;
        }
        const qint64 ms = waited.elapsed();
        if (c.opens) {
            ASSERT_FALSE(refused) << refused->message().toStdString();
            // Negative cache sizes are in KiB. -320*1024 is 320 MiB, and the temp cache is 64 MiB
            // with 65536-byte pages.
            EXPECT_EQ(cs::db::scalar("PRAGMA main.cache_size").toInt(), -320 * 1024);
            EXPECT_EQ(cs::db::scalar("PRAGMA temp.cache_size").toInt(), -64 * 1024);
            EXPECT_EQ(cs::db::scalar("PRAGMA temp.page_size").toInt(), 64 * 1024);
            cs::db::closeConnection();
        } else {
            ASSERT_TRUE(refused);
            EXPECT_EQ(refused->fault(), cs::db::DbFault::Busy);
            EXPECT_TRUE(refused->message().contains(QStringLiteral("数据库正被其他程序使用，请稍后再试。")))
                << refused->message().toStdString();
            // At least one full wait, less 100 ms of slack. Under twice the timeout shows it
            // waited only once.
            EXPECT_GE(ms, cs::db::kBusyTimeoutMs - 100);
            EXPECT_LT(ms, 2 * cs::db::kBusyTimeoutMs) << "waited more than once";
            EXPECT_FALSE(cs::db::isOpen());
        }
        // Ends the other process so its lock does not reach the next case.
        EXPECT_TRUE(other.kill());
    }
}

// A writer that keeps its lock past the wait: every check says the database is in use, never
// that the file is not this system's.
TEST(StartChecks, AFileLockedPastTheWaitIsSaidToBeInUseNeverNotOurs)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Chengsui.db");
    cs::test::buildDatabaseFile(path);
    // The connection exists before the lock, so each check meets the lock on an open connection.
    cs::db::openConnection(path);  // the start had connected before the other program's lock
    HoldingProgram other(path);
    ASSERT_EQ(other.opened(), "open");
    ASSERT_EQ(other.ask("lock 60000"), "locked");
    const struct {
        const char* name;
        // Each check's result is ignored; only an exception is of interest.
        std::function<void()> check;
    } cases[] = {
        {"the start's check", [&] { CheckDatabaseFile(path); }},
        {"tables of the system", [&] { cs::frame::isSystemDatabase(path); }},
        {"the system's schema", [&] { cs::frame::hasSystemSchema(path); }},
        {"triggers and reserved names", [&] { cs::frame::strangersIn(path); }},
        {"the schema version", [&] { cs::frame::schemaVersion(path); }},
    };
    for (const auto& c : cases) {
        try {
            c.check();
            // Reached only if the check returned without throwing.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const cs::db::DbError& e) {
            EXPECT_EQ(e.fault(), cs::db::DbFault::Busy) << c.name;
            EXPECT_TRUE(e.message().contains(QStringLiteral("数据库正被其他程序使用，请稍后再试。"))) << c.name << ": "
                                                                                                    << e.message().toStdString();
            // A busy file must never be reported as not this system's.
            EXPECT_FALSE(e.message().contains(QStringLiteral("不是本系统"))) << c.name;
        }
    }
    EXPECT_TRUE(other.kill());
    // With the holder gone, the same check passes on the still-open connection.
    EXPECT_NO_THROW(CheckDatabaseFile(path));
    cs::db::closeConnection();
}

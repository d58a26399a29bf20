#include "support/TestSupport.h"
#include "frame/DataModule.h"
#include "frame/MainBoard.h"
#include "frame/PassCheck.h"
#include "frame/Password.h"
#include "frame/Startup.h"
#include "common/HelpList.h"
#include "platform/shell/SingleInstance.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

using cs::test::find;
using cs::test::MessageScript;
using cs::test::ModalScript;
using cs::test::TestDb;

namespace {
const QString kWrong = QStringLiteral("密码不正确，请重新输入。");

void setPassword(const TestDb& db, const QString& protect, const QString& passwordSql)
{
    db.exec(QStringLiteral("DELETE FROM SystemInfo; INSERT INTO SystemInfo (Protect, Password) VALUES (%1, %2);")
                .arg(protect, passwordSql));
}

// Types into the prompt and presses OK.
void typeAndOk(QDialog* d, const QString& text)
{
    auto* pwd = find<QLineEdit>(d, "Pwd");
    pwd->setText(text);
    find<QPushButton>(d, "Button2")->click();
}
} // namespace

TEST(StartupPassword, NoPromptUnlessProtectedWithAPassword)
{
    struct Case { const char* name; const char* sql; } cases[] = {
        {"empty table", "DELETE FROM SystemInfo"},
        {"protect 0", "DELETE FROM SystemInfo; INSERT INTO SystemInfo VALUES (0, 'secret')"},
        {"protect null", "DELETE FROM SystemInfo; INSERT INTO SystemInfo VALUES (NULL, 'secret')"},
        {"password null", "DELETE FROM SystemInfo; INSERT INTO SystemInfo VALUES (1, NULL)"},
        {"password empty", "DELETE FROM SystemInfo; INSERT INTO SystemInfo VALUES (1, '')"},
    };
    for (const auto& c : cases) {
        TestDb db;
        db.exec(c.sql);
        ModalScript modal; // any prompt shown would fail the test
        EXPECT_TRUE(CheckStartupPassword()) << c.name;
        EXPECT_TRUE(modal.shown().isEmpty()) << c.name;
    }
}

TEST(StartupPassword, WrongTriesWarnAndKeepThePromptUntilTheRightOne)
{
    TestDb db;
    setPassword(db, "1", "'" + cs::frame::hashPassword("Abc123") + "'");
    MessageScript msgs;
    ModalScript modal;
    modal.then([](QDialog* d) {
        for (const char* t : {"abc123", "x", ""}) {
            typeAndOk(d, t);
            EXPECT_TRUE(d->isVisible());
        }
        EXPECT_EQ(find<QLineEdit>(d, "Pwd")->text(), ""); // the typed text stays
        typeAndOk(d, "Abc123");
    });
    EXPECT_TRUE(CheckStartupPassword());
    EXPECT_EQ(msgs.texts(), QStringList({kWrong, kWrong, kWrong}));
    EXPECT_EQ(modal.shown(), QStringList{"fPassCheck"});
}

TEST(StartupPassword, LegacyClearTextMatchesOnlyExactly)
{
    TestDb db;
    setPassword(db, "1", "'Secret'");
    MessageScript msgs;
    ModalScript modal;
    modal.then([](QDialog* d) {
        typeAndOk(d, "secret");
        typeAndOk(d, "SECRET");
        typeAndOk(d, "Secret");
    });
    EXPECT_TRUE(CheckStartupPassword());
    EXPECT_EQ(msgs.texts().size(), 2);
    // It stays in clear text until the password settings store a new one.
    EXPECT_EQ(db.scalar("SELECT Password FROM SystemInfo").toString(), "Secret");
}

TEST(StartupPassword, CancelOrClosingThePromptEndsStartUp)
{
    TestDb db;
    setPassword(db, "1", "'" + cs::frame::hashPassword("pw") + "'");
    {
        ModalScript modal;
        modal.then([](QDialog* d) { find<QPushButton>(d, "Button1")->click(); });
        EXPECT_FALSE(CheckStartupPassword());
    }
    {
        ModalScript modal;
        modal.then([](QDialog* d) { d->close(); });
        EXPECT_FALSE(CheckStartupPassword());
    }
    cs::test::settle();
}

TEST(StartupPassword, HashIsSaltedAndSelfDescribing)
{
    const QString a = cs::frame::hashPassword("same");
    const QString b = cs::frame::hashPassword("same");
    EXPECT_TRUE(a.startsWith("$argon2id$"));
    EXPECT_NE(a, b);
    EXPECT_TRUE(cs::frame::passwordMatches(a, "same"));
    EXPECT_FALSE(cs::frame::passwordMatches(a, "Same"));
    EXPECT_FALSE(a.contains("same"));
}

TEST(Startup, MissingDatabaseEndsWithAnErrorBoxAndNoMainWindow)
{
    QTemporaryDir dir;
    cs::db::Settings s;
    s.databasePath = dir.filePath("missing.db");
    TDataModuleConnection dm(s);
    MessageScript msgs;
    EXPECT_FALSE(StartChengsui(dm));
    ASSERT_EQ(msgs.records().size(), 1u);
    EXPECT_EQ(msgs.records()[0].kind, cs::ui::MsgKind::Critical);
    EXPECT_TRUE(msgs.last().contains("missing.db"));
    EXPECT_TRUE(MainBoard.isNull());
    cs::test::settle();
}

TEST(Startup, OpensTheMainWindowWithTheHelpWindow)
{
    TestDb db;
    const QString path = db.path();
    cs::db::closeConnection();
    cs::db::Settings s;
    s.databasePath = path;
    TDataModuleConnection dm(s);
    ASSERT_TRUE(StartChengsui(dm));
    ASSERT_FALSE(MainBoard.isNull());
    EXPECT_TRUE(MainBoard->isVisible());
    EXPECT_FALSE(HelpList.isNull());
    EXPECT_FALSE(HelpList->isVisible());
    MainBoard->close();
    cs::test::settle();
    EXPECT_TRUE(MainBoard.isNull());
    EXPECT_TRUE(HelpList.isNull());
}

// Every instance test uses a folder of its own for the lock and the socket, and another of its own
// in place of the temporary folder, never the user's: a Chengsui the user runs meanwhile neither
// disturbs the tests nor is knocked on.
TEST(SingleInstance, ALaterClaimKnocksOnTheHolderUntilItEnds)
{
    QTemporaryDir dir;
    auto first = std::make_unique<cs::shell::SingleInstance>("cs-test-instance", dir.path(), dir.path());
    ASSERT_TRUE(first->claim());
    QSignalSpy spy(first.get(), &cs::shell::SingleInstance::restoreRequested);
    cs::shell::SingleInstance second("cs-test-instance", dir.path(), dir.path());
    EXPECT_FALSE(second.claim(500));
    EXPECT_TRUE(spy.wait(2000));
    // Another key is another program.
    cs::shell::SingleInstance other("cs-test-other", dir.path(), dir.path());
    EXPECT_TRUE(other.claim());
    // Once the holder is gone the next start holds the instance, its socket file left behind
    // or not.
    first.reset();
    cs::shell::SingleInstance third("cs-test-instance", dir.path(), dir.path());
    EXPECT_TRUE(third.claim());
}

TEST(SingleInstance, ASocketThatAnswersIsNeverRemoved)
{
    QTemporaryDir dir;
    cs::shell::SingleInstance probe("cs-test-instance", dir.path(), dir.path());
    // A program that listens without the lock (a build of before the lock).
    QLocalServer older;
    ASSERT_TRUE(older.listen(probe.serverName()));
    QSignalSpy knocked(&older, &QLocalServer::newConnection);
    cs::shell::SingleInstance start("cs-test-instance", dir.path(), dir.path());
    EXPECT_FALSE(start.claim());
    EXPECT_TRUE(QFileInfo::exists(probe.serverName()));
    EXPECT_TRUE(older.isListening());
    EXPECT_TRUE(knocked.count() > 0 || knocked.wait(2000));
}

namespace {
// Chengsui processes on a database of their own, with their lock and socket in the test's folder.
class ChengsuiProcesses {
public:
    ChengsuiProcesses()
    {
        cs::test::buildDatabaseFile(m_dir.filePath("Chengsui.db"));
        QFile ini(m_dir.filePath("Chengsui.ini"));
        if (ini.open(QIODevice::WriteOnly))
            ini.write(("[Database]\nVornStandLoc3=" + m_dir.filePath("Chengsui.db") + "\n").toUtf8());
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("CHENGSUI_SETTINGS", m_dir.filePath("Chengsui.ini"));
        m_env.insert("QT_QPA_PLATFORM", "offscreen");
        m_env.insert("XDG_RUNTIME_DIR", m_dir.path());
        QDir().mkpath(spareFolder());
        m_env.insert("TMPDIR", spareFolder());
    }
    ~ChengsuiProcesses()
    {
        for (auto& p : m_processes) {
            p->kill();
            p->waitForFinished();
        }
    }
    static QString exe() { return QStringLiteral(CHENGSUI_BINARY_DIR "/Chengsui"); }
    QString database() const { return m_dir.filePath("Chengsui.db"); }
    QString folder() const { return m_dir.path(); }
    // The program's temporary folder, where its spare place is.
    QString spareFolder() const { return m_dir.filePath("tmp"); }
    // The name the program's instance goes by in the test's folder.
    QString socket() const { return sockets().constFirst(); }
    // The names it may listen on, where it belongs or at a spare place.
    QStringList sockets() const
    {
        return cs::shell::SingleInstance(QString::fromLatin1(cs::db::kAlias), folder(), spareFolder()).serverNames();
    }

    QProcess* start()
    {
        m_processes.push_back(std::make_unique<QProcess>());
        QProcess* p = m_processes.back().get();
        p->setProcessEnvironment(m_env);
        p->start(exe());
        return p;
    }
    // Waits until a Chengsui answers on the test's socket.
    bool waitListening(int ms = 20000) const
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            for (const QString& name : sockets()) {
                QLocalSocket probe;
                probe.connectToServer(name);
                if (probe.waitForConnected(100))
                    return true;
            }
            QTest::qWait(50);
        }
        return false;
    }

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};
} // namespace

TEST(SingleInstance, TwoStartsAtTheSameMomentLeaveOneProgram)
{
    if (!QFileInfo::exists(ChengsuiProcesses::exe()))
        GTEST_SKIP() << "Chengsui not built";
    for (int round = 0; round < 6; ++round) {
        // Every other round a folder stands where the lock belongs.
        const bool blocked = round % 2 == 1;
        SCOPED_TRACE(testing::Message() << "round " << round << (blocked ? ", a folder at the lock's name" : ""));
        ChengsuiProcesses run;
        if (blocked)
            ASSERT_TRUE(QDir().mkpath(cs::shell::SingleInstance(QString::fromLatin1(cs::db::kAlias), run.folder()).lockPath()));
        QProcess* a = run.start();
        QProcess* b = run.start();
        ASSERT_TRUE(a->waitForStarted() && b->waitForStarted());
        // One of them ends by itself, at once and showing nothing; the other keeps running.
        QDeadlineTimer deadline(20000);
        while (a->state() == QProcess::Running && b->state() == QProcess::Running && !deadline.hasExpired())
            QTest::qWait(20);
        QProcess* ended = a->state() == QProcess::Running ? b : a;
        QProcess* kept = ended == a ? b : a;
        ASSERT_NE(ended->state(), QProcess::Running);
        EXPECT_EQ(ended->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(ended->exitCode(), 0);
        EXPECT_TRUE(run.waitListening());
        QTest::qWait(300);
        EXPECT_EQ(kept->state(), QProcess::Running);
    }
}

// A second start ends at once, showing nothing, whether the first has its main window up or still
// waits at the password prompt.
TEST(SingleInstance, ASecondStartEndsWhileTheFirstRunsOrAsksForThePassword)
{
    if (!QFileInfo::exists(ChengsuiProcesses::exe()))
        GTEST_SKIP() << "Chengsui not built";
    for (const bool password : {false, true}) {
        SCOPED_TRACE(password ? "at the password prompt" : "main window up");
        ChengsuiProcesses run;
        if (password) {
            cs::db::openConnection(run.database());
            cs::db::Query("DELETE FROM SystemInfo").exec();
            cs::db::Query("INSERT INTO SystemInfo (Protect, Password) VALUES (1, :p)",
                          cs::db::Params{{":p", cs::frame::hashPassword("pw")}}).exec();
            cs::db::closeConnection();
        }
        QProcess* first = run.start();
        ASSERT_TRUE(run.waitListening());
        QTest::qWait(1000);   // well into start-up; the prompt waits for ever
        ASSERT_EQ(first->state(), QProcess::Running);
        QProcess* second = run.start();
        EXPECT_TRUE(second->waitForFinished(10000));
        EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second->exitCode(), 0);
        EXPECT_EQ(first->state(), QProcess::Running);
    }
}

TEST(SingleInstance, AStartAfterTheFirstWasKilledTakesOver)
{
    if (!QFileInfo::exists(ChengsuiProcesses::exe()))
        GTEST_SKIP() << "Chengsui not built";
    ChengsuiProcesses run;
    QProcess* first = run.start();
    ASSERT_TRUE(run.waitListening());
    first->kill();   // SIGKILL: nothing of the program's own runs
    ASSERT_TRUE(first->waitForFinished());
    ASSERT_TRUE(QFileInfo::exists(run.socket()));   // left behind, answering nobody
    QProcess* second = run.start();
    EXPECT_TRUE(run.waitListening());
    QTest::qWait(500);
    EXPECT_EQ(second->state(), QProcess::Running);
    cs::shell::SingleInstance third(QString::fromLatin1(cs::db::kAlias), run.folder(), run.spareFolder());
    EXPECT_FALSE(third.claim());
}

// The prompt of the first start is where a knock lands while it waits for the password: the
// main window does not appear before the password is given.
TEST(SingleInstance, AKnockDuringThePasswordPromptBringsThePromptForward)
{
    TestDb db;
    setPassword(db, "1", "'" + cs::frame::hashPassword("pw") + "'");
    const QString path = db.path();
    cs::db::closeConnection();
    cs::db::Settings s;
    s.databasePath = path;
    TDataModuleConnection dm(s);
    QTemporaryDir dir;
    cs::shell::SingleInstance first(QString::fromLatin1(cs::db::kAlias), dir.path(), dir.path());
    ASSERT_TRUE(first.claim());
    QObject::connect(&first, &cs::shell::SingleInstance::restoreRequested, &BringChengsuiForward);
    QSignalSpy knocked(&first, &cs::shell::SingleInstance::restoreRequested);
    ModalScript modal;
    modal.then([&](QDialog* d) {
        cs::shell::SingleInstance second(QString::fromLatin1(cs::db::kAlias), dir.path(), dir.path());
        EXPECT_FALSE(second.claim(1000));
        EXPECT_TRUE(knocked.wait(2000));
        EXPECT_FALSE(MainBoard->isVisible());
        EXPECT_TRUE(d->isVisible());
        typeAndOk(d, "pw");
    });
    ASSERT_TRUE(StartChengsui(dm));
    EXPECT_EQ(modal.shown(), QStringList{"fPassCheck"});
    EXPECT_TRUE(MainBoard->isVisible());
    MainBoard->close();
    cs::test::settle();
}

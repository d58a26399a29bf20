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

TEST(SingleInstance, ASecondStartKnocksOnTheFirst)
{
    cs::shell::SingleInstance first("cs-test-instance");
    EXPECT_FALSE(first.notifyRunning(200));
    ASSERT_TRUE(first.listen());
    QSignalSpy spy(&first, &cs::shell::SingleInstance::restoreRequested);
    cs::shell::SingleInstance second("cs-test-instance");
    EXPECT_TRUE(second.notifyRunning());
    EXPECT_TRUE(spy.wait(2000));
}

TEST(SingleInstance, TwoProcessesTheSecondEndsAtOnce)
{
    const QString exe = QStringLiteral(CHENGSUI_BINARY_DIR "/Chengsui");
    if (!QFileInfo::exists(exe))
        GTEST_SKIP() << "Chengsui not built";
    QTemporaryDir dir;
    cs::test::buildDatabaseFile(dir.filePath("Chengsui.db"));
    {
        QFile ini(dir.filePath("Chengsui.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[Database]\nVornStandLoc3=" + dir.filePath("Chengsui.db") + "\n").toUtf8());
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CHENGSUI_SETTINGS", dir.filePath("Chengsui.ini"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(exe);
    ASSERT_TRUE(first.waitForStarted());
    // Wait until the first instance listens.
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
        QTest::qWait(100);
        QLocalSocket probe;
        probe.connectToServer(QStringLiteral("VornStandLoc3-%1").arg(::getuid()));
        up = probe.waitForConnected(100);
    }
    ASSERT_TRUE(up);
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(exe);
    EXPECT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
}

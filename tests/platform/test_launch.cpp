#include "support/TestSupport.h"
#include "platform/shell/Launch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/prctl.h>

namespace {
// A program that leaves "<its path>.ran" behind and ends.
void writeMarkerProgram(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\ntouch \"$0.ran\"\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Children of this process that have ended but were never reaped.
QStringList defunctChildren()
{
    QStringList out;
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f("/proc/" + pid + "/stat");
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString stat = QString::fromLatin1(f.readAll());
        // pid (name) state ppid ...: the name may hold blanks, so read after its closing bracket.
        const QStringList rest = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1 && rest[0] == "Z" && rest[1] == self)
            out << pid;
    }
    return out;
}
} // namespace

TEST(Launch, OnlyHttpAndHttpsAddressesCountAsWebPages)
{
    const struct { const char* address; bool web; } cases[] = {
        {"http://news.example.com", true}, {"https://news.example.com/a?b=1&c=2", true},
        {"  HTTPS://Example.com/  ", true}, {"", false}, {"news.example.com", false},
        {"file:///etc/passwd", false}, {"javascript:alert(1)", false}, {"ftp://example.com", false},
        {"/usr/bin/xterm", false}, {"http://", false}, {"mailto:a@example.com", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cs::shell::isWebAddress(c.address), c.web) << c.address;
    EXPECT_FALSE(cs::shell::openUrl("file:///bin/sh"));
}

TEST(Launch, ProgramsStartOnlyFromTheProgramFolderByPlainName)
{
    QTemporaryDir folder;
    QDir(folder.path()).mkdir("sub");
    const QString program = folder.filePath("sub/Tool");
    writeMarkerProgram(program);
    QFile f(program);

    cs::shell::setProgramFolder(folder.path());
    EXPECT_FALSE(cs::shell::startProgram("Missing"));
    EXPECT_FALSE(cs::shell::startProgram("sub/Tool"));  // a path is not a program name
    EXPECT_FALSE(cs::shell::startProgram("../Tool"));
    EXPECT_FALSE(cs::shell::startProgram("sub"));       // a folder is not a program
    cs::shell::setProgramFolder(folder.filePath("sub"));
    EXPECT_TRUE(cs::shell::startProgram("Tool"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(program + ".ran"); }, 5000));
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_FALSE(cs::shell::startProgram("Tool"));     // not executable
    cs::shell::setProgramFolder({});
    EXPECT_EQ(cs::shell::programFolder(), QCoreApplication::applicationDirPath());
}

TEST(Launch, AnEndedCompanionLeavesNoDefunctProcess)
{
    // As when the program runs as the first process of a container: orphans are handed to it.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    QTemporaryDir folder;
    const QString program = folder.filePath("Quick");
    writeMarkerProgram(program);
    cs::shell::setProgramFolder(folder.path());
    ASSERT_TRUE(cs::shell::startProgram("Quick"));
    cs::shell::setProgramFolder({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(program + ".ran"); }, 5000));
    QTest::qWait(300);  // the companion has ended by now
    EXPECT_EQ(defunctChildren().join(' ').toStdString(), "");
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

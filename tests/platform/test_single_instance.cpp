// One program per user even where the lock cannot be made where it belongs: the lock is taken at
// a place of the user's own, two starts racing for it leave one holder, and a start that finds
// no place at all does not run. Every test uses folders of its own, never the user's.
#include "platform/shell/SingleInstance.h"
#include "support/InstanceRace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {
// A runtime folder that will not take the lock where it belongs. folder() makes it in the test's
// own folder and names it.
struct Obstacle {
    const char* name;
    std::function<QString(const QTemporaryDir&)> folder;
    bool refusesWrites;   // nothing can be made in that folder at all
};

QString lockWhereItBelongs(const QString& folder)
{
    return cs::shell::SingleInstance(QString::fromLatin1(cs::test::kRaceKey), folder).lockPath();
}

// Root writes into a folder whatever its mode, so the read-only folder blocks only an ordinary
// user; a folder below a plain file refuses everyone, root too.
const Obstacle kObstacles[] = {
    {"a folder at the lock's name",
     [](const QTemporaryDir& d) {
         const QString run = d.filePath("run");
         QDir().mkpath(lockWhereItBelongs(run));
         return run;
     },
     false},
    {"a runtime folder below a plain file",
     [](const QTemporaryDir& d) {
         QFile f(d.filePath("file"));
         f.open(QIODevice::WriteOnly);
         return d.filePath("file/run");
     },
     true},
    {"a read-only runtime folder",
     [](const QTemporaryDir& d) {
         const QString run = d.filePath("ro");
         QDir().mkpath(run);
         ::chmod(QFile::encodeName(run).constData(), 0500);
         return run;
     },
     ::geteuid() != 0},
};
} // namespace

// The lock goes to the next place of the user's own: beside its name when something stands there,
// into a folder of the user's alone in the temporary folder when the runtime folder refuses.
TEST(SingleInstance, ALockThatCannotBeMadeWhereItBelongsIsTakenAtAPlaceOfTheUsersOwn)
{
    const QString key = QString::fromLatin1(cs::test::kRaceKey);
    for (const Obstacle& o : kObstacles) {
        SCOPED_TRACE(o.name);
        QTemporaryDir dir;
        const QString folder = o.folder(dir);
        const QString spare = dir.filePath("tmp");
        QDir().mkpath(spare);
        auto first = std::make_unique<cs::shell::SingleInstance>(key, folder, spare);
        ASSERT_TRUE(first->claim());
        QSignalSpy knocked(first.get(), &cs::shell::SingleInstance::restoreRequested);
        const QStringList places = first->lockPaths();
        ASSERT_EQ(places.size(), 3);
        if (o.refusesWrites) {
            EXPECT_EQ(first->lockPath().toStdString(), places[2].toStdString());
            // The spare folder is the user's alone.
            struct stat st {};
            ASSERT_EQ(::lstat(QFile::encodeName(QFileInfo(places[2]).path()).constData(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_uid, ::geteuid());
            EXPECT_EQ(st.st_mode & 0777, 0700u);
        } else if (QFileInfo(places[0]).isDir()) {
            EXPECT_EQ(first->lockPath().toStdString(), places[1].toStdString());
        }
        EXPECT_TRUE(QFileInfo(first->lockPath()).isFile());

        cs::shell::SingleInstance second(key, folder, spare);
        EXPECT_FALSE(second.claim(1000));
        EXPECT_FALSE(second.lockUnavailable());
        EXPECT_TRUE(knocked.count() > 0 || knocked.wait(2000));
        first.reset();
        cs::shell::SingleInstance third(key, folder, spare);
        EXPECT_TRUE(third.claim());
        ::chmod(QFile::encodeName(dir.filePath("ro")).constData(), 0700);
    }
}

// Two processes let go at the same moment: exactly one holds the instance, the other ends,
// whatever stands in the lock's way.
TEST(SingleInstance, TwoStartsRacingLeaveOneHolderWhereverTheLockIsTaken)
{
    for (const Obstacle& o : kObstacles) {
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(testing::Message() << o.name << ", round " << round);
            QTemporaryDir dir;
            const QString folder = o.folder(dir);
            QDir().mkpath(dir.filePath("tmp"));
            QStringList ends = cs::test::raceForInstance(folder, dir.filePath("tmp"));
            ends.sort();
            EXPECT_EQ(ends.join(',').toStdString(), "ended,held");
            ::chmod(QFile::encodeName(dir.filePath("ro")).constData(), 0700);
        }
    }
}

// The spare place is used only when it is the user's alone; where no place takes a lock, the
// start does not run.
TEST(SingleInstance, ASparePlaceThatIsNotTheUsersAloneIsRefusedAndWithoutAnyPlaceNoStartRuns)
{
    const QString key = QString::fromLatin1(cs::test::kRaceKey);
    const QString stem = QStringLiteral("%1-%2").arg(key).arg(::getuid());
    struct Case {
        const char* name;
        std::function<void(const QString& own)> make;   // what stands at the spare folder's name
        bool used;
    };
    std::vector<Case> cases = {
        {"a link to a folder", [](const QString& own) {
             QDir().mkpath(own + ".target");
             QFile::link(own + ".target", own);
         }, false},
        {"a plain file", [](const QString& own) {
             QFile f(own);
             f.open(QIODevice::WriteOnly);
         }, false},
        {"a folder of ours that others may write", [](const QString& own) {
             QDir().mkpath(own);
             ::chmod(QFile::encodeName(own).constData(), 0777);
         }, true},
    };
    if (::geteuid() == 0)
        cases.push_back({"another user's folder", [](const QString& own) {
                             QDir().mkpath(own);
                             ::chmod(QFile::encodeName(own).constData(), 0700);
                             EXPECT_EQ(::chown(QFile::encodeName(own).constData(), 4242, 4242), 0);
                         }, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        QFile(dir.filePath("file")).open(QIODevice::WriteOnly);
        const QString spare = dir.filePath("tmp");
        QDir().mkpath(spare);
        c.make(QDir(spare).filePath(stem));
        cs::shell::SingleInstance start(key, dir.filePath("file/run"), spare);
        EXPECT_EQ(start.claim(200), c.used);
        EXPECT_EQ(start.lockUnavailable(), !c.used);
        if (c.used)
            EXPECT_EQ((QFileInfo(QDir(spare).filePath(stem)).permissions()
                       & (QFile::ReadOther | QFile::WriteOther | QFile::WriteGroup)).toInt(), 0);
        else
            EXPECT_FALSE(QFileInfo::exists(QDir(QDir(spare).filePath(stem)).filePath(stem + ".lock")));
    }
    // Nowhere to make a lock: the runtime and the temporary folder both refuse.
    QTemporaryDir dir;
    QFile(dir.filePath("file")).open(QIODevice::WriteOnly);
    cs::shell::SingleInstance start(key, dir.filePath("file/run"), dir.filePath("file/tmp"));
    EXPECT_FALSE(start.claim(200));
    EXPECT_TRUE(start.lockUnavailable());
}


#include "frame/Backup.h"
#include "frame/DatabaseFile.h"
#include "frame/DataModule.h"
#include "platform/db/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/InUse.h"
#include "platform/db/PlannerStatistics.h"
#include "platform/format/DateFormat.h"
#include "platform/ui/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMap>
#include <QPushButton>
#include <QSqlDriver>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>
#include <fcntl.h>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

QPointer<TDatabaseBackup> DatabaseBackup;

namespace cs::frame {
namespace {

// A file in the folder with this name, compared without regard to case; empty when none.
QString findFile(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

void disconnectDatabase()
{
    if (DataModuleConnection)
        DataModuleConnection->Disconnect();
    else
        cs::db::closeConnection();
}

void connectDatabase(const QString& path)
{
    if (DataModuleConnection && QFileInfo(DataModuleConnection->DatabaseFile()) == QFileInfo(path))
        DataModuleConnection->Connect();
    else
        cs::db::openConnection(path);
    cs::db::keepPlannerStatistics();
}

bool failsForTest(TDatabaseBackup::RestoreStep step)
{
    return TDatabaseBackup::failStepForTest == step;
}

void stepDone(TDatabaseBackup::RestoreStep step)
{
    if (TDatabaseBackup::afterStepForTest)
        TDatabaseBackup::afterStepForTest(step);
}

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Two names of one file (a hard link).
bool sameFile(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    return ::stat(native(a).constData(), &sa) == 0 && ::stat(native(b).constData(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The safety copy's name beside the database: a restore keeps the old file there until the new
// one has been found good.
QString asideName(const QString& live)
{
    const QFileInfo info(live);
    return info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral(".Bak"));
}

// Whether the database file has a name besides its own (a hard link), the safety copy's left by
// a stopped restore aside. A program that opened it under that name locks a file beside that
// name, so no restore can count it: it would go on saving into the old file under its name.
bool hasOtherNames(const QString& live)
{
    struct stat st {};
    if (::stat(native(live).constData(), &st) != 0)
        return false;
    nlink_t names = st.st_nlink;
    if (sameFile(asideName(live), live))
        --names;
    return names > 1;
}

// Why the database cannot be replaced now; empty when this program has it to itself.
QString soleUseRefusal(cs::db::SoleUse::State state, const QString& live)
{
    // A restore puts the new file in beside the old one: a folder that cannot be written is why
    // it cannot, whatever else follows from that (the lock file it could not make), and whether
    // the file itself can be written or not (as on a read-only file system) does not matter.
    if (::faccessat(AT_FDCWD, native(QFileInfo(live).absolutePath()).constData(), W_OK, AT_EACCESS) != 0)
        return QStringLiteral("数据库文件所在的文件夹“%1”是只读的，不能恢复。")
            .arg(QDir::toNativeSeparators(QFileInfo(live).absolutePath()));
    if (hasOtherNames(live))
        return QStringLiteral("数据库文件还有其他名称（硬链接），通过其他名称使用它的程序无法确认，没有恢复。"
                              "请先删除数据库文件的其他名称再恢复。");
    switch (state) {
    case cs::db::SoleUse::State::Held: return {};
    case cs::db::SoleUse::State::InUse: return QStringLiteral("其他程序正在使用数据库，请先关闭它们再恢复。");
    case cs::db::SoleUse::State::Unsure: break;
    }
    // Without the lock file no program can be counted: a restore could pull the file from under
    // one that works on it, and its saves would be lost. Better not to restore at all.
    return QStringLiteral("无法确认是否有其他程序正在使用数据库（不能建立或锁定数据库旁的文件“%1”），没有恢复。")
        .arg(QDir::toNativeSeparators(cs::db::inUseFile(live)));
}

// Makes the names just linked, renamed or removed in a folder survive a power failure.
void syncFolder(const QString& folder)
{
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A second name for the database file, so it stays reachable when the restored file takes its
// name. Where the file system has no hard links, a copy (the database is closed, so it is whole).
bool keepAside(const QString& live, const QString& aside)
{
    if (::link(native(live).constData(), native(aside).constData()) == 0)
        return true;
    if (QFileInfo::exists(aside))
        return false;
    if (QFile::copy(live, aside))
        return true;
    QFile::remove(aside);
    return false;
}

// A journal beside the database, left by a program that ended in the middle of a save, is dealt
// with as SQLite deals with it: under the file's exclusive lock, one that holds pages the file
// needs (a hot one) is played back into it, and one SQLite would never play (cut off before it
// was complete, so nothing of the save reached the file) goes. A log of write-ahead mode is taken
// in as the last connection closes. False when one is still there: another program holds the
// file, or the folder cannot be written.
bool settleLeftJournal(const QString& live)
{
    const QString journal = live + QStringLiteral("-journal"), wal = live + QStringLiteral("-wal");
    auto left = [&] { return QFileInfo::exists(journal) || QFileInfo::exists(wal); };
    if (!left())
        return true;
    {
        RawDb db(live, SQLITE_OPEN_READWRITE);
        if (db.h && sqlite3_exec(db.h, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK) {
            if (QFileInfo(journal).isFile() && !QFileInfo(journal).isSymLink())
                QFile::remove(journal);
            sqlite3_exec(db.h, "COMMIT", nullptr, nullptr, nullptr);
        }
    }
    return !left();
}

// One atomic step: the name holds the old file or the new one, never none.
bool replaceFile(const QString& from, const QString& to)
{
    return ::rename(native(from).constData(), native(to).constData()) == 0;
}

} // namespace

QString restoreStagingName(const QString& databaseFile) { return databaseFile + QStringLiteral(".restore"); }

void removeStoppedRestore(const QString& databaseFile)
{
    const QString staged = restoreStagingName(databaseFile);
    const QString journal = staged + QStringLiteral("-journal");
    const QFileInfo stagedInfo(staged), journalInfo(journal);
    const bool hasStaged = stagedInfo.isFile() && !stagedInfo.isSymLink();
    const bool hasJournal = journalInfo.isFile() && !journalInfo.isSymLink();
    if (!hasStaged && !hasJournal)
        return;
    // A restore stages its copy only while it holds the database to itself: with this program's
    // share of it held, none is at work, and what is staged was left by one that stopped.
    if (cs::db::sharesInUse(databaseFile)) {
        QFile::remove(staged);
        QFile::remove(journal);
        return;
    }
    // Without the lock (a folder where it cannot be made), a restore holds the copy open while it
    // writes or checks it, but lets go of it for a moment between its steps; after a long check of
    // a large file the moment finds the copy unwritten for as long. Neither alone tells a restore
    // at work from one that was stopped; both do.
    constexpr qint64 kQuietSeconds = 60;
    const QDateTime now = QDateTime::currentDateTime();
    for (const QFileInfo& f : {stagedInfo, journalInfo})
        if (f.isFile() && f.lastModified().secsTo(now) < kQuietSeconds)
            return;
    // Taken exclusively, so no program reads or writes it while it goes; SQLite plays a journal
    // left by a stopped write back into it first, which does no harm.
    std::optional<RawDb> held;
    if (hasStaged) {
        held.emplace(staged, SQLITE_OPEN_READWRITE);
        // A restore at work holds it: that is answer enough, no need to wait for it.
        if (held->h)
            cs::db::waitForOtherPrograms(held->h, 0);
        const int rc = held->h ? sqlite3_exec(held->h, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) & 0xff : SQLITE_OK;
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            return;
    }
    QFile::remove(staged);
    QFile::remove(journal);
}

} // namespace cs::frame

using namespace cs::frame;

TDatabaseBackup::TDatabaseBackup(QWidget* parent) : cs::ui::Form(parent)
{
    setObjectName("DatabaseBackup");
    setWindowTitle(QStringLiteral("数据库维护"));
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(10);
    setFont(f);

    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QDir::rootPath());
    ShellTreeView1 = new QTreeView(this);
    ShellTreeView1->setObjectName("ShellTreeView1");
    ShellTreeView1->setModel(m_model);
    ShellTreeView1->setHeaderHidden(true);
    for (int c = 1; c < m_model->columnCount(); ++c)
        ShellTreeView1->hideColumn(c);
    ShellTreeView1->setSelectionMode(QAbstractItemView::SingleSelection);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("备份"), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("恢复"), this);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn3 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("退出"), this);
    BitBtn3->setObjectName("BitBtn3");
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3})
        b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ShellTreeView1, 1);
    layout->addLayout(buttons);
    resize(420, 460);

    connect(BitBtn1, &QPushButton::clicked, this, &TDatabaseBackup::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TDatabaseBackup::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TDatabaseBackup::BitBtn3Click);

    setSelectedFolder(QDir::homePath());
}

QString TDatabaseBackup::selectedFolder() const
{
    const QModelIndex i = ShellTreeView1->currentIndex();
    return i.isValid() ? m_model->filePath(i) : QString();
}

void TDatabaseBackup::setSelectedFolder(const QString& path)
{
    const QModelIndex i = m_model->index(QDir::cleanPath(path));
    if (!i.isValid())
        return;
    ShellTreeView1->setCurrentIndex(i);
    ShellTreeView1->scrollTo(i);
}

void TDatabaseBackup::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        BitBtn3->click();
        return;
    }
    cs::ui::Form::keyPressEvent(e);
}

void TDatabaseBackup::BitBtn1Click()
{
    cs::ui::runAction([this] {
        const QString picked = selectedFolder();
        const QString live = cs::db::databaseFile();
        if (picked.isEmpty() || live.isEmpty()) {
            cs::ui::Messages::warning(QStringLiteral("备份失败。"));
            return;
        }
        const QString folder = QDir(picked).filePath(cs::fmt::formatDate(cs::Clock::today()));
        if (QFileInfo::exists(folder)
            && cs::ui::Messages::confirm(QStringLiteral("已经存在今日备份数据，要覆盖吗？")) == cs::ui::Answer::No)
            return;
        QStringList notes;
        switch (backupInto(folder, QFileInfo(live).fileName(), &notes)) {
        case BackupEnd::Done:
            cs::ui::Messages::information((QStringList{QStringLiteral("备份完成。")} + notes).join(QLatin1Char('\n')));
            break;
        case BackupEnd::Damaged:
            cs::ui::Messages::warning(QStringLiteral("备份失败。数据库文件已损坏，没有保存备份。"));
            break;
        case BackupEnd::NotRestorable: {
            // The copy has the database's objects but its triggers: the database names what differs.
            const QString difference = schemaDifference(connectedHandle());
            cs::ui::Messages::warning(
                difference.isEmpty()
                    ? QStringLiteral("备份失败。数据库的结构与本系统的不符，本程序不能用这样的备份恢复，没有保存备份。")
                    : QStringLiteral("备份失败。数据库的结构与本系统的不符：%1。本程序不能用这样的备份恢复，没有保存备份。"
                                     "请先把它恢复成本系统规定的样子再备份。")
                          .arg(difference));
            break;
        }
        case BackupEnd::Busy:
            cs::ui::Messages::warning(QStringLiteral("备份失败：数据库正被其他程序使用，请稍后再试。没有保存备份。"));
            break;
        case BackupEnd::Failed:
            cs::ui::Messages::warning(QStringLiteral("备份失败。"));
            break;
        }
    });
}

TDatabaseBackup::BackupEnd TDatabaseBackup::backupInto(const QString& folder, const QString& fileName,
                                                       QStringList* notes)
{
    if (!QDir().mkpath(folder))
        return BackupEnd::Failed;
    // The copy is written beside the target first, so a failed backup never replaces a good one.
    const QString part = QDir(folder).filePath(fileName + QStringLiteral(".part"));
    if (bool busy = false; !backupConnectedDatabase(part, &busy))
        return busy ? BackupEnd::Busy : BackupEnd::Failed;
    // A copy of a damaged database is damaged too: never keep it as a good backup.
    if (!isWhole(part, Check::Pages)) {
        QFile::remove(part);
        return BackupEnd::Damaged;
    }
    // A backup is only kept when a restore would take it. No trigger comes in with a backup, so
    // none goes out with one: the copy keeps every row and leaves the triggers behind, and says so.
    const QStringList triggers = strangersIn(part).triggers;
    if (!triggers.isEmpty() && !dropTriggers(part)) {
        QFile::remove(part);
        return BackupEnd::Failed;
    }
    if (!refusalOf(part).isEmpty()) {
        QFile::remove(part);
        return BackupEnd::NotRestorable;
    }
    for (QString old = findFile(folder, fileName); !old.isEmpty(); old = findFile(folder, fileName)) {
        if (!QFile::remove(old)) {
            QFile::remove(part);
            return BackupEnd::Failed;
        }
    }
    if (!QFile::rename(part, QDir(folder).filePath(fileName))) {
        QFile::remove(part);
        return BackupEnd::Failed;
    }
    for (const QString& t : triggers)
        notes->append(QStringLiteral("数据库中的触发器“%1”没有备份：恢复时不接受触发器。").arg(t));
    return BackupEnd::Done;
}

QString TDatabaseBackup::refusalOf(const QString& file, int* versionOut)
{
    // A backup of an earlier version is ours when it is brought up to date on the way in; one of
    // the present version must be ours already.
    const int version = isSystemDatabase(file) ? schemaVersion(file) : 0;
    if (versionOut)
        *versionOut = version;
    if (version > cs::schema::kVersion)
        return QStringLiteral("所选的备份文件是本系统第%1版的数据库，比本程序（第%2版）新，不能恢复。请使用第%1版或更新的程序恢复。")
            .arg(version)
            .arg(cs::schema::kVersion);
    const QString foreign = QStringLiteral("所选的备份文件不是本系统的数据库，不能恢复。");
    if (version == 0)
        return foreign;
    const Strangers strangers = strangersIn(file);
    if (!strangers.triggers.isEmpty())
        return QStringLiteral("所选的备份文件中有触发器“%1”，不能恢复：触发器会在本程序保存数据时自行运行，备份中的触发器一概不接受。"
                              "请先用数据库工具删除它再恢复。")
            .arg(strangers.triggers.join(QStringLiteral("”、“")));
    if (!strangers.reserved.isEmpty() || (version == cs::schema::kVersion && !hasSystemSchema(file)))
        return foreign;
    return {};
}

void TDatabaseBackup::BitBtn2Click()
{
    cs::ui::runAction([this] {
        const QString live = cs::db::databaseFile();
        const QString picked = selectedFolder();
        const QString source = picked.isEmpty() || live.isEmpty() ? QString()
                                                                  : findFile(picked, QFileInfo(live).fileName());
        if (source.isEmpty()) {
            cs::ui::Messages::warning(QStringLiteral("没有找到备份文件。"));
            return;
        }
        int version = 0;
        if (const QString refused = refusalOf(source, &version); !refused.isEmpty()) {
            cs::ui::Messages::warning(refused);
            return;
        }
        // Asked before the question, and again once it is answered: another program may have
        // started meanwhile. From then on none opens the file until the restore has ended.
        if (const QString busy = soleUseRefusal(cs::db::SoleUse(live).state(), live); !busy.isEmpty()) {
            cs::ui::Messages::warning(busy);
            return;
        }
        if (cs::ui::Messages::confirm(QStringLiteral("找到备份，你确认恢复数据吗？")) == cs::ui::Answer::No)
            return;
        const cs::db::SoleUse sole(live);
        if (const QString busy = soleUseRefusal(sole.state(), live); !busy.isEmpty()) {
            cs::ui::Messages::warning(busy);
            return;
        }
        QStringList notes;
        QString text;
        switch (restoreFrom(source, version, &notes)) {
        case RestoreEnd::Done:
            cs::ui::Messages::information((QStringList{QStringLiteral("恢复完成。")} + notes).join(QLatin1Char('\n')));
            return;
        case RestoreEnd::Foreign: text = QStringLiteral("所选的备份文件不是本系统的数据库，不能恢复。"); break;
        case RestoreEnd::Failed: text = QStringLiteral("恢复失败。"); break;
        }
        cs::ui::Messages::warning((QStringList{text} + notes).join(QLatin1Char('\n')));
    });
}

TDatabaseBackup::RestoreEnd TDatabaseBackup::restoreFrom(const QString& source, int version, QStringList* notes)
{
    const QString live = cs::db::databaseFile();
    const QFileInfo liveInfo(live);
    const QDir home = liveInfo.absoluteDir();
    const QString aside = asideName(live);
    const QString staged = restoreStagingName(live);

    // The database in use restored onto itself: change nothing.
    if (QFileInfo(source).canonicalFilePath() == liveInfo.canonicalFilePath())
        return RestoreEnd::Failed;

    // The whole copy is made and checked while the database is still in use; only then is it
    // swapped in.
    bool stagedOk = false;
    {
        RawDb src(source, SQLITE_OPEN_READONLY);
        // A backup in write-ahead-log mode would put the database in use in that mode, with its log
        // files beside it: the copy is brought to the program's rollback journal first.
        stagedOk = !failsForTest(RestoreStep::Stage) && copyDatabase(src.h, staged) && useRollbackJournal(staged)
            && isWhole(staged, Check::Full);
    }
    // A backup of an earlier version is brought up to date in the copy, the way start-up brings
    // the database up to date; the file picked stays as it is.
    if (stagedOk && version < cs::schema::kVersion) {
        const RestoreEnd upgraded = upgradeStaged(staged, version, notes);
        if (upgraded != RestoreEnd::Done) {
            QFile::remove(staged);
            return upgraded;
        }
        notes->append(QStringLiteral("备份来自本系统的第%1版，已升级为第%2版。").arg(version).arg(cs::schema::kVersion));
    }
    if (!stagedOk || !hasSystemSchema(staged)) {
        QFile::remove(staged);
        return RestoreEnd::Failed;
    }
    stepDone(RestoreStep::Stage);

    // The name of the safety copy is taken: by a second name of the database in use, left by a
    // restore that stopped before its swap (nothing of its own), or by a file of its own (the old
    // database of a restore that stopped after its swap, or anything else): that one may be the
    // only good copy of something, so it moves to a dated name and is kept.
    if (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink()) {
        if (sameFile(aside, live)) {
            if (!QFile::remove(aside)) {
                QFile::remove(staged);
                return RestoreEnd::Failed;
            }
        } else {
            const QString moved = freeDatedName(home.path(), liveInfo.completeBaseName() + QLatin1Char('.'),
                                                QStringLiteral(".Bak"));
            if (!renameNoReplace(aside, moved)) {
                QFile::remove(staged);
                notes->append(QStringLiteral("数据库所在的文件夹中已有“%1”，程序不能把它改名。请把它移到别处或改名后再恢复。数据库没有改变。")
                                  .arg(QDir::toNativeSeparators(aside)));
                return RestoreEnd::Failed;
            }
            syncFolder(home.path());
            notes->append(QStringLiteral("原有的文件“%1”已改名为“%2”保留。")
                              .arg(QFileInfo(aside).fileName(), QFileInfo(moved).fileName()));
        }
    }

    disconnectDatabase();
    // At every moment a whole database stands under the database's name: the old file keeps a
    // second name, then one rename puts the checked new file in its place. The second name goes
    // only once the new file has been opened and found to be ours.
    bool ok = false;
    // A journal left beside the file belongs to it: the file is not whole without it, and it would
    // be played into the restored file. One that a program ended in the middle of a save left is
    // played back or found empty first.
    const bool journalLeft = !settleLeftJournal(live);
    if (journalLeft)
        notes->append(QStringLiteral("数据库文件旁留有日志文件“%1”，程序不能处理它，数据库没有改变。请关闭其他使用数据库的程序后再恢复。")
                          .arg(QDir::toNativeSeparators(live + QStringLiteral("-journal"))));
    if (!journalLeft && !failsForTest(RestoreStep::SetAside) && keepAside(live, aside)) {
        syncFolder(home.path());
        stepDone(RestoreStep::SetAside);
        bool swapped = !failsForTest(RestoreStep::PutInPlace) && replaceFile(staged, live);
        if (swapped) {
            syncFolder(home.path());
            stepDone(RestoreStep::PutInPlace);
            try {
                if (failsForTest(RestoreStep::Reconnect))
                    throw cs::db::DbError(QStringLiteral("reconnect refused for a test"));
                connectDatabase(live);
                ok = schemaMatches(connectedHandle());
                if (ok)
                    stepDone(RestoreStep::Reconnect);
            } catch (const cs::db::DbError&) {
            }
            if (!ok) {
                disconnectDatabase();
                swapped = !replaceFile(aside, live);
                syncFolder(home.path());
            }
        }
        // Unless the old file could not be put back, the second name is now surplus.
        if (ok || !swapped)
            QFile::remove(aside);
    }
    QFile::remove(staged);
    if (ok)
        return RestoreEnd::Done;
    // Back on the database that was in use before; an error here reaches the user's error box.
    connectDatabase(live);
    return RestoreEnd::Failed;
}

TDatabaseBackup::RestoreEnd TDatabaseBackup::upgradeStaged(const QString& staged, int version, QStringList* notes)
{
    RestoreEnd end = RestoreEnd::Done;
    try {
        RawDb db(staged, SQLITE_OPEN_READWRITE);
        sqlite3* h = db.h;
        upgradeDatabase(h, version);
    } catch (const UpgradeBlocked& e) {
        notes->append(QStringLiteral("备份来自本系统的第%1版，恢复时要升级为第%2版，但升级不能进行：").arg(version).arg(cs::schema::kVersion)
                      + e.message());
        end = RestoreEnd::Failed;
    } catch (const cs::db::DbError& e) {
        // Out of room or locked is a failure of this restore; a file whose schema does not take
        // the changes of its version, or does not end as ours, is not a backup of this system.
        switch (e.fault()) {
        case cs::db::DbFault::Busy:
        case cs::db::DbFault::ReadOnly:
        case cs::db::DbFault::DiskFull:
        case cs::db::DbFault::CantOpen: end = RestoreEnd::Failed; break;
        default: end = RestoreEnd::Foreign; break;
        }
    }
    return end;
}

void TDatabaseBackup::BitBtn3Click() { close(); }

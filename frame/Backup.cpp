#include "frame/Backup.h"
#include "frame/DataModule.h"
#include "platform/db/Clock.h"
#include "platform/db/Database.h"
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

// Opens a file with SQLite directly, outside the program's connection; closed by the destructor.
struct RawDb {
    sqlite3* h = nullptr;
    RawDb(const QString& path, int flags)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, flags, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(h);
            h = nullptr;
            return;
        }
        // The file may come from anywhere: nothing in its schema may run or write on our behalf.
        sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(h, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    }
    ~RawDb() { sqlite3_close_v2(h); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    // First column of the first row as text; empty when the statement fails or has no row.
    QString text(const char* sql) const
    {
        sqlite3_stmt* st = nullptr;
        QString out;
        if (h && sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return out;
    }
};

sqlite3* connectedHandle()
{
    const QVariant v = cs::db::database().driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(v.constData());
    return nullptr;
}

// Copies every page of src's main database into a new file at target.
bool copyDatabase(sqlite3* src, const QString& target)
{
    if (!src)
        return false;
    QFile::remove(target);
    bool ok = false;
    {
        RawDb dst(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (dst.h) {
            if (sqlite3_backup* b = sqlite3_backup_init(dst.h, "main", src, "main")) {
                const int rc = sqlite3_backup_step(b, -1);
                ok = sqlite3_backup_finish(b) == SQLITE_OK && rc == SQLITE_DONE;
            }
        }
    }
    if (!ok)
        QFile::remove(target);
    return ok;
}

enum class Check { Pages, Full };
// Every page read and every b-tree and column rule checked, so a damaged page shows. The full
// check also matches every index against its table, at twice the time: for a file from outside.
bool isWhole(const QString& path, Check check)
{
    RawDb db(path, SQLITE_OPEN_READONLY);
    const char* sql = check == Check::Full ? "PRAGMA integrity_check" : "PRAGMA quick_check";
    return db.h && db.text(sql) == QLatin1String("ok");
}

// The schema of a database: every table, view, index and trigger by kind and name, with its SQL
// (blanks folded, so only a change of meaning counts). SQLite's own objects are left out: they
// follow from the rest or from use (statistics). Null when the schema cannot be read.
using Schema = QMap<QString, QString>;
std::optional<Schema> schemaOf(sqlite3* h)
{
    sqlite3_stmt* st = nullptr;
    if (!h || sqlite3_prepare_v2(h, "SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                                 -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return std::nullopt;
    }
    Schema out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        auto col = [&](int i) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))); };
        out.insert(col(0) + QLatin1Char(' ') + col(1).toLower(), col(2).simplified());
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return out;
}

// The schema the program is built for: the SQL it carries, run on an empty database once.
const Schema& expectedSchema()
{
    static const Schema schema = [] {
        const QString name = QStringLiteral("cs_expected_schema");
        std::optional<Schema> s;
        {
            QSqlDatabase db = cs::db::createDatabaseFile(QStringLiteral(":memory:"), name);
            cs::db::applySchemaFolder(db, QStringLiteral(":/schema"));
            const QVariant v = db.driver()->handle();
            s = schemaOf(*static_cast<sqlite3* const*>(v.constData()));
        }
        cs::db::closeConnection(name);
        return s.value_or(Schema());
    }();
    return schema;
}

// Exactly the program's schema: nothing missing (a table, a column, a rule, a view), nothing
// more (a trigger, an index, a table of another program).
bool schemaMatches(sqlite3* h)
{
    const std::optional<Schema> s = schemaOf(h);
    return s && !expectedSchema().isEmpty() && *s == expectedSchema();
}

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

// One atomic step: the name holds the old file or the new one, never none.
bool replaceFile(const QString& from, const QString& to)
{
    return ::rename(native(from).constData(), native(to).constData()) == 0;
}

} // namespace

bool isSystemDatabase(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    RawDb db(path, SQLITE_OPEN_READONLY);
    return db.text("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(name) IN ("
                   "'systeminfo', 'sale_help', 'sale_company', 'sale_customer', 'sale_contract', "
                   "'sale_contractlist', 'sale_consignment', 'sale_consignmentlist', 'sale_invoice', "
                   "'sale_payment', 'sale_reckoncenter')")
        == QLatin1String("11");
}

bool hasSystemSchema(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    RawDb db(path, SQLITE_OPEN_READONLY);
    return schemaMatches(db.h);
}

bool backupConnectedDatabase(const QString& target) { return copyDatabase(connectedHandle(), target); }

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
        bool damaged = false;
        if (backupInto(folder, QFileInfo(live).fileName(), &damaged))
            cs::ui::Messages::information(QStringLiteral("备份完成。"));
        else if (damaged)
            cs::ui::Messages::warning(QStringLiteral("备份失败。数据库文件已损坏，没有保存备份。"));
        else
            cs::ui::Messages::warning(QStringLiteral("备份失败。"));
    });
}

bool TDatabaseBackup::backupInto(const QString& folder, const QString& fileName, bool* damaged)
{
    *damaged = false;
    if (!QDir().mkpath(folder))
        return false;
    // The copy is written beside the target first, so a failed backup never replaces a good one.
    const QString part = QDir(folder).filePath(fileName + QStringLiteral(".part"));
    if (!backupConnectedDatabase(part))
        return false;
    // A copy of a damaged database is damaged too: never keep it as a good backup.
    if (!isWhole(part, Check::Pages)) {
        QFile::remove(part);
        *damaged = true;
        return false;
    }
    for (QString old = findFile(folder, fileName); !old.isEmpty(); old = findFile(folder, fileName)) {
        if (!QFile::remove(old)) {
            QFile::remove(part);
            return false;
        }
    }
    if (!QFile::rename(part, QDir(folder).filePath(fileName))) {
        QFile::remove(part);
        return false;
    }
    return true;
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
        if (!hasSystemSchema(source)) {
            cs::ui::Messages::warning(QStringLiteral("所选的备份文件不是本系统的数据库，不能恢复。"));
            return;
        }
        if (cs::ui::Messages::confirm(QStringLiteral("找到备份，你确认恢复数据吗？")) == cs::ui::Answer::No)
            return;
        if (restoreFrom(source))
            cs::ui::Messages::information(QStringLiteral("恢复完成。"));
        else
            cs::ui::Messages::warning(QStringLiteral("恢复失败。"));
    });
}

bool TDatabaseBackup::restoreFrom(const QString& source)
{
    const QString live = cs::db::databaseFile();
    const QFileInfo liveInfo(live);
    const QDir home = liveInfo.absoluteDir();
    const QString aside = home.filePath(liveInfo.completeBaseName() + QStringLiteral(".Bak"));
    const QString staged = live + QStringLiteral(".restore");

    // The database in use restored onto itself: change nothing.
    if (QFileInfo(source).canonicalFilePath() == liveInfo.canonicalFilePath())
        return false;
    // A second name of the database in use, left by a restore that stopped before its swap, holds
    // nothing of its own. Any other safety copy may be the only good copy: change nothing.
    if (QFileInfo::exists(aside)) {
        if (!sameFile(aside, live) || !QFile::remove(aside))
            return false;
    }

    // The whole copy is made and checked while the database is still in use; only then is it
    // swapped in.
    bool stagedOk = false;
    {
        RawDb src(source, SQLITE_OPEN_READONLY);
        stagedOk = !failsForTest(RestoreStep::Stage) && copyDatabase(src.h, staged)
            && isWhole(staged, Check::Full) && hasSystemSchema(staged);
    }
    if (!stagedOk) {
        QFile::remove(staged);
        return false;
    }
    stepDone(RestoreStep::Stage);

    disconnectDatabase();
    // At every moment a whole database stands under the database's name: the old file keeps a
    // second name, then one rename puts the checked new file in its place. The second name goes
    // only once the new file has been opened and found to be ours.
    bool ok = false;
    // A journal left beside the file belongs to it: the file is not whole without it, and it would
    // be played into the restored file.
    const bool journalLeft = QFileInfo::exists(live + QStringLiteral("-journal"))
        || QFileInfo::exists(live + QStringLiteral("-wal"));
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
        return true;
    // Back on the database that was in use before; an error here reaches the user's error box.
    connectDatabase(live);
    return false;
}

void TDatabaseBackup::BitBtn3Click() { close(); }

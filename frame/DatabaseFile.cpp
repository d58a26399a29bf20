#include "frame/DatabaseFile.h"
#include "platform/db/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cs::frame {

namespace {

// A file in write-ahead-log mode that no program has open (none has its log beside it). Read as it
// is, it is read without the log and the shared-memory file that SQLite would leave beside it.
bool isClosedWalFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(20);
    return head.size() == 20 && head.startsWith("SQLite format 3") && head[18] == 2 && head[19] == 2
        && !QFileInfo::exists(path + QStringLiteral("-wal"));
}

} // namespace

RawDb::RawDb(const QString& path, int flags)
{
    QByteArray name = QFile::encodeName(path);
    if ((flags & SQLITE_OPEN_READONLY) && isClosedWalFile(path)) {
        name = "file:" + name.toPercentEncoding("/") + "?immutable=1";
        flags |= SQLITE_OPEN_URI;
    }
    if (sqlite3_open_v2(name.constData(), &h, flags, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(h);
        h = nullptr;
        return;
    }
    sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(h, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // Another program's commit holds the file for a moment: a look at it waits as the program's
    // own connection does, rather than take a file in use for one without tables.
    cs::db::waitForOtherPrograms(h);
}

RawDb::~RawDb() { sqlite3_close_v2(h); }

void throwIfBusy(sqlite3* h, int rc)
{
    const int primary = rc & 0xff;
    if (!h || (primary != SQLITE_BUSY && primary != SQLITE_LOCKED))
        return;
    const char* file = sqlite3_db_filename(h, "main");
    throw cs::db::DbError(cs::db::DbFault::Busy, cs::db::DbAction::Open, QString::fromUtf8(sqlite3_errmsg(h)),
                          QString::fromUtf8(file ? file : ""));
}

QString RawDb::text(const char* sql) const
{
    sqlite3_stmt* st = nullptr;
    QString out;
    int rc = h ? sqlite3_prepare_v2(h, sql, -1, &st, nullptr) : SQLITE_OK;
    if (h && rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    throwIfBusy(h, rc);
    return out;
}

sqlite3* connectedHandle()
{
    return cs::db::isOpen() ? cs::db::handleOf(cs::db::database()) : nullptr;
}

bool copyDatabase(sqlite3* src, const QString& target, bool* busy)
{
    if (busy)
        *busy = false;
    if (!src)
        return false;
    QFile::remove(target);
    bool ok = false;
    {
        RawDb dst(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (dst.h) {
            if (sqlite3_backup* b = sqlite3_backup_init(dst.h, "main", src, "main")) {
                // The source's read lock is waited for as its connection waits for any.
                const int rc = sqlite3_backup_step(b, -1);
                ok = sqlite3_backup_finish(b) == SQLITE_OK && rc == SQLITE_DONE;
                if (busy)
                    *busy = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
            }
        }
    }
    if (!ok)
        QFile::remove(target);
    return ok;
}

bool isWhole(const QString& path, Check check)
{
    RawDb db(path, SQLITE_OPEN_READONLY);
    const char* sql = check == Check::Full ? "PRAGMA integrity_check" : "PRAGMA quick_check";
    return db.h && db.text(sql) == QLatin1String("ok");
}

namespace {

// SQLite's own tables, each with the one definition SQLite gives it: its counter of automatic
// numbers and the statistics ANALYZE writes. Under any other definition they count like anything
// else a file carries.
bool isSqlitesOwnTable(const QString& name, const QString& sql)
{
    static const QMap<QString, QString> own = {
        {QStringLiteral("sqlite_sequence"), QStringLiteral("create table sqlite_sequence(name,seq)")},
        {QStringLiteral("sqlite_stat1"), QStringLiteral("create table sqlite_stat1(tbl,idx,stat)")},
        {QStringLiteral("sqlite_stat2"), QStringLiteral("create table sqlite_stat2(tbl,idx,sampleno,sample)")},
        {QStringLiteral("sqlite_stat3"), QStringLiteral("create table sqlite_stat3(tbl,idx,neq,nlt,ndlt,sample)")},
        {QStringLiteral("sqlite_stat4"), QStringLiteral("create table sqlite_stat4(tbl,idx,neq,nlt,ndlt,sample)")},
    };
    const auto it = own.find(name.toLower());
    return it != own.end() && sql.simplified().toLower() == *it;
}

// The schema of a database: every table, view, index and trigger by kind and name, with its SQL
// (blanks folded, so only a change of meaning counts). Left out are only what SQLite makes by
// itself: its counter and statistics tables and the indexes behind UNIQUE and PRIMARY KEY
// (which have no SQL). Only the main schema: the connection's private TEMP objects are not the
// file's.
using Schema = QMap<QString, QString>;

struct Object {
    QString type, name, table, sql;
    QString key() const { return type + QLatin1Char(' ') + name.toLower(); }
};

std::optional<std::vector<Object>> objectsOf(sqlite3* h)
{
    sqlite3_stmt* st = nullptr;
    if (!h)
        return std::nullopt;
    if (const int prepared = sqlite3_prepare_v2(h,
                                                "SELECT type, name, tbl_name, sql FROM main.sqlite_master "
                                                "WHERE NOT (type = 'index' AND sql IS NULL) ORDER BY rowid",
                                                -1, &st, nullptr);
        prepared != SQLITE_OK) {
        sqlite3_finalize(st);
        throwIfBusy(h, prepared);
        return std::nullopt;
    }
    std::vector<Object> out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        auto col = [&](int i) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))); };
        Object o{col(0), col(1), col(2), col(3)};
        if (o.type == QLatin1String("table") && isSqlitesOwnTable(o.name, o.sql))
            continue;
        out.push_back(std::move(o));
    }
    sqlite3_finalize(st);
    throwIfBusy(h, rc);
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return out;
}

Schema schemaOf(const std::vector<Object>& objects)
{
    Schema out;
    for (const Object& o : objects)
        out.insert(o.key(), o.sql.simplified());
    return out;
}

std::optional<Schema> schemaOf(sqlite3* h)
{
    const std::optional<std::vector<Object>> objects = objectsOf(h);
    if (!objects)
        return std::nullopt;
    return schemaOf(*objects);
}

// The schema that the SQL of a folder the program carries builds, run on an empty database.
Schema schemaBuiltFrom(const QString& folder)
{
    const QString name = QStringLiteral("cs_expected_schema");
    std::optional<Schema> s;
    {
        QSqlDatabase db = cs::db::createDatabaseFile(QStringLiteral(":memory:"), name);
        cs::db::applySchemaFolder(db, folder);
        s = schemaOf(cs::db::handleOf(db));
    }
    cs::db::closeConnection(name);
    return s.value_or(Schema());
}

// The schema the program is built for.
const Schema& expectedSchema()
{
    static const Schema schema = schemaBuiltFrom(QStringLiteral(":/schema"));
    return schema;
}

// The schema of the databases supplied before the version was recorded; built only for a file
// that records none.
const Schema& versionOneSchema()
{
    static const Schema schema = schemaBuiltFrom(QStringLiteral(":/schema_v1"));
    return schema;
}

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// The names of this system's objects, lower-cased: every one its SQL makes, and every one a change
// of the list drops (an object of an earlier version).
const QSet<QString>& systemNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> out;
        for (const QString& key : expectedSchema().keys())
            out.insert(key.section(QLatin1Char(' '), 1));
        static const QRegularExpression drop(
            QStringLiteral("\\bDROP\\s+(?:TABLE|VIEW|INDEX|TRIGGER)\\s+(?:IF\\s+EXISTS\\s+)?(?:main\\s*\\.\\s*)?"
                           "[\"`\\[]?([\\w$]+)"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
        for (const cs::schema::Change& c : cs::schema::kChanges)
            for (auto it = drop.globalMatch(QString::fromUtf8(c.sql)); it.hasNext();)
                out.insert(it.next().captured(1).toLower());
        return out;
    }();
    return names;
}

// A file's objects by whose they are.
struct Sorted {
    Schema system;              // this system's, by kind and name
    std::vector<Object> users;  // the user's own: tables, views and indexes under names not this system's
    QStringList triggers;       // every trigger, whatever its name
    std::vector<Object> reserved;  // anything else under a name SQLite keeps for itself
};

std::optional<Sorted> sortedObjectsOf(sqlite3* h)
{
    const std::optional<std::vector<Object>> objects = objectsOf(h);
    if (!objects)
        return std::nullopt;
    Sorted out;
    for (const Object& o : *objects) {
        if (o.type == QLatin1String("trigger"))
            out.triggers << o.name;
        else if (systemNames().contains(o.name.toLower()))
            out.system.insert(o.key(), o.sql.simplified());
        else if (o.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            out.reserved.push_back(o);
        else
            out.users.push_back(o);
    }
    return out;
}

QString kindText(const QString& type)
{
    if (type == QLatin1String("table"))
        return QStringLiteral("数据表");
    if (type == QLatin1String("view"))
        return QStringLiteral("视图");
    if (type == QLatin1String("index"))
        return QStringLiteral("索引");
    if (type == QLatin1String("trigger"))
        return QStringLiteral("触发器");
    return type;
}

// An object of a schema as the clerk reads it (视图“View_X”), spelled as its SQL spells it (the
// schema's keys are folded to lower case).
QString namedObject(const QString& key, const QString& sql)
{
    static const QRegularExpression created(
        QStringLiteral("^CREATE (?:UNIQUE )?\\w+ [\"`\\[]?([\\w$]+)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QString name = key.section(QLatin1Char(' '), 1);
    const QRegularExpressionMatch m = created.match(sql);
    const QString spelled = m.hasMatch() && m.captured(1).toLower() == name ? m.captured(1) : name;
    return kindText(key.section(QLatin1Char(' '), 0, 0)) + QStringLiteral("“%1”").arg(spelled);
}

// The first of this system's objects that a file lacks or has otherwise than a schema of this
// system, in the clerk's words (索引“X”不存在); empty when there is none. An object under one of
// this system's names that the schema lacks is one an earlier version had, or, when the schema is
// an earlier version's (earlier), one that stands at the name of an object the upgrade makes.
QString differenceFrom(const Schema& system, const Schema& expected, bool earlier = false)
{
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const auto found = system.constFind(it.key());
        if (found == system.end()) {
            // Another kind of object under the name: a table where this system has a view.
            const QString name = it.key().section(QLatin1Char(' '), 1);
            for (auto other = system.begin(); other != system.end(); ++other)
                if (other.key().section(QLatin1Char(' '), 1) == name)
                    return namedObject(it.key(), it.value())
                        + QStringLiteral("的名称被%1占用").arg(namedObject(other.key(), *other));
            return namedObject(it.key(), it.value()) + QStringLiteral("不存在");
        }
        if (*found != it.value())
            return namedObject(it.key(), it.value()) + QStringLiteral("的结构与本系统的不同");
    }
    for (auto it = system.begin(); it != system.end(); ++it)
        if (!expected.contains(it.key()))
            return namedObject(it.key(), it.value())
                + (earlier ? QStringLiteral("与升级要建立的本系统对象同名")
                           : QStringLiteral("是本系统早先版本的，这一版没有它"));
    return {};
}

// How many of this system's objects two schemas have otherwise, or only one of them has.
int differencesBetween(const Schema& a, const Schema& b)
{
    int n = 0;
    for (auto it = a.begin(); it != a.end(); ++it)
        n += b.value(it.key()) != it.value();
    for (auto it = b.begin(); it != b.end(); ++it)
        n += !a.contains(it.key());
    return n;
}

// Runs statements on h; throws DbError with the engine's words.
void run(sqlite3* h, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(h, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const QString text = QString::fromUtf8(err ? err : sqlite3_errmsg(h));
        sqlite3_free(err);
        throw cs::db::DbError(cs::db::classifyFault(sqlite3_extended_errcode(h), text), cs::db::DbAction::Write, text);
    }
}
void run(sqlite3* h, const QString& sql) { run(h, sql.toUtf8().constData()); }

// Whether a view of the main schema can be read (every table, view and column it names is there).
bool viewReads(sqlite3* h, const QString& name)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = (QStringLiteral("SELECT * FROM main.") + cs::db::quotedName(name)).toUtf8();
    const bool ok = sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) == SQLITE_OK;
    sqlite3_finalize(st);
    return ok;
}

bool exists(sqlite3* h, const Object& o)
{
    sqlite3_stmt* st = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(h, "SELECT 1 FROM main.sqlite_master WHERE type = ?1 AND lower(name) = lower(?2)", -1, &st,
                           nullptr) == SQLITE_OK) {
        const QByteArray type = o.type.toUtf8(), name = o.name.toUtf8();
        sqlite3_bind_text(st, 1, type.constData(), int(type.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        found = sqlite3_step(st) == SQLITE_ROW;
    }
    sqlite3_finalize(st);
    return found;
}

UpgradeBlocked blockedBy(const QString& type, const QString& name, const QString& why)
{
    return UpgradeBlocked(QStringLiteral("数据库中的%1“%2”%3，升级没有进行。请先用数据库工具删除“%2”再试；"
                                         "需要保留它时，请先另存一份数据库副本，在副本中继续使用。")
                              .arg(kindText(type), name, why));
}

// An upgrade that cannot end with exactly this system's objects because the file's are not as
// the system defines them.
cs::db::DbError notAsDefined(const QString& difference)
{
    return cs::db::DbError(QStringLiteral("数据库的结构与本系统的不符：%1。升级要求本系统的数据表、视图和索引都与本系统规定的一致，"
                                          "请先把它恢复成本系统规定的样子再升级。")
                               .arg(difference));
}

// A change that the engine refused because of an object of the file is said in the clerk's words:
// one that takes a name the change gives an object of this system (whatever its kind), one of this
// system's that the change replaces but the file lacks, or one of the user's that the engine names.
// Returns when it is none of these.
void throwWhatBlocked(const QString& engineText, const std::vector<Object>& all, const std::vector<Object>& users)
{
    static const QRegularExpression taken(QStringLiteral("^(?:\\w+ (?:main\\.)?\"?([^\" ]+)\"? already exists"
                                                         "|there is already an? \\w+ named (?:main\\.)?\"?([^\" ]+)\"?"
                                                         "|use DROP \\w+ to delete \\w+ (?:main\\.)?\"?([^\" ]+)\"?"
                                                         "|no such (table|view|index): (?:main\\.)?\"?([^\" ]+)\"?)$"));
    if (const QRegularExpressionMatch m = taken.match(engineText); m.hasMatch()) {
        const QString name = m.captured(1) + m.captured(2) + m.captured(3) + m.captured(5);
        for (const Object& o : all)
            if (o.name.compare(name, Qt::CaseInsensitive) == 0)
                throw blockedBy(o.type, o.name, QStringLiteral("与升级要建立的本系统对象同名"));
        if (!m.captured(4).isEmpty())
            throw notAsDefined(kindText(m.captured(4)) + QStringLiteral("“%1”不存在").arg(name));
    }
    for (const Object& o : users) {
        const QRegularExpression named(QStringLiteral("(?<![\\w$])%1(?![\\w$])").arg(QRegularExpression::escape(o.name)),
                                       QRegularExpression::CaseInsensitiveOption
                                           | QRegularExpression::UseUnicodePropertiesOption);
        if (named.match(engineText).hasMatch())
            throw blockedBy(o.type, o.name, QStringLiteral("是用户自建的，它妨碍了升级"));
    }
}

// What the user's own objects need after the changes: an index of theirs on a table that a change
// rebuilt went with the old table and is made again on the new one; a view of theirs that could
// be read before must still be read. Throws UpgradeBlocked naming the first one that cannot.
void keepUsersObjects(sqlite3* h, const std::vector<Object>& users, const QSet<QString>& viewsReadBefore)
{
    for (const Object& o : users) {
        if (o.type != QLatin1String("index") || exists(h, o))
            continue;
        try {
            run(h, cs::db::createIndexIn(QStringLiteral("main"), o.sql));
        } catch (const cs::db::DbError&) {
            throw blockedBy(o.type, o.name, QStringLiteral("是用户自建的，它所在的数据表“%1”在升级中改变了，升级后不能再建立它")
                                                .arg(o.table));
        }
    }
    for (const Object& o : users)
        if (o.type == QLatin1String("view") && viewsReadBefore.contains(o.name) && !viewReads(h, o.name))
            throw blockedBy(o.type, o.name, QStringLiteral("是用户自建的，它用到的本系统的视图或数据表在升级中改变了，升级后不能再读取它"));
}

// Safety copies cut short by an upgrade that was stopped (the program ended, the machine went
// off), with their journals: Chengsui.db.v1-20260105-093000.bak.part beside Chengsui.db; and the
// record of the copies half written: Chengsui.db.safety-copies.Ab3xY9. Only names of exactly
// those forms go.
void removeStoppedSafetyCopies(const QString& databaseFile)
{
    const QFileInfo info(databaseFile);
    const QString name = QRegularExpression::escape(info.fileName());
    const QRegularExpression form(QStringLiteral("^%1\\.(v\\d+-\\d{8}-\\d{6}(-\\d+)?\\.bak\\.part(-journal)?"
                                                 "|safety-copies\\.[A-Za-z0-9]{6})$")
                                      .arg(name));
    const QDir dir = info.absoluteDir();
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (form.match(entry).hasMatch())
            QFile::remove(dir.filePath(entry));
}

// Whether two files hold the very same bytes.
bool sameBytes(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 chunk = 1 << 20;
    while (!fa.atEnd()) {
        const QByteArray ca = fa.read(chunk);
        if (ca.isEmpty() || ca != fb.read(chunk))
            return false;
    }
    return fb.atEnd();
}

// A file's identity as the program left it: device, inode, size and time of last change. A copy
// the user writes (sqlite3's .backup, cp) under the same name is a new file or a new change.
QString identityOf(const QString& path)
{
    struct stat st {};
    if (::lstat(native(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return QStringLiteral("%1 %2 %3 %4.%5")
        .arg(quint64(st.st_dev))
        .arg(quint64(st.st_ino))
        .arg(qint64(st.st_size))
        .arg(qint64(st.st_mtim.tv_sec))
        .arg(qint64(st.st_mtim.tv_nsec));
}

// The safety copies the program itself wrote beside a database, by name, with their identities,
// kept as one line each in safetyCopyRecord: a copy of the user's is never taken for one of them,
// whatever its name and bytes.
using CopyRecord = QMap<QString, QString>;

CopyRecord readCopyRecord(const QString& databaseFile)
{
    CopyRecord out;
    QFile f(safetyCopyRecord(databaseFile));
    if (QFileInfo(f.fileName()).isSymLink() || !f.open(QIODevice::ReadOnly))
        return out;
    // A record is a few lines; anything far larger is not one of ours.
    for (const QByteArray& line : f.read(1 << 20).split('\n')) {
        const QString text = QString::fromUtf8(line);
        const qsizetype tab = text.indexOf(QLatin1Char('\t'));
        if (tab > 0)
            out.insert(text.left(tab), text.mid(tab + 1));
    }
    return out;
}

void reachedForTest(SafetyCopyPoint point)
{
    if (safetyCopyReachedForTest)
        safetyCopyReachedForTest(point);
}

// Puts text in place as the whole of file: written under a name of its own beside it, then one
// rename, so the file is either as it was or whole. Whatever stands at its name is replaced, never
// written through: a symbolic link there stays pointing where it did, at a file left unchanged.
// The temporary name has the form removeStoppedSafetyCopies knows.
bool putInPlace(const QString& file, const QByteArray& text)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString temp = file + QLatin1Char('.');
        for (int i = 0; i < 6; ++i)
            temp += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
        const QByteArray name = native(temp);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size() && ::fsync(fd) == 0;
        ok = ::close(fd) == 0 && ok;
        reachedForTest(SafetyCopyPoint::RecordWritten);
        ok = ok && ::rename(name.constData(), native(file).constData()) == 0;
        if (!ok)
            ::unlink(name.constData());
        return ok;
    }
    return false;
}

// Writes the record, without the copies that are gone or changed since, but with pending: the
// copy about to take its name, recorded with the identity it already has. No file when none is
// left.
void writeCopyRecord(const QString& databaseFile, CopyRecord record, const QString& pending = {})
{
    const QDir dir = QFileInfo(databaseFile).absoluteDir();
    for (auto it = record.begin(); it != record.end();)
        it = it.key() == pending || identityOf(dir.filePath(it.key())) == it.value() ? std::next(it) : record.erase(it);
    const QString file = safetyCopyRecord(databaseFile);
    if (record.isEmpty()) {
        // Only a record of the program's own goes; a link of the user's under its name stays.
        struct stat st {};
        if (::lstat(native(file).constData(), &st) == 0 && S_ISREG(st.st_mode))
            QFile::remove(file);
        return;
    }
    QByteArray text;
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        text += (it.key() + QLatin1Char('\t') + it.value()).toUtf8() + '\n';
    putInPlace(file, text);
}

// Whole safety copies of this version left by starts that were stopped after their copy and
// before the commit (the program killed, the machine off): each one is the file as it still is,
// so only the one just made is kept. A copy goes only when the program's record says it wrote
// it, as it still is, and it holds the very bytes of the one just made: then nothing is lost with
// it. A copy of the file in another state, of another version or under another name stays; so
// does every copy the user made, whatever its name and bytes. Returns whether one went.
bool removeEarlierSafetyCopies(const QString& databaseFile, int version, const QString& newest)
{
    const QFileInfo info(databaseFile);
    const QRegularExpression form(QStringLiteral("^%1\\.v%2-\\d{8}-\\d{6}(-\\d+)?\\.bak$")
                                      .arg(QRegularExpression::escape(info.fileName()))
                                      .arg(version));
    const QDir dir = info.absoluteDir();
    const CopyRecord record = readCopyRecord(databaseFile);
    bool removed = false;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = dir.filePath(name);
        if (form.match(name).hasMatch() && !QFileInfo(path).isSymLink() && QFileInfo(path) != QFileInfo(newest)
            && record.contains(name) && record.value(name) == identityOf(path) && sameBytes(path, newest))
            removed |= QFile::remove(path);
    }
    if (removed)
        writeCopyRecord(databaseFile, record);
    return removed;
}

bool failsForTest(UpgradeStep step) { return upgradeFailStepForTest == step; }

} // namespace

UpgradeBlocked::UpgradeBlocked(const QString& text) : cs::db::DbError(text) {}

bool schemaMatches(sqlite3* h)
{
    const std::optional<Sorted> s = sortedObjectsOf(h);
    return s && !expectedSchema().isEmpty() && s->system == expectedSchema() && s->reserved.empty()
        && s->triggers.isEmpty();
}

bool isSystemDatabase(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    RawDb db(path, SQLITE_OPEN_READONLY);
    return db.text("SELECT count(*) FROM main.sqlite_master WHERE type = 'table' AND lower(name) IN ("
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

Strangers strangersIn(const QString& path)
{
    Strangers out;
    if (!QFileInfo(path).isFile())
        return out;
    RawDb db(path, SQLITE_OPEN_READONLY);
    if (const std::optional<Sorted> s = sortedObjectsOf(db.h)) {
        out.triggers = s->triggers;
        for (const Object& o : s->reserved)
            out.reserved << o.name;
    }
    return out;
}

bool dropTriggers(const QString& path)
{
    RawDb db(path, SQLITE_OPEN_READWRITE);
    const std::optional<Sorted> s = sortedObjectsOf(db.h);
    if (!s)
        return false;
    try {
        for (const QString& name : s->triggers)
            run(db.h, QStringLiteral("DROP TRIGGER main.") + cs::db::quotedName(name));
    } catch (const cs::db::DbError&) {
        return false;
    }
    return true;
}

bool useRollbackJournal(const QString& path)
{
    RawDb db(path, SQLITE_OPEN_READWRITE);
    return db.h && db.text("PRAGMA main.journal_mode = DELETE").compare(QLatin1String("delete"), Qt::CaseInsensitive) == 0;
}

bool backupConnectedDatabase(const QString& target, bool* busy) { return copyDatabase(connectedHandle(), target, busy); }

namespace {

// The version a file records; 0 when it records none (0, or a number below 0).
int recordedVersion(sqlite3* h)
{
    sqlite3_stmt* st = nullptr;
    int recorded = 0;
    int rc = h ? sqlite3_prepare_v2(h, "PRAGMA main.user_version", -1, &st, nullptr) : SQLITE_OK;
    if (h && rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW)
        recorded = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    throwIfBusy(h, rc);
    return std::max(recorded, 0);
}

} // namespace

int schemaVersion(sqlite3* h)
{
    if (const int recorded = recordedVersion(h))
        return recorded;
    // No version recorded: known by this system's objects alone, the user's own aside.
    const std::optional<Sorted> s = sortedObjectsOf(h);
    if (!s)
        return 0;
    if (s->system == expectedSchema())
        return cs::schema::kVersion;
    if (s->system == versionOneSchema())
        return 1;
    return 0;
}

QString schemaDifference(sqlite3* h)
{
    const std::optional<Sorted> s = sortedObjectsOf(h);
    if (!s)
        return QStringLiteral("数据库的结构不能读取");
    QString first;
    if (recordedVersion(h) > 0) {
        first = differenceFrom(s->system, expectedSchema());
    } else if (s->system != expectedSchema() && s->system != versionOneSchema()) {
        // A file that records no version is told what differs from the version it is nearest
        // to: one of the first version that lost an index should not hear of every index since.
        const bool nearerOne = differencesBetween(s->system, versionOneSchema())
            < differencesBetween(s->system, expectedSchema());
        first = QStringLiteral("它没有记录版本，与本系统第%1版的数据库相比，").arg(nearerOne ? 1 : cs::schema::kVersion)
            + differenceFrom(s->system, nearerOne ? versionOneSchema() : expectedSchema(), nearerOne);
    }
    if (first.isEmpty() && !s->reserved.empty())
        first = kindText(s->reserved.front().type)
            + QStringLiteral("“%1”用了数据库引擎自用的名称").arg(s->reserved.front().name);
    return first;
}

int schemaVersion(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return 0;
    RawDb db(path, SQLITE_OPEN_READONLY);
    return schemaVersion(db.h);
}

bool renameNoReplace(const QString& from, const QString& to)
{
    if (::renameat2(AT_FDCWD, native(from).constData(), AT_FDCWD, native(to).constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a second name that must be new, then the old one goes.
    return ::link(native(from).constData(), native(to).constData()) == 0 && ::unlink(native(from).constData()) == 0;
}

QString freeDatedName(const QString& folder, const QString& stem, const QString& suffix)
{
    const QDir dir(folder);
    const QString base = stem + cs::Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base + suffix;
    for (int n = 2; QFileInfo::exists(dir.filePath(name)) || QFileInfo(dir.filePath(name)).isSymLink(); ++n)
        name = base + QStringLiteral("-%1").arg(n) + suffix;
    return dir.filePath(name);
}

QString safetyCopyRecord(const QString& databaseFile) { return databaseFile + QStringLiteral(".safety-copies"); }

QString safetyCopyName(const QString& databaseFile, int version)
{
    const QFileInfo info(databaseFile);
    return freeDatedName(info.absolutePath(), info.fileName() + QStringLiteral(".v%1-").arg(version),
                         QStringLiteral(".bak"));
}

bool upgradeDatabase(sqlite3* h, int from, const QString& safetyCopy, std::span<const cs::schema::Change> changes)
{
    if (!h)
        throw cs::db::DbError(QStringLiteral("数据库未连接。"));
    const QString databaseFile = QString::fromUtf8(sqlite3_db_filename(h, "main"));
    // Waits for another program's lock like every save, then holds every other writer off until
    // the upgrade has landed or rolled back.
    run(h, "BEGIN IMMEDIATE");
    bool copied = false;
    bool replacedEarlier = false;
    try {
        // Two programs started on an old file both find it old; the one that waited for the lock
        // finds it as the other left it, and replaying the changes would fail or repeat them.
        const int now = schemaVersion(h);
        if (now > cs::schema::kVersion)
            throw cs::db::DbError(QStringLiteral("另一个程序已把它升级为第%1版，比本程序（第%2版）新，本程序不能使用它。")
                                      .arg(now)
                                      .arg(cs::schema::kVersion));
        if (now == cs::schema::kVersion) {
            run(h, "ROLLBACK");
            return false;
        }
        from = std::max(from, now);
        if (!safetyCopy.isEmpty()) {
            // Under the lock no other program is in the middle of its own upgrade: a part copy
            // now is what a stopped one left.
            removeStoppedSafetyCopies(databaseFile);
            // Written beside its name first: a copy cut short never looks like a good one. SQLite
            // copies nothing from a connection in a write transaction, so a second one reads the
            // file; the lock held here keeps every other writer out meanwhile.
            const QString part = safetyCopy + QStringLiteral(".part");
            RawDb source(databaseFile, SQLITE_OPEN_READONLY);
            const bool written = !failsForTest(UpgradeStep::SafetyCopy) && copyDatabase(source.h, part)
                && isWhole(part, Check::Pages);
            if (written) {
                reachedForTest(SafetyCopyPoint::Written);
                // Recorded before it takes its name (a rename keeps the file's device, inode, size
                // and time): a start stopped from here on leaves either the part, which the next
                // one removes, or a whole copy the next one knows for its own.
                const QString name = QFileInfo(safetyCopy).fileName();
                CopyRecord record = readCopyRecord(databaseFile);
                record.insert(name, identityOf(part));
                writeCopyRecord(databaseFile, record, name);
                reachedForTest(SafetyCopyPoint::Recorded);
            }
            copied = written && renameNoReplace(part, safetyCopy);
            QFile::remove(part);
            if (!copied)
                throw cs::db::DbError(QStringLiteral("不能在数据库所在的文件夹中保存升级前的副本“%1”。")
                                          .arg(QDir::toNativeSeparators(safetyCopy)));
            replacedEarlier = removeEarlierSafetyCopies(databaseFile, from, safetyCopy);
        }
        if (upgradeRunningForTest)
            upgradeRunningForTest();
        const std::optional<std::vector<Object>> before = objectsOf(h);
        const std::optional<Sorted> sorted = sortedObjectsOf(h);
        if (!before || !sorted)
            throw cs::db::DbError(cs::db::DbFault::Other, cs::db::DbAction::Read, QString::fromUtf8(sqlite3_errmsg(h)));
        QSet<QString> viewsRead;
        for (const Object& o : sorted->users)
            if (o.type == QLatin1String("view") && viewReads(h, o.name))
                viewsRead.insert(o.name);
        try {
            for (const cs::schema::Change& c : changes)
                if (c.version > from)
                    run(h, c.sql);
        } catch (const cs::db::DbError& e) {
            throwWhatBlocked(e.text(), *before, sorted->users);
            throw;
        }
        keepUsersObjects(h, sorted->users, viewsRead);
        run(h, QStringLiteral("PRAGMA main.user_version = %1").arg(cs::schema::kVersion));
        if (failsForTest(UpgradeStep::Changes))
            throw cs::db::DbError(QStringLiteral("upgrade stopped for a test"));
        // Only this system's objects are compared: the user's own stay as they are.
        const std::optional<Sorted> after = sortedObjectsOf(h);
        if (!after || after->system != expectedSchema()) {
            const QString which = after ? differenceFrom(after->system, expectedSchema()) : QString();
            throw which.isEmpty() ? cs::db::DbError(QStringLiteral("升级后的数据库结构与本程序的不符。")) : notAsDefined(which);
        }
        if (failsForTest(UpgradeStep::Commit))
            throw cs::db::DbError(QStringLiteral("commit refused for a test"));
        // Still under the lock, so no other program's copy in the making is taken for one left.
        if (!safetyCopy.isEmpty())
            removeStoppedSafetyCopies(databaseFile);
        run(h, "COMMIT");
        return true;
    } catch (...) {
        if (!safetyCopy.isEmpty()) {
            removeStoppedSafetyCopies(databaseFile);
            // The file is as it was: a copy of it would only be in the clerk's way, unless it
            // stands for the earlier ones it replaced. The record keeps only what is left, and is
            // written while the lock still keeps every other start's record out of the way.
            if (copied && !replacedEarlier)
                QFile::remove(safetyCopy);
            writeCopyRecord(databaseFile, readCopyRecord(databaseFile));
        }
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace cs::frame

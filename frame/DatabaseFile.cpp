#include "frame/DatabaseFile.h"
#include "platform/db/Clock.h"
#include "platform/db/Database.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlDriver>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace cs::frame {

RawDb::RawDb(const QString& path, int flags)
{
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, flags, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(h);
        h = nullptr;
        return;
    }
    sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(h, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

RawDb::~RawDb() { sqlite3_close_v2(h); }

QString RawDb::text(const char* sql) const
{
    sqlite3_stmt* st = nullptr;
    QString out;
    if (h && sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

sqlite3* connectedHandle()
{
    if (!cs::db::isOpen())
        return nullptr;
    const QVariant v = cs::db::database().driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(v.constData());
    return nullptr;
}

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

bool isWhole(const QString& path, Check check)
{
    RawDb db(path, SQLITE_OPEN_READONLY);
    const char* sql = check == Check::Full ? "PRAGMA integrity_check" : "PRAGMA quick_check";
    return db.h && db.text(sql) == QLatin1String("ok");
}

namespace {

// The schema of a database: every table, view, index and trigger by kind and name, with its SQL
// (blanks folded, so only a change of meaning counts). Left out are only what SQLite makes by
// itself: its counter and statistics tables and the indexes behind UNIQUE and PRIMARY KEY
// (which have no SQL). Anything else counts whatever its name: a file can carry a trigger named
// like SQLite's own. Only the main schema: the connection's private TEMP objects are not the
// file's. Null when the schema cannot be read.
using Schema = QMap<QString, QString>;
std::optional<Schema> schemaOf(sqlite3* h)
{
    sqlite3_stmt* st = nullptr;
    if (!h || sqlite3_prepare_v2(h,
                                 "SELECT type, name, sql FROM main.sqlite_master "
                                 "WHERE NOT (type = 'table' AND (lower(name) = 'sqlite_sequence' "
                                 "                               OR name LIKE 'sqlite\\_stat%' ESCAPE '\\')) "
                                 "  AND NOT (type = 'index' AND sql IS NULL)",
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

// A digest of a schema, to recognise one that the program no longer carries as SQL.
QByteArray fingerprint(const Schema& s)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (auto it = s.begin(); it != s.end(); ++it)
        hash.addData((it.key() + QLatin1Char('\n') + it.value() + QLatin1Char('\n')).toUtf8());
    return hash.result().toHex();
}

// The schema of the databases supplied before the version was recorded.
constexpr const char* kVersion1Fingerprint = "d1f6f00878aba0a4f8324a73272cd2a5c363d6f0c16eeee396d93ad109c1c7da";

QByteArray native(const QString& path) { return QFile::encodeName(path); }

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

bool failsForTest(UpgradeStep step) { return upgradeFailStepForTest == step; }

} // namespace

bool schemaMatches(sqlite3* h)
{
    const std::optional<Schema> s = schemaOf(h);
    return s && !expectedSchema().isEmpty() && *s == expectedSchema();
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

bool backupConnectedDatabase(const QString& target) { return copyDatabase(connectedHandle(), target); }

int schemaVersion(sqlite3* h)
{
    sqlite3_stmt* st = nullptr;
    int recorded = -1;
    if (h && sqlite3_prepare_v2(h, "PRAGMA main.user_version", -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        recorded = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    if (recorded != 0)
        return recorded < 0 ? 0 : recorded;
    const std::optional<Schema> s = schemaOf(h);
    if (!s)
        return 0;
    if (fingerprint(*s) == kVersion1Fingerprint)
        return 1;
    if (*s == expectedSchema())
        return cs::schema::kVersion;
    return 0;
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

QString safetyCopyName(const QString& databaseFile, int version)
{
    const QFileInfo info(databaseFile);
    return freeDatedName(info.absolutePath(), info.fileName() + QStringLiteral(".v%1-").arg(version),
                         QStringLiteral(".bak"));
}

void upgradeDatabase(sqlite3* h, int from, const QString& safetyCopy, std::span<const cs::schema::Change> changes)
{
    if (!h)
        throw cs::db::DbError(QStringLiteral("数据库未连接。"));
    // Waits for another program's lock like every save, then holds every other writer off until
    // the upgrade has landed or rolled back.
    run(h, "BEGIN IMMEDIATE");
    bool copied = false;
    try {
        if (!safetyCopy.isEmpty()) {
            // Written beside its name first: a copy cut short never looks like a good one. SQLite
            // copies nothing from a connection in a write transaction, so a second one reads the
            // file; the lock held here keeps every other writer out meanwhile.
            const QString part = safetyCopy + QStringLiteral(".part");
            RawDb source(QString::fromUtf8(sqlite3_db_filename(h, "main")), SQLITE_OPEN_READONLY);
            copied = !failsForTest(UpgradeStep::SafetyCopy) && copyDatabase(source.h, part)
                && isWhole(part, Check::Pages) && renameNoReplace(part, safetyCopy);
            QFile::remove(part);
            if (!copied)
                throw cs::db::DbError(QStringLiteral("不能在数据库所在的文件夹中保存升级前的副本“%1”。")
                                          .arg(QDir::toNativeSeparators(safetyCopy)));
        }
        if (upgradeRunningForTest)
            upgradeRunningForTest();
        for (const cs::schema::Change& c : changes)
            if (c.version > from)
                run(h, c.sql);
        run(h, QStringLiteral("PRAGMA main.user_version = %1").arg(cs::schema::kVersion).toUtf8().constData());
        if (failsForTest(UpgradeStep::Changes))
            throw cs::db::DbError(QStringLiteral("upgrade stopped for a test"));
        if (!schemaMatches(h))
            throw cs::db::DbError(QStringLiteral("升级后的数据库结构与本程序的不符。"));
        if (failsForTest(UpgradeStep::Commit))
            throw cs::db::DbError(QStringLiteral("commit refused for a test"));
        run(h, "COMMIT");
    } catch (...) {
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        // The file is as it was: a copy of it would only be in the clerk's way.
        if (copied)
            QFile::remove(safetyCopy);
        throw;
    }
}

} // namespace cs::frame

#include "platform/db/Database.h"
#include "platform/db/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/InUse.h"
#include "platform/db/PlannerStatistics.h"
#include "platform/format/NumberFormat.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDriver>
#include <QSqlError>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlResult>
#include <algorithm>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <vector>
#include <unistd.h>
#include <fcntl.h>

namespace cs::db {

// ---------------------------------------------------------------- errors

DbError::DbError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}

DbError::DbError(DbFault fault, DbAction action, const QString& engineText, const QString& subject)
    : std::runtime_error(engineText.toStdString()), m_text(engineText), m_subject(subject), m_fault(fault),
      m_action(action)
{
}

DbFault classifyFault(int code, const QString& text)
{
    switch (code) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY: return DbFault::Unique;
    case SQLITE_CONSTRAINT_NOTNULL: return DbFault::NotNull;
    // SQLite's word for a file renamed or removed under the connection is a kind of read-only:
    // the file can be written, only not by a program that has lost it.
    case SQLITE_READONLY_DBMOVED: return DbFault::Replaced;
    default: break;
    }
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return DbFault::Busy;
    case SQLITE_READONLY: return DbFault::ReadOnly;
    case SQLITE_FULL: return DbFault::DiskFull;
    case SQLITE_CONSTRAINT: return DbFault::Rule;
    case SQLITE_CORRUPT: return DbFault::Corrupt;
    case SQLITE_NOTADB: return DbFault::NotADatabase;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR: return DbFault::CantOpen;
    default: break;
    }
    // The code is lost on some paths of the driver: the engine's words still tell.
    const QString t = text.toLower();
    if (t.contains("database is locked") || t.contains("database table is locked"))
        return DbFault::Busy;
    if (t.contains("readonly database") || t.contains("read-only"))
        return DbFault::ReadOnly;
    if (t.contains("disk is full"))
        return DbFault::DiskFull;
    if (t.contains("unique constraint failed"))
        return DbFault::Unique;
    if (t.contains("not null constraint failed"))
        return DbFault::NotNull;
    if (t.contains("constraint failed"))
        return DbFault::Rule;
    if (t.contains("malformed"))
        return DbFault::Corrupt;
    if (t.contains("not a database"))
        return DbFault::NotADatabase;
    if (t.contains("unable to open database file") || t.contains("disk i/o error"))
        return DbFault::CantOpen;
    return DbFault::Other;
}

QString DbError::message() const
{
    if (m_fault == DbFault::Message)
        return m_text;
    QString why;
    switch (m_fault) {
    case DbFault::Busy: why = QStringLiteral("数据库正被其他程序使用，请稍后再试。"); break;
    case DbFault::ReadOnly: why = QStringLiteral("数据库文件是只读的（文件或它所在的文件夹不允许写入），不能保存修改。"); break;
    case DbFault::DiskFull:
        // A read fills the disk only with its own temporary rows (a sort, a list's paging copy).
        why = m_action == DbAction::Read
            ? QStringLiteral("磁盘空间已满，放不下读取时需要的临时数据。")
            : QStringLiteral("磁盘空间已满。");
        break;
    case DbFault::Unique: why = QStringLiteral("已有相同的记录，这个值不能重复。"); break;
    case DbFault::NotNull: why = QStringLiteral("有必须填写的内容没有填写。"); break;
    case DbFault::Rule: why = QStringLiteral("输入的内容超出了允许的长度，或不是这一栏要求的类型。"); break;
    case DbFault::Corrupt: why = QStringLiteral("数据库文件已损坏。"); break;
    case DbFault::NotADatabase: why = QStringLiteral("这个文件不是数据库文件。"); break;
    case DbFault::CantOpen: why = QStringLiteral("无法读写数据库文件。"); break;
    case DbFault::Replaced: why = QStringLiteral("数据库文件已被恢复或替换，请重新启动程序。"); break;
    default: why = QStringLiteral("数据库出错。"); break;
    }
    switch (m_action) {
    case DbAction::Open:
        return QStringLiteral("无法打开数据库文件“%1”：%2").arg(QDir::toNativeSeparators(m_subject), why);
    case DbAction::Read:
        // Nothing was being saved: the list or total stops where it is.
        return QStringLiteral("读取数据失败：%1\n没能继续读取，数据没有任何改动。").arg(why);
    case DbAction::Write:
        return QStringLiteral("保存失败：%1\n数据没有保存。").arg(why);
    case DbAction::Commit:
        return QStringLiteral("保存失败：%1\n这次的修改已全部撤消，数据没有保存。").arg(why);
    case DbAction::Prepare:
        return QStringLiteral("窗口没有打开：%1\n数据没有任何改动。").arg(why);
    }
    return why;
}

DbError DbError::as(DbAction action) const
{
    if (m_fault == DbFault::Message)
        return *this;
    return DbError(m_fault, action, m_text, m_subject);
}

// ---------------------------------------------------------------- settings

QString Settings::defaultFile()
{
    const QByteArray env = qgetenv("CHENGSUI_SETTINGS");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QDir(QCoreApplication::applicationDirPath()).filePath("Chengsui.ini");
}

Settings Settings::load()
{
    Settings s;
    s.settingsFile = defaultFile();
    const QString appDir = QCoreApplication::applicationDirPath();
    s.databasePath = QDir(appDir).filePath("Chengsui.db");
    // Only a regular file is read: a FIFO or a device named as the settings would block or
    // flood the start; anything else means the defaults, as a missing file does.
    if (QFileInfo(s.settingsFile).isFile()) {
        QSettings ini(s.settingsFile, QSettings::IniFormat);
        const QString path = ini.value(QStringLiteral("Database/") + kAlias).toString();
        if (!path.isEmpty())
            s.databasePath = QDir::isAbsolutePath(path) ? path : QDir(appDir).filePath(path);
        s.userName = ini.value("Database/UserName").toString();
        s.password = ini.value("Database/Password").toString();
        s.newsUrl = ini.value("Web/News").toString();
        s.viewerUrl = ini.value("Web/Viewer").toString();
    }
    return s;
}

// ---------------------------------------------------------------- SQL functions

namespace {

QDate argDate(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return {};
    const auto* txt = reinterpret_cast<const char*>(sqlite3_value_text(v));
    if (!txt)
        return {};
    const QString s = QString::fromUtf8(txt).left(10);
    return QDate::fromString(s, Qt::ISODate);
}

void resultDatePart(sqlite3_context* ctx, sqlite3_value* v, int (*part)(const QDate&))
{
    const QDate d = argDate(v);
    if (!d.isValid())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int(ctx, part(d));
}

void fnYear(sqlite3_context* c, int, sqlite3_value** a)
{
    resultDatePart(c, a[0], [](const QDate& d) { return d.year(); });
}
void fnMonth(sqlite3_context* c, int, sqlite3_value** a)
{
    resultDatePart(c, a[0], [](const QDate& d) { return d.month(); });
}
void fnDay(sqlite3_context* c, int, sqlite3_value** a)
{
    resultDatePart(c, a[0], [](const QDate& d) { return d.day(); });
}

} // namespace

// Week of the year with Sunday as first day and week 1 holding 1 January.
int sundayWeekOfYear(const QDate& d)
{
    const int jan1Dow = QDate(d.year(), 1, 1).dayOfWeek() % 7; // Sunday = 0
    return (d.dayOfYear() - 1 + jan1Dow) / 7 + 1;
}

namespace {

void fnDatePart(sqlite3_context* c, int, sqlite3_value** a)
{
    const auto* iv = reinterpret_cast<const char*>(sqlite3_value_text(a[0]));
    const QDate d = argDate(a[1]);
    if (!iv || !d.isValid()) {
        sqlite3_result_null(c);
        return;
    }
    const QString interval = QString::fromUtf8(iv).toLower();
    int r = 0;
    if (interval == "yyyy") r = d.year();
    else if (interval == "q") r = (d.month() - 1) / 3 + 1;
    else if (interval == "m") r = d.month();
    else if (interval == "d") r = d.day();
    else if (interval == "y") r = d.dayOfYear();
    else if (interval == "w") r = d.dayOfWeek() % 7 + 1; // Sunday = 1
    else if (interval == "ww") r = sundayWeekOfYear(d);
    else {
        sqlite3_result_error(c, "DatePart: unknown interval", -1);
        return;
    }
    sqlite3_result_int(c, r);
}

void fnLeft(sqlite3_context* c, int, sqlite3_value** a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL) {
        sqlite3_result_null(c);
        return;
    }
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(a[0])));
    const int n = qMax(0, sqlite3_value_int(a[1]));
    const QByteArray out = s.left(n).toUtf8();
    sqlite3_result_text(c, out.constData(), out.size(), SQLITE_TRANSIENT);
}

// Access's Date(): the local date, from the program's clock.
void fnDate0(sqlite3_context* c, int, sqlite3_value**)
{
    const QByteArray out = Clock::today().toString(Qt::ISODate).toUtf8();
    sqlite3_result_text(c, out.constData(), out.size(), SQLITE_TRANSIENT);
}

// Format(date, pattern) for the date patterns the statements use: yyyy, mm, m, dd, d.
void fnFormat(sqlite3_context* c, int, sqlite3_value** a)
{
    const QDate d = argDate(a[0]);
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(a[1]));
    if (!d.isValid() || !p) {
        sqlite3_result_null(c);
        return;
    }
    QString pat = QString::fromUtf8(p);
    QString out;
    for (int i = 0; i < pat.size();) {
        auto run = [&](QChar ch) { int n = 0; while (i + n < pat.size() && pat[i + n].toLower() == ch) ++n; return n; };
        const QChar ch = pat[i].toLower();
        if (ch == 'y') {
            const int n = run('y');
            out += n >= 3 ? QString::number(d.year()) : QString::number(d.year() % 100).rightJustified(2, '0');
            i += n;
        } else if (ch == 'm') {
            const int n = run('m');
            out += n >= 2 ? QString::number(d.month()).rightJustified(2, '0') : QString::number(d.month());
            i += n;
        } else if (ch == 'd') {
            const int n = run('d');
            out += n >= 2 ? QString::number(d.day()).rightJustified(2, '0') : QString::number(d.day());
            i += n;
        } else {
            out += pat[i++];
        }
    }
    const QByteArray b = out.toUtf8();
    sqlite3_result_text(c, b.constData(), b.size(), SQLITE_TRANSIENT);
}

// RoundHalfUp(x, digits): the program's own half-up rounding on the decimal value, so that
// a sum of amounts rounded in a statement agrees to the cent with the same sum made in code
// (SQLite's round() works on the binary value: round(2.675, 2) is 2.67). Null or text that is no
// number gives Null; digits default to 0 when Null.
void fnRoundHalfUp(sqlite3_context* c, int argc, sqlite3_value** a)
{
    const int type = sqlite3_value_numeric_type(a[0]);
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
        sqlite3_result_null(c);
        return;
    }
    const int digits = argc > 1 ? sqlite3_value_int(a[1]) : 0;
    sqlite3_result_double(c, cs::fmt::roundHalfUp(sqlite3_value_double(a[0]), digits));
}

struct ExtraFunction {
    QByteArray name;
    int argc;
    SqlFunction fn;
};

// Never freed: the connections keep pointers to the entries as their functions' user data.
std::vector<ExtraFunction*>& extraFunctions()
{
    static std::vector<ExtraFunction*> list;
    return list;
}

void fnExtra(sqlite3_context* c, int argc, sqlite3_value** a)
{
    const auto* f = static_cast<const ExtraFunction*>(sqlite3_user_data(c));
    QVariantList args;
    for (int i = 0; i < argc; ++i) {
        switch (sqlite3_value_type(a[i])) {
        case SQLITE_INTEGER: args << QVariant(qint64(sqlite3_value_int64(a[i]))); break;
        case SQLITE_FLOAT: args << QVariant(sqlite3_value_double(a[i])); break;
        case SQLITE_NULL: args << QVariant(); break;
        default: args << QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(a[i]))));
        }
    }
    const QVariant r = f->fn(args);
    switch (r.typeId()) {
    case QMetaType::UnknownType: sqlite3_result_null(c); break;
    case QMetaType::Double: sqlite3_result_double(c, r.toDouble()); break;
    case QMetaType::Int:
    case QMetaType::LongLong: sqlite3_result_int64(c, r.toLongLong()); break;
    default: {
        const QByteArray out = r.toString().toUtf8();
        sqlite3_result_text(c, out.constData(), out.size(), SQLITE_TRANSIENT);
    }
    }
}

void registerExtra(sqlite3* h, ExtraFunction* f)
{
    sqlite3_create_function(h, f->name.constData(), f->argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC, f, fnExtra, nullptr,
                            nullptr);
}

} // namespace

void addSqlFunction(const char* name, int argc, SqlFunction fn)
{
    for (const ExtraFunction* f : extraFunctions())
        if (f->argc == argc && qstricmp(f->name.constData(), name) == 0)
            return;
    auto* f = new ExtraFunction{QByteArray(name), argc, std::move(fn)};
    extraFunctions().push_back(f);
    // Every connection already open gets it too: one opened before the first use of a function
    // (a second program's, in the same process) would otherwise not know it.
    for (const QString& name : QSqlDatabase::connectionNames()) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen() && db.driverName() == QLatin1String("QSQLITE"))
            if (sqlite3* h = handleOf(db))
                registerExtra(h, f);
    }
}

DbError engineError(const QSqlDatabase& db, const QSqlError& error, DbAction action, const QString& subject)
{
    // The driver reports SQLite's plain code; the handle still holds the extended one of the same
    // failure (it tells a unique key from a CHECK rule). Without a code the engine's words decide.
    const int native = error.nativeErrorCode().toInt();
    int code = native;
    if (sqlite3* h = native && db.isValid() && db.isOpen() ? handleOf(db) : nullptr) {
        const int extended = sqlite3_extended_errcode(h);
        if ((extended & 0xff) == (native & 0xff))
            code = extended;
    }
    const QString text = error.text().trimmed();
    return DbError(classifyFault(code, text), action, text, subject);
}

void registerFunctions(const QSqlDatabase& db)
{
    sqlite3* h = handleOf(db);
    if (!h)
        throw DbError(QStringLiteral("数据库驱动不是 SQLite。"));
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(h, "Year", 1, flags, nullptr, fnYear, nullptr, nullptr);
    sqlite3_create_function(h, "Month", 1, flags, nullptr, fnMonth, nullptr, nullptr);
    sqlite3_create_function(h, "Day", 1, flags, nullptr, fnDay, nullptr, nullptr);
    sqlite3_create_function(h, "DatePart", 2, flags, nullptr, fnDatePart, nullptr, nullptr);
    // LEFT is a keyword of SQLite: statements call it as "Left"(s, n), or use substr.
    sqlite3_create_function(h, "Left", 2, flags, nullptr, fnLeft, nullptr, nullptr);
    sqlite3_create_function(h, "Format", 2, flags, nullptr, fnFormat, nullptr, nullptr);
    sqlite3_create_function(h, "RoundHalfUp", 1, flags, nullptr, fnRoundHalfUp, nullptr, nullptr);
    sqlite3_create_function(h, "RoundHalfUp", 2, flags, nullptr, fnRoundHalfUp, nullptr, nullptr);
    // Only the no-argument form is replaced: date('now', ...) and date(x) stay SQLite's own.
    sqlite3_create_function(h, "Date", 0, SQLITE_UTF8, nullptr, fnDate0, nullptr, nullptr);
    for (ExtraFunction* f : extraFunctions())
        registerExtra(h, f);
}

void executeScript(const QSqlDatabase& db, const QString& sql)
{
    sqlite3* h = handleOf(db);
    if (!h)
        throw DbError(QStringLiteral("数据库未连接。"));
    char* err = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_exec(h, utf8.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString text = QString::fromUtf8(err ? err : "unknown error");
        sqlite3_free(err);
        throw DbError(classifyFault(sqlite3_extended_errcode(h), text), DbAction::Write, text);
    }
}

void applySchemaFolder(const QSqlDatabase& db, const QString& folder)
{
    QDir dir(folder);
    const QStringList files = dir.entryList({"*.sql"}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        throw DbError(QStringLiteral("没有找到数据库结构文件：") + folder);
    for (const QString& f : files) {
        QFile file(dir.filePath(f));
        if (!file.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("无法读取：") + file.fileName());
        try {
            executeScript(db, QString::fromUtf8(file.readAll()));
        } catch (const DbError& e) {
            throw DbError(e.fault(), e.action(), f + ": " + e.text());
        }
    }
}

// ---------------------------------------------------------------- connection

namespace {

QString& currentName()
{
    static QString name = QString::fromLatin1(kDatabaseName);
    return name;
}

QSqlDatabase connectionNamed(const QString& name)
{
    return QSqlDatabase::database(name.isEmpty() ? currentName() : name, false);
}

bool openedReadOnly(const QSqlDatabase& db)
{
    return db.isValid() && db.connectOptions().contains(QLatin1String("QSQLITE_OPEN_READONLY"));
}

// How long a program opening the file waits for another program's restore of it.
constexpr int kRestoreWaitMs = 5000;
constexpr int kCacheKb = 320 * 1024;       // the database file's pages
constexpr int kTempCacheKb = 64 * 1024;    // the connection's temporary tables
constexpr int kTempPageBytes = 64 * 1024;  // the largest SQLite allows

// Tries the lock again after a millisecond, until ms have passed since the first refusal. One
// thread waits on one lock at a time, so the start of the present wait is the thread's own.
int retryEachMillisecond(void* ms, int count)
{
    thread_local QElapsedTimer waited;
    if (count == 0)
        waited.start();
    if (waited.elapsed() >= reinterpret_cast<intptr_t>(ms))
        return 0;
    QThread::usleep(1000);
    return 1;
}

} // namespace

// The wait each connection was given last.
static QHash<sqlite3*, int>& waits()
{
    static QHash<sqlite3*, int> ms;
    return ms;
}

void waitForOtherPrograms(sqlite3* h, int ms)
{
    if (!h)
        return;
    if (ms <= 0)
        sqlite3_busy_timeout(h, 0);
    else
        sqlite3_busy_handler(h, &retryEachMillisecond, reinterpret_cast<void*>(intptr_t(ms)));
    waits().insert(h, std::max(ms, 0));
}

int waitsForOtherPrograms(sqlite3* h) { return waits().value(h); }

namespace {

QSqlDatabase openSqlite(const QString& path, const QString& name, bool readOnly)
{
    if (QSqlDatabase::contains(name))
        closeConnection(name);
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
    db.setDatabaseName(path);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs);
    if (readOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
    if (!db.open()) {
        const DbError err = engineError(db, db.lastError(), DbAction::Open, path);
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw err;
    }
    waitForOtherPrograms(handleOf(db));
    QSqlQuery q(db);
    q.exec("PRAGMA foreign_keys = OFF");
    registerFunctions(db);
    return db;
}

// The program's caches on a connection. Setting them reads the schema, so it takes the file's
// read lock: run while the connection holds it already, they neither wait for another program nor
// fail for one and leave SQLite's defaults in place all day. Throws DbError.
void useProgramsCaches(const QSqlDatabase& db)
{
    // Windows over a large database read the same tables and indexes again and again (a page,
    // its totals, the next page); SQLite's default 2 MB cache would read them from the file each
    // time. The cache takes memory only as pages are read, up to its bound. On a file of a
    // million contracts the indexes a list of every contract line seeks into at random, one
    // contract after another, are 230 MB (with a 64 MB bound that list took twice as long, as
    // every seek went to the file), and the three the remainders' totals by product read are
    // 254 MB: under a 256 MB bound, less the cache's own bookkeeping, each turn to that page read
    // all of them from the file again and took 12-16% longer than under 320 MB; 512 MB bought no
    // more. The temporary tables get 64 MB: the full copy a long list is read from (a filter, a
    // print) is written and read again there, not spilled to a file.
    // A larger copy (every line of a million contracts is near 400 MB) spills a page at a time,
    // and is freed a page at a time when its window closes: in 64 KB pages, not the default 4 KB,
    // that is a sixteenth of the calls to the file, and there the remainder list's first filter
    // took a quarter less time, and closing it half. The size holds only if set before the first
    // temporary object is made.
    const QString pragmas[] = {
        QStringLiteral("PRAGMA cache_size = -%1").arg(kCacheKb),
        QStringLiteral("PRAGMA temp.page_size = %1").arg(kTempPageBytes),
        QStringLiteral("PRAGMA temp.cache_size = -%1").arg(kTempCacheKb),
    };
    QSqlQuery q(db);
    for (const QString& pragma : pragmas)
        if (!q.exec(pragma))
            throw engineError(db, q.lastError(), DbAction::Open, db.databaseName());
}

bool writableByUs(const QString& path)
{
    // The effective identity decides what SQLite may do with the file.
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

} // namespace

FileAccess fileAccess(const QString& path)
{
    if (!writableByUs(path))
        return FileAccess::ReadOnlyFile;
    if (!writableByUs(QFileInfo(path).absolutePath()))
        return FileAccess::ReadOnlyFolder;
    return FileAccess::Writable;
}

namespace {

// The file change counter of the database's header (its bytes 24-27), read through the file the
// connection holds open. SQLite adds one to it at every commit that writes the file, whoever
// commits; a file copied over the database in place (cp keeps the file, and no lock of SQLite's
// stops it) takes it back to the copy's. A copy written back through SQLite's own backup (sqlite3's
// .restore) is committed as any save is, and moves it on. One read of four bytes, whatever the size
// of the file.
std::optional<quint32> changeCounterOf(sqlite3* h)
{
    sqlite3_file* file = nullptr;
    if (!h || sqlite3_file_control(h, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods)
        return std::nullopt;
    unsigned char b[4] = {};
    if (file->pMethods->xRead(file, b, 4, 24) != SQLITE_OK)
        return std::nullopt;
    return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
}

// The highest automatic number each table has given (SQLite's sqlite_sequence), read while the
// connection holds the file's lock; none when the file keeps no such numbers. One row for each
// table with automatic numbers, whatever the size of the data.
using Sequences = QHash<QByteArray, qint64>;
std::optional<Sequences> sequencesOf(sqlite3* h)
{
    sqlite3_stmt* st = nullptr;
    if (!h || sqlite3_prepare_v2(h, "SELECT name, seq FROM main.sqlite_sequence", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return std::nullopt;
    }
    Sequences out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        out.insert(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0)),
                   sqlite3_column_int64(st, 1));
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return out;
}

bool tableExists(sqlite3* h, const QByteArray& name)
{
    sqlite3_stmt* st = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(h, "SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = ?1", -1, &st, nullptr)
        == SQLITE_OK) {
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        found = sqlite3_step(st) == SQLITE_ROW;
    }
    sqlite3_finalize(st);
    return found;
}

// Whether an automatic number went back from what the connection saw: the file is a copy made
// before rows were added. Nothing else lowers one: a delete leaves it, another program's save only
// raises it, VACUUM keeps it. A table that has gone altogether (one of the user's own, dropped)
// does not count.
bool sequencesWentBack(sqlite3* h, const Sequences& seen, const Sequences& now)
{
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        const auto found = now.constFind(it.key());
        if (found != now.cend() ? *found < it.value() : it.value() > 0 && tableExists(h, it.key()))
            return true;
    }
    return false;
}

// What each open connection last saw of its file while it held the file's lock: only committed
// states of the file, which no commit of any program takes back. Kept with the file's name, so a
// handle that comes again at the same address for another file starts afresh.
struct FileSeen {
    QByteArray file;
    std::optional<quint32> counter;
    std::optional<Sequences> sequences;
    bool replaced = false;  // found written over: nothing more is read or saved through it
};
QHash<sqlite3*, FileSeen>& filesSeen()
{
    static QHash<sqlite3*, FileSeen> seen;
    return seen;
}

QByteArray fileOf(sqlite3* h)
{
    const char* name = sqlite3_db_filename(h, "main");
    return name ? QByteArray(name) : QByteArray();
}

// The connection's entry for the file it has open now.
FileSeen& seenBy(sqlite3* h)
{
    FileSeen& seen = filesSeen()[h];
    if (seen.file != fileOf(h))
        seen = FileSeen{fileOf(h)};
    return seen;
}

// Called while the connection holds at least the file's shared lock.
void noteCounter(sqlite3* h)
{
    if (const std::optional<quint32> now = changeCounterOf(h))
        seenBy(h).counter = now;
}

// What the connection knows of its file from its open on, read under the open's read lock.
void startSeeing(sqlite3* h)
{
    filesSeen().insert(h, FileSeen{fileOf(h)});
    noteCounter(h);
    seenBy(h).sequences = sequencesOf(h);
}

// The state this connection's own commit left, read under a read lock of its own: a copy of the
// file as it was before this save, written back over it, is then an earlier state too. When
// another program holds the file just now, the state noted at the save's start stands.
void noteCounterAfterCommit(sqlite3* h)
{
    if (!h || !sqlite3_get_autocommit(h) || sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return;
    if (sqlite3_exec(h, "SELECT 1 FROM main.sqlite_master LIMIT 1", nullptr, nullptr, nullptr) == SQLITE_OK)
        noteCounter(h);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

// Whether the file under the connection went back to an earlier state than the one it last saw
// under its lock: a copy was written over it. Counted modulo 2^32, as SQLite counts. Once the
// connection has found its file written over, it stays so.
bool wentBack(sqlite3* h)
{
    const auto seen = filesSeen().constFind(h);
    if (seen == filesSeen().cend() || seen->file != fileOf(h))
        return false;
    if (seen->replaced)
        return true;
    const std::optional<quint32> now = seen->counter ? changeCounterOf(h) : std::nullopt;
    return now && qint32(*now - *seen->counter) < 0;
}

// At the start of a save, under the write lock: whether the file went back since the connection
// last looked, by its change counter or by its automatic numbers (a copy put back through SQLite's
// backup moves the counter on, but takes the numbers back when rows were added since it was made).
// Then the connection says so from here on, reads included; otherwise what it finds is noted.
bool wentBackUnderLock(sqlite3* h)
{
    const std::optional<Sequences> now = sequencesOf(h);
    FileSeen& seen = seenBy(h);
    if (wentBack(h) || (now && seen.sequences && sequencesWentBack(h, *seen.sequences, *now))) {
        seen.replaced = true;
        return true;
    }
    noteCounter(h);
    if (now)
        seenBy(h).sequences = now;
    return false;
}

// After the connection's own commit: the automatic numbers it read under its write lock just before
// are the file's now.
void noteSequencesCommitted(sqlite3* h, std::optional<Sequences> committed)
{
    if (committed)
        seenBy(h).sequences = std::move(committed);
}

} // namespace

QSqlDatabase openConnection(const QString& path, const QString& connectionName)
{
    if (!QFileInfo(path).isFile())
        throw DbError(QStringLiteral("数据库文件不存在：%1").arg(path));
    // The lock comes before the file: a restore that holds it has the file to itself until it
    // has put the new one in place, and this connection then opens the new one.
    if (QSqlDatabase::contains(connectionName))
        closeConnection(connectionName);
    if (shareInUse(connectionName, path, kRestoreWaitMs) == ShareEnd::Restoring)
        throw DbError(QStringLiteral("另一个程序正在恢复数据库文件“%1”，请等恢复完成后再试。").arg(QDir::toNativeSeparators(path)));
    QSqlDatabase db;
    try {
        db = openSqlite(path, connectionName, fileAccess(path) != FileAccess::Writable);
    } catch (const DbError&) {
        releaseInUse(connectionName);
        throw;
    }
    // Everything the open reads and sets up is one read transaction: its first read waits for
    // another program's lock (once, for as long as any statement waits) and holds the file's read
    // lock from then on, so nothing after it waits again, nor fails for another program and
    // leaves the connection without its caches or its private tables. A file that is not SQLite
    // opens lazily: that first read makes it fail here, not at the first window.
    sqlite3* h = handleOf(db);
    QSqlQuery q(db);
    std::optional<DbError> failed;
    if (sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(h));
        failed = DbError(classifyFault(sqlite3_extended_errcode(h), text), DbAction::Open, text, path);
    } else if (!q.exec("SELECT count(*) FROM sqlite_master")) {
        failed = engineError(db, q.lastError(), DbAction::Open, path);
    } else {
        q.finish();
        startSeeing(h);
        try {
            useProgramsCaches(db);
            makePrivateWorkTables(db);
        } catch (const DbError& e) {
            failed = DbError(e.fault(), DbAction::Open, e.text(), path);
        }
    }
    q = QSqlQuery();
    if (!sqlite3_get_autocommit(h) && sqlite3_exec(h, failed ? "ROLLBACK" : "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK
        && !failed) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(h));
        failed = DbError(classifyFault(sqlite3_extended_errcode(h), text), DbAction::Open, text, path);
    }
    if (failed) {
        db = QSqlDatabase();
        closeConnection(connectionName);
        throw *failed;
    }
    return db;
}

QSqlDatabase createDatabaseFile(const QString& path, const QString& connectionName)
{
    QSqlDatabase db = openSqlite(path, connectionName, false);
    filesSeen().remove(handleOf(db));
    try {
        useProgramsCaches(db);
    } catch (const DbError&) {
        db = QSqlDatabase();
        closeConnection(connectionName);
        throw;
    }
    return db;
}

namespace {

// Rows of a statement's first column, as text; none when it fails.
QStringList firstColumnOf(sqlite3* h, const char* sql)
{
    QStringList out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

// Rows read per index when statistics are gathered: a sample, so that a run costs milliseconds
// whatever the size of the file.
constexpr int kAnalysisLimit = 400;

// Every full index of a table gets the mean of their counts of its rows (the first number of
// each statistic); a count that is not a plain number is left out.
constexpr const char* kFullIndexesAgree =
    "WITH c AS (SELECT rowid AS r, tbl, idx, stat, CAST(stat AS INTEGER) AS n FROM main.sqlite_stat1),"
    " s AS (SELECT c.r, c.tbl, c.n, substr(c.stat, length(c.n) + 1) AS rest"
    "  FROM c JOIN pragma_index_list(c.tbl, 'main') AS p ON p.name = c.idx"
    "  WHERE p.partial = 0 AND c.n > 0 AND substr(c.stat, 1, length(c.n)) = CAST(c.n AS TEXT)),"
    " m AS (SELECT tbl, CAST(round(avg(n)) AS INTEGER) AS n FROM s GROUP BY tbl)"
    " UPDATE main.sqlite_stat1"
    " SET stat = (SELECT m.n || s.rest FROM s JOIN m USING (tbl) WHERE s.r = sqlite_stat1.rowid)"
    " WHERE rowid IN (SELECT s.r FROM s JOIN m USING (tbl) WHERE s.n <> m.n)";

// The connections on a file the program has accepted: they keep the statistics as they close.
QSet<QString>& keepingStatistics()
{
    static QSet<QString> names;
    return names;
}

} // namespace

void keepPlannerStatistics(const QString& connectionName)
{
    const QSqlDatabase db = connectionNamed(connectionName);
    sqlite3* h = db.isValid() && db.isOpen() && !openedReadOnly(db) ? handleOf(db) : nullptr;
    if (!h)
        return;
    keepingStatistics().insert(connectionName.isEmpty() ? currentName() : connectionName);
    // Inside a transaction the statistics would hold the caller's write lock longer.
    if (!sqlite3_get_autocommit(h))
        return;
    // Statistics only help: when another program holds the file, they wait for the next time.
    waitForOtherPrograms(h, 0);
    sqlite3_exec(h, QByteArray("PRAGMA analysis_limit = " + QByteArray::number(kAnalysisLimit)).constData(), nullptr,
                 nullptr, nullptr);
    // Tables holding rows whose indexes have no statistics yet: every table of a file that never
    // had any, the tables of an index an upgrade added. PRAGMA optimize alone looks only at the
    // tables this connection has read, so these are gathered here.
    const QStringList tables = firstColumnOf(
        h, !firstColumnOf(h, "SELECT 1 FROM main.sqlite_schema WHERE name = 'sqlite_stat1'").isEmpty()
               ? "SELECT DISTINCT i.tbl_name FROM main.sqlite_schema AS i WHERE i.type = 'index'"
                 " AND NOT EXISTS (SELECT 1 FROM main.sqlite_stat1 AS t WHERE t.idx = i.name)"
               : "SELECT DISTINCT tbl_name FROM main.sqlite_schema WHERE type = 'index'");
    for (const QString& table : tables) {
        const QByteArray name = quotedName(table).toUtf8();
        if (!firstColumnOf(h, QByteArray("SELECT 1 FROM main." + name + " LIMIT 1").constData()).isEmpty())
            sqlite3_exec(h, QByteArray("ANALYZE main." + name).constData(), nullptr, nullptr, nullptr);
    }
    // The tables this connection read that grew past what their statistics say.
    sqlite3_exec(h, "PRAGMA optimize", nullptr, nullptr, nullptr);
    // A sample counts an index's rows from the pages on its way to its first entries, so the
    // indexes of one table disagree on how many rows it has, by half or more. The planner reads
    // whole the index it counts fewest, so it may read a wide index where a narrow one holds the
    // same, or one that sends it to every row where another holds the columns it needs (the
    // receivables' page by customer did so on 100,000 shipments). Every full index of a table
    // holds every row: each gets their mean, and the planner weighs them by their width. A partial
    // index (a user's) keeps its own count; a count the program cannot read is left as it is.
    const int agreed = sqlite3_exec(h, kFullIndexesAgree, nullptr, nullptr, nullptr);
    // The planner reads the statistics with the schema; this reads them again.
    if (agreed == SQLITE_OK && sqlite3_changes(h) > 0)
        sqlite3_exec(h, "ANALYZE main.sqlite_schema", nullptr, nullptr, nullptr);
    waitForOtherPrograms(h);
}

void closeConnection(const QString& connectionName)
{
    if (keepingStatistics().contains(connectionName))
        keepPlannerStatistics(connectionName);
    keepingStatistics().remove(connectionName);
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isValid()) {
            filesSeen().remove(handleOf(db));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connectionName);
    releaseInUse(connectionName);
}

QSqlDatabase database()
{
    QSqlDatabase db = connectionNamed({});
    if (!db.isValid() || !db.isOpen())
        throw DbError(QStringLiteral("数据库未连接。"));
    return db;
}

namespace {
sqlite3* driverHandle(const QSqlDriver* driver)
{
    const QVariant v = driver ? driver->handle() : QVariant();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(v.constData());
    return nullptr;
}
} // namespace

sqlite3* handleOf(const QSqlDatabase& db) { return driverHandle(db.driver()); }

bool isOpen()
{
    return QSqlDatabase::contains(currentName()) && connectionNamed({}).isOpen();
}

QString databaseFile()
{
    return QSqlDatabase::contains(currentName()) ? connectionNamed({}).databaseName() : QString();
}

UseConnection::UseConnection(const QString& connectionName) : m_previous(currentName())
{
    currentName() = connectionName;
}

UseConnection::~UseConnection() { currentName() = m_previous; }

// ---------------------------------------------------------------- private work tables

namespace {

bool isWorkTableName(const QString& name)
{
    return name.startsWith(QLatin1String("Temp_"), Qt::CaseInsensitive)
        || name.startsWith(QLatin1String("Report_"), Qt::CaseInsensitive);
}

// The names a statement's text mentions, lower-cased (a name inside a string literal counts too:
// a needless twin costs nothing).
QSet<QString> namesIn(const QString& sql)
{
    static const QRegularExpression word(QStringLiteral("[\\w$]+"));
    QSet<QString> out;
    for (auto it = word.globalMatch(sql); it.hasNext();)
        out.insert(it.next().captured().toLower());
    return out;
}

// A CREATE statement of the main schema, as SQLite keeps it ("CREATE TABLE", "CREATE VIEW",
// "CREATE [UNIQUE] INDEX" first, without TEMP or IF NOT EXISTS), made to create the same object
// in the temporary schema.
QString inTempSchema(const QString& type, const QString& sql)
{
    static const QRegularExpression table(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression view(QStringLiteral("^\\s*CREATE\\s+VIEW\\s+"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (type == QLatin1String("index"))
        return createIndexIn(QStringLiteral("temp"), sql);
    QString out = sql;
    if (type == QLatin1String("table"))
        out.replace(table, QStringLiteral("CREATE TEMP TABLE "));
    else if (type == QLatin1String("view"))
        out.replace(view, QStringLiteral("CREATE TEMP VIEW "));
    return out;
}

} // namespace

QString createIndexIn(const QString& schema, const QString& sql)
{
    static const QRegularExpression index(QStringLiteral("^\\s*CREATE\\s+(UNIQUE\\s+)?INDEX\\s+"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString out = sql;
    out.replace(index, QStringLiteral("CREATE \\1INDEX %1.").arg(schema));
    return out;
}

void makePrivateWorkTables(const QSqlDatabase& db)
{
    struct Object {
        QString type, name, table, sql;
    };
    auto read = [&](const QString& sql) {
        std::vector<Object> out;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(sql))
            throw engineError(db, q.lastError(), DbAction::Open, db.databaseName());
        while (q.next())
            out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
        return out;
    };
    const std::vector<Object> main = read(QStringLiteral(
        "SELECT type, name, tbl_name, sql FROM main.sqlite_master"
        " WHERE type IN ('table', 'index', 'view') AND sql IS NOT NULL ORDER BY rowid"));
    // Twins made before (the schema has changed since) go first: only twins are dropped, never a
    // list's paging copy.
    const std::vector<Object> made = read(QStringLiteral(
        "SELECT type, name, tbl_name, sql FROM temp.sqlite_master WHERE type IN ('table', 'view')"));

    QSet<QString> twinned;  // lower-cased names of the tables and views that get a twin
    for (const Object& o : main)
        if (o.type == QLatin1String("table") && isWorkTableName(o.name))
            twinned.insert(o.name.toLower());
    // A view reading a twinned table or view, directly or through other views, is twinned too.
    for (bool grew = true; grew;) {
        grew = false;
        for (const Object& o : main)
            if (o.type == QLatin1String("view") && !twinned.contains(o.name.toLower())
                && namesIn(o.sql).intersects(twinned)) {
                twinned.insert(o.name.toLower());
                grew = true;
            }
    }

    QStringList script{QStringLiteral("SAVEPOINT cs_private_work")};
    for (const Object& o : made)
        if (o.type == QLatin1String("view") || isWorkTableName(o.name))
            script << QStringLiteral("DROP %1 IF EXISTS temp.%2").arg(o.type.toUpper(), quotedName(o.name));
    for (const Object& o : main) {
        const bool twin = o.type == QLatin1String("index") ? isWorkTableName(o.table) && twinned.contains(o.table.toLower())
                                                           : twinned.contains(o.name.toLower());
        if (twin)
            script << inTempSchema(o.type, o.sql);
    }
    script << QStringLiteral("RELEASE cs_private_work");
    try {
        executeScript(db, script.join(QStringLiteral(";\n")));
    } catch (const DbError&) {
        if (sqlite3* h = handleOf(db)) {
            sqlite3_exec(h, "ROLLBACK TO cs_private_work", nullptr, nullptr, nullptr);
            sqlite3_exec(h, "RELEASE cs_private_work", nullptr, nullptr, nullptr);
        }
        throw;
    }
}

// ---------------------------------------------------------------- statements

QVariant toBindable(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().isValid() ? QVariant(v.toDate().toString(Qt::ISODate)) : QVariant();
    case QMetaType::QDateTime:
        return v.toDateTime().isValid() ? QVariant(v.toDateTime().date().toString(Qt::ISODate)) : QVariant();
    default:
        return v;
    }
}

QString likeContains(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (QChar ch : text) {
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += ch;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString quotedName(const QString& name) { return '"' + QString(name).replace('"', "\"\"") + '"'; }

ColumnDecl declaredColumn(const QSqlQuery& query, int column)
{
    ColumnDecl out;
    const QSqlResult* result = query.result();
    const QVariant h = result ? result->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
        return out;
    sqlite3_stmt* stmt = *static_cast<sqlite3_stmt* const*>(h.constData());
    if (!stmt || column < 0 || column >= sqlite3_column_count(stmt))
        return out;
    if (const char* declared = sqlite3_column_decltype(stmt, column))
        out.type = QString::fromUtf8(declared);
    const char* db = sqlite3_column_database_name(stmt, column);
    const char* table = sqlite3_column_table_name(stmt, column);
    const char* origin = sqlite3_column_origin_name(stmt, column);
    int autoinc = 0;
    if (db && table && origin
        && sqlite3_table_column_metadata(sqlite3_db_handle(stmt), db, table, origin, nullptr, nullptr,
               nullptr, nullptr, &autoinc) == SQLITE_OK)
        out.autoNumber = autoinc != 0;
    return out;
}

namespace {

// Whether a failed statement was reading or writing, for the user's message.
DbAction actionOf(const QSqlQuery& q, const QString& sql)
{
    const QSqlResult* result = q.result();
    const QVariant h = result ? result->handle() : QVariant();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0)
        if (sqlite3_stmt* stmt = *static_cast<sqlite3_stmt* const*>(h.constData()))
            return sqlite3_stmt_readonly(stmt) ? DbAction::Read : DbAction::Write;
    const QString head = sql.trimmed().section(QRegularExpression("\\W"), 0, 0).toUpper();
    return head == "SELECT" || head == "WITH" || head == "PRAGMA" || head == "VALUES" ? DbAction::Read
                                                                                      : DbAction::Write;
}

DbError statementError(const QSqlQuery& q, const QString& sql, bool withSql)
{
    const DbError e = engineError(database(), q.lastError(), actionOf(q, sql));
    return withSql ? DbError(e.fault(), e.action(), e.text() + "\n" + sql) : e;
}

// Whether the file the connection has open no longer stands under its name (another program
// restored or replaced it, or it was moved away), or a copy was written over it in place. SQLite
// goes on reading the file it holds, rows that are gone, and refuses a write only once it has
// begun; a copy written in place it reads as if another program had saved it. One stat of the
// name and one read of the header.
bool replacedUnder(sqlite3* h)
{
    int moved = 0;
    return h
        && ((sqlite3_file_control(h, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0) || wentBack(h));
}

DbError replacedError(sqlite3* h, DbAction action)
{
    const char* file = sqlite3_db_filename(h, "main");
    return DbError(DbFault::Replaced, action,
                   QStringLiteral("数据库文件：%1").arg(QDir::toNativeSeparators(QString::fromUtf8(file ? file : ""))));
}

// A statement outside a transaction reads the file as it is now: one whose file was replaced is
// refused rather than read. A transaction's statements were checked as it began.
void refuseIfReplaced(const QSqlQuery& q, const QString& sql)
{
    sqlite3* h = driverHandle(q.driver());
    if (h && sqlite3_get_autocommit(h) && replacedUnder(h))
        throw replacedError(h, actionOf(q, sql));
}

} // namespace

Query::Query(const QString& sql, const Params& params) : m_q(database()), m_sql(sql)
{
    if (!m_q.prepare(sql))
        throw statementError(m_q, sql, true);
    refuseIfReplaced(m_q, sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        bind(it.key(), it.value());
}

Query::Query(const QString& sql, const QVariantList& positional) : m_q(database()), m_sql(sql)
{
    if (!m_q.prepare(sql))
        throw statementError(m_q, sql, true);
    refuseIfReplaced(m_q, sql);
    for (int i = 0; i < positional.size(); ++i)
        m_q.bindValue(i, toBindable(positional[i]));
}

Query& Query::bind(const QString& name, const QVariant& value)
{
    m_q.bindValue(name.startsWith(':') ? name : ':' + name, toBindable(value));
    return *this;
}

Query& Query::exec()
{
    m_q.setForwardOnly(true);
    if (!m_q.exec())
        throw statementError(m_q, m_sql, false);
    return *this;
}

int execute(const QString& sql, const Params& params)
{
    Query q(sql, params);
    q.exec();
    return q.numRowsAffected();
}

QVariant scalar(const QString& sql, const Params& params)
{
    Query q(sql, params);
    q.exec();
    return q.next() ? q.value(0) : QVariant();
}

namespace {
// How a value of a read straight from the engine is given: as the engine holds it, null an
// invalid QVariant (scans that judge values), or as a query gives it, null a null text.
enum class ValuesAs { Engine, Query };

void stepRows(const QString& sql, const QVariantList& positional, ValuesAs as,
              const std::function<void(QVariant* values, int count)>& row)
{
    sqlite3* h = handleOf(database());
    if (!h)
        throw DbError(QStringLiteral("数据库未连接。"));
    if (sqlite3_get_autocommit(h) && replacedUnder(h))
        throw replacedError(h, DbAction::Read);
    const auto fail = [h] {
        const QString text = QString::fromUtf8(sqlite3_errmsg(h));
        return DbError(classifyFault(sqlite3_extended_errcode(h), text), DbAction::Read, text);
    };
    sqlite3_stmt* st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int prepared = sqlite3_prepare_v2(h, utf8.constData(), int(utf8.size()), &st, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owned(st, sqlite3_finalize);
    if (prepared != SQLITE_OK)
        throw fail();
    for (int i = 0; i < positional.size(); ++i) {
        const QVariant v = toBindable(positional[i]);
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(st, i + 1);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Bool:
            case QMetaType::LongLong: rc = sqlite3_bind_int64(st, i + 1, v.toLongLong()); break;
            case QMetaType::Double: rc = sqlite3_bind_double(st, i + 1, v.toDouble()); break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob(st, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            throw fail();
    }
    const int cols = sqlite3_column_count(st);
    std::vector<QVariant> values(size_t(qMax(cols, 1)));
    const QVariant null = as == ValuesAs::Query ? QVariant(QMetaType::fromType<QString>()) : QVariant();
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int i = 0; i < cols; ++i) {
            QVariant& v = values[size_t(i)];
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER: v = qlonglong(sqlite3_column_int64(st, i)); break;
            case SQLITE_FLOAT: v = sqlite3_column_double(st, i); break;
            case SQLITE_TEXT: {
                QString t = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                              sqlite3_column_bytes(st, i));
                // Bytes that are not UTF-8 are read as the driver reads them, so a row shows the
                // same text whichever way it was read.
                if (as == ValuesAs::Query && t.contains(QChar::ReplacementCharacter))
                    t = QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(st, i)),
                                sqlite3_column_bytes16(st, i) / qsizetype(sizeof(QChar)));
                v = std::move(t);
                break;
            }
            case SQLITE_BLOB:
                v = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
                break;
            default: v = null; break;
            }
        }
        row(values.data(), cols);
    }
    if (rc != SQLITE_DONE)
        throw fail();
}
} // namespace

void scanRows(const QString& sql, const std::function<void(const QVariant* values, int count)>& row)
{
    stepRows(sql, {}, ValuesAs::Engine, [&](QVariant* values, int count) { row(values, count); });
}

void readRows(const QString& sql, const QVariantList& positional,
              const std::function<void(QVariant* values, int count)>& row)
{
    stepRows(sql, positional, ValuesAs::Query, row);
}

bool exists(const QString& sql, const Params& params)
{
    Query q(sql, params);
    q.exec();
    return q.next();
}

namespace {
// The connection each open Transaction object is on: the outermost one of a connection begins
// and ends its transaction, and a UseConnection switched meanwhile does not move it.
QHash<const Transaction*, QString>& openTransactions()
{
    static QHash<const Transaction*, QString> open;
    return open;
}

QString connectionOf(const Transaction* t) { return openTransactions().value(t); }

// Ends whatever transaction is open on the connection. SQLite keeps a transaction open after a
// COMMIT it refused (a lock of another program): left so, every later write would join it and be
// lost, and the lock would shut other programs out.
void rollbackOpenTransaction(QSqlDatabase db)
{
    if (!db.isOpen())
        return;
    db.rollback();
    sqlite3* h = handleOf(db);
    for (int i = 0; h && i < 3 && !sqlite3_get_autocommit(h); ++i)
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
}
} // namespace

bool inTransaction(const QString& connectionName)
{
    const QSqlDatabase db = connectionNamed(connectionName);
    sqlite3* h = db.isValid() && db.isOpen() ? handleOf(db) : nullptr;
    return h && !sqlite3_get_autocommit(h);
}

bool isReadOnly() { return isOpen() && openedReadOnly(connectionNamed({})); }

Transaction::Transaction(TxScope scope) : m_scope(scope)
{
    const QString name = currentName();
    const auto& open = openTransactions();
    if (std::find(open.cbegin(), open.cend(), name) == open.cend()) {
        QSqlDatabase db = database();
        // Nothing is read for a save, nor written, on a file that is no longer the database.
        if (sqlite3* h = handleOf(db); replacedUnder(h))
            throw replacedError(h, scope == TxScope::Shared ? DbAction::Write : DbAction::Read);
        QSqlQuery begin(db);
        // A read-only connection writes only its private tables, as private work does: the
        // file's write lock would shut other programs out for nothing, and wait for theirs.
        const bool immediate = scope == TxScope::Shared && !openedReadOnly(db);
        if (!begin.exec(immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN")))
            throw engineError(db, begin.lastError(), DbAction::Write);
        m_owner = true;
        // Under the write lock the file holds what the last commit left: a copy written over it
        // since the connection last looked is found here, before anything is saved into it.
        if (immediate) {
            sqlite3* h = handleOf(db);
            if (wentBackUnderLock(h)) {
                const DbError err = replacedError(h, DbAction::Write);
                rollbackOpenTransaction(db);
                m_owner = false;
                throw err;
            }
        }
    }
    openTransactions().insert(this, name);
}

Transaction::~Transaction()
{
    const QSqlDatabase db = QSqlDatabase::database(openTransactions().take(this), false);
    if (m_owner && !m_done && db.isValid() && db.isOpen())
        rollbackOpenTransaction(db);
}

void Transaction::commit()
{
    if (m_done)
        return;
    m_done = true;
    if (!m_owner)
        return;
    QSqlDatabase db = QSqlDatabase::database(connectionOf(this), false);
    if (!db.isValid() || !db.isOpen())
        throw DbError(QStringLiteral("数据库未连接。"));
    if (m_scope == TxScope::Private && sqlite3_txn_state(handleOf(db), "main") == SQLITE_TXN_WRITE) {
        rollbackOpenTransaction(db);
        throw DbError(QStringLiteral("程序内部错误：只应写入临时表的操作写了数据库文件，已全部撤消。"));
    }
    // Replaced since the save began: its rows would land in a file nobody opens again.
    if (sqlite3* h = handleOf(db); m_scope == TxScope::Shared && replacedUnder(h)) {
        const DbError err = replacedError(h, DbAction::Commit);
        rollbackOpenTransaction(db);
        throw err;
    }
    // What the save leaves of the automatic numbers, read under its write lock.
    sqlite3* h = handleOf(db);
    std::optional<Sequences> committed;
    if (m_scope == TxScope::Shared && sqlite3_txn_state(h, "main") == SQLITE_TXN_WRITE)
        committed = sequencesOf(h);
    if (db.commit()) {
        if (m_scope == TxScope::Shared) {
            noteCounterAfterCommit(h);
            noteSequencesCommitted(h, std::move(committed));
        }
        return;
    }
    const DbError err = engineError(db, db.lastError(), DbAction::Commit);
    rollbackOpenTransaction(db);
    throw err;
}

} // namespace cs::db

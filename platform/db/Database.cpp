#include "platform/db/Database.h"
#include "platform/db/Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>
#include <sqlite3.h>

namespace cs::db {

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
    if (QFileInfo::exists(s.settingsFile)) {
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

sqlite3* handleOf(const QSqlDatabase& db)
{
    const QVariant v = db.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(v.constData());
    return nullptr;
}

} // namespace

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
    // Only the no-argument form is replaced: date('now', ...) and date(x) stay SQLite's own.
    sqlite3_create_function(h, "Date", 0, SQLITE_UTF8, nullptr, fnDate0, nullptr, nullptr);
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
        throw DbError(text);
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
            throw DbError(f + ": " + e.text());
        }
    }
}

// ---------------------------------------------------------------- connection

namespace {

QSqlDatabase openSqlite(const QString& path, const QString& name)
{
    if (QSqlDatabase::contains(name))
        closeConnection(name);
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
    db.setDatabaseName(path);
    if (!db.open()) {
        const QString text = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw DbError(QStringLiteral("无法打开数据库 %1：%2").arg(path, text));
    }
    QSqlQuery q(db);
    q.exec("PRAGMA foreign_keys = OFF");
    q.exec("PRAGMA busy_timeout = 3000");
    registerFunctions(db);
    return db;
}

} // namespace

QSqlDatabase openConnection(const QString& path, const QString& connectionName)
{
    if (!QFileInfo(path).isFile())
        throw DbError(QStringLiteral("数据库文件不存在：%1").arg(path));
    QSqlDatabase db = openSqlite(path, connectionName);
    // A file that is not SQLite opens lazily: make it fail here, not at the first window.
    QSqlQuery q(db);
    if (!q.exec("SELECT count(*) FROM sqlite_master")) {
        const QString text = q.lastError().text();
        q = QSqlQuery();
        closeConnection(connectionName);
        throw DbError(QStringLiteral("无法打开数据库 %1：%2").arg(path, text));
    }
    return db;
}

QSqlDatabase createDatabaseFile(const QString& path, const QString& connectionName)
{
    return openSqlite(path, connectionName);
}

void closeConnection(const QString& connectionName)
{
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

QSqlDatabase database()
{
    QSqlDatabase db = QSqlDatabase::database(kDatabaseName, false);
    if (!db.isValid() || !db.isOpen())
        throw DbError(QStringLiteral("数据库未连接。"));
    return db;
}

bool isOpen()
{
    return QSqlDatabase::contains(kDatabaseName) && QSqlDatabase::database(kDatabaseName, false).isOpen();
}

QString databaseFile()
{
    return QSqlDatabase::contains(kDatabaseName) ? QSqlDatabase::database(kDatabaseName, false).databaseName()
                                                 : QString();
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

Query::Query(const QString& sql, const Params& params) : m_q(database()), m_sql(sql)
{
    if (!m_q.prepare(sql))
        throw DbError(m_q.lastError().text() + "\n" + sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        bind(it.key(), it.value());
}

Query::Query(const QString& sql, const QVariantList& positional) : m_q(database()), m_sql(sql)
{
    if (!m_q.prepare(sql))
        throw DbError(m_q.lastError().text() + "\n" + sql);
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
        throw DbError(m_q.lastError().text());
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

bool exists(const QString& sql, const Params& params)
{
    Query q(sql, params);
    q.exec();
    return q.next();
}

namespace {
int g_depth = 0;
}

Transaction::Transaction()
{
    if (g_depth == 0) {
        if (!database().transaction())
            throw DbError(database().lastError().text());
        m_owner = true;
    }
    ++g_depth;
}

Transaction::~Transaction()
{
    --g_depth;
    if (m_owner && !m_done && isOpen())
        database().rollback();
}

void Transaction::commit()
{
    if (m_done)
        return;
    m_done = true;
    if (m_owner && !database().commit())
        throw DbError(database().lastError().text());
}

} // namespace cs::db

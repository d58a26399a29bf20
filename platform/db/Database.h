#pragma once
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <stdexcept>

struct sqlite3;

namespace cs::db {

// The name every dataset and statement uses to reach the one connection.
inline constexpr const char* kDatabaseName = "Chengsui1.0";
// The alias of the installation's settings that points at the database file.
inline constexpr const char* kAlias = "VornStandLoc3";

// Why the database refused: the kinds a user can act on get their own words.
enum class DbFault {
    Message,       // a failure the program words itself (no engine text)
    Busy,          // another program holds a lock on the file
    ReadOnly,      // the file or its folder cannot be written
    DiskFull,
    Unique,        // a value that must be unique already exists
    NotNull,       // a value that must be given is missing
    Rule,          // a value breaks a column's rule (too long, wrong kind)
    Corrupt,
    NotADatabase,
    CantOpen,      // the file cannot be opened, read or written
    Replaced,      // the file was restored, replaced or moved away under the open connection
    Other,
};
// What was being done when the database refused.
enum class DbAction { Read, Write, Commit, Open, Prepare /* setting up a window as it opens */ };

// A failed statement or connection. text() is the engine's text (or the program's own text),
// never a credential; message() is what the user reads: what failed and why, in Chinese, and
// that nothing was saved; detail() is the engine's text to show beside it.
class DbError : public std::runtime_error {
public:
    // A failure worded by the program for the user.
    explicit DbError(const QString& text);
    // A failure reported by the engine. subject names the file for DbAction::Open.
    DbError(DbFault fault, DbAction action, const QString& engineText, const QString& subject = {});
    QString text() const { return m_text; }
    DbFault fault() const { return m_fault; }
    DbAction action() const { return m_action; }
    QString message() const;
    // The same failure, said of another action (a statement's failure while a window opens).
    DbError as(DbAction action) const;
    QString detail() const { return m_fault == DbFault::Message ? QString() : m_text; }
private:
    QString m_text;
    QString m_subject;
    DbFault m_fault = DbFault::Message;
    DbAction m_action = DbAction::Read;
};

// The kind of an engine failure from SQLite's (extended) result code, or from its text when the
// code is unknown (0).
DbFault classifyFault(int sqliteCode, const QString& engineText);
// The error the connection has just reported, classified.
DbError engineError(const QSqlDatabase& db, const QSqlError& error, DbAction action, const QString& subject = {});

// Settings of the installation, from Chengsui.ini next to the program (or the file named by
// CHENGSUI_SETTINGS). A missing file or key means the default; so does a
// settings path that is not a regular file.
struct Settings {
    QString databasePath;    // [Database] VornStandLoc3
    QString userName;        // [Database] UserName
    QString password;        // [Database] Password (SQLite has none; kept for the installation)
    QString newsUrl;         // [Web] News
    QString viewerUrl;       // [Web] Viewer
    QString settingsFile;    // where these came from

    static Settings load();
    static QString defaultFile();
};

// Opens (or reopens) the connection "Chengsui1.0" on the given file and registers the SQL
// functions the statements need. The file must exist: the program never creates a database.
// Throws DbError when the file is missing or cannot be opened.
// A file that this process may read but not write (or whose folder cannot take the journal) is
// opened read-only: every write then fails as DbFault::ReadOnly.
// The connection counts among the programs that have the file open until it closes (InUse.h);
// while another program restores the file it waits a few seconds, then throws DbError.
QSqlDatabase openConnection(const QString& path, const QString& connectionName = kDatabaseName);

// How long a statement waits for another program's lock before it fails as busy. Every other
// look at the database file (the checks of a file at start, of a backup) waits as long.
inline constexpr int kBusyTimeoutMs = 3000;
// Makes a connection wait up to ms milliseconds for another program's lock, trying again every
// millisecond: a program that commits one save after another frees the file only for moments
// between them, which waits of SQLite's own, growing to a tenth of a second, keep missing.
void waitForOtherPrograms(sqlite3* h, int ms = kBusyTimeoutMs);
// How long the connection now waits so (0: not at all).
int waitsForOtherPrograms(sqlite3* h);

// How this process may use a database file. SQLite writes a journal beside the file, so a
// read-only folder makes the database read-only as well.
enum class FileAccess { Writable, ReadOnlyFile, ReadOnlyFolder };
FileAccess fileAccess(const QString& path);
// True when the connection "Chengsui1.0" was opened read-only.
bool isReadOnly();
// True while a transaction is open on the connection (tests prove that none is left behind).
bool inTransaction(const QString& connectionName = kDatabaseName);
// Creates a new empty file; only the database builder and tests use this.
QSqlDatabase createDatabaseFile(const QString& path, const QString& connectionName);
void closeConnection(const QString& connectionName = kDatabaseName);

// The connection "Chengsui1.0". Throws DbError when it is not open.
QSqlDatabase database();
// The engine's own handle of a connection (for what Qt's driver does not offer: a backup, a
// trace, a scan without Qt's copies); null when the connection is not SQLite's or not open.
sqlite3* handleOf(const QSqlDatabase& db);
bool isOpen();
// The file the connection is on.
QString databaseFile();

// Registers Year, Month, Day, DatePart, Left, Format, the local-date Date() and
// RoundHalfUp(x[, digits]) (cs::fmt::roundHalfUp) on a connection.
void registerFunctions(const QSqlDatabase& db);
// A scalar SQL function that a subsystem gives the statements (a rule that must be computed the
// same way in C++ and in SQL, such as a rounding). Registered on the open connection at once and
// on every connection opened later; adding a name twice keeps the first. Arguments arrive as null,
// integer, double or text; the result is returned as such.
using SqlFunction = std::function<QVariant(const QVariantList& args)>;
void addSqlFunction(const char* name, int argc, SqlFunction fn);
// Week of the year with Sunday as the first day and week 1 holding 1 January (DatePart "ww").
int sundayWeekOfYear(const QDate& d);

// Runs every *.sql file of a folder, in name order, as scripts (several statements each).
void applySchemaFolder(const QSqlDatabase& db, const QString& folder);
// Runs a script of several statements on a connection. Throws DbError.
void executeScript(const QSqlDatabase& db, const QString& sql);

// Values typed by a user or read from records always enter statements as bound parameters.
// Named parameters are ":name"; QDate values are bound as 'YYYY-MM-DD' text.
using Params = QVariantMap;

// A statement on the "Chengsui1.0" connection, prepared, bound, run; throws DbError.
class Query {
public:
    explicit Query(const QString& sql, const Params& params = {});
    // Positional "?" values. (Write Params{{...}} for named ones: a bare brace list is ambiguous.)
    Query(const QString& sql, const QVariantList& positional);
    Query& bind(const QString& name, const QVariant& value);
    Query& exec();
    bool next() { return m_q.next(); }
    QVariant value(int i) const { return m_q.value(i); }
    QVariant value(const QString& column) const { return m_q.value(column); }
    int numRowsAffected() const { return m_q.numRowsAffected(); }
    QVariant lastInsertId() const { return m_q.lastInsertId(); }
    QSqlQuery& raw() { return m_q; }
private:
    QSqlQuery m_q;
    QString m_sql;
};

// Runs one statement; returns the rows affected.
int execute(const QString& sql, const Params& params = {});
// First column of the first row, or a null QVariant when there is no row.
QVariant scalar(const QString& sql, const Params& params = {});
bool exists(const QString& sql, const Params& params = {});

// Reads a statement without parameters row by row straight from the engine, giving each row's
// values to row as the engine holds them (integer, double, text, blob; null as an invalid
// QVariant). For a scan of hundreds of thousands of rows that are judged and let go, where the
// driver's copy of every row would cost more than the reading. Throws DbError.
void scanRows(const QString& sql, const std::function<void(const QVariant* values, int count)>& row);
// The same for a statement with positional "?" values, each value as Query::value gives it (null
// as a null text): for pages of rows that are kept and shown, read without the driver's copy of
// every text into UTF-16 inside the engine. row may move the values away. Throws DbError.
void readRows(const QString& sql, const QVariantList& positional,
              const std::function<void(QVariant* values, int count)>& row);

// Converts a value for binding: QDate and QDateTime become 'YYYY-MM-DD' text.
QVariant toBindable(const QVariant& v);

// A text typed into a search box as the LIKE pattern "contains the text": its %, _ and \ stand
// for themselves. The statement must say ESCAPE '\' after the pattern.
QString likeContains(const QString& text);

// A table, view, index or column name written as an SQL identifier (in double quotes).
QString quotedName(const QString& name);

// How the schema declares a result column of an executed statement: its declared type ("DATE",
// "DOUBLE", ...; empty for an expression) and whether it is read straight from an AUTOINCREMENT
// key (an automatic counter). Empty when the driver cannot tell.
struct ColumnDecl {
    QString type;
    bool autoNumber = false;
};
ColumnDecl declaredColumn(const QSqlQuery& query, int column);

// What a transaction writes. A save writes the shared file: it begins IMMEDIATE, so another
// program's write lock is waited for before the save reads what it checks. Work that writes only
// this connection's private scratch lists and work tables (a list filled as a window opens, a
// report's work tables) takes no lock on the shared file and goes on while another program
// saves; its commit refuses, and rolls back, what wrote the shared file after all.
enum class TxScope { Shared, Private };

// A save that writes several rows is one transaction: commit() makes it land, and leaving the
// scope without commit() rolls everything back. Nested transactions join the outer one.
class Transaction {
public:
    explicit Transaction(TxScope scope = TxScope::Shared);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
private:
    bool m_owner = false;
    bool m_done = false;
    TxScope m_scope = TxScope::Shared;
};

} // namespace cs::db

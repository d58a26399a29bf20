#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <stdexcept>

namespace cs::db {

// The name every dataset and statement uses to reach the one connection.
inline constexpr const char* kDatabaseName = "Chengsui1.0";
// The alias of the installation's settings that points at the database file.
inline constexpr const char* kAlias = "VornStandLoc3";

// A failed statement or connection. what() is the driver's text, never a credential.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }
private:
    QString m_text;
};

// Settings of the installation, from Chengsui.ini next to the program (or the file named by
// CHENGSUI_SETTINGS). A missing file or key means the default.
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
QSqlDatabase openConnection(const QString& path, const QString& connectionName = kDatabaseName);
// Creates a new empty file; only the database builder and tests use this.
QSqlDatabase createDatabaseFile(const QString& path, const QString& connectionName);
void closeConnection(const QString& connectionName = kDatabaseName);

// The connection "Chengsui1.0". Throws DbError when it is not open.
QSqlDatabase database();
bool isOpen();
// The file the connection is on.
QString databaseFile();

// Registers Year, Month, Day, DatePart, Left, Format and the local-date Date() on a connection.
void registerFunctions(const QSqlDatabase& db);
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

// Converts a value for binding: QDate and QDateTime become 'YYYY-MM-DD' text.
QVariant toBindable(const QVariant& v);

// How the schema declares a result column of an executed statement: its declared type ("DATE",
// "DOUBLE", ...; empty for an expression) and whether it is read straight from an AUTOINCREMENT
// key (an automatic counter). Empty when the driver cannot tell.
struct ColumnDecl {
    QString type;
    bool autoNumber = false;
};
ColumnDecl declaredColumn(const QSqlQuery& query, int column);

// A save that writes several rows is one transaction: commit() makes it land, and leaving the
// scope without commit() rolls everything back. Nested transactions join the outer one.
class Transaction {
public:
    Transaction();
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
private:
    bool m_owner = false;
    bool m_done = false;
};

} // namespace cs::db

#pragma once
// Several programs on one database file: each connection's own scratch lists and work tables, and
// the connection that statements use.
#include <QSqlDatabase>
#include <QString>

namespace cs::db {

// The scratch lists and report work tables (tables named Temp_* and Report_*) are emptied and
// filled by whoever uses them, so each connection gets private twins: a TEMP table of the same
// name, columns, rules and indexes, which SQLite resolves before the shared one, and a TEMP twin
// of every view that reads one of them, directly or through another view (a view of the main
// schema reads the main schema's table even when a TEMP one of that name exists). The twins are
// derived from the file's own schema, so a schema change flows through; the shared tables and
// the main schema stay as they are. openConnection makes them; call this again after changing
// the main schema on an open connection (twins made before are replaced). Throws DbError.
void makePrivateWorkTables(const QSqlDatabase& db);

// A CREATE [UNIQUE] INDEX statement as SQLite keeps it in its schema, made to create the index in
// the named schema ("main", "temp") whatever schema an unqualified name would find first.
QString createIndexIn(const QString& schema, const QString& sql);

// Routes database(), and with it every statement, dataset and new transaction, to another open
// connection while it lives; the previous one is used again after. Tests drive two programs'
// windows on one file this way.
class UseConnection {
public:
    explicit UseConnection(const QString& connectionName);
    ~UseConnection();
    UseConnection(const UseConnection&) = delete;
    UseConnection& operator=(const UseConnection&) = delete;
private:
    QString m_previous;
};

} // namespace cs::db

#pragma once
// A second program on the test database: its own connection to the same file, with its own
// scratch lists and work tables. What it does runs inside run(), where every statement, dataset
// and transaction goes to its connection; outside, the test's own connection is used.
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QSqlDriver>
#include <sqlite3.h>
#include <utility>

namespace cs::test {

class SecondProgram {
public:
    explicit SecondProgram(const TestDb& db, const QString& name = QStringLiteral("cs_test_second_program"))
        : m_name(name)
    {
        cs::db::openConnection(db.path(), m_name);
    }
    ~SecondProgram() { cs::db::closeConnection(m_name); }
    SecondProgram(const SecondProgram&) = delete;
    SecondProgram& operator=(const SecondProgram&) = delete;

    QString name() const { return m_name; }
    template <typename F>
    decltype(auto) run(F&& fn) const
    {
        cs::db::UseConnection use(m_name);
        return std::forward<F>(fn)();
    }

private:
    QString m_name;
};

// Another program that runs sql on the file, once, the first time this program prepares a
// statement that reads table.column (SQLite asks its authorizer then, before the statement takes
// any lock): a write that lands between a window's checks and its save.
class WritesOnRead {
public:
    WritesOnRead(const TestDb& db, const char* table, const char* column, const QString& sql)
        : m_table(table), m_column(column), m_sql(sql.toUtf8())
    {
        m_mine = *static_cast<sqlite3* const*>(cs::db::database().driver()->handle().data());
        sqlite3_open(QFile::encodeName(db.path()).constData(), &m_other);
        sqlite3_set_authorizer(m_mine, &WritesOnRead::authorize, this);
    }
    ~WritesOnRead()
    {
        sqlite3_set_authorizer(m_mine, nullptr, nullptr);
        sqlite3_close(m_other);
    }
    WritesOnRead(const WritesOnRead&) = delete;
    WritesOnRead& operator=(const WritesOnRead&) = delete;

    // SQLITE_OK once the write has landed; -1 before the read came.
    int result() const { return m_rc; }
    // SQLite's text when it failed.
    QString error() const { return m_error; }

private:
    static int authorize(void* self, int action, const char* table, const char* column, const char*, const char*)
    {
        auto* me = static_cast<WritesOnRead*>(self);
        if (action == SQLITE_READ && me->m_rc == -1 && table && column && qstrcmp(table, me->m_table) == 0
            && qstrcmp(column, me->m_column) == 0)
            me->m_rc = sqlite3_exec(me->m_other, me->m_sql.constData(), nullptr, nullptr, nullptr);
        if (me->m_rc > 0 && me->m_error.isEmpty())
            me->m_error = QString::fromUtf8(sqlite3_errmsg(me->m_other));
        return SQLITE_OK;
    }

    const char* m_table;
    const char* m_column;
    QByteArray m_sql;
    sqlite3* m_mine = nullptr;
    sqlite3* m_other = nullptr;
    int m_rc = -1;
    QString m_error;
};

} // namespace cs::test

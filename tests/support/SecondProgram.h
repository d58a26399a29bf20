#pragma once
// A second program on the test database: its own connection to the same file, with its own
// scratch lists and work tables. What it does runs inside run(), where every statement, dataset
// and transaction goes to its connection; outside, the test's own connection is used.
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "support/TestSupport.h"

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

} // namespace cs::test

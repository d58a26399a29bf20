/*
 * Seeds and reads back the sales ledger tables for the collection tests. Ledger rows and receipts
 * are added under salesman S01, and single values are read back by consignment or receipt number.
 * ledgerImage turns three tables into one string so a test can compare state before and after an
 * action. FailingSettlements makes every write to sale_ReckonCollection fail, but only inside the
 * scope where it exists.
 */
#pragma once
// Ledger rows, receipts and settlements for the collection tests.
#include "platform/db/Database.h"

#include <QSqlRecord>
#include <QString>

namespace cs::test {

// A ledger row owing amount - paid; returns its UniqueID.
inline qint64 addLedgerRow(const QString& customer, const QString& consig, double amount, double paid = 0,
                           const QString& date = QStringLiteral("2025-03-01"))
{
    // Arrearage is stored as amount minus paid, so addLedgerRow("C1", "K1", 30) owes 30. SendNum
    // is always 1.
    cs::db::Query q(QStringLiteral("INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, SendNum, "
                                   "SendAmount, Payment, Arrearage) VALUES ('S01', :c, :k, :d, 1, :a, :p, :r)"),
                    cs::db::Params{{"c", customer}, {"k", consig}, {"d", date}, {"a", amount}, {"p", paid},
                                   {"r", amount - paid}});
    q.exec();
    return q.lastInsertId().toLongLong();
}

// The receipt number is stored as UniqueCollection, the key that settlementCount filters
// settlements by.
inline void addReceipt(const QString& customer, int number, double amount,
                       const QString& date = QStringLiteral("2025-04-01"))
{
    cs::db::execute(QStringLiteral("INSERT INTO sale_Payment (UniqueCollection, SalesID, CustomerID, RecordDate, Amount) "
                                   "VALUES (:u, 'S01', :c, :d, :a)"),
                    {{"u", number}, {"c", customer}, {"d", date}, {"a", amount}});
}

// column is pasted into the SQL text instead of bound as a parameter, so it must be a real column
// name of sale_ReckonCenter.
inline double ledger(const QString& column, const QString& consig)
{
    return cs::db::scalar(QStringLiteral("SELECT %1 FROM sale_ReckonCenter WHERE ConsigID = :k").arg(column),
                          {{"k", consig}})
        .toDouble();
}

inline int settlementCount(int receipt)
{
    return cs::db::scalar(QStringLiteral("SELECT count(*) FROM sale_ReckonCollection WHERE UniqueCollection = :u"),
                          {{"u", receipt}})
        .toInt();
}

// Everything the settlements touch, as text, to prove a failed change left it as it was.
inline QString ledgerImage()
{
    QString out;
    // Each query has a fixed ORDER BY so equal data gives an identical string. Fields end with '|'
    // and rows with a newline, so any changed payment, arrear, settlement or receipt changes the
    // result.
    for (const char* sql : {"SELECT UniqueID, ConsigID, Payment, Arrearage, RushAmount FROM sale_ReckonCenter ORDER BY UniqueID",
                            "SELECT ConsigID, UniqueCollection, RecordDate, Amount, ReckonAmount FROM sale_ReckonCollection "
                            "ORDER BY ConsigID, UniqueCollection",
                            "SELECT UniqueID, UniqueCollection, CustomerID, RecordDate, Amount FROM sale_Payment ORDER BY UniqueID"}) {
        cs::db::Query q{QString::fromLatin1(sql)};
        q.exec();
        while (q.next()) {
            // The field count is taken from each query's own record, because the three queries
            // return different columns.
            for (int i = 0; i < q.raw().record().count(); ++i)
                out += q.value(i).toString() + '|';
            out += '\n';
        }
    }
    return out;
}

// Holds every write of the ledger's settlements up with an error while it lives.
struct FailingSettlements {
    // RAISE(ABORT) in a BEFORE trigger makes the insert, update or delete fail with that message.
    // TEMP triggers exist only on this connection.
    FailingSettlements()
    {
        cs::db::execute(QStringLiteral("CREATE TEMP TRIGGER fail_settlement BEFORE INSERT ON sale_ReckonCollection "
                                       "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
        cs::db::execute(QStringLiteral("CREATE TEMP TRIGGER fail_settlement_update BEFORE UPDATE ON sale_ReckonCollection "
                                       "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
        cs::db::execute(QStringLiteral("CREATE TEMP TRIGGER fail_settlement_delete BEFORE DELETE ON sale_ReckonCollection "
                                       "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
    }
    // Dropping the triggers here makes settlement writes succeed again once the object leaves
    // scope.
    ~FailingSettlements()
    {
        cs::db::execute(QStringLiteral("DROP TRIGGER fail_settlement"));
        cs::db::execute(QStringLiteral("DROP TRIGGER fail_settlement_update"));
        cs::db::execute(QStringLiteral("DROP TRIGGER fail_settlement_delete"));
    }
};

} // namespace cs::test

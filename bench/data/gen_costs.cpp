/*
 * Fills the freight and expense tables of a bench database from the shipments and customers it
 * already holds. fillCosts runs two INSERT ... SELECT statements in turn, freight first and then
 * expenses. Before the second runs, the helper with puts the scale's numbers and first day into
 * its {name} places. A failing statement ends the call with the error that executeScript raises.
 */
#include "bench/data/gen_costs.h"
#include "platform/db/Database.h"

#include <QString>

namespace cs::bench {
namespace {

// Puts the generator's own numbers and dates into a statement at {name} (QString::arg would also
// take the digits of the printf formats).
QString with(QString sql, std::initializer_list<std::pair<const char*, QString>> values)
{
    // Each place is replaced wherever it occurs. A name that the statement lacks leaves it as it
    // was.
    for (const auto& [name, value] : values)
        sql.replace(QLatin1Char('{') + QLatin1String(name) + QLatin1Char('}'), value);
    return sql;
}

} // namespace

void fillCosts(const QSqlDatabase& db, const CostScale& s)
{
    // The two-row cross join gives every even UniqueID one row (r.n = 1), and a second row (r.n =
    // 2) where UniqueID % 10 = 0. So 20 gets two rows, 22 one and 21 none. The fee is 50 +
    // (UniqueID % 20) * 12.5, which runs from 50 to 287.5.
    cs::db::executeScript(db, QStringLiteral(
        "INSERT INTO sale_TrafficList (ConsigID, SalesID, CustomerID, RecordDate, TrafficType, TrafficKind, Fee, Backup)"
        " SELECT c.ConsigID, k.SalesID, c.CustomerID, date(c.RecordDate, '+1 day'),"
        "  CASE c.UniqueID % 6 WHEN 0 THEN '铁运' WHEN 1 THEN '汽运' WHEN 2 THEN '船运' WHEN 3 THEN '空运'"
        "   WHEN 4 THEN '邮寄' ELSE '其它' END,"
        "  CASE WHEN c.UniqueID % 4 < 2 THEN '供方负担' ELSE '代垫运费' END, 50 + (c.UniqueID % 20) * 12.5, NULL"
        " FROM sale_Consignment c JOIN sale_Customer k ON k.CustomerID = c.CustomerID"
        " CROSS JOIN (SELECT 1 AS n UNION ALL SELECT 2) AS r"
        " WHERE c.UniqueID % 2 = 0 AND (r.n = 1 OR c.UniqueID % 10 = 0) ORDER BY c.UniqueID, r.n;"));
    // Row i takes the customer whose UniqueID is (i * 7919) % count + 1, fee item F(i % 5 + 1) and
    // the day first + i % days; qMax keeps that divisor at least 1. Example: i = 7 gives F03, 100
    // + 7 * 10.5 = 173.5, and shares 100 / 0 since 7 % 3 = 1.
    cs::db::executeScript(db, with(QStringLiteral(
        "INSERT INTO sale_FeeManager (SalesID, CustomerID, FeeID, RecordDate, FeeFund, ScaleCompany, ScaleSales)"
        " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {expenses}),"
        " e(i, r) AS (SELECT i, (i * 7919) % (SELECT count(*) FROM sale_Customer) + 1 FROM n)"
        " SELECT k.SalesID, k.CustomerID, printf('F%02d', e.i % 5 + 1), date('{first}', '+' || (e.i % {days}) || ' days'),"
        "  100 + (e.i % 50) * 10.5,"
        "  CASE e.i % 3 WHEN 0 THEN 50 WHEN 1 THEN 100 ELSE NULL END,"
        "  CASE e.i % 3 WHEN 0 THEN 50 WHEN 1 THEN 0 ELSE NULL END"
        " FROM e JOIN sale_Customer k ON k.UniqueID = e.r ORDER BY e.i;"),
        {{"expenses", QString::number(s.expenses)}, {"first", s.firstDay.toString(Qt::ISODate)},
         {"days", QString::number(qMax(1, s.days))}}));
}

} // namespace cs::bench

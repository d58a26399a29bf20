/*
 * Adds shipments to a bench database from the contracts and contract lines it holds, in four
 * set-based steps. Temporary tables number the contracts and their lines and record the highest
 * stored line number. Headers are then generated and inserted, and the lines are spread over them.
 * Last come the receivable rows and the shipped quantities, both taken only from lines above that
 * recorded number. The temporary tables are dropped at the end, so a later call can create them
 * again.
 */
#include "bench/data/gen_shipments.h"
#include "platform/db/Database.h"

#include <QString>

namespace cs::bench {
namespace {

void run(const QSqlDatabase& db, const QString& sql) { cs::db::executeScript(db, sql); }

// Puts the generator's own numbers and dates into a statement at {name} (never user text).
QString with(QString sql, std::initializer_list<std::pair<const char*, QString>> values)
{
    for (const auto& [name, value] : values)
        sql.replace(QLatin1Char('{') + QLatin1String(name) + QLatin1Char('}'), value);
    return sql;
}

} // namespace

void fillShipments(const QSqlDatabase& db, const ShipmentScale& s)
{
    // At least ceil(headers / 999) days keeps perDay within the three-digit daily number.
    // Defaults: (100000 + 998) / 999 = 101 days, so 1095 stay.
    const int days = qMax(s.days, (s.headers + 998) / 999);
    // This is ceil(headers / days): (100000 + 1094) / 1095 = 92 a day. qMax keeps it at 1 when
    // headers is 0, so the modulo below never divides by zero.
    const int perDay = qMax(1, (s.headers + days - 1) / days);
    const QString n = QString::number(s.headers);
    // bench_base must be read before any new line is inserted: the later steps pick out the new
    // lines by numbers above it.
    run(db, QStringLiteral(
        // The contracts that have lines, numbered 1.., and their lines numbered 0.. within each.
        "CREATE TEMP TABLE bench_cc AS SELECT l.ContractID, row_number() OVER (ORDER BY l.ContractID) AS r,"
        "  count(*) AS n, (SELECT c.SalesID FROM sale_Contract c WHERE c.ContractID = l.ContractID LIMIT 1) AS SalesID,"
        "  (SELECT c.CustomerID FROM sale_Contract c WHERE c.ContractID = l.ContractID LIMIT 1) AS CustomerID"
        " FROM sale_ContractList l GROUP BY l.ContractID;"
        "CREATE INDEX temp.bench_cc_r ON bench_cc (r);"
        "CREATE TEMP TABLE bench_cl AS SELECT l.ContractID,"
        "  row_number() OVER (PARTITION BY l.ContractID ORDER BY l.UniqueID) - 1 AS p, l.UniqueOrderID, l.OneID, l.TwoID,"
        "  l.ThreeID, l.Name, l.Model, l.Spec, l.Num, l.Price, o.Unit"
        " FROM sale_ContractList l LEFT JOIN sale_ProductOne o ON o.OneID = l.OneID;"
        "CREATE INDEX temp.bench_cl_key ON bench_cl (ContractID, p);"
        // Shipments already stored keep their lines and quantities.
        "CREATE TEMP TABLE bench_base AS SELECT ifnull(max(UniqueConsigID), 0) AS b FROM sale_ConsignmentList;"));
    // Header j falls on day first + (j - 1) / perDay, at place (j - 1) % perDay + 1 in it. With 92
    // a day, j = 93 gives "20230102-001". The contract is taken round-robin by (j - 1) % count +
    // 1; no contracts with lines means no headers.
    run(db, with(QStringLiteral(
        "CREATE TEMP TABLE bench_sh AS"
        " WITH RECURSIVE h(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM h WHERE j < {headers}),"
        " d(j, day) AS (SELECT j, date('{first}', '+' || ((j - 1) / {perDay}) || ' days') FROM h)"
        " SELECT d.j, replace(d.day, '-', '') || '-' || printf('%03d', (d.j - 1) % {perDay} + 1) AS ConsigID, d.day,"
        "  cc.SalesID, cc.CustomerID, cc.ContractID, cc.n, 1 + d.j % 7 AS Days"
        " FROM d JOIN bench_cc cc ON cc.r = (d.j - 1) % (SELECT count(*) FROM bench_cc) + 1;"
        "CREATE INDEX temp.bench_sh_j ON bench_sh (j);"
        "INSERT INTO sale_Consignment (ConsigID, SalesID, CustomerID, RecordDate, Days, Target, Addr, Tel, Rel, Remark)"
        " SELECT ConsigID, SalesID, CustomerID, day, Days, '杭州', '某省某市工业园区', '0571-80000000', '王五', '-'"
        " FROM bench_sh ORDER BY j;"),
        {{"headers", n}, {"first", s.firstDay.toString(Qt::ISODate)}, {"perDay", QString::number(perDay)}}));
    run(db, with(QStringLiteral(
        "INSERT INTO sale_ConsignmentList (ConsigID, UniqueConsigID, SalesID, CustomerID, ContractID, UniqueOrderID,"
        "  OneID, TwoID, ThreeID, Name, Model, Spec, Unit, Num, Price, RecordDate, Days)"
        " WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < {lines}),"
        " kj(i, j) AS (SELECT i, ((i - 1) * {headers}) / {lines} + 1 FROM k),"
        " kt(i, j, t) AS (SELECT i, j, row_number() OVER (PARTITION BY j ORDER BY i) - 1 FROM kj)"
        " SELECT sh.ConsigID, (SELECT b FROM bench_base) + kt.i, sh.SalesID,"
        "  sh.CustomerID, sh.ContractID, cl.UniqueOrderID, cl.OneID, cl.TwoID, cl.ThreeID, cl.Name, cl.Model, cl.Spec,"
        "  cl.Unit, round(cl.Num * 0.1, 2), cl.Price, sh.day, sh.Days"
        " FROM kt JOIN bench_sh sh ON sh.j = kt.j JOIN bench_cl cl ON cl.ContractID = sh.ContractID AND cl.p = kt.t % sh.n"
        " ORDER BY kt.i;"),
        {{"headers", n}, {"lines", QString::number(s.lines)}}));
    // Sums and HaveSend count only lines above bench_base, so earlier shipments are not counted
    // twice. Arrearage starts equal to SendAmount.
    run(db, QStringLiteral(
        "INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, Days, SendNum, SendAmount, Arrearage)"
        " SELECT sh.SalesID, sh.CustomerID, sh.ConsigID, sh.day, sh.Days, t.num, t.amount, t.amount"
        " FROM bench_sh sh JOIN (SELECT ConsigID, Sum(Num) AS num, Sum(Num * Price) AS amount FROM sale_ConsignmentList"
        "  WHERE UniqueConsigID > (SELECT b FROM bench_base) GROUP BY ConsigID) t ON t.ConsigID = sh.ConsigID"
        " ORDER BY sh.j;"
        "UPDATE sale_ContractList SET HaveSend = HaveSend + s.q"
        " FROM (SELECT UniqueOrderID, Sum(Num) AS q FROM sale_ConsignmentList"
        "  WHERE UniqueConsigID > (SELECT b FROM bench_base) GROUP BY UniqueOrderID) s"
        " WHERE sale_ContractList.UniqueOrderID = s.UniqueOrderID;"
        "DROP TABLE temp.bench_sh; DROP TABLE temp.bench_cl; DROP TABLE temp.bench_cc; DROP TABLE temp.bench_base;"));
}

} // namespace cs::bench

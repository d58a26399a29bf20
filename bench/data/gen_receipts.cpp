#include "bench/data/gen_receipts.h"
#include "platform/db/Database.h"

#include <QString>

namespace cs::bench {

void fillReceipts(const QSqlDatabase& db)
{
    // Amounts in whole cents, so the running sums that match receipts to rows are exact.
    cs::db::executeScript(db, QStringLiteral(
        "CREATE TEMP TABLE bench_lr AS SELECT UniqueID, SalesID, CustomerID, ConsigID, SendDate,"
        "  CAST(round(SendAmount * 100) AS INTEGER) AS lc FROM sale_ReckonCenter"
        " WHERE ConsigID NOT LIKE 'Init%' AND Payment = 0;"
        "CREATE TEMP TABLE bench_base AS SELECT ifnull(max(UniqueCollection), 0) AS b FROM sale_Payment;"
        "INSERT INTO sale_Payment (UniqueCollection, SalesID, CustomerID, RecordDate, Amount, Kind, Backup)"
        " SELECT (SELECT b FROM bench_base) + row_number() OVER (ORDER BY UniqueID), SalesID, CustomerID,"
        "  date(SendDate, '+30 days'), (CASE UniqueID % 3 WHEN 1 THEN lc ELSE lc / 2 END) / 100.0, 0, '-'"
        " FROM bench_lr WHERE UniqueID % 3 <> 0 ORDER BY UniqueID;"
        // Each customer's receipts and rows as stretches of one line of cents: a receipt pays the
        // part of each row its stretch overlaps.
        "CREATE TEMP TABLE bench_rc AS SELECT UniqueCollection AS u, CustomerID, RecordDate,"
        "  CAST(round(Amount * 100) AS INTEGER) AS rc,"
        "  sum(CAST(round(Amount * 100) AS INTEGER)) OVER (PARTITION BY CustomerID ORDER BY UniqueCollection) AS re"
        " FROM sale_Payment WHERE UniqueCollection > (SELECT b FROM bench_base);"
        "CREATE INDEX temp.bench_rc_c ON bench_rc (CustomerID);"
        "CREATE TEMP TABLE bench_ls AS SELECT UniqueID, CustomerID, ConsigID, lc,"
        "  sum(lc) OVER (PARTITION BY CustomerID ORDER BY UniqueID) AS le FROM bench_lr;"
        "CREATE INDEX temp.bench_ls_c ON bench_ls (CustomerID);"
        "INSERT INTO sale_ReckonCollection (ConsigID, UniqueCollection, RecordDate, Amount, ReckonAmount)"
        " SELECT l.ConsigID, r.u, r.RecordDate, r.rc / 100.0, (min(r.re, l.le) - max(r.re - r.rc, l.le - l.lc)) / 100.0"
        " FROM bench_rc r JOIN bench_ls l ON l.CustomerID = r.CustomerID"
        "  AND r.re - r.rc < l.le AND l.le - l.lc < r.re"
        " ORDER BY r.u, l.UniqueID;"
        // A row paid in full owes nothing; otherwise it owes the rest of its amount.
        "UPDATE sale_ReckonCenter SET Payment = CASE WHEN p.paid = p.lc THEN SendAmount ELSE p.paid / 100.0 END,"
        "  Arrearage = CASE WHEN p.paid = p.lc THEN 0 ELSE SendAmount - p.paid / 100.0 END"
        " FROM (SELECT l.UniqueID, l.lc, sum(CAST(round(c.ReckonAmount * 100) AS INTEGER)) AS paid"
        "  FROM bench_ls l JOIN sale_ReckonCollection c ON c.ConsigID = l.ConsigID"
        "  AND c.UniqueCollection > (SELECT b FROM bench_base) GROUP BY l.UniqueID) p"
        " WHERE sale_ReckonCenter.UniqueID = p.UniqueID;"
        "DROP TABLE temp.bench_ls; DROP TABLE temp.bench_rc; DROP TABLE temp.bench_lr; DROP TABLE temp.bench_base;"));
}

} // namespace cs::bench

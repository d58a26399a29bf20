/*
 * Rebuilds one customer's statement in two work tables. Inside one private transaction, kSteps
 * runs in order: it empties both tables, copies the opening balance, shipments and receipts into
 * Temp_CheckAmount1, then derives Temp_CheckAmount2 with the date split apart and a running
 * balance. RoundWhole is registered before the steps run so the last statement can round each
 * amount.
 */
#include "reports/CheckAmount.h"
#include "platform/db/Database.h"
#include "platform/format/NumberFormat.h"

namespace cs::reports {

namespace {

void registerWholeRounding()
{
    // The static initialiser registers the SQL function on the first call only, so later fills do
    // not register it again.
    static const bool once = [] {
        // An empty amount counts as 0, as the partial inserts leave it.
        cs::db::addSqlFunction("RoundWhole", 1, [](const QVariantList& a) {
            return QVariant(qlonglong(cs::fmt::roundHalfUp(a.value(0).toDouble(), 0)));
        });
        return true;
    }();
    (void)once;
}

// The steps run in array order, the two deletes first. In the last step, rows sharing one
// RecordDate fall back to id for their order, and RecordDate is read as YYYY-MM-DD for CY, CM and
// CD. Example: an opening balance of 100, a shipment of 50.5 rounded to 51, then a receipt of 30
// give balances 100, 151 and 121.
const char* const kSteps[] = {
    "DELETE FROM Temp_CheckAmount1",
    "DELETE FROM Temp_CheckAmount2",
    "INSERT INTO Temp_CheckAmount1 (ConsigID, RecordDate, JE) "
    "SELECT CustomerID, ReceDate, InitArrearage FROM sale_Customer WHERE CustomerID = :c",
    "INSERT INTO Temp_CheckAmount1 (ConsigID, RecordDate, JE) "
    "SELECT ConsigID, SendDate, SendAmount FROM sale_ReckonCenter "
    "WHERE CustomerID = :c AND ConsigID NOT LIKE 'Init%' ORDER BY ConsigID, UniqueID",
    "INSERT INTO Temp_CheckAmount1 (RecordDate, DE) "
    "SELECT RecordDate, Amount FROM sale_Payment WHERE CustomerID = :c ORDER BY UniqueID",
    // The balance after each row, over the rounded amounts, in the statement's order.
    "INSERT INTO Temp_CheckAmount2 (ConsigID, RecordDate, CY, CM, CD, JE, DE, EE) "
    "SELECT ConsigID, RecordDate, CAST(substr(RecordDate, 1, 4) AS INTEGER), CAST(substr(RecordDate, 6, 2) AS INTEGER), "
    " CAST(substr(RecordDate, 9, 2) AS INTEGER), je, de, "
    " sum(je - de) OVER (ORDER BY RecordDate, id ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) "
    "FROM (SELECT id, ConsigID, RecordDate, RoundWhole(JE) AS je, RoundWhole(DE) AS de FROM Temp_CheckAmount1) "
    "ORDER BY RecordDate, id",
};

} // namespace

void FillCheckAmount(const QString& customerId)
{
    registerWholeRounding();
    cs::db::Transaction t(cs::db::TxScope::Private);
    for (const char* sql : kSteps) {
        const QString s = QString::fromLatin1(sql);
        cs::db::execute(s, s.contains(QLatin1String(":c")) ? cs::db::Params{{QStringLiteral("c"), customerId}}
                                                            : cs::db::Params{});
    }
    t.commit();
}

} // namespace cs::reports

#include "masterdata/OpeningTransfer.h"
#include "common/OpeningKey.h"
#include "platform/db/Database.h"

namespace cs::masterdata {

namespace {
// Every data column of a ledger row, in the holding table's order.
const char* const kLedgerColumns =
    "SalesID, CustomerID, ConsigID, SendDate, Days, SendNum, SendAmount, Payment, Arrearage, RushAmount,"
    " OverDueNo, OverDue, OverDue30, OverDue60, OverDue90, OverDue120, OverDueUp";
} // namespace

void transferOpeningBalances()
{
    using cs::db::execute;
    const QString cols = QString::fromLatin1(kLedgerColumns);
    cs::db::Transaction t;
    execute(QStringLiteral("DELETE FROM sale_ReckonTemp"));
    execute(QStringLiteral("INSERT INTO sale_ReckonTemp (%1) SELECT %1 FROM sale_ReckonCenter WHERE %2 ORDER BY UniqueID")
                .arg(cols, cs::common::isShipmentRow(QStringLiteral("ConsigID"))));
    execute(QStringLiteral("DELETE FROM sale_ReckonCenter WHERE %1").arg(cs::common::isShipmentRow(QStringLiteral("ConsigID"))));
    // A customer never saved in the opening-balance window has no opening key and gets no row.
    execute(QStringLiteral(
        "INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, Days, SendNum, SendAmount, Payment, Arrearage)"
        " SELECT c.SalesID, c.CustomerID, c.ConsigID, c.SendDate, 0, c.SendNum, c.SendAmount, c.Payment, c.InitArrearage"
        " FROM sale_Customer AS c"
        " WHERE (c.InitArrearage > 0 OR c.Payment > 0 OR c.SendNum > 0 OR c.SendAmount > 0)"
        "  AND c.ConsigID IS NOT NULL"
        "  AND NOT EXISTS (SELECT 1 FROM sale_ReckonCenter AS r WHERE r.ConsigID = c.ConsigID)"
        " ORDER BY c.UniqueID"));
    // An opening row that a receipt has been settled against stays as it is.
    execute(QStringLiteral(
        "UPDATE sale_ReckonCenter SET SendDate = c.SendDate, SendNum = c.SendNum, SendAmount = c.SendAmount,"
        " Payment = c.Payment, Arrearage = c.InitArrearage"
        " FROM sale_Customer AS c"
        " WHERE sale_ReckonCenter.ConsigID = c.ConsigID"
        "  AND NOT EXISTS (SELECT 1 FROM sale_ReckonCollection AS k WHERE k.ConsigID = sale_ReckonCenter.ConsigID)"));
    execute(QStringLiteral("INSERT INTO sale_ReckonCenter (%1) SELECT %1 FROM sale_ReckonTemp ORDER BY rowid").arg(cols));
    execute(QStringLiteral("DELETE FROM sale_ReckonTemp"));
    t.commit();
}

} // namespace cs::masterdata

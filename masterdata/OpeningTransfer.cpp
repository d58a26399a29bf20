#include "masterdata/OpeningTransfer.h"
#include "platform/db/Database.h"

namespace cs::masterdata {

void transferOpeningBalances()
{
    using cs::db::execute;
    // Only the opening rows change: the shipment rows keep their place and their numbers, and
    // the ledger's order (CS_LEDGER_ORDER) puts the opening rows before them.
    cs::db::Transaction t;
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
    t.commit();
}

} // namespace cs::masterdata

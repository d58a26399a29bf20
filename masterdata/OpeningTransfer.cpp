#include "masterdata/OpeningTransfer.h"
#include "common/OpeningKey.h"
#include "platform/db/Database.h"

namespace cs::masterdata {

void transferOpeningBalances()
{
    using cs::db::execute;
    // Only the opening rows change: the shipment rows keep their place and their numbers, and
    // the ledger's order (CS_LEDGER_ORDER) puts the opening rows before them.
    cs::db::Transaction t;
    // A customer never saved in the opening-balance window has no opening key and gets no row; a
    // key edited outside the program into anything but an opening number (a shipment's number,
    // say) gets none either: the transfer writes opening rows only.
    execute(QStringLiteral(
        "INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, Days, SendNum, SendAmount, Payment, Arrearage)"
        " SELECT c.SalesID, c.CustomerID, c.ConsigID, c.SendDate, 0, c.SendNum, c.SendAmount, c.Payment, c.InitArrearage"
        " FROM sale_Customer AS c"
        " WHERE (c.InitArrearage > 0 OR c.Payment > 0 OR c.SendNum > 0 OR c.SendAmount > 0)"
        "  AND c.ConsigID IS NOT NULL AND %1"
        "  AND NOT EXISTS (SELECT 1 FROM sale_ReckonCenter AS r WHERE r.ConsigID = c.ConsigID)"
        " ORDER BY c.UniqueID")
                .arg(cs::common::isOpeningRow(QStringLiteral("c.ConsigID"))));
    // An opening row that a receipt has been settled against stays as it is, and so does every
    // row that is not the customer's own opening row, whatever its key says: another customer's
    // shipment whose number the key was edited to keeps its figures. The rows are found from the
    // customers' keys, so the shipment rows are not read: the ledger's rows of those keys are
    // listed first (a CROSS JOIN keeps the customers outside), then updated by row id.
    execute(QStringLiteral(
        "WITH opening AS MATERIALIZED ("
        "  SELECT r.UniqueID AS id, c.SendDate, c.SendNum, c.SendAmount, c.Payment, c.InitArrearage"
        "  FROM sale_Customer AS c CROSS JOIN sale_ReckonCenter AS r ON r.ConsigID = c.ConsigID"
        "  WHERE r.CustomerID = c.CustomerID AND %1"
        "   AND NOT EXISTS (SELECT 1 FROM sale_ReckonCollection AS k WHERE k.ConsigID = r.ConsigID))"
        " UPDATE sale_ReckonCenter SET SendDate = o.SendDate, SendNum = o.SendNum, SendAmount = o.SendAmount,"
        " Payment = o.Payment, Arrearage = o.InitArrearage"
        " FROM opening AS o WHERE sale_ReckonCenter.UniqueID = o.id")
                .arg(cs::common::isOpeningRow(QStringLiteral("r.ConsigID"))));
    t.commit();
}

} // namespace cs::masterdata

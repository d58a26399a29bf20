#pragma once
// The transfer of the customers' opening balances into the receivables ledger. One transaction:
// a failure leaves the ledger as it was and throws cs::db::DbError.

namespace cs::masterdata {

// Moves every customer's opening data into its opening-balance row ("Init" + customer number)
// of the ledger: missing rows are added, the others updated, except rows with a settlement
// against them, which stay as they are. Shipment rows are not touched; the ledger's order puts
// the opening rows first (CS_LEDGER_ORDER), so receipts settle them first.
void transferOpeningBalances();

} // namespace cs::masterdata

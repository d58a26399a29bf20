#pragma once
// The transfer of the customers' opening balances into the receivables ledger. One transaction:
// a failure leaves the ledger as it was and throws cs::db::DbError.

namespace cs::masterdata {

// Moves every customer's opening data into its opening-balance row ("Init" + customer number)
// of the ledger. Rows with a settlement against them stay as they are; the shipment rows come
// back after the opening rows with every figure kept, so receipts settle opening rows first.
void transferOpeningBalances();

} // namespace cs::masterdata

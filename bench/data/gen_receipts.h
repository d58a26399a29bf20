#pragma once
// Receipts and their settlements for a bench database that already holds shipments with their
// ledger rows. Set-based, so a hundred thousand ledger rows take seconds.
#include <QSqlDatabase>

namespace cs::bench {

// Two ledger rows in three (shipments, not opening rows) get a receipt from their customer and
// salesman thirty days after the shipment: the whole amount or half of it, to the cent. Each
// customer's receipts, in receipt-number order, settle his ledger rows in UniqueID order as the
// collection window does: sale_ReckonCollection holds each receipt's part of each row, and the
// rows' Payment and Arrearage follow (Arrearage = SendAmount - Payment). Receipt numbers
// (UniqueCollection) run on from the highest one stored. Throws cs::db::DbError.
void fillReceipts(const QSqlDatabase& db);

} // namespace cs::bench

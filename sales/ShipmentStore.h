#pragma once
// The one place that writes shipments: header, lines, the receivable row of the ledger and the
// contract lines' shipped quantities. Every function runs inside the caller's transaction and
// throws cs::db::DbError when the database refuses, so the caller's rollback undoes all of it.
#include <QString>

namespace cs::sales {

// Gives the shipped quantities back to the contract lines and deletes the shipment's lines,
// header, receivable row and settlements.
void deleteShipment(const QString& consigId);

} // namespace cs::sales

#pragma once
// A customer's opening balance is a ledger row whose shipment number is "Init" followed by the
// customer number; readers that mean real shipments leave those rows out.
#include <QString>

namespace cs::common {

// SQL conditions on a shipment-number column.
inline QString isOpeningRow(const QString& column)
{
    return QStringLiteral("substr(%1, 1, 4) = 'Init' COLLATE NOCASE").arg(column);
}
inline QString isShipmentRow(const QString& column)
{
    return QStringLiteral("substr(%1, 1, 4) <> 'Init' COLLATE NOCASE").arg(column);
}

} // namespace cs::common

// The order a customer's ledger is read, listed and settled in: the opening balances first, then
// the shipments as they were entered. (The opening-balance transfer adds and updates opening rows
// in place; it never renumbers the shipment rows behind them.) p is a table alias with its dot, or
// empty.
#define CS_LEDGER_ORDER(p) \
    "CASE WHEN substr(" p "ConsigID, 1, 4) = 'Init' COLLATE NOCASE THEN 0 ELSE 1 END, " p "UniqueID"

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

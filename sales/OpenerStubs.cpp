// Placeholders while the sales windows are being built; each goes when its window lands.
#include "sales/Openers.h"
#include "sales/ShipmentStore.h"

namespace cs::sales {

void OpenConsignment_Main(QWidget*, int, const QString&) {}

void deleteShipment(const QString&) {}

} // namespace cs::sales

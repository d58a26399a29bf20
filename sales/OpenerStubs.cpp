// Placeholders while the contract windows are being built; each goes when its window lands.
#include "sales/Openers.h"
#include "sales/ShipmentStore.h"

namespace cs::sales {


void OpenContract_Main(QWidget*) {}
void OpenContract_View(QWidget*, const QString&) {}

void OpenConsignment_Main(QWidget*, int, const QString&) {}

void deleteShipment(const QString&) {}

} // namespace cs::sales

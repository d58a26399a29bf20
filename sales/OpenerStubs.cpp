// Placeholders while the contract windows are being built; each goes when its window lands.
#include "sales/Openers.h"
#include "sales/ShipmentStore.h"

namespace cs::sales {


void OpenContract_Main(QWidget*) {}
void OpenContract_View(QWidget*, const QString&) {}

void OpenConsignment_Main(QWidget*, int, const QString&) {}
void OpenConsigment_Manager(QWidget*) {}
void ConsigManager_ReloadAt(const QString&) {}
void OpenConsignment_View(QWidget*, const QString&) {}
void OpenConsigment_Tools(QWidget*, const QString&, const QString&, const QString&, const QString&, const QString&,
                          const QString&) {}
void PrintConsigMain(QWidget*, const ShippingNoteHeader&) {}
void PrintConsigSend(QWidget*, const ShippingNoteHeader&) {}

void deleteShipment(const QString&) {}

} // namespace cs::sales

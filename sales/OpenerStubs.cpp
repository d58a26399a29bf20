// Placeholders while the contract windows are being built; each goes when its window lands.
#include "sales/Openers.h"

namespace cs::sales {

void OpenOrderProductAdd(QWidget*, const QString&, int, int) {}

void OpenContract_Main(QWidget*) {}
void OpenContract_View(QWidget*, const QString&) {}

void PrintContract(QWidget*, const QString&) {}
void PrintContractList(QWidget*, const QString&) {}
void PrintCustomerTotal(QWidget*, const QString&, const QString&, const QString&) {}
void PrintPlanView(QWidget*, const QString&) {}
void PrintManufacture(QWidget*, const QString&) {}

} // namespace cs::sales

// Placeholders while the contract windows are being built; each goes when its window lands.
#include "sales/Openers.h"

namespace cs::sales {

void OpenContract_Add(QWidget*, const QString&, const QString&, const QString&, int, std::function<void()>) {}
void ContractAdd_LinesChanged() {}

void OpenContract_Main(QWidget*) {}
void OpenContract_View(QWidget*, const QString&) {}

} // namespace cs::sales

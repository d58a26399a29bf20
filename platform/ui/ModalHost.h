#pragma once
#include <functional>

class QDialog;
class QWidget;

namespace cs::ui {

// Every modal window is shown through here. In the program it is QDialog::exec(); a test
// installs a driver that is handed the shown dialog, works it through its named components and
// closes it, so nothing blocks.
int execModal(QDialog* dialog);

using ModalDriver = std::function<void(QDialog*)>;
void setModalDriver(ModalDriver driver);
bool hasModalDriver();

// A window that frees itself on close and clears the given pointer: the opener protocol's
// "single instance variable" is a QPointer, which clears itself when the window is freed.

} // namespace cs::ui

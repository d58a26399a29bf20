#include "platform/ui/ModalHost.h"

#include <QDialog>
#include <QPointer>

namespace cs::ui {
namespace {
ModalDriver g_driver;
}

int execModal(QDialog* dialog)
{
    if (!g_driver)
        return dialog->exec();
    QPointer<QDialog> guard(dialog);
    dialog->setModal(true);
    dialog->show();
    g_driver(dialog);
    if (!guard)
        return QDialog::Rejected;
    // A driver that forgot to close the window must not leave a test hanging on it.
    if (guard->isVisible())
        guard->reject();
    return guard->result();
}

void setModalDriver(ModalDriver driver) { g_driver = std::move(driver); }
bool hasModalDriver() { return static_cast<bool>(g_driver); }

} // namespace cs::ui

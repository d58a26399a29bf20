#pragma once
// The one table of the program's windows by class name, kept by the shell on top. A window that
// opens a window of a subsystem above its own asks the table, so includes still read downward.
#include <QString>
#include <QStringList>

class QWidget;

namespace cs::ui {

// Opens the window of that class over owner, with its keys (a contract number, a customer
// number) in the order its opener takes them, as the opener protocol does. False when the
// program has no such window.
bool openWindow(const QString& className, QWidget* owner, const QStringList& keys = {});

} // namespace cs::ui

#pragma once
#include <QString>
#include <functional>

class QWidget;

namespace cs::sheet {

// Asks the user where to keep a workbook: a save dialog for "*.xlsx" files, starting at the
// suggested name in the user's documents folder. Returns the chosen path (with ".xlsx" added
// when the user typed none), or an empty string when the user cancelled.
QString chooseSavePath(QWidget* parent, const QString& suggestedName);

// Tests answer the question instead of a dialog: the asker gets the suggested name and returns
// the path, or an empty string for a cancel. A null asker restores the dialog.
using SavePathAsker = std::function<QString(const QString& suggestedName)>;
void setSavePathAsker(SavePathAsker asker);

} // namespace cs::sheet

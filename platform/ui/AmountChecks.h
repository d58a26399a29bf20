#pragma once
// Numbers read from plain edits and amounts computed before a save, checked against the bound of
// the money columns with the program's Chinese messages.
#include <QString>
#include <optional>
#include <vector>

class QLineEdit;

namespace cs::ui {

// A number typed into a plain edit, read as the data-aware edits read theirs. None after a
// warning: the window's own notANumber text when it is no number (or empty), the range message
// when it is beyond what an amount may be; the edit then has the focus.
std::optional<double> typedNumber(QLineEdit* edit, const QString& notANumber);

// Amounts a window computes before a save (quantity × price of each line): false after a
// warning when one of them, or their sum, is not finite or beyond what a money column holds.
bool amountsFit(const std::vector<double>& amounts);

} // namespace cs::ui

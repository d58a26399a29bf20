#pragma once
// Numbers and codes read from plain edits and amounts computed before a save, checked against the
// bounds of their columns with the program's Chinese messages.
#include <QString>
#include <optional>
#include <vector>

class QLineEdit;

namespace cs::ui {

// A number typed into a plain edit, read as the data-aware edits read theirs. None after a
// warning: the window's own notANumber text when it is no number (or empty), the range message
// when it is beyond what an amount may be; the edit then has the focus.
std::optional<double> typedNumber(QLineEdit* edit, const QString& notANumber);

// A document number or code typed into a plain edit (text as the window reads it from edit):
// false after a warning naming it by caption when it holds control, direction or other invisible
// characters, or a no-break or full-width space between its characters, which no find box could
// be given again; the edit then has the focus. Taken, the edit loses such spaces at its ends.
bool codeTypedWhole(QLineEdit* edit, const QString& text, const QString& caption);

// Amounts a window computes before a save (quantity × price of each line): false after a
// warning when one of them, or their sum, is not finite or beyond what a money column holds.
bool amountsFit(const std::vector<double>& amounts);

} // namespace cs::ui

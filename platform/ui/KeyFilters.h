#pragma once
// Key filters of line edits. They judge the whole text an edit would get, so they act on what
// is typed, pasted, dropped or entered through an input method alike. Blanks in such text are
// dropped; any other character the filter does not take refuses the change as a whole. Keys
// that type nothing (Tab, Esc, Enter, Delete, the arrows) keep working.
#include <QValidator>
#include <functional>

class QLineEdit;

namespace cs::ui {

// Year and month edits: digits 0 to 9 only; with allowBackspace false, Backspace is discarded
// as well.
void digitsOnly(QLineEdit* edit, bool allowBackspace = true);
// Date edits of the query windows ("yyyy-mm-dd"): digits and '-'.
void dateKeysOnly(QLineEdit* edit);
// Quantities and prices: digits and at most one decimal point; with allowMinus, a leading '-'.
void decimalOnly(QLineEdit* edit, bool allowMinus = false);

// Plain edits of one-line texts bound to no field (a shipment's destination, address, remark):
// typed or pasted text loses its control and direction characters, each run of line breaks and
// tabs becoming one blank (cs::fmt::singleLine).
void singleLineOnly(QLineEdit* edit);

// The validator behind the filters: text made of the characters `allowed` takes, with at most
// maxPoints decimal points (-1: any number); with minusInFront, '-' only as the first character.
class CharFilter : public QValidator {
public:
    CharFilter(QObject* parent, std::function<bool(QChar)> allowed, int maxPoints = -1, bool minusInFront = false);
    State validate(QString& input, int& pos) const override;

private:
    std::function<bool(QChar)> m_allowed;
    int m_maxPoints;
    bool m_minusInFront;
};

} // namespace cs::ui

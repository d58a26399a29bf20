#include "platform/ui/AmountChecks.h"
#include "platform/db/FieldRules.h"
#include "platform/format/NumberRange.h"
#include "platform/format/PlainText.h"
#include "platform/ui/Messages.h"

#include <QLineEdit>

namespace cs::ui {

std::optional<double> typedNumber(QLineEdit* edit, const QString& notANumber)
{
    const cs::db::TypedValue v = cs::db::readNumberText(edit->text());
    if (v.ok && !v.value.isNull())
        return v.value.toDouble();
    // A text of digits that is refused is too large; anything else is no number.
    Messages::warning(cs::fmt::readNumber(edit->text()).outOfRange ? v.message : notANumber);
    edit->setFocus();
    return std::nullopt;
}

bool codeTypedWhole(QLineEdit* edit, const QString& text, const QString& caption)
{
    const cs::fmt::CodeText code = cs::fmt::readCode(text);
    if (code.fault == cs::fmt::CodeText::Fault::None) {
        // What the window reads from the edit from here on is the number as it is stored.
        if (const cs::fmt::CodeText whole = cs::fmt::readCode(edit->text()); whole.text != edit->text())
            edit->setText(whole.text);
        return true;
    }
    Messages::warning(cs::db::controlCharsMessage(caption));
    edit->setFocus();
    return false;
}

bool amountsFit(const std::vector<double>& amounts)
{
    double sum = 0;
    for (double a : amounts) {
        sum += a;
        if (!cs::fmt::withinAmountRange(a) || !cs::fmt::withinAmountRange(sum)) {
            Messages::warning(cs::db::amountOutOfRangeMessage());
            return false;
        }
    }
    return true;
}

} // namespace cs::ui

/*
 * Builds every line-edit filter from CharFilter, a validator that drops blanks from the text an
 * edit would take and refuses the whole change when any other character fails its test.
 * digitsOnly, dateKeysOnly and decimalOnly differ only in the characters they allow and in their
 * decimal point and minus rules. digitsOnly can also add a key filter that swallows Backspace.
 * SingleLine flattens control characters through cs::fmt::singleLine instead of refusing them.
 * Each filter is created with its edit as parent.
 */
#include "platform/ui/KeyFilters.h"
#include "platform/format/PlainText.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace cs::ui {

CharFilter::CharFilter(QObject* parent, std::function<bool(QChar)> allowed, int maxPoints, bool minusInFront)
    : QValidator(parent), m_allowed(std::move(allowed)), m_maxPoints(maxPoints), m_minusInFront(minusInFront)
{
}

QValidator::State CharFilter::validate(QString& input, int& pos) const
{
    QString kept;
    kept.reserve(input.size());
    // The cursor moves back one place for each blank dropped before it: "1 2" with pos 3 becomes
    // "12" with pos 2.
    int cursor = pos;
    int points = 0;
    for (int i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i);
        if (c.isSpace()) {
            if (i < pos)
                --cursor;
            continue;
        }
        if (!m_allowed(c))
            return Invalid;
        // The count grows only on '.', and maxPoints -1 never refuses. With maxPoints 1, "1.2.3"
        // is refused at the second point.
        if (c == u'.' && ++points > m_maxPoints && m_maxPoints >= 0)
            return Invalid;
        // Checked against the text kept so far, so after blanks are dropped: " -5" passes, "5-" is
        // refused.
        if (c == u'-' && m_minusInFront && !kept.isEmpty())
            return Invalid;
        kept += c;
    }
    input = kept;
    pos = qBound(0, cursor, int(kept.size()));
    return Acceptable;
}

namespace {
bool asciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Backspace is a key, not text: only a key filter can discard it.
class NoBackspace : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Backspace)
            return true;
        return QObject::eventFilter(o, e);
    }
};
class SingleLine : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override
    {
        if (cs::fmt::hasControlChars(input)) {
            // The cursor goes to the end of the flattened text before it, never beyond the
            // flattened whole.
            pos = qMin(int(cs::fmt::singleLine(input.left(pos)).size()), int(cs::fmt::singleLine(input).size()));
            input = cs::fmt::singleLine(input);
        }
        return Acceptable;
    }
};
} // namespace

void singleLineOnly(QLineEdit* edit) { edit->setValidator(new SingleLine(edit)); }

void digitsOnly(QLineEdit* edit, bool allowBackspace)
{
    edit->setValidator(new CharFilter(edit, asciiDigit));
    if (!allowBackspace)
        edit->installEventFilter(new NoBackspace(edit));
}

void dateKeysOnly(QLineEdit* edit)
{
    // '-' separates the parts of a date here, so it may stand anywhere.
    edit->setValidator(new CharFilter(edit, [](QChar c) { return asciiDigit(c) || c == u'-'; }));
}

void decimalOnly(QLineEdit* edit, bool allowMinus)
{
    edit->setValidator(new CharFilter(edit, [allowMinus](QChar c) {
        // A point count of 1 and minusInFront make '-' valid only as the first character kept.
        return asciiDigit(c) || c == u'.' || (allowMinus && c == u'-');
    }, 1, true));
}

} // namespace cs::ui

#include "platform/ui/Form.h"
#include "platform/ui/ModalHost.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace cs::ui {

Form::Form(QWidget* parent) : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    qApp->installEventFilter(this);
}

int Form::showModal() { return execModal(this); }

void Form::showModeless()
{
    setModal(false);
    show();
    raise();
    activateWindow();
}

bool Form::event(QEvent* e)
{
    // Before the window's own closeEvent, which may already let go of its data.
    if (e->type() == QEvent::Close && testAttribute(Qt::WA_DeleteOnClose) && deferCloseWhileWaiting(this)) {
        e->ignore();
        return true;
    }
    return QDialog::event(e);
}

void Form::done(int r)
{
    // A window shown modally is freed by its own wait when that returns; this one frees itself.
    if (testAttribute(Qt::WA_DeleteOnClose) && deferCloseWhileWaiting(this))
        return;
    QDialog::done(r);
}

void Form::setEnterMovesFocus(bool on) { m_enterMovesFocus = on; }

void Form::keyPressEvent(QKeyEvent* e)
{
    // The windows close through their own exit buttons, not through Esc or a default button.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool Form::eventFilter(QObject* watched, QEvent* event)
{
    if (m_enterMovesFocus && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && ke->modifiers() == Qt::NoModifier) {
            auto* w = qobject_cast<QWidget*>(watched);
            const bool isEdit = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)
                || qobject_cast<QAbstractSpinBox*>(w);
            bool inGrid = false;
            for (QWidget* p = w ? w->parentWidget() : nullptr; p && !inGrid; p = p->parentWidget())
                inGrid = qobject_cast<QAbstractItemView*>(p) != nullptr;
            if (isEdit && !inGrid && w->window() == this && !w->property("enterIsOk").toBool()) {
                focusNextChild();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace cs::ui

#include "platform/ui/Form.h"
#include "platform/ui/ModalHost.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>

namespace cs::ui {

QRect availableArea(const QWidget* window)
{
    QScreen* screen = nullptr;
    if (window && window->parentWidget())
        screen = window->parentWidget()->screen();
    if (!screen && window)
        screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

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

void Form::setVisible(bool visible)
{
    const bool first = visible && !m_placed;
    if (first)
        fitIntoScreen();
    QDialog::setVisible(visible);
    if (first) {
        m_placed = true;
        // The frame is known once the window is up: the window and its frame go inside the area.
        fitIntoScreen();
    }
}

void Form::fitIntoScreen()
{
    const QRect area = availableArea(this);
    if (!area.isValid())
        return;
    // The frame around the window: its own once shown, else that of the window it opens over.
    QSize frame = frameGeometry().size() - geometry().size();
    if (!isVisible())
        if (const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr; owner && owner->isVisible())
            frame = owner->frameGeometry().size() - owner->geometry().size();
    const QSize room = (area.size() - frame).expandedTo(minimumSize());
    if (width() > room.width() || height() > room.height())
        resize(size().boundedTo(room));
    if (!isVisible())
        return;
    QRect outer = frameGeometry();
    if (area.contains(outer))
        return;
    outer.moveRight(qMin(outer.right(), area.right()));
    outer.moveBottom(qMin(outer.bottom(), area.bottom()));
    outer.moveLeft(qMax(outer.left(), area.left()));
    outer.moveTop(qMax(outer.top(), area.top()));
    move(outer.topLeft());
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

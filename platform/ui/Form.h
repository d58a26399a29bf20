#pragma once
#include "platform/ui/KeyFilters.h"

#include <QDialog>
#include <QRect>

namespace cs::ui {

// The part of the screen a window of the program may take (the screen's area less the task
// bars): the screen of the window's opener, else the primary one.
QRect availableArea(const QWidget* window);

// Base of every window of both programs but the main windows. A window frees itself when it
// closes, so its instance pointer (a QPointer named like the form, e.g. fContract_View) clears
// itself. Openers follow one protocol: create into the pointer, call the setters, PrepareForm(),
// then showModal() or showModeless().
class Form : public QDialog {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);
    // Shown through the modal host, so tests can drive it.
    int showModal();
    void showModeless();

    // Enter in an edit moves the focus to the next control and is swallowed.
    void setEnterMovesFocus(bool on);

    // A window opens no larger than the screen's available area and inside it, so its amounts
    // and its buttons are in reach on a small screen; the size a window asks for is its size on
    // a screen large enough.
    void setVisible(bool visible) override;

protected:
    // A window that frees itself on close waits, before it goes, for the waits its own code has
    // on the stack (a preview it opened, a window it shows modally): it ends them and closes
    // once they have returned.
    bool event(QEvent* e) override;
    void done(int r) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitIntoScreen();
    bool m_enterMovesFocus = true;
    bool m_placed = false;
};

} // namespace cs::ui

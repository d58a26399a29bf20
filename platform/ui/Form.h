#pragma once
#include "platform/ui/Messages.h"

#include <QDialog>
#include <QPointer>
#include <functional>

namespace cs::ui {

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

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_enterMovesFocus = true;
};

// Accepts only digits and Backspace in a line edit (year and month edits); with
// allowBackspace false, Backspace is discarded as well.
void digitsOnly(class QLineEdit* edit, bool allowBackspace = true);

// The opener protocol for a modal window: create into the instance pointer, the setters,
// PrepareForm, show. A database that refuses in PrepareForm ends the action in the error box and
// the window goes away unseen.
template <typename T>
void openModal(QPointer<T>& instance, QWidget* owner, const std::function<void(T&)>& setup = {})
{
    instance = new T(owner);
    if (setup)
        setup(*instance);
    bool prepared = false;
    runAction([&] {
        instance->PrepareForm();
        prepared = true;
    });
    if (!prepared) {
        delete instance.data();
        return;
    }
    instance->showModal();
}

} // namespace cs::ui

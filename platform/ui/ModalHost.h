#pragma once
#include <functional>

class QDialog;
class QWidget;

namespace cs::ui {

// Every modal window is shown through here. In the program it is QDialog::exec(); a test
// installs a driver that is handed the shown dialog, works it through its named components and
// closes it, so nothing blocks.
int execModal(QDialog* dialog);

using ModalDriver = std::function<void(QDialog*)>;
void setModalDriver(ModalDriver driver);
bool hasModalDriver();

// A window that frees itself on close and clears the given pointer: the opener protocol's
// "single instance variable" is a QPointer, which clears itself when the window is freed.

// Every local event loop of the program (a preview that waits, a modal window, a message box)
// runs while a WaitScope names the window it waits for. The code that waits belongs to the
// window that window lies in (its opener), and resumes in it when the wait returns: so a window
// that frees itself on close must not go while a wait inside it is on the stack.
class WaitScope {
public:
    explicit WaitScope(QWidget* waitedFor);
    ~WaitScope();
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;

private:
    int m_id;
};

// The waits on the stack for windows inside window (its own windows at any depth, not itself);
// with no window, every wait of the program.
int waitsInside(const QWidget* window);

// For a window about to close and free itself: while waits inside it are on the stack, they are
// ended (the windows they wait for are closed), the window is closed again once the last of them
// has returned, and the answer is true: the close is to be left undone for now. False when nothing
// inside waits. With everything, every wait of the program counts (the main window: the program
// ends with it, whatever window a wait belongs to).
bool deferCloseWhileWaiting(QWidget* window, bool everything = false);

// True for a window whose wait was ended that way, not by the user: a question ended so is no
// consent to anything.
bool endedByClose(const QWidget* window);

} // namespace cs::ui

#include "platform/ui/ModalHost.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace cs::ui {
namespace {
ModalDriver g_driver;
constexpr const char* kEndedByClose = "endedByClose";

// A wait on the stack: the window it waits for and, taken when it began, the windows that window
// lies in, so that a wait still counts for them when its own window is already gone.
struct Wait {
    int id;
    QPointer<QWidget> window;
    std::vector<QPointer<QWidget>> around;
};
std::vector<Wait> g_waits;
int g_lastId = 0;

// Windows whose close waits for the waits inside them to return; null: the whole program's.
struct Deferred {
    QPointer<QWidget> window;
    bool everything;
};
std::vector<Deferred> g_deferred;

bool isInside(const Wait& w, const QWidget* window)
{
    if (!window)
        return true;
    return std::any_of(w.around.begin(), w.around.end(), [&](const QPointer<QWidget>& p) { return p == window; });
}

int countInside(const QWidget* window)
{
    return int(std::count_if(g_waits.begin(), g_waits.end(), [&](const Wait& w) { return isInside(w, window); }));
}

// Closes the windows of the waits inside window, innermost first, so their loops return.
void endWaitsInside(const QWidget* window)
{
    std::vector<QPointer<QWidget>> targets;
    for (auto it = g_waits.rbegin(); it != g_waits.rend(); ++it)
        if (isInside(*it, window) && it->window)
            targets.push_back(it->window);
    for (const QPointer<QWidget>& t : targets) {
        if (!t)
            continue;
        t->setProperty(kEndedByClose, true);
        if (auto* d = qobject_cast<QDialog*>(t.data()))
            d->reject();
        else
            t->close();
    }
}

// After a wait has returned: a window whose close waited for it closes once nothing inside it
// waits. The close is queued, so it runs when the code that waited has returned to the loop.
void closeWhatWaited()
{
    for (size_t i = 0; i < g_deferred.size();) {
        Deferred d = g_deferred[i];
        if (!d.window) {
            g_deferred.erase(g_deferred.begin() + ptrdiff_t(i));
            continue;
        }
        if (countInside(d.everything ? nullptr : d.window.data()) > 0) {
            ++i;
            continue;
        }
        g_deferred.erase(g_deferred.begin() + ptrdiff_t(i));
        QWidget* w = d.window;
        QTimer::singleShot(0, w, [w] { w->close(); });
    }
}
} // namespace

int execModal(QDialog* dialog)
{
    WaitScope wait(dialog);
    if (!g_driver)
        return dialog->exec();
    QPointer<QDialog> guard(dialog);
    dialog->setModal(true);
    dialog->show();
    g_driver(dialog);
    if (!guard)
        return QDialog::Rejected;
    // A driver that forgot to close the window must not leave a test hanging on it.
    if (guard->isVisible())
        guard->reject();
    return guard->result();
}

void setModalDriver(ModalDriver driver) { g_driver = std::move(driver); }
bool hasModalDriver() { return static_cast<bool>(g_driver); }

WaitScope::WaitScope(QWidget* waitedFor) : m_id(++g_lastId)
{
    Wait w{m_id, waitedFor, {}};
    for (QWidget* p = waitedFor ? waitedFor->parentWidget() : nullptr; p; p = p->parentWidget())
        w.around.emplace_back(p);
    g_waits.push_back(std::move(w));
}

WaitScope::~WaitScope()
{
    g_waits.erase(std::remove_if(g_waits.begin(), g_waits.end(), [&](const Wait& w) { return w.id == m_id; }),
                  g_waits.end());
    closeWhatWaited();
}

int waitsInside(const QWidget* window) { return countInside(window); }

bool deferCloseWhileWaiting(QWidget* window, bool everything)
{
    const QWidget* scope = everything ? nullptr : window;
    if (countInside(scope) == 0)
        return false;
    const bool known = std::any_of(g_deferred.begin(), g_deferred.end(),
                                   [&](const Deferred& d) { return d.window == window; });
    if (!known)
        g_deferred.push_back({window, everything});
    endWaitsInside(scope);
    return true;
}

bool endedByClose(const QWidget* window) { return window && window->property(kEndedByClose).toBool(); }

} // namespace cs::ui

#pragma once
#include "platform/ui/Messages.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace cs::ui {

// The opener protocol of a modal window: create it into its instance pointer, call its setters,
// PrepareForm, show it modally. A database that refuses in PrepareForm ends the action in the
// error box, and the window goes away unseen.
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

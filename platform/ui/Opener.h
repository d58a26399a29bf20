#pragma once
#include "platform/ui/Messages.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace cs::ui {

// The opener protocol's PrepareForm step, for a window just created into its instance pointer: a
// database that refuses ends the action in the error box and the window goes away unseen. True
// when the window may be shown.
template <typename T>
bool prepareOrDiscard(QPointer<T>& instance)
{
    const bool prepared = runPrepare([&] { instance->PrepareForm(); });
    if (!prepared)
        delete instance.data();
    return prepared;
}

// The opener protocol of a modal window: create it into its instance pointer, call its setters,
// PrepareForm, show it modally.
template <typename T>
void openModal(QPointer<T>& instance, QWidget* owner, const std::function<void(T&)>& setup = {})
{
    instance = new T(owner);
    if (setup)
        setup(*instance);
    if (prepareOrDiscard(instance))
        instance->showModal();
}

} // namespace cs::ui

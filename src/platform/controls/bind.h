#pragma once
// Binds control events to a window's handlers, each of which receives the
// control it answers (Window1::BevelButton4_Action(button)).
//
// An event that reaches a window that is closing runs nothing: its controls
// are on their way out, and a handler must not act on them or on what they
// stood for. A button pressed while a command waits for its work runs
// nothing either, however it was pressed (an accessibility action presses
// it without a click of the mouse): the user's input is refused then, but
// in a dialog opened meanwhile (platform::takesUserInput). And no failure
// goes on into Qt: a handler catches its own with its "Err." box
// (platform::guarded); one that still escapes is shown in a box that names
// the handler.

#include "platform/controls/events.h"
#include "platform/guards.h"
#include "platform/while_answering.h"
#include "platform/window.h"

#include <QObject>
#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

class QMimeData;

namespace platform {

// Runs a bound handler of window unless the window is closing. where names
// the handler for a failure nothing else caught ("TextArea1_TextChange").
// What the handler answers (a drop's handler: whether it took the drop) is
// given back; where it did not run or failed, the answer is empty (false).
// A window of ours (platform::Window) is not deleted while the handler
// runs: a handler may wait for work several times (runWhileAnswering), and
// a window closed during one wait is otherwise deleted at the next turn of
// an event loop that Qt takes for one outside the handler, which the next
// wait's is where the handler was run from no event loop at all; the
// handler still acts on the window.
template <class W, class Body>
auto runHandler(W* window, const QString& where, Body&& body) -> decltype(body()) {
    using Answer = decltype(body());
    if (window->isClosing())
        return Answer();
    std::optional<Window::DeletionHeld> held;
    if constexpr (std::is_base_of_v<Window, W>)
        held.emplace(*window);
    try {
        return body();
    } catch (...) {
        reportUnexpected(where);
        return Answer();
    }
}

// Wraps a handler so that it runs only while window is open; the handler
// takes the arguments of the signal it is connected to.
template <class W, class Handler>
auto whileOpen(W* window, const char* where, Handler handler) {
    return [window, where, handler = std::move(handler)](auto&&... args) {
        return runHandler(window, QLatin1String(where), [&] { return handler(std::forward<decltype(args)>(args)...); });
    };
}

// Action: a button's click.
template <class W, class Button>
void onAction(W* window, Button* button, void (W::*handler)(Button*)) {
    QObject::connect(button, &Button::clicked, window, [window, button, handler] {
        if (!takesUserInput(*button))
            return;
        runHandler(window, button->objectName() + QLatin1String("_Action"), [&] { (window->*handler)(button); });
    });
}

// Change: a list's chosen row; for a list box also a selection cleared.
template <class W, class List>
void onChange(W* window, List* list, void (W::*handler)(List*)) {
    const auto run = [window, list, handler] {
        runHandler(window, list->objectName() + QLatin1String("_Change"), [&] { (window->*handler)(list); });
    };
    if constexpr (requires { &List::itemSelectionChanged; })
        QObject::connect(list, &List::itemSelectionChanged, window, run);
    else
        QObject::connect(list, &List::currentIndexChanged, window, run);
}

// GotFocus: the control takes the keyboard focus.
template <class W, class Control>
void onGotFocus(W* window, Control* control, void (W::*handler)(Control*)) {
    onFocusIn(control, [window, control, handler] {
        runHandler(window, control->objectName() + QLatin1String("_GotFocus"), [&] { (window->*handler)(control); });
    });
}

// DropObject: files or text dropped on the control; the handler says
// whether it took them. A drop on a closing window takes nothing.
template <class W, class Control>
void onDropObject(W* window, Control* control, bool (W::*handler)(Control*, const QMimeData&)) {
    onDrop(control, [window, control, handler](const QMimeData& obj) {
        return runHandler(window, control->objectName() + QLatin1String("_DropObject"),
                          [&] { return (window->*handler)(control, obj); });
    });
}

}  // namespace platform

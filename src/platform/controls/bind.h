#pragma once
// Binds control events to a window's handlers, each of which receives the
// control it answers (Window1::BevelButton4_Action(button)). An event that
// reaches a window that is closing runs nothing: its controls are on their
// way out, and a handler must not act on them or on what they stood for.

#include "platform/controls/events.h"

#include <QObject>

#include <utility>

class QMimeData;

namespace platform {

// Wraps a handler so that it runs only while window is open; the handler
// takes the arguments of the signal it is connected to.
template <class W, class Handler>
auto whileOpen(W* window, Handler handler) {
    return [window, handler = std::move(handler)](auto&&... args) {
        if (!window->isClosing())
            handler(std::forward<decltype(args)>(args)...);
    };
}

// Action: a button's click.
template <class W, class Button>
void onAction(W* window, Button* button, void (W::*handler)(Button*)) {
    QObject::connect(button, &Button::clicked, window, [window, button, handler] {
        if (!window->isClosing())
            (window->*handler)(button);
    });
}

// Change: a list's chosen row; for a list box also a selection cleared.
template <class W, class List>
void onChange(W* window, List* list, void (W::*handler)(List*)) {
    const auto run = [window, list, handler] {
        if (!window->isClosing())
            (window->*handler)(list);
    };
    if constexpr (requires { &List::itemSelectionChanged; })
        QObject::connect(list, &List::itemSelectionChanged, window, run);
    else
        QObject::connect(list, &List::currentIndexChanged, window, run);
}

// GotFocus: the control takes the keyboard focus.
template <class W, class Control>
void onGotFocus(W* window, Control* control, void (W::*handler)(Control*)) {
    onFocusIn(control, whileOpen(window, [window, control, handler] { (window->*handler)(control); }));
}

// DropObject: files or text dropped on the control.
template <class W, class Control>
void onDropObject(W* window, Control* control, void (W::*handler)(Control*, const QMimeData&)) {
    onDrop(control,
           whileOpen(window, [window, control, handler](const QMimeData& obj) { (window->*handler)(control, obj); }));
}

}  // namespace platform

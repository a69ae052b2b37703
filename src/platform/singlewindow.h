#pragma once
// Base of a window class of which at most one window is open at a time.
//
// instance() returns the open window or builds and opens a new one;
// existing() never builds one. A window counts as open from the start of its
// construction until its Close event has run, so asking again after the user
// closed it builds a fresh window.

#include "platform/window.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <stdexcept>

namespace platform {

// A window was asked to be built off the user-interface thread.
class ThreadAccessError : public std::logic_error {
public:
    ThreadAccessError() : std::logic_error("windows are built on the user-interface thread only") {}
};

template <class W>
class SingleWindow : public Window {
public:
    // Any thread finds the open window; only the user-interface thread
    // builds one (elsewhere: ThreadAccessError, and no window).
    static W* instance() {
        if (!m_open) {
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                throw ThreadAccessError();
            new W;  // registers itself below; deleted when it closes
        }
        return existing();
    }

    static W* existing() { return static_cast<W*>(m_open.data()); }

protected:
    SingleWindow() {
        m_open = this;
        connect(this, &Window::closed, this, [this] {
            if (m_open == this)
                m_open = nullptr;
        });
    }

private:
    static inline QPointer<Window> m_open;
};

}  // namespace platform

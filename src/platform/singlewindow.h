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

namespace platform {

template <class W>
class SingleWindow : public Window {
public:
    // Only on the user-interface thread.
    static W* instance() {
        Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
        if (!open_)
            new W;  // registers itself below; deleted when it closes
        return existing();
    }

    static W* existing() { return static_cast<W*>(open_.data()); }

protected:
    SingleWindow() {
        open_ = this;
        connect(this, &Window::closed, this, [this] {
            if (open_ == this)
                open_ = nullptr;
        });
    }

private:
    static inline QPointer<Window> open_;
};

}  // namespace platform

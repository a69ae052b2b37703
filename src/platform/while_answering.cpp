#include "platform/while_answering.h"

#include "platform/window.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QScopeGuard>
#include <QWidget>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace platform {

namespace {

// Whether an event is the user's input, refused while a command waits. A
// close is refused only where the user asked for it through the window
// system: the program may close a window itself meanwhile
// (Window::DeletionHeld). Both come to a window's QWindow through the
// window system; the widget is then sent the user's as spontaneous, the
// program's as its own.
bool isUserInput(const QObject& receiver, const QEvent& event) {
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    case QEvent::Close:
        return event.spontaneous() && receiver.isWidgetType();
    default:
        return false;
    }
}

// Refuses the user's input while it is installed on the application.
class InputRefusal final : public QObject {
protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!isUserInput(*receiver, *event))
            return false;
        // Refused: the key is nobody's (no shortcut takes it), a drag source
        // is told no, a close is vetoed.
        if (event->type() == QEvent::ShortcutOverride)
            event->accept();
        else
            event->ignore();
        return true;
    }
};

// Waits under way, on the user-interface thread only; those a modal dialog
// shown meanwhile has set aside are not counted (ModalWhileWaiting).
int waits = 0;

// The refusal and the wait cursor, on or off.
void refuseInput(bool refuse) {
    static InputRefusal refusal;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    if (refuse)
        application->installEventFilter(&refusal);
    else
        application->removeEventFilter(&refusal);
    if (qobject_cast<QGuiApplication*>(application)) {
        if (refuse)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    }
}

// The user's input refused for the scope; waits nest.
class Waiting {
public:
    Waiting() {
        if (waits++ == 0)
            refuseInput(true);
    }
    ~Waiting() {
        if (--waits == 0)
            refuseInput(false);
    }
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;
};

}  // namespace

bool waiting() { return waits > 0; }

ModalWhileWaiting::ModalWhileWaiting() : m_waits(std::exchange(waits, 0)) {
    if (m_waits > 0)
        refuseInput(false);
}

ModalWhileWaiting::~ModalWhileWaiting() {
    if (m_waits > 0)
        refuseInput(true);
    waits = m_waits;
}

void runWhileAnswering(QWidget& widget, const std::function<void()>& work) {
    runWhileAnswering(widget, [&work](const StepHere&) { work(); });
}

void runWhileAnswering(QWidget& widget, const std::function<void(const StepHere& here)>& work) {
    struct Done {
        std::mutex mutex;
        std::condition_variable told;
        bool done = false;
        std::exception_ptr failure;
        // The step handed here and not run yet, and the outcome of the last
        // one run.
        const std::function<void()>* step = nullptr;
        bool stepRun = false;
        std::exception_ptr stepFailure;
    } done;
    QEventLoop loop;
    // Runs the step handed here, if one waits: from the event loop, or from
    // a wait without it.
    const auto runStep = [&done] {
        const std::function<void()>* step = nullptr;
        {
            const std::lock_guard lock(done.mutex);
            step = std::exchange(done.step, nullptr);
        }
        if (!step)
            return;
        std::exception_ptr failure;
        try {
            (*step)();
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(done.mutex);
            done.stepFailure = failure;
            done.stepRun = true;
        }
        done.told.notify_all();
    };
    const StepHere here = [&done, &loop, &runStep](const std::function<void()>& step) {
        {
            const std::lock_guard lock(done.mutex);
            done.step = &step;
            done.stepRun = false;
        }
        done.told.notify_all();
        // Queued, as the loop's end is: it runs between two turns of the
        // loop, or is dropped with the loop where the wait took it first.
        QMetaObject::invokeMethod(&loop, runStep, Qt::QueuedConnection);
        std::unique_lock lock(done.mutex);
        done.told.wait(lock, [&done] { return done.stepRun; });
        if (std::exception_ptr failure = std::exchange(done.stepFailure, nullptr))
            std::rethrow_exception(failure);
    };
    std::thread worker;
    try {
        worker = std::thread([&done, &work, &loop, &here] {
            try {
                work(here);
            } catch (...) {
                done.failure = std::current_exception();
            }
            {
                const std::lock_guard lock(done.mutex);
                done.done = true;
            }
            done.told.notify_all();
            // Queued, so that it reaches the loop whether it runs yet or not;
            // dropped with the loop where it never ran.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        // No thread to be had: done here, steps and all.
        work([](const std::function<void()>& step) { step(); });
        return;
    }
    // Joined on every way out: nothing the work uses may go before it ends.
    const auto joined = qScopeGuard([&worker] { worker.join(); });
    // Waits for the work without the event loop, running the steps it hands
    // here meanwhile; false where `until` came first (the loop then runs
    // them, so that steps coming one after another cannot keep it away).
    using Clock = std::chrono::steady_clock;
    const auto waitHere = [&done, &runStep](std::optional<Clock::time_point> until) {
        std::unique_lock lock(done.mutex);
        while (!done.done) {
            if (until && Clock::now() >= *until)
                return false;
            if (done.step) {
                lock.unlock();
                runStep();
                lock.lock();
            } else if (until) {
                done.told.wait_until(lock, *until);
            } else {
                done.told.wait(lock);
            }
        }
        return true;
    };
    if (!waitHere(Clock::now() + std::chrono::milliseconds(kQuietWaitMs))) {
        std::optional<Window::DeletionHeld> held;
        if (auto* window = qobject_cast<Window*>(widget.window()))
            held.emplace(*window);
        const Waiting refused;
        // Every event is taken as it comes, the user's input to be refused
        // then. Left early where the application quits: the work, and the
        // steps it hands here, are then waited for.
        loop.exec();
    }
    waitHere(std::nullopt);
    if (done.failure)
        std::rethrow_exception(done.failure);
}

}  // namespace platform

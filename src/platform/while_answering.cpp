#include "platform/while_answering.h"

#include "platform/window.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>
#include <QScopeGuard>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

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

// The windows shown during each wait under way that may take the user's
// input, innermost last (on the user-interface thread only), each of one
// of two kinds:
// - a dialog: a modal window, which takes the input, and so do the windows
//   it opens in turn (they have it among their transient parents);
// - a popup over a dialog: a popup Qt gives no owner (a line edit's
//   completion list, a menu with no parent), which belongs to the modal
//   window on top when it shows, whichever window opened it (the waiting
//   window, that dialog, another one below it): the user could act in
//   nothing else then. It takes the input where that dialog does, and
//   nowhere once the dialog is gone.
// An entry leaves its list once its window is hidden or gone.
struct Taking {
    enum class Kind { Dialog, PopupOverDialog };
    Kind kind = Kind::Dialog;
    QPointer<QWindow> window;
    QPointer<QWindow> over;  // a popup's dialog: none once it is gone
};
using Dialogs = std::vector<Taking>;
std::vector<Dialogs> waits;

// Whether the wait cursor is ours on the application's cursor stack.
bool waitCursorShown = false;

// The wait cursor shows while a command waits, but not over a dialog
// opened meanwhile: it is the user's to answer.
void showWaitCursor() {
    const bool show =
        !waits.empty() && std::none_of(waits.back().begin(), waits.back().end(), [](const Taking& taking) {
            return taking.window && taking.kind == Taking::Kind::Dialog;
        });
    if (show == waitCursorShown || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    waitCursorShown = show;
    if (show)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

// Follows a window shown or hidden during a wait: a modal one shown takes
// the user's input until it is hidden again, whoever showed it. A popup
// that Qt gives no owner (a line edit's completion list) is the modal
// window's on top when it shows: it takes the input where that window
// does, until it is hidden, and nowhere once that window is gone. A popup
// with an owner (a combo box's list, a menu) is its owner's.
void follow(QWindow& window, bool shown) {
    for (Dialogs& dialogs : waits)
        std::erase_if(dialogs, [&window](const Taking& taking) { return !taking.window || taking.window == &window; });
    if (shown && window.isTopLevel()) {
        QWindow* modal = QGuiApplication::modalWindow();
        if (window.modality() != Qt::NonModal)
            waits.back().push_back({Taking::Kind::Dialog, &window, nullptr});
        else if (window.type() == Qt::Popup && !window.transientParent() && modal)
            waits.back().push_back({Taking::Kind::PopupOverDialog, &window, modal});
    }
    showWaitCursor();
}

// The window an object's input comes through: a window, a widget's, or
// that of the nearest of its owners that is either.
QWindow* windowOf(const QObject& object) {
    for (const QObject* owner = &object; owner; owner = owner->parent()) {
        if (owner->isWindowType())
            return const_cast<QWindow*>(static_cast<const QWindow*>(owner));
        if (owner->isWidgetType())
            return static_cast<const QWidget*>(owner)->window()->windowHandle();
    }
    return nullptr;
}

// Refuses the user's input while it is installed on the application, but
// for the dialogs opened since the innermost wait began.
class InputRefusal final : public QObject {
protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && receiver->isWindowType()) {
            follow(*static_cast<QWindow*>(receiver), event->type() == QEvent::Show);
            return false;
        }
        if (!isUserInput(*receiver, *event) || takesUserInput(*receiver))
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

InputRefusal* refusal() {
    static InputRefusal refusal;
    return &refusal;
}

// The user's input refused for the scope; waits nest. A dialog opened
// during an inner wait and still shown after it (one that does not hold
// its opener) was opened during the outer one too.
class Waiting {
public:
    Waiting() {
        if (waits.empty()) {
            if (QCoreApplication* application = QCoreApplication::instance())
                application->installEventFilter(refusal());
        }
        waits.emplace_back();
        showWaitCursor();
    }
    ~Waiting() {
        Dialogs inner = std::move(waits.back());
        waits.pop_back();
        if (waits.empty()) {
            if (QCoreApplication* application = QCoreApplication::instance())
                application->removeEventFilter(refusal());
        } else {
            std::erase_if(inner, [](const Taking& taking) { return !taking.window; });
            waits.back().insert(waits.back().end(), inner.begin(), inner.end());
        }
        showWaitCursor();
    }
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;
};

}  // namespace

bool waiting() { return !waits.empty(); }

bool takesUserInput(const QObject& object) {
    if (waits.empty())
        return true;
    // A menu item is the user's where one of the menus or bars showing it is.
    if (const auto* action = qobject_cast<const QAction*>(&object)) {
        const QObjectList holders = action->associatedObjects();
        return std::any_of(holders.begin(), holders.end(),
                           [](const QObject* holder) { return takesUserInput(*holder); });
    }
    const Dialogs& dialogs = waits.back();
    if (dialogs.empty())
        return false;
    // A popup, a menu or a dialog opened from a dialog has it among its
    // transient parents; a popup with no owner is taken as the dialog it
    // showed over, and as nobody's once that is gone.
    QWindow* window = windowOf(object);
    while (window) {
        const auto taking = std::find_if(dialogs.begin(), dialogs.end(),
                                         [window](const Taking& taking) { return taking.window == window; });
        if (taking == dialogs.end())
            window = window->parent(QWindow::IncludeTransients);
        else if (taking->kind == Taking::Kind::Dialog)
            return true;
        else
            window = taking->over;
    }
    return false;
}

void runWhileAnswering(QWidget& widget, const std::function<void()>& work) {
    runWhileAnswering(widget, [&work](const StepHere&) { work(); });
}

namespace {

// What the work and the user-interface thread tell each other during a wait.
struct Done {
    std::mutex mutex;
    std::condition_variable told;
    bool done = false;
    std::exception_ptr failure;
    // The step handed here and not run yet, whether the last one handed has
    // run, and its failure.
    const std::function<void()>* step = nullptr;
    bool stepRun = true;
    std::exception_ptr stepFailure;

    // Runs the step handed here, if one waits: from the event loop, or from
    // a wait without it.
    void runStep() {
        const std::function<void()>* handed = nullptr;
        {
            const std::lock_guard lock(mutex);
            handed = std::exchange(step, nullptr);
        }
        if (!handed)
            return;
        std::exception_ptr stepFailed;
        try {
            (*handed)();
        } catch (...) {
            stepFailed = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex);
            stepFailure = stepFailed;
            stepRun = true;
        }
        told.notify_all();
    }
};

// Steps handed from the work's thread to the wait's.
class StepsHere final : public StepHere {
public:
    StepsHere(Done& done, QEventLoop& loop) : m_done(done), m_loop(loop) {}
    void handOver(const std::function<void()>& step) const override {
        {
            const std::lock_guard lock(m_done.mutex);
            m_done.step = &step;
            m_done.stepRun = false;
        }
        m_done.told.notify_all();
        // Queued, as the loop's end is: it runs between two turns of the
        // loop, or is dropped with the loop where the wait took it first.
        QMetaObject::invokeMethod(
            &m_loop, [&done = m_done] { done.runStep(); }, Qt::QueuedConnection);
    }
    void waitForStep() const override {
        std::unique_lock lock(m_done.mutex);
        m_done.told.wait(lock, [this] { return m_done.stepRun; });
        if (std::exception_ptr failure = std::exchange(m_done.stepFailure, nullptr))
            std::rethrow_exception(failure);
    }

private:
    Done& m_done;
    QEventLoop& m_loop;
};

// Steps run as they are handed over, where the work runs here too.
class StepsInline final : public StepHere {
public:
    void handOver(const std::function<void()>& step) const override {
        try {
            step();
        } catch (...) {
            m_failure = std::current_exception();
        }
    }
    void waitForStep() const override {
        if (std::exception_ptr failure = std::exchange(m_failure, nullptr))
            std::rethrow_exception(failure);
    }

private:
    mutable std::exception_ptr m_failure;
};

}  // namespace

void runWhileAnswering(QWidget& widget, const std::function<void(const StepHere& here)>& work) {
    Done done;
    QEventLoop loop;
    const StepsHere here(done, loop);
    std::thread worker;
    try {
        worker = std::thread([&done, &work, &loop, &here] {
            try {
                if (const WorkPause pause = workPause.load())
                    pause();
                work(here);
            } catch (...) {
                done.failure = std::current_exception();
            }
            // A step still handed over runs before the work is done: it
            // reads what the work kept for it.
            try {
                here.waitForStep();
            } catch (...) {
                if (!done.failure)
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
        const StepsInline steps;
        work(steps);
        steps.waitForStep();
        return;
    }
    // Joined on every way out: nothing the work uses may go before it ends.
    const auto joined = qScopeGuard([&worker] { worker.join(); });
    // Waits for the work without the event loop, running the steps it hands
    // here meanwhile; false where `until` came first (the loop then runs
    // them, so that steps coming one after another cannot keep it away).
    using Clock = std::chrono::steady_clock;
    const auto waitHere = [&done](std::optional<Clock::time_point> until) {
        std::unique_lock lock(done.mutex);
        while (!done.done) {
            if (until && Clock::now() >= *until)
                return false;
            if (done.step) {
                lock.unlock();
                done.runStep();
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

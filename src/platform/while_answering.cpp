#include "platform/while_answering.h"

#include "platform/window.h"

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

namespace platform {

void runWhileAnswering(QWidget& widget, const std::function<void()>& work) {
    struct Done {
        std::mutex mutex;
        std::condition_variable told;
        bool done = false;
        std::exception_ptr failure;
    } done;
    QEventLoop loop;
    std::thread worker;
    try {
        worker = std::thread([&done, &work, &loop] {
            try {
                work();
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
        work();  // no thread to be had: done here
        return;
    }
    // Joined on every way out: nothing the work uses may go before it ends.
    const auto joined = qScopeGuard([&worker] { worker.join(); });
    bool quick = false;
    {
        std::unique_lock lock(done.mutex);
        quick = done.told.wait_for(lock, std::chrono::milliseconds(kQuietWaitMs), [&done] { return done.done; });
    }
    if (!quick) {
        std::optional<Window::DeletionHeld> held;
        if (auto* window = qobject_cast<Window*>(widget.window()))
            held.emplace(*window);
        // Left early where the application quits: the work is then waited for.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    {
        std::unique_lock lock(done.mutex);
        done.told.wait(lock, [&done] { return done.done; });
    }
    if (done.failure)
        std::rethrow_exception(done.failure);
}

}  // namespace platform

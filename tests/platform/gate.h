#pragma once
// Work a test holds until it lets it go, so that the work is still under
// way when the test acts, however fast or busy the machine is. A pause of
// some milliseconds instead ends before the test acts on a busy machine,
// and a wait that ends within a few milliseconds never runs the event loop
// (platform::kQuietWaitMs): a test paced by time passes or fails by the
// machine's load.

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

class Gate {
public:
    // Lets the held thread go on, from any thread.
    void open() {
        {
            const std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_opened.notify_all();
    }
    // Holds the calling thread until the gate is open: true. A gate nobody
    // opens lets it go after a minute, false, so that a test whose opener
    // never ran fails on what it finds instead of hanging.
    bool pass() {
        std::unique_lock lock(m_mutex);
        return m_opened.wait_for(lock, std::chrono::minutes(1), [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

// Runs `check` on the user-interface thread at the next turn of its event
// loop and returns once it has run, true: called from work off that
// thread, it holds the work until the window has answered, and the check
// sees the work under way. Called on that thread itself (work run where no
// thread could be started), nothing could run it meanwhile; and where the
// event loop does not turn within a minute, the check never runs: false.
inline bool runOnTheLoop(std::function<void()> check) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread())
        return false;
    struct Turn {
        std::mutex mutex;
        std::condition_variable ran;
        bool done = false;
        bool abandoned = false;
    };
    const auto turn = std::make_shared<Turn>();
    QMetaObject::invokeMethod(
        application,
        [turn, check = std::move(check)] {
            // Held across the check: the work cannot give up on it meanwhile.
            const std::lock_guard lock(turn->mutex);
            if (turn->abandoned)
                return;
            check();
            turn->done = true;
            turn->ran.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(turn->mutex);
    turn->abandoned = !turn->ran.wait_for(lock, std::chrono::minutes(1), [&turn] { return turn->done; });
    return !turn->abandoned;
}

#pragma once
// The date rewrite's worker started so that the test learns when its
// thread has ended: by then it has handed back whatever it will, posted to
// the user-interface thread, where delivering the posted events
// (QCoreApplication::sendPostedEvents()) makes "nothing arrived" final.
// One worker at a time, for the scope of a WorkerEnds.

#include "platform/gate.h"
#include "text/thread1.h"

#include <atomic>
#include <memory>
#include <thread>
#include <utility>

class WorkerEnds {
public:
    WorkerEnds() : m_previous(std::exchange(Thread1::start, &startTellingItsEnd)) {
        s_ended = std::make_unique<Gate>();
        s_hasEnded = false;
    }
    ~WorkerEnds() { Thread1::start = m_previous; }
    WorkerEnds(const WorkerEnds&) = delete;
    WorkerEnds& operator=(const WorkerEnds&) = delete;

    // Whether the worker's thread has ended; for QTRY_VERIFY.
    bool ended() const { return s_hasEnded; }
    // Holds this thread, without the event loop, until the worker's thread
    // has ended: true (false where it has not within a minute).
    bool pass() const { return s_ended->pass(); }

private:
    static std::jthread startTellingItsEnd(Thread1::Body body) {
        return std::jthread([body = std::move(body)](std::stop_token stop) {
            body(std::move(stop));
            s_hasEnded = true;
            s_ended->open();
        });
    }

    static inline std::unique_ptr<Gate> s_ended;
    static inline std::atomic<bool> s_hasEnded = false;
    Thread1::Start m_previous;
};

#pragma once
// A command's waits held by the test: a wait's work holds on its thread
// until the user-interface thread has run a call the test gives, which it
// can do only in that wait's event loop. So the call runs while the
// command waits, whether the work would have been done in a moment or not,
// and nothing the test checks depends on how long anything takes. And what
// such a call does most: closing the main window meanwhile.

#include "editor/textarea_swap.h"
#include "mainwindow/closealertwdw.h"
#include "mainwindow/window1.h"
#include "platform/gate.h"
#include "platform/while_answering.h"

#include <QApplication>
#include <QEventLoop>
#include <QObject>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <utility>

namespace held {

// While it lives, every wait of platform::runWhileAnswering, the `n`th
// (from 1), holds its work until atWait(n) has run on the user-interface
// thread.
class WaitsHeld {
public:
    explicit WaitsHeld(std::function<void(int n)> atWait) {
        s_atWait = std::move(atWait);
        s_waits = 0;
        platform::workPause = pause;
    }
    ~WaitsHeld() {
        platform::workPause = nullptr;
        s_atWait = nullptr;
    }
    WaitsHeld(const WaitsHeld&) = delete;
    WaitsHeld& operator=(const WaitsHeld&) = delete;

    // The waits begun so far.
    static int waits() { return s_waits; }

private:
    static void pause() {
        const int n = ++s_waits;
        runOnTheLoop([n] { s_atWait(n); });
    }
    static inline std::atomic<int> s_waits = 0;
    static inline std::function<void(int)> s_atWait;
};

// While it lives, the first making of a new text (TextSwap::makingPause)
// holds until `meanwhile` has run on the user-interface thread; the
// makings after it go on at once. `meanwhile` is set, run and cleared on
// that thread only: the making's thread asks for it by name, never copies
// it.
class MakingHeld {
public:
    explicit MakingHeld(std::function<void()> meanwhile) {
        s_meanwhile = std::move(meanwhile);
        s_begun = false;
        s_ran = false;
        editor::TextSwap::makingPause = pause;
    }
    ~MakingHeld() {
        editor::TextSwap::makingPause = nullptr;
        s_meanwhile = nullptr;
    }
    MakingHeld(const MakingHeld&) = delete;
    MakingHeld& operator=(const MakingHeld&) = delete;

    // Whether `meanwhile` ran while the making waited.
    static bool ran() { return s_ran; }

private:
    static void pause() {
        if (!s_begun.exchange(true))
            s_ran = runOnTheLoop([] {
                if (s_meanwhile)
                    s_meanwhile();
            });
    }
    static inline std::atomic<bool> s_begun = false;
    static inline std::atomic<bool> s_ran = false;
    static inline std::function<void()> s_meanwhile;  // the user-interface thread's alone
};

// Closes the main window as the program may while a command waits: the
// close asks first, in a loop of its own, as it does whenever a task runs
// on the main text, and is answered "Quit" once the prompt shows. Whether
// the window closed; `asked`, whether the prompt showed.
inline bool closeAnsweringQuit(Window1& window, bool& asked) {
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, &answer, [&asked, &answer] {
        auto* prompt = qobject_cast<closealertwdw*>(QApplication::activeModalWidget());
        if (!prompt)
            return;
        answer.stop();
        asked = true;
        QTest::mouseClick(prompt->PushButton1, Qt::LeftButton);  // "Quit", clicked
    });
    answer.start(0);
    return window.close();
}

// Runs `input` as a test's direct call runs it, outside any event loop, or
// from the event loop, as the user's input and the program's timers do.
// Run from the event loop, a handler has its window's deletion held by Qt
// until it returns; run outside, only by the program's own holds.
inline void runFrom(bool fromLoop, const std::function<void()>& input) {
    if (!fromLoop) {
        input();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        input();
        loop.quit();
    });
    loop.exec();
}

}  // namespace held

#pragma once
// Work that would hold the window for a noticeable time, done on a thread
// of its own while the window goes on answering.
//
// The caller waits for the work and goes on from where it was, as if the
// work had run right there: a command that runs to its end inside its
// handler still does. Meanwhile the event loop runs, so the windows repaint
// and answer the window manager's pings, assistive technology's questions
// and the program's timers, but nothing the user does acts: mouse, keys,
// the wheel, drops and a request to close a window are refused as they
// come, as a window blocked by a modal dialog refuses them, never held back
// to act once the work is done; the controls' bound handlers and the menu
// commands run nothing, however they are reached (an accessibility action
// included); and the wait cursor shows. A window closed meanwhile by the
// program itself closes, but is deleted only once the work is done, and
// once the bound handler or menu command that waits is done, whatever it
// waits for after: the caller still acts on it (Window::DeletionHeld).
//
// One kind of window is the user's all the same: a modal dialog opened
// during the wait, whoever opens it (a box of the program's, the close
// prompt, or a library's own: a web page's alert, its questions, a file
// chooser), with the windows it opens in turn (a list's popup, a menu),
// and a popup no window owns that shows while it is the modal window on
// top (a line edit's completion list), as long as that dialog lasts: the
// user can act in nothing else.
// Such a dialog runs an event loop of its own inside the wait, which can
// end only once it is answered; while it shows, the wait cursor gives way
// to the ordinary one. A modal dialog that was already showing when the
// wait began (a command started from it) takes nothing until it ends.

#include <atomic>
#include <functional>

class QObject;
class QWidget;

namespace platform {

// Runs `work` on a thread of its own and returns once it is done, its
// failure thrown here. Work done within a few milliseconds is waited for
// without running the event loop. Where no thread can be started, the work
// runs on this thread. `widget`'s window is not deleted meanwhile.
void runWhileAnswering(QWidget& widget, const std::function<void()>& work);

// Hands steps of the work to the user-interface thread, one at a time: a
// step runs there between two turns of the event loop.
class StepHere {
public:
    // Runs `step` there and returns once it has run, its failure thrown
    // back.
    void operator()(const std::function<void()>& step) const {
        handOver(step);
        waitForStep();
    }
    // Hands `step` over and returns at once, so that the work goes on
    // beside it; `step`, and what it reads, must live until waitForStep()
    // has returned, which is called before the next step is handed over.
    virtual void handOver(const std::function<void()>& step) const = 0;
    // Returns once the step handed over has run (at once where none waits),
    // its failure thrown back.
    virtual void waitForStep() const = 0;

protected:
    ~StepHere() = default;
};
// The same for work with a part that only the user-interface thread may do
// (a widget's own state): it hands that part over in steps, each bounded by
// the work, and the window answers between them as it does while the work
// runs. Where no thread can be started, work and steps run on this thread.
void runWhileAnswering(QWidget& widget, const std::function<void(const StepHere& here)>& work);

// Whether a command waits for its work with the event loop running: the
// user's input is refused meanwhile, but for the dialogs opened since.
bool waiting();

// Whether the user's input reaches `object` (a widget, a window, a menu
// item) now: always, but while a command waits only inside a modal dialog
// opened during the innermost wait, or a window that dialog opened, or a
// popup with no owner shown while that dialog was the modal window on top
// (not once the dialog is gone).
bool takesUserInput(const QObject& object);

// How long work is waited for before the event loop runs: about a frame.
inline constexpr int kQuietWaitMs = 15;

// Tests hold a wait where they choose, whichever way it would have gone:
// run on the work's thread before the work begins. Set on the test's
// thread and read on the work's, so it is atomic, read once a wait.
using WorkPause = void (*)();
inline std::atomic<WorkPause> workPause{nullptr};

}  // namespace platform

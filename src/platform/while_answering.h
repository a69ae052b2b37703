#pragma once
// Work that would hold the window for a noticeable time, done on a thread
// of its own while the window goes on answering.
//
// The caller waits for the work and goes on from where it was, as if the
// work had run right there: a command that runs to its end inside its
// handler still does. Meanwhile the event loop runs with the user's input
// held back (keys, the mouse, a request to close a window, which all come
// once the work is done), so the window repaints, answers the window
// manager's pings and assistive technology, and runs its timers, while the
// user can change nothing. A window closed meanwhile by the program itself
// closes, but is deleted only once the work is done: the caller still acts
// on it (Window::DeletionHeld).

#include <functional>

class QWidget;

namespace platform {

// Runs `work` on a thread of its own and returns once it is done, its
// failure thrown here. Work done within a few milliseconds is waited for
// without running the event loop. Where no thread can be started, the work
// runs on this thread. `widget`'s window is not deleted meanwhile.
void runWhileAnswering(QWidget& widget, const std::function<void()>& work);

// How long work is waited for before the event loop runs: about a frame.
inline constexpr int kQuietWaitMs = 15;

}  // namespace platform

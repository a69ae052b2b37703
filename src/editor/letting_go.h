#pragma once
// What a text area no longer shows, let go of off the user-interface
// thread: a replaced Scintilla document, or the bytes and map behind it.
// Freeing a block of 1 GiB gives its pages back to the kernel one by one,
// 0.05-0.12 s on the thread that frees it, for whatever it was.
//
// One thread of the area's own lets things go in the order they come, and
// starts with the first (where none can be had, they go at once, where
// they are given); destroying the LettingGo waits for what is left.
// Made, used and destroyed on the user-interface thread.

#include "editor/textarea_loading.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace editor {

class LettingGo {
public:
    LettingGo() = default;
    ~LettingGo();
    LettingGo(const LettingGo&) = delete;
    LettingGo& operator=(const LettingGo&) = delete;

    // A Scintilla document with one reference left, which nothing shows:
    // released there. Where not even that can be had for want of memory,
    // it is released at once, through its own view.
    void document(ScintillaDocument&& document) noexcept;
    // Anything else: `gone` runs there and destroys what it holds (here,
    // where it cannot be handed on).
    void anything(std::function<void()>&& gone) noexcept;

private:
    // Hands `gone` on, or runs it here where no thread can be had; throws
    // std::bad_alloc, leaving `gone` as it was, where there is no room to.
    void hand(std::function<void()>&& gone);
    void start();

    std::optional<LoadingOrder> m_releaser;  // a hidden view of its own, to release documents
    std::mutex m_mutex;
    std::condition_variable_any m_told;
    std::deque<std::function<void()>> m_queue;
    std::jthread m_thread;  // last: joined before the rest goes
};

}  // namespace editor

#include "editor/letting_go.h"

#include <memory>
#include <system_error>
#include <utility>

namespace editor {

LettingGo::~LettingGo() {
    if (!m_thread.joinable())
        return;
    m_thread.request_stop();
    m_told.notify_all();
    m_thread.join();  // what is queued goes first
}

void LettingGo::document(ScintillaDocument&& document) noexcept {
    if (!document)
        return;
    try {
        if (!m_releaser)
            m_releaser = LoadingOrder(0);
        // Shared, as a function handed on is copied; where it cannot be
        // handed on, it is released here as it goes.
        hand([releaser = &*m_releaser, held = std::make_shared<ScintillaDocument>(std::move(document))] {
            releaser->release(std::move(*held));
        });
    } catch (...) {
        // No memory even for that: let go of here.
        document.reset();
    }
}

void LettingGo::anything(std::function<void()>&& gone) noexcept {
    try {
        hand(std::move(gone));
    } catch (...) {
        gone = nullptr;  // no memory to hand it on: let go of here
    }
}

void LettingGo::hand(std::function<void()>&& gone) {
    if (!m_thread.joinable()) {
        try {
            start();
        } catch (const std::system_error&) {
            gone();  // no thread to be had: let go of here
            return;
        }
    }
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(gone));
    }
    m_told.notify_one();
}

void LettingGo::start() {
    m_thread = std::jthread([this](std::stop_token stop) {
        std::unique_lock lock(m_mutex);
        while (true) {
            m_told.wait(lock, stop, [this] { return !m_queue.empty(); });
            if (m_queue.empty())
                return;  // stopped, nothing left
            std::function<void()> gone = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            gone();
            gone = nullptr;
            lock.lock();
        }
    });
}

}  // namespace editor

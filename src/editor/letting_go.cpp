#include "editor/letting_go.h"

#include <Qsci/qsciscintillabase.h>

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

void LettingGo::document(void* document, QsciScintillaBase& here) noexcept {
    if (!document)
        return;
    try {
        if (!m_releaser)
            m_releaser = LoadingOrder(0);
        hand([releaser = &*m_releaser, document] { releaser->release(document); });
    } catch (...) {
        // No memory even for that: let go of here.
        here.SendScintilla(QsciScintillaBase::SCI_RELEASEDOCUMENT, 0UL, document);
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

#include "text/parallel.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <latch>
#include <mutex>
#include <new>
#include <stop_token>
#include <system_error>
#include <thread>
#include <vector>

namespace text {
namespace {

// Threads kept for shares, started as they are first needed, one fewer
// than the shares a call may have (the caller does one itself). A thread
// that cannot be started is told to the caller, which then does the share
// itself: a pool that only warns of it (QThreadPool does) would leave the
// caller waiting for a share nobody runs.
class SharePool {
public:
    // Queues the task for a kept thread; false when no thread can take it.
    bool hand(std::function<void()> task) {
        const std::lock_guard lock(m_mutex);
        try {
            if (m_tasks.size() >= m_idle && m_threads.size() + 1 < parallelShares())
                m_threads.emplace_back([this](std::stop_token stop) { serve(stop); });
            m_tasks.push_back(std::move(task));
        } catch (const std::system_error&) {
            return false;
        } catch (const std::bad_alloc&) {
            return false;
        }
        m_wake.notify_one();
        return true;
    }

    // The threads are told to stop and joined (std::jthread) as the
    // program ends; no call is running then.
    ~SharePool() {
        for (std::jthread& thread : m_threads)
            thread.request_stop();
    }

private:
    void serve(std::stop_token stop) {
        std::unique_lock lock(m_mutex);
        for (;;) {
            ++m_idle;
            const bool woken = m_wake.wait(lock, stop, [this] { return !m_tasks.empty(); });
            --m_idle;
            if (!woken)
                return;
            std::function<void()> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::deque<std::function<void()>> m_tasks;
    std::size_t m_idle = 0;
    std::vector<std::jthread> m_threads;  // last: joined before the rest goes
};

SharePool& pool() {
    static SharePool threads;
    return threads;
}

}  // namespace

std::size_t parallelShares() { return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8); }

void runInParallel(std::size_t shares, const std::function<void(std::size_t)>& work) {
    if (shares == 0)
        return;
    std::vector<std::exception_ptr> failures(shares);
    std::latch done{std::ptrdiff_t(shares)};
    const auto run = [&](std::size_t k) {
        try {
            work(k);
        } catch (...) {
            failures[k] = std::current_exception();
        }
        done.count_down();
    };
    std::size_t k = 1;
    while (k < shares && pool().hand([&run, k] { run(k); }))
        ++k;
    // The shares no thread could take run here, after those handed out.
    for (; k < shares; ++k)
        run(k);
    run(0);
    done.wait();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

void runInPageShares(qsizetype size, const std::function<void(qsizetype from, qsizetype end)>& work) {
    if (size < kPageSharesFrom) {  // not worth handing out
        work(0, size);
        return;
    }
    const std::size_t shares = parallelShares();
    const qsizetype share = (size / kSharePage + qsizetype(shares) - 1) / qsizetype(shares) * kSharePage;
    runInParallel(shares, [&](std::size_t k) {
        const qsizetype from = std::min(size, qsizetype(k) * share);
        const qsizetype end = k + 1 == shares ? size : std::min(size, from + share);
        work(from, end);
    });
}

QByteArray copyOf(QByteArrayView bytes) {
    QByteArray copy(bytes.size(), Qt::Uninitialized);
    if (bytes.isEmpty())
        return copy;
    char* to = copy.data();
    runInPageShares(bytes.size(), [&](qsizetype from, qsizetype end) {
        std::memcpy(to + from, bytes.data() + from, std::size_t(end - from));
    });
    return copy;
}

}  // namespace text

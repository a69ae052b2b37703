#include "base/parallel.h"

#include "base/huge_pages.h"

#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace base {
namespace {

// How long a kept thread watches for the next call after its last share
// before it sleeps: the steps of one operation (a search, the count of its
// result's bytes, their writing) hand out their shares a fraction of a
// millisecond apart, and a sleeping thread of a virtual machine took
// 0.1-0.4 ms to wake.
constexpr std::chrono::microseconds kWatch{500};

// The shares of one call, each claimed once, by the caller or by a kept
// thread that finds the call.
class Call {
public:
    Call(std::size_t shares, const std::function<void(std::size_t)>& work)
        : m_shares(shares), m_work(work), m_failures(shares), m_left(shares) {}

    std::size_t shares() const { return m_shares; }
    bool claimable() const { return m_next.load(std::memory_order_relaxed) < m_shares; }

    void run(std::size_t k) {
        try {
            m_work(k);
        } catch (...) {
            m_failures[k] = std::current_exception();
        }
        if (m_left.fetch_sub(1, std::memory_order_acq_rel) == 1)
            m_left.notify_all();
    }

    // Runs shares until none is left to claim.
    void runClaimed() {
        for (std::size_t k; (k = m_next.fetch_add(1, std::memory_order_relaxed)) < m_shares;)
            run(k);
    }

    // Waits until every share has run; then throws the failure of the
    // first that failed, if any.
    void finish() {
        for (std::size_t left; (left = m_left.load(std::memory_order_acquire)) != 0;)
            m_left.wait(left, std::memory_order_acquire);
        for (const std::exception_ptr& failure : m_failures)
            if (failure)
                std::rethrow_exception(failure);
    }

private:
    const std::size_t m_shares;
    const std::function<void(std::size_t)>& m_work;  // called only for a share claimed, before finish() returns
    std::vector<std::exception_ptr> m_failures;
    std::atomic<std::size_t> m_next{1};  // share 0 is the caller's
    std::atomic<std::size_t> m_left;
};

// Threads kept for shares, started as they are first needed, one fewer
// than the shares a call may have (the caller does shares itself). Each
// looks for a call with shares left to claim, watches a while for the next
// one, and sleeps until one is offered. A thread that cannot be started
// leaves its shares to the caller and the others (QThreadPool only warns
// of it, and would leave the caller waiting for a share nobody runs); a
// call from within a share claims its own shares too, so it never waits
// for threads that wait on it.
class SharePool {
public:
    // Offers the call's shares to the kept threads.
    void offer(const std::shared_ptr<Call>& call) {
        {
            const std::lock_guard lock(m_mutex);
            try {
                while (m_threads.size() + 1 < std::min(call->shares(), parallelShares()))
                    m_threads.emplace_back([this] { serve(); });
            } catch (const std::system_error&) {  // the caller and the threads there are do its shares
            } catch (const std::bad_alloc&) {
            }
            try {
                m_calls.push_back(call);
            } catch (const std::bad_alloc&) {
                return;  // the caller does them all
            }
        }
        m_offers.fetch_add(1, std::memory_order_release);
        m_offers.notify_all();
    }

    // Takes a call whose shares have all been claimed off the list.
    void withdraw(const std::shared_ptr<Call>& call) {
        const std::lock_guard lock(m_mutex);
        std::erase(m_calls, call);
    }

    // The threads are told to stop and joined as the program ends; no call
    // is running then.
    ~SharePool() {
        m_stopping.store(true);
        m_offers.fetch_add(1, std::memory_order_release);
        m_offers.notify_all();
    }

private:
    void serve() {
        for (;;) {
            const unsigned seen = m_offers.load(std::memory_order_acquire);
            if (m_stopping.load())
                return;
            if (const std::shared_ptr<Call> call = claimable()) {
                call->runClaimed();
                continue;
            }
            if (!watched(seen))
                m_offers.wait(seen, std::memory_order_acquire);
        }
    }

    std::shared_ptr<Call> claimable() {
        const std::lock_guard lock(m_mutex);
        const auto found = std::find_if(m_calls.begin(), m_calls.end(),
                                        [](const std::shared_ptr<Call>& call) { return call->claimable(); });
        return found == m_calls.end() ? nullptr : *found;
    }

    // Whether a call was offered since `seen` within kWatch.
    bool watched(unsigned seen) const {
        const auto until = std::chrono::steady_clock::now() + kWatch;
        for (unsigned turn = 1; m_offers.load(std::memory_order_acquire) == seen; ++turn) {
            if (turn % 64 == 0 && std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    std::mutex m_mutex;
    std::vector<std::shared_ptr<Call>> m_calls;  // calls with shares perhaps left to claim
    std::atomic<unsigned> m_offers{0};           // counts the calls offered, and the stop
    std::atomic<bool> m_stopping{false};
    std::vector<std::jthread> m_threads;  // last: joined before the rest goes
};

SharePool& pool() {
    static SharePool threads;
    return threads;
}

// The CPUs this thread may run on, as its affinity says (a process's
// threads inherit it: taskset, a container's CPU set, a job runner's),
// rather than every core of the machine, of which the threads would
// otherwise take turns on the few they are given. Where the kernel cannot
// tell (a machine of more CPUs than the set holds), every core.
std::size_t usableCpus() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::size_t(CPU_COUNT(&set));
#endif
    return std::thread::hardware_concurrency();
}

}  // namespace

std::size_t parallelShares() { return std::clamp<std::size_t>(usableCpus(), 1, 8); }

void runInParallel(std::size_t shares, const std::function<void(std::size_t)>& work) {
    if (shares == 0)
        return;
    const auto call = std::make_shared<Call>(shares, work);
    if (shares > 1)
        pool().offer(call);
    call->run(0);
    call->runClaimed();
    if (shares > 1)
        pool().withdraw(call);
    call->finish();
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
    adviseHugePages(copy.constData(), std::size_t(copy.size()));
    copyInto(copy.data(), bytes);
    return copy;
}

void copyInto(char* to, QByteArrayView bytes) {
    if (bytes.isEmpty())  // its data may be null
        return;
    runInPageShares(bytes.size(), [&](qsizetype from, qsizetype end) {
        std::memcpy(to + from, bytes.data() + from, std::size_t(end - from));
    });
}

}  // namespace base

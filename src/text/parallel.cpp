#include "text/parallel.h"

#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <latch>
#include <new>
#include <thread>
#include <vector>

namespace text {
namespace {

// A thread for every share but the caller's.
struct SharePool : QThreadPool {
    SharePool() { setMaxThreadCount(int(parallelShares())); }
};

QThreadPool& pool() {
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
    try {
        for (; k < shares; ++k)
            pool().start([&run, k] { run(k); });
    } catch (const std::bad_alloc&) {
        // No room to hand a share to a thread: the rest run here, after
        // the shares already handed out.
        for (; k < shares; ++k)
            run(k);
    }
    run(0);
    done.wait();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

}  // namespace text

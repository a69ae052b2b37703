#pragma once
// Work split into shares done at once, on threads kept for the purpose.

#include <cstddef>
#include <functional>

namespace text {

// How many shares a large text is split into: one a core, at most eight.
std::size_t parallelShares();

// Runs work(k) for every k in [0, shares) at once, share 0 on the calling
// thread, and returns when all are done; the exception of the first share
// that threw (by k) is thrown on. The threads are kept once started, so
// that the next call (the next step of the same operation, or the next
// operation) need not start them again: in a virtual machine starting
// eight threads one after the other took 0.3-0.5 ms, as long as a tenth of
// a 10 MB search. A share no thread can be started for runs on the calling
// thread.
void runInParallel(std::size_t shares, const std::function<void(std::size_t)>& work);

}  // namespace text

#pragma once
// Work split into shares done at once, on threads kept for the purpose.

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <functional>

namespace base {

// How many shares a large text is split into: one for each CPU the calling
// thread may run on (its affinity), at most eight.
std::size_t parallelShares();

// Runs work(k) for every k in [0, shares) at once, share 0 on the calling
// thread, and returns when all are done; the exception of the first share
// that threw (by k) is thrown on. The calling thread takes shares no kept
// thread has taken yet too, so a share no thread can be started for, or
// that every thread is too busy for, still runs, and a call from within a
// share never waits on threads that wait on it. The threads are kept once
// started, so that the next call (the next step of the same operation, or
// the next operation) need not start them again: in a virtual machine
// starting eight threads one after the other took 0.3-0.5 ms, as long as a
// tenth of a 10 MB search; and they watch for it a little before they
// sleep.
void runInParallel(std::size_t shares, const std::function<void(std::size_t)>& work);

// The page runInPageShares counts in, and the size below which it does
// not hand work out.
inline constexpr qsizetype kSharePage = 4096;
inline constexpr qsizetype kPageSharesFrom = 4 * 1024 * 1024;

// Runs work(from, end) over [0, size) in one share a thread, each whole
// pages but the last, the shares at once (runInParallel); below
// kPageSharesFrom the calling thread does it all, as one share. For work
// that writes fresh memory: the kernel hands out its pages, a fault each,
// to several threads side by side.
void runInPageShares(qsizetype size, const std::function<void(qsizetype from, qsizetype end)>& work);

// A copy of the bytes. Most of a large copy's time goes to the kernel handing
// out the fresh pages it is written to, which it does for several threads
// side by side, so a large copy is made in shares at once: 100 MiB took
// 0.05-0.07 s on one thread of an 8-core virtual machine, 0.011-0.014 s on
// eight. Its room asks for huge pages first (base/huge_pages.h): on eight
// threads of another such machine 0.010-0.017 s, 0.021-0.030 s without.
QByteArray copyOf(QByteArrayView bytes);
// The same copy into room made beforehand, at `to`.
void copyInto(char* to, QByteArrayView bytes);

}  // namespace base

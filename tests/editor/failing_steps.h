#pragma once
// A whole-text change made to fail at each of its steps, for the tests of
// what a failure leaves: its new text's making fails before it begins; the
// address space is limited to each of a range of values
// (AddressSpaceLimit); where that made it fail after the old shown text went
// (the bytes were shown again), once more with their showing again failing
// too; and, last, without a limit. A failure after the old shown text went
// is made by FailingAfterShownWent, as the limits reach it only by luck.

#include "editor/textarea_view.h"

#include <QStringList>
#include <QTest>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <limits>
#include <new>
#include <optional>

// The makings of new texts (TextSwap::makingPause) counted while it lives;
// from the `failFrom`th on, each fails for want of memory before it begins.
class FailingMakings {
public:
    explicit FailingMakings(int failFrom) {
        s_made = 0;
        s_failFrom = failFrom;
        editor::TextSwap::makingPause = count;
    }
    ~FailingMakings() { editor::TextSwap::makingPause = nullptr; }
    FailingMakings(const FailingMakings&) = delete;
    FailingMakings& operator=(const FailingMakings&) = delete;

    static int made() { return s_made; }

private:
    static void count() {
        if (++s_made >= s_failFrom)
            throw std::bad_alloc();
    }
    static inline std::atomic<int> s_made = 0;
    static inline std::atomic<int> s_failFrom = 0;
};

// While it lives, a new text fails for want of memory once the old shown
// text went for it: the one failure that leaves the bytes to be shown again.
class FailingAfterShownWent {
public:
    FailingAfterShownWent() {
        editor::TextSwap::shownWentPause = [] { throw std::bad_alloc(); };
    }
    ~FailingAfterShownWent() { editor::TextSwap::shownWentPause = nullptr; }
    FailingAfterShownWent(const FailingAfterShownWent&) = delete;
    FailingAfterShownWent& operator=(const FailingAfterShownWent&) = delete;
};

// Runs `attempt(more, failFrom)` at each step, `more` the room the limit
// leaves (none: no limit) and `failFrom` the first making that fails;
// `attempt` adds how it ended to `seen`: "done", "refused", "shown again"
// or "kept unshown".
inline void attemptEachStep(std::initializer_list<qint64> mores, QStringList& seen,
                            const std::function<void(std::optional<qint64> more, int failFrom)>& attempt) {
    constexpr int never = std::numeric_limits<int>::max();
    attempt(std::nullopt, 1);
    for (const qint64 more : mores) {
        if (QTest::currentTestFailed())
            return;
        attempt(more, never);
        if (!QTest::currentTestFailed() && !seen.isEmpty() && seen.constLast() == "shown again")
            attempt(more, 2);
    }
    if (!QTest::currentTestFailed())
        attempt(std::nullopt, never);
}

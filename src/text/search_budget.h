#pragma once
// What a search may spend before it gives up, counted in the processor time
// of the threads that search, added up, rather than on the clock: on a
// machine whose cores other programs hold, a search's threads wait their
// turn, and that wait is none of the search's doing. Added up, so that the
// number of cores does not change which search completes: a limit for each
// thread would let eight cores finish what two refuse.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace text {

class SearchBudget {
public:
    using Reading = std::chrono::nanoseconds (*)();
    // The clocks an account reads: the wall clock, cheap to read, paces the
    // readings of the calling thread's processor time, which costs a system
    // call. A thread spends no more of the processor than passes on the
    // wall clock, so between two readings of it the time not yet charged is
    // at most kReadEvery.
    struct Clocks {
        Reading wall;
        Reading threadTime;
    };
    static Clocks machineClocks();
    static constexpr std::chrono::nanoseconds kReadEvery = std::chrono::milliseconds(5);

    explicit SearchBudget(std::chrono::nanoseconds limit, Clocks clocks = machineClocks());
    SearchBudget(const SearchBudget&) = delete;
    SearchBudget& operator=(const SearchBudget&) = delete;

    std::chrono::nanoseconds limit() const { return m_limit; }
    // One thread's part of the work, made and read on that thread only. It
    // charges the thread's processor time from its making on (a kept thread
    // comes to a search with time of its own behind it) to the search's
    // total, and what is left when it ends.
    class Account {
    public:
        explicit Account(SearchBudget& budget);
        ~Account();
        Account(const Account&) = delete;
        Account& operator=(const Account&) = delete;
        // Whether the search's threads together have spent the limit.
        bool spent();

    private:
        void charge(std::chrono::nanoseconds threadTime);
        SearchBudget& m_budget;
        std::chrono::nanoseconds m_wallRead;
        std::chrono::nanoseconds m_threadTimeRead;
    };

private:
    const std::chrono::nanoseconds m_limit;
    const Clocks m_clocks;
    std::atomic<std::int64_t> m_used{0};  // nanoseconds, every thread's charges
};

}  // namespace text

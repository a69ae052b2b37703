#pragma once
// What a search may spend before it gives up, counted in the processor time
// of the threads that search, added up, rather than on the clock: on a
// machine whose cores other programs hold, a search's threads wait their
// turn, and that wait is none of the search's doing. Added up, because a
// limit for each thread would let eight cores finish what two refuse.
//
// What the limits count is the work of the one search a single thread would
// make, whatever part of it each thread does, so that the number of cores
// decides which search completes no more than the processor's time for the
// same work varies from run to run (near the limit it does:
// docs/text-and-limits.md). A part of the text searched on a thread of its
// own as if a search began at its start is a guess (Guess): its time goes
// to the limits only for the places where the search takes the part's own
// matches on (adopt()), not for those it tries again from where the part
// before ended.
//
// Besides the whole search's limit, each stretch of the text (a fixed number
// of bytes from its start, the last one shorter) has a limit of its own for
// its size, counting the time spent trying the places in it, whichever
// threads and steps tried them. A pattern that runs away in one place would
// otherwise keep the one thread searching there busy until the whole text's
// limit was spent, the other threads done long before: minutes for a large
// text, on any number of cores.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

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

    // What a search over this many bytes may spend.
    using Limit = std::chrono::nanoseconds (*)(std::int64_t bytes);

    // The budget of a search over `textBytes` bytes, cut into stretches of
    // `stretchBytes`: limitOf(textBytes) for the whole, limitOf(its size)
    // for each stretch.
    SearchBudget(std::int64_t textBytes, std::int64_t stretchBytes, Limit limitOf, Clocks clocks = machineClocks());
    SearchBudget(const SearchBudget&) = delete;
    SearchBudget& operator=(const SearchBudget&) = delete;

    std::chrono::nanoseconds limit() const { return m_limit; }
    // The bytes [from, end) of stretch k, and its limit.
    struct Stretch {
        std::int64_t from;
        std::int64_t end;
        std::chrono::nanoseconds limit;
    };
    Stretch stretch(std::size_t k) const;

    // Ends the search for every thread at its next look (another thread's
    // search failed). True for the call that ended it, false once ended.
    bool stop() { return !m_stopped.exchange(true, std::memory_order_relaxed); }

    // What ends a search: nothing yet, the limit of the stretch being
    // searched, the whole search's limit, or stop().
    enum class Spent { No, Stretch, Whole, Stopped };

    // What a guess spent, place by place, kept apart from the limits until
    // it is adopted. The guesses in a stretch may spend a kGuessShare'th of
    // its limit there: past that a guess gives up (Spent::Stretch), and the
    // search itself goes on from where it stopped, so that a pattern that
    // runs away there is not followed twice to the limit, ahead and then by
    // the search. A legitimate search spent up to 0.9 s of a stretch's 13.5 s
    // (4.7 s once beside a build, where a guess would give up and the search
    // itself go on: docs/performance.md).
    static constexpr int kGuessShare = 4;
    class Guess {
    private:
        friend class SearchBudget;
        struct Spend {
            std::int64_t place;
            std::int64_t nanoseconds;
        };
        std::vector<Spend> m_spent;
    };
    // The time `guess` spent on the places [from, end), added to the limits;
    // which limit that takes it past, and the stretch where it is one.
    struct Adopted {
        Spent spent = Spent::No;
        std::size_t stretch = 0;
    };
    Adopted adopt(const Guess& guess, std::int64_t from, std::int64_t end);

    // One thread's part of the work, made and read on that thread only. It
    // charges the thread's processor time from its making on (a kept thread
    // comes to a search with time of its own behind it) to the search's
    // total and to the stretch whose places it tries, and what is left when
    // it ends.
    class Account {
    public:
        // Its first try is at `place`; a guess's account charges `guess`.
        Account(SearchBudget& budget, std::int64_t place, Guess* guess = nullptr);
        ~Account();
        Account(const Account&) = delete;
        Account& operator=(const Account&) = delete;
        // Whether the search is to end, now that the thread tries `place`:
        // the time since the last reading went to the stretch of the place
        // before, and the time from here on goes to this one's.
        Spent spent(std::int64_t place);
        // The stretch of the last place told; where spent() told of a
        // stretch's limit, that stretch.
        std::size_t stretch() const { return m_stretch; }
        // Does `work` and charges its time to the whole search only: work
        // that the places tried do not make, but all before them (a guess's
        // to nothing: its places are charged as the search takes them).
        template <class Work>
        void wholeOnly(const Work& work) {
            charge(m_budget.m_clocks.threadTime());
            work();
            chargeWholeOnly(m_budget.m_clocks.threadTime());
        }

    private:
        // Charges the time since the last reading to the whole search and
        // to the stretch; chargeWholeOnly() to the whole search alone, and
        // says how much it charged.
        void charge(std::chrono::nanoseconds threadTime);
        std::int64_t chargeWholeOnly(std::chrono::nanoseconds threadTime);
        SearchBudget& m_budget;
        Guess* const m_guess;
        std::size_t m_stretch;
        std::int64_t m_place;  // the last told
        std::chrono::nanoseconds m_wallRead;
        std::chrono::nanoseconds m_threadTimeRead;
    };

private:
    std::size_t stretchOf(std::int64_t place) const;
    bool spentIn(std::size_t stretch) const;
    bool guessedPast(std::size_t stretch) const;

    const std::int64_t m_textBytes;
    const std::int64_t m_stretchBytes;
    const Limit m_limitOf;
    const std::chrono::nanoseconds m_limit;
    const Clocks m_clocks;
    std::atomic<std::int64_t> m_used{0};                 // nanoseconds, every thread's charges
    std::vector<std::atomic<std::int64_t>> m_usedIn;     // the same for each stretch
    std::vector<std::atomic<std::int64_t>> m_guessedIn;  // the guesses' for each stretch, not yet adopted
    std::atomic<bool> m_stopped{false};
};

}  // namespace text

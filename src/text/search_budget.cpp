/*
 * Meters the processor time of searching threads against one limit for the whole text and one for
 * each stretch of it. An Account reads its thread's clock, adds the difference to shared counters
 * and learns from spent() whether to end. With a guess it fills a separate tally and a list of
 * spends instead, from which adopt() later charges the limits for the places taken. Relaxed
 * atomics do, as the counters are sums and the flag orders no other data.
 */
#include "text/search_budget.h"

#include <algorithm>
#include <ctime>
#include <optional>

namespace text {
namespace {

std::chrono::nanoseconds read(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

std::chrono::nanoseconds wallNow() { return read(CLOCK_MONOTONIC); }
std::chrono::nanoseconds threadTimeNow() { return read(CLOCK_THREAD_CPUTIME_ID); }

}  // namespace

SearchBudget::Clocks SearchBudget::machineClocks() { return {.wall = wallNow, .threadTime = threadTimeNow}; }

// The number of stretches is rounded up and at least one, so an empty text still has a counter: 10
// bytes in stretches of 4 give (10 + 3) / 4 = 3. The sizes must stay declared before the members
// computed from them.
SearchBudget::SearchBudget(std::int64_t textBytes, std::int64_t stretchBytes, Limit limitOf, Clocks clocks)
    : m_textBytes(std::max<std::int64_t>(textBytes, 0)),
      m_stretchBytes(std::max<std::int64_t>(stretchBytes, 1)),
      m_limitOf(limitOf),
      m_limit(limitOf(m_textBytes)),
      m_clocks(clocks),
      m_usedIn(std::size_t(std::max<std::int64_t>(1, (m_textBytes + m_stretchBytes - 1) / m_stretchBytes))),
      m_guessedIn(m_usedIn.size()) {}

SearchBudget::Stretch SearchBudget::stretch(std::size_t k) const {
    const std::int64_t from = std::int64_t(k) * m_stretchBytes;
    const std::int64_t end = std::min(from + m_stretchBytes, m_textBytes);
    return {from, end, m_limitOf(end - from)};
}

bool SearchBudget::spentIn(std::size_t k) const {
    return m_usedIn[k].load(std::memory_order_relaxed) > stretch(k).limit.count();
}

// Adopting a guess takes nothing off this tally, so all guesses made in a stretch count together
// against its share.
bool SearchBudget::guessedPast(std::size_t k) const {
    return m_guessedIn[k].load(std::memory_order_relaxed) > stretch(k).limit.count() / kGuessShare;
}

SearchBudget::Adopted SearchBudget::adopt(const Guess& guess, std::int64_t from, std::int64_t end) {
    std::optional<std::size_t> first, last;
    for (const Guess::Spend& spend : guess.m_spent) {
        if (spend.place < from || spend.place >= end)
            continue;
        const std::size_t k = stretchOf(spend.place);
        m_used.fetch_add(spend.nanoseconds, std::memory_order_relaxed);
        m_usedIn[k].fetch_add(spend.nanoseconds, std::memory_order_relaxed);
        first = std::min(first.value_or(k), k);
        last = std::max(last.value_or(k), k);
    }
    // The whole limit is looked at first and so wins where both are passed.
    if (m_used.load(std::memory_order_relaxed) > m_limit.count())
        return {Spent::Whole};
    // Without a spend in range `first` is empty and the loop does not run; otherwise the lowest
    // stretch past its limit is told.
    for (std::size_t k = first.value_or(1); first && k <= *last; ++k)
        if (spentIn(k))
            return {Spent::Stretch, k};
    return {};
}

// A place past the text's last byte (its end, where an empty match may be
// tried) is the last stretch's.
std::size_t SearchBudget::stretchOf(std::int64_t place) const {
    return std::min(std::size_t(std::max<std::int64_t>(place, 0) / m_stretchBytes), m_usedIn.size() - 1);
}

SearchBudget::Account::Account(SearchBudget& budget, std::int64_t place, Guess* guess)
    : m_budget(budget),
      m_guess(guess),
      m_stretch(budget.stretchOf(place)),
      m_place(place),
      m_wallRead(budget.m_clocks.wall()),
      m_threadTimeRead(budget.m_clocks.threadTime()) {}

// The last charge may still write to the guess, which must therefore outlive its account.
SearchBudget::Account::~Account() { charge(m_budget.m_clocks.threadTime()); }

void SearchBudget::Account::charge(std::chrono::nanoseconds threadTime) {
    if (m_guess) {
        const std::int64_t spent = (threadTime - m_threadTimeRead).count();
        m_threadTimeRead = threadTime;
        m_budget.m_guessedIn[m_stretch].fetch_add(spent, std::memory_order_relaxed);
        // All the time since the last reading goes to the last place told, even if several were
        // tried meanwhile.
        m_guess->m_spent.push_back({m_place, spent});
        return;
    }
    m_budget.m_usedIn[m_stretch].fetch_add(chargeWholeOnly(threadTime), std::memory_order_relaxed);
}

std::int64_t SearchBudget::Account::chargeWholeOnly(std::chrono::nanoseconds threadTime) {
    const std::int64_t spent = (threadTime - m_threadTimeRead).count();
    m_threadTimeRead = threadTime;
    // A guess's time is dropped here, yet the reading has moved on, so no later charge picks it
    // up.
    if (!m_guess)
        m_budget.m_used.fetch_add(spent, std::memory_order_relaxed);
    return spent;
}

SearchBudget::Spent SearchBudget::Account::spent(std::int64_t place) {
    const std::size_t stretch = m_budget.stretchOf(place);
    const std::chrono::nanoseconds wall = m_budget.m_clocks.wall();
    // The thread's time is read where it moves on to another stretch, so
    // that the one it leaves is charged all it spent there.
    if (stretch != m_stretch || wall - m_wallRead >= kReadEvery) {
        m_wallRead = wall;
        charge(m_budget.m_clocks.threadTime());
    }
    // Set only after the charge, which belongs to the place before.
    m_place = place;
    if (m_budget.m_stopped.load(std::memory_order_relaxed))
        return Spent::Stopped;
    if (m_budget.m_used.load(std::memory_order_relaxed) > m_budget.m_limit.count())
        return Spent::Whole;
    // The stretch left (or still searched), then the one this place is in,
    // which other threads may have spent; a guess's own.
    const auto past = [this](std::size_t k) { return m_guess ? m_budget.guessedPast(k) : m_budget.spentIn(k); };
    // Checked before m_stretch moves on, so that stretch() names the one that ran out.
    if (past(m_stretch))
        return Spent::Stretch;
    if (stretch == m_stretch)
        return Spent::No;
    m_stretch = stretch;
    return past(m_stretch) ? Spent::Stretch : Spent::No;
}

}  // namespace text

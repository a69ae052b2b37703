#include "text/search_budget.h"

#include <algorithm>
#include <ctime>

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

SearchBudget::SearchBudget(std::int64_t textBytes, std::int64_t stretchBytes, Limit limitOf, Clocks clocks)
    : m_textBytes(std::max<std::int64_t>(textBytes, 0)),
      m_stretchBytes(std::max<std::int64_t>(stretchBytes, 1)),
      m_limitOf(limitOf),
      m_limit(limitOf(m_textBytes)),
      m_clocks(clocks),
      m_usedIn(std::size_t(std::max<std::int64_t>(1, (m_textBytes + m_stretchBytes - 1) / m_stretchBytes))) {}

SearchBudget::Stretch SearchBudget::stretch(std::size_t k) const {
    const std::int64_t from = std::int64_t(k) * m_stretchBytes;
    const std::int64_t end = std::min(from + m_stretchBytes, m_textBytes);
    return {from, end, m_limitOf(end - from)};
}

bool SearchBudget::spentIn(std::size_t k) const {
    return m_usedIn[k].load(std::memory_order_relaxed) > stretch(k).limit.count();
}

// A place past the text's last byte (its end, where an empty match may be
// tried) is the last stretch's.
std::size_t SearchBudget::stretchOf(std::int64_t place) const {
    return std::min(std::size_t(std::max<std::int64_t>(place, 0) / m_stretchBytes), m_usedIn.size() - 1);
}

SearchBudget::Account::Account(SearchBudget& budget, std::int64_t place)
    : m_budget(budget),
      m_stretch(budget.stretchOf(place)),
      m_wallRead(budget.m_clocks.wall()),
      m_threadTimeRead(budget.m_clocks.threadTime()) {}

SearchBudget::Account::~Account() { charge(m_budget.m_clocks.threadTime()); }

void SearchBudget::Account::charge(std::chrono::nanoseconds threadTime) {
    m_budget.m_usedIn[m_stretch].fetch_add(chargeWholeOnly(threadTime), std::memory_order_relaxed);
}

std::int64_t SearchBudget::Account::chargeWholeOnly(std::chrono::nanoseconds threadTime) {
    const std::int64_t spent = (threadTime - m_threadTimeRead).count();
    m_budget.m_used.fetch_add(spent, std::memory_order_relaxed);
    m_threadTimeRead = threadTime;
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
    if (m_budget.m_stopped.load(std::memory_order_relaxed))
        return Spent::Stopped;
    if (m_budget.m_used.load(std::memory_order_relaxed) > m_budget.m_limit.count())
        return Spent::Whole;
    // The stretch left (or still searched), then the one this place is in,
    // which other threads may have spent.
    if (m_budget.spentIn(m_stretch))
        return Spent::Stretch;
    if (stretch == m_stretch)
        return Spent::No;
    m_stretch = stretch;
    return m_budget.spentIn(m_stretch) ? Spent::Stretch : Spent::No;
}

}  // namespace text

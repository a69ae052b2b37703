#include "text/search_budget.h"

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

std::atomic<std::uint64_t> searchesMade = 0;

// The time this thread has spent on its latest search.
struct ThreadCharge {
    std::uint64_t search = 0;
    std::chrono::nanoseconds used{0};
};
thread_local ThreadCharge threadCharge;

}  // namespace

SearchBudget::Clocks SearchBudget::machineClocks() { return {.wall = wallNow, .threadTime = threadTimeNow}; }

SearchBudget::SearchBudget(std::chrono::nanoseconds limit, Clocks clocks)
    : m_limit(limit), m_clocks(clocks), m_search(++searchesMade) {}

SearchBudget::Account::Account(SearchBudget& budget)
    : m_budget(budget), m_wallRead(budget.m_clocks.wall()), m_threadTimeRead(budget.m_clocks.threadTime()) {
    if (threadCharge.search != budget.m_search)
        threadCharge = {.search = budget.m_search};
}

SearchBudget::Account::~Account() { charge(m_budget.m_clocks.threadTime()); }

void SearchBudget::Account::charge(std::chrono::nanoseconds threadTime) {
    threadCharge.used += threadTime - m_threadTimeRead;
    m_threadTimeRead = threadTime;
    if (threadCharge.used > m_budget.m_limit)
        m_budget.m_spent.store(true, std::memory_order_relaxed);
}

bool SearchBudget::Account::spent() {
    const std::chrono::nanoseconds wall = m_budget.m_clocks.wall();
    if (wall - m_wallRead >= kReadEvery) {
        m_wallRead = wall;
        charge(m_budget.m_clocks.threadTime());
    }
    return m_budget.m_spent.load(std::memory_order_relaxed);
}

}  // namespace text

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

}  // namespace

SearchBudget::Clocks SearchBudget::machineClocks() { return {.wall = wallNow, .threadTime = threadTimeNow}; }

SearchBudget::SearchBudget(std::chrono::nanoseconds limit, Clocks clocks) : m_limit(limit), m_clocks(clocks) {}

SearchBudget::Account::Account(SearchBudget& budget)
    : m_budget(budget), m_wallRead(budget.m_clocks.wall()), m_threadTimeRead(budget.m_clocks.threadTime()) {}

SearchBudget::Account::~Account() { charge(m_budget.m_clocks.threadTime()); }

void SearchBudget::Account::charge(std::chrono::nanoseconds threadTime) {
    m_budget.m_used.fetch_add((threadTime - m_threadTimeRead).count(), std::memory_order_relaxed);
    m_threadTimeRead = threadTime;
}

bool SearchBudget::Account::spent() {
    const std::chrono::nanoseconds wall = m_budget.m_clocks.wall();
    if (wall - m_wallRead >= kReadEvery) {
        m_wallRead = wall;
        charge(m_budget.m_clocks.threadTime());
    }
    return m_budget.m_used.load(std::memory_order_relaxed) > m_budget.m_limit.count();
}

}  // namespace text

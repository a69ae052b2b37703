// A search's time limit, counted in the processor time of the threads that
// search, added up: clocks made up by the test, so that each row says what
// the wall clock and each thread's processor time did.

#include "text/search_budget.h"

#include <QTest>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

using namespace text;
using namespace std::chrono_literals;

namespace {

// Each thread's made-up clocks, moved on by the steps of its row.
thread_local std::chrono::nanoseconds wallNow{0};
thread_local std::chrono::nanoseconds threadTimeNow{0};
std::chrono::nanoseconds wall() { return wallNow; }
std::chrono::nanoseconds threadTime() { return threadTimeNow; }

// One step of a thread: the clocks move on, then the account is asked; a
// step that starts an account (the thread's share, or the joining of the
// shares after it) ends the one before.
struct Step {
    int wallMs = 0;
    int threadMs = 0;
    bool newAccount = false;
};
using Steps = std::vector<Step>;

}  // namespace

class TestSearchBudget : public QObject {
    Q_OBJECT
private slots:
    void spent_data();
    void spent();
    void everyThreadStopsOnceOneHasSpentIt();
};

void TestSearchBudget::spent_data() {
    QTest::addColumn<int>("limitMs");
    QTest::addColumn<int>("threadTimeBeforeMs");  // what each thread spent before the search
    QTest::addColumn<std::vector<Steps>>("threads");
    QTest::addColumn<bool>("spent");  // how the last account asked on any thread answered
    // clang-format off
    QTest::newRow("under the limit")
        << 1500 << 0 << std::vector<Steps>{{{1000, 1000}, {400, 400}}} << false;
    QTest::newRow("past the limit")
        << 1500 << 0 << std::vector<Steps>{{{1000, 1000}, {600, 600}}} << true;
    // A busy machine: the thread waited for a core most of the time.
    QTest::newRow("the wall clock ran far, the thread's time did not")
        << 1500 << 0 << std::vector<Steps>{{{2000, 100}, {8000, 200}}} << false;
    QTest::newRow("a kept thread's time before the search")
        << 1500 << 60000 << std::vector<Steps>{{{1000, 1000}}} << false;
    // Added up: the same work refused or let through on any number of
    // threads, each within the limit alone.
    QTest::newRow("two threads within the limit each, past it together")
        << 1500 << 0 << std::vector<Steps>(2, Steps{{1000, 1000}}) << true;
    QTest::newRow("work within the limit, on one thread")
        << 1500 << 0 << std::vector<Steps>{{{1400, 1400}}} << false;
    QTest::newRow("the same within it, on eight threads")
        << 1500 << 0 << std::vector<Steps>(8, Steps{{175, 175}}) << false;
    QTest::newRow("work past the limit, on one thread")
        << 1500 << 0 << std::vector<Steps>{{{1600, 1600}}} << true;
    QTest::newRow("the same past it, on eight threads")
        << 1500 << 0 << std::vector<Steps>(8, Steps{{200, 200}}) << true;
    QTest::newRow("one thread of several past it")
        << 1500 << 0 << std::vector<Steps>{{{1000, 1000}}, {{1000, 1000}, {1000, 1000}}} << true;
    // One thread's share, then its joining of the shares: one search.
    QTest::newRow("a thread's accounts in turn add up")
        << 1500 << 0 << std::vector<Steps>{{{1000, 1000}, {1, 0, true}, {600, 600}}} << true;
    // Time spent since the last reading (the wall clock moved too little to
    // read the thread's), charged as the account ends.
    QTest::newRow("what is left at an account's end")
        << 1500 << 0 << std::vector<Steps>{{{1498, 1498}, {4, 4}, {0, 0, true}}} << true;
    // clang-format on
}

void TestSearchBudget::spent() {
    QFETCH(int, limitMs);
    QFETCH(int, threadTimeBeforeMs);
    QFETCH(std::vector<Steps>, threads);
    QFETCH(bool, spent);
    SearchBudget budget(std::chrono::milliseconds(limitMs), {.wall = wall, .threadTime = threadTime});
    std::atomic<bool> lastAnswer = false;
    // One thread after the other: the order of the answers is the row's.
    for (const Steps& steps : threads) {
        std::thread([&] {
            wallNow = 0ns;
            threadTimeNow = std::chrono::milliseconds(threadTimeBeforeMs);
            std::optional<SearchBudget::Account> account(std::in_place, budget);
            for (const Step& step : steps) {
                wallNow += std::chrono::milliseconds(step.wallMs);
                threadTimeNow += std::chrono::milliseconds(step.threadMs);
                if (step.newAccount) {
                    account.reset();
                    account.emplace(budget);
                }
                lastAnswer = account->spent();
            }
        }).join();
    }
    QCOMPARE(bool(lastAnswer), spent);
}

// Once one thread has spent the limit, the others stop at their next look,
// whatever their own time.
void TestSearchBudget::everyThreadStopsOnceOneHasSpentIt() {
    SearchBudget budget(1500ms, {.wall = wall, .threadTime = threadTime});
    // A thread whose own time is far within the limit.
    const auto idleThreadSpent = [&] {
        bool spent = true;
        std::thread([&] {
            SearchBudget::Account account(budget);
            wallNow += 1s;
            threadTimeNow += 1ms;
            spent = account.spent();
        }).join();
        return spent;
    };
    QVERIFY(!idleThreadSpent());
    std::thread([&] {
        SearchBudget::Account account(budget);
        wallNow += 2s;
        threadTimeNow += 2s;
        QVERIFY(account.spent());
    }).join();
    QVERIFY(idleThreadSpent());
}

QTEST_GUILESS_MAIN(TestSearchBudget)
#include "tst_search_budget.moc"

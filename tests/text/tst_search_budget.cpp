// A search's time limit, counted in the processor time of the threads that
// search, added up, for the whole text and for each stretch of it: clocks
// made up by the test, so that each row says what the wall clock and each
// thread's processor time did, and where the thread searched.

#include "text/search_budget.h"

#include <QTest>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

using namespace text;
using namespace std::chrono_literals;
using Spent = SearchBudget::Spent;
Q_DECLARE_METATYPE(SearchBudget::Spent)

namespace {

// Each thread's made-up clocks, moved on by the steps of its row.
thread_local std::chrono::nanoseconds wallNow{0};
thread_local std::chrono::nanoseconds threadTimeNow{0};
std::chrono::nanoseconds wall() { return wallNow; }
std::chrono::nanoseconds threadTime() { return threadTimeNow; }

// A made-up limit: 300 ms and 8 ms a byte. Stretches of 150 bytes, 1500 ms
// each; a text of one stretch has the same for the whole, one of three
// 3900 ms.
constexpr std::int64_t kStretch = 150;
std::chrono::nanoseconds limitOf(std::int64_t bytes) { return 300ms + 8ms * bytes; }

// One step of a thread: the clocks move on, the time spent at the place
// the account was last asked at (or made at: the thread's first step's
// place), then the account is asked at `place`. A step that starts an
// account (the thread's share, or the joining of the shares after it) ends
// the one before. A step whose time goes to the whole search only (room made
// anew for the matches) is not asked.
struct Step {
    int wallMs = 0;
    int threadMs = 0;
    std::int64_t place = 0;
    bool newAccount = false;
    bool wholeOnly = false;
};
using Steps = std::vector<Step>;

}  // namespace

class TestSearchBudget : public QObject {
    Q_OBJECT
private slots:
    void spent_data();
    void spent();
    void everyThreadStopsOnceOneHasSpentIt();
    void stopEndsEveryThreadsSearch();
    void guessesCountWhereTheSearchTakesThem();
};

void TestSearchBudget::spent_data() {
    QTest::addColumn<int>("textBytes");
    QTest::addColumn<int>("threadTimeBeforeMs");  // what each thread spent before the search
    QTest::addColumn<std::vector<Steps>>("threads");
    QTest::addColumn<Spent>("spent");  // how the last account asked on any thread answered
    // clang-format off
    // A text of one stretch: its limit is the whole's.
    QTest::newRow("under the limit")
        << 150 << 0 << std::vector<Steps>{{{1000, 1000}, {400, 400}}} << Spent::No;
    QTest::newRow("past the limit")
        << 150 << 0 << std::vector<Steps>{{{1000, 1000}, {600, 600}}} << Spent::Whole;
    // A busy machine: the thread waited for a core most of the time.
    QTest::newRow("the wall clock ran far, the thread's time did not")
        << 150 << 0 << std::vector<Steps>{{{2000, 100}, {8000, 200}}} << Spent::No;
    QTest::newRow("a kept thread's time before the search")
        << 150 << 60000 << std::vector<Steps>{{{1000, 1000}}} << Spent::No;
    // Added up: the same work refused or let through on any number of
    // threads, each within the limit alone.
    QTest::newRow("two threads within the limit each, past it together")
        << 150 << 0 << std::vector<Steps>(2, Steps{{1000, 1000}}) << Spent::Whole;
    QTest::newRow("work within the limit, on one thread")
        << 150 << 0 << std::vector<Steps>{{{1400, 1400}}} << Spent::No;
    QTest::newRow("the same within it, on eight threads")
        << 150 << 0 << std::vector<Steps>(8, Steps{{175, 175}}) << Spent::No;
    QTest::newRow("work past the limit, on one thread")
        << 150 << 0 << std::vector<Steps>{{{1600, 1600}}} << Spent::Whole;
    QTest::newRow("the same past it, on eight threads")
        << 150 << 0 << std::vector<Steps>(8, Steps{{200, 200}}) << Spent::Whole;
    QTest::newRow("one thread of several past it")
        << 150 << 0 << std::vector<Steps>{{{1000, 1000}}, {{1000, 1000}, {1000, 1000}}} << Spent::Whole;
    // One thread's share, then its joining of the shares: one search.
    QTest::newRow("a thread's accounts in turn add up")
        << 150 << 0 << std::vector<Steps>{{{1000, 1000}, {1, 0, 0, true}, {600, 600}}} << Spent::Whole;
    // Time spent since the last reading (the wall clock moved too little to
    // read the thread's), charged as the account ends.
    QTest::newRow("what is left at an account's end")
        << 150 << 0 << std::vector<Steps>{{{1498, 1498}, {4, 4}, {0, 0, 0, true}}} << Spent::Whole;

    // A text of three stretches: a runaway in one of them ends the search
    // at that stretch's limit, whatever the whole text allows.
    QTest::newRow("one stretch past its limit, the whole within")
        << 450 << 0 << std::vector<Steps>{{{1600, 1600, 160}}} << Spent::Stretch;
    QTest::newRow("each stretch within its limit")
        << 450 << 0 << std::vector<Steps>{{{1400, 1400, 0}, {0, 0, 150}, {1400, 1400, 150}, {0, 0, 300}, {1000, 1000, 300}}}
        << Spent::No;
    // Time since the last reading was spent at the place before.
    QTest::newRow("a stretch left past its limit")
        << 450 << 0 << std::vector<Steps>{{{1000, 1000, 0}, {600, 600, 150}}} << Spent::Stretch;
    QTest::newRow("the stretch an account starts in")
        << 450 << 0 << std::vector<Steps>{{{1000, 1000, 300}, {1, 0, 300, true}, {600, 600, 300}}} << Spent::Stretch;
    QTest::newRow("threads in one stretch add up")
        << 450 << 0 << std::vector<Steps>{{{1000, 1000, 10}}, {{600, 600, 140}}} << Spent::Stretch;
    QTest::newRow("threads in different stretches do not")
        << 450 << 0 << std::vector<Steps>{{{1000, 1000, 0}}, {{1000, 1000, 150}}, {{1000, 1000, 300}}} << Spent::No;
    QTest::newRow("a thread comes to a stretch another spent")
        << 450 << 0 << std::vector<Steps>{{{1600, 1600, 150}}, {{1, 1, 0}, {1, 1, 160}}} << Spent::Stretch;
    QTest::newRow("the whole limit over stretches within theirs")
        << 450 << 0 << std::vector<Steps>{{{1400, 1400, 0}}, {{1400, 1400, 150}}, {{1400, 1400, 300}}} << Spent::Whole;
    // 100 bytes: 1100 ms. The text's end, where an empty match is tried, is
    // its last stretch's.
    QTest::newRow("the last stretch shorter, its limit too")
        << 400 << 0 << std::vector<Steps>{{{1200, 1200, 400}}} << Spent::Stretch;
    // Room made anew for the matches holds those of the stretches before.
    QTest::newRow("time for the whole only")
        << 450 << 0 << std::vector<Steps>{{{1000, 1000, 0}, {1000, 1000, 0, false, true}, {100, 100, 0}}} << Spent::No;
    QTest::newRow("time for the whole only, past the whole limit")
        << 450 << 0 << std::vector<Steps>{{{1000, 1000, 0}, {3000, 3000, 0, false, true}, {100, 100, 0}}}
        << Spent::Whole;
    // clang-format on
}

void TestSearchBudget::spent() {
    QFETCH(int, textBytes);
    QFETCH(int, threadTimeBeforeMs);
    QFETCH(std::vector<Steps>, threads);
    QFETCH(Spent, spent);
    SearchBudget budget(textBytes, kStretch, limitOf, {.wall = wall, .threadTime = threadTime});
    std::atomic<Spent> lastAnswer = Spent::No;
    // One thread after the other: the order of the answers is the row's.
    for (const Steps& steps : threads) {
        std::thread([&] {
            wallNow = 0ns;
            threadTimeNow = std::chrono::milliseconds(threadTimeBeforeMs);
            std::optional<SearchBudget::Account> account(std::in_place, budget, steps.front().place);
            for (const Step& step : steps) {
                const auto moveOn = [&] {
                    wallNow += std::chrono::milliseconds(step.wallMs);
                    threadTimeNow += std::chrono::milliseconds(step.threadMs);
                };
                if (step.wholeOnly) {
                    account->wholeOnly(moveOn);
                    continue;
                }
                moveOn();
                if (step.newAccount) {
                    account.reset();
                    account.emplace(budget, step.place);
                }
                lastAnswer = account->spent(step.place);
            }
        }).join();
    }
    QCOMPARE(Spent(lastAnswer), spent);
}

// Once one thread has spent the limit, the others stop at their next look,
// whatever their own time.
void TestSearchBudget::everyThreadStopsOnceOneHasSpentIt() {
    SearchBudget budget(150, kStretch, limitOf, {.wall = wall, .threadTime = threadTime});
    // A thread whose own time is far within the limit.
    const auto idleThreadSpent = [&] {
        Spent spent = Spent::Whole;
        std::thread([&] {
            SearchBudget::Account account(budget, 0);
            wallNow += 1s;
            threadTimeNow += 1ms;
            spent = account.spent(0);
        }).join();
        return spent;
    };
    QCOMPARE(idleThreadSpent(), Spent::No);
    std::thread([&] {
        SearchBudget::Account account(budget, 0);
        wallNow += 2s;
        threadTimeNow += 2s;
        QCOMPARE(account.spent(0), Spent::Whole);
    }).join();
    QCOMPARE(idleThreadSpent(), Spent::Whole);
}

// A search that failed on one thread ends the others' at their next look,
// their own time and stretches within their limits; the first stop is told
// that it was the first.
void TestSearchBudget::stopEndsEveryThreadsSearch() {
    SearchBudget budget(450, kStretch, limitOf, {.wall = wall, .threadTime = threadTime});
    SearchBudget::Account account(budget, 0);
    wallNow += 1s;
    threadTimeNow += 1ms;
    QCOMPARE(account.spent(0), Spent::No);
    QVERIFY(budget.stop());
    QVERIFY(!budget.stop());
    QCOMPARE(account.spent(200), Spent::Stopped);
}

// A guess (a part searched ahead) spends apart from the limits, a quarter
// of each stretch's limit before it gives up there; what it spent counts
// only on the places the search takes from it, and may then take the
// search past a limit.
void TestSearchBudget::guessesCountWhereTheSearchTakesThem() {
    SearchBudget budget(450, kStretch, limitOf, {.wall = wall, .threadTime = threadTime});
    SearchBudget::Guess guess;
    std::thread([&] {
        wallNow = 0ns;
        threadTimeNow = 0ns;
        SearchBudget::Account account(budget, 0, &guess);
        const auto spendAt = [&](int ms, std::int64_t place) {
            wallNow += std::chrono::milliseconds(ms);
            threadTimeNow += std::chrono::milliseconds(ms);
            return account.spent(place);
        };
        QCOMPARE(spendAt(300, 150), Spent::No);       // 300 ms at 0
        QCOMPARE(spendAt(350, 160), Spent::No);       // 350 ms at 150, within 375
        QCOMPARE(spendAt(100, 300), Spent::Stretch);  // 450 ms at 150-160: past a quarter
    }).join();
    // Nothing of it counts yet: a search's own 1400 ms in the middle
    // stretch stays within its 1500.
    std::thread([&] {
        wallNow = 0ns;
        threadTimeNow = 0ns;
        SearchBudget::Account account(budget, 150);
        wallNow += 1400ms;
        threadTimeNow += 1400ms;
        QCOMPARE(account.spent(150), Spent::No);
    }).join();
    // Taken from 155 on: the 100 ms spent at 160 (the place before 300).
    QCOMPARE(budget.adopt(guess, 155, 450).spent, Spent::No);
    // Taken from 150: the 350 ms at 150 too, past the middle stretch's
    // limit.
    const SearchBudget::Adopted adopted = budget.adopt(guess, 150, 155);
    QCOMPARE(adopted.spent, Spent::Stretch);
    QCOMPARE(adopted.stretch, std::size_t(1));
}

QTEST_GUILESS_MAIN(TestSearchBudget)
#include "tst_search_budget.moc"

// Shares done at once on kept threads: each share runs once, whatever the
// number of shares against the number of threads, from one caller or
// several at a time, and a share's failure reaches the caller once all
// are done; a large text is split into one share for each CPU the thread
// may run on, however many the machine has.

#include "base/parallel.h"

#include <QScopeGuard>
#include <QTest>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class TestParallel : public QObject {
    Q_OBJECT
private slots:
    void eachShareRunsOnce_data();
    void eachShareRunsOnce();
    void aFailureComesBackOnceAllAreDone();
    void callersAtOnceAllFinish();
    void callsFromWithinSharesFinish();
    void copyIsTheBytes_data();
    void copyIsTheBytes();
    void sharesFollowTheCpusGiven_data();
    void sharesFollowTheCpusGiven();
};

void TestParallel::eachShareRunsOnce_data() {
    QTest::addColumn<int>("shares");
    QTest::newRow("none") << 0;
    QTest::newRow("one: the caller's") << 1;
    QTest::newRow("as many as threads") << int(base::parallelShares());
    QTest::newRow("more than threads: queued") << int(base::parallelShares()) * 5 + 3;
}

void TestParallel::eachShareRunsOnce() {
    QFETCH(int, shares);
    for (int round = 0; round < 3; ++round) {  // on threads started, then kept
        std::vector<std::atomic<int>> runs(std::size_t(shares) + 1);
        base::runInParallel(std::size_t(shares), [&](std::size_t k) { ++runs[k]; });
        for (int k = 0; k < shares; ++k)
            QCOMPARE(runs[std::size_t(k)].load(), 1);
        QCOMPARE(runs[std::size_t(shares)].load(), 0);
    }
}

void TestParallel::aFailureComesBackOnceAllAreDone() {
    constexpr std::size_t kShares = 12;
    std::atomic<int> finished = 0;
    try {
        base::runInParallel(kShares, [&](std::size_t k) {
            if (k == 3 || k == 7)
                throw std::runtime_error("share " + std::to_string(k));
            std::this_thread::sleep_for(std::chrono::milliseconds(k == 11 ? 50 : 0));
            ++finished;
        });
        QFAIL("no failure came back");
    } catch (const std::runtime_error& e) {
        QCOMPARE(QByteArray(e.what()), QByteArray("share 3"));
    }
    QCOMPARE(finished.load(), int(kShares) - 2);
}

void TestParallel::callersAtOnceAllFinish() {
    constexpr int kCallers = 4, kShares = 9;
    std::atomic<int> runs = 0;
    {
        std::vector<std::jthread> callers;
        for (int c = 0; c < kCallers; ++c)
            callers.emplace_back([&] {
                for (int round = 0; round < 20; ++round)
                    base::runInParallel(kShares, [&](std::size_t) { ++runs; });
            });
    }
    QCOMPARE(runs.load(), kCallers * 20 * kShares);
}

// Every share calls again, each on its thread: those calls' shares must not
// wait for threads that are all waiting for them.
void TestParallel::callsFromWithinSharesFinish() {
    const std::size_t shares = base::parallelShares() * 2;
    std::atomic<int> runs = 0;
    base::runInParallel(shares, [&](std::size_t) {
        base::runInParallel(5, [&](std::size_t) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++runs;
        });
    });
    QCOMPARE(runs.load(), int(shares) * 5);
}

void TestParallel::copyIsTheBytes_data() {
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<qsizetype>("offset");  // where the bytes start in their block
    constexpr qsizetype kMiB = 1024 * 1024;
    QTest::addRow("nothing") << qsizetype(0) << qsizetype(0);
    QTest::addRow("one byte") << qsizetype(1) << qsizetype(0);
    QTest::addRow("below sharing") << 4 * kMiB - 1 << qsizetype(3);
    QTest::addRow("shared, whole pages") << 4 * kMiB << qsizetype(0);
    QTest::addRow("shared, a byte past") << 4 * kMiB + 1 << qsizetype(0);
    QTest::addRow("shared, odd size and start") << 10 * kMiB + 4097 << qsizetype(1);
}

void TestParallel::copyIsTheBytes() {
    QFETCH(qsizetype, size);
    QFETCH(qsizetype, offset);
    // Every byte tells its place, so a share copied to the wrong place, twice
    // or not at all shows.
    QByteArray block(size + offset, Qt::Uninitialized);
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = char((i * 31 + i / 251) % 253);
    const QByteArrayView bytes = QByteArrayView(block).sliced(offset);
    const QByteArray copy = base::copyOf(bytes);
    QCOMPARE(copy.size(), size);
    QVERIFY(copy.constData() != bytes.data() || size == 0);
    QVERIFY(QByteArrayView(copy) == bytes);
}

void TestParallel::sharesFollowTheCpusGiven_data() {
    QTest::addColumn<int>("cpus");  // given of those the thread may use; 0: all of them
    QTest::addColumn<int>("shares");
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("two") << 2 << 2;
    QTest::newRow("all, at most eight") << 0 << 0;
}

void TestParallel::sharesFollowTheCpusGiven() {
    QFETCH(int, cpus);
    QFETCH(int, shares);
    cpu_set_t before;
    CPU_ZERO(&before);
    QCOMPARE(sched_getaffinity(0, sizeof before, &before), 0);
    const int usable = CPU_COUNT(&before);
    if (cpus == 0) {
        cpus = usable;
        shares = std::min(usable, 8);
    }
    if (cpus > usable)
        QSKIP("the test may not use that many CPUs here");
    cpu_set_t given;
    CPU_ZERO(&given);
    for (int cpu = 0, taken = 0; taken < cpus; ++cpu) {
        if (CPU_ISSET(cpu, &before)) {
            CPU_SET(cpu, &given);
            ++taken;
        }
    }
    QCOMPARE(sched_setaffinity(0, sizeof given, &given), 0);
    const auto restored = qScopeGuard([&before] { sched_setaffinity(0, sizeof before, &before); });

    QCOMPARE(int(base::parallelShares()), shares);
    // A large copy's pages are handed out in that many shares.
    std::atomic<int> handedOut = 0;
    base::runInPageShares(base::kPageSharesFrom * 4, [&](qsizetype, qsizetype) { ++handedOut; });
    QCOMPARE(handedOut.load(), shares);
}

QTEST_GUILESS_MAIN(TestParallel)
#include "tst_parallel.moc"

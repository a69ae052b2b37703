// Shares done at once on kept threads: each share runs once, whatever the
// number of shares against the number of threads, from one caller or
// several at a time, and a share's failure reaches the caller once all
// are done.

#include "text/parallel.h"

#include <QTest>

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
};

void TestParallel::eachShareRunsOnce_data() {
    QTest::addColumn<int>("shares");
    QTest::newRow("none") << 0;
    QTest::newRow("one: the caller's") << 1;
    QTest::newRow("as many as threads") << int(text::parallelShares());
    QTest::newRow("more than threads: queued") << int(text::parallelShares()) * 5 + 3;
}

void TestParallel::eachShareRunsOnce() {
    QFETCH(int, shares);
    for (int round = 0; round < 3; ++round) {  // on threads started, then kept
        std::vector<std::atomic<int>> runs(std::size_t(shares) + 1);
        text::runInParallel(std::size_t(shares), [&](std::size_t k) { ++runs[k]; });
        for (int k = 0; k < shares; ++k)
            QCOMPARE(runs[std::size_t(k)].load(), 1);
        QCOMPARE(runs[std::size_t(shares)].load(), 0);
    }
}

void TestParallel::aFailureComesBackOnceAllAreDone() {
    constexpr std::size_t kShares = 12;
    std::atomic<int> finished = 0;
    try {
        text::runInParallel(kShares, [&](std::size_t k) {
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
                    text::runInParallel(kShares, [&](std::size_t) { ++runs; });
            });
    }
    QCOMPARE(runs.load(), kCallers * 20 * kShares);
}

QTEST_GUILESS_MAIN(TestParallel)
#include "tst_parallel.moc"

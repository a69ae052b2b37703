// The timer fires once per start, never sooner than its period, and a mode
// set on the user-interface thread after one set from a worker wins.

#include "platform/controls/timer.h"
#include "platform/timer_started_now.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <thread>

class TestTimer : public QObject {
    Q_OBJECT
private slots:
    void fires_data();
    void fires();
};

void TestTimer::fires_data() {
    QTest::addColumn<bool>("startFromWorker");
    QTest::addColumn<bool>("thenOff");
    QTest::addColumn<int>("actions");
    QTest::newRow("started") << false << false << 1;
    QTest::newRow("started from a worker") << true << false << 1;
    QTest::newRow("started, then off") << false << true << 0;
    QTest::newRow("started from a worker, then off") << true << true << 0;
}

void TestTimer::fires() {
    QFETCH(bool, startFromWorker);
    QFETCH(bool, thenOff);
    QFETCH(int, actions);
    platform::Timer timer;
    timer.setPeriod(100);
    QSignalSpy spy(&timer, &platform::Timer::Action);
    QElapsedTimer clock;
    clock.start();
    if (startFromWorker)
        std::thread([&timer] { timer.setMode(1); }).join();
    else
        timer.setMode(1);
    if (thenOff)
        timer.setMode(0);
    // However late a busy machine lets it fire: only its earliest is told.
    if (actions)
        QTRY_COMPARE(spy.count(), 1);
    QVERIFY(clock.elapsed() >= 100 || !actions);
    // Nothing more comes: a mode still on its way from the worker is set,
    // then a timer of the same period started after it has fired. One that
    // fires again, or was started after all, comes before it.
    QCoreApplication::sendPostedEvents();
    QVERIFY(timerStartedNowFired(timer));
    QCOMPARE(spy.count(), actions);
    QCOMPARE(timer.mode(), 0);
}

QTEST_MAIN(TestTimer)
#include "tst_timer.moc"

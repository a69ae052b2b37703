// Work that would hold the window runs on a thread of its own while the
// window goes on answering, and the caller goes on as if it had run in its
// place: its failure comes back there, and a window the program closes
// meanwhile is still there for the caller until the work is done.

#include "platform/while_answering.h"
#include "platform/window.h"

#include <QPointer>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

class TestWhileAnswering : public QObject {
    Q_OBJECT
private slots:
    void workRunsElsewhereWhileTimersRun_data();
    void workRunsElsewhereWhileTimersRun();
    void failureComesBackToTheCaller();
    void windowClosedMeanwhileGoesAfterwards();
};

void TestWhileAnswering::workRunsElsewhereWhileTimersRun_data() {
    QTest::addColumn<int>("workMs");
    // Whether a timer due meanwhile must run before the work ends. Quick
    // work is waited for in place, but how soon its thread starts is up to
    // the machine: a busy one may still run the loop for it.
    QTest::addColumn<bool>("answered");
    QTest::newRow("quick work") << 0 << false;
    QTest::newRow("long work, the window answering") << 10 * platform::kQuietWaitMs << true;
}

void TestWhileAnswering::workRunsElsewhereWhileTimersRun() {
    QFETCH(int, workMs);
    QFETCH(bool, answered);
    QWidget widget;
    bool workDone = false;
    bool ranBeforeTheEnd = false;
    std::thread::id workThread;
    // Bound to the widget, which goes with this function: a timer that has
    // not run by then must not run later, into its gone locals.
    QTimer::singleShot(1, &widget, [&] { ranBeforeTheEnd = !workDone; });
    platform::runWhileAnswering(widget, [&] {
        workThread = std::this_thread::get_id();
        sleepMs(workMs);
        workDone = true;
    });
    QVERIFY(workDone);
    QVERIFY(workThread != std::this_thread::get_id());
    if (answered)
        QVERIFY(ranBeforeTheEnd);
}

void TestWhileAnswering::failureComesBackToTheCaller() {
    QWidget widget;
    for (const int workMs : {0, 10 * platform::kQuietWaitMs}) {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, platform::runWhileAnswering(widget, [workMs] {
                                     sleepMs(workMs);
                                     throw std::runtime_error("failed");
                                 }));
    }
}

// Closed by the program while a command of it waits for work, a window
// closes (hidden, Event_Close and closed() as always) and is deleted once
// the command is done with it.
void TestWhileAnswering::windowClosedMeanwhileGoesAfterwards() {
    QPointer<platform::Window> window = new platform::Window;
    window->show();
    bool closedSignal = false;
    connect(window, &platform::Window::closed, this, [&] { closedSignal = true; });
    QTimer::singleShot(1, window, [&] { window->close(); });
    platform::runWhileAnswering(*window, [] { sleepMs(10 * platform::kQuietWaitMs); });
    QVERIFY(closedSignal);
    QVERIFY(window);  // still there for the command
    QVERIFY(window->isHidden());
    QTRY_VERIFY(!window);
}

QTEST_MAIN(TestWhileAnswering)
#include "tst_while_answering.moc"

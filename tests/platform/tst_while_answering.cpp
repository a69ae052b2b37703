// Work that would hold the window runs on a thread of its own while the
// window goes on answering, and the caller goes on as if it had run in its
// place: its failure comes back there, and a window the program closes
// meanwhile is still there for the caller until the work is done.

#include "platform/controls/bind.h"
#include "platform/core/msgbox.h"
#include "platform/while_answering.h"
#include "platform/window.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

class TestWhileAnswering : public QObject {
    Q_OBJECT
private slots:
    void workRunsElsewhereWhileTimersRun_data();
    void workRunsElsewhereWhileTimersRun();
    void failureComesBackToTheCaller();
    void stepsRunHereBetweenEvents_data();
    void stepsRunHereBetweenEvents();
    void windowClosedMeanwhileGoesAfterwards();
    void inputMeanwhileIsRefused();
    void aModalDialogMeanwhileTakesInput();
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

void TestWhileAnswering::stepsRunHereBetweenEvents_data() {
    QTest::addColumn<int>("workMs");  // before the steps
    QTest::addColumn<bool>("answered");
    QTest::newRow("quick work") << 0 << false;
    QTest::newRow("long work, the window answering") << 10 * platform::kQuietWaitMs << true;
}

// Steps the work hands back run on this thread, in order, the event loop
// answering between them where it runs; a step's failure comes back to the
// work, which goes on.
void TestWhileAnswering::stepsRunHereBetweenEvents() {
    QFETCH(int, workMs);
    QFETCH(bool, answered);
    QWidget widget;
    int ticks = 0;
    QTimer ticking;
    ticking.setInterval(1);
    connect(&ticking, &QTimer::timeout, &widget, [&ticks] { ++ticks; });
    ticking.start();
    const std::thread::id here = std::this_thread::get_id();
    std::vector<int> ticksAtSteps;
    bool allHere = true;
    bool failureBack = false;
    platform::runWhileAnswering(widget, [&](const platform::StepHere& step) {
        sleepMs(workMs);
        for (int k = 0; k < 5; ++k) {
            step([&] {
                allHere = allHere && std::this_thread::get_id() == here;
                ticksAtSteps.push_back(ticks);
                sleepMs(5);
            });
        }
        try {
            step([] { throw std::runtime_error("failed"); });
        } catch (const std::runtime_error&) {
            failureBack = true;
        }
    });
    QCOMPARE(ticksAtSteps.size(), std::size_t{5});
    QVERIFY(allHere);
    QVERIFY(failureBack);
    if (answered)
        QVERIFY(ticksAtSteps.back() > ticksAtSteps.front());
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

// While a command waits, the user's input is refused as it comes, never
// held back to act once the work is done: a key, a click on a bound
// button (also pressed without the mouse, as an accessibility action
// presses it). The wait cursor shows meanwhile.
void TestWhileAnswering::inputMeanwhileIsRefused() {
    platform::Window window;
    QLineEdit field(&window);
    QPushButton button(QStringLiteral("Go"), &window);
    button.move(0, 40);
    int pressed = 0;
    struct Handlers : QObject {
        int* count;
        void go(QPushButton*) { ++*count; }
        bool isClosing() const { return false; }
    } handlers;
    handlers.count = &pressed;
    platform::onAction(&handlers, &button, &Handlers::go);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    field.setFocus();
    bool waiting = false;
    bool waitCursor = false;
    QObject alive;
    QTimer::singleShot(1, &alive, [&] {
        waiting = platform::waiting();
        waitCursor = QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        QTest::keyClicks(&field, QStringLiteral("abc"));
        QTest::mouseClick(&button, Qt::LeftButton);
        button.click();
    });
    platform::runWhileAnswering(window, [] { sleepMs(10 * platform::kQuietWaitMs); });
    QVERIFY(waiting);
    QVERIFY(waitCursor);
    QTest::qWait(50);  // nothing comes afterwards either
    QCOMPARE(field.text(), QString());
    QCOMPARE(pressed, 0);
    QVERIFY(window.isVisible());
    QVERIFY(!platform::waiting());
    QVERIFY(!QGuiApplication::overrideCursor());
    // Taken again once the wait is over.
    QTest::keyClicks(&field, QStringLiteral("abc"));
    button.click();
    QCOMPARE(field.text(), QStringLiteral("abc"));
    QCOMPARE(pressed, 1);
}

// A modal dialog shown while a command waits takes the user's answer, as
// at any other time; the refusal is back once it is gone.
void TestWhileAnswering::aModalDialogMeanwhileTakesInput() {
    QWidget widget;
    bool refusedBefore = false;
    bool takenInDialog = false;
    bool refusedAfter = false;
    QObject alive;
    QTimer::singleShot(1, &alive, [&] {
        refusedBefore = platform::waiting();
        QTimer::singleShot(20, &alive, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            takenInDialog = !platform::waiting();
            QTest::keyClick(box, Qt::Key_Return);  // answered by a key
        });
        platform::ShowMessageDialog(QStringLiteral("Err. (test)."));
        refusedAfter = platform::waiting();
    });
    platform::runWhileAnswering(widget, [] { sleepMs(20 * platform::kQuietWaitMs); });
    QVERIFY(refusedBefore);
    QVERIFY(takenInDialog);
    QVERIFY(refusedAfter);
}

QTEST_MAIN(TestWhileAnswering)
#include "tst_while_answering.moc"

// Work that would hold the window runs on a thread of its own while the
// window goes on answering, and the caller goes on as if it had run in its
// place: its failure comes back there, and a window the program closes
// meanwhile is still there for the caller until the work is done.

#include "platform/controls/bind.h"
#include "platform/core/msgbox.h"
#include "platform/gate.h"
#include "platform/real_input.h"
#include "platform/while_answering.h"
#include "platform/window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QCursor>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// A bound button's handler, counting its presses.
struct Presses : QObject {
    int count = 0;
    void go(QPushButton*) { ++count; }
    bool isClosing() const { return false; }
};

// A dialog answered within a wait: what the test saw while it showed.
struct Answer {
    bool answered = false;         // the key closed it
    bool waiting = false;          // the wait still under way meanwhile
    bool ordinaryCursor = false;   // no wait cursor over it
    bool waitCursorAfter = false;  // back once it closed, the wait going on
};

bool waitCursorShows() {
    return QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

// Whatever modal dialogs are still showing, closed by the program (which
// no wait refuses): a dialog the user's input cannot reach would otherwise
// hold the wait, and the test, for ever.
void closeModalDialogs() {
    while (QWidget* dialog = QApplication::activeModalWidget())
        dialog->close();
}

// A widget's class, or a window's as that of the widget it shows.
QString nameOf(const QObject& receiver) {
    if (receiver.isWindowType()) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        const auto widget = std::find_if(windows.begin(), windows.end(), [&receiver](const QWidget* window) {
            return window->windowHandle() == &receiver;
        });
        if (widget != windows.end())
            return QStringLiteral("the window of %1").arg(QString::fromLatin1((*widget)->metaObject()->className()));
    }
    return QString::fromLatin1(receiver.metaObject()->className());
}

// Counts the keys let go that reach the application's windows, taken or
// refused: a real key has come once it is counted. Installed on the
// application during a wait, it sees them before the wait's refusal does.
struct KeysCome : QObject {
    int released = 0;
    // The windows and widgets each key press reached, for a failure to
    // tell where the keys went.
    QStringList* reached = nullptr;
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease && receiver->isWindowType())
            ++released;
        if (reached && event->type() == QEvent::KeyPress)
            reached->append(nameOf(*receiver));
        return false;
    }
};

}  // namespace

class TestWhileAnswering : public QObject {
    Q_OBJECT
private slots:
    void workRunsElsewhereWhileTimersRun_data();
    void workRunsElsewhereWhileTimersRun();
    void failureComesBackToTheCaller();
    void stepsRunHereBetweenEvents_data();
    void stepsRunHereBetweenEvents();
    void stepHandedOverRunsBesideTheWork();
    void windowClosedMeanwhileGoesAfterwards();
    void inputMeanwhileIsRefused();
    void aDialogOpenedMeanwhileTakesInput_data();
    void aDialogOpenedMeanwhileTakesInput();
    void aDialogAlreadyShowingTakesNothing_data();
    void aDialogAlreadyShowingTakesNothing();
    void aPopupTakesInputWhereItsDialogDoes_data();
    void aPopupTakesInputWhereItsDialogDoes();
    void aBoundButtonInADialogOpenedMeanwhileRuns();
};

// Whether the work lasts until a timer due meanwhile has run (the window
// answering), else ends at once. Quick work is waited for in place, but
// how soon its thread starts is up to the machine: a busy one may still
// run the loop for it, so the timer may or may not run then.
void TestWhileAnswering::workRunsElsewhereWhileTimersRun_data() {
    QTest::addColumn<bool>("held");
    QTest::newRow("quick work") << false;
    QTest::newRow("long work, the window answering") << true;
}

void TestWhileAnswering::workRunsElsewhereWhileTimersRun() {
    QFETCH(bool, held);
    QWidget widget;
    std::atomic<bool> workDone = false;  // written by the work, read by the timer
    bool ranBeforeTheEnd = false;
    std::thread::id workThread;
    Gate timerRan;
    // Bound to the widget, which goes with this function: a timer that has
    // not run by then must not run later, into its gone locals.
    QTimer::singleShot(1, &widget, [&] {
        ranBeforeTheEnd = !workDone;
        timerRan.open();
    });
    platform::runWhileAnswering(widget, [&] {
        workThread = std::this_thread::get_id();
        if (held)
            timerRan.pass();
        workDone = true;
    });
    QVERIFY(workDone);
    QVERIFY(workThread != std::this_thread::get_id());
    if (held)
        QVERIFY(ranBeforeTheEnd);
}

// Whether the work fails at once or once the window has answered.
void TestWhileAnswering::failureComesBackToTheCaller() {
    QWidget widget;
    for (const bool held : {false, true}) {
        Gate answered;
        QTimer::singleShot(0, &widget, [&answered] { answered.open(); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, platform::runWhileAnswering(widget, [&answered, held] {
                                     if (held)
                                         answered.pass();
                                     throw std::runtime_error("failed");
                                 }));
    }
}

// Whether the work hands its steps over only once the window has
// answered, else at once (where they may run before the loop does).
void TestWhileAnswering::stepsRunHereBetweenEvents_data() {
    QTest::addColumn<bool>("answered");
    QTest::newRow("quick work") << false;
    QTest::newRow("long work, the window answering") << true;
}

// Steps the work hands back run on this thread, in order, the event loop
// answering between them where it runs: what a step posts has run before
// the next step does. A step's failure comes back to the work, which goes
// on.
void TestWhileAnswering::stepsRunHereBetweenEvents() {
    QFETCH(bool, answered);
    QWidget widget;
    Gate loopRuns;
    QTimer::singleShot(0, &widget, [&loopRuns] { loopRuns.open(); });
    int postedRun = 0;
    const std::thread::id here = std::this_thread::get_id();
    std::vector<int> postedRunAtSteps;
    bool allHere = true;
    bool failureBack = false;
    platform::runWhileAnswering(widget, [&](const platform::StepHere& step) {
        if (answered)
            loopRuns.pass();
        for (int k = 0; k < 5; ++k) {
            step([&] {
                allHere = allHere && std::this_thread::get_id() == here;
                postedRunAtSteps.push_back(postedRun);
                QMetaObject::invokeMethod(
                    &widget, [&postedRun] { ++postedRun; }, Qt::QueuedConnection);
            });
        }
        try {
            step([] { throw std::runtime_error("failed"); });
        } catch (const std::runtime_error&) {
            failureBack = true;
        }
    });
    QCOMPARE(postedRunAtSteps.size(), std::size_t{5});
    QVERIFY(allHere);
    QVERIFY(failureBack);
    if (answered)
        QCOMPARE(postedRunAtSteps, (std::vector<int>{0, 1, 2, 3, 4}));
}

// A step handed over runs while the work goes on, its failure comes back
// when the work waits for it, and one the work leaves handed over still
// runs before the wait ends: it may read what the work keeps for it.
void TestWhileAnswering::stepHandedOverRunsBesideTheWork() {
    QWidget widget;
    Gate workWentOn;
    bool ranBeside = false;
    bool failureBack = false;
    bool lastRan = false;
    const std::function<void()> waitsForTheWork = [&] { ranBeside = workWentOn.pass(); };
    const std::function<void()> failing = [] { throw std::runtime_error("failed"); };
    const std::function<void()> last = [&] { lastRan = true; };
    platform::runWhileAnswering(widget, [&](const platform::StepHere& here) {
        here.handOver(waitsForTheWork);
        workWentOn.open();
        here.waitForStep();
        here.handOver(failing);
        try {
            here.waitForStep();
        } catch (const std::runtime_error&) {
            failureBack = true;
        }
        here.handOver(last);
    });
    QVERIFY(ranBeside);
    QVERIFY(failureBack);
    QVERIFY(lastRan);
}

// Closed by the program while a command of it waits for work, a window
// closes (hidden, Event_Close and closed() as always) and is deleted once
// the command is done with it.
void TestWhileAnswering::windowClosedMeanwhileGoesAfterwards() {
    QPointer<platform::Window> window = new platform::Window;
    window->show();
    bool closedSignal = false;
    connect(window, &platform::Window::closed, this, [&] { closedSignal = true; });
    Gate closed;
    QTimer::singleShot(1, window, [&] {
        window->close();
        closed.open();
    });
    platform::runWhileAnswering(*window, [&closed] { closed.pass(); });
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
    Presses presses;
    platform::onAction(&presses, &button, &Presses::go);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    field.setFocus();
    bool waiting = false;
    bool waitCursor = false;
    QObject alive;
    Gate tried;
    QTimer::singleShot(1, &alive, [&] {
        waiting = platform::waiting();
        waitCursor = QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        QTest::keyClicks(&field, QStringLiteral("abc"));
        QTest::mouseClick(&button, Qt::LeftButton);
        button.click();
        tried.open();
    });
    platform::runWhileAnswering(window, [&tried] { tried.pass(); });
    QVERIFY(waiting);
    QVERIFY(waitCursor);
    // Nothing comes afterwards either: what was held back would be queued
    // by now, and is delivered here.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(field.text(), QString());
    QCOMPARE(presses.count, 0);
    QVERIFY(window.isVisible());
    QVERIFY(!platform::waiting());
    QVERIFY(!QGuiApplication::overrideCursor());
    // Taken again once the wait is over.
    QTest::keyClicks(&field, QStringLiteral("abc"));
    button.click();
    QCOMPARE(field.text(), QStringLiteral("abc"));
    QCOMPARE(presses.count, 1);
}

// A modal dialog opened while a command waits takes the user's answer, as
// at any other time, whoever opened it: the program's box, a library's
// (as Qt WebEngine shows a page's alert: QMessageBox::information over
// the view), one that holds only its window and does not wait for its
// answer. The wait cursor gives way to the ordinary one while it shows;
// the rest stays refused.
void TestWhileAnswering::aDialogOpenedMeanwhileTakesInput_data() {
    QTest::addColumn<QString>("opener");
    QTest::newRow("the program's box") << "program";
    QTest::newRow("a library's box") << "library";
    QTest::newRow("a window-modal box") << "window-modal";
}

void TestWhileAnswering::aDialogOpenedMeanwhileTakesInput() {
    QFETCH(QString, opener);
    platform::Window window;
    QLineEdit field(&window);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    Gate work;
    Answer answer;
    QObject alive;
    QTimer::singleShot(1, &alive, [&] {
        QTimer::singleShot(20, &alive, [&] {
            // A box the key left showing is closed by the program.
            const auto released = qScopeGuard([&work] {
                closeModalDialogs();
                work.open();
            });
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            answer.waiting = platform::waiting();
            answer.ordinaryCursor = !QGuiApplication::overrideCursor();
            QTest::keyClick(box, Qt::Key_Return);
            answer.answered = !box->isVisible();
            answer.waitCursorAfter = waitCursorShows();
            QTest::keyClicks(&field, QStringLiteral("abc"));  // the waiting window's, refused
        });
        if (opener == "program") {
            platform::ShowMessageDialog(QStringLiteral("Err. (test)."));
        } else if (opener == "library") {
            QMessageBox::information(&window, QStringLiteral("Alert"), QStringLiteral("Hello"));
        } else {
            auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Alert"), QStringLiteral("Hello"),
                                        QMessageBox::Ok, &window);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setWindowModality(Qt::WindowModal);
            box->open();
        }
    });
    platform::runWhileAnswering(window, [&work] { work.pass(); });
    QVERIFY(answer.answered);
    QVERIFY(answer.waiting);
    QVERIFY(answer.ordinaryCursor);
    QVERIFY(answer.waitCursorAfter);
    QCOMPARE(field.text(), QString());
    QVERIFY(!QGuiApplication::overrideCursor());
}

// A command may start from inside a modal dialog: that dialog takes
// nothing while the command waits, key or bound button, and takes the
// user's input again once the wait is over, an outer one still going on.
void TestWhileAnswering::aDialogAlreadyShowingTakesNothing_data() {
    QTest::addColumn<bool>("openedInAnOuterWait");
    QTest::newRow("shown before the wait") << false;
    QTest::newRow("opened during an outer wait") << true;
}

void TestWhileAnswering::aDialogAlreadyShowingTakesNothing() {
    QFETCH(bool, openedInAnOuterWait);
    platform::Window window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QDialog dialog(&window);
    dialog.setModal(true);
    QLineEdit field(&dialog);
    QPushButton button(QStringLiteral("Go"), &dialog);
    button.move(0, 40);
    Presses presses;
    platform::onAction(&presses, &button, &Presses::go);
    QString refused;
    int refusedPresses = -1;
    QString taken;
    int takenPresses = -1;
    bool stillWaiting = false;
    Gate commandDone;  // the outer wait's work lasts until then
    const auto commandFromTheDialog = [&] {
        const auto done = qScopeGuard([&commandDone] { commandDone.open(); });
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        field.setFocus();
        QObject alive;
        Gate tried;
        QTimer::singleShot(1, &alive, [&] {
            QTest::keyClicks(&field, QStringLiteral("a"));
            button.click();
            refused = field.text();
            refusedPresses = presses.count;
            tried.open();
        });
        platform::runWhileAnswering(dialog, [&tried] { tried.pass(); });
        QTest::keyClicks(&field, QStringLiteral("b"));
        button.click();
        taken = field.text();
        takenPresses = presses.count;
        stillWaiting = platform::waiting();
    };
    if (openedInAnOuterWait) {
        QObject alive;
        QTimer::singleShot(1, &alive, commandFromTheDialog);
        platform::runWhileAnswering(window, [&commandDone] { commandDone.pass(); });
        QVERIFY(stillWaiting);
    } else {
        commandFromTheDialog();
    }
    QCOMPARE(refused, QString());
    QCOMPARE(refusedPresses, 0);
    QCOMPARE(taken, QStringLiteral("b"));
    QCOMPARE(takenPresses, 1);
}

// The popups a dialog opened meanwhile opens in turn are the user's as the
// dialog is: its own (a list's, a menu), and one Qt gives no owner (a
// line edit's completion list, a menu with no parent) that shows while
// the dialog is the modal window on top. The waiting window's popups stay
// refused, whenever they show, and so does a popup with no owner shown
// while no dialog opened meanwhile is on top, or whose dialog is gone.
// Offscreen the keys are sent to the popup; on X11 they are real keys.
void TestWhileAnswering::aPopupTakesInputWhereItsDialogDoes_data() {
    QTest::addColumn<QString>("popup");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("taken");
    struct Row {
        const char* popup;
        const char* shown;
        bool taken;
    };
    // clang-format off
    const Row rows[] = {
        {"the dialog's list",            "over a dialog opened meanwhile",      true},
        {"the dialog's menu",            "over a dialog opened meanwhile",      true},
        {"the dialog's completion list", "over a dialog opened meanwhile",      true},
        {"a menu with no owner",         "over a dialog opened meanwhile",      true},
        {"a menu with no owner",         "over a dialog since deleted",         false},
        {"the waiting window's list",    "over a dialog opened meanwhile",      false},
        {"a menu with no owner",         "over a dialog shown before the wait", false},
        {"a menu with no owner",         "during the wait",                     false},
        {"the waiting window's list",    "before the wait",                     false},
    };
    // clang-format on
    for (const Row& row : rows)
        QTest::addRow("%s, %s", row.popup, row.shown) << QString(row.popup) << QString(row.shown) << row.taken;
}

void TestWhileAnswering::aPopupTakesInputWhereItsDialogDoes() {
    QFETCH(QString, popup);
    QFETCH(QString, shown);
    QFETCH(bool, taken);
    const QStringList items{QStringLiteral("one"), QStringLiteral("two")};
    QString chosen;  // by the popup's Down and Return
    platform::Window window;
    QComboBox windowList(&window);
    windowList.addItems(items);
    connect(&windowList, &QComboBox::textActivated, &window, [&chosen](const QString& text) { chosen = text; });
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QDialog dialog(&window);
    dialog.setModal(true);
    QComboBox dialogList(&dialog);
    dialogList.addItems(items);
    connect(&dialogList, &QComboBox::textActivated, &dialog, [&chosen](const QString& text) { chosen = text; });
    QLineEdit field(&dialog);
    field.move(0, 40);
    QCompleter completer(QStringList{QStringLiteral("two"), QStringLiteral("twelve")});
    field.setCompleter(&completer);
    connect(&completer, qOverload<const QString&>(&QCompleter::activated), &dialog,
            [&chosen](const QString& text) { chosen = text; });
    QMenu dialogMenu(&dialog);
    QMenu ownerless;
    for (QMenu* menu : {&dialogMenu, &ownerless})
        menu->addAction(QStringLiteral("two"), [&chosen] { chosen = QStringLiteral("two"); });
    const auto open = [&]() -> QWidget* {
        if (popup == "the dialog's list") {
            dialogList.showPopup();
            return dialogList.view();
        }
        if (popup == "the dialog's menu") {
            dialogMenu.popup(dialog.mapToGlobal(QPoint(10, 10)));
            return &dialogMenu;
        }
        if (popup == "the dialog's completion list") {
            field.setFocus();
            QTest::keyClicks(&field, QStringLiteral("t"));
            return completer.popup();
        }
        if (popup == "a menu with no owner") {
            ownerless.popup(window.mapToGlobal(QPoint(10, 10)));
            return &ownerless;
        }
        windowList.showPopup();
        return windowList.view();
    };
    bool pressed = false;
    QStringList reached;
    const auto choose = [&](QWidget* list) {
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        QVERIFY(list->isVisible());
        if (noRealInput().isEmpty()) {
            KeysCome come;
            come.reached = &reached;
            qApp->installEventFilter(&come);
            QVERIFY(xdotool({"key", "Down", "Return"}));
            QTRY_COMPARE(come.released, 2);
        } else {
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
        }
        pressed = true;
        // One the keys could not reach is closed by the program.
        while (QWidget* left = QApplication::activePopupWidget())
            left->close();
    };
    QObject alive;
    Gate chosenOrNot;
    QWidget* before = nullptr;
    if (shown == "before the wait") {
        before = open();
    } else if (shown == "over a dialog shown before the wait") {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
    }
    QTimer::singleShot(1, &alive, [&] {
        const auto done = qScopeGuard([&chosenOrNot] { chosenOrNot.open(); });
        if (before) {
            choose(before);
        } else if (shown == "over a dialog opened meanwhile") {
            QTimer::singleShot(0, &dialog, [&] {
                const auto accepted = qScopeGuard([&dialog] { dialog.accept(); });
                // The popup opens once the dialog is active: an activation
                // that came after it would close it, and the keys would go
                // to the dialog's own list, which takes Down as a choice.
                QVERIFY(QTest::qWaitForWindowActive(&dialog));
                choose(open());
            });
            dialog.exec();
        } else if (shown == "over a dialog since deleted") {
            // Its dialog gone, the popup is nobody's: its entry must not
            // read as a dialog's.
            auto* gone = new QDialog(&window);
            gone->setModal(true);
            gone->open();
            QVERIFY(QTest::qWaitForWindowExposed(gone));
            QWidget* menu = open();
            gone->done(0);
            delete gone;
            choose(menu);
        } else {
            choose(open());
        }
    });
    platform::runWhileAnswering(window, [&chosenOrNot] { chosenOrNot.pass(); });
    QVERIFY(pressed);
    QVERIFY2(chosen == (taken ? QStringLiteral("two") : QString()),
             qPrintable(QStringLiteral("chosen \"%1\"; the key presses reached %2").arg(chosen, reached.join(", "))));
}

// A bound button runs nothing while a command waits, however it is pressed
// (an accessibility action presses it without the mouse), but in a window
// shown modally meanwhile (as the close prompt is): there it answers, the
// waiting window's buttons still running nothing.
void TestWhileAnswering::aBoundButtonInADialogOpenedMeanwhileRuns() {
    platform::Window window;
    QPushButton waitingButton(QStringLiteral("Go"), &window);
    Presses waitingPresses;
    platform::onAction(&waitingPresses, &waitingButton, &Presses::go);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    int answered = 0;
    QObject alive;
    Gate prompted;
    QTimer::singleShot(1, &alive, [&] {
        auto* prompt = new platform::Window;
        prompt->setAttribute(Qt::WA_DeleteOnClose);
        auto* answer = new QPushButton(QStringLiteral("Cancel"), prompt);
        struct Prompt : QObject {
            platform::Window* window;
            int* answered;
            void go(QPushButton*) {
                ++*answered;
                window->close();
            }
            bool isClosing() const { return window->isClosing(); }
        } handlers;
        handlers.window = prompt;
        handlers.answered = &answered;
        platform::onAction(&handlers, answer, &Prompt::go);
        QTimer::singleShot(20, &alive, [&waitingButton, answer] {
            waitingButton.click();
            answer->click();
            closeModalDialogs();  // a prompt the click left showing
        });
        prompt->showModal();
        prompted.open();
    });
    platform::runWhileAnswering(window, [&prompted] { prompted.pass(); });
    QCOMPARE(answered, 1);
    QCOMPARE(waitingPresses.count, 0);
}

QTEST_MAIN(TestWhileAnswering)
#include "tst_while_answering.moc"

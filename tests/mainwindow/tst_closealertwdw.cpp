// The close confirmation: the dialog's placement and wording, and closing
// the main window while a task runs, answered each way.

#include "gui_test_main.h"
#include "window1_fixture.h"

#include "mainwindow/closealertwdw.h"
#include "platform/no_click_coming.h"
#include "platform/open_list.h"
#include "platform/screen.h"
#include "text/thread1.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <QScopeGuard>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

class TestCloseAlert : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void placement_data();
    void placement();
    void wording_data();
    void wording();
    void closePrompt_data();
    void closePrompt();
    void quitCancelsRewrite();
    void returnPressesTheDefaultButton_data();
    void returnPressesTheDefaultButton();
    void escapeCloses_data();
    void escapeCloses();
    void escapeInOpenListClosesTheList_data();
    void escapeInOpenListClosesTheList();

private:
    // Closes the main window (by closeBy, else as the window manager does)
    // while the dialog's answer is given by answer; returns whether the
    // window closed and whether a dialog was shown.
    std::pair<bool, bool> closeAnswering(Window1* w, std::function<void(closealertwdw*)> answer,
                                         std::function<void()> closeBy = {});
};

void TestCloseAlert::cleanup() {
    platform::setMainScreenSizeOverride(std::nullopt);
    Module1::clowd_n = 0;
}

void TestCloseAlert::placement_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("left");
    QTest::newRow("1920x1080") << QSize(1920, 1080) << 250 << 670;
    QTest::newRow("1366x768") << QSize(1366, 768) << 94 << 393;
    QTest::newRow("height 677") << QSize(1024, 677) << 48 << 222;
    QTest::newRow("height 673") << QSize(1024, 673) << 47 << 222;
    QTest::newRow("800x600") << QSize(800, 600) << 47 << 110;
    QTest::newRow("640x480") << QSize(640, 480) << 47 << 47;
}

// 290 above and left of the screen's middle, never nearer its edge than 47.
void TestCloseAlert::placement() {
    QFETCH(QSize, screen);
    QFETCH(int, top);
    QFETCH(int, left);
    platform::setMainScreenSizeOverride(screen);
    Module1::clowd_n = 5;
    closealertwdw dialog(*fixture::openMainWindow());
    QCOMPARE(dialog.Top(), top);
    QCOMPARE(dialog.Left(), left);
    QCOMPARE(dialog.Width(), 351);
    QCOMPARE(dialog.windowTitle(), QString("Alert"));
}

void TestCloseAlert::wording_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("left");
    QTest::addColumn<bool>("middle");
    QTest::addColumn<bool>("rightIsDefault");
    const QString busy = "Another Task is running now.";
    const QString save = "Save changes to TEXT DATA before\r\rclosing the window?";
    QTest::newRow("5") << 5 << busy << "Quit"
                       << "Cancel" << false << false;
    QTest::newRow("3") << 3 << busy << "Close"
                       << "Cancel" << false << false;
    QTest::newRow("4") << 4 << busy << "Close"
                       << "Cancel" << false << false;
    QTest::newRow("1") << 1 << save << "Save"
                       << "Don't Save" << true << true;
    QTest::newRow("2") << 2 << save << "Save"
                       << "Don't Save" << true << true;
    QTest::newRow("0 as designed") << 0 << ""
                                   << "Save"
                                   << "Don't Save" << true << true;
    QTest::newRow("-1 as designed") << -1 << ""
                                    << "Save"
                                    << "Don't Save" << true << true;
    QTest::newRow("6 as designed") << 6 << ""
                                   << "Save"
                                   << "Don't Save" << true << true;
}

void TestCloseAlert::wording() {
    QFETCH(int, state);
    QFETCH(QString, message);
    QFETCH(QString, right);
    QFETCH(QString, left);
    QFETCH(bool, middle);
    QFETCH(bool, rightIsDefault);
    Module1::clowd_n = state;
    closealertwdw dialog(*fixture::openMainWindow());
    QCOMPARE(dialog.StaticText1->text(), message);
    QCOMPARE(dialog.PushButton1->text(), right);
    QCOMPARE(dialog.PushButton1->accessibleName(), right);
    QCOMPARE(dialog.PushButton2->text(), left);
    QCOMPARE(dialog.PushButton3->text(), QString("Cancel"));
    QCOMPARE(!dialog.PushButton3->isHidden(), middle);
    QCOMPARE(dialog.PushButton1->isDefault(), rightIsDefault);
    QVERIFY(dialog.PushButton2->x() < dialog.PushButton1->x());
    for (QPushButton* button : {dialog.PushButton1, dialog.PushButton2, dialog.PushButton3}) {
        QVERIFY(button->font().bold());
        QCOMPARE(button->property("TextSize").toReal(), 12.0);
    }
}

std::pair<bool, bool> TestCloseAlert::closeAnswering(Window1* w, std::function<void(closealertwdw*)> answer,
                                                     std::function<void()> closeBy) {
    QPointer<Window1> window = w;
    bool asked = false;
    int shownBy = 0;
    QString message;
    QTimer poll;
    poll.setInterval(10);
    // The prompt is modal: it is answered whatever it shows, and checked
    // once closing has returned, so that a wrong prompt fails the test
    // rather than leaving it waiting for ever. It is answered once it is
    // the active window, where a user's keys go (on a busy machine it can
    // be shown a while before), or after some seconds in any case.
    int ticksShown = 0;
    connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<closealertwdw*>(top);
            if (dialog && dialog->isVisible() && !dialog->isClosing() &&
                (dialog->isActiveWindow() || ++ticksShown > 500)) {
                poll.stop();
                asked = true;
                shownBy = Module1::clowd_n;
                message = dialog->StaticText1->text();
                answer(dialog);
                return;
            }
        }
    });
    poll.start();
    if (closeBy) {
        closeBy();
        // A button pressed by a key acts a moment later.
        if (!QTest::qWaitFor([&] { return !window; }))
            qWarning("the window stayed open");
    } else {
        w->close();
    }
    poll.stop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (asked) {
        [&] {
            QCOMPARE(shownBy, 5);
            QCOMPARE(message, QString("Another Task is running now."));
        }();
    }
    return {!window, asked};
}

void TestCloseAlert::closePrompt_data() {
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<qint64>("rrssll");  // of a window that stays open
    QTest::newRow("idle: no prompt") << false << "" << true << qint64(0);
    QTest::newRow("Quit") << true << "Quit" << true << qint64(0);
    QTest::newRow("Cancel") << true << "Cancel" << false << qint64(1);
    QTest::newRow("Escape counts as Cancel") << true << "Escape" << false << qint64(1);
    QTest::newRow("window close counts as Cancel") << true << "close" << false << qint64(1);
}

void TestCloseAlert::closePrompt() {
    QFETCH(bool, busy);
    QFETCH(QString, answer);
    QFETCH(bool, closes);
    QFETCH(qint64, rrssll);

    QPointer<Window1> w = fixture::openMainWindow();
    const auto task = busy ? Module1::rrn.take() : std::nullopt;
    const auto [closed, asked] = closeAnswering(w, [answer](closealertwdw* dialog) {
        if (answer == "Quit")
            dialog->PushButton1->click();
        else if (answer == "Cancel")
            dialog->PushButton2->click();
        else if (answer == "Escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
    });
    QCOMPARE(asked, busy);
    QCOMPARE(closed, closes);
    QCOMPARE(Module1::clowd_n, 0);
    QCOMPARE(Module1::neww, closes);
    QCOMPARE(bool(Window1::existing()), !closes);
    // The window lets go only of a hold of its own (a rewrite's, see
    // quitCancelsRewrite): a task under way elsewhere keeps the text until
    // it ends.
    QCOMPARE(bool(Module1::rrn), busy);
    if (closes)
        return;
    QCOMPARE(w->rrssll, rrssll);
    // A second attempt asks again, and "Quit" closes the window then.
    const auto [closedNow, askedAgain] = closeAnswering(w, [](closealertwdw* d) { d->PushButton1->click(); });
    QVERIFY(askedAgain);
    QVERIFY(closedNow);
    QVERIFY(Module1::rrn);
}

// "Quit" during a date rewrite cancels it: the worker is stopped and joined
// with the window, and nothing of it reaches the next main window.
void TestCloseAlert::quitCancelsRewrite() {
    // A stop that comes before the scan begins (while the text is still
    // being copied, or before the worker has run at all) ends the run
    // without it: the close waits until the scan is under way.
    static std::atomic<bool> scanBegun = false;
    static std::atomic<bool> scanEnded = false;
    scanBegun = false;
    scanEnded = false;
    const Thread1::Scan untilStopped = [](QByteArray, const text::EncodingRow&, text::DateField, std::stop_token stop,
                                          std::mt19937_64&) -> std::optional<text::DateRewrite> {
        scanBegun = true;
        while (!stop.stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        scanEnded = true;
        return text::DateRewrite{"rewritten", 1};  // too late: the window is gone
    };
    // The same for a text rewritten into the text to show.
    const Thread1::ScanInParts untilStoppedInParts = [](QByteArrayView, text::DateField, std::stop_token stop,
                                                        std::mt19937_64&, const text::DatePartTaker&,
                                                        qsizetype) -> std::optional<std::int64_t> {
        scanBegun = true;
        while (!stop.stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        scanEnded = true;
        return 1;
    };
    const auto restore = qScopeGuard(
        [scan = Thread1::scan.exchange(untilStopped), inParts = Thread1::scanInParts.exchange(untilStoppedInParts)] {
            Thread1::scan = scan;
            Thread1::scanInParts = inParts;
        });
    QPointer<Window1> w = fixture::openMainWindow();
    w->TextArea1->setBytes("<A ADD_DATE=\"1234567890\">x</A>", 78);
    w->PushButton4->click();
    QVERIFY(Module1::rrn);
    QVERIFY(Module1::trdID);
    QTRY_VERIFY(scanBegun);

    const auto [closed, asked] = closeAnswering(w, [](closealertwdw* d) { d->PushButton1->click(); });
    QVERIFY(asked);
    QVERIFY(closed);
    QVERIFY(scanEnded);  // joined before the close returned
    QVERIFY(!Module1::trdID);
    QVERIFY(!Module1::rrn);

    // Joined, with the window gone: once what the worker posted is
    // delivered, nothing of that rewrite can still reach the new window.
    w = fixture::openMainWindow();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(w->TextArea1->bytes(), QByteArray());
    QCOMPARE(w->Label2->text(), QString("Status : "));
    QVERIFY(!w->TextArea1->isHidden());
    QVERIFY(!Module1::rrn);
}

void TestCloseAlert::returnPressesTheDefaultButton_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("focus");  // the button holding the keyboard focus
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("pressed");  // the right button: "Save" by design
    for (const char* name : {"PushButton1", "PushButton2", "PushButton3"})
        QTest::addRow("save prompt, Return on %s", name)
            << 1 << QString::fromLatin1(name) << int(Qt::Key_Return) << true;
    QTest::newRow("save prompt, Enter on PushButton2") << 1 << "PushButton2" << int(Qt::Key_Enter) << true;
    // The busy notice has no default button: Return presses neither "Quit"
    // nor "Cancel".
    for (const char* name : {"PushButton1", "PushButton2"})
        QTest::addRow("busy notice, Return on %s", name)
            << 5 << QString::fromLatin1(name) << int(Qt::Key_Return) << false;
}

// Return (and Enter) presses the default button wherever the focus is in
// the dialog, and nothing where the dialog has none.
void TestCloseAlert::returnPressesTheDefaultButton() {
    QFETCH(int, state);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, pressed);
    Module1::clowd_n = state;
    QList<int> clicks(3, 0);  // of the three buttons
    QPointer<closealertwdw> dialog = new closealertwdw(*fixture::openMainWindow());
    const auto closed = qScopeGuard([&dialog] {
        if (dialog)
            dialog->close();
        QTRY_VERIFY(!dialog);
    });
    dialog->show();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    auto* target = dialog->findChild<QPushButton*>(focus);
    QVERIFY(target);
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    const QList<QPushButton*> buttons{dialog->PushButton1, dialog->PushButton2, dialog->PushButton3};
    for (int i = 0; i < buttons.size(); ++i)
        connect(buttons[i], &QPushButton::clicked, this, [&clicks, i] { ++clicks[i]; });

    QTest::keyClick(dialog->windowHandle(), Qt::Key(key));

    if (pressed) {
        QTRY_VERIFY(!dialog);  // the button's answer closes the dialog
        QCOMPARE(clicks, (QList<int>{1, 0, 0}));
        return;
    }
    // A key presses a button at once (it shows down), and clicks it a
    // moment later.
    for (QPushButton* button : buttons)
        QVERIFY2(!button->isDown(), qPrintable(button->text()));
    QVERIFY(dialog->isVisible());
    QCOMPARE(clicks, (QList<int>{0, 0, 0}));
}

void TestCloseAlert::escapeCloses_data() {
    QTest::addColumn<QString>("focus");  // the control holding the keyboard focus
    QTest::addColumn<bool>("busy");
    for (const char* name : {"TextArea1", "TextField2", "TextField5", "ComboBox2", "CheckBox4", "PushButton5"})
        QTest::addRow("%s", name) << QString::fromLatin1(name) << false;
    QTest::newRow("TextArea1, task running") << "TextArea1" << true;
}

// Escape presses "Close" wherever the focus is in the main window; while a
// task runs, "Close" asks first.
void TestCloseAlert::escapeCloses() {
    QFETCH(QString, focus);
    QFETCH(bool, busy);
    QPointer<Window1> w = fixture::openMainWindow();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    auto* control = w->findChild<QWidget*>(focus);
    QVERIFY(control);
    if (focus == "TextField5")
        w->TabPanel1->setCurrentIndex(1);  // the address field is on the HTML tab
    control->setFocus();
    QTRY_VERIFY(control->hasFocus());
    const auto task = busy ? Module1::rrn.take() : std::nullopt;

    const auto [closed, asked] = closeAnswering(
        w, [](closealertwdw* dialog) { dialog->PushButton1->click(); },  // "Quit"
        [control] { QTest::keyClick(control, Qt::Key_Escape); });
    QVERIFY(closed);
    QCOMPARE(asked, busy);
}

void TestCloseAlert::escapeInOpenListClosesTheList_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("tab");
    // The system hands the key to the open list's own window, or to the main
    // window while the list holds the keyboard.
    QTest::addColumn<bool>("toList");
    for (const bool toList : {true, false}) {
        const char* to = toList ? "to the list" : "to the window";
        QTest::addRow("Delete Tags mode, %s", to) << "PopupMenu1" << 0 << toList;
        QTest::addRow("Text encoding, %s", to) << "ComboBox2" << 0 << toList;
        QTest::addRow("Renderer, %s", to) << "ComboBox1" << 1 << toList;
    }
}

// Escape in an open list closes the list, not the window: the list owns
// the key while it is open.
void TestCloseAlert::escapeInOpenListClosesTheList() {
    QFETCH(QString, list);
    QFETCH(int, tab);
    QFETCH(bool, toList);
    QPointer<Window1> w = fixture::openMainWindow();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->TabPanel1->setCurrentIndex(tab);
    auto* box = w->findChild<QComboBox*>(list);
    QVERIFY(box);
    const int before = box->currentIndex();
    QWidget* popup = openByArrow(box);
    QVERIFY(popup);

    QTest::keyClick(toList ? popup->windowHandle() : w->windowHandle(), Qt::Key_Escape);

    QTRY_VERIFY(!box->view()->isVisible());
    QVERIFY(noClickOnItsWay(*w));
    QVERIFY(w);
    QVERIFY(w->isVisible() && !w->isClosing());
    QCOMPARE(box->currentIndex(), before);
    w->TabPanel1->setCurrentIndex(0);
}

VELORIN_GUI_TEST_MAIN(TestCloseAlert)
#include "tst_closealertwdw.moc"

// The close confirmation: the dialog's placement and wording, and closing
// the main window while a task runs, answered each way.

#include "gui_test_main.h"
#include "window1_driver.h"

#include "mainwindow/closealertwdw.h"
#include "platform/screen.h"
#include "text/thread1.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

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

private:
    // Closes the main window while the dialog's answer is given by answer;
    // returns whether the window closed and whether a dialog was shown.
    std::pair<bool, bool> closeAnswering(Window1* w, std::function<void(closealertwdw*)> answer);
};

void TestCloseAlert::cleanup() {
    platform::setMainScreenSizeOverride(std::nullopt);
    Module1::clowd_n = 0;
    Module1::rrn = false;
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
    closealertwdw dialog;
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
    closealertwdw dialog;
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

std::pair<bool, bool> TestCloseAlert::closeAnswering(Window1* w, std::function<void(closealertwdw*)> answer) {
    bool asked = false;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<closealertwdw*>(top);
            if (dialog && dialog->isVisible() && !dialog->isClosing()) {
                poll.stop();
                asked = true;
                QCOMPARE(Module1::clowd_n, 5);
                QCOMPARE(dialog->StaticText1->text(), QString("Another Task is running now."));
                answer(dialog);
                return;
            }
        }
    });
    poll.start();
    const bool closed = w->close();
    poll.stop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return {closed, asked};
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

    QPointer<Window1> w = driver::openMainWindow();
    Module1::rrn = busy;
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
    if (closes) {
        QCOMPARE(Module1::rrn, false);
        return;
    }
    QCOMPARE(w->rrssll, rrssll);
    QCOMPARE(Module1::rrn, true);  // the task goes on
    // A second attempt asks again, and "Quit" closes the window then.
    const auto [closedNow, askedAgain] = closeAnswering(w, [](closealertwdw* d) { d->PushButton1->click(); });
    QVERIFY(askedAgain);
    QVERIFY(closedNow);
    QCOMPARE(Module1::rrn, false);
}

// "Quit" during a date rewrite cancels it: its result never arrives. The
// scan runs until it is stopped and then still brings a result, so the
// test does not depend on a real scan outlasting the click (on a busy
// machine one may end first).
void TestCloseAlert::quitCancelsRewrite() {
    Window1* w = driver::openMainWindow();
    const QByteArray text = "<A ADD_DATE=\"1234567890\">x</A>\n";
    const Thread1::Scan realScan = Thread1::scan;
    Thread1::scan = [](QByteArray scanned, text::DateField, std::stop_token stop,
                       std::mt19937_64&) -> std::optional<text::DateRewrite> {
        while (!stop.stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return text::DateRewrite{std::move(scanned), 1};
    };
    std::atomic<bool> handedBack = false;
    Module1::rrn = true;
    Module1::trdID = std::make_shared<Thread1>(text, text::DateField::AddDate,
                                               [&handedBack](Thread1::Result) { handedBack = true; });
    const auto [closed, asked] = closeAnswering(w, [](closealertwdw* d) { d->PushButton1->click(); });
    QVERIFY(asked);
    QVERIFY(closed);
    QVERIFY(!Module1::trdID);
    QTest::qWait(50);
    Thread1::scan = realScan;
    QVERIFY(!handedBack);
}

VELORIN_GUI_TEST_MAIN(TestCloseAlert)
#include "tst_closealertwdw.moc"

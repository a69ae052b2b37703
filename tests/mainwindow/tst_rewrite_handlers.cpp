// The date rewrite from the main window: start, the timer's hand-back,
// Stop, refusals and a close while the worker runs or the hand-back waits.

#include "editor/failing_steps.h"
#include "editor/textarea_testing.h"
#include "gui_test_main.h"
#include "held_waits.h"
#include "mainwindow/closealertwdw.h"
#include "mainwindow/date_rewrite_task.h"
#include "platform/address_space_limit.h"
#include "platform/controls/timer.h"
#include "platform/core/msgbox.h"
#include "platform/gate.h"
#include "platform/msgbox_capture.h"
#include "platform/timer_started_now.h"
#include "platform/while_answering.h"
#include "text/date_rewrite.h"
#include "text/thread1.h"
#include "text/worker_ends.h"
#include "window1_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

using fixture::windowState;

namespace {

// The text with every ten-digit value of the kind that lies in the new
// values' range shown as "#": what a rewrite must leave.
QByteArray masked(const QByteArray& text, const QString& name) {
    const QRegularExpression value(QStringLiteral("(?i)%1=\"(\\d{10})\"").arg(name));
    const QString s = QString::fromLatin1(text);
    QString out;
    qsizetype at = 0;
    for (auto matches = value.globalMatch(s); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        const qint64 v = match.captured(1).toLongLong();
        if (v < text::kNewDateLowest || v > text::kNewDateHighest)
            continue;
        out += s.mid(at, match.capturedStart(1) - at) + '#';
        at = match.capturedEnd(1);
    }
    return (out + s.mid(at)).toLatin1();
}

}  // namespace

class TestRewriteHandlers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void rewrite_data();
    void rewrite();
    void stop_data();
    void stop();
    void refused_data();
    void refused();
    void stopWithoutRewrite();
    void stopWhileTheDocumentIsMade();
    void closeDuringRun_data();
    void closeDuringRun();
    void pasteWhileResultWaits();
    void handBackComesAfterAnotherWait_data();
    void handBackComesAfterAnotherWait();
    void handBackWaitsForTheText_data();
    void handBackWaitsForTheText();
    void eventsWhileClosing();
    void workerFails_data();
    void workerFails();
    void startFails_data();
    void startFails();
    void handBackWithoutRoom();
    void closedWhileTheHandBackWaits_data();
    void closedWhileTheHandBackWaits();

private:
    QToolButton* button(const QString& name) const { return name == "ADD_DATE" ? w->PushButton4 : w->PushButton3; }
    Window1* w = nullptr;
};

void TestRewriteHandlers::initTestCase() { w = fixture::openMainWindow(); }

void TestRewriteHandlers::init() {
    fixture::resetTaskState();
    w->Label2->setText("Status : ");
}

void TestRewriteHandlers::cleanupTestCase() {
    if (w)
        w->close();
}

void TestRewriteHandlers::rewrite_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");  // "#": a new value
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("row");

    QTest::newRow("mixed case") << "ADD_DATE"
                                << QByteArray(
                                       "<A add_date=\"1000000000\" LAST_MODIFIED=\"1000000000\">a</A>\n"
                                       "<A ADD_DATE=\"999\">b</A>")
                                << QByteArray(
                                       "<A add_date=\"#\" LAST_MODIFIED=\"1000000000\">a</A>\n"
                                       "<A ADD_DATE=\"#\">b</A>")
                                << 2 << 78;
    QTest::newRow("malformed skipped") << "LAST_MODIFIED"
                                       << QByteArray("LAST_MODIFIED=12 Last_Modified=\"\" LAST_MODIFIED=\"5")
                                       << QByteArray("LAST_MODIFIED=12 Last_Modified=\"\" LAST_MODIFIED=\"5") << 0
                                       << 78;
    QTest::newRow("value at the end") << "LAST_MODIFIED" << QByteArray("x LAST_MODIFIED=\"1\"")
                                      << QByteArray("x LAST_MODIFIED=\"#\"") << 1 << 78;
    QTest::newRow("zero matches") << "ADD_DATE" << QByteArray("plain text") << QByteArray("plain text") << 0 << 78;
    // Shown otherwise than as its bytes: rewritten whole, as before.
    QTest::newRow("another label") << "ADD_DATE" << QByteArray("<A ADD_DATE=\"1\">caf\xe9</A>\r\n")
                                   << QByteArray("<A ADD_DATE=\"#\">caf\xe9</A>\r\n") << 1 << rowNamed("WindowsLatin1");
    // A line that needs display breaks cannot be shown as loaded: the
    // rewrite then goes the whole way.
    const QByteArray longLine = QByteArray("x").repeated(20000);
    QTest::newRow("line too long to load") << "ADD_DATE"
                                           << "<A ADD_DATE=\"5\">a</A>\n" + longLine + " ADD_DATE=\"6\"\n"
                                           << "<A ADD_DATE=\"#\">a</A>\n" + longLine + " ADD_DATE=\"#\"\n"
                                           << 2 << 78;
}

void TestRewriteHandlers::rewrite() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QFETCH(int, count);
    QFETCH(int, row);
    w->TextArea1->setBytes(text, row);
    MsgBoxCapture capture;

    button(kind)->click();
    QCOMPARE(w->Label2->text(), "Status : Rewriting " + kind + "... ");
    QCOMPARE(windowState(*w), fixture::kWorking);
    QVERIFY(w->PushButton6->isEnabled());
    QVERIFY(Module1::rrn);
    QVERIFY(Module1::trdID);
    QCOMPARE(Module1::rewritemode, kind == "ADD_DATE" ? 2 : 1);

    QTRY_COMPARE(w->Label2->text(), QStringLiteral("Status : Rewrite %1 Completed (%2)").arg(kind).arg(count));
    QCOMPARE(masked(w->TextArea1->bytes(), kind), expected);
    QCOMPARE(windowState(*w), fixture::kEditing);
    QVERIFY(!w->PushButton6->isEnabled());
    QVERIFY(!Module1::rrn);
    QVERIFY(!Module1::trdID);
    QCOMPARE(Module1::rewritemode, 0);
    QCOMPARE(Module1::kakikae_suu, 0);
    QVERIFY(capture.texts.isEmpty());
    // The result came back once: a text put in afterwards stays past the
    // hand-back's timer.
    w->TextArea1->setBytes(QByteArray("after"), row);
    QVERIFY(timerStartedNowFired(*w->Timer1));
    QCOMPARE(w->TextArea1->bytes(), QByteArray("after"));
}

void TestRewriteHandlers::stop_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("afterHandBack");  // the worker's result already waits for the timer
    QTest::newRow("while running") << "ADD_DATE" << false;
    QTest::newRow("result waiting") << "LAST_MODIFIED" << true;
}

void TestRewriteHandlers::stop() {
    QFETCH(QString, kind);
    QFETCH(bool, afterHandBack);
    const QByteArray text = "<A ADD_DATE=\"1000000000\" LAST_MODIFIED=\"1000000000\">";
    w->TextArea1->setBytes(text, 78);
    MsgBoxCapture capture;

    // The timer's hand-back is held back until Stop has been pressed.
    w->Timer1->blockSignals(afterHandBack);
    button(kind)->click();
    if (afterHandBack) {
        QTRY_COMPARE(Module1::kakikae_suu, 1);  // the worker's outcome waits in the window
        QVERIFY(Module1::rrn);                  // and the window stays busy until it is in
    }
    w->PushButton6->click();
    w->Timer1->blockSignals(false);
    QCOMPARE(w->Label2->text(), "Status : User Cancelling... ");
    // Busy until the timer has handed the cancellation back: no command
    // starts in between.
    QVERIFY(Module1::rrn);
    QCOMPARE(Module1::kakikae_suu, -1);

    QTRY_COMPARE(w->Label2->text(), "Status : User Cancelled. Rewrite " + kind + " Completed (0)");
    QVERIFY(!Module1::rrn);
    QCOMPARE(w->TextArea1->bytes(), text);
    QCOMPARE(windowState(*w), fixture::kEditing);
    QVERIFY(!w->PushButton6->isEnabled());
    QVERIFY(!Module1::trdID);
    QVERIFY(!Module1::userstop);
    QCOMPARE(Module1::kakikae_suu, 0);
    QVERIFY(capture.texts.isEmpty());
    // Nothing more arrives.
    QVERIFY(timerStartedNowFired(*w->Timer1));
    QCOMPARE(w->TextArea1->bytes(), text);
}

void TestRewriteHandlers::refused_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("busy");
    QTest::newRow("empty text") << QByteArray() << false;
    QTest::newRow("busy") << QByteArray("ADD_DATE=\"1\"") << true;
}

void TestRewriteHandlers::refused() {
    QFETCH(QByteArray, text);
    QFETCH(bool, busy);
    w->TextArea1->setBytes(text, 78);
    const auto task = busy ? Module1::rrn.take() : std::nullopt;
    Module1::rewritemode = 3;

    w->PushButton4->click();
    QCOMPARE(w->Label2->text(), "Status : ");
    QCOMPARE(windowState(*w), fixture::kEditing);
    QVERIFY(w->PushButton4->isEnabled());
    QCOMPARE(bool(Module1::rrn), busy);
    QCOMPARE(Module1::rewritemode, 0);
    QVERIFY(!Module1::trdID);
}

void TestRewriteHandlers::stopWithoutRewrite() {
    MsgBoxCapture capture;
    QSignalSpy handBacks(w->Timer1, &platform::Timer::Action);
    w->PushButton6->setEnabled(true);
    w->PushButton6->click();
    QCOMPARE(capture.texts, QStringList{"Err. (w1STOPBTNsuspend)."});
    QCOMPARE(w->Label2->text(), "Status : User Cancelling... ");
    // No hand-back follows.
    QVERIFY(timerStartedNowFired(*w->Timer1));
    QVERIFY(handBacks.isEmpty());
    QCOMPARE(w->Label2->text(), "Status : User Cancelling... ");
}

// The rewritten text's document is made on a thread of its own; Stop
// brings the window back to editing without waiting for it, and it is let
// go of once made.
void TestRewriteHandlers::stopWhileTheDocumentIsMade() {
    static std::optional<Gate> release;
    static std::atomic<int> made = 0;
    release.emplace();
    made = 0;
    const QByteArray text = "<A ADD_DATE=\"1000000000\">x</A>\n";
    w->TextArea1->setBytes(text, 78);
    // Held until the window is back to editing: a Stop that waited for the
    // making would find it held, and time out. The gate's minute only keeps
    // a Stop that blocks the window from holding the suite for ever.
    editor::TextSwap::makingPause = [] {
        release->pass();
        ++made;
    };
    const auto restore = qScopeGuard([] {
        editor::TextSwap::makingPause = nullptr;
        release->open();
    });
    w->PushButton4->click();
    w->PushButton6->click();
    QTRY_COMPARE(windowState(*w), fixture::kEditing);
    QCOMPARE(made.load(), 0);  // still being made
    QCOMPARE(w->TextArea1->bytes(), text);

    // A rewrite started meanwhile makes its own.
    release->open();
    w->PushButton4->click();
    QTRY_VERIFY(w->Label2->text().startsWith("Status : Rewrite ADD_DATE Completed (1)"));
    QTRY_COMPARE(made.load(), 2);
    QVERIFY(w->TextArea1->bytes() != text);
}

void TestRewriteHandlers::closeDuringRun_data() {
    QTest::addColumn<int>("lines");
    QTest::newRow("a short text") << 20000;
    // The document the rewritten text goes into is still being made on a
    // thread of its own when the window closes.
    QTest::newRow("a large text") << 1'000'000;
}

void TestRewriteHandlers::closeDuringRun() {
    QFETCH(int, lines);
    const QByteArray text = QByteArray("<A ADD_DATE=\"1000000000\">x</A>\n").repeated(lines);
    w->TextArea1->setBytes(text, 78);
    w->PushButton4->click();
    QVERIFY(Module1::trdID);
    // The close prompt asks while the rewrite runs: "Quit".
    QTimer quit;
    connect(&quit, &QTimer::timeout, [] {
        if (auto* prompt = qobject_cast<closealertwdw*>(QApplication::activeModalWidget()))
            prompt->PushButton1->click();
    });
    quit.start(10);
    QPointer<Window1> old = w;
    w->close();
    quit.stop();
    QVERIFY(!Module1::trdID);  // stopped and joined
    QTRY_VERIFY(!old);

    // The worker was joined as the window closed, and the window has gone
    // with its timer: once what the worker posted is delivered, nothing of
    // that rewrite can still reach the new window.
    w = fixture::openMainWindow();
    QCoreApplication::sendPostedEvents();
    QVERIFY(w->TextArea1->bytes().isEmpty());
    QVERIFY(!w->Label2->text().contains("Rewrite"));
    QCOMPARE(windowState(*w), fixture::kEditing);
    QCOMPARE(Module1::rewritemode, 0);
}

// Until the worker's result is in the main text the window stays busy: a
// paste in between is refused rather than overwritten by the result.
void TestRewriteHandlers::pasteWhileResultWaits() {
    const QByteArray text = "<A ADD_DATE=\"1000000000\">";
    w->TextArea1->setBytes(text, 78);
    QGuiApplication::clipboard()->setText("PASTED");
    w->Timer1->blockSignals(true);  // the hand-back waits until the paste was tried
    w->PushButton4->click();
    QTRY_COMPARE(Module1::kakikae_suu, 1);

    w->BevelButton1->click();
    QCOMPARE(w->TextArea1->bytes(), text);
    w->Timer1->blockSignals(false);
    w->Timer1->setMode(1);
    QTRY_COMPARE(w->Label2->text(), "Status : Rewrite ADD_DATE Completed (1)");
    QCOMPARE(masked(w->TextArea1->bytes(), "ADD_DATE"), QByteArray("<A ADD_DATE=\"#\">"));
    QVERIFY(!Module1::rrn);
}

void TestRewriteHandlers::handBackComesAfterAnotherWait_data() {
    QTest::addColumn<bool>("boxMeanwhile");
    QTest::newRow("nothing shown meanwhile") << false;
    QTest::newRow("a box shown meanwhile") << true;
}

// A hand-back due while another command waits comes once that wait is
// over, also where a box is shown and answered during the wait: the main
// text does not change under a command that is still under way.
void TestRewriteHandlers::handBackComesAfterAnotherWait() {
    QFETCH(bool, boxMeanwhile);
    const QByteArray text = "<A ADD_DATE=\"1000000000\">";
    w->TextArea1->setBytes(text, 78);
    w->Timer1->blockSignals(true);  // the hand-back is due only once the other command waits
    w->PushButton4->click();
    QTRY_COMPARE(Module1::kakikae_suu, 1);
    QWidget other;
    QObject alive;
    // The timer's ticks, each counted once the window's own handler ran,
    // which sets it again while the hand-back is still to come.
    std::atomic<int> ticks = 0;
    std::atomic<int> ticksWhenAnswered = -1;
    std::atomic<bool> handedBack = false;
    connect(w->Timer1, &platform::Timer::Action, &alive, [&] {
        ++ticks;
        handedBack = w->Timer1->mode() == 0;
        // The box is answered once a hand-back came while it showed.
        if (QWidget* box = QApplication::activeModalWidget();
            boxMeanwhile && box && (ticksWhenAnswered < 0 || handedBack))
            box->close();
    });
    QTimer::singleShot(0, &alive, [&] {
        w->Timer1->blockSignals(false);
        w->Timer1->setMode(1);
        if (boxMeanwhile)
            platform::ShowMessageDialog(QStringLiteral("Err. (test)."));
        ticksWhenAnswered = ticks.load();
    });
    // The other command waits until the hand-back came during its wait, and
    // once more after the box was answered (or, wrongly, was handed back).
    platform::runWhileAnswering(other, [&] {
        while (!handedBack && (ticksWhenAnswered < 0 || ticks <= ticksWhenAnswered))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    QCOMPARE(w->TextArea1->bytes(), text);
    QVERIFY(Module1::rrn);
    QTRY_COMPARE(w->Label2->text(), "Status : Rewrite ADD_DATE Completed (1)");
    QCOMPARE(masked(w->TextArea1->bytes(), "ADD_DATE"), QByteArray("<A ADD_DATE=\"#\">"));
}

void TestRewriteHandlers::handBackWaitsForTheText_data() {
    QTest::addColumn<bool>("stopWhileWaiting");
    QTest::newRow("text comes") << false;
    QTest::newRow("Stop while waiting") << true;
}

// The count comes ahead of a text loaded as it is rewritten: when the timer
// fires before the text is in, the hand-back waits for it with the window
// answering, and Stop then still cancels.
void TestRewriteHandlers::handBackWaitsForTheText() {
    QFETCH(bool, stopWhileWaiting);
    static std::atomic<bool> release = false;
    release = false;
    const Thread1::ScanInParts held = [](QByteArrayView text, text::DateField field, std::stop_token stop,
                                         std::mt19937_64& generator, const text::DatePartTaker& take,
                                         qsizetype partSize) -> std::optional<std::int64_t> {
        while (!release && !stop.stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return text::rewriteDatesInParts(text, field, stop, generator, take, partSize);
    };
    const auto restore =
        qScopeGuard([inParts = Thread1::scanInParts.exchange(held)] { Thread1::scanInParts = inParts; });
    const QByteArray text = "<A ADD_DATE=\"1000000000\">a</A>\n<A ADD_DATE=\"1\">b</A>\n";
    w->TextArea1->setBytes(text, 78);
    MsgBoxCapture capture;

    QSignalSpy ticks(w->Timer1, &platform::Timer::Action);
    w->PushButton4->click();
    QTRY_COMPARE(Module1::kakikae_suu, 2);  // the count, and the timer started
    QTRY_VERIFY(!ticks.isEmpty());          // the timer fired, the text not yet in
    QCOMPARE(w->Label2->text(), QString("Status : Rewriting ADD_DATE... "));
    QCOMPARE(windowState(*w), fixture::kWorking);
    QVERIFY(Module1::rrn);
    QVERIFY(w->PushButton6->isEnabled());
    if (stopWhileWaiting) {
        w->PushButton6->click();
        QTRY_COMPARE(w->Label2->text(), QString("Status : User Cancelled. Rewrite ADD_DATE Completed (0)"));
        release = true;
        // Nothing more arrives: the worker was joined as the cancellation
        // was handed back, so what could still come has been posted, or is
        // the hand-back's timer.
        QVERIFY(timerStartedNowFired(*w->Timer1));
        QCOMPARE(w->TextArea1->bytes(), text);
    } else {
        release = true;
        QTRY_COMPARE(w->Label2->text(), QString("Status : Rewrite ADD_DATE Completed (2)"));
        QCOMPARE(masked(w->TextArea1->bytes(), "ADD_DATE"),
                 QByteArray("<A ADD_DATE=\"#\">a</A>\n<A ADD_DATE=\"#\">b</A>\n"));
    }
    QCOMPARE(windowState(*w), fixture::kEditing);
    QVERIFY(!Module1::rrn);
    QVERIFY(!Module1::trdID);
    QCOMPARE(Module1::kakikae_suu, 0);
    QVERIFY(capture.texts.isEmpty());
}

// Commands that reach the main window while it closes do nothing: none of
// them may start a task or build a second main window.
void TestRewriteHandlers::eventsWhileClosing() {
    w->TextArea1->setBytes("<A ADD_DATE=\"1000000000\">", 78);
    MsgBoxCapture capture;
    QPointer<Window1> old = w;
    connect(w, &platform::Window::closed, w, [this] {
        w->PushButton4->click();
        w->PushButton6->click();
        w->BevelButton4->click();
        w->BevelButton9->click();
    });
    w->close();
    QTRY_VERIFY(!old);
    QVERIFY(!Window1::existing());
    QVERIFY(!Module1::rrn);
    QVERIFY(!Module1::trdID);
    QVERIFY(capture.texts.isEmpty());
    w = fixture::openMainWindow();
    QCOMPARE(windowState(*w), fixture::kEditing);
}

void TestRewriteHandlers::workerFails_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("row");         // UTF-8 is rewritten into the text to show, others whole
    QTest::addColumn<int>("countAhead");  // the count handed back ahead of the failure
    for (const int row : {78, rowNamed("WindowsLatin1")}) {
        const QByteArray label = text::encodingRow(row).name;
        const int countAhead = row == 78 ? 1 : 0;
        QTest::addRow("ADD_DATE, %s", label.constData()) << "ADD_DATE"
                                                         << "Err. (rejTRD_ADD_PB)." << row << countAhead;
        QTest::addRow("LAST_MODIFIED, %s", label.constData()) << "LAST_MODIFIED"
                                                              << "Err. (rejTRD_LAST_PB)." << row << countAhead;
    }
}

void TestRewriteHandlers::workerFails() {
    QFETCH(QString, kind);
    QFETCH(QString, box);
    QFETCH(int, row);
    QFETCH(int, countAhead);
    const Thread1::Scan failing = [](QByteArray, const text::EncodingRow&, text::DateField, std::stop_token,
                                     std::mt19937_64&) -> std::optional<text::DateRewrite> {
        throw std::runtime_error("scan failed");
    };
    const Thread1::ScanInParts failingInParts =
        [](QByteArrayView, text::DateField, std::stop_token, std::mt19937_64&, const text::DatePartTaker&,
           qsizetype) -> std::optional<std::int64_t> { throw std::runtime_error("scan failed"); };
    const WorkerEnds ended;
    const auto restore =
        qScopeGuard([scan = Thread1::scan.exchange(failing), inParts = Thread1::scanInParts.exchange(failingInParts)] {
            Thread1::scan = scan;
            Thread1::scanInParts = inParts;
        });
    const QByteArray text = "<A ADD_DATE=\"1000000000\" LAST_MODIFIED=\"1000000000\">";
    w->TextArea1->setBytes(text, row);
    // The box stays until the timer a count ahead started would have fired,
    // were it still running: a timer of its kind started as the box shows
    // fires after it. What the box finds says the count had started the
    // timer, and the timer had not fired.
    QSignalSpy ticks(w->Timer1, &platform::Timer::Action);
    Module1::Integer countAtTheBox = -1;
    qsizetype ticksBeforeTheBox = -1;
    MsgBoxCapture capture([&] {
        countAtTheBox = Module1::kakikae_suu;
        ticksBeforeTheBox = ticks.size();
        QVERIFY(timerStartedNowFired(*w->Timer1));
    });

    button(kind)->click();
    // The count, where one goes ahead, and the failure are both handed back
    // before the event loop turns, and come in the same turn: the timer the
    // count starts is still running as the failure comes.
    QVERIFY(ended.pass());
    // The box on the user-interface thread, then Stop's way out, told as a
    // failure: nobody pressed Stop.
    QTRY_COMPARE(w->Label2->text(), "Status : Rewrite " + kind + " Completed (0) err.");
    QCOMPARE(capture.texts, QStringList{box});
    QCOMPARE(countAtTheBox, Module1::Integer(countAhead));
    QCOMPARE(ticksBeforeTheBox, qsizetype(0));
    QCOMPARE(w->TextArea1->bytes(), text);
    QCOMPARE(windowState(*w), fixture::kEditing);
    QVERIFY(!w->PushButton6->isEnabled());
    QVERIFY(!Module1::rrn);
    QVERIFY(!Module1::trdID);
    QVERIFY(!Module1::userstop);
    QCOMPARE(Module1::rewritemode, 0);
}

void TestRewriteHandlers::startFails_data() {
    QTest::addColumn<bool>("noThread");  // else some other step fails
    QTest::addColumn<QString>("box");
    QTest::newRow("no thread") << true << "Err. There is not enough memory to use function (RewriteTRD)";
    QTest::newRow("other failure") << false << "Err. (RewriteTRD_ADD_PB).";
}

void TestRewriteHandlers::startFails() {
    QFETCH(bool, noThread);
    QFETCH(QString, box);
    const Thread1::Start failing = noThread ? [](Thread1::Body) -> std::jthread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    : [](Thread1::Body) -> std::jthread { throw std::runtime_error("start failed"); };
    const auto restore = qScopeGuard([start = std::exchange(Thread1::start, failing)] { Thread1::start = start; });
    const QByteArray text = "<A ADD_DATE=\"1000000000\">";
    w->TextArea1->setBytes(text, 78);
    MsgBoxCapture capture;
    QSignalSpy handBacks(w->Timer1, &platform::Timer::Action);

    w->PushButton4->click();
    QCOMPARE(capture.texts, QStringList{box});
    // Nothing started stays: not busy, no worker, back to editing.
    QCOMPARE(w->Label2->text(), "Status : ");
    QCOMPARE(windowState(*w), fixture::kEditing);
    QVERIFY(!Module1::rrn);
    QVERIFY(!Module1::trdID);
    QCOMPARE(Module1::rewritemode, 0);
    // No hand-back follows.
    QVERIFY(timerStartedNowFired(*w->Timer1));
    QVERIFY(handBacks.isEmpty());
    QCOMPARE(w->Label2->text(), "Status : ");
    QCOMPARE(w->TextArea1->bytes(), text);
}

namespace {

// A rewritten text too large to be shown once the scan has ended: the scan
// limits the address space as it hands its text back. Larger than glibc
// lets a thread's heap grow (64 MiB), whose reserved space would hold it.
QByteArray g_largeRewrite;
std::optional<AddressSpaceLimit> g_limit;

std::optional<text::DateRewrite> largeRewriteWithoutRoom(QByteArray, const text::EncodingRow&, text::DateField,
                                                         std::stop_token, std::mt19937_64&) {
    g_limit.emplace(g_largeRewrite.size() / 2);
    return text::DateRewrite{g_largeRewrite, 1};
}

}  // namespace

void TestRewriteHandlers::handBackWithoutRoom() {
    if (const char* why = AddressSpaceLimit::whyNot())
        QSKIP(why);
    g_largeRewrite = QByteArray("<A ADD_DATE=\"1234567890\">x</A>\n").repeated(5 << 19);
    const auto restore = qScopeGuard([scan = Thread1::scan.exchange(largeRewriteWithoutRoom)] {
        Thread1::scan = scan;
        g_limit.reset();
        g_largeRewrite.clear();
    });
    const QByteArray text = "<A ADD_DATE=\"1000000000\">x</A>\n";
    w->TextArea1->setBytes(text, rowNamed("WindowsLatin1"));  // rewritten whole, then set
    MsgBoxCapture capture;

    w->PushButton4->click();
    QTRY_COMPARE(capture.texts, QStringList{"Err. (RewriteTIMER)."});
    g_limit.reset();
    // The text as it was, shown as it was, and the user's again.
    QCOMPARE(w->TextArea1->bytes(), text);
    QCOMPARE(viewOf(*w->TextArea1).shownText(0, send(viewOf(*w->TextArea1), QsciScintillaBase::SCI_GETLENGTH)),
             QString::fromLatin1(text));
    QCOMPARE(w->Label2->text(), "Status : Rewrite ADD_DATE Completed (0) err.");
    QCOMPARE(windowState(*w), fixture::kEditing);
    QVERIFY(!Module1::rrn);
    QVERIFY(!Module1::trdID);
    QCOMPARE(Module1::kakikae_suu, 0);
    QCOMPARE(Module1::rewritemode, 0);
}

// The hand-back closed while the rewritten text is made for showing,
// which then fails: the box that says so runs an event loop of its own
// before the hand-back is done with the window (its status line, its
// working state). The window is deleted only once the hand-back has
// returned, whether it runs from the event loop, as its timer runs it, or
// outside any, as a test's direct call does.
void TestRewriteHandlers::closedWhileTheHandBackWaits_data() {
    QTest::addColumn<bool>("fromLoop");
    QTest::newRow("outside any event loop") << false;
    QTest::newRow("from the event loop") << true;
}

void TestRewriteHandlers::closedWhileTheHandBackWaits() {
    QFETCH(bool, fromLoop);
    w->TextArea1->setBytes("<A ADD_DATE=\"1000000000\">x</A>\n", rowNamed("WindowsLatin1"));  // rewritten whole
    QPointer<Window1> window = w;
    // The hand-back is the test's to run: the timer's own is kept back.
    w->Timer1->blockSignals(true);
    const auto unblocked = qScopeGuard([window] {
        if (window)
            window->Timer1->blockSignals(false);
    });
    w->PushButton4->click();
    QTRY_COMPARE(Module1::kakikae_suu, 1);  // the outcome is in, and the timer started
    w->Timer1->setMode(0);
    w->Timer1->blockSignals(false);
    MsgBoxCapture capture(MsgBoxCapture::answeredAtOnce);
    bool closedMeanwhile = false;
    bool asked = false;
    bool thereOnReturn = false;
    QString status;
    {
        const FailingMakings failing(1);
        const held::WaitsHeld waits([&](int) { closedMeanwhile = held::closeAnsweringQuit(*window, asked); });
        held::runFrom(fromLoop, [&] {
            emit window->Timer1->Action();
            thereOnReturn = bool(window);
            if (window)
                status = window->Label2->text();
        });
        QCOMPARE(waits.waits(), 1);
    }
    QVERIFY(asked);
    QVERIFY(closedMeanwhile);
    QCOMPARE(capture.texts, QStringList{"Err. (RewriteTIMER)."});
    QVERIFY(thereOnReturn);
    QCOMPARE(status, QString("Status : Rewrite ADD_DATE Completed (0) err."));
    QTRY_VERIFY(!window);
    QVERIFY(Module1::neww);
    QVERIFY(!Module1::rrn);
    QVERIFY(!Module1::trdID);
    w = fixture::openMainWindow();  // for what comes after
}

VELORIN_GUI_TEST_MAIN(TestRewriteHandlers)
#include "tst_rewrite_handlers.moc"

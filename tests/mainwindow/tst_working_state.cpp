// The main window's working state, entered and left by the date rewrite's
// pair, Replace and Delete All Tags through the task runner, and the light
// pair of find all.

#include "app/mainmenubar.h"
#include "editor/textarea_testing.h"
#include "gui_test_main.h"
#include "held_waits.h"
#include "mainwindow/task_runner.h"
#include "mainwindow/working_state.h"
#include "platform/filedialogs.h"
#include "platform/msgbox_capture.h"
#include "platform/while_answering.h"
#include "window1_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>

using fixture::windowState;

class TestWorkingState : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void enterAndLeave_data();
    void enterAndLeave();
    void lightLeaveOnlyFromHiddenText();
    void stepsInOrder_data();
    void stepsInOrder();
    void runner_data();
    void runner();
    void stateHoldsWhileTheNewTextIsMade_data();
    void stateHoldsWhileTheNewTextIsMade();
    void closedWhileATextCommandWaits_data();
    void closedWhileATextCommandWaits();
    void closedWhileAMenuCommandWaits_data();
    void closedWhileAMenuCommandWaits();
    void windowAnswersWhileAReplaceRunsAway();

private:
    Window1* w = nullptr;
};

void TestWorkingState::initTestCase() { w = fixture::openMainWindow(); }

void TestWorkingState::init() {
    fixture::resetTaskState();
    w->TextArea1->setBytes("<p>one</p>", 78);
    w->CheckBox4->setChecked(false);
    QGuiApplication::clipboard()->setText("before");
}

void TestWorkingState::cleanupTestCase() { w->close(); }

using Procedure = void (*)(Window1&);
Q_DECLARE_METATYPE(Procedure)
Q_DECLARE_METATYPE(window1::TextOperation)

void TestWorkingState::enterAndLeave_data() {
    QTest::addColumn<Procedure>("enter");
    QTest::addColumn<Procedure>("leave");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<bool>("backup");  // the backup box is on
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("picture");  // the overlay's picture after leaving

    QTest::newRow("rewrite") << &Module1::mae_shori << &Module1::ato_shori << fixture::kWorking << false << "before"
                             << true;
    QTest::newRow("rewrite, backup") << &Module1::mae_shori << &Module1::ato_shori << fixture::kWorking << true
                                     << "<p>one</p>" << true;
    QTest::newRow("task, backup") << &Module1::mae_shori2 << &Module1::ato_shori << fixture::kWorking << true
                                  << "<p>one</p>" << true;
    QTest::newRow("light, backup box ignored")
        << &Module1::hyo_edt_off << &Module1::hyo_edt_on << fixture::kLightWorking << true << "before" << false;
}

void TestWorkingState::enterAndLeave() {
    QFETCH(Procedure, enter);
    QFETCH(Procedure, leave);
    QFETCH(QString, entered);
    QFETCH(bool, backup);
    QFETCH(QString, clipboard);
    QFETCH(bool, picture);
    w->CheckBox4->setChecked(backup);
    w->Label2->setText("Status : Processing");
    w->PushButton6->setEnabled(true);
    const bool light = enter == &Module1::hyo_edt_off;

    enter(*w);
    QCOMPARE(windowState(*w), entered);
    QCOMPARE(w->Label2->text(), light ? "Status : Processing" : "");
    QVERIFY(w->PushButton6->isEnabled());
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);

    enter(*w);  // twice in a row, then one leave, is back to editing
    leave(*w);
    QCOMPARE(windowState(*w), fixture::kEditing);
    QCOMPARE(w->Label7->text(), "");
    QCOMPARE(!w->Canvas2->backdrop().isNull(), picture);
    QCOMPARE(w->PushButton6->isEnabled(), light);  // Stop is the rewrite's: only its leave disables it
    QCOMPARE(w->TextArea1->bytes(), "<p>one</p>");
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    w->Canvas2->setBackdrop(QPixmap(1, 1));  // the next row starts from the design
}

void TestWorkingState::lightLeaveOnlyFromHiddenText() {
    w->BevelButton4->setEnabled(false);
    Module1::hyo_edt_on(*w);
    QVERIFY(!w->BevelButton4->isEnabled());
    w->BevelButton4->setEnabled(true);
}

namespace {

// Records, in order, each control's shows, hides and changes of its enabled
// state, as "Name show" etc.
class StepRecorder : public QObject {
public:
    explicit StepRecorder(const Window1& w)
        : m_names{{w.TextArea1, "TextArea1"},
                  {w.Rectangle3, "Rectangle3"},
                  {w.Canvas2, "Canvas2"},
                  {w.Label7, "Label7"},
                  {w.ProgressWheel1, "ProgressWheel1"},
                  {w.ProgressBar1, "ProgressBar1"},
                  {w.BevelButton4, "BevelButton4"},
                  {w.BevelButton2, "BevelButton2"},
                  {w.PushButton4, "PushButton4"},
                  {w.PushButton3, "PushButton3"},
                  {w.BevelButton9, "BevelButton9"},
                  {w.PushButton2, "PushButton2"},
                  {w.PushButton5, "PushButton5"},
                  {w.PushButton6, "PushButton6"}} {
        for (QObject* control : m_names.keys())
            control->installEventFilter(this);
    }
    ~StepRecorder() override {
        for (QObject* control : m_names.keys())
            control->removeEventFilter(this);
    }
    QStringList steps;

protected:
    bool eventFilter(QObject* control, QEvent* event) override {
        const QString name = m_names.value(control);
        switch (event->type()) {
        case QEvent::ShowToParent:
            steps << name + " show";
            break;
        case QEvent::HideToParent:
            steps << name + " hide";
            break;
        case QEvent::EnabledChange:
            steps << name + (static_cast<QWidget*>(control)->isEnabled() ? " enable" : " disable");
            break;
        default:
            break;
        }
        return false;
    }

private:
    QHash<QObject*, QString> m_names;
};

}  // namespace

void TestWorkingState::stepsInOrder_data() {
    QTest::addColumn<Procedure>("before");  // the state the procedure starts from
    QTest::addColumn<Procedure>("procedure");
    QTest::addColumn<QStringList>("steps");

    const QStringList buttons{"BevelButton4", "BevelButton2", "PushButton4", "PushButton3",
                              "BevelButton9", "PushButton2",  "PushButton5"};
    auto each = [](const QStringList& names, const QString& what) {
        QStringList steps;
        for (const QString& name : names)
            steps << name + " " + what;
        return steps;
    };
    // Canvas2 lies in the frame Rectangle3, which is designed disabled, so
    // its own enabled state never shows and is not among the steps.
    const Procedure editing = [](Window1& w) { Module1::ato_shori(w); };
    QTest::newRow("enter for a task") << editing << &Module1::mae_shori2
                                      << QStringList{"ProgressWheel1 show", "ProgressBar1 show", "TextArea1 hide",
                                                     "TextArea1 disable",   "Rectangle3 show",   "Canvas2 show",
                                                     "Label7 show"} +
                                             each(buttons, "disable");
    QTest::newRow("leave after a rewrite")
        << Procedure([](Window1& w) {
               Module1::mae_shori(w);
               w.PushButton6->setEnabled(true);
           })
        << &Module1::ato_shori
        << QStringList{"Label7 hide",    "Canvas2 hide",      "Rectangle3 hide",    "TextArea1 enable",
                       "TextArea1 show", "ProgressBar1 hide", "ProgressWheel1 hide"} +
               each({"BevelButton9", "PushButton2", "PushButton5", "PushButton4", "PushButton3"}, "enable") +
               QStringList{"PushButton6 disable", "BevelButton4 enable", "BevelButton2 enable"};
    QTest::newRow("light enter") << editing << &Module1::hyo_edt_off
                                 << each(buttons, "disable") + QStringList{"Rectangle3 show", "TextArea1 hide",
                                                                           "Canvas2 show", "Label7 show",
                                                                           "ProgressWheel1 show"};
    QTest::newRow("light leave") << &Module1::hyo_edt_off << &Module1::hyo_edt_on
                                 << each(buttons, "enable") + QStringList{"Canvas2 hide", "Label7 hide",
                                                                          "Rectangle3 hide", "TextArea1 show",
                                                                          "ProgressWheel1 hide"};
}

void TestWorkingState::stepsInOrder() {
    QFETCH(Procedure, before);
    QFETCH(Procedure, procedure);
    QFETCH(QStringList, steps);
    before(*w);
    StepRecorder recorder(*w);
    procedure(*w);
    QCOMPARE(recorder.steps.join(", "), steps.join(", "));
    Module1::ato_shori(*w);  // back to editing for the next row
    w->Canvas2->setBackdrop(QPixmap(1, 1));
}

void TestWorkingState::runner_data() {
    QTest::addColumn<window1::TextOperation>("operation");
    QTest::addColumn<int>("mode");  // the task kind the handler left behind
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("searchFor");
    QTest::addColumn<QString>("replaceWith");
    QTest::addColumn<bool>("replaceAll");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("boxes");

    const QByteArray page = "<DT><A HREF=\"x\">Site &amp; more</A>\r\n<DT><A HREF=\"y\">Two</A>";
    using enum window1::TextOperation;
    QTest::newRow("delete all tags") << DeleteAllTags << 4 << page << ""
                                     << "" << false << QByteArray("Site  moreTwo")
                                     << "Status : (Delete All Tags) Completed" << QStringList();
    QTest::newRow("replace first") << Replace << 3 << QByteArray("a-a-a") << "a"
                                   << "b" << false << QByteArray("b-a-a") << "Status : (Replace All) Completed"
                                   << QStringList();
    QTest::newRow("replace all, group") << Replace << 3 << QByteArray("a1-a2") << "a(\\d)"
                                        << "<$1>" << true << QByteArray("<1>-<2>") << "Status : (Replace All) Completed"
                                        << QStringList();
    // The new text stops going into the area at a line too long to show
    // whole, and comes again whole to be shown with display breaks.
    QTest::newRow("replace all, a line too long made")
        << Replace << 3 << QByteArray("x\n").repeated(10000) << "\\n"
        << "" << true << QByteArray(10000, 'x') << "Status : (Replace All) Completed" << QStringList();
    // A refused pattern is told in its box, then reported completed, the
    // text as it was.
    QTest::newRow("refused pattern") << Replace << 3 << QByteArray("a(b") << "("
                                     << "x" << true << QByteArray("a(b") << "Status : (Replace All) Completed"
                                     << QStringList{"Err. repcmd (mod1)."};
    QTest::newRow("empty search") << Replace << 3 << QByteArray("abc") << ""
                                  << "x" << true << QByteArray("abc") << "Status : (Replace All) Completed"
                                  << QStringList{"Err. repcmd (mod1)."};
    // The operation is the one asked for, whatever task kind is recorded.
    QTest::newRow("kind recorded elsewhere")
        << Replace << 4 << QByteArray("abc") << "b"
        << "x" << true << QByteArray("axc") << "Status : (Replace All) Completed" << QStringList();
}

void TestWorkingState::runner() {
    QFETCH(window1::TextOperation, operation);
    QFETCH(int, mode);
    QFETCH(QByteArray, text);
    QFETCH(QString, searchFor);
    QFETCH(QString, replaceWith);
    QFETCH(bool, replaceAll);
    QFETCH(QByteArray, expected);
    QFETCH(QString, status);
    QFETCH(QStringList, boxes);
    w->TextArea1->setBytes(text, 78);
    w->TextField2->setText(searchFor);
    w->TextField3->setText(replaceWith);
    w->CheckBox1->setChecked(replaceAll);
    w->CheckBox4->setChecked(true);
    w->PushButton6->setEnabled(true);
    w->Label2->setText("Status : Processing now.....");
    Module1::kakikae_suu = 7;  // the runner leaves the rewrite's state alone
    Module1::rewritemode = mode;
    // While a box is shown the window still works, its status line empty:
    // the completion is told once the box is answered.
    QStringList seenWhileBoxed;
    MsgBoxCapture capture([&] { seenWhileBoxed << windowState(*w) + " | status: " + w->Label2->text(); });

    Module1::rep_editTAG(*w, operation);

    QCOMPARE(capture.texts, boxes);
    QCOMPARE(seenWhileBoxed, QStringList(boxes.size(), fixture::kWorking + " | status: "));
    QCOMPARE(w->TextArea1->bytes(), expected);
    QCOMPARE(w->Label2->text(), status);
    QCOMPARE(windowState(*w), fixture::kEditing);
    QVERIFY(w->TextArea1->hasFocus() || !QApplication::activeWindow());
    QVERIFY(!w->PushButton6->isEnabled());
    QCOMPARE(Module1::rewritemode, 0);
    QCOMPARE(Module1::kakikae_suu, 7);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(text));  // the backup of the text before
}

namespace {

// What the window shows and holds, and what the main text is, while a
// command waits.
struct Meanwhile {
    bool seen = false;
    bool making = false;  // the main text is lent: it is read, or a new text is made from it
    QString state;
    QString status;
    bool busy = false;
    int task = 0;
    QString clipboard;
};

Meanwhile seeMeanwhile(Window1& w) {
    return {true,
            viewOf(*w.TextArea1).isLent(),
            windowState(w),
            w.Label2->text(),
            bool(Module1::rrn),
            int(Module1::rewritemode),
            QGuiApplication::clipboard()->text()};
}

}  // namespace

void TestWorkingState::stateHoldsWhileTheNewTextIsMade_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("during");  // the window's state while the text is made
    QTest::addColumn<QString>("statusDuring");
    QTest::addColumn<bool>("busyDuring");  // every command takes the main text while it runs
    QTest::addColumn<int>("taskDuring");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("status");

    const QString kept = "Status : before";
    // The backup to the clipboard comes first; the status line is emptied
    // as the working state is entered.
    QTest::newRow("Delete All Tags") << "BevelButton4" << fixture::kWorking << "" << true << 4 << QByteArray("one two")
                                     << "Status : (Delete All Tags) Completed";
    QTest::newRow("Replace") << "BevelButton2" << fixture::kWorking << "" << true << 3
                             << QByteArray("<b>ONE</b> <i>two</i>") << "Status : (Replace All) Completed";
    QTest::newRow("paste") << "BevelButton1" << fixture::kEditing << kept << true << 0
                           << QByteArray("<b>one</b> <i>two</i>pasted") << "Status : (Paste) Completed. ";
    QTest::newRow("Clear") << "BevelButton9" << fixture::kEditing << kept << true << 0 << QByteArray()
                           << "Status : Clear Completed";
    QTest::newRow("relabel") << "ComboBox2" << fixture::kEditing.section(" | wheel", 0, 0) + " | wheel: shown" << kept
                             << true << 0 << QByteArray("<b>one</b> <i>two</i>")
                             << "Status : (Encode TEXT) Completed. (94)";
}

// A command that brings a new text in still runs to its end inside its
// handler, its state held all the while the window answers.
void TestWorkingState::stateHoldsWhileTheNewTextIsMade() {
    QFETCH(QString, command);
    QFETCH(QString, during);
    QFETCH(QString, statusDuring);
    QFETCH(bool, busyDuring);
    QFETCH(int, taskDuring);
    QFETCH(QByteArray, after);
    QFETCH(QString, status);
    const QByteArray text = "<b>one</b> <i>two</i>";
    fixture::prepare(w, text);
    w->CheckBox4->setChecked(true);
    w->TextField2->setText("one");
    w->TextField3->setText("ONE");
    w->CheckBox1->setChecked(true);
    QGuiApplication::clipboard()->setText("pasted");
    Module1::encode_numbr = 78;
    Meanwhile seen;
    {
        // Seen while the new text's making waits, whatever the command
        // waited for before it (the backup's copy for the clipboard).
        const held::MakingHeld making([&] { seen = seeMeanwhile(*w); });
        if (command == "ComboBox2") {
            w->ComboBox2->setCurrentIndex(94);
        } else {
            auto* button = w->findChild<QAbstractButton*>(command);
            QVERIFY(button);
            button->click();
        }
    }
    QVERIFY(seen.seen);
    QVERIFY(seen.making);
    QCOMPARE(seen.state.section(" | bar", 0, 0), during.section(" | bar", 0, 0));
    QCOMPARE(seen.status, statusDuring);
    QCOMPARE(seen.busy, busyDuring);
    QCOMPARE(seen.task, taskDuring);
    if (taskDuring)
        QCOMPARE(seen.clipboard, QString::fromLatin1(text));
    QCOMPARE(w->TextArea1->bytes(), after);
    QCOMPARE(w->Label2->text(), status);
    QCOMPARE(windowState(*w), fixture::kEditing);
    QVERIFY(!Module1::rrn);
    QCOMPARE(Module1::rewritemode, 0);
    QVERIFY(!viewOf(*w->TextArea1).isLent());
    Module1::encode_numbr = 78;
    w->selectEncodingRow(78);
}

// Closed by the program while Delete All Tags waits, in any of its waits
// (the backup's copy for the clipboard, the tags' deletion, the new text's
// making), the main window asks first, as it does whenever a task runs on
// the main text, and the prompt takes the user's answer though the command
// still waits; "Quit" closes it, and the command runs on to its end on the
// window, through the waits after that one: the window is deleted only once
// the handler is done with it. The handler runs as the test's click runs it
// (outside any event loop), or from the event loop, as the user's click
// does.
void TestWorkingState::closedWhileATextCommandWaits_data() {
    QTest::addColumn<int>("closedIn");   // the wait, counted from 1
    QTest::addColumn<bool>("fromLoop");  // the click comes from an event loop
    const char* const waits[] = {"the copy for the clipboard", "the tags' deletion", "the new text's making"};
    for (int n = 1; n <= 3; ++n) {
        QTest::addRow("%s", waits[n - 1]) << n << false;
        QTest::addRow("%s, clicked from the event loop", waits[n - 1]) << n << true;
    }
}

void TestWorkingState::closedWhileATextCommandWaits() {
    QFETCH(int, closedIn);
    QFETCH(bool, fromLoop);
    fixture::prepare(w, "<b>one</b>");
    w->CheckBox4->setChecked(true);  // the backup: a wait of its own, the first
    QPointer<Window1> window = w;
    bool closedMeanwhile = false;
    bool asked = false;
    QList<int> goneIn;  // the waits that found the window deleted
    const held::WaitsHeld waits([&](int n) {
        if (!window) {
            goneIn << n;
            return;
        }
        if (n == closedIn)
            closedMeanwhile = held::closeAnsweringQuit(*window, asked);
    });
    held::runFrom(fromLoop, [&] { w->BevelButton4->click(); });
    QCOMPARE(waits.waits(), 3);
    QVERIFY(asked);
    QVERIFY(closedMeanwhile);
    QCOMPARE(goneIn, QList<int>());
    QVERIFY(window);
    QCOMPARE(window->Label2->text(), QString("Status : (Delete All Tags) Completed"));
    QCOMPARE(window->TextArea1->bytes(), QByteArray("one"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("<b>one</b>"));
    QTRY_VERIFY(!window);
    QVERIFY(Module1::neww);
    w = fixture::openMainWindow();  // for what comes after
}

// The same through the menus: File > "Open File..." and "Save as...",
// closed while they wait for their file, which then cannot be read or
// written. The box that says so runs an event loop of its own: the window
// is deleted only once the menu command has returned, not in that loop.
void TestWorkingState::closedWhileAMenuCommandWaits_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("fromLoop");  // the item is chosen from an event loop
    for (const bool fromLoop : {false, true}) {
        const char* const from = fromLoop ? ", chosen from the event loop" : "";
        QTest::addRow("Open File...%s", from) << "FileOpen"
                                              << "Err. opnhtml (modl1)." << fromLoop;
        QTest::addRow("Save as...%s", from) << "FileSave"
                                            << "Err. savehtml (modl1)." << fromLoop;
    }
}

void TestWorkingState::closedWhileAMenuCommandWaits() {
    QFETCH(QString, item);
    QFETCH(QString, box);
    QFETCH(bool, fromLoop);
    fixture::prepare(w, "<b>one</b>");
    QTemporaryDir dir;
    const QString nowhere = dir.filePath("no folder/Bookmarks.html");
    platform::setFileDialogs({[&](QWidget*, const QString&, const QString&) { return nowhere; },
                              [&](QWidget*, const QString&, const QString&) { return nowhere; }});
    const auto noDialogs = qScopeGuard([] { platform::setFileDialogs({}); });
    MsgBoxCapture capture(MsgBoxCapture::answeredAtOnce);
    QPointer<Window1> window = w;
    bool closedMeanwhile = false;
    bool asked = false;
    bool thereOnReturn = false;
    {
        const held::WaitsHeld waits([&](int) { closedMeanwhile = held::closeAnsweringQuit(*window, asked); });
        held::runFrom(fromLoop, [&] {
            QVERIFY(MainMenuBar::instance()->send(window, item));
            thereOnReturn = bool(window);
        });
        QCOMPARE(waits.waits(), 1);
    }
    QVERIFY(asked);
    QVERIFY(closedMeanwhile);
    QCOMPARE(capture.texts, QStringList{box});
    QVERIFY(thereOnReturn);
    QTRY_VERIFY(!window);
    QVERIFY(Module1::neww);
    QVERIFY(!Module1::rrn);
    w = fixture::openMainWindow();  // for what comes after
}

// A Replace whose pattern runs away ends at its time limit with its box and
// the text as it was; its search waits with the window answering (a call
// of the test runs there), the handler still running to its end and the
// text unchanged meanwhile.
void TestWorkingState::windowAnswersWhileAReplaceRunsAway() {
    const QByteArray text = (QByteArray(22, 'a') + "b\n").repeated(300);
    fixture::prepare(w, text);
    w->TextField2->setText("(a+)+$");
    w->TextField3->setText("x");
    w->CheckBox1->setChecked(true);
    MsgBoxCapture capture;
    Meanwhile seen;
    {
        // Seen in the search's wait, the only one (no backup).
        const held::WaitsHeld waits([&](int n) {
            if (n == 1)
                seen = seeMeanwhile(*w);
        });
        w->BevelButton2->click();
        QCOMPARE(waits.waits(), 1);
    }
    QVERIFY(seen.seen);
    QCOMPARE(seen.state.section(" | bar", 0, 0), fixture::kWorking.section(" | bar", 0, 0));
    QVERIFY(seen.making);  // the text is being read: it is lent
    QCOMPARE(seen.status, QString());
    QCOMPARE(capture.texts, QStringList{"Err. repcmd (mod1)."});
    QCOMPARE(w->TextArea1->bytes(), text);
    QCOMPARE(windowState(*w), fixture::kEditing);
}

VELORIN_GUI_TEST_MAIN(TestWorkingState)
#include "tst_working_state.moc"

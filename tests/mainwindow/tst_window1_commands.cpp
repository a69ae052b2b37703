// The main window's text commands (buttons and File menu) under the busy
// rule, the text sizes of the Font menu, and the Edit commands.

#include "editor/textarea_testing.h"
#include "gui_test_main.h"
#include "platform/file_dialog_answer.h"
#include "window1_fixture.h"

#include "app/mainmenubar.h"
#include "platform/controls/fonts.h"
#include "platform/controls/progresswheel.h"
#include "platform/msgbox_capture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <optional>

// Drives the main window's text commands through its own buttons and through handleMenu(), then
// compares the text's bytes, the status line, the byte count and the busy flag with expected
// values. One window, w, is shared by the slots, and Module1 and the clipboard are global, so
// state survives from one data row to the next. Most slots therefore start with
// fixture::prepare(), which sets the text and whether a task is under way, and those that change
// more put it back. File dialogs are answered and message boxes recorded by local objects, which
// must exist before the command is triggered.
class TestWindow1Commands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void buttons_data();
    void buttons();
    void pasteKeepsSelectionAndCountsBytes();
    void fileMenu_data();
    void fileMenu();
    void fontSizes_data();
    void fontSizes();
    void fontSizeKeepsHiddenTextHidden();
    void sizeMarkOnOpen_data();
    void sizeMarkOnOpen();
    void editCommandsOnFocusedControl();

private:
    Window1* w = nullptr;
    QTemporaryDir dir;
};

void TestWindow1Commands::initTestCase() {
    QVERIFY(dir.isValid());
    w = fixture::openMainWindow();
}

// Qt Test calls this before each data row, not just once per slot. A slot that stops between
// closing and reopening the window leaves w pointing at a deleted object, so w is renewed when no
// window exists.
void TestWindow1Commands::init() {
    if (!Window1::existing())
        w = fixture::openMainWindow();
    QGuiApplication::clipboard()->clear();
}

// 68 bytes but 67 characters, because the accented letter takes two bytes in UTF-8. The difference
// shows whether a count is made in bytes, and whether a pattern's "." takes a whole character.
static const QByteArray kBookmark = "<DT><A HREF=\"https://example.org/\" ADD_DATE=\"1234567890\">Caf\xC3\xA9</A>\r\n";

// A plain literal streamed into a row becomes a QString decoded as UTF-8, so the QByteArray
// columns need an explicit QByteArray. A refused command is recognised by the unchanged text
// together with the status left at "Status : before".
void TestWindow1Commands::buttons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("clipboard");  // before the command
    QTest::addColumn<QString>("dialog");     // the save dialog's answer: a file name or "" (cancel)
    QTest::addColumn<QByteArray>("textAfter");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("clipboardAfter");

    const QString before = "Status : before";
    const QByteArray none;
    // Replace with its fields: "Caf." → "Bar" on the whole text.
    QTest::newRow("Replace empty") << "BevelButton2" << none << false << ""
                                   << "" << none << before << "";
    QTest::newRow("Replace busy") << "BevelButton2" << kBookmark << true << ""
                                  << "" << kBookmark << before << "";
    // "Caf." has to take both bytes of the accented letter: 68 bytes become 66. Were "." matched
    // against a single byte, a stray \xA9 would remain before "</A>".
    QTest::newRow("Replace") << "BevelButton2" << kBookmark << false << ""
                             << ""
                             << QByteArray("<DT><A HREF=\"https://example.org/\" ADD_DATE=\"1234567890\">Bar</A>\r\n")
                             << "Status : (Replace All) Completed"
                             << "";
    QTest::newRow("Apply empty") << "BevelButton4" << none << false << ""
                                 << "" << none << before << "";
    QTest::newRow("Apply busy") << "BevelButton4" << kBookmark << true << ""
                                << "" << kBookmark << before << "";
    QTest::newRow("Apply") << "BevelButton4" << QByteArray("<b>bold</b>") << false << ""
                           << "" << QByteArray("bold") << "Status : (Delete All Tags) Completed"
                           << "";
    QTest::newRow("Clear empty") << "BevelButton9" << none << false << ""
                                 << "" << none << before << "";
    QTest::newRow("Clear busy") << "BevelButton9" << kBookmark << true << ""
                                << "" << kBookmark << before << "";
    QTest::newRow("Clear") << "BevelButton9" << kBookmark << false << ""
                           << "" << none << "Status : Clear Completed"
                           << "";
    QTest::newRow("Copy empty") << "BevelButton3" << none << false << "old"
                                << "" << none << before << "old";
    // Copy only reads the text, so unlike the other buttons here it completes during a task and
    // replaces "old" on the clipboard.
    QTest::newRow("Copy busy") << "BevelButton3" << kBookmark << true << "old"
                               << "" << kBookmark << "Status : (Copy) Completed. " << QString::fromUtf8(kBookmark);
    QTest::newRow("Copy") << "BevelButton3" << kBookmark << false << ""
                          << "" << kBookmark << "Status : (Copy) Completed. " << QString::fromUtf8(kBookmark);
    QTest::newRow("paste empty") << "BevelButton1" << none << false << "\xC3\xA9t\xC3\xA9"
                                 << "" << QByteArray("\xC3\xA9t\xC3\xA9") << "Status : (Paste) Completed. "
                                 << "\xC3\xA9t\xC3\xA9";
    QTest::newRow("paste busy") << "BevelButton1" << kBookmark << true << "more"
                                << "" << kBookmark << before << "more";
    QTest::newRow("paste appends") << "BevelButton1" << QByteArray("one ") << false << "two"
                                   << "" << QByteArray("one two") << "Status : (Paste) Completed. "
                                   << "two";
    // With nothing to paste the command leaves the old status in place, so no completion is
    // reported for a paste that added nothing.
    QTest::newRow("paste no clipboard text") << "BevelButton1" << kBookmark << false << ""
                                             << "" << kBookmark << before << "";
    QTest::newRow("Save empty") << "PushButton5" << none << false << ""
                                << "saved" << none << before << "";
    QTest::newRow("Save busy") << "PushButton5" << kBookmark << true << ""
                               << "saved" << kBookmark << before << "";
    QTest::newRow("Save") << "PushButton5" << kBookmark << false << ""
                          << "saved" << kBookmark << "Status : (Save File) Completed. saved"
                          << "";
    // A cancelled save still changes the status, which sets it apart from a save refused for empty
    // text or a running task.
    QTest::newRow("Save cancelled") << "PushButton5" << kBookmark << false << ""
                                    << "" << kBookmark << "Status : (Save File) Error404. "
                                    << "";
}

// Runs one row of buttons_data(). The same checks serve completed and refused commands, since each
// row states the full result; the blocks at the end add what applies to Clear and Save alone.
void TestWindow1Commands::buttons() {
    QFETCH(QString, button);
    QFETCH(QByteArray, text);
    QFETCH(bool, busy);
    QFETCH(QString, clipboard);
    QFETCH(QString, dialog);
    QFETCH(QByteArray, textAfter);
    QFETCH(QString, status);
    QFETCH(QString, clipboardAfter);

    fixture::prepare(w, text, busy);
    w->TextField2->setText("Caf.");
    w->TextField3->setText("Bar");
    w->CheckBox1->setChecked(true);
    // init() has just emptied the clipboard, so a row with "" runs with no text on it at all.
    if (!clipboard.isEmpty())
        QGuiApplication::clipboard()->setText(clipboard);
    // A null path makes the dialog answer with a cancel; otherwise the name is placed in the
    // temporary folder.
    const QString target = dialog.isEmpty() ? QString() : dir.filePath(dialog);
    FileDialogAnswer dialogs(target);
    MsgBoxCapture boxes;

    // The button is looked up by its object name; the check stops the row before a null pointer is
    // used if the name is not found.
    auto* pressed = w->findChild<QAbstractButton*>(button);
    QVERIFY(pressed);
    pressed->click();

    QCOMPARE(w->TextArea1->bytes(), textAfter);
    QCOMPARE(w->Label2->text(), status);
    // The field shows bytes, not characters: 68 for the whole bookmark line, 0 after Clear.
    QCOMPARE(w->TextField1->text(), QString::number(textAfter.size()));
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboardAfter);
    QCOMPARE(boxes.texts, QStringList());
    // Checked in both directions: a finished command must not leave the flag set, and a refused
    // one must not release the flag held by the task already running.
    QCOMPARE(bool(Module1::rrn), busy);
    QVERIFY(w->ProgressWheel1->isHidden());
    // Only a Clear that really ran resets these two; the empty and busy rows keep the earlier
    // status and are skipped.
    if (button == "BevelButton9" && status != "Status : before") {
        QCOMPARE(w->Label1->text(), QString());
        QCOMPARE(Module1::tochuu, 0);
    }
    if (button == "PushButton5") {
        // Empty text and a running task are both refused before the dialog opens. The cancelled
        // row still counts one dialog.
        QCOMPARE(dialogs.shown, text.isEmpty() || busy ? 0 : 1);
        // The empty and busy rows also name a target, but no dialog was shown and so no file was
        // written. The file is read without text translation, so the \r\n must have been saved
        // byte for byte.
        if (!target.isEmpty() && dialogs.shown) {
            QFile saved(target);
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QCOMPARE(saved.readAll(), text);
        }
    }
}

// Paste by button adds to the end even when text is selected: with "ab" selected in "abc", the
// selection is not replaced. The result is 3 + 2 = 5 bytes, although only four characters are
// visible.
void TestWindow1Commands::pasteKeepsSelectionAndCountsBytes() {
    fixture::prepare(w, "abc");
    viewOf(*w->TextArea1).setSelection(0, 0, 0, 2);
    QGuiApplication::clipboard()->setText(QString::fromUtf8("\xC3\xA9"));
    w->BevelButton1->click();
    QCOMPARE(w->TextArea1->bytes(), QByteArray("abc\xC3\xA9"));
    QCOMPARE(w->TextField1->text(), QString("5"));
    // Scintilla counts positions in bytes, so 5 is the very end of the text, after the pasted
    // letter.
    QCOMPARE(scintillaOf(*w->TextArea1).SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 5);
}

// Open adds the file after the existing text: "main " and "file\r\n" give "main file\r\n". A
// cancelled open leaves the status alone, while a cancelled save reports an error in it. The
// dialogs column is 0 where the command must be refused before asking for a file.
void TestWindow1Commands::fileMenu_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("answer");  // the dialog chooses the file (else cancels)
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<QByteArray>("textAfter");
    QTest::addColumn<QString>("status");

    const QString before = "Status : before";
    QTest::newRow("open on empty") << "FileOpen" << QByteArray() << false << true << 1 << QByteArray("file\r\n")
                                   << "Status : (Open File) Completed. doc.txt";
    QTest::newRow("open appends") << "FileOpen" << QByteArray("main ") << false << true << 1
                                  << QByteArray("main file\r\n") << "Status : (Open File) Completed. doc.txt";
    QTest::newRow("open busy") << "FileOpen" << QByteArray("main ") << true << true << 0 << QByteArray("main ")
                               << before;
    QTest::newRow("open cancelled") << "FileOpen" << QByteArray("main ") << false << false << 1 << QByteArray("main ")
                                    << before;
    QTest::newRow("save empty") << "FileSave" << QByteArray() << false << true << 0 << QByteArray() << before;
    QTest::newRow("save busy") << "FileSave" << QByteArray("x") << true << true << 0 << QByteArray("x") << before;
    QTest::newRow("save") << "FileSave" << QByteArray("x") << false << true << 1 << QByteArray("x")
                          << "Status : (Save File) Completed. doc.txt";
    QTest::newRow("save cancelled") << "FileSave" << QByteArray("x") << false << false << 1 << QByteArray("x")
                                    << "Status : (Save File) Error404. ";
}

void TestWindow1Commands::fileMenu() {
    QFETCH(QString, item);
    QFETCH(QByteArray, text);
    QFETCH(bool, busy);
    QFETCH(bool, answer);
    QFETCH(int, dialogs);
    QFETCH(QByteArray, textAfter);
    QFETCH(QString, status);

    const QString path = dir.filePath("doc.txt");
    QFile file(path);
    // The file is rewritten for each row, because the save row replaces its content with "x" and a
    // later open would otherwise read that.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("file\r\n");
    file.close();

    fixture::prepare(w, text, busy);
    FileDialogAnswer dialog(answer ? path : QString());
    MsgBoxCapture boxes;
    // True is expected for refused and cancelled commands too, so the return value does not tell
    // whether the command did its work; the checks below do.
    QVERIFY(w->handleMenu(item, 0));
    QCOMPARE(dialog.shown, dialogs);
    QCOMPARE(w->TextArea1->bytes(), textAfter);
    QCOMPARE(w->Label2->text(), status);
    QCOMPARE(boxes.texts, QStringList());
    QCOMPARE(bool(Module1::rrn), busy);
    QVERIFY(w->ProgressWheel1->isHidden());
    // The file held "file\r\n" before the save, so finding exactly "x" also shows that the old,
    // longer content was cut off.
    if (item == "FileSave" && dialogs && answer) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), text);
    }
}

// The size items marked in the window's menus.
static QStringList checkedSizes(const Window1& window) {
    // Names are gathered in ascending size and compared as a whole list, so a missing mark and a
    // second mark both fail. The list is empty when the text has a size without a menu item.
    QStringList checked;
    for (const char* name : {"fsize9", "fsize10", "fsize11", "fsize12", "fsize14", "fsize18"}) {
        if (MainMenuBar::itemIn(window, name).isChecked())
            checked << name;
    }
    return checked;
}

void TestWindow1Commands::fontSizes_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("size");
    for (const auto& [item, size] : std::initializer_list<std::pair<const char*, int>>{
             {"fsize9", 9}, {"fsize10", 10}, {"fsize11", 11}, {"fsize12", 12}, {"fsize14", 14}, {"fsize18", 18}})
        QTest::newRow(item) << item << size;
}

// Exactly one mark, on the size the main text shows; the stored choice stays.
void TestWindow1Commands::fontSizes() {
    QFETCH(QString, item);
    QFETCH(int, size);
    fixture::prepare(w, "text", true);  // the size commands run during a task too
    QVERIFY(w->handleMenu(item, 0));
    QCOMPARE(platform::textSize(w->TextArea1), qreal(size));
    // The rows share one window, so this also fails if the mark of the previous row's size was not
    // removed.
    QCOMPARE(checkedSizes(*w), QStringList{item});
    QCOMPARE(Module1::fn_dfsz, 3);
    QVERIFY(!w->TextArea1->isHidden());
}

void TestWindow1Commands::fontSizeKeepsHiddenTextHidden() {
    fixture::prepare(w, "text");
    w->TextArea1->hide();  // as the working state hides it
    QVERIFY(w->handleMenu("fsize14", 0));
    // isHidden() reports the text area's own hidden state, so it would notice a size command that
    // showed the widget again.
    QVERIFY(w->TextArea1->isHidden());
    QCOMPARE(platform::textSize(w->TextArea1), qreal(14));
    w->TextArea1->show();
}

// Maps the stored choice to the size a new window starts with. Sizes 13 and 24 are valid but have
// no menu item, so nothing is marked; values outside the range fall back to 12, the same as choice
// 3.
void TestWindow1Commands::sizeMarkOnOpen_data() {
    QTest::addColumn<int>("choice");  // Module1::fn_dfsz
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("checked");
    QTest::newRow("0") << 0 << 9 << QStringList{"fsize9"};
    QTest::newRow("1") << 1 << 10 << QStringList{"fsize10"};
    QTest::newRow("3 default") << 3 << 12 << QStringList{"fsize12"};
    QTest::newRow("4 has no item") << 4 << 13 << QStringList{};
    QTest::newRow("6") << 6 << 18 << QStringList{"fsize18"};
    QTest::newRow("7 has no item") << 7 << 24 << QStringList{};
    QTest::newRow("8 out of range") << 8 << 12 << QStringList{"fsize12"};
    QTest::newRow("-1 out of range") << -1 << 12 << QStringList{"fsize12"};
}

void TestWindow1Commands::sizeMarkOnOpen() {
    QFETCH(int, choice);
    QFETCH(int, size);
    QFETCH(QStringList, checked);
    // None of the rows expects 14, so a size or mark carried over from the old window would be
    // noticed.
    QVERIFY(w->handleMenu("fsize14", 0));
    fixture::taskUnderWay.reset();
    QVERIFY(w->close());
    // close() only schedules the deletion, and no event loop gets to it within this slot.
    // Delivering the deferred deletes here makes sure the old window is gone before the next one
    // is requested.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = fixture::openMainWindow();
    // The choice is set after openMainWindow() and the window is closed once more, so that the
    // window from Window1::instance() is built with this choice in place.
    Module1::fn_dfsz = choice;
    QVERIFY(w->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = Window1::instance();
    QCOMPARE(platform::textSize(w->TextArea1), qreal(size));
    QCOMPARE(checkedSizes(*w), checked);
    // The choice is global and outlives the window, so the default is put back for whatever runs
    // next.
    Module1::fn_dfsz = 3;
}

// Edit commands act on the focused text control; nothing writes the main
// text while a task runs on it.
void TestWindow1Commands::editCommandsOnFocusedControl() {
    fixture::prepare(w, "main text");
    w->activateWindow();
    // Keyboard focus takes effect only in an active window, and the Edit commands choose their
    // target by focus. Activation is asynchronous, hence the wait.
    QVERIFY(QTest::qWaitForWindowActive(w));

    w->TabPanel2->setCurrentIndex(1);
    w->TextField2->setText("pattern");
    w->TextField2->setFocus();
    QVERIFY(w->handleMenu("EditSelectAll", 0));
    QCOMPARE(w->TextField2->selectedText(), QString("pattern"));
    QVERIFY(w->handleMenu("EditCopy", 0));
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("pattern"));
    QVERIFY(w->handleMenu("EditClear", 0));
    QCOMPARE(w->TextField2->text(), QString());
    QVERIFY(w->handleMenu("EditUndo", 0));
    QCOMPARE(w->TextField2->text(), QString("pattern"));

    w->TextArea1->setFocus();
    QVERIFY(w->handleMenu("EditSelectAll", 0));
    QCOMPARE(viewOf(*w->TextArea1).selectedText(), QString("main text"));
    // Holds the busy flag until reset(). The text stays fully selected, so a Paste that got
    // through would replace it with "pattern", still on the clipboard, and a Cut would empty it.
    std::optional task = Module1::rrn.take();
    QVERIFY(w->handleMenu("EditPaste", 0));
    QVERIFY(w->handleMenu("EditCut", 0));
    QCOMPARE(w->TextArea1->bytes(), QByteArray("main text"));
    task.reset();
    QVERIFY(w->handleMenu("EditCut", 0));
    QCOMPARE(w->TextArea1->bytes(), QByteArray());
    // Getting "main text" back rather than "pattern" shows that the Cut also filled the clipboard.
    QVERIFY(w->handleMenu("EditPaste", 0));
    QCOMPARE(w->TextArea1->bytes(), QByteArray("main text"));
    w->TabPanel2->setCurrentIndex(0);
}

VELORIN_GUI_TEST_MAIN(TestWindow1Commands)
#include "tst_window1_commands.moc"

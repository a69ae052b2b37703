// While a command on the main text waits for its work, nothing else reaches
// the text: a button or a File menu item pressed meanwhile through the
// accessibility interface (as a screen reader or a voice control presses
// it), or a drop, runs nothing, shows no box and leaves the text exactly as
// the first command alone makes it.

#include "app/accessible_press.h"
#include "editor/textarea_testing.h"
#include "gui_test_main.h"
#include "held_waits.h"
#include "platform/drop_events.h"
#include "platform/file_dialog_answer.h"
#include "platform/msgbox_capture.h"
#include "platform/real_input.h"
#include "window1_fixture.h"

#include "app/mainmenubar.h"
#include "mainwindow/closealertwdw.h"
#include "platform/controls/htmlviewer.h"
#include "platform/while_answering.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace {

const QByteArray kText = "<DT><A HREF=\"https://example.org/\" ADD_DATE=\"1000000000\">one</A>\n";
const QByteArray kFileText = "<DT><A ADD_DATE=\"2000000000\">file</A>\n";

// Whatever modal dialogs still show, closed by the program, which no wait
// refuses: one the user's input could not reach would hold the test.
void closeModalDialogs() {
    while (QWidget* dialog = QApplication::activeModalWidget())
        dialog->close();
}

// Answers a box as a user does, with a real Return or a real click on its
// OK; whether that closed it. Left showing, it is closed by the program.
bool answerWithRealInput(QMessageBox& box, const QString& answer) {
    // Active itself, not only beside the window it belongs to (which is
    // what QWindow::isActive() also counts).
    if (!QTest::qWaitFor([&box] { return QApplication::activeWindow() == &box; }, 5000))
        return false;
    const QAbstractButton* ok = box.button(QMessageBox::Ok);
    const QPoint center = ok ? ok->mapToGlobal(ok->rect().center()) : QPoint();
    const bool sent =
        answer == "Return"
            ? xdotool({"key", "Return"})
            : xdotool({"mousemove", "--sync", QString::number(center.x()), QString::number(center.y()), "click", "1"});
    const bool answered = sent && QTest::qWaitFor([&box] { return !box.isVisible(); }, 5000);
    if (box.isVisible())
        box.close();
    return answered;
}

// The user's key presses and mouse clicks as they reach the windows, seen
// before any filter installed earlier (a wait's refusal) takes them.
class InputSeen final : public QObject {
public:
    InputSeen() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputSeen() override { QCoreApplication::instance()->removeEventFilter(this); }
    InputSeen(const InputSeen&) = delete;
    InputSeen& operator=(const InputSeen&) = delete;
    int keys = 0;
    int clicks = 0;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        // The window system's input comes to a window first.
        if (receiver->isWindowType()) {
            keys += event->type() == QEvent::KeyPress;
            clicks += event->type() == QEvent::MouseButtonRelease;
        }
        return false;
    }
};

// What the main text and the window show once a command is done.
struct Outcome {
    QByteArray text;
    QString status;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

}  // namespace

class TestBusyRule : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void nothingRunsBesideAWaitingCommand_data();
    void nothingRunsBesideAWaitingCommand();
    void realInputDuringAWait();
    void aBoxDuringAWaitTakesRealInput_data();
    void aBoxDuringAWaitTakesRealInput();
    void aPageAlertDuringAWaitTakesRealInput();
    void aFileChooserDuringAWaitTakesRealInput_data();
    void aFileChooserDuringAWaitTakesRealInput();

private:
    // Runs a first command on kText; `meanwhile` runs once while it waits
    // for its new text's making, which holds until `meanwhile` returns
    // (held::MakingHeld): whether it ran there.
    bool run(const QString& command, Outcome& outcome, const std::function<void()>& meanwhile);
    Outcome run(const QString& command);
    // Delete All Tags's outcome alone known, the main window active:
    // whether the window became active.
    bool readyForDeleteAllTags();

    Window1* w = nullptr;
    QTemporaryDir dir;
    QString file;
    QHash<QString, Outcome> alone;  // each first command's outcome by itself
};

void TestBusyRule::initTestCase() {
    QVERIFY(dir.isValid());
    file = dir.filePath("export.html");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(kFileText);
    out.close();
    w = fixture::openMainWindow();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

void TestBusyRule::cleanup() { fixture::resetTaskState(); }

bool TestBusyRule::run(const QString& command, Outcome& outcome, const std::function<void()>& meanwhile) {
    Module1::encode_numbr = 78;
    w->selectEncodingRow(78);
    fixture::prepare(w, kText);
    w->CheckBox4->setChecked(false);
    w->TextField2->setText("one");
    w->TextField3->setText("ONE");
    w->CheckBox1->setChecked(true);
    QGuiApplication::clipboard()->setText("pasted");
    const held::MakingHeld making(meanwhile ? meanwhile : [] {});
    if (command == "paste") {
        w->BevelButton1->click();
    } else if (command == "Replace") {
        w->BevelButton2->click();
    } else if (command == "Delete All Tags") {
        w->BevelButton4->click();
    } else if (command == "relabel") {
        w->ComboBox2->setCurrentIndex(94);
    } else if (command == "open") {
        w->handleMenu("FileOpen", 0);
    } else if (command == "drop") {
        QMimeData dropped;
        dropped.setUrls({QUrl::fromLocalFile(file)});
        sendDrop(viewOf(*w->TextArea1).viewport(), &dropped);
    }
    outcome = {w->TextArea1->bytes(), w->Label2->text()};
    return making.ran();
}

Outcome TestBusyRule::run(const QString& command) {
    Outcome outcome;
    run(command, outcome, {});
    return outcome;
}

bool TestBusyRule::readyForDeleteAllTags() {
    if (!alone.contains("Delete All Tags"))
        alone.insert("Delete All Tags", run("Delete All Tags"));
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

void TestBusyRule::nothingRunsBesideAWaitingCommand_data() {
    QTest::addColumn<QString>("command");  // the first, which waits
    QTest::addColumn<QString>("other");    // pressed while it waits
    const QStringList commands{"paste", "Replace", "Delete All Tags", "relabel", "open", "drop"};
    // The action buttons, Copy and paste; the File menu's commands; a drop.
    const QStringList others{"PushButton4",   "PushButton3",    "BevelButton2", "BevelButton4", "BevelButton9",
                             "BevelButton3",  "BevelButton1",   "PushButton5",  "PushButton2",  "menu:FileOpen",
                             "menu:FileSave", "menu:FileClose", "drop"};
    for (const QString& command : commands)
        for (const QString& other : others)
            QTest::addRow("%s, then %s", qPrintable(command), qPrintable(other)) << command << other;
}

void TestBusyRule::nothingRunsBesideAWaitingCommand() {
    QFETCH(QString, command);
    QFETCH(QString, other);
    MsgBoxCapture boxes;
    FileDialogAnswer dialogs(file);
    if (!alone.contains(command))
        alone.insert(command, run(command));
    QVERIFY(boxes.texts.isEmpty());
    const int dialogsBefore = dialogs.shown;

    bool pressedWhileWaiting = false;
    bool prompted = false;
    QObject alive;
    Outcome outcome;
    const bool ran = run(command, outcome, [&] {
        pressedWhileWaiting = platform::waiting();
        // A close that got through would ask, in a loop of its own, before
        // the press returns: answered "Cancel" there.
        QTimer::singleShot(0, &alive, [&] {
            if (auto* prompt = qobject_cast<closealertwdw*>(QApplication::activeModalWidget())) {
                prompted = true;
                prompt->PushButton2->click();  // "Cancel"
            }
        });
        if (other.startsWith("menu:")) {
            pressMenuItem(other.mid(5));
        } else if (other == "drop") {
            QMimeData dropped;
            dropped.setText("dropped");
            QCOMPARE(sendDrop(viewOf(*w->TextArea1).viewport(), &dropped), Qt::IgnoreAction);
        } else {
            auto* button = w->findChild<QAbstractButton*>(other);
            QVERIFY(button);
            pressAccessibly(button);
        }
    });
    QVERIFY(ran);
    QVERIFY(pressedWhileWaiting);
    QVERIFY(!prompted);
    QCOMPARE(outcome, alone.value(command));
    QCOMPARE(boxes.texts, QStringList());
    QCOMPARE(dialogs.shown - dialogsBefore, command == "open" ? 1 : 0);  // the open's own
    QVERIFY(w->isVisible());
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!Module1::trdID);  // no rewrite started
    QVERIFY(!Module1::rrn);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("pasted"));  // nothing copied
    QCOMPARE(fixture::windowState(*w), fixture::kEditing);
}

// Real input, as the X server hands it over from a keyboard and a mouse
// (XTest), while Delete All Tags waits: the wait cursor shows, and keys
// typed and a click on the greyed-out "Clear" change nothing, then or once
// the command is done. The command waits until the input has come.
void TestBusyRule::realInputDuringAWait() {
    if (const QString missing = noRealInput(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    QVERIFY(readyForDeleteAllTags());
    w->TextArea1->setFocus();
    const QPoint clear = w->BevelButton9->mapToGlobal(w->BevelButton9->rect().center());
    bool sent = false;
    bool arrived = false;
    bool waitCursor = false;
    Outcome outcome;
    const bool ran = run("Delete All Tags", outcome, [&] {
        QVERIFY(platform::waiting());
        QVERIFY(!w->BevelButton9->isEnabled());
        waitCursor = QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        const InputSeen seen;
        sent = xdotool({"type", "--delay", "1", "xyz"}) &&
               xdotool({"mousemove", "--sync", QString::number(clear.x()), QString::number(clear.y()), "click", "1"});
        // The X server hands the input over in the order it was given.
        arrived = sent && QTest::qWaitFor([&seen] { return seen.keys >= 3 && seen.clicks >= 1; }, 5000);
    });
    QVERIFY(ran);
    QVERIFY(sent);
    QVERIFY(arrived);
    QCOMPARE(outcome, alone.value("Delete All Tags"));
    QVERIFY(w->BevelButton9->isEnabled());
    QVERIFY(waitCursor);
    QVERIFY(!QGuiApplication::overrideCursor());
}

// A box opened while a command waits (here by a timer of the program's,
// over the waiting main window) takes the user's real answer, a Return or
// a click on its OK; the wait then ends as the command alone ends it.
void TestBusyRule::aBoxDuringAWaitTakesRealInput_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("a real Return") << "Return";
    QTest::newRow("a real click on OK") << "click";
}

void TestBusyRule::aBoxDuringAWaitTakesRealInput() {
    QFETCH(QString, answer);
    if (const QString missing = noRealInput(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    QVERIFY(readyForDeleteAllTags());
    bool waited = false;
    bool answered = false;
    QObject alive;
    Outcome outcome;
    const bool ran = run("Delete All Tags", outcome, [&] {
        waited = platform::waiting();
        QMessageBox box(QMessageBox::Information, QStringLiteral("Velorin"), QStringLiteral("A box meanwhile."),
                        QMessageBox::Ok, w);
        QTimer::singleShot(0, &alive, [&] { answered = answerWithRealInput(box, answer); });
        box.exec();
    });
    QVERIFY(ran);
    QVERIFY(waited);
    QVERIFY(answered);
    QCOMPARE(outcome, alone.value("Delete All Tags"));
    QVERIFY(!platform::waiting());
    QVERIFY(!QGuiApplication::overrideCursor());
}

// A web page's alert that comes while a command waits is answered with a
// real Return, and the wait then ends. Qt WebEngine Widgets shows a page's
// alert, confirm and prompt as modal boxes of its own over the view
// (QMessageBox::information, QInputDialog::getText), each in an event loop
// of its own: the wait can end only once the box is answered.
void TestBusyRule::aPageAlertDuringAWaitTakesRealInput() {
    if (const QString missing = noRealInput(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    if (!alone.contains("Delete All Tags"))
        alone.insert("Delete All Tags", run("Delete All Tags"));
    // A page on this machine whose script alerts when it is sent a message.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    connect(&server, &QTcpServer::newConnection, &server, [&server] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                // Any request, once whole, is answered with the page.
                const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
                socket->setProperty("request", request);
                if (!request.endsWith("\r\n\r\n"))
                    return;
                const QByteArray page =
                    "<!DOCTYPE html><html><head><title>Alert</title></head><body><p>Alert</p>"
                    "<script>addEventListener('message', e => alert(e.data));</script>"
                    "</body></html>";
                socket->write(
                    "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n"
                    "Content-Length: " +
                    QByteArray::number(page.size()) + "\r\n\r\n" + page);
                socket->disconnectFromHost();
            });
        }
    });
    w->TabPanel1->setCurrentIndex(1);
    const auto editing = qScopeGuard([this] { w->TabPanel1->setCurrentIndex(0); });
    QSignalSpy loaded(w->HTMLview, &QWebEngineView::loadFinished);
    w->HTMLview->load(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort())));
    QVERIFY(loaded.wait(30000));
    QVERIFY(loaded.first().first().toBool());

    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QString title;
    bool waited = false;
    bool answered = false;
    bool done = false;
    QObject alive;
    QTimer watch;
    connect(&watch, &QTimer::timeout, &alive, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        watch.stop();
        title = box->windowTitle();
        waited = platform::waiting();
        answered = answerWithRealInput(*box, "Return");
        done = true;
    });
    Outcome outcome;
    const bool ran = run("Delete All Tags", outcome, [&] {
        w->HTMLview->page()->runJavaScript(QStringLiteral("postMessage('Velorin', '*')"));
        watch.start(20);
        // The alert comes from the page's own process: the command waits
        // until it was answered, or given up.
        if (!QTest::qWaitFor([&done] { return done; }, 30000)) {
            watch.stop();
            closeModalDialogs();
        }
    });
    QVERIFY(ran);
    QVERIFY2(title.startsWith("Javascript Alert"), qPrintable(title));
    QVERIFY(waited);
    QVERIFY(answered);
    QCOMPARE(outcome, alone.value("Delete All Tags"));
}

// A file chooser opened while a command waits (as a page's file field
// opens Qt's own) takes a path typed into its file name with real keys:
// the list of matching paths that pops up under the field takes the keys
// too, Return chooses the file, Escape leaves the chooser, and the wait
// then ends as the command alone ends it.
void TestBusyRule::aFileChooserDuringAWaitTakesRealInput_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("a real Return") << "Return" << int(QDialog::Accepted);
    QTest::newRow("a real Escape") << "Escape" << int(QDialog::Rejected);
}

void TestBusyRule::aFileChooserDuringAWaitTakesRealInput() {
    QFETCH(QString, key);
    QFETCH(int, result);
    if (const QString missing = noRealInput(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    QVERIFY(readyForDeleteAllTags());
    bool waited = false;
    bool listShown = false;
    QString typed;
    bool answered = false;
    int answer = -1;
    QStringList chosen;
    QObject alive;
    Outcome outcome;
    const bool ran = run("Delete All Tags", outcome, [&] {
        waited = platform::waiting();
        QFileDialog chooser(w, QStringLiteral("Open"), dir.path());
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        chooser.setFileMode(QFileDialog::ExistingFile);
        QTimer::singleShot(0, &alive, [&] {
            const auto closed = qScopeGuard([] { closeModalDialogs(); });
            if (!QTest::qWaitFor([&chooser] { return QApplication::activeWindow() == &chooser; }, 5000))
                return;
            // Typed into "File name:", which has the focus.
            auto* name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            if (!name || !name->completer() || !xdotool({"type", "--delay", "20", file}))
                return;
            listShown = QTest::qWaitFor([name] { return name->completer()->popup()->isVisible(); }, 5000);
            (void)QTest::qWaitFor([&] { return name->text() == file; }, 5000);
            typed = name->text();
            // The list may take a key for itself (closing), so the key
            // is pressed again while the chooser still shows.
            for (int k = 0; k < 3 && chooser.isVisible(); ++k) {
                if (!xdotool({"key", key}))
                    return;
                (void)QTest::qWaitFor([&chooser] { return !chooser.isVisible(); }, 1000);
            }
            answered = !chooser.isVisible();
        });
        answer = chooser.exec();
        chosen = chooser.selectedFiles();
    });
    QVERIFY(ran);
    QVERIFY(waited);
    QVERIFY(listShown);
    QVERIFY(answered);
    QCOMPARE(typed, file);
    QCOMPARE(answer, result);
    if (result == QDialog::Accepted)
        QCOMPARE(chosen, QStringList{file});
    QCOMPARE(outcome, alone.value("Delete All Tags"));
    QVERIFY(!platform::waiting());
    QVERIFY(!QGuiApplication::overrideCursor());
}

VELORIN_GUI_TEST_MAIN(TestBusyRule)
#include "tst_busy_rule.moc"

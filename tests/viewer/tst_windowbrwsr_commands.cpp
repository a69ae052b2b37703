// The HTML viewer's commands on the live window: "Open HTML File" and File >
// "Open File...", Connect, "BLANK PAGE", Back and Forward, zoom and the Edit
// commands; each with its texts, its load display and its busy flag, which
// no way out leaves set.

#include "gui_test_main.h"
#include "viewer_fixture.h"

#include "app/mainmenubar.h"
#include "platform/controls/hostile_pages.h"
#include "platform/controls/web_listener.h"
#include "platform/drop_events.h"
#include "platform/fifo_probe.h"
#include "platform/file_dialog_answer.h"
#include "platform/msgbox_capture.h"
#include "platform/page_waits.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWebEngineHistory>

namespace {

const QByteArray kPage = "<html><head><title>A titled page</title></head><body>hello page</body></html>";

}  // namespace

class TestWindowBRWSRCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void openFile_data();
    void openFile();
    void connect_data();
    void connect();
    void blankPage_data();
    void blankPage();
    void backAndForward();
    void historyButtonsFollowCompletedPages_data();
    void historyButtonsFollowCompletedPages();
    void localPageStaysPut_data();
    void localPageStaysPut();
    void fifoNeverReachesThePage_data();
    void fifoNeverReachesThePage();
    void zoomAlsoWhileBusy();
    void pageEventsLeaveTheWindowAlone();
    void editCommands();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    void write(const QString& name, const QByteArray& bytes);
    bool connectTo(const QString& address);

    QPointer<WindowBRWSR> m_window;
    QTemporaryDir m_dir;
    WebListener m_net;
};

void TestWindowBRWSRCommands::write(const QString& name, const QByteArray& bytes) {
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

void TestWindowBRWSRCommands::initTestCase() {
    QVERIFY(m_dir.isValid());
    write("page.html", kPage);
    write("empty.html", "");
    write("a page \xC3\xA9 #1.html", "<html><body>odd name</body></html>");
    write("a.html", "<html><body>a</body></html>");
    write("b.html", "<html><body>b</body></html>");
    m_window = fixture::openViewer();
}

// The page goes before the web engine's profile does.
void TestWindowBRWSRCommands::cleanupTestCase() {
    m_window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestWindowBRWSRCommands::init() {
    fixture::idle(m_window);
    m_window->HTMLViewer1->setRenderer(-1);  // tells whether a command set it
}

// Connect to an address and wait for the page.
bool TestWindowBRWSRCommands::connectTo(const QString& address) {
    QSignalSpy finished(m_window->HTMLViewer1, &QWebEngineView::loadFinished);
    m_window->TextField1->setText(address);
    m_window->BevelButton2->click();
    return fixture::loaded(finished);
}

void TestWindowBRWSRCommands::openFile_data() {
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<QString>("chosen");  // a file in the test's folder; "" cancels; "FAIL" fails the dialog
    QTest::addColumn<int>("row");         // renderer row chosen
    QTest::addColumn<bool>("busy");       // the busy flag before
    QTest::addColumn<int>("renderer");    // -1: left as it was
    QTest::addColumn<QString>("size");
    QTest::addColumn<QStringList>("boxes");

    const QString page = QString::number(kPage.size());
    QTest::newRow("cancelled") << false << "" << 1 << false << -1 << "before" << QStringList();
    QTest::newRow("cancelled, menu") << true << "" << 1 << false << -1 << "before" << QStringList();
    QTest::newRow("Native") << false << "page.html" << 0 << false << 0 << page << QStringList();
    QTest::newRow("WebKit, menu") << true << "page.html" << 1 << false << 1 << page << QStringList();
    QTest::newRow("no row chosen") << false << "page.html" << -1 << false << 0 << page << QStringList();
    QTest::newRow("empty file") << false << "empty.html" << 0 << false << 0 << "0" << QStringList();
    QTest::newRow("blanks, accents and a hash in the name")
        << true << "a page \xC3\xA9 #1.html" << 0 << false << 0 << "34" << QStringList();
    QTest::newRow("file gone before its size is taken")
        << false << "gone.html" << 0 << false << 0 << "0" << QStringList{"Err. (BRWSHTML_calcf)."};
    QTest::newRow("while busy") << false << "page.html" << 0 << true << 0 << page << QStringList();
    QTest::newRow("dialog fails") << false << "FAIL" << 0 << false << -1 << "before"
                                  << QStringList{"Err. (BRWSHTML_openbtn)."};
}

// One procedure for the button and the menu: the page view gets the file,
// the status its name, the address field its native path, the size field
// its byte count; a cancelled dialog changes nothing.
void TestWindowBRWSRCommands::openFile() {
    QFETCH(bool, fromMenu);
    QFETCH(QString, chosen);
    QFETCH(int, row);
    QFETCH(bool, busy);
    QFETCH(int, renderer);
    QFETCH(QString, size);
    QFETCH(QStringList, boxes);
    const bool loads = !chosen.isEmpty() && chosen != "FAIL";
    m_window->ComboBox1->setCurrentIndex(row);
    m_window->rrnW2 = busy;
    FileDialogAnswer dialog(loads ? path(chosen) : QString(), chosen == "FAIL");
    MsgBoxCapture shown;
    fixture::DisplayLog display(m_window);
    QSignalSpy finished(m_window->HTMLViewer1, &QWebEngineView::loadFinished);

    if (fromMenu)
        QVERIFY(MainMenuBar::instance()->send(m_window, "FileOpen"));
    else
        m_window->BevelButton1->click();

    QCOMPARE(dialog.shown, 1);
    QCOMPARE(shown.texts, boxes);
    QCOMPARE(m_window->HTMLViewer1->renderer(), renderer);
    QCOMPARE(m_window->TextField2->text(),
             loads ? QStringLiteral("Status : (Open File) Completed. (%1)").arg(chosen) : QString("Status : before"));
    QCOMPARE(m_window->TextField1->text(), loads ? QDir::toNativeSeparators(path(chosen)) : QString("/before/path"));
    QCOMPARE(m_window->TextField3->text(), size);
    QCOMPARE(display.text(), QString(loads ? "wheel+ bar+ bar- wheel-" : "wheel+ wheel-"));
    QVERIFY(!m_window->rrnW2);
    QVERIFY(m_window->ProgressWheel1->isHidden());
    QVERIFY(m_window->ProgressBar1->isHidden());
    if (loads) {
        QCOMPARE(m_window->ProgressBar1->maximum(), 100);
        QCOMPARE(m_window->ProgressBar1->value(), 100);
        QVERIFY(fixture::loaded(finished));
        QCOMPARE(m_window->HTMLViewer1->url(), QUrl::fromLocalFile(path(chosen)));
    } else {
        QVERIFY(!finished.wait(200));
    }
}

void TestWindowBRWSRCommands::connect_data() {
    QTest::addColumn<QString>("address");  // "FILE": a.html's native path; "LOCKED": a page behind a login
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("busyAfter");
    QTest::addColumn<int>("renderer");

    const QString done = "Status : (Connect) Transfer Completed. (%1)";
    QTest::newRow("empty address") << "" << 1 << false << "Status : before"
                                   << "before"
                                   << "wheel+ wheel-" << false << -1;
    QTest::newRow("empty address while busy") << "" << 0 << true << "Status : before"
                                              << "before"
                                              << "wheel+ wheel-" << true << -1;
    QTest::newRow("about:blank") << "about:blank" << 0 << false << done.arg("about:blank") << "---"
                                 << "wheel+ bar+ bar- wheel-" << false << 0;
    QTest::newRow("WebKit") << "about:blank" << 1 << false << done.arg("about:blank") << "---"
                            << "wheel+ bar+ bar- wheel-" << false << 1;
    QTest::newRow("blanks only, as typed") << "   " << 0 << false << done.arg("   ") << "---"
                                           << "wheel+ bar+ bar- wheel-" << false << 0;
    QTest::newRow("typed local path") << "FILE" << 0 << false << done << "---"
                                      << "wheel+ bar+ bar- wheel-" << false << 0;
    QTest::newRow("server asks for credentials") << "LOCKED" << 0 << false << done << "---"
                                                 << "wheel+ bar+ bar- wheel-" << false << 0;
    QTest::newRow("while busy, runs and clears") << "about:blank" << 0 << true << done.arg("about:blank") << "---"
                                                 << "wheel+ bar+ bar- wheel-" << false << 0;
}

// Connect loads what is typed, exactly; the address field keeps it.
void TestWindowBRWSRCommands::connect() {
    QFETCH(QString, address);
    QFETCH(int, row);
    QFETCH(bool, busy);
    QFETCH(QString, status);
    QFETCH(QString, size);
    QFETCH(QString, display);
    QFETCH(bool, busyAfter);
    QFETCH(int, renderer);
    if (address == "FILE") {
        address = QDir::toNativeSeparators(path("a.html"));
        status = status.arg(address);
    } else if (address == "LOCKED") {
        address = m_net.url("/locked.html");
        status = status.arg(address);
        m_net.locked.insert("/locked.html", "<html><head><title>locked</title></head></html>");
    }
    m_net.requests.clear();
    m_net.credentials.clear();
    m_window->TextField1->setText(address);
    m_window->ComboBox1->setCurrentIndex(row);
    m_window->rrnW2 = busy;
    fixture::DisplayLog log(m_window);
    MsgBoxCapture shown;
    QSignalSpy finished(m_window->HTMLViewer1, &QWebEngineView::loadFinished);

    m_window->BevelButton2->click();

    QCOMPARE(m_window->TextField2->text(), status);
    QCOMPARE(m_window->TextField3->text(), size);
    QCOMPARE(m_window->TextField1->text(), address);
    QCOMPARE(log.text(), display);
    QCOMPARE(m_window->rrnW2, busyAfter);
    QCOMPARE(m_window->HTMLViewer1->renderer(), renderer);
    QCOMPARE(shown.texts, QStringList());
    QVERIFY(m_window->ProgressWheel1->isHidden());
    QVERIFY(m_window->ProgressBar1->isHidden());
    if (address.startsWith('/')) {
        QVERIFY(fixture::loaded(finished));
        QCOMPARE(m_window->HTMLViewer1->url(), QUrl::fromLocalFile(path("a.html")));
    } else if (address == "about:blank") {
        QVERIFY(fixture::loaded(finished));
        QCOMPARE(m_window->HTMLViewer1->url(), QUrl("about:blank"));
    } else if (address.startsWith("http:")) {
        // No credentials go to a server that asks: the program knows none.
        // The page shown is the answer to the load's last request, and the
        // listener notes each request before it answers: all are in. The
        // load's end comes after its title: waited for, so that nothing of
        // it reaches the next row.
        QTRY_COMPARE_WITH_TIMEOUT(m_window->HTMLViewer1->title(), QString("locked"), 10000);
        QVERIFY(fixture::loaded(finished));
        QCOMPARE(m_net.requests, QStringList{"/locked.html"});
        QCOMPARE(m_net.credentials, QList<QByteArray>());
    }
}

void TestWindowBRWSRCommands::blankPage_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("busy");
    QTest::newRow("Native") << 0 << false;
    QTest::newRow("WebKit") << 1 << false;
    QTest::newRow("while busy") << 0 << true;
}

// "BLANK PAGE" shows its load display also while busy, but loads only when
// idle; the address field keeps its text.
void TestWindowBRWSRCommands::blankPage() {
    QFETCH(int, row);
    QFETCH(bool, busy);
    QVERIFY(connectTo(QDir::toNativeSeparators(path("a.html"))));
    fixture::idle(m_window);
    m_window->HTMLViewer1->setRenderer(-1);
    m_window->ComboBox1->setCurrentIndex(row);
    m_window->rrnW2 = busy;
    fixture::DisplayLog log(m_window);
    QSignalSpy finished(m_window->HTMLViewer1, &QWebEngineView::loadFinished);

    m_window->BevelButton3->click();

    QCOMPARE(log.text(), QString("bar+ wheel+ bar- wheel-"));
    QCOMPARE(m_window->rrnW2, busy);
    QCOMPARE(m_window->TextField2->text(), QString(busy ? "Status : before" : "Status : (about:blank) Completed. "));
    QCOMPARE(m_window->TextField3->text(), QString(busy ? "before" : "0"));
    QCOMPARE(m_window->TextField1->text(), QString("/before/path"));
    QCOMPARE(m_window->HTMLViewer1->renderer(), busy ? -1 : row);
    QCOMPARE(m_window->ProgressBar1->value(), 100);
    QCOMPARE(fixture::loaded(finished), !busy);
    QCOMPARE(m_window->HTMLViewer1->url(), busy ? QUrl::fromLocalFile(path("a.html")) : QUrl("about:blank"));
}

// After two local pages Back is on; while busy Back does nothing but turn
// the wheel; then Back and Forward move, the size reads "---", the status
// line and the address field keep the last load's texts, and the buttons
// follow the history once each page has arrived.
void TestWindowBRWSRCommands::backAndForward() {
    QVERIFY(connectTo(QDir::toNativeSeparators(path("a.html"))));
    QVERIFY(connectTo(QDir::toNativeSeparators(path("b.html"))));
    QVERIFY(m_window->BevelButton4->isEnabled());
    QVERIFY(!m_window->BevelButton5->isEnabled());
    fixture::idle(m_window);
    QSignalSpy finished(m_window->HTMLViewer1, &QWebEngineView::loadFinished);

    m_window->rrnW2 = true;
    const int current = m_window->HTMLViewer1->history()->currentItemIndex();
    {
        fixture::DisplayLog log(m_window);
        m_window->BevelButton4->click();
        QCOMPARE(log.text(), QString("wheel+ wheel-"));
    }
    // Going back moves the history's current item as it is asked, long
    // before the page comes: it has not moved, so no page comes.
    QCOMPARE(m_window->HTMLViewer1->history()->currentItemIndex(), current);
    QCOMPARE(finished.size(), 0);
    QVERIFY(m_window->rrnW2);
    QCOMPARE(m_window->TextField3->text(), QString("before"));

    m_window->rrnW2 = false;
    m_window->BevelButton4->click();
    QCOMPARE(m_window->TextField3->text(), QString("---"));
    QVERIFY(!m_window->rrnW2);
    QVERIFY(fixture::loaded(finished));
    QCOMPARE(m_window->HTMLViewer1->url(), QUrl::fromLocalFile(path("a.html")));
    QVERIFY(m_window->BevelButton5->isEnabled());

    finished.clear();
    m_window->TextField3->setText("before");
    m_window->BevelButton5->click();
    QCOMPARE(m_window->TextField3->text(), QString("---"));
    QVERIFY(fixture::loaded(finished));
    QCOMPARE(m_window->HTMLViewer1->url(), QUrl::fromLocalFile(path("b.html")));
    QVERIFY(!m_window->BevelButton5->isEnabled());
    QCOMPARE(m_window->TextField2->text(), QString("Status : before"));
    QCOMPARE(m_window->TextField1->text(), QString("/before/path"));
}

void TestWindowBRWSRCommands::historyButtonsFollowCompletedPages_data() {
    QTest::addColumn<QString>("connected");  // after "BLANK PAGE": a file in the folder
    QTest::addColumn<bool>("back");
    QTest::newRow("missing file: the load fails") << "gone.html" << false;
    QTest::newRow("a page") << "a.html" << true;
}

// Only a page that arrived changes Back and Forward: a failed load leaves
// them as they were.
void TestWindowBRWSRCommands::historyButtonsFollowCompletedPages() {
    QFETCH(QString, connected);
    QFETCH(bool, back);
    // A viewer with no history yet.
    m_window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_window = fixture::openViewer();
    fixture::idle(m_window);
    QSignalSpy finished(m_window->HTMLViewer1, &QWebEngineView::loadFinished);
    m_window->BevelButton3->click();
    QVERIFY(fixture::loaded(finished));
    QVERIFY(!m_window->BevelButton4->isEnabled());
    QVERIFY(!m_window->BevelButton5->isEnabled());

    finished.clear();
    m_window->TextField1->setText(QDir::toNativeSeparators(path(connected)));
    m_window->BevelButton2->click();
    QVERIFY(fixture::loaded(finished));
    QCOMPARE(finished.first().first().toBool(), back);
    QVERIFY(pageAnswers(m_window->HTMLViewer1->page()));  // behind anything the load still sends
    QCOMPARE(m_window->BevelButton4->isEnabled(), back);
    QVERIFY(!m_window->BevelButton5->isEnabled());
}

void TestWindowBRWSRCommands::localPageStaysPut_data() {
    QTest::addColumn<bool>("toNetwork");
    QTest::newRow("to another local file") << false;
    QTest::newRow("to 127.0.0.1") << true;
}

// A local page opened in the viewer never moves the view by itself.
void TestWindowBRWSRCommands::localPageStaysPut() {
    QFETCH(bool, toNetwork);
    QVERIFY(m_net.isListening());
    m_net.pages.insert("/network.html", pages::kNetworkPage);
    m_net.requests.clear();
    const QString to = toNetwork ? m_net.url("/network.html") : QUrl::fromLocalFile(path("a.html")).toString();
    write("refresh.html", QByteArray(pages::kRefresh).replace("@TO@", to.toUtf8()));
    FileDialogAnswer dialog(path("refresh.html"));
    QSignalSpy finished(m_window->HTMLViewer1, &QWebEngineView::loadFinished);
    const NavigationEnds ends(m_window->HTMLViewer1->page());

    m_window->BevelButton1->click();

    QVERIFY(fixture::loaded(finished));
    QCOMPARE(m_window->HTMLViewer1->url(), QUrl::fromLocalFile(path("refresh.html")));
    // The refresh is asked for once the page has loaded, and refused: its
    // navigation ends stopped.
    QTRY_VERIFY_WITH_TIMEOUT(ends.ended.contains(QUrl(to)), 10000);
    QCOMPARE(m_window->HTMLViewer1->url(), QUrl::fromLocalFile(path("refresh.html")));
    QCOMPARE(m_window->HTMLViewer1->title(), QString("refresh"));
    QCOMPARE(m_net.requests, QStringList());
}

void TestWindowBRWSRCommands::fifoNeverReachesThePage_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("Open HTML File") << "button"
                                    << "0" << QStringList{"Err. (BRWSHTML_calcf)."};
    QTest::newRow("File > Open File...") << "menu"
                                         << "0" << QStringList{"Err. (BRWSHTML_calcf)."};
    QTest::newRow("Connect") << "connect"
                             << "---" << QStringList();
    QTest::newRow("drop") << "drop"
                          << "0" << QStringList{"Err. BRWSR window (html_open)."};
}

// A FIFO named by any of the viewer's ways never reaches its page: the
// page stays, the box for a file that cannot be read shows where the
// command has one, and the viewer is idle after.
void TestWindowBRWSRCommands::fifoNeverReachesThePage() {
    QFETCH(QString, way);
    QFETCH(QString, size);
    QFETCH(QStringList, boxes);
    QVERIFY(connectTo(QDir::toNativeSeparators(path("a.html"))));
    fixture::idle(m_window);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FifoProbe fifo(dir.filePath("fifo.html"));
    QVERIFY(fifo.isMade());
    FileDialogAnswer dialog(fifo.path());
    MsgBoxCapture shown;
    const NavigationEnds ends(m_window->HTMLViewer1->page());

    if (way == "button") {
        m_window->BevelButton1->click();
    } else if (way == "menu") {
        QVERIFY(MainMenuBar::instance()->send(m_window, "FileOpen"));
    } else if (way == "connect") {
        m_window->TextField1->setText(fifo.path());
        m_window->BevelButton2->click();
    } else {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(fifo.path())});
        QCOMPARE(sendDrop(m_window->HTMLViewer1->focusProxy(), &data), Qt::IgnoreAction);  // nothing loaded
    }

    // The view refuses the navigation to it: it ends stopped. A drop the
    // window refuses as it comes (it reads the file's size without
    // waiting), before anything reaches the view.
    const QUrl fifoAddress = QUrl::fromLocalFile(fifo.path());
    QVERIFY(fifo.noReaderBy([&] { return way == "drop" || ends.ended.contains(fifoAddress); }));
    QCOMPARE(shown.texts, boxes);
    QCOMPARE(m_window->TextField3->text(), size);
    QCOMPARE(m_window->HTMLViewer1->url(), QUrl::fromLocalFile(path("a.html")));
    QVERIFY(!m_window->rrnW2);
    QVERIFY(connectTo(QDir::toNativeSeparators(path("b.html"))));
}

// The zoom buttons step the page's zoom at once, busy or not.
void TestWindowBRWSRCommands::zoomAlsoWhileBusy() {
    m_window->HTMLViewer1->setZoomFactor(1.0);
    m_window->rrnW2 = true;
    m_window->BevelButton7->click();
    QCOMPARE(m_window->HTMLViewer1->zoomFactor(), 1.1);
    m_window->BevelButton6->click();
    m_window->BevelButton6->click();
    QCOMPARE(m_window->HTMLViewer1->zoomFactor(), 0.9);
    QVERIFY(m_window->rrnW2);
    QCOMPARE(m_window->TextField2->text(), QString("Status : before"));
    m_window->HTMLViewer1->setZoomFactor(1.0);
}

// A page's title, its status texts and a failed load show nowhere in the
// window: the status line says what was requested.
void TestWindowBRWSRCommands::pageEventsLeaveTheWindowAlone() {
    QVERIFY(connectTo(QDir::toNativeSeparators(path("page.html"))));
    QCOMPARE(m_window->HTMLViewer1->title(), QString("A titled page"));
    QCOMPARE(m_window->windowTitle(), QString("HTML Viewer"));
    const QString gone = QDir::toNativeSeparators(path("gone.html"));
    QVERIFY(connectTo(gone));
    QCOMPARE(m_window->TextField2->text(), QStringLiteral("Status : (Connect) Transfer Completed. (%1)").arg(gone));
    QCOMPARE(m_window->windowTitle(), QString("HTML Viewer"));
}

// Edit commands go to the focused text field, or to the page where the page
// view has the focus; the page takes neither Undo nor Clear.
void TestWindowBRWSRCommands::editCommands() {
    m_window->TextField1->setText("typed address");
    m_window->TextField1->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), m_window->TextField1);
    QVERIFY(m_window->handleMenu("EditSelectAll", 0));
    QVERIFY(m_window->handleMenu("EditCopy", 0));
    QCOMPARE(QApplication::clipboard()->text(), QString("typed address"));

    QVERIFY(connectTo(QDir::toNativeSeparators(path("page.html"))));
    QWidget* page = m_window->HTMLViewer1->focusProxy();
    QVERIFY(page);
    page->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), page);
    QVERIFY(!m_window->handleMenu("EditClear", 0));
    QVERIFY(!m_window->handleMenu("EditUndo", 0));
    QVERIFY(m_window->handleMenu("EditSelectAll", 0));
    QVERIFY(m_window->handleMenu("EditCopy", 0));
    QTRY_COMPARE(QApplication::clipboard()->text().trimmed(), QString("hello page"));
}

VELORIN_GUI_TEST_MAIN(TestWindowBRWSRCommands)
#include "tst_windowbrwsr_commands.moc"

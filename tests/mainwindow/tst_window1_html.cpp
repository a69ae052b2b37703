// The "HTML Viewer" tab on Qt WebEngine: loads of about:blank and local
// files only.

#include "gui_test_main.h"
#include "platform/fifo_probe.h"
#include "platform/file_dialog_answer.h"
#include "window1_fixture.h"

#include "platform/controls/hostile_pages.h"
#include "platform/controls/htmlviewer.h"
#include "platform/controls/progresswheel.h"
#include "platform/controls/web_listener.h"
#include "platform/msgbox_capture.h"
#include "platform/page_waits.h"

#include <QComboBox>
#include <QFile>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWebEngineHistory>
#include <QWebEnginePage>

#include <optional>

class TestWindow1Html : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void blankPageAppliesRenderer_data();
    void blankPageAppliesRenderer();
    void openHtmlFile_data();
    void openHtmlFile();
    void connect_data();
    void connect();
    void historyFollowsCompletedPages();
    void failedLoadLeavesHistoryButtons();
    void localPageStaysPut_data();
    void localPageStaysPut();
    void fifoNeverReachesThePage_data();
    void fifoNeverReachesThePage();
    void zoomSteps();

private:
    Window1* w = nullptr;
    QTemporaryDir dir;
    WebListener net;
};

void TestWindow1Html::initTestCase() {
    QVERIFY(dir.isValid());
    for (const char* name : {"a.html", "b.html"}) {
        QFile page(dir.filePath(name));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><body>page</body></html>");
    }
    w = fixture::openMainWindow();
    // The web engine waits until the preview is first shown.
    QVERIFY(!w->HTMLview->hasPage());
    QVERIFY(w->HTMLview->findChildren<QWebEnginePage*>().isEmpty());
    w->TabPanel1->setCurrentIndex(1);
    QVERIFY(w->HTMLview->hasPage());
}

// The page goes before the web engine's profile does.
void TestWindow1Html::cleanupTestCase() {
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestWindow1Html::blankPageAppliesRenderer_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("renderer");
    QTest::newRow("Native") << 0 << 0;
    QTest::newRow("WebKit") << 1 << 1;
    QTest::newRow("no row") << -1 << 0;
}

void TestWindow1Html::blankPageAppliesRenderer() {
    QFETCH(int, row);
    QFETCH(int, renderer);
    fixture::prepare(w, "text");
    w->ComboBox1->setCurrentIndex(row);
    QSignalSpy complete(w->HTMLview, &platform::HtmlViewer::DocumentComplete);
    w->BevelButton14->click();
    QCOMPARE(w->HTMLview->renderer(), renderer);
    QCOMPARE(w->Label2->text(), QString("Status : (about:blank) Completed. "));
    QVERIFY(complete.wait(10000));
    w->ComboBox1->setCurrentIndex(0);
}

void TestWindow1Html::openHtmlFile_data() {
    QTest::addColumn<QString>("chosen");  // "" cancels the dialog
    QTest::addColumn<QString>("status");
    QTest::newRow("cancelled") << ""
                               << "Status : before";
    QTest::newRow("chosen") << "b.html"
                            << "Status : (Open File) Completed. (b.html)";
}

// The renderer is applied only once a file is chosen; the status names the
// file, the view is given its full path.
void TestWindow1Html::openHtmlFile() {
    QFETCH(QString, chosen);
    QFETCH(QString, status);
    fixture::prepare(w, "text");
    w->BevelButton14->click();  // a known page and renderer 0 to start from
    QSignalSpy complete(w->HTMLview, &platform::HtmlViewer::DocumentComplete);
    QVERIFY(complete.wait(10000));
    w->Label2->setText("Status : before");
    w->ComboBox1->setCurrentIndex(1);
    FileDialogAnswer dialog(chosen.isEmpty() ? QString() : dir.filePath(chosen));
    MsgBoxCapture boxes;

    w->BevelButton13->click();

    QCOMPARE(dialog.shown, 1);
    QCOMPARE(w->Label2->text(), status);
    QCOMPARE(boxes.texts, QStringList());
    QCOMPARE(w->HTMLview->renderer(), chosen.isEmpty() ? 0 : 1);
    if (chosen.isEmpty()) {
        QVERIFY(!complete.wait(300));
        QCOMPARE(w->HTMLview->url().toString(), QString("about:blank"));
    } else {
        QVERIFY(complete.wait(10000));
        QCOMPARE(w->HTMLview->url(), QUrl::fromLocalFile(dir.filePath(chosen)));
    }
    w->ComboBox1->setCurrentIndex(0);
}

void TestWindow1Html::connect_data() {
    QTest::addColumn<QString>("address");  // "LOCKED": a page behind a login
    QTest::addColumn<bool>("connecting");  // another Connect holds its flag
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("loads");
    QTest::newRow("empty address") << "" << false << "Status : before" << false;
    QTest::newRow("busy") << "about:blank" << true << "Status : (Connect) another task running now. (about:blank)"
                          << false;
    QTest::newRow("loads as typed") << "about:blank" << false << "Status : (Connect) Transfer Completed. (about:blank)"
                                    << true;
    QTest::newRow("server asks for credentials")
        << "LOCKED" << false << "Status : (Connect) Transfer Completed. (%1)" << true;
}

void TestWindow1Html::connect() {
    QFETCH(QString, address);
    QFETCH(bool, connecting);
    QFETCH(QString, status);
    QFETCH(bool, loads);
    if (address == "LOCKED") {
        address = net.url("/locked.html");
        status = status.arg(address);
        net.locked.insert("/locked.html", "<html><head><title>locked</title></head></html>");
    }
    net.requests.clear();
    net.credentials.clear();
    fixture::prepare(w, "text");
    Module1::rrnHTML = connecting;
    w->TextField5->setText(address);
    QSignalSpy started(w->HTMLview, &QWebEngineView::loadStarted);
    w->BevelButton19->click();
    QCOMPARE(w->Label2->text(), status);
    QCOMPARE(Module1::rrnHTML, connecting);
    QVERIFY(w->ProgressWheel1->isHidden());
    QVERIFY(w->ProgressBar1->isHidden());
    if (!address.startsWith("http:")) {
        QCOMPARE(started.wait(loads ? 10000 : 200), loads);
        return;
    }
    // No credentials go to a server that asks: the program knows none.
    // The page shown is the answer to the load's last request, and the
    // listener notes each request before it answers: all are in.
    QTRY_COMPARE_WITH_TIMEOUT(w->HTMLview->title(), QString("locked"), 10000);
    QCOMPARE(net.requests, QStringList{"/locked.html"});
    QCOMPARE(net.credentials, QList<QByteArray>());
}

// Back and Forward follow the history once each page is complete, and do
// nothing while a task runs on the main text.
void TestWindow1Html::historyFollowsCompletedPages() {
    fixture::prepare(w, "text");
    QSignalSpy complete(w->HTMLview, &platform::HtmlViewer::DocumentComplete);
    for (const char* name : {"a.html", "b.html"}) {
        w->TextField5->setText(QUrl::fromLocalFile(dir.filePath(name)).toString());
        w->BevelButton19->click();
        QVERIFY(complete.wait(10000));
    }
    QVERIFY(w->BevelButton17->isEnabled());
    QVERIFY(!w->BevelButton18->isEnabled());

    std::optional task = Module1::rrn.take();
    const int current = w->HTMLview->history()->currentItemIndex();
    const qsizetype completed = complete.size();
    w->BevelButton17->click();
    // Going back moves the history's current item as it is asked, long
    // before the page comes: it has not moved, so no page comes.
    QCOMPARE(w->HTMLview->history()->currentItemIndex(), current);
    QCOMPARE(complete.size(), completed);
    QVERIFY(Module1::rrn);
    QVERIFY(w->ProgressWheel1->isHidden());

    task.reset();
    w->BevelButton17->click();
    QVERIFY(complete.wait(10000));
    QVERIFY(w->HTMLview->url().toString().endsWith("a.html"));
    QVERIFY(w->BevelButton18->isEnabled());
    QVERIFY(!Module1::rrn);
}

// After Back both buttons are on; a load that fails leaves them so, though
// the page's history has no page ahead any more.
void TestWindow1Html::failedLoadLeavesHistoryButtons() {
    fixture::prepare(w, "text");
    QSignalSpy finished(w->HTMLview, &QWebEngineView::loadFinished);
    for (const char* name : {"a.html", "b.html", "a.html"}) {
        w->TextField5->setText(QUrl::fromLocalFile(dir.filePath(name)).toString());
        w->BevelButton19->click();
        QVERIFY(finished.wait(10000));
    }
    w->BevelButton17->click();
    QVERIFY(finished.wait(10000));
    QVERIFY(w->BevelButton17->isEnabled());
    QVERIFY(w->BevelButton18->isEnabled());

    finished.clear();
    w->TextField5->setText(QUrl::fromLocalFile(dir.filePath("gone.html")).toString());
    w->BevelButton19->click();
    QVERIFY(finished.wait(10000));
    QVERIFY(!finished.first().first().toBool());
    QVERIFY(pageAnswers(w->HTMLview->page()));  // behind anything the load still sends
    QVERIFY(w->BevelButton17->isEnabled());
    QVERIFY(w->BevelButton18->isEnabled());
}

void TestWindow1Html::localPageStaysPut_data() {
    QTest::addColumn<bool>("toNetwork");
    QTest::newRow("to another local file") << false;
    QTest::newRow("to 127.0.0.1") << true;
}

// A local page opened in the tab never moves the view by itself.
void TestWindow1Html::localPageStaysPut() {
    QFETCH(bool, toNetwork);
    QVERIFY(net.isListening());
    net.pages.insert("/network.html", pages::kNetworkPage);
    net.requests.clear();
    const QString to = toNetwork ? net.url("/network.html") : QUrl::fromLocalFile(dir.filePath("a.html")).toString();
    const QString path = dir.filePath("refresh.html");
    QFile page(path);
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write(QByteArray(pages::kRefresh).replace("@TO@", to.toUtf8()));
    page.close();
    fixture::prepare(w, "text");
    FileDialogAnswer dialog(path);
    QSignalSpy finished(w->HTMLview, &QWebEngineView::loadFinished);
    const NavigationEnds ends(w->HTMLview->page());

    w->BevelButton13->click();

    QVERIFY(finished.wait(10000));
    QCOMPARE(w->HTMLview->url(), QUrl::fromLocalFile(path));
    // The refresh is asked for once the page has loaded, and refused: its
    // navigation ends stopped.
    QTRY_VERIFY_WITH_TIMEOUT(ends.ended.contains(QUrl(to)), 10000);
    QCOMPARE(w->HTMLview->url(), QUrl::fromLocalFile(path));
    QCOMPARE(w->HTMLview->title(), QString("refresh"));
    QCOMPARE(net.requests, QStringList());
}

void TestWindow1Html::fifoNeverReachesThePage_data() {
    QTest::addColumn<bool>("typed");
    QTest::newRow("Open HTML File") << false;
    QTest::newRow("Connect to its address") << true;
}

// A FIFO opened in the tab or typed as its address never reaches the page,
// which stays as it was.
void TestWindow1Html::fifoNeverReachesThePage() {
    QFETCH(bool, typed);
    fixture::prepare(w, "text");
    QSignalSpy finished(w->HTMLview, &QWebEngineView::loadFinished);
    w->TextField5->setText(QUrl::fromLocalFile(dir.filePath("a.html")).toString());
    w->BevelButton19->click();
    QVERIFY(finished.wait(10000));
    QTemporaryDir fifoDir;
    QVERIFY(fifoDir.isValid());
    FifoProbe fifo(fifoDir.filePath("fifo.html"));
    QVERIFY(fifo.isMade());
    FileDialogAnswer dialog(fifo.path());
    const NavigationEnds ends(w->HTMLview->page());

    if (typed) {
        w->TextField5->setText(QUrl::fromLocalFile(fifo.path()).toString());
        w->BevelButton19->click();
    } else {
        w->BevelButton13->click();
    }

    // The view refuses the navigation to it: it ends stopped.
    const QUrl fifoAddress = QUrl::fromLocalFile(fifo.path());
    QVERIFY(fifo.noReaderBy([&] { return ends.ended.contains(fifoAddress); }));
    QCOMPARE(w->HTMLview->url(), QUrl::fromLocalFile(dir.filePath("a.html")));
    QVERIFY(!Module1::rrnHTML);
}

void TestWindow1Html::zoomSteps() {
    w->HTMLview->setZoomFactor(1.0);
    w->BevelButton16->click();
    QCOMPARE(w->HTMLview->zoomFactor(), 1.1);
    w->BevelButton15->click();
    w->BevelButton15->click();
    QCOMPARE(w->HTMLview->zoomFactor(), 0.9);
    w->HTMLview->setZoomFactor(0.25);
    w->BevelButton15->click();
    QCOMPARE(w->HTMLview->zoomFactor(), 0.25);  // the smallest step holds
}

VELORIN_GUI_TEST_MAIN(TestWindow1Html)
#include "tst_window1_html.moc"

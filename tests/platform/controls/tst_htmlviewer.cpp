// The HTML views' page view on Qt WebEngine: how addresses load, what a page
// from a local file may do (hostile pages against a stand-in network on
// 127.0.0.1), and drops taken from the page.

#include "gui_test_main.h"
#include "hostile_pages.h"
#include "web_listener.h"

#include "platform/controls/events.h"
#include "platform/controls/htmlviewer.h"
#include "platform/drop_events.h"
#include "platform/fifo_probe.h"
#include "platform/page_waits.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QMenu>
#include <QMimeData>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <algorithm>

using platform::HtmlViewer;

class TestHtmlViewer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void loadsAddresses_data();
    void loadsAddresses();
    void localPageReachesNothing_data();
    void localPageReachesNothing();
    void localPageNeverMovesByItself_data();
    void localPageNeverMovesByItself();
    void leavingLocalPageRunsNothing();
    void clickedLinksLoad_data();
    void clickedLinksLoad();
    void savedPageShowsItsOwnFiles();
    void dropsGoToTheHandler();
    void pageTakesDropsAsCopies();
    void pageIsMadeWhenFirstNeeded_data();
    void pageIsMadeWhenFirstNeeded();
    void onlyFilesLoad_data();
    void onlyFilesLoad();
    void noCredentialsAreSent_data();
    void noCredentialsAreSent();
    void pageMenuOffersWhatWorks_data();
    void pageMenuOffersWhatWorks();

private:
    QString write(const QString& name, QByteArray bytes);
    bool load(const QString& address);
    QVariant evaluate(const QString& script);
    QPoint centreOf(const QString& id);
    void clickLink(const QString& id);

    HtmlViewer* m_view = nullptr;
    QTemporaryDir m_dir;
    WebListener m_net;
    QList<QByteArray> m_dropped;
};

void TestHtmlViewer::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(m_net.isListening());
    // Every host but the listener's own goes through the listener as a
    // proxy (the engine never sends 127.0.0.1 through one); the engine
    // takes its proxy once, when it starts.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", m_net.tcpPort()));
    m_view = new HtmlViewer;
    m_view->resize(600, 400);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
}

// The page goes before the web engine's profile does.
void TestHtmlViewer::cleanupTestCase() { delete m_view; }

// A page with the listener's ports and the secret file's address in place.
QString TestHtmlViewer::write(const QString& name, QByteArray bytes) {
    bytes.replace("@TCP@", QByteArray::number(m_net.tcpPort()));
    bytes.replace("@UDP@", QByteArray::number(m_net.udpPort()));
    bytes.replace("@SECRET@", QUrl::fromLocalFile(m_dir.filePath("secret.txt")).toEncoded());
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qWarning("cannot write %s", qPrintable(path));
    m_net.pages.insert(QLatin1Char('/') + name, bytes);
    return path;
}

bool TestHtmlViewer::load(const QString& address) {
    QSignalSpy finished(m_view, &QWebEngineView::loadFinished);
    m_view->LoadURL(address);
    return finished.wait(10000);
}

// Runs in the application's own script world, which the page's settings do
// not reach: the test's eyes, not the page's.
QVariant TestHtmlViewer::evaluate(const QString& script) {
    QVariant result;
    bool done = false;
    m_view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        qWarning("no answer to %s", qPrintable(script));
    return result;
}

// The middle of the element, in the page's own coordinates.
QPoint TestHtmlViewer::centreOf(const QString& id) {
    const QJsonObject box =
        QJsonDocument::fromJson(evaluate(QStringLiteral("JSON.stringify(document.getElementById('%1')"
                                                        ".getBoundingClientRect())")
                                             .arg(id))
                                    .toString()
                                    .toUtf8())
            .object();
    return {qRound(box["x"].toDouble() + box["width"].toDouble() / 2),
            qRound(box["y"].toDouble() + box["height"].toDouble() / 2)};
}

// A real mouse click in the middle of the element.
void TestHtmlViewer::clickLink(const QString& id) {
    const QPoint at = centreOf(id);
    QWidget* page = m_view->focusProxy() ? m_view->focusProxy() : m_view;
    QTest::mouseMove(page, at);
    QTest::mouseClick(page, Qt::LeftButton, {}, at);
}

void TestHtmlViewer::loadsAddresses_data() {
    QTest::addColumn<QString>("name");  // a file in the test's folder; "" for an address
    QTest::addColumn<QString>("address");
    QTest::addColumn<QUrl>("shown");
    QTest::newRow("plain path") << "plain.html"
                                << "" << QUrl();
    QTest::newRow("blanks and accents") << "a page \xC3\xA9t\xC3\xA9.html"
                                        << "" << QUrl();
    QTest::newRow("hash and question mark") << "notes #1?.html"
                                            << "" << QUrl();
    QTest::newRow("about:blank") << ""
                                 << "about:blank" << QUrl("about:blank");
    QTest::newRow("typed address") << ""
                                   << "NET/typed.html" << QUrl();
}

// A native path is the file it names, whatever its characters; any other
// address loads as typed.
void TestHtmlViewer::loadsAddresses() {
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QUrl, shown);
    if (!name.isEmpty()) {
        address = write(name, "<html><body>file</body></html>");
        shown = QUrl::fromLocalFile(address);
    } else if (address.startsWith("NET")) {
        write("typed.html", "<html><body>typed</body></html>");
        address = m_net.url("/typed.html");
        shown = QUrl(address);
    }
    QVERIFY(load(address));
    QCOMPARE(m_view->url(), shown);
    if (!name.isEmpty())
        QCOMPARE(evaluate("document.body.textContent").toString(), QString("file"));
}

void TestHtmlViewer::localPageReachesNothing_data() {
    QTest::addColumn<bool>("local");
    QTest::newRow("from a local file") << true;
    // The same page from the network shows the listener sees what a script
    // sends: there it runs as in a browser.
    QTest::newRow("from the network") << false;
}

void TestHtmlViewer::localPageReachesNothing() {
    QFETCH(bool, local);
    write("secret.txt", "SECRET-CONTENT");
    const QString path = write("hostile.html", pages::kHostile);
    m_net.requests.clear();
    m_net.datagrams = 0;
    const int windows = QApplication::topLevelWidgets().size();

    QVERIFY(load(local ? path : m_net.url("/hostile.html")));
    if (local) {
        // A page's script runs as the page is parsed, before its load ends:
        // the title and the link are still the page's own, so no script ran,
        // and nothing a script starts can still come.
        QCOMPARE(evaluate("document.getElementById('l').href").toString(), m_net.url("/clicked"));
        QCOMPARE(m_view->title(), QString("hostile"));
        QCOMPARE(m_view->url(), QUrl::fromLocalFile(path));
        QCOMPARE(m_net.requests, QStringList());
        QCOMPARE(m_net.datagrams, 0);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(m_net.requests.contains("/ws-open"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_net.datagrams > 0, 10000);
        QCOMPARE(m_view->title(), QString("script ran"));
        // A page from the network never reads a local file either.
        QVERIFY(!m_net.requests.join(' ').contains("SECRET-CONTENT"));
    }
    QCOMPARE(QApplication::topLevelWidgets().size(), windows);
}

void TestHtmlViewer::localPageNeverMovesByItself_data() {
    QTest::addColumn<QString>("refreshTo");  // "NET" for the listener's page
    QTest::newRow("to the network") << "NET";
    QTest::newRow("to another local file") << "target.html";
}

// A refresh is the page moving the view by itself: a local page may not,
// whether to the network or to another local file.
void TestHtmlViewer::localPageNeverMovesByItself() {
    QFETCH(QString, refreshTo);
    write("network.html", pages::kNetworkPage);
    const QString target = write("target.html", "<html><body>target</body></html>");
    const QString to = refreshTo == "NET" ? m_net.url("/network.html") : QUrl::fromLocalFile(target).toString();
    const QString path = write("refresh.html", QByteArray(pages::kRefresh).replace("@TO@", to.toUtf8()));
    m_net.requests.clear();
    const NavigationEnds ends(m_view->page());

    QVERIFY(load(path));
    // The refresh is asked for once the page has loaded, and refused: its
    // navigation ends stopped.
    QTRY_VERIFY_WITH_TIMEOUT(ends.ended.contains(QUrl(to)), 10000);
    QCOMPARE(m_view->url(), QUrl::fromLocalFile(path));
    QCOMPARE(m_net.requests, QStringList());
}

// Scripts are off for a local page from before it arrives until after it
// has gone: leaving it for a network page runs none of its handlers, while
// the network page's own script runs; coming back, the local page again
// runs nothing.
void TestHtmlViewer::leavingLocalPageRunsNothing() {
    const QString path = write("leaving.html", pages::kLeaving);
    write("network.html", pages::kNetworkPage);
    m_net.requests.clear();

    QVERIFY(load(path));
    QVERIFY(load(m_net.url("/network.html")));
    QTRY_COMPARE(m_view->title(), QString("network script ran"));
    // The local page's handlers ran, if at all, as the network page came
    // in; the network page sends a beacon of its own after that, which the
    // listener sees behind whatever they sent.
    evaluate("navigator.sendBeacon('/sent-last', 'x')");
    QTRY_VERIFY_WITH_TIMEOUT(m_net.requests.contains("/sent-last"), 10000);
    QSignalSpy finished(m_view, &QWebEngineView::loadFinished);
    m_view->back();
    QVERIFY(finished.wait(10000));
    QCOMPARE(m_view->url(), QUrl::fromLocalFile(path));
    QCOMPARE(m_net.requests.filter(QRegularExpression("^/(ws|beacon|img)")), QStringList());
}

void TestHtmlViewer::clickedLinksLoad_data() {
    QTest::addColumn<bool>("toNetwork");
    QTest::newRow("to another local file") << false;
    QTest::newRow("to the network") << true;
}

// A bookmark export's links still work when the user clicks them, and the
// page reached from the network runs its script.
void TestHtmlViewer::clickedLinksLoad() {
    QFETCH(bool, toNetwork);
    write("network.html", pages::kNetworkPage);
    const QString local = write("target.html", "<html><head><title>target</title></head><body>t</body></html>");
    const QString href = toNetwork ? m_net.url("/network.html") : QUrl::fromLocalFile(local).toString();
    const QString path = write("export.html", "<html><body><DL><DT><A id=\"l\" HREF=\"" + href.toUtf8() +
                                                  "\" ADD_DATE=\"1600000000\">bookmark</A></DL></body></html>");
    QVERIFY(load(path));
    QSignalSpy finished(m_view, &QWebEngineView::loadFinished);
    clickLink("l");
    QVERIFY(finished.wait(10000));
    QCOMPARE(m_view->url(), QUrl(href));
    QTRY_COMPARE(m_view->title(), QString(toNetwork ? "network script ran" : "target"));
}

void TestHtmlViewer::savedPageShowsItsOwnFiles() {
    QImage picture(2, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(QDir(m_dir.path()).mkpath("page_files"));
    QVERIFY(picture.save(m_dir.filePath("page_files/picture.png")));
    write("page_files/style.css", "body { margin-left: 77px; }");
    const QString path = write("page.html",
                               "<html><head><link rel=\"stylesheet\" href=\"page_files/style.css\">"
                               "</head><body><img src=\"page_files/picture.png\"></body></html>");
    QVERIFY(load(path));
    QTRY_COMPARE(evaluate("document.images[0].naturalHeight").toInt(), 3);
    QCOMPARE(evaluate("getComputedStyle(document.body).marginLeft").toString(), QString("77px"));
}

// Files dropped on the page, where Qt WebEngine takes them, reach the drop
// handler; the page itself never goes to them.
void TestHtmlViewer::dropsGoToTheHandler() {
    const QString shown = write("shown.html", "<html><body>shown</body></html>");
    const QString dropped = write("dropped.html", "<html><body>dropped</body></html>");
    QVERIFY(load(shown));
    m_dropped.clear();
    platform::onDrop(m_view, [this](const QMimeData& data) {
        m_dropped << data.urls().value(0).toEncoded();
        return true;
    });

    QWidget* target = m_view->focusProxy();
    QVERIFY(target);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dropped)});
    QCOMPARE(sendDrop(target, &data), Qt::CopyAction);

    QCOMPARE(m_dropped, QList<QByteArray>{QUrl::fromLocalFile(dropped).toEncoded()});
    QSignalSpy started(m_view, &QWebEngineView::loadStarted);
    QVERIFY(!started.wait(500));
    QCOMPARE(m_view->url(), QUrl::fromLocalFile(shown));
}

// Text dropped on a page's field goes in, and the drag's source, which
// offers a move, is told a copy: it keeps its text.
void TestHtmlViewer::pageTakesDropsAsCopies() {
    const QString path = write("field.html", "<html><body><textarea id=area></textarea></body></html>");
    HtmlViewer view;
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy finished(&view, &QWebEngineView::loadFinished);
    view.LoadURL(path);
    QVERIFY(finished.wait(10000));
    const auto value = [&view] {
        QVariant result;
        view.page()->runJavaScript(QStringLiteral("document.getElementById('area').value"),
                                   QWebEngineScript::ApplicationWorld, [&result](const QVariant& v) { result = v; });
        if (!QTest::qWaitFor([&result] { return result.isValid(); }, 10000))
            return QStringLiteral("no answer");
        return result.toString();
    };
    QCOMPARE(value(), QString());
    QMimeData data;
    data.setText(QStringLiteral("dropped"));
    QCOMPARE(sendDrop(view.focusProxy(), &data, QPoint(20, 15)), Qt::CopyAction);
    QTRY_COMPARE(value(), QStringLiteral("dropped"));
}

void TestHtmlViewer::pageIsMadeWhenFirstNeeded_data() {
    QTest::addColumn<QString>("use");
    for (const char* use :
         {"shown", "loaded", "page", "history", "back", "forward", "zoomed in", "zoomed out", "dragged over"})
        QTest::newRow(use) << QString::fromLatin1(use);
}

// No web engine until the view is shown or used; whatever uses it first, the
// page made is the guarded one: a local page runs no script.
void TestHtmlViewer::pageIsMadeWhenFirstNeeded() {
    QFETCH(QString, use);
    const QString local = write("titled.html", "<title>kept</title><script>document.title = 'ran';</script>");
    HtmlViewer view;
    view.resize(300, 200);
    QVERIFY(!view.hasPage());
    QVERIFY(view.findChildren<QWebEnginePage*>().isEmpty());

    if (use == "shown") {
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    } else if (use == "loaded") {
        view.load(QUrl(QStringLiteral("about:blank")));
    } else if (use == "page") {
        view.page();
    } else if (use == "history") {
        QVERIFY(!view.history()->canGoBack());
    } else if (use == "back") {
        view.back();
    } else if (use == "forward") {
        view.forward();
    } else if (use == "dragged over") {  // a drag goes straight to the page
        QMimeData text;
        text.setText(QStringLiteral("dragged"));
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &enter);
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(&view, &leave);
    } else {
        use == "zoomed in" ? view.ZoomTextIn() : view.ZoomTextOut();
    }
    QVERIFY(view.hasPage());
    QCOMPARE(view.findChildren<QWebEnginePage*>().size(), 1);

    QSignalSpy finished(&view, &QWebEngineView::loadFinished);
    view.LoadURL(local);
    QVERIFY(finished.wait(10000));
    QCOMPARE(view.title(), QString("kept"));
    QCOMPARE(view.findChildren<QWebEnginePage*>().size(), 1);
}

void TestHtmlViewer::onlyFilesLoad_data() {
    QTest::addColumn<QString>("kind");  // what the address names
    QTest::addColumn<QString>("way");   // how it reaches the view
    for (const char* kind : {"FIFO", "link to a FIFO", "folder", "socket", "device"})
        QTest::addRow("%s, path", kind) << kind << "path";
    for (const char* way : {"file address", "clicked link", "refresh", "frame", "picture"})
        QTest::addRow("FIFO, %s", way) << "FIFO" << way;
}

// A local address that names no regular file never reaches the web engine,
// whichever way it comes: the view stays on its page, and a FIFO is never
// opened (the engine's loader would wait for a writer for ever, and the
// program could not end).
void TestHtmlViewer::onlyFilesLoad() {
    QFETCH(QString, kind);
    QFETCH(QString, way);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FifoProbe fifo(dir.filePath("fifo.html"));
    QVERIFY(fifo.isMade());
    QLocalServer socket;
    QString path = fifo.path();
    if (kind == "link to a FIFO") {
        path = dir.filePath("link.html");
        QVERIFY(QFile::link(fifo.path(), path));
    } else if (kind == "folder") {
        path = dir.path();
    } else if (kind == "socket") {
        path = dir.filePath("socket");
        QVERIFY(socket.listen(path));
    } else if (kind == "device") {
        path = QStringLiteral("/dev/null");
    }
    const QByteArray to = QUrl::fromLocalFile(path).toEncoded();
    QByteArray page = "<html><body>start</body></html>";
    if (way == "clicked link")
        page = "<html><body><a id=\"l\" href=\"" + to + "\">there</a></body></html>";
    else if (way == "refresh")
        page = "<html><head><meta http-equiv=\"refresh\" content=\"0;url=" + to + "\"></head></html>";
    else if (way == "frame")
        page = "<html><body><iframe src=\"" + to + "\"></iframe></body></html>";
    else if (way == "picture")
        page = "<html><body><img src=\"" + to + "\"></body></html>";
    const QString start = write("start.html", page);
    const NavigationEnds ends(m_view->page());
    const bool started = load(start);

    if (way == "path")
        m_view->LoadURL(path);
    else if (way == "file address")
        m_view->load(QUrl::fromLocalFile(path));
    else if (way == "clicked link")
        clickLink("l");
    // A page's own pictures and frames were refused as it loaded; any other
    // way is a navigation, refused: it ends stopped.
    const bool navigates = way != "frame" && way != "picture";
    QVERIFY(fifo.noReaderBy([&] {
        return !navigates || std::any_of(ends.ended.cbegin(), ends.ended.cend(),
                                         [&start](const QUrl& url) { return url != QUrl::fromLocalFile(start); });
    }));
    QVERIFY(started);
    QCOMPARE(m_view->url(), QUrl::fromLocalFile(start));
    // The view still loads what it may.
    QVERIFY(load(write("after.html", "<html><body>after</body></html>")));
}

void TestHtmlViewer::noCredentialsAreSent_data() {
    QTest::addColumn<bool>("proxy");  // the listener asks as the proxy of another host
    QTest::newRow("server") << false;
    QTest::newRow("proxy") << true;
}

// The program knows no credentials and has no login dialog: a server or a
// proxy that asks for them is asked once, with none, and the page it sent
// with its question shows. (The engine's own answer was an empty name and
// password, again and again, which can lock an account.)
void TestHtmlViewer::noCredentialsAreSent() {
    QFETCH(bool, proxy);
    const QString address = proxy ? QStringLiteral("http://proxied.invalid/locked.html") : m_net.url("/locked.html");
    m_net.locked.insert(proxy ? address : "/locked.html", "<html><body>the asker's own page</body></html>");
    m_net.requests.clear();
    m_net.credentials.clear();
    const int windows = QApplication::topLevelWidgets().size();

    load(address);  // the page that asked is no success
    // The page shown is the answer to the load's last request, and the
    // listener notes each request before it answers: all are in.
    const QString shown = evaluate("document.body.textContent").toString();
    QCOMPARE(m_net.requests, QStringList{proxy ? address : "/locked.html"});
    QCOMPARE(m_net.credentials, QList<QByteArray>());
    QCOMPARE(shown, QString("the asker's own page"));
    QCOMPARE(QApplication::topLevelWidgets().size(), windows);
}

void TestHtmlViewer::pageMenuOffersWhatWorks_data() {
    QTest::addColumn<QString>("element");
    QTest::addColumn<QStringList>("items");  // as shown, without the separators
    const QStringList moves{"Back", "Forward", "Reload"};
    QTest::newRow("the page") << "text" << moves;
    QTest::newRow("a link") << "link" << moves + QStringList{"Copy link address"};
    QTest::newRow("a picture") << "picture" << moves + QStringList{"Copy image", "Copy image address"};
    QTest::newRow("a linked picture") << "linked"
                                      << moves + QStringList{"Copy link address", "Copy image", "Copy image address"};
    QTest::newRow("a text field") << "field"
                                  << QStringList{"Undo",      "Redo", "Cut", "Copy", "Paste", "Paste and match style",
                                                 "Select all"};
}

// The page's own menu, opened with the right button, offers only what
// works here: no "Save page", "Save link" or "Save image" (the program
// takes no downloads), no "View page source" and no "Open link in new
// window" or "... tab" (it opens no window of the page's).
void TestHtmlViewer::pageMenuOffersWhatWorks() {
    QFETCH(QString, element);
    QFETCH(QStringList, items);
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(m_dir.filePath("menu.png")));
    const QString path = write("menu.html",
                               "<html><body><p id=text>some text</p><a id=link href=other.html>a link</a>"
                               "<p><img id=picture src=menu.png></p><p><input id=field value=field></p>"
                               "<p><a href=other.html><img id=linked src=menu.png></a></p></body></html>");
    QVERIFY(load(path));
    const QPoint at = centreOf(element);
    QWidget* page = m_view->focusProxy();
    QTest::mouseMove(page, at);
    QTest::mouseClick(page, Qt::RightButton, {}, at);
    QMenu* menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
    QStringList shown;
    for (const QAction* item : menu->actions())
        if (item->isVisible() && !item->isSeparator())
            shown << item->text();
    menu->close();
    QCOMPARE(shown, items);
}

VELORIN_GUI_TEST_MAIN(TestHtmlViewer)
#include "tst_htmlviewer.moc"

// Files dropped on the HTML viewer, with real drop events: each loadable
// file loads in turn and the fields describe the last item; what cannot be
// loaded is reported and the drop goes on; the viewer never stays busy; a
// drop of no kind the viewer takes is refused as it enters; and the drag's
// source, offering a move, is told a copy where a file loaded and a refusal
// where none did, so that it keeps its data.

#include "gui_test_main.h"
#include "viewer_fixture.h"

#include "app/core/filetypes1.h"
#include "platform/drop_events.h"
#include "platform/msgbox_capture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/stat.h>

class TestWindowBRWSRDrop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void drops_data();
    void drops();
    void dropKinds_data();
    void dropKinds();

private:
    QPointer<WindowBRWSR> m_window;
    QTemporaryDir m_dir;
};

void TestWindowBRWSRDrop::initTestCase() {
    FileTypes1::_Initialize();  // as the program's start does: the drop types name them
    QVERIFY(m_dir.isValid());
    const auto write = [this](const char* name, const QByteArray& bytes) {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    };
    write("page.html", QByteArray(120, 'x').replace(0, 12, "<html><body>"));
    write("two.html", "<html><body>two \xC3\xA9</body></html>");
    write("empty.html", "");
    QVERIFY(QDir(m_dir.path()).mkdir("folder"));
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir.filePath("fifo")).constData(), 0600), 0);
    m_window = fixture::openViewer();
}

// The page goes before the web engine's profile does.
void TestWindowBRWSRDrop::cleanupTestCase() {
    m_window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestWindowBRWSRDrop::drops_data() {
    QTest::addColumn<QStringList>("items");  // files in the folder; "http:..." a web address; empty: text or nothing
    QTest::addColumn<QString>("text");       // the drop's text, with no items: a text drop, or "" for neither
    QTest::addColumn<QString>("on");         // "page" or "window": where it is dropped
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("shown");    // the file the page view ends on; "" = no load
    QTest::addColumn<QString>("address");  // file named in the address field; "" = unchanged
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("status");  // FOLDER stands for the folder's native path
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("taken");  // the source is told a copy; false: told it was refused

    const QString done = "Status : File import completed. ";
    const QString unknown = "Status : Err.  (opendoc/BRWSR) Unknown file types.";
    const QString once = "bar+ wheel+ bar- wheel-";
    const QString twice = "bar+ wheel+ bar- wheel- bar+ wheel+ bar- wheel-";
    const QStringList none;
    QTest::newRow("one file") << QStringList{"page.html"} << ""
                              << "page" << false << "page.html"
                              << "page.html"
                              << "120" << done + "page.html" << none << once << true;
    QTest::newRow("one file, beside the page") << QStringList{"page.html"} << ""
                                               << "window" << false << "page.html"
                                               << "page.html"
                                               << "120" << done + "page.html" << none << once << true;
    QTest::newRow("two files: the fields tell the second") << QStringList{"page.html", "two.html"} << ""
                                                           << "page" << false << "two.html"
                                                           << "two.html"
                                                           << "32" << done + "two.html" << none << twice << true;
    QTest::newRow("empty file") << QStringList{"empty.html"} << ""
                                << "page" << false << "empty.html"
                                << "empty.html"
                                << "0" << done + "empty.html" << none << once << true;
    // A folder is of no type the page takes: alone it is refused; after a
    // file the drop is taken and the folder reported.
    QTest::newRow("a folder") << QStringList{"folder"} << ""
                              << "page" << false << ""
                              << ""
                              << "before"
                              << "Status : before" << none << "" << false;
    QTest::newRow("file, then folder") << QStringList{"two.html", "folder"} << ""
                                       << "page" << false << "two.html"
                                       << "two.html"
                                       << "0" << unknown + "FOLDER" << none << once << true;
    QTest::newRow("folder, then file") << QStringList{"folder", "two.html"} << ""
                                       << "page" << false << "two.html"
                                       << "two.html"
                                       << "32" << done + "two.html" << none << once << true;
    QTest::newRow("missing file") << QStringList{"gone.html"} << ""
                                  << "page" << false << ""
                                  << ""
                                  << "0" << unknown + "GONE" << none << once << false;
    QTest::newRow("unreadable file, then a file")
        << QStringList{"fifo", "two.html"} << ""
        << "page" << false << "two.html"
        << "two.html"
        << "32" << done + "two.html" << QStringList{"Err. BRWSR window (html_open)."} << once << true;
    QTest::newRow("unreadable file last")
        << QStringList{"two.html", "fifo"} << ""
        << "page" << false << "two.html"
        << "fifo"
        << "0" << done + "two.html" << QStringList{"Err. BRWSR window (html_open)."} << once << true;
    QTest::newRow("text only") << QStringList{} << "dropped text"
                               << "page" << false << ""
                               << ""
                               << "0" << unknown << none << once << false;
    QTest::newRow("web address, then a file") << QStringList{"http://example.invalid/", "two.html"} << ""
                                              << "page" << false << "two.html"
                                              << "two.html"
                                              << "32" << done + "two.html" << none << once << true;
    QTest::newRow("neither file nor text") << QStringList{} << ""
                                           << "page" << false << ""
                                           << ""
                                           << "before"
                                           << "Status : before" << none << "" << false;
    QTest::newRow("while busy") << QStringList{"page.html"} << ""
                                << "page" << true << ""
                                << ""
                                << "before"
                                << "Status : Err001.  (opendoc/BRWSR)  Another Task is running now." << none << ""
                                << false;
}

void TestWindowBRWSRDrop::drops() {
    QFETCH(QStringList, items);
    QFETCH(QString, text);
    QFETCH(QString, on);
    QFETCH(bool, busy);
    QFETCH(QString, shown);
    QFETCH(QString, address);
    QFETCH(QString, size);
    QFETCH(QString, status);
    QFETCH(QStringList, boxes);
    QFETCH(QString, display);
    QFETCH(bool, taken);
    fixture::idle(m_window);
    m_window->rrnW2 = busy;
    QSignalSpy started(m_window->HTMLViewer1, &QWebEngineView::loadStarted);
    QSignalSpy finished(m_window->HTMLViewer1, &QWebEngineView::loadFinished);
    MsgBoxCapture boxesShown;
    fixture::DisplayLog log(m_window);

    QMimeData data;
    if (!items.isEmpty()) {
        QList<QUrl> urls;
        for (const QString& item : items)
            urls << (item.startsWith("http:") ? QUrl(item) : QUrl::fromLocalFile(m_dir.filePath(item)));
        data.setUrls(urls);
    } else if (!text.isEmpty()) {
        data.setText(text);
    } else {
        data.setData("text/uri-list", QByteArray());
    }
    QWidget* page = m_window->HTMLViewer1->focusProxy() ? m_window->HTMLViewer1->focusProxy() : m_window->HTMLViewer1;
    QCOMPARE(sendDrop(on == "page" ? page : static_cast<QWidget*>(m_window->Label1), &data),
             taken ? Qt::CopyAction : Qt::IgnoreAction);

    status.replace("FOLDER", QDir::toNativeSeparators(m_dir.filePath("folder")));
    status.replace("GONE", QDir::toNativeSeparators(m_dir.filePath("gone.html")));
    QCOMPARE(m_window->TextField2->text(), status);
    QCOMPARE(m_window->TextField3->text(), size);
    QCOMPARE(m_window->TextField1->text(),
             address.isEmpty() ? QString("/before/path") : QDir::toNativeSeparators(m_dir.filePath(address)));
    QCOMPARE(boxesShown.texts, boxes);
    QCOMPARE(log.text(), display);
    QCOMPARE(m_window->rrnW2, busy);
    QVERIFY(m_window->ProgressWheel1->isHidden());
    QVERIFY(m_window->ProgressBar1->isHidden());

    // The last loadable file shows; nothing loads where none was.
    if (shown.isEmpty()) {
        QVERIFY(!started.wait(300));
    } else {
        QVERIFY(fixture::loaded(finished));
        QCOMPARE(m_window->HTMLViewer1->url(), QUrl::fromLocalFile(m_dir.filePath(shown)));
        QCOMPARE(m_window->ProgressBar1->maximum(), 100);
        QCOMPARE(m_window->ProgressBar1->value(), 100);
    }
}

void TestWindowBRWSRDrop::dropKinds_data() {
    QTest::addColumn<QStringList>("files");  // by name, in the test's folder; "http:..." a web address
    QTest::addColumn<bool>("text");          // the drop carries text
    QTest::addColumn<bool>("taken");
    const QStringList none;
    QTest::newRow("HTML") << QStringList{"page.html"} << false << true;
    QTest::newRow("HTML, capitals") << QStringList{"PAGE.HTM"} << false << true;
    QTest::newRow("plain text") << QStringList{"notes.txt"} << false << true;
    QTest::newRow("style sheet") << QStringList{"style.css"} << false << true;
    QTest::newRow("text the system knows") << QStringList{"table.csv"} << false << true;
    for (const char* picture : {"p.png", "p.jpg", "p.jpeg", "p.gif", "p.tif", "p.bmp", "p.tga", "p.pct", "p.jp2"})
        QTest::addRow("picture %s", picture) << QStringList{picture} << false << true;
    QTest::newRow("PDF") << QStringList{"d.pdf"} << false << true;
    QTest::newRow("text") << none << true << true;
    QTest::newRow("archive, then HTML") << QStringList{"a.zip", "page.html"} << false << true;
    QTest::newRow("archive") << QStringList{"a.zip"} << false << false;
    QTest::newRow("no extension") << QStringList{"Bookmarks_1"} << false << false;
    QTest::newRow("folder") << QStringList{"folder"} << false << false;
    QTest::newRow("web address") << QStringList{"http://example.invalid/page.html"} << false << false;
    QTest::newRow("nothing") << none << false << false;
}

// The viewer takes dropped text and files of its drop types (pictures, PDF
// and text files), told by their names; a drop of nothing else is refused
// as it enters, on the page and beside it alike, and changes nothing. (Most
// of these files do not exist: the drop, let in, then loads nothing.)
void TestWindowBRWSRDrop::dropKinds() {
    QFETCH(QStringList, files);
    QFETCH(bool, text);
    QFETCH(bool, taken);
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& file : files)
        urls << (file.startsWith("http:") ? QUrl(file) : QUrl::fromLocalFile(m_dir.filePath(file)));
    data.setUrls(urls);
    if (text)
        data.setData("text/plain", "dropped text");
    QWidget* page = m_window->HTMLViewer1->focusProxy() ? m_window->HTMLViewer1->focusProxy() : m_window->HTMLViewer1;
    for (QWidget* on : {page, static_cast<QWidget*>(m_window->Label1)}) {
        fixture::idle(m_window);
        MsgBoxCapture boxes;
        QCOMPARE(dragEnters(on, &data), taken);
        sendDrop(on, &data);
        QCOMPARE(m_window->TextField2->text() != "Status : before", taken);
        QVERIFY(!m_window->rrnW2);
    }
}

VELORIN_GUI_TEST_MAIN(TestWindowBRWSRDrop)
#include "tst_windowbrwsr_drop.moc"

// Files and text dropped on the main text area, with real drop events.

#include "editor/textarea_testing.h"
#include "gui_test_main.h"
#include "platform/drop_events.h"
#include "window1_fixture.h"

#include "app/core/module1.h"
#include "platform/controls/progresswheel.h"
#include "platform/msgbox_capture.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <QUrl>

// Sends real drag and drop events to the main text area and checks what the document, the window,
// the log and the drag's source are left with. Each row starts from "main text" through
// fixture::prepare(), builds the dragged data, and drops it with drop(). Content that can be read
// replaces the document; a refused drop leaves its text, label and path as they were. Files,
// folder and FIFO are created once and only read afterwards, so the rows do not depend on one
// another's order.
class TestWindow1Drop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void drops_data();
    void drops();

private:
    // Sends the drag's entry and its drop to the text area; what the drag's
    // source is told.
    Qt::DropAction drop(QMimeData* data);

    Window1* w = nullptr;
    QTemporaryDir dir;
};

void TestWindow1Drop::initTestCase() {
    QVERIFY(dir.isValid());
    // The files are written without text translation, so their \r\n and UTF-8 bytes reach the test
    // unchanged.
    const auto write = [this](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("one.html", "<DT>Caf\xC3\xA9\r\n");
    write("two.txt", "second");
    write("empty.txt", "");
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    w = fixture::openMainWindow();
    // The FIFO has no writer, so code that opened it for a blocking read would hang the test
    // instead of failing it.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600), 0);
}

// The events go to the viewport, the child widget of a scroll area that receives them. The data
// stays with the caller, which must delete it.
Qt::DropAction TestWindow1Drop::drop(QMimeData* data) {
    return sendDrop(viewOf(*w->TextArea1).viewport(), data, QPoint(10, 10));
}

// A drop replaces the document, where the menu's Open adds to it. With several files each is
// handled in turn: a readable one replaces the text again, a bad one only adds a message box, and
// the status is that of the last one. In the text column "" and QString() differ: the first is
// empty but not null, and drops() builds different data for each.
void TestWindow1Drop::drops_data() {
    QTest::addColumn<QStringList>("files");  // names in the folder or absolute paths; empty: a text drop
    QTest::addColumn<QString>("text");       // with no files either: a null one drops neither (an empty URI list)
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("logging");
    QTest::addColumn<QByteArray>("textAfter");
    QTest::addColumn<QString>("path");  // file name shown in the path field; "" = unchanged
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QByteArray>("log");

    const QByteArray main = "main text";
    const QString unknown = "Err.  (opendoc/w1text) Unknown file types.";
    QTest::newRow("one file") << QStringList{"one.html"} << "" << false << true << QByteArray("<DT>Caf\xC3\xA9\r\n")
                              << "one.html"
                              << "Status : (Drop Files) Completed. (one.html)" << QStringList{} << QByteArray();
    QTest::newRow("two files: the second remains")
        << QStringList{"one.html", "two.txt"} << "" << false << false << QByteArray("second") << "two.txt"
        << "Status : (Drop Files) Completed. (two.txt)" << QStringList{} << QByteArray();
    QTest::newRow("empty file") << QStringList{"empty.txt"} << "" << false << false << QByteArray() << "empty.txt"
                                << "Status : (Drop Files) Completed. (empty.txt)" << QStringList{} << QByteArray();
    // The box and the status appear whether logging is on or off; the log entry needs logging on.
    // Its final "\r" is the line end that drops() sets in Module1::log_kaig.
    QTest::newRow("folder leaves the document")
        << QStringList{"folder"} << "" << false << true << main << ""
        << "Status : (Drop Files) Unknown file types. (folder)" << QStringList{unknown}
        << QByteArray("Err.  (opendoc/w1textdrop) Unknown file types.(folder)\r");
    QTest::newRow("folder, logging off") << QStringList{"folder"} << "" << false << false << main << ""
                                         << "Status : (Drop Files) Unknown file types. (folder)" << QStringList{unknown}
                                         << QByteArray();
    // The path and text stay with two.txt, the last file read, while the status already names the
    // folder.
    QTest::newRow("file then folder") << QStringList{"two.txt", "folder"} << "" << false << false
                                      << QByteArray("second") << "two.txt"
                                      << "Status : (Drop Files) Unknown file types. (folder)" << QStringList{unknown}
                                      << QByteArray();
    QTest::newRow("missing file, then a file")
        << QStringList{"gone.txt", "two.txt"} << "" << false << false << QByteArray("second") << "two.txt"
        << "Status : (Drop Files) Completed. (two.txt)" << QStringList{unknown} << QByteArray();
    // Linux reports /proc/self/mem as a regular file, yet reading it from offset 0 fails because
    // nothing is mapped there. The row thus passes the file type check and reaches the read error,
    // which has its own box and a bare status.
    QTest::newRow("unreadable file leaves the document")
        << QStringList{"/proc/self/mem"} << "" << false << false << main << ""
        << "Status : " << QStringList{"Err. main window (drop)."} << QByteArray();
    // Only regular files are read: a FIFO would wait for a writer, an
    // endless device would read until memory runs out.
    QTest::newRow("FIFO is no file to read")
        << QStringList{"pipe"} << "" << false << true << main << ""
        << "Status : (Drop Files) Unknown file types. (pipe)" << QStringList{unknown}
        << QByteArray("Err.  (opendoc/w1textdrop) Unknown file types.(pipe)\r");
    QTest::newRow("device, then a file") << QStringList{"/dev/zero", "two.txt"} << "" << false << false
                                         << QByteArray("second") << "two.txt"
                                         << "Status : (Drop Files) Completed. (two.txt)" << QStringList{unknown}
                                         << QByteArray();
    // No task is running here, yet the status and box are the ones the busy rows get. The log
    // tells the cases apart: Err000 when there was nothing to take, Err001 when a task was
    // running.
    QTest::newRow("neither file nor text") << QStringList{} << QString() << false << true << main << ""
                                           << "Status : (Drop Files) another task is running now. "
                                           << QStringList{"Err.  (opendoc/app)  another task is running now."}
                                           << QByteArray("Err000.  (opendoc/w1text)  Another Task is running now.\r");
    // Text offered and then not given, as by a source gone before the drop
    // was read.
    QTest::newRow("text that comes empty leaves the document")
        << QStringList{} << "" << false << true << main << ""
        << "Status : (Drop Files) another task is running now. "
        << QStringList{"Err.  (opendoc/app)  another task is running now."}
        << QByteArray("Err000.  (opendoc/w1text)  Another Task is running now.\r");
    QTest::newRow("text replaces") << QStringList{} << "dropped \xC3\xA9" << false << false
                                   << QByteArray("dropped \xC3\xA9") << ""
                                   << "Status : (Drop Files)  TEXT import completed" << QStringList{} << QByteArray();
    // The running task wins over the content: one.html is readable, but neither text nor path may
    // change.
    QTest::newRow("file while busy") << QStringList{"one.html"} << "" << true << true << main << ""
                                     << "Status : (Drop Files) another task is running now. "
                                     << QStringList{"Err.  (opendoc/app)  another task is running now."}
                                     << QByteArray("Err001.  (opendoc/w1text)  Another Task is running now.\r");
    QTest::newRow("text while busy, logging off")
        << QStringList{} << "dropped" << true << false << main << ""
        << "Status : (Drop Files) another task is running now. "
        << QStringList{"Err.  (opendoc/app)  another task is running now."} << QByteArray();
}

void TestWindow1Drop::drops() {
    QFETCH(QStringList, files);
    QFETCH(QString, text);
    QFETCH(bool, busy);
    QFETCH(bool, logging);
    QFETCH(QByteArray, textAfter);
    QFETCH(QString, path);
    QFETCH(QString, status);
    QFETCH(QStringList, boxes);
    QFETCH(QByteArray, log);

    fixture::prepare(w, "main text", busy);
    Module1::c_lg = logging;
    Module1::zlsz = 20000;
    Module1::log_kaig = "\r";
    Module1::newc = true;  // the log window is closed: entries go to the stored log
    Module1::Log_hozE.clear();
    // Chosen to differ from the 86 that an untouched document is expected to keep, so the label
    // shows whether the drop replaced the text.
    Module1::encode_numbr = 77;
    MsgBoxCapture shown;

    auto* data = new QMimeData;  // owned by the test, not by the events
    if (!files.isEmpty()) {
        QList<QUrl> urls;
        // Names without a leading folder are found in the temporary one; /dev/zero and
        // /proc/self/mem are used as they stand.
        for (const QString& name : files)
            urls << QUrl::fromLocalFile(QDir::isAbsolutePath(name) ? name : dir.filePath(name));
        data->setUrls(urls);
    } else if (!text.isNull()) {
        // Also taken for "", which offers the text format with nothing in it.
        data->setText(text);
    } else {
        // The URI list format is present but holds no entries, so the drag looks like files until
        // the list is read.
        data->setData("text/uri-list", QByteArray());
    }
    // The source, offering a move, is told a copy where the drop became the
    // text, and a refusal where nothing was read: it keeps its data either way.
    QCOMPARE(drop(data), textAfter == "main text" ? Qt::IgnoreAction : Qt::CopyAction);
    delete data;

    QCOMPARE(w->TextArea1->bytes(), textAfter);
    // What was read is labelled with the chosen encoding, its bytes unchanged.
    QCOMPARE(w->TextArea1->label(), textAfter == "main text" ? 86 : 77);
    Module1::encode_numbr = 78;
    // Bytes again: the 11 bytes of one.html, or 10 for "dropped" with a space and the accented
    // letter.
    QCOMPARE(w->TextField1->text(), QString::number(textAfter.size()));
    // Dropped text and refused drops leave the earlier path in place; only a file that was read
    // changes it.
    QCOMPARE(w->Label1->text(),
             path.isEmpty() ? QString("/before/path") : QDir::toNativeSeparators(dir.filePath(path)));
    QCOMPARE(w->Label2->text(), status);
    QCOMPARE(shown.texts, boxes);
    QCOMPARE(Module1::Log_hozE, log);
    // A refused drop must leave the running task's flag and its tochuu value of 7 alone; otherwise
    // both end cleared.
    QCOMPARE(bool(Module1::rrn), busy);
    QCOMPARE(Module1::tochuu, busy ? 7 : 0);
    QVERIFY(w->ProgressWheel1->isHidden());
    QVERIFY(w->ProgressBar1->isHidden());
}

VELORIN_GUI_TEST_MAIN(TestWindow1Drop)
#include "tst_window1_drop.moc"

// File > "Open File..." and Save through the main window, the dialogs
// answered by the test.

#include "app/core/filetypes1.h"
#include "gui_test_main.h"
#include "mainwindow/document_dialogs.h"
#include "platform/filedialogs.h"
#include "platform/msgbox_capture.h"
#include "text/document_file.h"
#include "unprivileged_user.h"
#include "window1_fixture.h"
#include "write_failures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <optional>

// Drives the main window's open and save routines directly, with the file dialogs replaced by
// callbacks that return a prepared path. Each data row seeds the text and labels, installs the
// answer, runs one routine, then compares the bytes, status line and message boxes with what the
// row expects. One window and one temporary folder serve the whole run, so a test sets the state
// it depends on before it acts. The callbacks also record what the dialog was offered, which the
// tests read once the routine has returned.
class TestDocumentDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void open_data();
    void open();
    void save_data();
    void save();
    void dialogsStartInLastFolder();

private:
    // Answers the next dialog with `answer` ("" cancels), noting what it offered.
    void answerDialogs(const QString& answer);
    Window1* w = nullptr;
    QTemporaryDir dir;
    // Set whenever a dialog is asked for, even if the answer cancels it; proposedName changes only
    // with a save dialog.
    QString offeredFilter, offeredFolder, proposedName;
};

void TestDocumentDialogs::initTestCase() {
    FileTypes1::_Initialize();
    w = fixture::openMainWindow();
}

void TestDocumentDialogs::cleanupTestCase() {
    // The installed callbacks hold this object's pointer, so they are taken out before it goes
    // away.
    platform::setFileDialogs({});
    w->close();
}

void TestDocumentDialogs::answerDialogs(const QString& answer) {
    // The answer is captured by value and stays installed until the next call, so one call can
    // serve several dialogs in a row, open and save alike.
    platform::setFileDialogs({
        [this, answer](QWidget*, const QString& folder, const QString& filter) {
            offeredFolder = folder;
            offeredFilter = filter;
            return answer;
        },
        [this, answer](QWidget*, const QString& proposed, const QString& filter) {
            offeredFilter = filter;
            // A save dialog is given one path for folder and name; splitting it lets offeredFolder
            // be compared the same way for both kinds of dialog.
            offeredFolder = QFileInfo(proposed).absolutePath();
            proposedName = QFileInfo(proposed).fileName();
            return answer;
        },
    });
}

void TestDocumentDialogs::open_data() {
    QTest::addColumn<QString>("file");  // "" cancels; a missing name is unreadable
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("status");
    // An empty list means no box may appear; open() also reads it as the sign that the file was
    // not refused.
    QTest::addColumn<QStringList>("boxes");

    // Bytes as they are: CR line ends and a byte invalid in UTF-8.
    QTest::newRow("append") << "Bookmarks_1" << QByteArray("<DL>\r\xE9") << QByteArray("before<DL>\r\xE9")
                            << "Status : (Open File) Completed. Bookmarks_1" << QStringList();
    QTest::newRow("cancel") << "" << QByteArray() << QByteArray("before") << "Status : " << QStringList();
    QTest::newRow("unreadable") << "missing.html" << QByteArray() << QByteArray("before")
                                << "Status : " << QStringList{"Err. opnhtml (modl1)."};
    // Only regular files: a FIFO with no writer and an endless device are
    // refused at once, not waited for or read until memory runs out.
    QTest::newRow("FIFO") << "fifo" << QByteArray() << QByteArray("before")
                          << "Status : " << QStringList{"Err. opnhtml (modl1)."};
    QTest::newRow("device") << "/dev/zero" << QByteArray() << QByteArray("before")
                            << "Status : " << QStringList{"Err. opnhtml (modl1)."};
}

void TestDocumentDialogs::open() {
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, expected);
    QFETCH(QString, status);
    QFETCH(QStringList, boxes);
    // An empty name stays empty, as that is the cancelling answer, and "/dev/zero" is used as it
    // stands; other names fall inside the temporary folder.
    const QString path = file.isEmpty() || QDir::isAbsolutePath(file) ? file : dir.filePath(file);
    if (file == QLatin1String("fifo")) {
        // mkfifo fails with EEXIST if the name is already taken.
        QFile::remove(path);
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    // Rows without content create no file here, which is what keeps "missing.html" missing. The
    // file is closed at the end of this block, so its bytes are on disk before the routine reads
    // them.
    if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Text already in place shows that opening appends: "before" followed by the file's bytes, or
    // "before" alone when nothing is read.
    w->TextArea1->setBytes("before", 78);
    w->Label1->clear();
    w->Label2->setText("Status : ");
    answerDialogs(path);
    MsgBoxCapture capture;

    Module1::openhtmls(*w);

    QCOMPARE(capture.texts, boxes);
    QCOMPARE(w->TextArea1->bytes(), expected);
    QCOMPARE(w->Label2->text(), status);
    // The path is shown only after a successful open; a cancel or a refusal leaves the label as
    // cleared above.
    QCOMPARE(w->Label1->text(), boxes.isEmpty() && !path.isEmpty() ? QDir::toNativeSeparators(path) : "");
    // The filter chosen at once shows bookmark exports and text files.
    const QString first = offeredFilter.section(";;", 0, 0);
    // The space after "*.htm" matters: without it the check would already be met by "*.html".
    QVERIFY2(first.contains("*.html") && first.contains("*.htm ") && first.contains("*.txt"), qPrintable(first));
    QVERIFY(offeredFilter.endsWith(";;All files (*)"));
}

void TestDocumentDialogs::save_data() {
    QTest::addColumn<QString>("file");  // "" cancels
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("label");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("failing");  // a write_failures::Step of the disk
    using write_failures::Step;

    QTest::newRow("UTF-8") << "saved.html" << QByteArray("<p>\xC3\xA9</p>\r\n") << 78
                           << "Status : (Save File) Completed. saved.html" << QStringList() << int(Step::None);
    // Labelled UTF-16 with CR-only lines: the bytes, not what is shown.
    QTest::newRow("UTF-16 bytes") << "Bookmarks_2" << QByteArray("\xFF\xFE<\0\r\0", 6) << 2
                                  << "Status : (Save File) Completed. Bookmarks_2" << QStringList() << int(Step::None);
    // Unlike a cancelled open, a cancelled save does rewrite the status line, though it shows no
    // box.
    QTest::newRow("cancel") << "" << QByteArray("x") << 78 << "Status : (Save File) Error404. " << QStringList()
                            << int(Step::None);
    // The parent folders do not exist, so this fails without any injected disk error.
    QTest::newRow("unwritable") << "no/such/folder/x" << QByteArray("x") << 78 << "Status : before"
                                << QStringList{"Err. savehtml (modl1)."} << int(Step::None);
    // Over an existing file on a full disk: the box, no "Completed", and the
    // old file as it was.
    QTest::newRow("disk full") << "existing.html" << QByteArray("<p>new</p>") << 78 << "Status : before"
                               << QStringList{"Err. savehtml (modl1)."} << int(Step::Write);
    QTest::newRow("sync fails") << "existing.html" << QByteArray("<p>new</p>") << 78 << "Status : before"
                                << QStringList{"Err. savehtml (modl1)."} << int(Step::Sync);
    // Over a file the user may not write, in a folder where they may: the
    // same, though a new file could take its name.
    QTest::newRow("read-only file") << "read-only.html" << QByteArray("<p>new</p>") << 78 << "Status : before"
                                    << QStringList{"Err. savehtml (modl1)."} << int(Step::None);
}

void TestDocumentDialogs::save() {
    QFETCH(QString, file);
    QFETCH(QByteArray, text);
    QFETCH(int, label);
    QFETCH(QString, status);
    QFETCH(QStringList, boxes);
    QFETCH(int, failing);
    const QString path = file.isEmpty() ? QString() : dir.filePath(file);
    const QByteArray old("<p>old</p>");
    const bool readOnly = file == QLatin1String("read-only.html");
    const bool existing = file == QLatin1String("existing.html") || readOnly;
    if (existing)
        QVERIFY(text::writeDocument(path, old));
    // Filled only for the read-only row and kept until the function ends. Root may write a file
    // whatever its mode, so the permission bits mean something only for an ordinary user.
    std::optional<unprivileged::User> user;
    if (readOnly) {
        user.emplace(QStringList{dir.path(), path});
        UNPRIVILEGED_REQUIRE(*user);
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    w->TextArea1->setBytes(text, label);
    w->Label2->setText("Status : before");
    answerDialogs(path);
    MsgBoxCapture capture;

    {
        // Confined to this block so that only the save meets the failure, not the reading back and
        // removal below. Step value 2 is paired with EIO, the others with ENOSPC.
        write_failures::Failing disk({write_failures::Step(failing), 0, failing == 2 ? EIO : ENOSPC});
        Module1::savehtmls(*w);
    }

    QCOMPARE(capture.texts, boxes);
    QCOMPARE(w->Label2->text(), status);
    // Holds for the cancel row too, since the name is proposed before the answer is given.
    QVERIFY(proposedName.startsWith("Bookmarks_"));
    QVERIFY(offeredFilter.endsWith("All files (*)"));
    QFile saved(path);
    // The cancel and "no/such/folder/x" rows must leave no file; a seeded file must still be there
    // even when saving failed.
    QCOMPARE(saved.exists(), existing || (boxes.isEmpty() && !path.isEmpty()));
    // A row that expects a box must find the old bytes, the others the new text. Where no file
    // exists the open fails and the comparison is skipped.
    if (saved.open(QIODevice::ReadOnly))
        QCOMPARE(saved.readAll(), boxes.isEmpty() ? text : old);
    // Looks for leftovers with the target's name between dots, such as one containing
    // ".existing.html."; Hidden is needed to list names that begin with a dot.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".%1.").arg(file)),
             QStringList());
    // Two rows use "existing.html", so each starts from a freshly written copy.
    if (existing)
        QFile::remove(path);
}

// Each dialog starts where the last one in this run ended, whether it
// opened or saved; a cancel moves nothing.
void TestDocumentDialogs::dialogsStartInLastFolder() {
    // A folder other than the one the earlier tests used, so that a match below shows the starting
    // folder has moved.
    QTemporaryDir other;
    QFile exported(other.filePath("export.html"));
    QVERIFY(exported.open(QIODevice::WriteOnly) && exported.write("<DL>") == 4);
    exported.close();
    w->TextArea1->setBytes("x", 78);
    MsgBoxCapture capture;

    answerDialogs(exported.fileName());
    Module1::openhtmls(*w);
    // This cancel answers both the save and the second open: the save must start in the folder
    // just opened from, and the open after it shows that the cancelled save left that folder in
    // place.
    answerDialogs(QString());
    Module1::savehtmls(*w);
    QCOMPARE(offeredFolder, QFileInfo(other.path()).absoluteFilePath());
    Module1::openhtmls(*w);
    QCOMPARE(offeredFolder, QFileInfo(other.path()).absoluteFilePath());

    // Now the other way round: a completed save moves the folder, and the cancelled open that
    // follows reports it.
    answerDialogs(dir.filePath("saved_here"));
    Module1::savehtmls(*w);
    answerDialogs(QString());
    Module1::openhtmls(*w);
    QCOMPARE(offeredFolder, QFileInfo(dir.path()).absoluteFilePath());
    QVERIFY(capture.texts.isEmpty());
}

VELORIN_GUI_TEST_MAIN(TestDocumentDialogs)
#include "tst_document_dialogs.moc"

// Documents read and written whole, byte for byte, and the time stamp that
// names them.

#include "not_a_file.h"
#include "text/document_file.h"
#include "text/time_stamp.h"
#include "unprivileged_user.h"
#include "write_failures.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

using namespace text;

namespace {

// Everything in the folder, hidden names, FIFOs and sockets included.
QStringList everythingIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

int modeOf(const QString& file) {
    struct stat status {};
    return ::stat(QFile::encodeName(file).constData(), &status) == 0 ? int(status.st_mode & 0777) : -1;
}

}  // namespace

class TestDocumentFile : public QObject {
    Q_OBJECT
private slots:
    void writesAndReadsBytesUnchanged();
    void readsInPiecesAsWhole_data();
    void readsInPiecesAsWhole();
    void failedWriteLeavesTheFileIntact();
    void unreadableFileIsAnError();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void failedWriteKeepsTheOldBytes_data();
    void failedWriteKeepsTheOldBytes();
    void fullTmpfsKeepsTheOldBytes_data();
    void fullTmpfsKeepsTheOldBytes();
    void interruptedWriteLeavesNothingBeside_data();
    void interruptedWriteLeavesNothingBeside();
    void onlyRegularFilesAreReplaced_data();
    void onlyRegularFilesAreReplaced();
    void unwritableFileIsKept_data();
    void unwritableFileIsKept();
    void replacingKeepsPermissionsAndLinks_data();
    void replacingKeepsPermissionsAndLinks();
    void timeStamp_data();
    void timeStamp();
    void timeStampOfNow();
};

void TestDocumentFile::writesAndReadsBytesUnchanged() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Bookmarks_1");
    // UTF-16 with CR-only line ends and invalid bytes: no conversion at all.
    const QByteArray bytes("\xFF\xFE<\0D\0\r\0\r\0\xC3", 11);
    QVERIFY(writeDocument(path, bytes));
    QCOMPARE(readDocument(path).value(), bytes);
    QVERIFY(writeDocument(path, "shorter"));
    QCOMPARE(readDocument(path).value(), QByteArray("shorter"));
    QVERIFY(writeDocument(path, {}));
    QCOMPARE(readDocument(path).value(), QByteArray());
}

void TestDocumentFile::readsInPiecesAsWhole_data() {
    QTest::addColumn<qsizetype>("size");
    QTest::newRow("empty") << qsizetype(0);
    QTest::newRow("one byte") << qsizetype(1);
    QTest::newRow("a piece less one") << kReadPieceBytes - 1;
    QTest::newRow("a piece") << kReadPieceBytes;
    QTest::newRow("a piece and one") << kReadPieceBytes + 1;
    QTest::newRow("two and a half pieces") << kReadPieceBytes * 5 / 2;
}

// Pieces read in order make the file's bytes; the size comes first.
void TestDocumentFile::readsInPiecesAsWhole() {
    QFETCH(qsizetype, size);
    QTemporaryDir dir;
    const QString path = dir.filePath("export.html");
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7919) >> 3);
    QVERIFY(writeDocument(path, bytes));
    qint64 told = -1;
    QByteArray read;
    QVERIFY(readDocumentInPieces(
        path,
        [&](qint64 sized) {
            QVERIFY(read.isEmpty());
            told = sized;
        },
        [&](QByteArrayView piece) {
            QVERIFY(piece.size() > 0 && piece.size() <= kReadPieceBytes);
            read += piece;
        }));
    QCOMPARE(told, size);
    QCOMPARE(read, bytes);
}

void TestDocumentFile::failedWriteLeavesTheFileIntact() {
    if (geteuid() == 0)
        QSKIP("root writes into read-only folders");
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.html");
    QVERIFY(writeDocument(path, "original"));
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    QString error;
    QVERIFY(!writeDocument(path, "replacement", &error));
    QVERIFY(!error.isEmpty());
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(readDocument(path).value(), QByteArray("original"));
}

void TestDocumentFile::unreadableFileIsAnError() {
    QTemporaryDir dir;
    QString error;
    QVERIFY(!readDocument(dir.filePath("missing.html"), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!readDocument(dir.path()));  // a folder
    QVERIFY(!writeDocument(dir.filePath("no/such/folder/file"), "x"));
    QVERIFY(!writeDocument(dir.path(), "x"));
}

// Only a regular file is read: a FIFO would wait for a writer for ever,
// /dev/zero would read until memory runs out. Each is refused at once.
void TestDocumentFile::onlyRegularFilesAreRead_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO without a writer") << "fifo";
    QTest::newRow("endless device") << "/dev/zero";
    QTest::newRow("empty device") << "/dev/null";
    QTest::newRow("socket") << "socket";
    QTest::newRow("folder") << "folder";
}

void TestDocumentFile::onlyRegularFilesAreRead() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString path = kind;
    int listener = -1;
    if (kind == "fifo") {
        path = dir.filePath("pipe");
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "socket") {
        path = dir.filePath("socket");
        listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path - 1);
        QCOMPARE(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    } else if (kind == "folder") {
        path = dir.path();
    }
    // A read that waited on the pipe, or read the endless device, would not
    // come back: the suite's time-out fails it.
    QString error;
    QVERIFY(!readDocument(path, &error));
    QVERIFY(!error.isEmpty());
    error.clear();
    bool handed = false;
    QVERIFY(!readDocumentInPieces(
        path, [&](qint64) { handed = true; }, [&](QByteArrayView) { handed = true; }, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!handed);
    if (listener >= 0)
        ::close(listener);
}

// A write that fails at any step leaves the old file byte for byte and no
// new file beside it, and says why; so does one through a named file, where
// the file system makes no file without a name.
void TestDocumentFile::failedWriteKeepsTheOldBytes_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<qint64>("room");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("size");  // of the new document
    QTest::addColumn<bool>("noUnnamedFiles");
    using write_failures::Step;
    for (const bool named : {false, true}) {
        const auto row = [named](const char* name) {
            return &QTest::addRow("%s%s", name, named ? ", no unnamed files" : "");
        };
        *row("disk full at once, small document") << int(Step::Write) << 0LL << ENOSPC << 100 << named;
        *row("disk full at once, 16 KiB document") << int(Step::Write) << 0LL << ENOSPC << 16 * 1024 << named;
        *row("disk full halfway") << int(Step::Write) << 8000LL << ENOSPC << 16 * 1024 << named;
        *row("disk full after a short write, large document")
            << int(Step::Write) << 1LL << ENOSPC << (1 << 20) << named;
        *row("quota reached") << int(Step::Write) << 100LL << EDQUOT << 4096 << named;
        *row("sync fails") << int(Step::Sync) << 0LL << EIO << 100 << named;
        *row("close reports the full disk") << int(Step::Close) << 0LL << ENOSPC << 100 << named;
        *row("new name refused") << int(Step::Rename) << 0LL << EACCES << 100 << named;
    }
}

void TestDocumentFile::failedWriteKeepsTheOldBytes() {
    QFETCH(int, step);
    QFETCH(qint64, room);
    QFETCH(int, error);
    QFETCH(int, size);
    QFETCH(bool, noUnnamedFiles);
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.html");
    const QByteArray old("<p>the old document</p>\r\n");
    QVERIFY(writeDocument(path, old));
    QString reason;
    {
        write_failures::Failing disk({write_failures::Step(step), room, error, noUnnamedFiles});
        QVERIFY(!writeDocument(path, QByteArray(size, 'n'), &reason));
    }
    QCOMPARE(reason, QString::fromLocal8Bit(std::strerror(error)));
    QCOMPARE(readDocument(path).value(), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.html"});
}

// The same on a real file system that has no room left.
void TestDocumentFile::fullTmpfsKeepsTheOldBytes_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("small document") << 100;
    QTest::newRow("16 KiB document") << 16 * 1024;
    QTest::newRow("1 MiB document") << (1 << 20);
}

void TestDocumentFile::fullTmpfsKeepsTheOldBytes() {
    QFETCH(int, size);
    write_failures::SmallTmpfs tmpfs;
    WRITE_FAILURES_REQUIRE_MOUNTED(tmpfs);
    const QString path = tmpfs.filePath("kept.html");
    const QByteArray old("<p>the old document</p>\r\n");
    QVERIFY(writeDocument(path, old));
    tmpfs.fill();
    QString reason;
    QVERIFY(!writeDocument(path, QByteArray(size, 'n'), &reason));
    QCOMPARE(reason, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    QCOMPARE(readDocument(path).value(), old);
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"filler", "kept.html"}));
}

// A save killed at any moment before its new file takes the target's name
// leaves the folder as it was: the new bytes are in a file without a name
// until then. Each moment the writer's calls tell is one where it could die.
void TestDocumentFile::interruptedWriteLeavesNothingBeside_data() {
    QTest::addColumn<int>("moment");
    QTest::addColumn<bool>("replacing");
    using write_failures::Step;
    QTest::newRow("after the write, over a file") << int(Step::Write) << true;
    QTest::newRow("after the sync, over a file") << int(Step::Sync) << true;
    QTest::newRow("after the close, over a file") << int(Step::Close) << true;
    QTest::newRow("after the write, a new file") << int(Step::Write) << false;
    QTest::newRow("after the sync, a new file") << int(Step::Sync) << false;
    QTest::newRow("after the close, a new file") << int(Step::Close) << false;
}

void TestDocumentFile::interruptedWriteLeavesNothingBeside() {
    QFETCH(int, moment);
    QFETCH(bool, replacing);
    QTemporaryDir dir;
    WRITE_FAILURES_REQUIRE_UNNAMED_FILES(dir.path());
    const QString path = dir.filePath("kept.html");
    const QByteArray old("<p>the old document</p>\r\n");
    if (replacing)
        QVERIFY(writeDocument(path, old));
    const QStringList before = everythingIn(dir.path());
    QStringList seen{"(the moment never came)"};
    QByteArray bytesThen;
    {
        write_failures::Failing watch({.after = [&](write_failures::Step step) {
            if (int(step) != moment)
                return;
            seen = everythingIn(dir.path());
            bytesThen = readDocument(path).value_or(QByteArray());
        }});
        QVERIFY(writeDocument(path, QByteArray(1 << 20, 'n')));
    }
    QCOMPARE(seen, before);
    QCOMPARE(bytesThen, replacing ? old : QByteArray());
    QCOMPARE(everythingIn(dir.path()), QStringList{"kept.html"});
    QCOMPARE(readDocument(path).value(), QByteArray(1 << 20, 'n'));
}

// Only a regular file is replaced: a FIFO, a socket, a folder or a device
// (or a link to one) keeps its place, the write fails at once and says so,
// and nothing is left beside it. Renaming a new file over a device that a
// link names would take the device away from every program.
void TestDocumentFile::onlyRegularFilesAreReplaced_data() {
    using namespace not_a_file;
    addRows({kFifo, kSocket, kFolder, kEmptyDevice, kEndlessDevice});
}

void TestDocumentFile::onlyRegularFilesAreReplaced() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const not_a_file::InPlaceOf thing(kind, dir.filePath("settings.txt"));
    QVERIFY2(thing.why().isEmpty(), qPrintable(thing.why()));
    // A write that waited on the pipe would not come back: the suite's
    // time-out fails it.
    QString error;
    QVERIFY(!writeDocument(dir.filePath("settings.txt"), "written", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(thing.untouched());
    QCOMPARE(everythingIn(dir.path()), QStringList{"settings.txt"});
}

// A file the user may not write is not replaced either, though the folder
// would let a new file take its name: the save says "Permission denied" and
// the file keeps its bytes and permissions. Whether the user may write it is
// asked with the ids the program runs under.
void TestDocumentFile::unwritableFileIsKept_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("read-only file") << "read-only" << false;
    QTest::newRow("read-only file through a link") << "link" << false;
    QTest::newRow("another user's file") << "another user's" << false;
    QTest::newRow("writable file") << "writable" << true;
}

void TestDocumentFile::unwritableFileIsKept() {
    QFETCH(QString, kind);
    QFETCH(bool, replaced);
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.html");
    const QByteArray old("<p>the old document</p>\r\n");
    if (kind == "another user's") {
        if (::geteuid() != 0)
            QSKIP("only root can make a file that is another user's");
        QVERIFY(writeDocument(path, old));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    }
    unprivileged::User user({dir.path()});
    UNPRIVILEGED_REQUIRE(user);
    if (kind != "another user's") {
        QVERIFY(writeDocument(path, old));
        if (kind != "writable")
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadOther));
    }
    QString target = path;
    if (kind == "link") {
        target = dir.filePath("link.html");
        QVERIFY(QFile::link(path, target));
    }
    const int mode = modeOf(path);
    const QStringList before = everythingIn(dir.path());
    QString error;
    QCOMPARE(writeDocument(target, "new", &error), replaced);
    QCOMPARE(readDocument(path).value(), replaced ? QByteArray("new") : old);
    QCOMPARE(error, replaced ? QString() : QString::fromLocal8Bit(std::strerror(EACCES)));
    QCOMPARE(modeOf(path), mode);
    QCOMPARE(everythingIn(dir.path()), before);
}

// The new file takes the old one's permissions, and a link stays a link
// whose target has the new bytes; also where the file system makes no file
// without a name.
void TestDocumentFile::replacingKeepsPermissionsAndLinks_data() {
    QTest::addColumn<bool>("noUnnamedFiles");
    QTest::newRow("file without a name first") << false;
    QTest::newRow("named file first") << true;
}

void TestDocumentFile::replacingKeepsPermissionsAndLinks() {
    QFETCH(bool, noUnnamedFiles);
    write_failures::Failing disk({.noUnnamedFiles = noUnnamedFiles});
    QTemporaryDir dir;
    const QString path = dir.filePath("private.html");
    QVERIFY(writeDocument(path, "old"));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(writeDocument(path, "new"));
    QCOMPARE(modeOf(path), 0600);
    const QString link = dir.filePath("link.html");
    QVERIFY(QFile::link(path, link));
    QVERIFY(writeDocument(link, "through the link"));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readDocument(path).value(), QByteArray("through the link"));
    // A new file gets the usual permissions, not the temporary file's 0600.
    const QString fresh = dir.filePath("fresh.html");
    QVERIFY(writeDocument(fresh, "x"));
    const mode_t mask = ::umask(0);
    ::umask(mask);
    QCOMPARE(modeOf(fresh), int(0666 & ~mask));
    QCOMPARE(everythingIn(dir.path()), (QStringList{"fresh.html", "link.html", "private.html"}));
}

void TestDocumentFile::timeStamp_data() {
    QTest::addColumn<QString>("longDate");
    QTest::addColumn<QString>("longTime");
    QTest::addColumn<QString>("expected");
    QTest::newRow("colons") << "Tuesday, March 5, 2024"
                            << "3:27:05 PM"
                            << "Tuesday, March 5, 2024 3-27-05 PM";
    QTest::newRow("colon in the date") << "Q1: 2024"
                                       << "15:27"
                                       << "Q1- 2024 15-27";
    QTest::newRow("slashes") << "2024/03/05"
                             << "15:27:05"
                             << "2024-03-05 15-27-05";
    QTest::newRow("nothing to replace") << "5. M\u00e4rz 2024"
                                        << "15.27 Uhr"
                                        << "5. M\u00e4rz 2024 15.27 Uhr";
    QTest::newRow("blanks kept") << " date "
                                 << " time "
                                 << " date   time ";
}

void TestDocumentFile::timeStamp() {
    QFETCH(QString, longDate);
    QFETCH(QString, longTime);
    QFETCH(QString, expected);
    QCOMPARE(stampFromTexts(longDate, longTime), expected);
}

void TestDocumentFile::timeStampOfNow() {
    const QDateTime moment(QDate(2024, 3, 5), QTime(15, 27, 5), Qt::UTC);
    const QString stamp = Module1::tm_stamp(moment, QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(stamp, QStringLiteral("Dienstag, 5. M\u00e4rz 2024 15-27-05 UTC"));
    // Whatever the locale writes, the stamp of now can name a file here.
    for (const QLocale& locale : {QLocale::system(), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::Japanese, QLocale::Japan)}) {
        const QString now = Module1::tm_stamp(QDateTime::currentDateTime(), locale);
        QVERIFY2(!now.isEmpty() && !now.contains(u':') && !now.contains(u'/'), qPrintable(now));
    }
}

QTEST_GUILESS_MAIN(TestDocumentFile)
#include "tst_document_file.moc"

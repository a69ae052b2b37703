// A save killed at any moment (kill -9 of a process that saves a large
// document) leaves the old file or the new one in the folder, and nothing
// else: no hidden copy as large as the document, but for the one moment no
// system call closes (text/document_file.cpp): killed after the new file
// got a name beside the target and before the rename that gives it the
// target's, the whole new text is left beside, under that name. A busy
// machine that holds the saving process just there makes it come.

#include "text/document_file.h"
#include "write_failures.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <signal.h>

class TestInterruptedSave : public QObject {
    Q_OBJECT
private slots:
    void killedSaveLeavesOneFile_data();
    void killedSaveLeavesOneFile();
};

namespace {

constexpr qsizetype kSize = qsizetype{64} << 20;

// True when the bytes are the size of a saved text, all one letter of these.
bool wholeTextOf(const QByteArray& bytes, const QByteArray& letters) {
    return bytes.size() == kSize && letters.contains(bytes.front()) && bytes.count(bytes.front()) == bytes.size();
}

}  // namespace

void TestInterruptedSave::killedSaveLeavesOneFile_data() {
    QTest::addColumn<QString>("moment");  // the call after which the child stops, or "again"
    QTest::addColumn<int>("afterMs");     // for "again": how long after it began saving
    QTest::newRow("after the write") << "write" << 0;
    QTest::newRow("after the sync") << "sync" << 0;
    QTest::newRow("after the close") << "close" << 0;
    for (const int ms : {0, 5, 20, 50, 100, 200, 400, 800})
        QTest::addRow("saving again and again, killed after %d ms", ms) << "again" << ms;
}

void TestInterruptedSave::killedSaveLeavesOneFile() {
    QFETCH(QString, moment);
    QFETCH(int, afterMs);
    QTemporaryDir dir;
    WRITE_FAILURES_REQUIRE_UNNAMED_FILES(dir.path());
    const QString path = dir.filePath("export.html");
    const QByteArray old("<DL><p>the old export</p>\r\n");
    QVERIFY(text::writeDocument(path, old));

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(SAVE_CHILD), {path, QString::number(kSize), moment});
    QVERIFY(child.waitForStarted());
    const QByteArray expected = moment == "again" ? QByteArray("saving\n") : "at " + moment.toLatin1() + '\n';
    while (!child.canReadLine())
        QVERIFY2(child.waitForReadyRead(60000), "the child said nothing");
    QCOMPARE(child.readLine(), expected);
    // The kill comes this long after the saving began: the moment is the
    // row's input, not a wait for something to come.
    QThread::msleep(afterMs);
    QCOMPARE(::kill(pid_t(child.processId()), SIGKILL), 0);
    QVERIFY(child.waitForFinished());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    QStringList entries =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (moment == "again" && entries.size() == 2) {
        const QString beside = entries.filter(QRegularExpression(R"(^\.export\.html\.[A-Za-z0-9]{6}$)")).value(0);
        QVERIFY2(!beside.isEmpty(), qPrintable(entries.join(' ')));
        QVERIFY(wholeTextOf(text::readDocument(dir.filePath(beside)).value(), "ab"));
        entries.removeOne(beside);
    }
    QCOMPARE(entries, QStringList{"export.html"});
    const QByteArray bytes = text::readDocument(path).value();
    if (moment == "again")
        QVERIFY2(bytes == old || wholeTextOf(bytes, "ab"), qPrintable(QString::number(bytes.size())));
    else
        QCOMPARE(bytes, old);
}

QTEST_GUILESS_MAIN(TestInterruptedSave)
#include "tst_interrupted_save.moc"

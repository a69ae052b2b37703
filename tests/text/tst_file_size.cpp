// The byte size of a file that can be read, taken from the file system.

#include "text/file_size.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// Compares the size reported for a path with entries made in a temporary folder. The setup runs
// once, before the rows, and creates what they name except gone.html; the folder is removed with
// the test object. Each row asks for one size, with -1 standing for no result.
class TestFileSize : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sizes_data();
    void sizes();

private:
    QTemporaryDir m_dir;
};

void TestFileSize::initTestCase() {
    QVERIFY(m_dir.isValid());
    const auto write = [this](const char* name, const QByteArray& bytes) {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    };
    write("empty.html", "");
    write("ascii.html", "<DT><A HREF=\"x\">x</A>\r\n");
    write("two-byte.txt", "\xC3\xA9");
    write("locked.txt", "locked");
    QVERIFY(QFile::setPermissions(m_dir.filePath("locked.txt"), {}));
    QVERIFY(QDir(m_dir.path()).mkdir("folder"));
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir.filePath("fifo")).constData(), 0600), 0);
}

void TestFileSize::sizes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");  // -1: no size
    QTest::newRow("empty file") << "empty.html" << qint64(0);
    // The tags take 4, 12 and 4 bytes, the x 1 and CR LF 2: 23.
    QTest::newRow("ASCII bytes") << "ascii.html" << qint64(23);
    QTest::newRow("bytes, not characters") << "two-byte.txt" << qint64(2);
    QTest::newRow("missing file") << "gone.html" << qint64(-1);
    QTest::newRow("folder") << "folder" << qint64(-1);
    // Nothing here opens the other end, so a blocking open for reading would hang the test.
    QTest::newRow("FIFO, without waiting for a writer") << "fifo" << qint64(-1);
    QTest::newRow("file without read permission") << "locked.txt" << qint64(-1);
}

void TestFileSize::sizes() {
    QFETCH(QString, name);
    QFETCH(qint64, size);
    if (name == "locked.txt" && ::geteuid() == 0)
        QSKIP("root reads any file");
    QString error;
    const std::optional<qint64> found = text::readableFileSize(m_dir.filePath(name), &error);
    QCOMPARE(found.value_or(-1), size);
    // An error text must come exactly when no size does; the empty file's 0 counts as a size.
    QCOMPARE(error.isEmpty(), size >= 0);
}

QTEST_GUILESS_MAIN(TestFileSize)
#include "tst_file_size.moc"

// Documents read and written whole, byte for byte, and the time stamp that
// names them.

#include "text/document_file.h"
#include "text/time_stamp.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace text;

class TestDocumentFile : public QObject {
    Q_OBJECT
private slots:
    void writesAndReadsBytesUnchanged();
    void failedWriteLeavesTheFileIntact();
    void unreadableFileIsAnError();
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

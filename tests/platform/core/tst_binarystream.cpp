/*
 * Checks strings stored as one length byte followed by that many bytes, written to and read from a
 * QBuffer in memory. Reads give an optional, so a missing or cut-off string (nullopt) stays
 * distinct from an empty one.
 */
#include "platform/core/binarystream.h"

#include <QBuffer>
#include <QTest>

class TestBinaryStream : public QObject {
    Q_OBJECT
private slots:
    void roundTrip();
    void readsEndEarly_data();
    void readsEndEarly();
    void refusesLongStrings();
};

void TestBinaryStream::roundTrip() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    platform::BinaryStream out(buffer);
    QVERIFY(out.WritePString("System"));
    QVERIFY(out.WritePString(""));
    QVERIFY(out.WritePString(QByteArray(255, 'x')));
    buffer.close();
    // The explicit 9 is needed because the expected bytes contain a zero: 1 + 6 for "System", 1
    // for the empty string, then the length byte 255.
    QCOMPARE(bytes.left(9), QByteArray("\x06System\x00\xff", 9));
    QCOMPARE(bytes.size(), 7 + 1 + 256);

    // Reopening puts the position back at the start.
    buffer.open(QIODevice::ReadOnly);
    platform::BinaryStream in(buffer);
    QCOMPARE(in.ReadPString(), QByteArray("System"));
    QCOMPARE(in.ReadPString(), QByteArray(""));
    QCOMPARE(in.ReadPString(), QByteArray(255, 'x'));
    QCOMPARE(in.ReadPString(), std::nullopt);
}

void TestBinaryStream::readsEndEarly_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addRow("empty") << QByteArray();
    QTest::addRow("length byte only") << QByteArray("\x03");
    // Split in two because a, b and c are hex digits and would be taken into the \x05 escape.
    QTest::addRow("fewer bytes than announced") << QByteArray(
        "\x05"
        "abc");
}

void TestBinaryStream::readsEndEarly() {
    QFETCH(QByteArray, bytes);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    platform::BinaryStream in(buffer);
    QCOMPARE(in.ReadPString(), std::nullopt);
}

void TestBinaryStream::refusesLongStrings() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    platform::BinaryStream out(buffer);
    // 256 does not fit the length byte, and the refusal must come before anything is written.
    QVERIFY(!out.WritePString(QByteArray(256, 'x')));
    QVERIFY(bytes.isEmpty());
}

QTEST_APPLESS_MAIN(TestBinaryStream)
#include "tst_binarystream.moc"

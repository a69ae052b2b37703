/*
 * Checks how text becomes a 64-bit integer: Val() reads the number at the start of the text, then
 * truncateToInteger() drops the fraction and yields a qint64. Each row pairs a text with the
 * integer expected from both steps together, so a failing row alone does not tell which step went
 * wrong. Text without a leading number gives 0, and values too large for qint64 end at its nearest
 * limit.
 */
#include "platform/core/numbers.h"

#include <QTest>

#include <limits>

class TestNumbers : public QObject {
    Q_OBJECT
private slots:
    void textToInteger_data();
    void textToInteger();
};

void TestNumbers::textToInteger_data() {
    using Limits = std::numeric_limits<qint64>;
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("expected");
    // The casts matter: QTest checks each value's type against its column, and a bare 20000 would
    // be an int.
    QTest::addRow("plain") << QByteArray("20000") << qint64(20000);
    QTest::addRow("negative") << QByteArray("-1200") << qint64(-1200);
    QTest::addRow("plus sign") << QByteArray("+5") << qint64(5);
    QTest::addRow("fraction truncated") << QByteArray("20000.9") << qint64(20000);
    QTest::addRow("negative fraction toward zero") << QByteArray("-1.9") << qint64(-1);
    QTest::addRow("fraction only") << QByteArray(".5") << qint64(0);
    // The exponent applies before the fraction is dropped: -.5e1 is -5, not 0.
    QTest::addRow("exponent") << QByteArray("-.5e1") << qint64(-5);
    QTest::addRow("leading blanks") << QByteArray("  12x") << qint64(12);
    QTest::addRow("trailing junk") << QByteArray("1.5True") << qint64(1);
    QTest::addRow("empty") << QByteArray() << qint64(0);
    QTest::addRow("letters") << QByteArray("abc") << qint64(0);
    QTest::addRow("word True") << QByteArray("True") << qint64(0);
    // The C library's strtod() would accept inf and nan, and read 0x10 below as 16; here letters
    // end the number.
    QTest::addRow("inf is no number") << QByteArray("inf") << qint64(0);
    QTest::addRow("nan is no number") << QByteArray("nan") << qint64(0);
    QTest::addRow("radix prefix stops at x") << QByteArray("0x10") << qint64(0);
    QTest::addRow("sign alone") << QByteArray("-") << qint64(0);
    // This is 2^53, up to which a double holds every whole number exactly.
    QTest::addRow("largest exact") << QByteArray("9007199254740992") << qint64(9007199254740992);
    // One more than qint64 can hold, so the result must stop at the maximum, not wrap to a
    // negative.
    QTest::addRow("just past 2^63") << QByteArray("9223372036854775808") << Limits::max();
    QTest::addRow("huge digits") << QByteArray("99999999999999999999999") << Limits::max();
    QTest::addRow("huge negative") << QByteArray("-99999999999999999999999") << Limits::min();
    QTest::addRow("beyond double range") << QByteArray("1e400") << Limits::max();
    QTest::addRow("beyond double range negative") << QByteArray("-1e400") << Limits::min();
    QTest::addRow("400 digits") << QByteArray(400, '9') << Limits::max();
    QTest::addRow("underflow") << QByteArray("1e-400") << qint64(0);
    // The exponent itself does not fit in 64 bits here.
    QTest::addRow("exponent too long") << QByteArray("1e99999999999999999999") << Limits::max();
    QTest::addRow("largest exponent") << QByteArray("1e9223372036854775807") << Limits::max();
    QTest::addRow("largest exponent negative") << QByteArray("-1e9223372036854775807") << Limits::min();
    // Counting the three decimals into this exponent would take it below qint64's minimum.
    QTest::addRow("smallest exponent") << QByteArray("0.005e-9223372036854775807") << qint64(0);
    QTest::addRow("smallest exponent, many digits") << QByteArray("123.4e-9223372036854775807") << qint64(0);
}

void TestNumbers::textToInteger() {
    QFETCH(QByteArray, text);
    QFETCH(qint64, expected);
    QCOMPARE(platform::truncateToInteger(platform::Val(text)), expected);
}

QTEST_APPLESS_MAIN(TestNumbers)
#include "tst_numbers.moc"

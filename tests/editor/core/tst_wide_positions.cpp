// Positions of a text of 2 GiB and more where they pass through an int: a
// modification's position and length as QScintilla tells them, and a
// screen reader's offsets.

#include "editor/core/wide_positions.h"

#include <QTest>

#include <climits>
#include <optional>

using editor::readerOffset;
using editor::toldWide;

namespace {

constexpr qint64 kGiB = qint64{1} << 30;

// A value as QScintilla's int carries it: its low 32 bits.
int told(qint64 value) { return int(quint32(value)); }

}  // namespace

class TestWidePositions : public QObject {
    Q_OBJECT
private slots:
    void toldPositionFoundWhole_data();
    void toldPositionFoundWhole();
    void readerOffsetsNeverWrap_data();
    void readerOffsetsNeverWrap();
};

void TestWidePositions::toldPositionFoundWhole_data() {
    QTest::addColumn<qint64>("value");
    QTest::addColumn<qint64>("limit");  // the text's length
    QTest::addColumn<qint64>("found");  // -1: none can be told
    const qint64 past2GiB = 2 * kGiB + 1024;
    QTest::newRow("small") << qint64(17) << qint64(100) << qint64(17);
    QTest::newRow("at the end of a small text") << qint64(100) << qint64(100) << qint64(100);
    QTest::newRow("below 2^31 in a large text") << qint64(5) << past2GiB << qint64(5);
    QTest::newRow("2^31 exactly") << 2 * kGiB << past2GiB << 2 * kGiB;
    QTest::newRow("the end of 2 GiB and 1 KiB") << past2GiB << past2GiB << past2GiB;
    QTest::newRow("past 3 GiB") << 3 * kGiB + 7 << 3 * kGiB + 7 << 3 * kGiB + 7;
    QTest::newRow("the last below 4 GiB") << 4 * kGiB - 1 << 4 * kGiB - 1 << 4 * kGiB - 1;
    // In a text of 4 GiB or more, only where no value 4 GiB apart fits too.
    QTest::newRow("past the last 4 GiB of the text") << qint64(30) << 4 * kGiB + 20 << qint64(30);
    QTest::newRow("near the start, within them") << qint64(10) << 4 * kGiB + 20 << qint64(-1);
    QTest::newRow("past 4 GiB") << 4 * kGiB + 10 << 4 * kGiB + 20 << qint64(-1);
    QTest::newRow("beyond the text") << qint64(101) << qint64(100) << qint64(-1);
}

// A position past 2^31 comes wrapped, as a negative int: it is found whole
// again, never used wrapped, and never guessed where two places fit.
void TestWidePositions::toldPositionFoundWhole() {
    QFETCH(qint64, value);
    QFETCH(qint64, limit);
    QFETCH(qint64, found);
    const std::optional<qint64> wide = toldWide(told(value), limit);
    QCOMPARE(wide.value_or(-1), found);
}

void TestWidePositions::readerOffsetsNeverWrap_data() {
    QTest::addColumn<qint64>("units");
    QTest::addColumn<int>("offset");
    QTest::newRow("none") << qint64(-1) << -1;
    QTest::newRow("small") << qint64(42) << 42;
    QTest::newRow("the last an int holds") << qint64(INT_MAX) << INT_MAX;
    QTest::newRow("2^31") << qint64(INT_MAX) + 1 << INT_MAX;
    QTest::newRow("2^32 and 5") << (qint64{1} << 32) + 5 << INT_MAX;
}

// A reader is offered the text's first INT_MAX code units: an offset beyond
// them is told as their end, never wrapped to a negative or small one.
void TestWidePositions::readerOffsetsNeverWrap() {
    QFETCH(qint64, units);
    QFETCH(int, offset);
    QCOMPARE(readerOffset(units), offset);
}

QTEST_APPLESS_MAIN(TestWidePositions)
#include "tst_wide_positions.moc"

// Positions of a text of 2 GiB and more where they pass through an int: a
// modification's position and length as QScintilla tells them, and a
// screen reader's offsets.

#include "editor/core/wide_positions.h"

#include <QTest>

#include <climits>
#include <optional>
#include <vector>

using editor::EditFollowing;
using editor::editFollowing;
using editor::insertedLength;
using editor::readerOffset;
using editor::ToldEdit;
using editor::toldWide;
using editor::WideEdit;
using editor::wideEdit;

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
    void editPlacedFromWhereItCanBe_data();
    void editPlacedFromWhereItCanBe();
    void insertionMeasuredByGrowth_data();
    void insertionMeasuredByGrowth();
    void editNotFollowedTriesAgain_data();
    void editNotFollowedTriesAgain();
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

void TestWidePositions::editPlacedFromWhereItCanBe_data() {
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<qint64>("textLength");
    QTest::addColumn<bool>("lengthInText");
    QTest::addColumn<QList<qint64>>("places");  // where the view says the edit can be
    QTest::addColumn<qint64>("placedAt");       // -1: not placed
    QTest::addColumn<qint64>("placedLength");
    QTest::addColumn<bool>("placesAsked");
    const qint64 past4GiB = 4 * kGiB + 100;
    // clang-format off
    QTest::newRow("a small text")
        << qint64(7) << qint64(1) << qint64(100) << true << QList<qint64>{} << qint64(7) << qint64(1) << false;
    QTest::newRow("past 2^31, below 4 GiB")
        << 3 * kGiB << qint64(2) << 3 * kGiB + 5 << true << QList<qint64>{} << 3 * kGiB << qint64(2) << false;
    QTest::newRow("a key near the start of a text past 4 GiB")
        << qint64(10) << qint64(1) << past4GiB << true << QList<qint64>{10, 10} << qint64(10) << qint64(1) << true;
    QTest::newRow("a key past 4 GiB, caret after it (Backspace)")
        << 4 * kGiB + 10 << qint64(1) << past4GiB << true << QList<qint64>{4 * kGiB + 11}
        << 4 * kGiB + 10 << qint64(1) << true;
    QTest::newRow("typed at the caret, told before it is made")
        << qint64(10) << qint64(3) << past4GiB << false << QList<qint64>{10} << qint64(10) << qint64(3) << true;
    QTest::newRow("a selection of 4 GiB and more removed")
        << qint64(50) << 4 * kGiB + 10 << past4GiB << true << QList<qint64>{50, 4 * kGiB + 60}
        << qint64(50) << 4 * kGiB + 10 << true;
    QTest::newRow("a selection removed, another one 4 GiB on")
        << qint64(50) << qint64(10) << past4GiB << true << QList<qint64>{60, 50, 4 * kGiB + 70}
        << qint64(50) << qint64(10) << true;
    QTest::newRow("the nearer of two places")
        << qint64(10) << qint64(1) << 8 * kGiB << true << QList<qint64>{4 * kGiB + 13, 8 * kGiB - 2}
        << 4 * kGiB + 10 << qint64(1) << true;
    QTest::newRow("no place known")
        << qint64(10) << qint64(1) << past4GiB << true << QList<qint64>{} << qint64(-1) << qint64(0) << true;
    QTest::newRow("two places as near to different values")
        << qint64(10) << qint64(1) << past4GiB << true << QList<qint64>{5, 4 * kGiB + 15}
        << qint64(-1) << qint64(0) << true;
    QTest::newRow("a place halfway between")
        << qint64(10) << qint64(1) << past4GiB << true << QList<qint64>{2 * kGiB + 10}
        << qint64(-1) << qint64(0) << true;
    QTest::newRow("a length past the text")
        << qint64(90) << qint64(20) << qint64(100) << true << QList<qint64>{} << qint64(-1) << qint64(0) << false;
    // clang-format on
}

// A notice's position and length come as their low 32 bits. In a text of
// 4 GiB or more, where several values fit, the edit is where the area knows
// it can be (the caret, the selections, the place the program names), and
// nowhere where that does not tell; those places are asked for only then.
void TestWidePositions::editPlacedFromWhereItCanBe() {
    QFETCH(qint64, position);
    QFETCH(qint64, length);
    QFETCH(qint64, textLength);
    QFETCH(bool, lengthInText);
    QFETCH(QList<qint64>, places);
    QFETCH(qint64, placedAt);
    QFETCH(qint64, placedLength);
    QFETCH(bool, placesAsked);
    int asked = 0;
    const std::optional<WideEdit> placed =
        wideEdit(ToldEdit{told(position), told(length), textLength, lengthInText}, [&] {
            ++asked;
            return std::vector<qint64>(places.begin(), places.end());
        });
    QCOMPARE(placed.has_value(), placedAt >= 0);
    if (placed)
        QCOMPARE(*placed, (WideEdit{placedAt, placedLength}));
    QCOMPARE(asked, placesAsked ? 1 : 0);
}

void TestWidePositions::insertionMeasuredByGrowth_data() {
    QTest::addColumn<qint64>("length");
    QTest::addColumn<qint64>("grown");  // how much the text grew
    QTest::addColumn<qint64>("measured");
    QTest::newRow("small") << qint64(5) << qint64(5) << qint64(5);
    QTest::newRow("past 2^31") << 3 * kGiB << 3 * kGiB << 3 * kGiB;
    QTest::newRow("4 GiB and 3") << 4 * kGiB + 3 << 4 * kGiB + 3 << 4 * kGiB + 3;
    QTest::newRow("4 GiB exactly, told as none") << 4 * kGiB << 4 * kGiB << 4 * kGiB;
    QTest::newRow("grown by something else too") << qint64(3) << qint64(9) << qint64(3);
}

// An insertion is told before it is made, as its low 32 bits: one of 4 GiB
// or more is as long as the text grew.
void TestWidePositions::insertionMeasuredByGrowth() {
    QFETCH(qint64, length);
    QFETCH(qint64, grown);
    QFETCH(qint64, measured);
    QCOMPARE(insertedLength(qint64(quint32(told(length))), grown), measured);
}

void TestWidePositions::editNotFollowedTriesAgain_data() {
    QTest::addColumn<bool>("placed");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("following");
    QTest::addColumn<EditFollowing>("done");
    // clang-format off
    QTest::newRow("placed")                    << true  << false << true  << EditFollowing::Follow;
    QTest::newRow("not placed")                << false << false << true  << EditFollowing::NotFollowed;
    QTest::newRow("placed, none followed")     << true  << false << false << EditFollowing::Unfollowed;
    QTest::newRow("not placed, none followed") << false << false << false << EditFollowing::Unfollowed;
    QTest::newRow("the program's append")      << true  << true  << true  << EditFollowing::Ignored;
    QTest::newRow("an append not placed")      << false << true  << false << EditFollowing::Ignored;
    // clang-format on
}

// Where the area follows no edit (its bytes could not be shown again), every
// edit the user makes tries again, one it could not place too.
void TestWidePositions::editNotFollowedTriesAgain() {
    QFETCH(bool, placed);
    QFETCH(bool, loading);
    QFETCH(bool, following);
    QFETCH(EditFollowing, done);
    QCOMPARE(editFollowing(placed, loading, following), done);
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

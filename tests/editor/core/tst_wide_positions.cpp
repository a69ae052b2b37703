// Positions of a text of 2 GiB and more where they pass through an int: a
// modification's position and length as QScintilla tells them, and a
// screen reader's offsets.

#include "editor/core/wide_positions.h"

#include <QTest>

#include <algorithm>
#include <climits>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

using editor::EditFollowing;
using editor::editFollowing;
using editor::insertionFits;
using editor::readerOffset;
using editor::toldOf;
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
    void toldAfterPlacedOnlyWhereOneFits_data();
    void toldAfterPlacedOnlyWhereOneFits();
    void noticeConfirmsAComputedChange_data();
    void noticeConfirmsAComputedChange();
    void editNotFollowedTriesAgain_data();
    void editNotFollowedTriesAgain();
    void insertionFitsWhatTheDocumentHolds_data();
    void insertionFitsWhatTheDocumentHolds();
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

void TestWidePositions::toldAfterPlacedOnlyWhereOneFits_data() {
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<qint64>("textLength");
    QTest::addColumn<bool>("lengthInText");
    QTest::addColumn<qint64>("placedAt");  // -1: not placed
    QTest::addColumn<qint64>("placedLength");
    const qint64 past4GiB = 4 * kGiB + 100;
    // clang-format off
    QTest::newRow("a small text")            << qint64(7)    << qint64(1) << qint64(100)   << true  << qint64(7)    << qint64(1);
    QTest::newRow("past 2^31, below 4 GiB")  << 3 * kGiB     << qint64(2) << 3 * kGiB + 5  << true  << 3 * kGiB     << qint64(2);
    QTest::newRow("near the start of a text past 4 GiB")
                                             << qint64(10)   << qint64(1) << past4GiB      << true  << qint64(-1)   << qint64(0);
    QTest::newRow("past 4 GiB, near its end")<< 4 * kGiB + 98 << qint64(1) << past4GiB     << true  << qint64(-1)   << qint64(0);
    QTest::newRow("in the middle of it")     << 2 * kGiB     << qint64(1) << past4GiB      << true  << 2 * kGiB     << qint64(1);
    QTest::newRow("a removal measured by how the text shrank")
                                             << 2 * kGiB     << 5 * kGiB  << past4GiB      << false << 2 * kGiB     << 5 * kGiB;
    QTest::newRow("a length past the text")  << qint64(90)   << qint64(20)<< qint64(100)   << true  << qint64(-1)   << qint64(0);
    // clang-format on
}

// Told after the change, outside a user's edit, an edit is followed only
// where one place fits it: never the nearest of several.
void TestWidePositions::toldAfterPlacedOnlyWhereOneFits() {
    QFETCH(qint64, position);
    QFETCH(qint64, length);
    QFETCH(qint64, textLength);
    QFETCH(bool, lengthInText);
    QFETCH(qint64, placedAt);
    QFETCH(qint64, placedLength);
    const std::optional<WideEdit> placed =
        wideEdit({toldOf(position), lengthInText ? toldOf(length) : length, textLength, lengthInText});
    QCOMPARE(placed.has_value(), placedAt >= 0);
    if (placed)
        QCOMPARE(*placed, (WideEdit{placedAt, placedLength}));
}

void TestWidePositions::noticeConfirmsAComputedChange_data() {
    using editor::KnownChange;
    QTest::addColumn<std::vector<KnownChange>>("coming");
    QTest::addColumn<bool>("inserting");  // the notice
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("found");  // -1: none
    QTest::addColumn<qint64>("growth");
    const std::vector<KnownChange> typedOver{{false, 4 * kGiB + 10, 3}, {true, 4 * kGiB + 10, 2}};
    // clang-format off
    QTest::newRow("Delete at a caret, another caret 4 GiB on")
        << std::vector<KnownChange>{{false, 2, 1}} << false << qint64(2) << 4 * kGiB + 1 << 0 << qint64(0);
    QTest::newRow("typed over a selection, its removal")
        << typedOver << false << qint64(10) << qint64(3) << 0 << qint64(0);
    QTest::newRow("typed over a selection, its insertion")
        << typedOver << true  << qint64(10) << qint64(2) << 1 << qint64(0);
    QTest::newRow("an insertion elsewhere")
        << typedOver << true  << qint64(11) << qint64(2) << -1 << qint64(0);
    QTest::newRow("a removal where an insertion is computed")
        << std::vector<KnownChange>{{true, 5, 1}} << false << qint64(5) << qint64(1) << -1 << qint64(1);
    QTest::newRow("a paste of 4 GiB and 3 over 3 bytes")
        << std::vector<KnownChange>{{false, 7, 3}, {true, 7, 4 * kGiB + 3}} << true << qint64(7) << qint64(3)
        << 1 << 4 * kGiB;
    QTest::newRow("each selection's growth")
        << std::vector<KnownChange>{{false, 1, 1}, {true, 1, 4}, {true, 9, 4}, {false, 20, 8}}
        << true << qint64(9) << qint64(4) << 2 << qint64(7);
    // clang-format on
}

// A notice in a user's edit places no change: it confirms one the area
// computed before Scintilla got the edit, whose place and length are then
// taken whole, or none. A check before the edit measures how far the
// computed changes can grow the text.
void TestWidePositions::noticeConfirmsAComputedChange() {
    QFETCH(std::vector<editor::KnownChange>, coming);
    QFETCH(bool, inserting);
    QFETCH(qint64, position);
    QFETCH(qint64, length);
    QFETCH(int, found);
    QFETCH(qint64, growth);
    const std::optional<std::size_t> told = editor::toldChange(coming, inserting, toldOf(position), toldOf(length));
    QCOMPARE(told ? int(*told) : -1, found);
    QCOMPARE(editor::mostGrowth(coming), growth);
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

void TestWidePositions::insertionFitsWhatTheDocumentHolds_data() {
    QTest::addColumn<qint64>("inserted");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<qint64>("holds");
    QTest::addColumn<QList<qint64>>("coming");  // the texts handed to Scintilla
    QTest::addColumn<bool>("fits");
    const qint64 large = std::numeric_limits<qint64>::max();
    const qint64 small = INT_MAX;
    // clang-format off
    QTest::newRow("a key")                              << qint64(1)       << qint64(100)   << small << QList<qint64>{}             << true;
    QTest::newRow("to exactly what it holds")           << qint64(10)      << small - 10    << small << QList<qint64>{}             << true;
    QTest::newRow("a byte past what it holds")          << qint64(11)      << small - 10    << small << QList<qint64>{}             << false;
    QTest::newRow("2 GiB into a small document")        << 2 * kGiB + 1024 << qint64(100)   << small << QList<qint64>{}             << false;
    QTest::newRow("2 GiB into a large document")        << 2 * kGiB + 1024 << 2 * kGiB + 1024 << large << QList<qint64>{2 * kGiB + 1024} << true;
    QTest::newRow("4 GiB and 3 told as 3, the paste known") << 4 * kGiB + 3 << qint64(100)  << small << QList<qint64>{4 * kGiB + 3} << false;
    QTest::newRow("3 bytes, a paste of 3 known")        << qint64(3)       << qint64(100)   << small << QList<qint64>{3}            << true;
    QTest::newRow("4 GiB and 3 into a large document")  << 4 * kGiB + 3    << 5 * kGiB      << large << QList<qint64>{4 * kGiB + 3} << true;
    // clang-format on
}

// Scintilla's insertion check tells the length as int: a document made for
// large texts takes any insertion, one made for smaller texts none that
// would take it past what it holds, however the length reads.
void TestWidePositions::insertionFitsWhatTheDocumentHolds() {
    QFETCH(qint64, inserted);
    QFETCH(qint64, length);
    QFETCH(qint64, holds);
    QFETCH(QList<qint64>, coming);
    QFETCH(bool, fits);
    QCOMPARE(insertionFits(told(inserted), length, holds, std::vector<qint64>(coming.begin(), coming.end())), fits);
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

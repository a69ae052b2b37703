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
using editor::insertedLength;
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

// A text of any length, none of it held: its bytes are made as they are
// read (bytes that do not repeat, or one byte over and over), with at most
// one change made to it.
class VirtualText {
public:
    VirtualText(qint64 length, bool repeating) : m_length(length), m_repeating(repeating) {}

    qint64 length() const { return m_length; }
    // The text `length` bytes long that an insertion puts in: capitals, or
    // the byte the text repeats.
    QByteArray insertedBytes(qint64 length) const {
        QByteArray bytes;
        for (qint64 i = 0; i < length; ++i)
            bytes += inserted(i);
        return bytes;
    }
    VirtualText inserting(qint64 position, qint64 length) const {
        VirtualText changed = *this;
        changed.m_length += length;
        changed.m_change = {position, length};
        return changed;
    }
    VirtualText removing(qint64 position, qint64 length) const {
        VirtualText changed = *this;
        changed.m_length -= length;
        changed.m_change = {position, -length};
        return changed;
    }
    editor::EditEvidence::Read reader() const {
        return [*this](qint64 from, qint64 count) {
            Q_ASSERT(from >= 0 && from + count <= m_length);
            QByteArray bytes;
            for (qint64 i = from; i < from + count; ++i)
                bytes += at(i);
            return bytes;
        };
    }

private:
    static quint64 mixed(quint64 x) {
        x += 0x9e3779b97f4a7c15ULL;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
        return x ^ (x >> 31);
    }
    char original(qint64 i) const { return m_repeating ? 'a' : char('a' + mixed(quint64(i)) % 26); }
    char inserted(qint64 i) const { return m_repeating ? 'a' : char('A' + mixed(quint64(i) + 0x5eed) % 26); }
    char at(qint64 i) const {
        const auto [position, length] = m_change;
        if (length == 0 || i < position)
            return original(i);
        if (length > 0)
            return i < position + length ? inserted(i - position) : original(i - length);
        return original(i - length);
    }

    qint64 m_length;
    bool m_repeating;
    std::pair<qint64, qint64> m_change{0, 0};  // an insertion (length > 0) or a removal (< 0)
};

}  // namespace

class TestWidePositions : public QObject {
    Q_OBJECT
private slots:
    void toldPositionFoundWhole_data();
    void toldPositionFoundWhole();
    void toldAfterPlacedOnlyWhereOneFits_data();
    void toldAfterPlacedOnlyWhereOneFits();
    void changePlacedOnlyWhereProven_data();
    void changePlacedOnlyWhereProven();
    void insertionMeasuredByGrowth_data();
    void insertionMeasuredByGrowth();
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
    QTest::newRow("a removal told after it") << 2 * kGiB     << 5 * kGiB  << past4GiB      << false << 2 * kGiB     << kGiB;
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
    const std::optional<WideEdit> placed = wideEdit({toldOf(position), toldOf(length), textLength, lengthInText});
    QCOMPARE(placed.has_value(), placedAt >= 0);
    if (placed)
        QCOMPARE(*placed, (WideEdit{placedAt, placedLength}));
}

void TestWidePositions::changePlacedOnlyWhereProven_data() {
    QTest::addColumn<bool>("inserting");
    QTest::addColumn<qint64>("position");  // where the change really is
    QTest::addColumn<qint64>("length");
    QTest::addColumn<qint64>("textLength");
    QTest::addColumn<bool>("placesKnown");      // else: Scintilla's own command
    QTest::addColumn<QList<qint64>>("places");  // where the view knows it starts
    QTest::addColumn<bool>("repeating");        // the text is one byte over and over
    QTest::addColumn<qint64>("placedAt");       // -1: not placed
    QTest::addColumn<bool>("byBytes");          // placed once made, from the bytes
    const qint64 text = 4 * kGiB + kGiB / 2;
    const qint64 nearEnd = text - kGiB / 10;
    const qint64 atPoint4 = 2 * kGiB / 5;
    const QList<qint64> none;
    // clang-format off
    QTest::newRow("a key in a small text")
        << true  << qint64(7)    << qint64(1) << qint64(100) << true  << QList<qint64>{7}    << false << qint64(7)    << false;
    QTest::newRow("past 2^31, below 4 GiB")
        << false << 3 * kGiB     << qint64(2) << 3 * kGiB + 5 << false << none              << false << 3 * kGiB     << false;
    QTest::newRow("a key at the caret near the start of 4.5 GiB")
        << true  << qint64(10)   << qint64(1) << text        << true  << QList<qint64>{10}   << false << qint64(10)   << false;
    QTest::newRow("Backspace past 4 GiB, the caret after it")
        << false << 4 * kGiB + 9 << qint64(1) << text        << true  << QList<qint64>{4 * kGiB + 10, 4 * kGiB + 9}
        << false << 4 * kGiB + 9 << false;
    QTest::newRow("a selection of 4 GiB and more removed")
        << false << qint64(50)   << 4 * kGiB + 10 << text    << true  << QList<qint64>{50, 4 * kGiB + 60}
        << false << qint64(50)   << false;
    // Scintilla's case change of a selection from the start to the end
    // changes the text from the first letter that differs: far from the
    // caret, the anchor and the lines around them. The nearest of those
    // would have it at 4.4 GiB.
    QTest::newRow("a case change inside a selection, its removal")
        << false << atPoint4     << qint64(1) << text        << false << none                << false << atPoint4     << true;
    QTest::newRow("a case change inside a selection, its insertion")
        << true  << atPoint4     << qint64(1) << text        << false << none                << false << atPoint4     << true;
    QTest::newRow("places known elsewhere do not place it")
        << false << atPoint4     << qint64(1) << text        << true  << QList<qint64>{0, text, nearEnd, nearEnd + 80}
        << false << atPoint4     << true;
    QTest::newRow("two places known, the bytes tell which")
        << true  << qint64(40)   << qint64(3) << text        << true  << QList<qint64>{40, 4 * kGiB + 40}
        << false << qint64(40)   << true;
    QTest::newRow("Tab over lines, past 4 GiB")
        << true  << 4 * kGiB + 77 << qint64(1) << text       << false << none                << false << 4 * kGiB + 77 << true;
    QTest::newRow("the text repeats itself at both places")
        << true  << atPoint4     << qint64(1) << text        << false << none                << true  << qint64(-1)   << true;
    QTest::newRow("a removal where the text repeats itself")
        << false << 4 * kGiB + 5 << qint64(2) << text        << false << none                << true  << qint64(-1)   << true;
    // clang-format on
}

// A change told before it is made, in a text where more than one place
// fits its notice, is followed only at a place proven for it, and only
// where exactly one is: where the view knows it starts, or where the bytes
// it leaves show it. Never the nearest of several.
void TestWidePositions::changePlacedOnlyWhereProven() {
    QFETCH(bool, inserting);
    QFETCH(qint64, position);
    QFETCH(qint64, length);
    QFETCH(qint64, textLength);
    QFETCH(bool, placesKnown);
    QFETCH(QList<qint64>, places);
    QFETCH(bool, repeating);
    QFETCH(qint64, placedAt);
    QFETCH(bool, byBytes);
    const VirtualText before(textLength, repeating);
    const QByteArray inserted = before.insertedBytes(std::min<qint64>(length, 1024));
    const editor::Placing placing = editor::placeBefore(
        {inserting, toldOf(position), toldOf(length), textLength}, inserted,
        [&]() -> editor::KnownPlaces {
            if (!placesKnown)
                return std::nullopt;
            return std::vector<qint64>(places.begin(), places.end());
        },
        before.reader());
    QCOMPARE(!placing.at, byBytes);
    std::optional<WideEdit> placed = placing.at;
    if (placing.evidence) {
        const VirtualText after = inserting ? before.inserting(position, length) : before.removing(position, length);
        placed = placing.evidence->placed(after.length(), after.reader());
    }
    QCOMPARE(placed ? placed->position : qint64(-1), placedAt);
    if (placed && (byBytes || !inserting))
        QCOMPARE(placed->length, length);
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

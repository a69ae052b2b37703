// Where a match may start: every place the bytes allow is found, in order,
// from the first byte of a text to the last place a match still fits, and
// nothing past the text's end is read.

#include "text/start_filter.h"

#include <QTest>

#include <memory>
#include <random>

using namespace text;

class TestStartFilter : public QObject {
    Q_OBJECT
private slots:
    void findsEachPlaceTheBytesAllow_data();
    void findsEachPlaceTheBytesAllow();
    void leavesAlonePatternsItCannotNarrow_data();
    void leavesAlonePatternsItCannotNarrow();
};

// Whether each place of the filter holds one of its bytes at `at`.
bool fits(const StartFilter& filter, const unsigned char* at) {
    for (const StartFilter::Place& place : filter.places())
        if (std::find(place.bytes.begin(), place.bytes.end(), at[place.offset]) == place.bytes.end())
            return false;
    return true;
}

void TestStartFilter::findsEachPlaceTheBytesAllow_data() {
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QByteArray>("alphabet");
    QTest::addColumn<int>("places");

    QTest::newRow("three places") << QByteArray(R"re((ADD_DATE|LAST_MODIFIED)="(\d+)")re")
                                  << QByteArray("\"=DFIL_adfil ") << 3;
    QTest::newRow("two places") << QByteArray("(a|b)x[yz]") << QByteArray("abxyzXYZ") << 3;
    QTest::newRow("one place") << QByteArray("(a|b|c|d|e|f|g|h|i)j") << QByteArray("aijJk") << 1;
}

// Texts of every length up to a few blocks, each in a block of exactly its
// size (so that the address sanitizer sees a read past it), searched from
// every place.
void TestStartFilter::findsEachPlaceTheBytesAllow() {
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, alphabet);
    QFETCH(int, places);
    const std::optional<StartFilter> filter = StartFilter::of(pattern, false);
    QVERIFY(filter);
    QCOMPARE(filter->places().size(), std::size_t(places));
    std::mt19937 random(7);
    for (std::size_t length = 0; length <= 160; ++length) {
        const auto text = std::make_unique<unsigned char[]>(length);
        for (std::size_t i = 0; i < length; ++i)
            text[i] = static_cast<unsigned char>(alphabet[qsizetype(random() % std::uint32_t(alphabet.size()))]);
        for (std::size_t from = 0; from <= length; ++from) {
            std::size_t expected = StartFilter::npos;
            for (std::size_t at = from; at < length && expected == StartFilter::npos; ++at) {
                const bool fitsIn = std::all_of(filter->places().begin(), filter->places().end(),
                                                [&](const StartFilter::Place& p) { return at + p.offset < length; });
                if (fitsIn && fits(*filter, text.get() + at))
                    expected = at;
            }
            QCOMPARE(filter->next(text.get(), length, from, length), expected);
            // The last place a match may start bounds the search too.
            if (expected != StartFilter::npos && expected > from)
                QCOMPARE(filter->next(text.get(), length, from, expected - 1), StartFilter::npos);
        }
    }
}

// A pattern whose every place allows many bytes, or whose matches may be
// empty or end early, or that this reading is unsure of, gets no filter.
void TestStartFilter::leavesAlonePatternsItCannotNarrow_data() {
    QTest::addColumn<QByteArray>("pattern");

    QTest::newRow("digits") << QByteArray(R"(\d+)");
    QTest::newRow("an empty match") << QByteArray("a?");
    QTest::newRow("an empty alternative") << QByteArray("abc|");
    QTest::newRow("a repeat from nothing") << QByteArray("(ab)*c");
    QTest::newRow("a brace that repeats nothing") << QByteArray("ab{x");
    QTest::newRow("an unclosed group") << QByteArray("(ab");
    QTest::newRow("letters and digits") << QByteArray(R"(\w\w)");
}

void TestStartFilter::leavesAlonePatternsItCannotNarrow() {
    QFETCH(QByteArray, pattern);
    QVERIFY(!StartFilter::of(pattern, false));
}

QTEST_GUILESS_MAIN(TestStartFilter)
#include "tst_start_filter.moc"

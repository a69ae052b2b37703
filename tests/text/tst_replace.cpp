// Replace: the options, the replacement dialect, refused and runaway patterns.

#include "text/replace.h"

#include "text/encodings.h"
#include "text/regex.h"
#include "text/search_budget.h"
#include "whole_search.h"

#include <QScopeGuard>

#include <sched.h>
#include <QTest>

#include <atomic>
#include <chrono>
#include <optional>
#include <random>
#include <thread>

using namespace text;
using End = Module1::PiecewiseReplace::HandedOn::End;
Q_DECLARE_METATYPE(text::Regex::Pause)

namespace {

// The same replacement over UTF-8 with its new text handed on in pieces
// (for a document filled as it comes): what was handed on, in order, once
// the size told first has been checked against it; or the error box.
struct HandedOn {
    QByteArray text;
    QString error;
};
HandedOn inPieces(const QByteArray& utf8, const QString& search, const QString& replacement, RegexOptions options) {
    HandedOn out;
    qint64 told = -1;
    const auto handed = Module1::PiecewiseReplace(search, replacement, options)
                            .handOn(
                                utf8,
                                [&](qint64 size) {
                                    QCOMPARE(told, -1);
                                    told = size;
                                    out.text.reserve(size);
                                },
                                [&](QByteArrayView piece) {
                                    [&] { QVERIFY(told >= 0); }();
                                    out.text.append(piece);
                                    return true;
                                });
    out.error = handed.error;
    // Taken whole, or failed with the box.
    [&] { QCOMPARE(handed.end, out.error.isEmpty() ? End::Whole : End::Failed); }();
    if (out.error.isEmpty())
        [&] { QCOMPARE(qint64(out.text.size()), told); }();
    return out;
}

// The first thread that asks the time spent, held once: busy for this much
// more of the processor, as a slower machine would make it; or taken off
// the processor until the wall clock is past the search's limit, as a
// machine whose cores other programs hold would.
constexpr auto kSlowedBy = std::chrono::milliseconds(2000);
static_assert(kSlowedBy > kSearchTimeFloor, "a search held busy spends more than the floor alone");
std::atomic<int> pauses = 0;
std::chrono::steady_clock::time_point pastTheLimit;
void busyOnce() {
    if (pauses++ != 0)
        return;
    const auto threadTime = SearchBudget::machineClocks().threadTime;
    const auto until = threadTime() + kSlowedBy;
    while (threadTime() < until) {
    }
}
void asleepOnce() {
    if (pauses++ == 0)
        std::this_thread::sleep_until(pastTheLimit);
}
void counted() { ++pauses; }

// What a search that its time limit stopped says.
QString timeLimitStopped(const QByteArray& text) {
    return QStringLiteral("it took more than %1 ms").arg(text::searchTimeLimit(text.size()).count());
}

}  // namespace

class TestReplace : public QObject {
    Q_OBJECT
private slots:
    void replaces_data();
    void replaces();
    void refusesAndLeavesTheTextAlone_data();
    void refusesAndLeavesTheTextAlone();
    void explodingReplaceAllEndsWithinTheTimeLimit_data();
    void explodingReplaceAllEndsWithinTheTimeLimit();
    void largeReplaceAllStaysWithinTheTimeLimit();
    void interpretedReplaceCompletesOnALargeText_data();
    void interpretedReplaceCompletesOnALargeText();
    void manyWaysWatchedWhereGroupsAreEntered();
    void eachPlaceChargedOnce_data();
    void eachPlaceChargedOnce();
    void aFailingPartEndsThePartsAhead();
    void listGrowthCountsForTheWholeOnly();
    void aPartThatGivesUpIsSearchedOnce();
    void verbsDecideWhereTheNextTryStarts_data();
    void verbsDecideWhereTheNextTryStarts();
    void oneTryThatReadsFarEnds_data();
    void oneTryThatReadsFarEnds();
    void runawayInOneStretchEndsAtItsLimit_data();
    void runawayInOneStretchEndsAtItsLimit();
    void searchTimeGrowsWithTheText_data();
    void searchTimeGrowsWithTheText();
    void handOnStopsWhereAppendTakesNoMore();
    void handOnTellsHowItEnded_data();
    void handOnTellsHowItEnded();
    void matchesKeptServeOnlyTheirText_data();
    void matchesKeptServeOnlyTheirText();
    void runawayPatternEndsInAnError_data();
    void runawayPatternEndsInAnError();
    void watchedFarReadsFindWhatThePatternFinds_data();
    void watchedFarReadsFindWhatThePatternFinds();
    void largeTextMatchesAsOneSearch_data();
    void largeTextMatchesAsOneSearch();
    void asciiMatchesBeyondAsciiOnlyTwoLetters_data();
    void asciiMatchesBeyondAsciiOnlyTwoLetters();
    void searchedAtItsLikelyStartsAsEverywhere_data();
    void searchedAtItsLikelyStartsAsEverywhere();
};

void TestReplace::replaces_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("dotAll");
    QTest::addColumn<QByteArray>("expected");

    const int utf8 = 86, latin1 = 23;
    // Options.
    QTest::newRow("first match only") << utf8 << QByteArray("a1 a2 a3") << "a\\d"
                                      << "x" << false << false << false << QByteArray("x a2 a3");
    QTest::newRow("all matches") << utf8 << QByteArray("a1 a2 a3") << "a\\d"
                                 << "x" << true << false << false << QByteArray("x x x");
    QTest::newRow("no match") << utf8 << QByteArray("abc") << "z"
                              << "x" << true << false << false << QByteArray("abc");
    QTest::newRow("empty replacement") << utf8 << QByteArray("a-b-c") << "-"
                                       << "" << true << false << false << QByteArray("abc");
    QTest::newRow("case-insensitive") << utf8 << QByteArray("Ab aB") << "ab"
                                      << "x" << true << false << false << QByteArray("x x");
    QTest::newRow("case-sensitive") << utf8 << QByteArray("Ab ab") << "ab"
                                    << "x" << true << true << false << QByteArray("Ab x");
    QTest::newRow("dot stops at CR and LF") << utf8 << QByteArray("a\r\nb a\rb a\nb axb") << "a.b"
                                            << "_" << true << false << false << QByteArray("a\r\nb a\rb a\nb _");
    QTest::newRow("dot-all crosses lines") << utf8 << QByteArray("a\rb a\nb") << "a.b"
                                           << "_" << true << false << true << QByteArray("_ _");
    QTest::newRow("^ after CR, LF, CR LF") << utf8 << QByteArray("a\rb\nc\r\nd") << "^"
                                           << ">" << true << false << false << QByteArray(">a\r>b\n>c\r\n>d");
    QTest::newRow("empty matches step past CR LF") << utf8 << QByteArray("ab\r\n") << "x*"
                                                   << "-" << true << false << false << QByteArray("-a-b-\r\n-");
    // After a group whose alternatives end at different places, a repeat
    // reached again sooner by the shorter way is still tried.
    QTest::newRow("shorter alternative before a repeat")
        << utf8 << QByteArray("xab ab") << "(?:ab|a)c*b"
        << "[$0]" << true << false << false << QByteArray("x[ab] [ab]");
    QTest::newRow("shorter alternative before a repeat, single-byte row")
        << latin1 << QByteArray("xab") << "(ab|a)\\d*?b"
        << "[$1]" << false << true << false << QByteArray("x[a]");
    QTest::newRow("empty alternative before a repeat")
        << utf8 << QByteArray("caf\xC3\xA9") << "(?:\xC3\xA9|)\\s*\xC3\xA9"
        << "_" << true << false << false << QByteArray("caf_");
    QTest::newRow("atomic group beginning with a lazy repeat")
        << utf8 << QByteArray("qq- q-") << "(?>q+?)-"
        << "[$0]" << true << false << false << QByteArray("q[q-] [q-]");
    QTest::newRow("atomic group of uneven alternatives") << utf8 << QByteArray("aa -a") << "(?>a+|)a"
                                                         << "[$0]" << true << false << false << QByteArray("aa -a");
    QTest::newRow("lazy repeat before a verb") << utf8 << QByteArray("aab") << "a+?(*PRUNE)b"
                                               << "[$0]" << true << false << false << QByteArray("a[ab]");
    // A group left behind by a failed way takes no part in the match.
    QTest::newRow("group of a possessive repeat that failed") << utf8 << QByteArray("xz") << "(x)*+y|z"
                                                              << "[$1]" << true << false << false << QByteArray("x[]");
    // After (*SKIP) the JIT would let the search past the first empty
    // match find one at the text's end.
    QTest::newRow("skip verb") << utf8 << QByteArray("aa") << "|\\N++(*SKIP)\\r"
                               << "[]" << true << false << false << QByteArray("[]a[]a[]");
    // A callout before every item would make it too large for PCRE2.
    QTest::newRow("many ways and many items") << utf8 << QByteArray("cdab cd") << "(?:ab|cd){2000}|cd"
                                              << "_" << true << false << false << QByteArray("_ab _");
    QTest::newRow("UTF-8 character") << utf8 << QByteArray("caf\xC3\xA9!") << "f.!"
                                     << "F" << true << false << false << QByteArray("caF");
    QTest::newRow("UTF-8 invalid bytes kept") << utf8
                                              << QByteArray(
                                                     "a\xFF"
                                                     "b a")
                                              << "a"
                                              << "x" << true << false << false
                                              << QByteArray(
                                                     "x\xFF"
                                                     "b x");
    // \D, \W and \S match every character but the ones they exclude, also
    // beyond ASCII, repeated or not, where the text holds invalid bytes too;
    // the same within classes, quoted or escaped keep their meaning.
    struct Negated {
        const char* name;
        const char* pattern;
        QByteArray text;
        QByteArray expected;
    };
    const QByteArray wide = "\xC3\xA9!\xE2\x82\xAC!\xF0\x9F\x98\x80!";
    // clang-format off
    const Negated negated[] = {
        {"\\D, \\W, \\S beyond ASCII",  "\\D!|\\W\\W|\\S(?=\\S)",  wide,                                  "___"},
        {"... with an invalid byte",     "\\D!|\\W\\W|\\S(?=\\S)",  "\xFF" + wide,                         "\xFF___"},
        {"\\W+ over accented words",     "\\W+",                   "caf\xC3\xA9 au\xC2\xA0lait, \xE2\x80\x94 ok", "caf_au_lait_ok"},
        {"within classes",               "[\\W][^\\S\\d]?[]\\D]",  "\xC3\xA9 ]\xC3\xA9" "a",                  "__"},
        {"quoted",                       "\\Q\\W\\E+",              "\\W\\WW \xC3\xA9",                      "__ \xC3\xA9"},
        {"escaped backslash",            "\\\\W",                 "\\W \xC3\xA9",                          "_ \xC3\xA9"},
        {"POSIX class beside",           "[[:alpha:]]\\S",        "a\xC3\xA9" "b",                          "_b"},
        {"an \\E before a class's first ]", "[\\E]\\D]",           "ab1]",                               "__1_"},
        {"... in a negated class",       "[^\\E]\\D]",          "ab1]x]",                             "ab_]x]"},
        {"blanks skipped in a class",    "(?xx)[ ]\\D]",        "ab1]",                               "__1_"},
        {"a comment holding a [",        "(?x)#[\n[]\\D]",      "ab1]",                               "__1_"},
    };
    // clang-format on
    for (const Negated& c : negated)
        QTest::newRow(c.name) << utf8 << c.text << QString::fromUtf8(c.pattern) << "_" << true << true << false
                              << c.expected;
    QTest::newRow("byte row: one byte each") << latin1 << QByteArray("caf\xE9!") << "f.!"
                                             << "F" << true << false << false << QByteArray("caF");
    QTest::newRow("byte row: pattern in its encoding") << latin1 << QByteArray("caf\xE9") << "é"
                                                       << "e" << true << true << false << QByteArray("cafe");
    // The replacement dialect.
    QTest::newRow("$N") << utf8 << QByteArray("ab") << "(a)(b)"
                        << "$2$1" << true << false << false << QByteArray("ba");
    QTest::newRow("${N}") << utf8 << QByteArray("ab") << "(a)(b)"
                          << "${1}0" << true << false << false << QByteArray("a0");
    QTest::newRow("\\N") << utf8 << QByteArray("ab") << "(a)(b)"
                         << "\\2\\1" << true << false << false << QByteArray("ba");
    QTest::newRow("$0 whole match") << utf8 << QByteArray("ab") << "b"
                                    << "[$0]" << true << false << false << QByteArray("a[b]");
    QTest::newRow("unset group") << utf8 << QByteArray("ab") << "(x)?b"
                                 << "<$1>" << true << false << false << QByteArray("a<>");
    QTest::newRow("group beyond the pattern") << utf8 << QByteArray("ab") << "b"
                                              << "<$7>" << true << false << false << QByteArray("a<>");
    QTest::newRow("\\xHH and one digit") << utf8 << QByteArray("a") << "a"
                                         << "\\x20\\x41\\x9" << true << false << false << QByteArray(" A\t");
    QTest::newRow("\\x{H..} UTF-8") << utf8 << QByteArray("a") << "a"
                                    << "\\x{e9}\\x{1F600}" << true << false << false
                                    << QByteArray("\xC3\xA9\xF0\x9F\x98\x80");
    QTest::newRow("\\x{FEFF} is a character") << utf8 << QByteArray("a") << "^a"
                                              << "\\x{FEFF}a" << true << false << false
                                              << QByteArray(
                                                     "\xEF\xBB\xBF"
                                                     "a");
    QTest::newRow("\\xHH byte row") << latin1 << QByteArray("a") << "a"
                                    << "\\xE9" << true << false << false << QByteArray("\xE9");
    QTest::newRow("\\x{H..} too large for a byte") << latin1 << QByteArray("a") << "a"
                                                   << "\\x{100}" << true << false << false << QByteArray("\\x{100}");
    QTest::newRow("\\t \\n \\r \\\\ \\$") << utf8 << QByteArray("a") << "a"
                                          << "\\t\\n\\r\\\\\\$1" << true << false << false << QByteArray("\t\n\r\\$1");
    QTest::newRow("other $ and backslash literal")
        << utf8 << QByteArray("a") << "a"
        << "$x ${y} ${1 \\q \\x \\" << true << false << false << QByteArray("$x ${y} ${1 \\q \\x \\");
    // Over 2 MiB with a result three times as long: the room reserved for a
    // result the size of the text is outgrown several times on the way.
    QTest::newRow("result far longer than the text")
        << utf8 << QByteArray("ab").repeated(1 << 20) << "(a)(b)"
        << "$2$1\\2\\1${2}${1}" << true << false << false << QByteArray("bababa").repeated(1 << 20);
    // The engine runs each pattern whole behind a check of the time limit:
    // alternatives, start-of-pattern settings, an open quotation and a
    // trailing extended-mode comment keep their meaning.
    QTest::newRow("alternatives at the top") << utf8 << QByteArray("a-b-c") << "b|a"
                                             << "x" << true << false << false << QByteArray("x-x-c");
    QTest::newRow("start-of-pattern setting") << utf8 << QByteArray("ab\nab") << "(*LF)(*NO_JIT)b$|a"
                                              << "x" << true << false << false << QByteArray("xx\nxx");
    QTest::newRow("quotation left open") << utf8 << QByteArray("a|b a)") << "\\Qa|b"
                                         << "x" << true << false << false << QByteArray("x a)");
    QTest::newRow("quotation holding a parenthesis") << utf8 << QByteArray("a)b") << "\\Qa)"
                                                     << "x" << true << false << false << QByteArray("xb");
    QTest::newRow("extended mode, comment at the end") << utf8 << QByteArray("a b ab") << "(?x) a b # the pair"
                                                       << "x" << true << false << false << QByteArray("a b x");
    // Long texts are searched a slice of starting places at a time; what
    // stands at a slice's edge (a character, a CR LF, the end) is found as
    // anywhere else.
    QTest::newRow("characters across slice edges") << utf8 << QByteArray("a\xC3\xA9").repeated(3000) << "\u00E9"
                                                   << "x" << true << false << false << QByteArray("ax").repeated(3000);
    QTest::newRow("line starts across slice edges")
        << utf8 << QByteArray("abc\r\n").repeated(3000) << "^"
        << "> " << true << false << false << QByteArray("> abc\r\n").repeated(3000);
    QTest::newRow("end of a long text") << latin1 << QByteArray(10000, 'a') << "$"
                                        << "!" << true << false << false << QByteArray(10000, 'a') + "!";
    QTest::newRow("empty matches across slice edges")
        << latin1 << QByteArray("ab").repeated(3000) << "x*"
        << "-" << true << false << false << "-" + QByteArray("a-b-").repeated(3000);
    QTest::newRow("two blanks at line starts") << utf8 << QByteArray("    a\r   b") << "^\\x20\\x20+"
                                               << "\\x20\\x20" << true << false << false << QByteArray("  a\r  b");
    // A pattern of ASCII alone searches a UTF-8 text byte by byte; these
    // find what reading it character by character finds: constructs that
    // match a whole character, a character's case partners, and empty
    // matches, which could fall inside a character.
    const QByteArray e = "\xC3\xA9";  // é
    struct Whole {
        const char* name;
        const char* pattern;
        bool caseSensitive;
        QByteArray text;
        QByteArray expected;
    };
    // clang-format off
    const Whole wholes[] = {
        {"any character",            ".!",        true,  e + "!",                 "x"},
        {"negated class",            "[^a]!",     true,  e + "!",                 "x"},
        {"not a line end",           "\\N!",      true,  e + "!",                 "x"},
        {"character by number",      "\\x{e9}",   true,  e,                       "x"},
        {"character by two digits",  "\\xe9",     true,  e,                       "x"},
        {"repeated character",       "\u00E9+",   true,  e + e,                   "x"},
        {"class of a character",     "[\u00E9]",  true,  e + e,                   "xx"},
        {"case partner of é",        "\u00C9",    false, e,                       "x"},
        {"caseless by option",       "(?i)s",     true,  "\xC5\xBF",              "x"},
        {"long s",                   "s",         false, "\xC5\xBF s S",          "x x x"},
        {"Kelvin sign",              "k",         false, "\xE2\x84\xAA k K",      "x x x"},
        {"range holding s",          "[r-t]+",    false, "r\xC5\xBF" "T",           "x"},
        {"case kept: long s",        "s",         true,  "\xC5\xBF s S",          "\xC5\xBF x S"},
        {"word class",               "\\w+",      false, "caf" + e + " au",       "x" + e + " x"},
        {"word boundary",            "\\bcaf\\b", false, "caf" + e,                "x" + e},
        {"space class",              "\\s",       false, "a\xC2\xA0" "b c",         "a\xC2\xA0" "bxc"},
        {"empty match in between",   "\\B",       false, "a" + e,                 "a" + e + "x"},
        {"groups, invalid bytes",    "(a)(d+)",   false, "\xC3" "ad\xFF" "ADD" + e, "\xC3" "x\xFF" "x" + e},
        {"no start at the LF of CR LF",  "\\ss",      false, "line\r\nsecond",        "line\r\nsecond"},
        {"... after a word character",   "\\s\\wk",    false, "x\r\nak",                "x\r\nak"},
        {"... in a repeated class",      "[k\\s]{2}x", false, "a\r\n\tx",              "a\r\n\tx"},
    };
    // clang-format on
    for (const Whole& w : wholes)
        QTest::newRow(w.name) << utf8 << w.text << QString::fromUtf8(w.pattern) << "x" << true << w.caseSensitive
                              << false << w.expected;
    // A leading byte-order mark the row reads stays first: "^" matches
    // after it, and the text after it is read and written in its order.
    const int utf16 = 80, utf32 = 83, utf16le = 82;
    const auto le16 = [](const char* ascii) {
        QByteArray out;
        for (const char* c = ascii; *c; ++c)
            out.append(*c).append('\0');
        return out;
    };
    QTest::newRow("UTF-8 mark stays first") << utf8
                                            << QByteArray(
                                                   "\xEF\xBB\xBF"
                                                   "ab\ncd")
                                            << "^"
                                            << "#" << true << false << false
                                            << QByteArray(
                                                   "\xEF\xBB\xBF"
                                                   "#ab\n#cd");
    QTest::newRow("UTF16 little-endian mark stays first")
        << utf16 << "\xFF\xFE" + le16("ab\ncd") << "^"
        << "#" << true << false << false << "\xFF\xFE" + le16("#ab\n#cd");
    QTest::newRow("UTF32 little-endian mark stays first")
        << utf32 << QByteArray("\xFF\xFE\0\0a\0\0\0", 8) << "^"
        << "#" << true << false << false << QByteArray("\xFF\xFE\0\0#\0\0\0a\0\0\0", 12);
    QTest::newRow("UTF16 big-endian mark, U+FFFE after it")
        << utf16 << QByteArray("\xFE\xFF\xFF\xFE\0a", 6) << "a"
        << "#" << true << false << false << QByteArray("\xFE\xFF\xFF\xFE\0#", 6);
    QTest::newRow("UTF16 unmarked: big-endian, # first") << utf16 << QByteArray("\0a", 2) << "^"
                                                         << "#" << true << false << false << QByteArray("\0#\0a", 4);
    QTest::newRow("UTF16LE: U+FEFF a character like any other")
        << utf16le << "\xFF\xFE" + le16("a") << "^"
        << "#" << true << false << false << le16("#") + "\xFF\xFE" + le16("a");
    // Over 1 MiB the text is searched in parts: a long s in the last one
    // counts for all.
    const QByteArray middle = QByteArray("a\n").repeated(600000);
    QTest::newRow("long s in the last part") << utf8 << "s\n" + middle + "\xC5\xBF\n"
                                             << "s"
                                             << "x" << true << false << false << "x\n" + middle + "x\n";
}

void TestReplace::replaces() {
    QFETCH(int, row);
    QFETCH(QByteArray, text);
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(bool, all);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, dotAll);
    QFETCH(QByteArray, expected);
    const auto result = Module1::rep_cmd({text, row}, search, replacement, {all, caseSensitive, dotAll});
    QVERIFY2(result, qPrintable(result.detail));
    QCOMPARE(*result.bytes, expected);
    if (text::isUtf8Row(row)) {
        const HandedOn handedOn = inPieces(text, search, replacement, {all, caseSensitive, dotAll});
        QCOMPARE(handedOn.error, QString());
        QCOMPARE(handedOn.text, expected);
    }
}

void TestReplace::refusesAndLeavesTheTextAlone_data() {
    QTest::addColumn<QString>("search");
    QTest::newRow("empty") << QString();
    QTest::newRow("unbalanced parenthesis") << "(ab";
    QTest::newRow("bad class") << "[a";
    QTest::newRow("nothing to repeat") << "*a";
    QTest::newRow("closing parenthesis alone") << "a)(b";
}

void TestReplace::refusesAndLeavesTheTextAlone() {
    QFETCH(QString, search);
    const auto result = Module1::rep_cmd({"abc", 86}, search, "x", {true, false, false});
    QVERIFY(!result);
    QCOMPARE(result.error, QStringLiteral("Err. repcmd (mod1)."));
    // Handed on in pieces, nothing is: not even a size.
    const HandedOn handedOn = inPieces("abc", search, "x", {true, false, false});
    QCOMPARE(handedOn.error, QStringLiteral("Err. repcmd (mod1)."));
    QCOMPARE(handedOn.text, QByteArray());
}

// A large text is searched in parts at once; the matches must be those of
// one search from the start: matches reaching across the parts' starts,
// empty matches at every line, one match over nearly all of the text.
void TestReplace::largeTextMatchesAsOneSearch_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QByteArray>("expected");

    constexpr int kLines = 120000;  // about 3 MiB
    QByteArray lines, joined, prefixed, dated;
    for (int i = 0; i < kLines; ++i) {
        const QByteArray number = QByteArray::number(i);
        lines += "entry " + number + " ADD_DATE=\"" + number + "\"\n";
        // Each match takes the line end and the next line's first word.
        if (i % 2 == 0)
            joined += "entry " + number + " ADD_DATE=\"" + number + "\"";
        else
            joined += "<" + number + ">entry " + number + " ADD_DATE=\"" + number + "\"\n";
        prefixed += "> entry " + number + " ADD_DATE=\"" + number + "\"\n";
        dated += "entry " + number + " ADD_DATE=\"" + number + "000\"\n";
    }
    // "^" matches after every line end but the text's last (as in Perl).
    QTest::newRow("matches across line ends") << lines << R"(\n(entry) (\d+)( ADD_DATE="\d+"\n))"
                                              << "<$2>$1 $2$3" << joined;
    QTest::newRow("an empty match at every line") << lines << "^"
                                                  << "> " << prefixed;
    QTest::newRow("one match over almost all") << lines << R"((?s)ADD_DATE=".*ADD_DATE)"
                                               << "-"
                                               << "entry 0 -=\"" + QByteArray::number(kLines - 1) + "\"\n";
    QTest::newRow("groups on every line") << lines << R"re((add_date)="(\d+)")re"
                                          << "$1=\"${2}000\"" << dated;
    QTest::newRow("anchored at the search's start") << lines << R"(\Gentry \d+ )"
                                                    << "" << lines.mid(8);
    // A match on every short line: each part's list outgrows the heap's
    // blocks and takes pages of its own.
    QTest::newRow("a match on every short line") << QByteArray("ab\n").repeated(1024 * 1024) << "(b)"
                                                 << "[$1]" << QByteArray("a[b]\n").repeated(1024 * 1024);
}

void TestReplace::largeTextMatchesAsOneSearch() {
    QFETCH(QByteArray, text);
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(QByteArray, expected);
    const auto result = Module1::rep_cmd({text, 86}, search, replacement, {true, false, false});
    QVERIFY2(result, qPrintable(result.detail));
    QCOMPARE(result.bytes->size(), expected.size());
    QVERIFY(*result.bytes == expected);
    // Handed on in pieces, in order.
    const HandedOn handedOn = inPieces(text, search, replacement, {true, false, false});
    QCOMPARE(handedOn.error, QString());
    QCOMPARE(handedOn.text.size(), expected.size());
    QVERIFY(handedOn.text == expected);
}

// A pattern of ASCII alone searches a UTF-8 text byte by byte unless the
// text holds U+017F or U+212A: no other character beyond ASCII may match an
// ASCII letter without regard to case, or \\w, \\s or \\d at all, whether
// read as a character or as a byte.
void TestReplace::asciiMatchesBeyondAsciiOnlyTwoLetters_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QByteArray>("expected");

    QByteArray characters, lettersLeft;
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const QByteArray utf8 = QString::fromUcs4(&c, 1).toUtf8();
        characters += utf8;
        if (c != 0x17F && c != 0x212A)
            lettersLeft += utf8;
    }
    QByteArray bytes;
    for (int b = 0x80; b <= 0xFF; ++b)
        bytes += char(b);
    QTest::newRow("letters, as characters") << characters << "[a-z]" << lettersLeft;
    QTest::newRow("\\w, \\s, \\d, as characters") << characters << "[\\w\\s\\d]" << characters;
    QTest::newRow("\\w, \\s, \\d, as bytes") << bytes << "[\\w\\s\\d]" << bytes;
    QTest::newRow("letters, as bytes") << bytes << "[a-z]" << bytes;
}

void TestReplace::asciiMatchesBeyondAsciiOnlyTwoLetters() {
    QFETCH(QByteArray, text);
    QFETCH(QString, search);
    QFETCH(QByteArray, expected);
    const auto result = Module1::rep_cmd({text, 86}, search, "", {true, false, false});
    QVERIFY2(result, qPrintable(result.detail));
    QVERIFY(*result.bytes == expected);
}

// A pattern of ASCII alone without one starting byte is searched only where
// the bytes at a few places of it fit (text/start_filter.h). The same
// pattern with an empty lookahead at its end is searched everywhere; both
// must find the same matches: in texts of every length up to a few vector
// blocks, where a match may end at the text's last byte, and in one large
// enough to be searched in parts, in UTF-8 and in a single-byte row.
void TestReplace::searchedAtItsLikelyStartsAsEverywhere_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QByteArrayList>("pieces");  // the texts are made of these, drawn at random

    const QByteArrayList dates{
        "ADD_DATE=\"", "add_date=\"", "LAST_MODIFIED=\"", "Last_Modified=", "ADD_", "LAST", "=\"", "\"", "2024", "7",
        " ",           "\n"};
    QTest::newRow("either attribute") << R"re((ADD_DATE|LAST_MODIFIED)="(\d+)")re" << false << dates;
    QTest::newRow("either attribute, case kept") << R"re((ADD_DATE|LAST_MODIFIED)="(\d+)")re" << true << dates;
    QTest::newRow("alternatives of other lengths")
        << "(a|bc)d{2}e" << false << QByteArrayList{"a", "bc", "BC", "d", "D", "e", "E", "\r\n"};
    QTest::newRow("an optional letter") << "(x|y)b?c" << false << QByteArrayList{"x", "Y", "b", "c", "C", "-"};
    QTest::newRow("an optional group") << "(q|w)(yz)?w[0-9]" << true
                                       << QByteArrayList{"q", "w", "W", "yz", "YZ", "0", "9", "a"};
    QTest::newRow("a class, a hyphen, a dot")
        << "(a|b)[a-c][-x]\\." << false << QByteArrayList{"a", "B", "c", "x", "X", "-", ".", ","};
    QTest::newRow("a counted class") << "(x|#)[A-Fa-f]{2}#" << true
                                     << QByteArrayList{"x", "#", "a", "F", "e", "G", "g"};
    QTest::newRow("repeats from a group") << "(?:ab|cd)+e" << false << QByteArrayList{"ab", "CD", "cd", "e", "a"};
    QTest::newRow("a range of repeats") << "(q|r)q{2,3}r" << false << QByteArrayList{"q", "r", "Q", "R", " "};
    QTest::newRow("no repeat at all") << "(a|z)x{0}bc" << false << QByteArrayList{"a", "z", "x", "bc", "BC"};
    QTest::newRow("word boundaries and line starts")
        << "(\\bfo|ba\\b)o\\s^x" << false << QByteArrayList{"fo", "ba", "o", "O", "x", " ", "\r\n", "\n"};
    QTest::newRow("nested alternatives") << "([ab]c|d)(e|fg)h" << false
                                         << QByteArrayList{"a", "b", "c", "d", "e", "fg", "h", "H"};
    QTest::newRow("more ways than are followed apart")
        << "(a|bb)(c|dd)(e|ff)(g|hh)(i|jj)(k|ll)m" << false
        << QByteArrayList{"acegikm", "bbddffhhjjllM", "adfgjkm", "acegik", "bbdd", "ffhhjjllm", "a", "m"};
    // Found by a review, both in the single-byte row: the filter tried the
    // LF of a CR LF, where PCRE2 starts nothing after a failed try at the
    // CR, and every place of a pattern PCRE2 tries at the search's start
    // alone.
    QTest::newRow("a start at a line end") << "\\s\\w" << false << QByteArrayList{"\r\n", "a", " ", "b"};
    QTest::newRow("taken for anchored") << "(?:x|\\A){0}[tu]" << false << QByteArrayList{"t", "u", "a", " "};
    QTest::newRow("many first letters") << "(a|b|c|d|e|f|g|h|i)j" << false
                                        << QByteArrayList{"a", "e", "i", "j", "J", "k"};
}

void TestReplace::searchedAtItsLikelyStartsAsEverywhere() {
    QFETCH(QString, search);
    QFETCH(bool, caseSensitive);
    QFETCH(QByteArrayList, pieces);
    std::mt19937 random(20261214);
    const auto randomText = [&](qsizetype size) {
        QByteArray text;
        while (text.size() < size)
            text += pieces[qsizetype(random() % std::uint32_t(pieces.size()))];
        text.truncate(size);
        return text;
    };
    QList<QByteArray> texts;
    for (qsizetype size = 0; size <= 100; ++size)
        texts << randomText(size);
    texts << randomText(1536 * 1024);
    const RegexOptions options{.replaceAllMatches = true, .caseSensitive = caseSensitive};
    for (const int row : {86, 94}) {
        for (const QByteArray& text : texts) {
            const auto searched = Module1::rep_cmd({text, row}, search, "<$0>", options);
            const auto everywhere = Module1::rep_cmd({text, row}, search + "(?=)", "<$0>", options);
            QVERIFY2(searched && everywhere, qPrintable(searched.detail + everywhere.detail));
            // One PCRE2 takes for anchored matches only where a call begins:
            // at the text's start, and after each match.
            if (text.size() > 1024 * 1024 && !search.contains("\\A"))
                QVERIFY2(searched.bytes->count('<') > 50, "the pieces make matches");
            QVERIFY2(*searched.bytes == *everywhere.bytes, qPrintable(QStringLiteral("row %1, %2 bytes: %3")
                                                                          .arg(row)
                                                                          .arg(text.size())
                                                                          .arg(QString::fromLatin1(text.left(200)))));
        }
    }
}

// A pattern whose matching explodes at every line of a text: each attempt
// stays within the match limit, so only the time limit stops the whole,
// also where the text is searched in parts at once.
void TestReplace::explodingReplaceAllEndsWithinTheTimeLimit_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QByteArray>("text");
    const QByteArray line = QByteArray(22, 'a') + "b\n";
    QTest::newRow("one search") << "(a+)+$" << line.repeated(300);
    QTest::newRow("in parts") << "(a+)+$" << line.repeated(50000);  // 1.2 MB
    // A verb keeps this one on PCRE2's interpreter, tried at each line's
    // start only, each a search of 0.1 s (more under the sanitizers)
    // within the match limit.
    QTest::newRow("on the interpreter") << "^(?:(?:a|aa)+$|(*PRUNE)x)" << (QByteArray(29, 'a') + "!\n").repeated(200);
}

void TestReplace::explodingReplaceAllEndsWithinTheTimeLimit() {
    QFETCH(QString, search);
    QFETCH(QByteArray, text);
    const auto result = Module1::rep_cmd({text, 86}, search, "x", {true, false, false});
    QVERIFY(!result);
    QCOMPARE(result.error, QStringLiteral("Err. repcmd (mod1)."));
    QVERIFY2(result.detail.contains(timeLimitStopped(text)), qPrintable(result.detail));
}

// A Replace All over a 100 MB export completes: the time limit is far above
// what legitimate work needs.
void TestReplace::largeReplaceAllStaysWithinTheTimeLimit() {
    const QByteArray line =
        "<DT><A HREF=\"https://example.org/a\" ADD_DATE=\"1234567890\" LAST_MODIFIED=\"1234567891\">Title</A>\n";
    const QByteArray text = line.repeated(100'000'000 / line.size());
    struct Case {
        const char* search;
        const char* replacement;
        qsizetype shorterByPerLine;
    };
    for (const Case& c :
         {Case{"ADD_DATE=\"\\d+\"", "ADD_DATE=\"0\"", 9}, Case{"(ADD_DATE|LAST_MODIFIED)=\"(\\d+)\"", "$1=\"0\"", 18},
          // Each of the four runs of non-blanks becomes one "x".
          Case{"\\S+", "x", line.size() - 8}}) {
        const auto result = Module1::rep_cmd({text, 86}, QString::fromLatin1(c.search),
                                             QString::fromLatin1(c.replacement), {true, false, false});
        QVERIFY2(result, qPrintable(result.detail));
        QCOMPARE(result.bytes->size(), text.size() - text.size() / line.size() * c.shorterByPerLine);
    }
}

// A Replace that PCRE2's interpreter runs completes over a large export, the
// text unchanged, as one its JIT runs does: each of its calls reads about
// as far as its matches and tries, not to the text's end (which made these
// take minutes and be refused at a stretch's limit): where the text's UTF-8
// is checked, where a first character is hunted for, and where the UTF-8
// holds invalid bytes.
void TestReplace::interpretedReplaceCompletesOnALargeText_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("text");  // in the row
    const QByteArray entry =
        "<DT><A HREF=\"https://example.org/caf\xC3\xA9\" ADD_DATE=\"1234567890\" "
        "ICON=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAABAAAAAQ\">Title</A>\n";
    const auto exportOf = [&](qsizetype mib) { return entry.repeated((mib << 20) / entry.size()); };
    QByteArray invalid = exportOf(32);
    for (qsizetype i = 999; i < invalid.size(); i += 1000)
        invalid[i] = char(0xFF);
    // A POSIX class beside \S in UTF-8 keeps a pattern on the interpreter.
    QTest::newRow("UTF-8 checked") << R"(([[:blank:]]ICON="\S*"))"
                                   << "$1" << 86 << exportOf(16);
    QTest::newRow("UTF-8 with invalid bytes") << R"(~(*SKIP)\d)"
                                              << "" << 86 << invalid;
    // A group repeated possessively keeps it there in any row.
    QTest::newRow("a first character hunted for") << R"(([~^]\d)++)"
                                                  << "$1" << 23 << exportOf(64);
    QTest::newRow("as characters") << R"(([[:blank:]]ICON="\S*"))"
                                   << "$1" << 82 << text::encode(QString::fromUtf8(exportOf(8)), 82);
}

void TestReplace::interpretedReplaceCompletesOnALargeText() {
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(int, row);
    QFETCH(QByteArray, text);
    const auto result = Module1::rep_cmd({text, row}, search, replacement, {true, false, false});
    QVERIFY2(result, qPrintable(result.detail));
    QVERIFY(*result.bytes == text);
}

namespace {

// Clocks that count a search's looks at the time: each reading of the wall
// clock is as far on as a thread waits before it reads its own time again,
// and each reading of a thread's time a tick on, so that each look charges
// one tick, on any machine and under any load.
// The test's thread may spend a long while once, at the look after the one
// that starts its account; the looks of the other threads are counted
// apart.
std::atomic<std::int64_t> tickNs = 1;
std::atomic<std::int64_t> ticksRead = 0;
std::atomic<std::int64_t> othersTicksRead = 0;
thread_local bool testsThread = false;
thread_local int looksBeforeTheWhile = 0;
thread_local std::int64_t whileNs = 0;
thread_local std::int64_t wallReadings = 0;
thread_local std::int64_t threadNs = 0;
std::chrono::nanoseconds countedWall() { return ++wallReadings * SearchBudget::kReadEvery; }
std::chrono::nanoseconds countedThreadTime() {
    ++ticksRead;
    if (!testsThread)
        ++othersTicksRead;
    threadNs += tickNs;
    if (whileNs != 0 && looksBeforeTheWhile-- == 0)
        threadNs += std::exchange(whileNs, 0);
    return std::chrono::nanoseconds(threadNs);
}
const SearchBudget::Clocks kCountedClocks{.wall = countedWall, .threadTime = countedThreadTime};

// While it lives, searches read the counting clocks, a tick a look, and
// the test's thread is told apart from the others.
struct CountedClocks {
    CountedClocks() {
        Regex::searchClocks = &kCountedClocks;
        testsThread = true;
        tickNs = 1;
    }
    ~CountedClocks() {
        Regex::searchClocks = nullptr;
        testsThread = false;
        whileNs = 0;
    }
    Q_DISABLE_COPY_MOVE(CountedClocks)
};

// Runs `work` on the calling thread's first `cpus` processors (0: all its
// own), which is as many parts as a search makes (base::parallelShares()).
template <class Work>
void onCpus(int cpus, const Work& work) {
    cpu_set_t before;
    QCOMPARE(sched_getaffinity(0, sizeof before, &before), 0);
    const auto restored = qScopeGuard([&before] { sched_setaffinity(0, sizeof before, &before); });
    if (cpus > 0) {
        cpu_set_t given;
        CPU_ZERO(&given);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cpus; ++cpu)
            if (CPU_ISSET(cpu, &before)) {
                CPU_SET(cpu, &given);
                ++taken;
            }
        QCOMPARE(sched_setaffinity(0, sizeof given, &given), 0);
    }
    work();
}

}  // namespace

// A pattern of more than 1,024 ways is watched where each entry into a
// group of alternatives begins, not before every item, which took 12-15
// times the JIT's own time (docs/performance.md). Counted in looks at the
// time, a tick each: the same pattern read as unsure (extended mode, with
// nothing it changes) has a callout before every item.
void TestReplace::manyWaysWatchedWhereGroupsAreEntered() {
    const QByteArray text = QByteArray(QByteArray(215, 'x') + '\n').repeated(200);
    const QByteArray pattern = "(?:x|xx|y){7}Z";
    const auto looks = [&](const QByteArray& searched) {
        CountedClocks clocks;
        ticksRead = 0;
        const QByteArray replaced = Regex(searched, {.replaceAllMatches = true}, true).replace(text, "-");
        return std::pair(replaced, ticksRead.load());
    };
    const auto [watched, sparse] = looks(pattern);
    const auto [plain, everyItem] = looks("(?x)" + pattern);
    QCOMPARE(watched, plain);
    QVERIFY2(sparse * 3 < everyItem,
             qPrintable(QStringLiteral("%1 looks, %2 before every item").arg(sparse).arg(everyItem)));
}

// The limits count the work of the one search a single thread makes,
// whatever part of it each thread does: a part after the first, searched
// ahead as if a search began at its start, is charged only where the
// search takes its matches on. Here the second part begins between two
// characters a match takes together, so that the search tries every one of
// its places again, never meeting the part's matches: charged for both
// (at 653a9a0), a search within its limit on one core was refused on two.
// The time is counted in looks at it (the counting clocks), the tick set so
// that the search on one core spends four fifths of its limit.
void TestReplace::eachPlaceChargedOnce_data() {
    QTest::addColumn<int>("cpus");
    QTest::newRow("one core") << 1;
    QTest::newRow("two cores") << 2;
    QTest::newRow("every core") << 0;
}

void TestReplace::eachPlaceChargedOnce() {
    QFETCH(int, cpus);
    if (cpus > 1 && std::thread::hardware_concurrency() < unsigned(cpus))
        QSKIP("fewer cores than the row needs");
    // Lines of three bytes, one stretch, a part from the line after its
    // middle: at an odd place, between two characters "(?s).." takes.
    QByteArray text = QByteArray("ab\n").repeated((qsizetype{3} << 19) / 3);
    const qsizetype middle = text.size() / 2;
    if ((text.indexOf('\n', middle) + 1) % 2 == 0)
        text.prepend('a');
    const auto search = [&] { return Module1::rep_cmd({text, 86}, "(?s)..", "$0", {true, true, false}); };
    const CountedClocks counted;
    ticksRead = 0;
    onCpus(1, [&] { QVERIFY(search()); });
    const auto limit = std::chrono::nanoseconds(text::searchTimeLimit(text.size())).count();
    tickNs = limit * 4 / 5 / ticksRead;
    onCpus(cpus, [&] {
        const auto result = search();
        QVERIFY2(result, qPrintable(result.detail));
        QVERIFY(*result.bytes == text);
    });
}

namespace {

// Holds each part ahead at its first look until the search's own part (on
// the test's thread) has come to its first.
std::atomic<bool> firstPartLooks = false;
void partsAheadWaitForTheFirst() {
    if (testsThread) {
        firstPartLooks = true;
        firstPartLooks.notify_all();
        return;
    }
    firstPartLooks.wait(false);
}

}  // namespace

// The search's own part, failing, ends the parts ahead at their next look
// at the time, not once they are through: here it spends its stretch's
// limit (and not the whole search's, which the parts ahead would see) at
// its first look, on the calling thread, while the parts ahead, held until
// then and within their limits, would look thousands of times more.
void TestReplace::aFailingPartEndsThePartsAhead() {
    if (std::thread::hardware_concurrency() < 2)
        QSKIP("one core: no part is searched ahead");
    const QByteArray text = QByteArray("ab\n").repeated((qsizetype{8} << 20) / 3);
    const auto search = [&] { return Module1::rep_cmd({text, 86}, "[ab]", "$0", {true, true, false}); };
    const CountedClocks counted;
    othersTicksRead = 0;
    QVERIFY(search());
    const std::int64_t looksAhead = othersTicksRead;
    QVERIFY(looksAhead > 1000);
    // 20 s: past the first stretch's 13.5 s, within the whole's 25.5.
    whileNs = std::chrono::nanoseconds(std::chrono::seconds(20)).count();
    looksBeforeTheWhile = 1;
    othersTicksRead = 0;
    firstPartLooks = false;
    Regex::searchPause = partsAheadWaitForTheFirst;
    const auto unheld = qScopeGuard([] { Regex::searchPause = nullptr; });
    const auto result = search();
    QVERIFY(!result);
    QVERIFY2(result.detail.contains(QStringLiteral("its bytes 0 to")), qPrintable(result.detail));
    QVERIFY2(othersTicksRead < looksAhead / 10,
             qPrintable(QStringLiteral("%1 looks ahead of %2").arg(othersTicksRead.load()).arg(looksAhead)));
}

// A part searched ahead that gives up, having found nothing, leaves the
// search to go on from the place it was trying, not from the part's start:
// here the part after the middle of a text without a match, on two cores,
// spends a quarter of the limit, a third of the search's work, before it
// gives up. Searched again from its start (at cc0c233), that work was done
// twice, and more cores took longer than one. The time is counted in looks
// at it, the tick set so that the search on one core spends three quarters
// of its limit.
void TestReplace::aPartThatGivesUpIsSearchedOnce() {
    if (std::thread::hardware_concurrency() < 2)
        QSKIP("one core: no part is searched ahead");
    const QByteArray text = (QByteArray(215, 'x') + "\n").repeated((qsizetype{2} << 20) / 216);
    const auto search = [&] { return Module1::rep_cmd({text, 86}, "x(?>[^\\n]*)[ZY]", "$0", {true, true, false}); };
    const CountedClocks counted;
    ticksRead = 0;
    onCpus(1, [&] { QVERIFY(search()); });
    const std::int64_t alone = ticksRead;
    const auto limit = std::chrono::nanoseconds(text::searchTimeLimit(text.size())).count();
    tickNs = limit * 3 / 4 / alone;
    ticksRead = 0;
    onCpus(2, [&] { QVERIFY(search()); });
    QVERIFY2(ticksRead < alone * 11 / 10,
             qPrintable(QStringLiteral("%1 looks on two cores, %2 on one").arg(ticksRead.load()).arg(alone)));
}

// Room made anew for the list of matches copies those of every stretch
// before: its time goes to the whole search's limit only. Here the first
// room takes 20 s, counted at the look that ends it (the third on the
// search's one thread: its account's start, the room's start and end):
// past the first stretch's 13.5 s, within the whole's 25.5.
void TestReplace::listGrowthCountsForTheWholeOnly() {
    const QByteArray text = QByteArray("ab\n").repeated((qsizetype{8} << 20) / 3);
    const CountedClocks counted;
    whileNs = std::chrono::nanoseconds(std::chrono::seconds(20)).count();
    looksBeforeTheWhile = 2;
    onCpus(1, [&] {
        const auto result = Module1::rep_cmd({text, 86}, "[ab]", "$0", {true, true, false});
        QVERIFY2(result, qPrintable(result.detail));
        QCOMPARE(whileNs, 0);
    });
}

// A verb that cuts backtracking short decides where PCRE2 tries next, or
// that it tries no more: the search finds what one search over the whole
// text finds, whatever its slices and the cores that search its parts.
// "(*SKIP)" passes over the places that a slice's start would try again,
// and "(*COMMIT)" at the text's first try ends the search.
void TestReplace::verbsDecideWhereTheNextTryStarts_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("cpus");
    const QByteArray skipped = "a" + QByteArray(5000, 'x') + "z";
    const QByteArray commits = QByteArray("ac\n").append(QByteArray("xxxxxxxxab\n").repeated(300000));
    for (const int cpus : {1, 0}) {
        const char* const cores = cpus == 1 ? "one core" : "every core";
        QTest::addRow("a skip past a slice, %s", cores)
            << "ax+(*SKIP)(*F)|xz" << skipped + "\nxz" << skipped + "\nQ" << cpus;
        QTest::addRow("a commit at the first try, %s", cores) << "a(*COMMIT)b" << commits << commits << cpus;
        QTest::addRow("a commit at the first try, interpreted, %s", cores)
            << "a(*COMMIT)b()?+" << commits << commits << cpus;
    }
}

void TestReplace::verbsDecideWhereTheNextTryStarts() {
    QFETCH(QString, search);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QFETCH(int, cpus);
    onCpus(cpus, [&] {
        const auto result = Module1::rep_cmd({text, 86}, search, "Q", {true, false, false});
        QVERIFY2(result, qPrintable(result.detail));
        QVERIFY(*result.bytes == expected);
    });
}

// One try of a pattern that backtracks a million ways within PCRE2's match
// limit, each reading the rest of a line at one step, ends the Replace:
// where the step is an assertion's (or an atomic group's, or a possessive
// repeat's), at its time limit, read within the try; where it is a repeat's
// that gives back what it read, at the match limit, which now counts each
// character given back. The text is short enough that no reading of the
// time follows the try: both used to run to their end, several times the
// limit, and the Replace completed.
void TestReplace::oneTryThatReadsFarEnds_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("stoppedBy");
    const QByteArray text = QByteArray(18, 'a') + QByteArray(40 << 10, 'b') + "\n";
    QTest::newRow("a lookahead") << R"(^(a+)+(?=[^\n]*+Z))" << timeLimitStopped(text);
    QTest::newRow("an atomic group") << R"(^(a+)+(?>[^\n]*)[ZY])" << timeLimitStopped(text);
    // Bounded repeats read as far, each step uncounted by the JIT.
    QTest::newRow("a bounded possessive repeat in a lookahead")
        << R"(^(a+)+(?=[^\n]{0,65535}+Z))" << timeLimitStopped(text);
    QTest::newRow("a bounded repeat in a lookahead")
        << R"(^(a+)+(?=[^\n]{0,65535}Z))" << QStringLiteral("search stopped: ");
    QTest::newRow("a bounded repeat in an atomic group") << R"(^(a+)+(?>[^\n]{0,65535})[ZY])" << timeLimitStopped(text);
    QTest::newRow("a fixed repeat") << R"(^(a+)+[^\n]{30000}[ZY])" << timeLimitStopped(text);
    QTest::newRow("a repeat that gives back") << R"(^(a+)+b*[ZY])" << QStringLiteral("match limit exceeded");
}

void TestReplace::oneTryThatReadsFarEnds() {
    QFETCH(QString, search);
    QFETCH(QString, stoppedBy);
    const QByteArray text = QByteArray(18, 'a') + QByteArray(40 << 10, 'b') + "\n";
    const auto result = Module1::rep_cmd({text, 86}, search, "x", {true, false, false});
    QVERIFY(!result);
    QCOMPARE(result.error, QStringLiteral("Err. repcmd (mod1)."));
    QVERIFY2(result.detail.contains(stoppedBy), qPrintable(result.detail));
}

// A pattern that runs away in one stretch of a larger text ends the
// Replace once the search of that stretch has spent its own limit, not the
// whole text's: here the text's last stretch, a few lines after a whole one,
// allowed 1.6 s where the text allows 15 s; on every way the text is
// searched.
void TestReplace::runawayInOneStretchEndsAtItsLimit_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<int>("row");  // the text is written in it
    QTest::addColumn<bool>("all");
    const QByteArray entry = "<DT><A HREF=\"https://example.org/caf\xC3\xA9\" ADD_DATE=\"1234567890\">Title</A>\n";
    const QByteArray stretch = entry.repeated(kSearchStretchBytes / entry.size() + 1);
    // Lines of `as` "a" and a "b": the pattern explodes at each.
    const auto explodingAfter = [&](int as) { return stretch + (QByteArray(as, 'a') + "b\n").repeated(1000); };
    QTest::newRow("every match") << "(a+)+$" << explodingAfter(22) << 86 << true;
    QTest::newRow("the first match only") << "(a+)+$" << explodingAfter(22) << 86 << false;
    // \G: one call of PCRE2 over all the rest of the text, its tries past
    // PCRE2's match limit for a search in slices, or each within it: here
    // every place of a long line looks ahead to the line's end.
    QTest::newRow("not in slices") << "\\Gx|(a+)+$" << explodingAfter(22) << 86 << true;
    QTest::newRow("not in slices, each try within the match limit")
        << "\\Gx|(?=.*c)" << stretch + QByteArray(256 << 10, 'a') + "\n"
        << 86 << true;
    // A capturing group repeated possessively keeps it on PCRE2's
    // interpreter, which gives up on 22 "a" at its match limit.
    QTest::newRow("on the interpreter") << "(x)*+y|(a+)+$" << explodingAfter(18) << 86 << true;
    // UTF-16LE, searched as its UTF-8.
    QTest::newRow("as characters") << "(a+)+$" << explodingAfter(22) << 82 << true;
}

void TestReplace::runawayInOneStretchEndsAtItsLimit() {
    QFETCH(QString, search);
    QFETCH(QByteArray, utf8);
    QFETCH(int, row);
    QFETCH(bool, all);
    const QByteArray text = row == 86 ? utf8 : text::encode(QString::fromUtf8(utf8), row);
    const auto result = Module1::rep_cmd({text, row}, search, "x", {all, false, false});
    QVERIFY(!result);
    QCOMPARE(result.error, QStringLiteral("Err. repcmd (mod1)."));
    const qint64 last = kSearchStretchBytes;
    QVERIFY2(result.detail.contains(QStringLiteral("its bytes %1 to %2 took more than %3 ms")
                                        .arg(last)
                                        .arg(utf8.size())
                                        .arg(text::searchTimeLimit(utf8.size() - last).count())),
             qPrintable(result.detail));
}

// The search's time limit grows with the text, and counts the processor
// time the search spends: a search of many cheap matches that spends more
// than the floor, over a text whose size allows for it, completes, whole or
// handed on in pieces (the text unchanged); so does one that waited for the
// processor while the wall clock ran past its limit; a runaway pattern over
// a large text still ends with the box, once the time its size allows is
// spent.
void TestReplace::searchTimeGrowsWithTheText_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Regex::Pause>("pause");
    QTest::addColumn<bool>("inPieces");
    QTest::addColumn<bool>("completes");
    const QByteArray entry = "<DT><A HREF=\"https://example.org/caf\xC3\xA9\" ADD_DATE=\"1234567890\">Title</A>\n";
    const QByteArray export8MiB = entry.repeated((8 << 20) / entry.size());
    const QByteArray line = QByteArray(22, 'a') + "b\n";
    const QByteArray exploding4MiB = line.repeated((4 << 20) / line.size());
    for (const bool pieces : {false, true}) {
        const char* how = pieces ? ", in pieces" : "";
        QTest::addRow("a match at every character, slowed%s", how)
            << "(.)"
            << "$1" << export8MiB << Regex::Pause(busyOnce) << pieces << true;
        QTest::addRow("words, slowed%s", how) << "([a-z]+)"
                                              << "$1" << export8MiB << Regex::Pause(busyOnce) << pieces << true;
        QTest::addRow("off the processor past the limit%s", how)
            << "([a-z]+)"
            << "$1" << entry.repeated(100) << Regex::Pause(asleepOnce) << pieces << true;
        QTest::addRow("runaway, 4 MiB%s", how) << "(a+)+$"
                                               << "x" << exploding4MiB << Regex::Pause(nullptr) << pieces << false;
    }
}

void TestReplace::searchTimeGrowsWithTheText() {
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(QByteArray, text);
    QFETCH(Regex::Pause, pause);
    QFETCH(bool, inPieces);
    QFETCH(bool, completes);
    pauses = 0;
    pastTheLimit =
        std::chrono::steady_clock::now() + text::searchTimeLimit(text.size()) + std::chrono::milliseconds(100);
    Regex::searchPause = pause;
    const auto unslowed = qScopeGuard([] { Regex::searchPause = nullptr; });
    const RegexOptions options{true, false, false};
    std::optional<QByteArray> result;
    QString error;
    if (inPieces) {
        const HandedOn handedOn = ::inPieces(text, search, replacement, options);
        error = handedOn.error;
        if (error.isEmpty())
            result = handedOn.text;
    } else {
        const auto replaced = Module1::rep_cmd({text, 86}, search, replacement, options);
        error = replaced.error;
        result = replaced.bytes;
        if (!completes)
            QVERIFY2(replaced.detail.contains(timeLimitStopped(text)), qPrintable(replaced.detail));
    }
    if (pause)
        QVERIFY2(pauses > 0, "the search was held");
    if (completes) {
        QVERIFY2(result, qPrintable(error));
        QVERIFY(*result == text);
        return;
    }
    QVERIFY(!result);
    QCOMPARE(error, QStringLiteral("Err. repcmd (mod1)."));
}

// A hand-on whose taker wants no more stops there, and the next hand-on of
// the same text comes whole from the same search, with none of its own:
// a text that stops being taken costs one search.
void TestReplace::handOnStopsWhereAppendTakesNoMore() {
    const QByteArray text = QByteArray("<DT>caf\xC3\xA9 1234567890\n").repeated(100000);  // 2.4 MiB
    QByteArray expected = text;
    expected.replace("1234567890", "0");
    Module1::PiecewiseReplace replacing("\\d+", "0", {true, false, false});
    const auto room = [](qint64) {};
    pauses = 0;
    Regex::searchPause = counted;
    const auto unslowed = qScopeGuard([] { Regex::searchPause = nullptr; });
    int taken = 0;
    QCOMPARE(replacing
                 .handOn(text, room,
                         [&](QByteArrayView) {
                             ++taken;
                             return false;
                         })
                 .end,
             End::Stopped);
    QCOMPARE(taken, 1);
    QVERIFY(pauses > 0);  // it searched
    // Each time all of it, the first from the search kept, the next (its
    // search let go of once handed on whole) from a search of its own.
    for (const bool searches : {false, true}) {
        pauses = 0;
        QByteArray whole;
        QCOMPARE(replacing
                     .handOn(text, room,
                             [&](QByteArrayView piece) {
                                 whole.append(piece);
                                 return true;
                             })
                     .end,
                 End::Whole);
        QCOMPARE(pauses > 0, searches);
        QVERIFY(whole == expected);
    }
}

void TestReplace::handOnTellsHowItEnded_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("takes");    // pieces `append` takes before it asks for no more; -1: all
    QTest::addColumn<bool>("throws");  // `append` fails at the first piece it does not take, `room` where it takes none
    QTest::addColumn<End>("end");
    // clang-format off
    QTest::newRow("taken whole")             << "\\d+" << -1 << false << End::Whole;
    QTest::newRow("no more from the first")  << "\\d+" << 0  << false << End::Stopped;
    QTest::newRow("no more after two")       << "\\d+" << 2  << false << End::Stopped;
    QTest::newRow("append fails")            << "\\d+" << 1  << true  << End::Failed;
    QTest::newRow("room fails")              << "\\d+" << 0  << true  << End::Failed;
    QTest::newRow("refused pattern")         << "(\\d+" << -1 << false << End::Failed;
    // clang-format on
}

// A hand-on says whether its taker got the whole new text, asked for no
// more (a stop, which is no failure and no completion), or it failed; only
// a failure gives the box.
void TestReplace::handOnTellsHowItEnded() {
    QFETCH(QString, search);
    QFETCH(int, takes);
    QFETCH(bool, throws);
    QFETCH(End, end);
    const QByteArray text = QByteArray("<DT>caf\xC3\xA9 1234567890\n").repeated(100000);  // its new text five pieces
    QByteArray expected = text;
    expected.replace("1234567890", "0");
    int taken = 0;
    QByteArray handedOn;
    const auto handed = Module1::PiecewiseReplace(search, "0", {true, false, false})
                            .handOn(
                                text,
                                [&](qint64) {
                                    if (throws && takes == 0)
                                        throw std::bad_alloc();
                                },
                                [&](QByteArrayView piece) {
                                    if (taken == takes) {
                                        if (throws)
                                            throw std::bad_alloc();
                                        return false;
                                    }
                                    ++taken;
                                    handedOn.append(piece);
                                    return true;
                                });
    QCOMPARE(handed.end, end);
    QCOMPARE(handed.error, end == End::Failed ? QStringLiteral("Err. repcmd (mod1).") : QString());
    if (end == End::Whole) {
        QVERIFY(taken > 2);
        QVERIFY(handedOn == expected);
    } else if (takes >= 0) {
        QCOMPARE(taken, takes);
        QVERIFY(expected.startsWith(handedOn));
    }
}

void TestReplace::matchesKeptServeOnlyTheirText_data() {
    QTest::addColumn<QByteArray>("next");
    // Its numbers where the first text's lines have words.
    const QByteArray line = "caf\xC3\xA9 title 1234567890\n";
    QTest::newRow("another text as long") << line.repeated(20000);
    QTest::newRow("a longer text") << line.repeated(30000);
}

// Matches kept after a stop serve the next hand-on of their own text only:
// handed another text, a hand-on searches it and hands on its new text, not
// the first text's matches applied to it; Regex itself refuses matches of
// another text.
void TestReplace::matchesKeptServeOnlyTheirText() {
    QFETCH(QByteArray, next);
    const QByteArray first = QByteArray("1234567890 caf\xC3\xA9 title\n").repeated(20000);
    QVERIFY(first.constData() != next.constData());
    QByteArray expected = next;
    expected.replace("1234567890", "0");
    const auto room = [](qint64) {};
    Module1::PiecewiseReplace replacing("\\d+", "0", {true, false, false});
    QCOMPARE(replacing.handOn(first, room, [](QByteArrayView) { return false; }).end, End::Stopped);
    QByteArray whole;
    const auto taking = [&](QByteArrayView piece) {
        whole.append(piece);
        return true;
    };
    QCOMPARE(replacing.handOn(next, room, taking).end, End::Whole);
    QVERIFY(whole == expected);

    const Regex regex("\\d+", {true, false, false}, /*utf8=*/true);
    const Regex::Found found = regex.find(first);
    QVERIFY(found.isOf(first));
    QVERIFY(!found.isOf(next));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, regex.handOn(next, found, "0", room, taking));
}

// A pattern that explodes at one place ends at PCRE2's match limit at
// once; one whose ways the JIT would try uncounted, at the time limit.
void TestReplace::runawayPatternEndsInAnError_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("matchLimit");  // stopped by it, else by the time limit
    QTest::newRow("nested repeats") << "(a+)+$" << QByteArray(40, 'a') + "!" << true;
    // PCRE2's JIT would try the 15^8 ways of each place uncounted, for
    // minutes; the last has empty alternatives, tried at the text's end
    // after an empty match.
    QTest::newRow("alternatives in nested fixed repeats")
        << "(?:(?:(?:_|_|_|_|_|_|_|_|_|_|_|_|_|_|_){2}){2}){2}(?!)" << QByteArray(60, '_') << false;
    QTest::newRow("empty alternatives in nested fixed repeats")
        << R"re(((_+_{2}|||(?:_{2}_{2}_{2}||||||||||||||||_{2}|[_\-.]lx_{2}||||||||||||\.{2}_{2}){2}){2}){2})re"
        << QByteArray(60, '_') << false;
}

void TestReplace::runawayPatternEndsInAnError() {
    QFETCH(QString, search);
    QFETCH(QByteArray, text);
    QFETCH(bool, matchLimit);
    const auto result = Module1::rep_cmd({text, 86}, search, "x", {true, false, false});
    QVERIFY(!result);
    QCOMPARE(result.error, QStringLiteral("Err. repcmd (mod1)."));
    QVERIFY2(result.detail.contains(matchLimit ? QStringLiteral("match limit") : timeLimitStopped(text)),
             qPrintable(result.detail));
}

// A pattern whose items that may read far at one step are watched by
// callouts of their own before them (text/pattern_ways.h) finds what one
// search of the pattern as typed over the whole text finds, its groups
// too: quotations, classes, names, conditions, calls and the settings at
// its start keep their meaning, and so does a pattern read as unsure
// (extended mode), watched before every item. So does every escape of
// PCRE2's before such a repeat, in UTF-8 and byte by byte (as a Latin-1
// text is searched), whole, with the callout before it.
void TestReplace::watchedFarReadsFindWhatThePatternFinds_data() {
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("groups");
    QTest::addColumn<bool>("utf8");
    struct Escaped {
        const char* name;
        const char* pattern;
        int groups = 0;
    };
    // Possessive and long repeats, and repeats in lookarounds and atomic
    // groups, after each form.
    const Escaped escapes[] = {
        {"two hex digits", R"(\x61++)"},
        {"two hex digits, no match but the empty ones", R"(\x61*+)"},
        {"two hex digits, a line end", R"(\x0a++)"},
        {"two hex digits, many", R"(\x61{17,})"},
        {"two hex digits in a lookahead", R"((?=\x61+)\w)"},
        {"two hex digits in a lookbehind's lookahead", R"((?<=(?=\x61+)\w)\w)"},
        {"two hex digits in an atomic group", R"((?>\x61*)\x06)"},
        {"one hex digit", R"(\x6++\x31)"},
        {"no hex digit", R"(\x++a)"},
        {"hex in braces", R"(\x{61}++)"},
        {"octal of three digits", R"(\012++)"},
        {"octal after a zero", R"(\01++1)"},
        {"octal past the groups", R"((\x61)\141++)", 1},
        {"octal in braces", R"(\o{141}{17,})"},
        {"control", R"(\cF++)"},
        {"control of a quantifier", R"(\c+++)"},
        {"property", R"(\p{Ll}++)"},
        {"property of one letter", R"((?=\pL++)\w)"},
        {"negated property", R"(\P{L}++)"},
        {"backreference by number", R"((a)\g1++)", 1},
        {"backreference, relative", R"((a)\g-1++)", 1},
        {"backreference, relative in braces", R"((a)\g{-1}++)", 1},
        {"backreference by number alone", R"((a)\1++1)", 1},
        {"backreference by name", R"((?<n>a)\k<n>++\k'n'?\k{n}?)", 1},
        {"quotation", R"(\Qa1\E++)"},
        {"quotation of a quantifier", R"(\Qa+\E++)"},
        {"quotation in a lookahead", R"((?=\Qa\E++1)\w)"},
        {"an end of no quotation", R"(a\E++)"},
        {"a comment before the quantifier", R"(a(?#x)++)"},
    };
    const QByteArray bytes = QByteArray(
                                 "aa\x06"
                                 "11\n"
                                 "a\n\nb a+++ \x01\x06\x06"
                                 "a11"
                                 "\n"
                                 "aa ") +
                             QByteArray(2, '\0') +
                             "a \x01\x01"
                             "1 kk aaa1\n";
    const QByteArray longRun = QByteArray(18, 'a') + "\n";
    for (const Escaped& escape : escapes) {
        for (const bool utf8 : {true, false})
            QTest::addRow("%s, %s", escape.name, utf8 ? "UTF-8" : "bytes")
                << QByteArray(escape.pattern) << bytes + longRun << escape.groups << utf8;
    }
    QTest::newRow("a character by its name, UTF-8") << QByteArray(R"(\N{U+61}++)") << bytes << 0 << true;
    QTest::newRow("a character beyond ASCII, UTF-8")
        << QByteArray("\xC3\xA9++|\\\xC3\xA9++") << QByteArray("\xC3\xA9\xC3\xA9 a") << 0 << true;
    const QByteArray lines = "xx Z\r\nx y\nxZ\n" + QByteArray(5000, 'x') + "Z\n";
    QTest::newRow("a lookahead, lines past a slice") << QByteArray(R"(x(?=[^\nZ]*+Z))") << lines << 0 << true;
    QTest::newRow("an atomic group") << QByteArray(R"((?>[^\n]*)|(x))") << lines << 1 << true;
    QTest::newRow("a possessive repeat of a group")
        << QByteArray("(?:ab)*+(c)") << QByteArray("ababc abd c\n") << 1 << true;
    QTest::newRow("a long bounded repeat") << QByteArray(R"(([^\n]{0,20}+)Z|(b))") << "ab\n" + lines << 2 << true;
    QTest::newRow("a long repeat without a most")
        << QByteArray("(a{17,})(b)") << QByteArray(30, 'a') + "b " + QByteArray(16, 'a') + "b" << 2 << true;
    const QByteArray word = "abcdefghijklmnopqr";
    QTest::newRow("backreferences by number")
        << QByteArray(R"((\w{17,})\s+(\1)|(\w)\3)") << word + " " + word + " xx " + word + "s\n"
        << 3 << true;
    QTest::newRow("backreferences by name") << QByteArray(R"((?<w>\w{17,}) (?P=w)\k<w>\g{-1}|(?'v'b)\k{v})")
                                            << word + " " + word + word + word + " bb" << 2 << true;
    QTest::newRow("grapheme clusters") << QByteArray(R"((\X)\X{2})")
                                       << QByteArray(
                                              "e\xCC\x81\xCC\x81"
                                              "ab\r\ncd\xC3\xA9")
                                       << 1 << true;
    QTest::newRow("a quotation") << QByteArray(R"(\Q(?>a*)\X\E(\X))") << QByteArray("(?>a*)\\X\xC3\xA9 (?>a)\\X") << 1
                                 << true;
    QTest::newRow("a class") << QByteArray(R"(([(?>*\]\\X]+)(?>a*))") << QByteArray("(?>*]\\Xaaa b") << 1 << true;
    QTest::newRow("settings at the start")
        << QByteArray(R"((*UCP)(*NOTEMPTY)(\w+)(?=\X))") << QByteArray("\xC3\xA9\xC3\xA9 aa\n") << 1 << true;
    QTest::newRow("a condition") << QByteArray(R"((a)?(?(1)(?=b*+c)|d)(\w))") << QByteArray("abc d ab") << 2 << true;
    QTest::newRow("calls") << QByteArray(R"((a|b)\g<1>(?1)(?-1)(?&n)(?<n>c)\X)") << QByteArray("abbacc\nab\n") << 2
                           << true;
    QTest::newRow("extended mode, read as unsure")
        << QByteArray(R"((?x) (x) (?=[^\nZ]*+Z) # a comment)") << lines << 1 << true;
}

void TestReplace::watchedFarReadsFindWhatThePatternFinds() {
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, text);
    QFETCH(int, groups);
    QFETCH(bool, utf8);
    const std::optional<QByteArray> expected = wholeSearch(pattern, text, utf8, true, 10000000, groups);
    QVERIFY2(expected, "the reference searched the text");
    QVERIFY2(*expected != text, "the pattern matches somewhere");
    QByteArray replacement = "[$0";
    for (int group = 1; group <= groups; ++group)
        replacement += "|$" + QByteArray::number(group);
    replacement += ']';
    QCOMPARE(Regex(pattern, {.replaceAllMatches = true}, utf8).replace(text, replacement), *expected);
}

QTEST_GUILESS_MAIN(TestReplace)
#include "tst_replace.moc"

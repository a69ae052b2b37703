// The searches PCRE2's interpreter runs are given part of the text at a
// time and told whether its UTF-8 was checked: they must find what one
// search over the whole text finds, wherever a match or a try reaches past
// the part given, and wherever the text's UTF-8 is not valid.
#include "text/regex.h"
#include "whole_search.h"

#include <QTest>

#include <utility>

using namespace text;

namespace {

// About 40 KiB of lines of every length: some longer than a part of the
// text given at once, CR LF and LF, letters beyond ASCII, and a few rare
// characters far apart.
QByteArray lines() {
    QByteArray text;
    for (int i = 0; i < 120; ++i) {
        text += QByteArray(i * 37 % 300 + 1, "abcdefgh"[i % 8]);
        text += i % 3 ? " caf\xC3\xA9 ab12 " : "\t~7 ";
        if (i % 7 == 0)
            text += " Z";
        if (i == 40 || i == 90)
            text += QByteArray(9000, 'w') + "Z";
        text += i % 4 ? "\n" : "\r\n";
    }
    return text;
}

// The same with bytes that begin no valid character here and there: alone,
// cutting a character short, a surrogate, an overlong form, a run of
// continuing bytes, and one at the very end.
QByteArray withInvalidBytes() {
    QByteArray text = lines();
    const char* const invalid[] = {"\xFF", "\xE2\x82", "\xED\xA0\x80", "\xC0\xAF", "\x80\x80\x80\x80\x80"};
    for (qsizetype at = 500, k = 0; at < text.size(); at += 1733, ++k)
        text.insert(at, invalid[k % 5]);
    return text + "\xFF";
}

}  // namespace

class TestInterpretedSearch : public QObject {
    Q_OBJECT

private slots:
    void findsWhatOneWholeSearchFinds_data();
    void findsWhatOneWholeSearchFinds();
};

void TestInterpretedSearch::findsWhatOneWholeSearchFinds_data() {
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("utf8");

    // Each pattern ends in a capturing group repeated possessively, which
    // the search leaves to PCRE2's interpreter (text/pattern_ways.h).
    const char* const patterns[] = {
        "[[:alpha:]]+",                      // matches longer than a part given
        "[[:alpha:]]+$",                     // line ends, at a part's end too
        "[[:alpha:]]+\\z",                   // the text's end alone
        "\\b[[:alpha:]]",                    // word edges
        "[[:alpha:]]\\B",                    // not word edges
        "[[:blank:]](?=[^\\n]*Z)",           // a lookahead far along a line
        "(?<=[[:alpha:]])[[:digit:]]",       // a lookbehind
        "^[[:alpha:]]",                      // line starts
        "\\A[[:alpha:]]",                    // the text's start alone
        "[[:punct:]]*",                      // an empty match at every place
        "[[:alpha:]][^Z]*Z",                 // a try that reads far and fails
        "(~[[:digit:]])++",                  // a rare first character
        "[[:alpha:]]\\R",                    // a line end, CR LF whole
        "[[:alpha:]]{2}(*SKIP)[[:digit:]]",  // a verb
    };
    for (const char* pattern : patterns) {
        const QByteArray interpreted = pattern + QByteArray("()?+");
        QTest::addRow("%s, valid UTF-8", pattern) << interpreted << lines() << true;
        QTest::addRow("%s, invalid UTF-8", pattern) << interpreted << withInvalidBytes() << true;
        QTest::addRow("%s, bytes", pattern) << interpreted << withInvalidBytes() << false;
    }

    // Where PCRE2 goes on after a failed try, rather than where a call
    // begins: past an empty run between invalid bytes, and not at the end
    // after them; at a line's start alone in a run after invalid bytes, or
    // past the search's first slice, for a pattern that begins with ".*";
    // and past a verb's cut in a run of its own.
    const QByteArray words =
        "ab\xFF\xFF"
        "ab\nab\xFF";
    const QByteArray longLine = "xy\xFF" + QByteArray(6000, 'Z') + "ab\r\nab\n";
    QTest::newRow("empty runs, not a word edge") << QByteArray("\\B[[:punct:]]*\\S?()?+") << words << true;
    QTest::newRow("empty runs, a line end") << QByteArray("$()?+") << words << true;
    QTest::newRow("empty runs, a lookbehind") << QByteArray("(?<!\\S)[[:alpha:]]*()?+") << words << true;
    QTest::newRow("a line's start after an invalid byte")
        << QByteArray(".*ab()?+") << QByteArray("xy\xFFZZab\nab\n") << true;
    QTest::newRow("a line's start past a slice, after an invalid byte") << QByteArray(".*ab()?+") << longLine << true;
    QTest::newRow("a line's start past a slice, by the JIT") << QByteArray(".*ab") << longLine << true;
    QTest::newRow("a line's start after a run's end past a slice")
        << QByteArray(".*()?+") << "ab\x80" + QByteArray(5000, 'x') + "b \x80\nab\n"
        << true;
    QTest::newRow("a line's start read back over stray bytes") << QByteArray("^()?+")
                                                               << QByteArray(
                                                                      "a\r\n\x80\r\nb\n\x80\x80"
                                                                      "c\n")
                                                               << true;
    QTest::newRow("a slice's last place the LF of a CR LF, by the JIT")
        << QByteArray("^.*$") << "\xFF" + QByteArray(4094, 'x') + "\r\nab\n"
        << true;
    // A text with an invalid byte, whose calls are checked: the text given
    // ends on no character's middle (4 KiB past the last place, a place a
    // character of three bytes may cut).
    QTest::newRow("the text given cut in a character")
        << QByteArray("[^\\n]+()?+") << "\xFF\n" + QByteArray("\xE2\x82\xAC").repeated(10000) + "\n"
        << true;
    // A try that reaches the end of the text given after a line end, where
    // PCRE2's "^" fails, as at the text's own end, though the text goes on
    // (the text given ends 8 KiB after the first place tried).
    const std::pair<const char*, QByteArray> lineEnds[] = {{"LF", "\n"}, {"CR", "\r"}, {"CR LF", "\r\n"}};
    for (const auto& [name, lineEnd] : lineEnds) {
        QByteArray pattern = "x+" + lineEnd + "^()?+";
        pattern.replace('\r', "\\r").replace('\n', "\\n");
        for (int xs = 8190; xs <= 8192; ++xs)
            QTest::addRow("a line's start after %s, %d bytes on", name, xs)
                << pattern << "y" + QByteArray(xs, 'x') + lineEnd + "ab\n" + QByteArray(9000, 'q') + "\n"
                << true;
    }
    // "\G" holds where a call starts alone, never where PCRE2 goes on in
    // the run after invalid bytes; and a pattern that begins with ".*" is
    // tried at a line's start alone, though its shape keeps the JIT from
    // running it with PCRE2's start-up optimisations.
    QTest::newRow("\\G, not after an invalid byte") << QByteArray("\\G(?:[^\\n]*\\n)()?+")
                                                    << QByteArray(
                                                           "first\nCaf\xE9 one\nline two\n\xFF"
                                                           "ab\n")
                                                    << true;
    QTest::newRow("\\G, not in the run after it") << QByteArray("\\Gb()?+")
                                                  << QByteArray(
                                                         "b\xFF"
                                                         "b")
                                                  << true;
    QTest::newRow("\\G with a verb, not in the run after it") << QByteArray("\\Gb(*SKIP)")
                                                              << QByteArray(
                                                                     "b\xFF"
                                                                     "b")
                                                              << true;
    QTest::newRow("\\G in one alternative") << QByteArray("\\Gb|c()?+")
                                            << QByteArray(
                                                   "b\xC3"
                                                   "bc")
                                            << true;
    QTest::newRow(".* and a repeat after alternatives, a line's start alone") << QByteArray(".*(?:ab|a)c*b")
                                                                              << QByteArray(
                                                                                     "\xFF"
                                                                                     "ab\nab\n")
                                                                              << true;
    QTest::newRow("^ and a line end, not between CR and LF")
        << QByteArray("^(?:ab|a){0,2}\\n*") << QByteArray("a\r\nb\n") << true;
    QTest::newRow("\\N* and a lazy and a possessive repeat, a line's start alone")
        << QByteArray("\\N*?\\R{1}+") << QByteArray("\xFF\nx\n") << true;
    QTest::newRow("a cut in a run before") << QByteArray("a(*COMMIT)b()?+")
                                           << QByteArray(
                                                  "ac\xFF"
                                                  "ab\n")
                                           << true;
}

void TestInterpretedSearch::findsWhatOneWholeSearchFinds() {
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, text);
    QFETCH(bool, utf8);
    const Regex regex(pattern, {.replaceAllMatches = true}, utf8);
    const std::optional<QByteArray> reference = wholeSearch(pattern, text, utf8, false);
    QVERIFY2(reference, "the reference searched the text");
    const QByteArray expected = *reference;
    QVERIFY2(expected != text || pattern.contains("\\z"), "the pattern matches somewhere");
    const QByteArray found = regex.replace(text, "[$0]");
    if (found != expected) {
        qsizetype at = 0;
        while (at < found.size() && at < expected.size() && found[at] == expected[at])
            ++at;
        QFAIL(qPrintable(QStringLiteral("the texts part at byte %1: %2 / %3")
                             .arg(at)
                             .arg(QString::fromLatin1(found.mid(at - 20, 60).toPercentEncoding()),
                                  QString::fromLatin1(expected.mid(at - 20, 60).toPercentEncoding()))));
    }
}

QTEST_GUILESS_MAIN(TestInterpretedSearch)
#include "tst_interpreted_search.moc"

// Delete All Tags: each pass against the regular expression it stands for,
// and the whole command on a small bookmark file.

#include "text/delete_tags.h"
#include "text/regex.h"

#include <QRandomGenerator>
#include <QTest>

#include <vector>

using namespace text;

namespace {

// What each pass means, as a replace-all with the regular-expression engine.
struct Reference {
    // The escapes sit in raw strings, so the engine reads \xD itself rather than the compiler. An
    // entry's place in the table is its pass number less one, so the order must stay that of the
    // passes.
    const char* pattern;
    // Mostly plain characters, but the last entry is a raw string whose \x20 escapes the engine
    // has to expand: the "11 line starts" row expects two blanks from it.
    const char* replacement;
    // Set for pass 6 alone, so that a tag may run over a line end ("x<y\nz>w" gives "xw"), while
    // the dot in pass 4 stops at CR or LF.
    bool dotMatchAll;
};
// clang-format off
const Reference kReference[kDeleteTagsPasses] = {
    {R"(\x9)", "", false},
    {R"(\xA\xA|\xD\xD|<br>)", "\t", false},
    {R"(\xA|\xD)", "", false},
    {R"(<script.*?</script>)", "", false},
    {R"(</th>|</td>|</p>|</h[123456]>)", "\t", false},
    {R"(<.*?>)", "", true},
    {R"(&#[0-9]+;|&apos;|&quot;|&copy;|&nbsp;|&lt;|&gt;|&amp;)", "", false},
    {R"(\x9)", "\r", false},
    {R"(^\x20\x20+?\xD^\x20\x20+?\xD)", "\r", false},
    {R"(\xD\xD+?)", "\r", false},
    {R"(^\x20\x20+)", R"(\x20\x20)", false},
};
// clang-format on

// Each pass's expression, compiled once: as a new options object leaves it
// (case-insensitive, bytes), with replace-all and, for pass 6, dot-all.
QByteArray referencePass(int pass, const QByteArray& text) {
    // Built on the first call and kept for the rest of the run, since the random test calls this
    // hundreds of thousands of times.
    static const std::vector<Regex> compiled = [] {
        std::vector<Regex> regexes;
        for (const Reference& r : kReference) {
            RegexOptions options;
            options.replaceAllMatches = true;
            options.dotMatchAll = r.dotMatchAll;
            regexes.emplace_back(r.pattern, options);
        }
        return regexes;
    }();
    // Passes count from 1, so pass must lie in 1 to kDeleteTagsPasses; nothing checks it here. The
    // text is left alone and the result returned, unlike deleteTagsPass, which edits its argument.
    return compiled[size_t(pass - 1)].replace(text, kReference[pass - 1].replacement);
}

// Percent-encoding keeps control characters and invalid UTF-8 readable in a failure message: a CR
// shows as %0D. The encoded form is pure ASCII, so reading it as Latin-1 loses nothing.
QString shownBytes(const QByteArray& bytes) { return QString::fromLatin1(bytes.toPercentEncoding()); }

}  // namespace

// Three results are held against each other: the single passes, the command run in shares, and the
// engine's replace-all as the yardstick. Qt Test runs the private slots in turn and feeds each one
// from the slot of the same name ending in _data, where there is one.
class TestDeleteTags : public QObject {
    Q_OBJECT
private slots:
    void eachPass_data();
    void eachPass();
    void passesMatchTheirExpressionsOnRandomText();
    void sharesGiveWhatThePassesGive_data();
    void sharesGiveWhatThePassesGive();
    void wholeCommandOnBookmarks();
    void emptyAndPlainText();
    void unchangedTextIsNotCopied();
};

void TestDeleteTags::eachPass_data() {
    QTest::addColumn<int>("pass");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    // Tabs of the text go first because passes 2 and 5 then use the tab as their mark for a line
    // break, which pass 8 turns into CR. A tab left over would become a break.
    QTest::newRow("1 tabs") << 1 << QByteArray("a\tb\t") << QByteArray("ab");
    // Pairs are taken from the left: of three LFs the first two become one tab and the third stays
    // for pass 3 to drop.
    QTest::newRow("2 LF LF") << 2 << QByteArray("a\n\nb\n\n\nc") << QByteArray("a\tb\t\nc");
    QTest::newRow("2 CR CR") << 2 << QByteArray("a\r\rb") << QByteArray("a\tb");
    // CR LF CR LF holds no two equal line ends side by side, so this blank line leaves no mark and
    // pass 3 removes it entirely.
    QTest::newRow("2 CR LF blank line") << 2 << QByteArray("a\r\n\r\nb") << QByteArray("a\r\n\r\nb");
    QTest::newRow("2 br any case, not br/") << 2 << QByteArray("x<br>y<BR>z<br/>") << QByteArray("x\ty\tz<br/>");
    QTest::newRow("3 line ends") << 3 << QByteArray("a\r\nb\nc\rd") << QByteArray("abcd");
    QTest::newRow("4 script") << 4 << QByteArray("a<script>x</script>b") << QByteArray("ab");
    // A greedy match would run from the first opening to the last closing tag and take the "b"
    // between them as well.
    QTest::newRow("4 lazy") << 4 << QByteArray("a<SCRIPT>1</script>b<script>2</SCRIPT>c") << QByteArray("abc");
    QTest::newRow("4 stops at a line end")
        << 4 << QByteArray("<script>\n</script><script>x</script>") << QByteArray("<script>\n</script>");
    QTest::newRow("4 no closing tag") << 4 << QByteArray("a<script>b") << QByteArray("a<script>b");
    QTest::newRow("4 upper-case opening, no end")
        << 4 << QByteArray("a<SCRIPT>b</scrip") << QByteArray("a<SCRIPT>b</scrip");
    QTest::newRow("4 stops at a lone CR")
        << 4 << QByteArray("<script>\r</script>") << QByteArray("<script>\r</script>");
    // The expression asks for no ">" after "<script", so the match begins at the first opening and
    // swallows the second one.
    QTest::newRow("4 nested opening") << 4 << QByteArray("<script<script>x</script>y") << QByteArray("y");
    QTest::newRow("5 cell and block ends")
        << 5 << QByteArray("a</td>b</TH>c</p>d</h3>e</h7>f</tdx>") << QByteArray("a\tb\tc\td\te</h7>f</tdx>");
    // Each end gives its own tab here; the thinning to three breaks comes only in pass 10, after
    // pass 8 has made them CRs.
    QTest::newRow("5 five paragraphs") << 5 << QByteArray("a</p></p></p></p></p>b") << QByteArray("a\t\t\t\t\tb");
    QTest::newRow("6 tags") << 6 << QByteArray("<DT><A HREF=\"u\" ADD_DATE=\"1\">T</A>") << QByteArray("T");
    QTest::newRow("6 across lines") << 6 << QByteArray("x<y\nz>w") << QByteArray("xw");
    QTest::newRow("6 no closing bracket") << 6 << QByteArray("a < b") << QByteArray("a < b");
    // The match starts at the first "<" and takes the second as an ordinary character, up to the
    // nearest ">". The later ">" then has no opener and stays.
    QTest::newRow("6 nested <") << 6 << QByteArray("a<<b>c>d") << QByteArray("ac>d");
    QTest::newRow("6 < at the end") << 6 << QByteArray("a>b<") << QByteArray("a>b<");
    QTest::newRow("6 running text") << 6 << QByteArray("1 < 2 > 0") << QByteArray("1  0");
    QTest::newRow("7 listed entities") << 7 << QByteArray("A &amp; B &LT;b&gt; &quot;&apos;&copy;&nbsp;")
                                       << QByteArray("A  B b ");
    // Only the first goes: "x" is no digit, &eacute; is not listed, "&#;" has no digit at all and
    // "&#12" lacks its semicolon.
    QTest::newRow("7 numeric and others")
        << 7 << QByteArray("&#169;&#x41;&eacute;&#;&#12") << QByteArray("&#x41;&eacute;&#;&#12");
    QTest::newRow("7 entity at the end") << 7 << QByteArray("x&NBSP;") << QByteArray("x");
    QTest::newRow("7 cut short at the end") << 7 << QByteArray("x&amp") << QByteArray("x&amp");
    QTest::newRow("7 number cut short at the end") << 7 << QByteArray("x&#12") << QByteArray("x&#12");
    QTest::newRow("8 marks to CR") << 8 << QByteArray("a\tb\t") << QByteArray("a\rb\r");
    // Two neighbouring lines of at least two blanks each, with their CRs, shrink to a single CR.
    // The CR after "x" is not part of the match, so two CRs remain.
    QTest::newRow("9 blank line pair") << 9 << QByteArray("x\r  \r   \ry") << QByteArray("x\r\ry");
    QTest::newRow("9 two pairs") << 9 << QByteArray("  \r  \r  \r  \r") << QByteArray("\r\r");
    QTest::newRow("9 one blank too few") << 9 << QByteArray(" \r  \r") << QByteArray(" \r  \r");
    // The first line's CR is followed by LF, not by another blank line, so it cannot open a pair.
    // The two lines after the LF can.
    QTest::newRow("9 CR LF is no CR") << 9 << QByteArray("  \r\n  \r  \r") << QByteArray("  \r\n\r");
    QTest::newRow("9 after LF") << 9 << QByteArray("a\n  \r  \rb") << QByteArray("a\n\rb");
    // The lazy +? settles for one further CR, so each match is exactly two: five CRs split as 2, 2
    // and 1 and leave three.
    QTest::newRow("10 five CRs") << 10 << QByteArray("a\r\r\r\r\rb") << QByteArray("a\r\r\rb");
    QTest::newRow("10 four CRs") << 10 << QByteArray("\r\r\r\r") << QByteArray("\r\r");
    // A line starts after CR as well as after LF. One leading blank is too few to match, and
    // blanks inside a line are not touched.
    QTest::newRow("11 line starts") << 11 << QByteArray("    a\r b\r  c\n      d   e")
                                    << QByteArray("  a\r b\r  c\n  d   e");
}

void TestDeleteTags::eachPass() {
    QFETCH(int, pass);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QByteArray text = input;
    deleteTagsPass(pass, text);
    QCOMPARE(text, expected);
    // Checking the engine against the same expected bytes keeps the table and the hand-written
    // rows from drifting apart.
    QCOMPARE(referencePass(pass, input), expected);
}

void TestDeleteTags::passesMatchTheirExpressionsOnRandomText() {
    // Line ends of every kind, tags in both cases and cut short, entities
    // whole and partial, bytes beyond ASCII (invalid UTF-8 too).
    // clang-format off
    static const char* const kPieces[] = {
        "<", ">", "\r", "\n", "\r\n", "\r\r", "\n\n", "\t", " ", "  ", "   ", "a", "B", "s", "h", "/", "&",
        "#", "1", "9", ";", "x", "\xC3\xA9", "\xFF", "\x80", "<br>", "<BR>", "<Br>", "<br", "br>", "<br/>",
        "<script", "<SCRIPT", "<Script>", "</script>", "</SCRIPT>", "</script", "script>", "</", "</p>", "</P>",
        "</td>", "</TD>", "</th>", "</Th>", "</h1>", "</H3>", "</h6>", "</h7>", "</h", "&amp;", "&AMP;", "&am",
        "&#12;", "&#", "&#x41;", "&lt;", "&GT;", "&quot;", "&apos;", "&copy;", "&nbsp;", "&NBSP;", "&eacute;"};
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    QRandomGenerator random(4711);
    for (int round = 0; round < 20000; ++round) {
        QByteArray text;
        // Gives 0 to 59 pieces, so the empty text comes up too.
        const int pieces = int(random.bounded(60));
        for (int i = 0; i < pieces; ++i)
            text += kPieces[random.bounded(int(std::size(kPieces)))];
        // Each pass is tried on the raw text and also on what the passes before it left. Only the
        // chain shows later passes the tabs and joined tags that earlier ones make.
        QByteArray chained = text, chainedReference = text;  // the passes one after another
        for (int pass = 1; pass <= kDeleteTagsPasses; ++pass) {
            QByteArray mine = text;
            deleteTagsPass(pass, mine);
            const QByteArray reference = referencePass(pass, text);
            if (mine != reference)
                QFAIL(qPrintable(QStringLiteral("pass %1 on %2: %3, expected %4")
                                     .arg(pass)
                                     .arg(shownBytes(text), shownBytes(mine), shownBytes(reference))));
            deleteTagsPass(pass, chained);
            chainedReference = referencePass(pass, chainedReference);
        }
        if (chained != chainedReference)
            QFAIL(qPrintable(QStringLiteral("all passes on %1: %2, expected %3")
                                 .arg(shownBytes(text), shownBytes(chained), shownBytes(chainedReference))));
        // The same text in shares, on one text in twenty: each call hands
        // work to the kept threads four times, which costs more than the
        // passes on so short a text.
        for (std::size_t shares : {2, 3, 16}) {
            // Leaves only the loop over share counts; the round itself is already checked. The
            // shares are compared with chained, which by now is known to equal the engine's
            // result.
            if (round % 20 != 0)
                break;
            QByteArray shared = text;
            deleteAllTagsInShares(shared, shares);
            if (shared != chained)
                QFAIL(qPrintable(QStringLiteral("%1 shares on %2: %3, expected %4")
                                     .arg(shares)
                                     .arg(shownBytes(text), shownBytes(shared), shownBytes(chained))));
        }
    }
    // clang-format on
}

// No expected column: the test works the result out with the engine, so a new row needs only its
// text.
void TestDeleteTags::sharesGiveWhatThePassesGive_data() {
    QTest::addColumn<QByteArray>("text");

    // Texts whose cuts (before a "<" near each share's nominal start) fall
    // where a span or a match would run from one share into the next.
    QTest::newRow("tags") << QByteArray("<DT><A HREF=\"u\">one</A>\n<DT><A HREF=\"v\">two</A>\n");
    QTest::newRow("tag open across shares") << QByteArray("a<b c<d e<f g<h i>j<k l<m n>o");
    QTest::newRow("tag open, closed shares later")
        << QByteArray("x<aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa>y");
    QTest::newRow("tag never closed") << QByteArray("a>b<c d<e f<g h<i j<k");
    QTest::newRow("script across shares")
        << QByteArray("a<script> if (a < b && c < d && e < f) { g < h; } </script>b<i>c");
    // Pass 4 finds no end and leaves it all to pass 6, which removes "<script>", then everything
    // from the "<" after x to the ">" of <b>. The result is "a x c".
    QTest::newRow("script never closed") << QByteArray("a<script> x < y < z <b>c</b>");
    // Removing the script joins "</t" and "d>" into "</td>", which pass 5 must then see as a cell
    // end. Text on both sides of a cut therefore has to be free of scripts before pass 5 looks at
    // it.
    QTest::newRow("script at a cut joins a cell end")
        << QByteArray("aaaaaaaa</t<script>x</script>d>bbbbbbbb</t<SCRIPT>y</SCRIPT>d>c");
    // Here, unlike in pass 4 alone, the first script goes as well: pass 3 has already taken out
    // the LF inside it.
    QTest::newRow("script spanning a line end") << QByteArray("<script>a\nb</script><p>x</p>\n<script>c</script>");
    QTest::newRow("br and blank lines at cuts") << QByteArray("a\n\n<br>b\r\r<BR><br>\n\n<b>c\t<br>d");
    // Each run of three equal line ends must give one break. Starting to pair in the middle of a
    // run would pair it differently.
    QTest::newRow("odd runs of line ends") << QByteArray("x\n\n\nx\n\n\nx\r\r\rx\n\n\nx\r\r\rx\n\n\nx<b>");
    QTest::newRow("breaks") << QByteArray("ab<br>cd<BR>ef<br>gh<Br>ij<br>kl<bR>mn");
    // Pass 3 closes up the split tags first, so "</t\nd>" and "</p\r>" count as ends and the
    // result is "cf\rg\rh".
    QTest::newRow("line ends inside tags") << QByteArray("<a\nb>c<d\r\ne>f</t\nd>g</p\r>h");
    QTest::newRow("nothing but openers") << QByteArray("<<<<<<<<<<<<<<<<");
    // Without any "<" there is no place to cut, whatever number of shares is asked for.
    QTest::newRow("no opener") << QByteArray("plain text\r\n  with  blanks\r\n\r\n&amp; more");
}

void TestDeleteTags::sharesGiveWhatThePassesGive() {
    QFETCH(QByteArray, text);
    QByteArray expected = text;
    for (int pass = 1; pass <= kDeleteTagsPasses; ++pass)
        expected = referencePass(pass, expected);
    // Runs from a single share up to more shares than some texts have places to cut.
    for (std::size_t shares = 1; shares <= 24; ++shares) {
        QByteArray shared = text;
        deleteAllTagsInShares(shared, shares);
        QVERIFY2(shared == expected, qPrintable(QStringLiteral("%1 shares: %2, expected %3")
                                                    .arg(shares)
                                                    .arg(shownBytes(shared), shownBytes(expected))));
    }
}

void TestDeleteTags::wholeCommandOnBookmarks() {
    const QByteArray bookmarks =
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n"
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\r\n"
        "<TITLE>Bookmarks</TITLE>\r\n"
        "<script type=\"text/javascript\">\r\n"
        "  var x = 1 < 2;\r\n"
        "</script>\r\n"
        "<H1>Bookmarks</H1>\r\n"
        "\r\n"
        "<DL><p>\r\n"
        "    <DT><H3 ADD_DATE=\"1234567890\" LAST_MODIFIED=\"1234567891\">Tools &amp; Docs</H3>\r\n"
        "    <DL><p>\r\n"
        "        <DT><A HREF=\"https://example.org/\" ADD_DATE=\"1234567890\">Caf\xC3\xA9 &lt;b&gt;</A>\r\n"
        "        <DT><A HREF=\"https://example.net/\">Second&#8482;</A>\r\n"
        "    </DL><p>\r\n"
        "</DL>one<br/>two</p></p></p></p></p>three\n\nfour\r\n";
    // The result is tested before its bytes are read through *result.bytes below.
    const auto result = Module1::deltg_cmd(bookmarks);
    QVERIFY(result);
    // The script goes whole; H1, H3 and </p> end lines, other line ends
    // vanish (the CR LF blank line too), so entries run together with their
    // indentation; runs of blanks at line starts become two; LF LF stays as
    // one break; five </p> give three; <br/> gives none.
    const QByteArray expected =
        "BookmarksBookmarks\r"
        "  Tools  Docs\r"
        "  Caf\xC3\xA9 b        Second    onetwo\r\r\rthree\rfour";
    // The twelve blanks before "Caf" come from two source lines, 4 and 8, joined when their line
    // ends and tags went; pass 11 cuts them to two. The eight before "Second" follow text on the
    // same line and so all stay.
    QCOMPARE(*result.bytes, expected);
    // The same eleven passes through the engine give the same text.
    QByteArray reference = bookmarks;
    for (int pass = 1; pass <= kDeleteTagsPasses; ++pass)
        reference = referencePass(pass, reference);
    QCOMPARE(*result.bytes, reference);
}

void TestDeleteTags::emptyAndPlainText() {
    QCOMPARE(*Module1::deltg_cmd({}).bytes, QByteArray());
    // The tab vanishes in pass 1, CR LF in pass 3, and LF LF survives as a tab from pass 2 that
    // pass 8 makes a CR.
    QCOMPARE(*Module1::deltg_cmd("first\r\nsecond\n\nthird\tend").bytes, QByteArray("firstsecond\rthirdend"));
}

void TestDeleteTags::unchangedTextIsNotCopied() {
    const QByteArray plain = "nothing to do";
    for (int pass = 1; pass <= kDeleteTagsPasses; ++pass) {
        QByteArray text = plain;
        deleteTagsPass(pass, text);
        QCOMPARE(text.constData(), plain.constData());
    }
    // A changed text is detached: the caller's original stays as it was.
    const QByteArray tagged = "<b>bold</b>";
    QCOMPARE(*Module1::deltg_cmd(tagged).bytes, QByteArray("bold"));
    QCOMPARE(tagged, QByteArray("<b>bold</b>"));
}

// Needs no display, as the tests handle bytes only. The moc file is included below because the
// Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestDeleteTags)
#include "tst_delete_tags.moc"

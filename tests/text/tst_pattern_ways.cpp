// What a search reads from a pattern before PCRE2's JIT may run it: the
// ways through its alternatives (a "|" that is no alternative must not
// count, one that is must, and fixed repeats multiply), and the shapes the
// JIT searches rightly only without its start-up optimisations.

#include "text/pattern_ways.h"

#include <QTest>

#include <limits>

using namespace text;

// Checks what two functions read from a pattern's text alone; no search runs here. Each data
// function fills a table, and the test slot of the same name runs once for every row, with no
// state carried between rows. Four of the tests compare single fields of what waysThrough()
// returns, and the last two compare the whole pattern that withCalloutsBeforeFarReads() writes
// anew. The metatype declaration lets a table column hold an optional count, where an empty one
// means that the pattern was not read at all.
Q_DECLARE_METATYPE(std::optional<std::uint64_t>)

class TestPatternWays : public QObject {
    Q_OBJECT
private slots:
    // Qt Test finds a table by name: the slot's own name with "_data" after it. Rename one without
    // the other and the test runs without its rows, so that its QFETCH fails.
    void countsTheWaysThroughAlternatives_data();
    void countsTheWaysThroughAlternatives();
    void findsShapesTheJitSearchesUnoptimised_data();
    void findsShapesTheJitSearchesUnoptimised();
    void findsWhatTheJitGetsWrongAnyway_data();
    void findsWhatTheJitGetsWrongAnyway();
    void findsStepsThatReadUncounted_data();
    void findsStepsThatReadUncounted();
    void watchesTheItemsThatReadFar_data();
    void watchesTheItemsThatReadFar();
    void watchesTheAlternativesOfManyWays_data();
    void watchesTheAlternativesOfManyWays();
};

void TestPatternWays::countsTheWaysThroughAlternatives_data() {
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<std::optional<std::uint64_t>>("ways");
    // The pattern is wrapped in a QByteArray because a bare const char* streamed into a row
    // becomes a QString, which does not fit the column's type. Plain numbers turn into a filled
    // optional.
    const auto row = [](const char* name, const char* pattern, std::optional<std::uint64_t> ways) {
        QTest::newRow(name) << QByteArray(pattern) << ways;
    };
    // The count must stop at the largest 64-bit number and not wrap. In the row that saturates,
    // each half has 4^40 = 2^80 ways, together 2^160, which would come out as 0 in wrapping
    // arithmetic and pass for a harmless pattern.
    constexpr std::uint64_t many = std::numeric_limits<std::uint64_t>::max();

    row("literal", "ADD_DATE", 1);
    row("date attribute", R"re((ADD_DATE|LAST_MODIFIED)="(\d+)")re", 2);
    row("alternatives add", "a|b|c", 3);
    row("an empty alternative", "(a||b)", 3);
    row("sequences multiply", "(a|b)(c|d|e)", 6);
    row("fixed repeat", "(a|b){3}", 8);
    // The inner repeat gives 2^2 = 4 ways, the outer one 4^3 = 64.
    row("nested fixed repeats", "((a|b){2}){3}", 64);
    // An open end counts as one copy beyond the least: 2^3 = 8 here and for {2,4}, whose most
    // plays no part, but 2^2 = 4 for {2,2}. After "?", "*" and "+" the group counts once.
    row("repeat with a least", "(a|b){2,}", 8);
    row("repeat within a range", "(a|b){2,4}", 8);
    row("exact range", "(a|b){2,2}", 4);
    row("optional", "(a|b)?", 2);
    row("any number", "(a|b)*+", 2);
    row("one or more", "(a|b)+?", 2);
    row("repeats of a character", "a{3}b*c+d?", 1);
    // Of the three braces only {x} follows a group with more than one way, so it alone could
    // change the count; it holds no number and must be read as plain characters.
    row("brace that is no repeat", "(a|b){x}c{,3}d{2", 2);
    // Three alternatives repeated three times make 27 ways, times the last group's three: 81.
    row("ipv4 address", R"re((?:(?:25[0-5]|2[0-4]\d|1?\d?\d)\.){3}(?:25[0-5]|2[0-4]\d|1?\d?\d))re", 81);

    // A "|" that is no alternative.
    row("escaped bar", R"re(a\|b)re", 1);
    row("bar in a class", "[|a]|b", 2);
    // A "]" that comes first, or first after "^", is a member of the class, which therefore runs
    // on past the bar to the second "]".
    row("bracket first in a class", "[]|]", 1);
    row("negated class", "[^]|]", 1);
    row("posix class", "[[:alpha:]|]|x", 2);
    // Without a closing ":]" inside the class, "[:" is two ordinary members. The class ends at the
    // first "]", and the bar after it is a real alternative.
    row("bracket and colon that open no posix class", "[[:x]|a:]]", 2);
    row("quotation", R"re(\Q(a|b)\E|c)re", 2);
    row("quotation to the end", R"re(x\Qa|b)re", 1);
    row("braced escape", R"re(\x{7C}|\p{L})re", 2);
    row("named back reference", R"re((?<n>a|b)\k<n>\k'n'\g{n})re", 2);
    row("comment", "(?#a|b)c", 1);
    row("callout with a string", R"re((?C"a|b")x)re", 1);
    // A doubled quote stands for one quote within the callout's string, so the string ends only
    // after the "b" and takes the bar with it.
    row("callout with a doubled delimiter", R"re((?C"a""|b")x)re", 1);
    row("verb with a name", "(*MARK:a|b)x", 1);
    // A call adds no ways of its own to the count, although it runs the group again.
    row("recursion", "(a|b)(?1)(?-1)(?R)", 2);

    // Groups of every kind count their alternatives.
    row("option group", "(?i:a|b)", 2);
    row("option unset group", "(?-i:a|b)", 2);
    row("option setting", "(?i)a|b", 2);
    row("named group", "(?<n>a|b)(?'m'c|d)(?P<o>e|f)", 8);
    row("lookarounds", "(?=a|b)(?!c|d)(?<=e|f)(?<!g|h)", 16);
    row("atomic and branch reset", "(?>a|b)(?|c|d)", 4);
    row("assertion by name", "(*pla:a|b)", 2);
    // The empty group in front only gives the condition a group 1 to ask about. The two branches
    // count like alternatives, and in the next row the branch left out counts as an empty one.
    row("condition by number", "()(?(1)a|b)", 2);
    row("condition with no second branch", "()(?(1)a)", 2);
    // The assertion's two alternatives multiply with the two branches: 4.
    row("condition by assertion", "(?(?=x|y)a|b)", 4);

    // Past counting, and what this reading does not follow.
    row("saturates", "(?:a|b|c|d){40}(?:a|b|c|d){40}", many);
    row("extended mode", "(?x) a | b", std::nullopt);
    row("extended group", "(?x:a|b)", std::nullopt);
}

void TestPatternWays::countsTheWaysThroughAlternatives() {
    QFETCH(QByteArray, pattern);
    QFETCH(std::optional<std::uint64_t>, ways);
    const std::optional<PatternWays> read = waysThrough(pattern, true);
    // A pattern that was not read and one with too many ways stay apart: the first gives an empty
    // optional, the second a filled one with the largest number.
    QCOMPARE(read ? std::optional(read->ways) : std::nullopt, ways);
}

void TestPatternWays::findsShapesTheJitSearchesUnoptimised_data() {
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<bool>("unsafeStartUp");
    const auto row = [](const char* name, const char* pattern, bool repeats) {
        QTest::newRow(name) << QByteArray(pattern) << repeats;
    };
    // On "ab" the first alternative takes both letters and "c*" is tried at place 2, where "b"
    // fails; the shorter alternative then reaches "c*" at place 1, sooner than before, and the
    // match is there. Alternatives with a repeat still to come are the shape looked for.
    row("repeat after the group", "(?:ab|a)c*b", true);
    row("repeat of the group", "(ab|a)+", true);
    row("repeat within a later group", "(ab|a)(?:c?)b", true);
    row("repeat within an enclosing group", "((ab|a)c{0,3}b)", true);
    row("date attribute", R"re((ADD_DATE|LAST_MODIFIED)="(\d+)")re", true);
    row("condition with two branches", "()(?(1)a|b)c*", true);
    row("repeat before the group", "c*(ab|a)b", false);
    row("no repeat after", "<(DT|DL)>", false);
    // Alternatives of the pattern itself are in no group that something could follow, so the
    // repeat in the second one does not count.
    row("alternatives of the whole", "ab|ac*", false);
    row("bar in a class", "[|a]c*", false);
    row("group of one alternative", "(ab)c*", false);
    row("lazy repeat in an atomic group", "(?>q+?)-", true);
    row("lazy repeat in a possessive repeat", "(?:q+?){1}+-", true);
    row("lazy repeat in an atomic group by name", "(*atomic:q*?)-", true);
    // The two repeats need not be nested: a lazy one and a possessive one anywhere in the pattern
    // are enough, while either alone, as in the next two rows, is not.
    row("lazy and possessive apart", "q??x*+", true);
    row("lazy repeat alone", "q+?-", false);
    row("possessive repeat alone", "(?:q+)++-", false);
    row("lazy repeat in a lookahead", "(?=q+?)-", false);
    row("alternatives of an atomic group", "(?>a+|)a", true);
    row("alternatives within an atomic group", "(?>x(?:a+|b))a", true);
    row("alternatives of an atomic group by name", "(*atomic:a+|b)a", true);
    // The alternatives have to be inside the atomic group; those after it do not count.
    row("atomic group of one alternative", "(?>a+)(?:b|c)", false);
    row("alternatives of a lookahead", "(?=a+|b)a", false);
    row("lazy repeat before a verb", "a+?(*PRUNE)b", true);
    // A mark only names a place and cuts no backtracking, unlike the verb in the row before.
    row("lazy repeat and a mark", "a+?(*MARK:x)b", false);
}

void TestPatternWays::findsShapesTheJitSearchesUnoptimised() {
    QFETCH(QByteArray, pattern);
    QFETCH(bool, unsafeStartUp);
    const std::optional<PatternWays> read = waysThrough(pattern, true);
    QVERIFY(read);
    QCOMPARE(read->unsafeStartUp, unsafeStartUp);
}

void TestPatternWays::findsWhatTheJitGetsWrongAnyway_data() {
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<bool>("possessiveGroupRepeat");
    QTest::addColumn<bool>("backtrackingVerb");
    QTest::addColumn<bool>("skips");
    // The last two values default to false, so that a row names only what it expects to find.
    const auto row = [](const char* name, const char* pattern, bool possessive, bool verb = false, bool skips = false) {
        QTest::newRow(name) << QByteArray(pattern) << possessive << verb << skips;
    };
    // On "xz" the repeat takes the "x", "y" fails, and "z" matches further on: group 1 must then
    // be unset. Only a capturing group that is itself repeated possessively counts, not one inside
    // the repeated group.
    row("group", "(x)*+y|z", true);
    row("named group", "(?<n>x){0,}+y", true);
    row("group within the repeated one", "(?:(x)|w)*+", false);
    row("group repeated greedily", "(x)*y", false);
    row("uncaptured group", "(?:x)*+y", false);
    row("character", "x*+(y)", false);
    row("prune", "a(*PRUNE)b", false, true);
    row("then by name", "a(*THEN:n)b|c", false, true);
    row("commit", "(*COMMIT)a", false, true);
    // The only verb here that sets both fields: it cuts backtracking short and also moves the
    // place of the next try.
    row("skip", "a(*SKIP)b", false, true, true);
    row("mark", "a(*MARK:n)b", false);
    row("mark after an atomic group", "(?>a)(*MARK:n)b", false);
    row("start setting", "(*UCP)a", false);
    // The escaped parenthesis is a character and "*" its quantifier, so no verb begins here; nor
    // does one inside a class.
    row("escaped parenthesis", R"re(a\(*b)re", false);
    row("parenthesis in a class", "[(*]b", false);
}

void TestPatternWays::findsWhatTheJitGetsWrongAnyway() {
    QFETCH(QByteArray, pattern);
    QFETCH(bool, possessiveGroupRepeat);
    QFETCH(bool, backtrackingVerb);
    QFETCH(bool, skips);
    const std::optional<PatternWays> read = waysThrough(pattern, true);
    QVERIFY(read);
    QCOMPARE(read->possessiveGroupRepeat, possessiveGroupRepeat);
    QCOMPARE(read->backtrackingVerb, backtrackingVerb);
    QCOMPARE(read->skips, skips);
}

void TestPatternWays::findsStepsThatReadUncounted_data() {
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<bool>("readsUncounted");
    const auto row = [](const char* name, const char* pattern, bool uncounted) {
        QTest::newRow(name) << QByteArray(pattern) << uncounted;
    };
    row("unbounded repeat in a lookahead", R"(^(a+)+(?=[^\n]*+Z))", true);
    row("greedy repeat in a lookahead", "(?=.*Z)", true);
    row("repeat in a negative lookbehind's lookahead", "(?<!a(?=b+))c", true);
    row("repeat in an assertion by name", "(*pla:b*)c", true);
    row("unbounded repeat in an atomic group", "(?>[^\\n]*)Z", true);
    row("counted repeat without a most, atomic", "(?>b{2,})Z", true);
    row("possessive repeat", "a*\\d++Z", true);
    row("possessive counted repeat without a most", "b{1,}+Z", true);
    row("backreference", "(a+)+\\1", true);
    row("backreference by name", "(?<n>a+)(?P=n)", true);
    row("relative backreference", "(a*)\\g{-1}", true);
    // Nine times two characters is 18. The rows put the border between 16 and 17: {1,16}+ and a
    // group of eight times two characters pass as short, {0,17} does not.
    row("backreference to a group of more characters", "((?:ab){9})x\\1", true);
    row("backreference to a group with a call in it", "(a(?1)?b)\\1", true);
    // The group referred to holds one character, yet the answer is true: a back reference is not
    // judged by its own group alone, and the unbounded group beside it is enough.
    row("backreference beside a long group", "(?<a>a)(?:b|(c+))\\k<a>", true);
    row("backreference to a group read within a lookahead", "(?=(a+))\\1", true);
    row("call", "(a)\\g<1>", true);
    row("grapheme cluster", "(a+)+\\X", true);
    row("long bounded possessive repeat in a lookahead", R"(^(a+)+(?=[^\n]{0,65535}+Z))", true);
    row("long bounded repeat in a lookahead", R"(^(a+)+(?=[^\n]{0,65535}Z))", true);
    row("long bounded repeat in an atomic group", R"((?>[^\n]{0,65535}))", true);
    row("long bounded repeat alone", R"(^(a+)+[^\n]{0,17}Z)", true);
    row("long fixed repeat", R"(^(a+)+[^\n]{30000}Z)", true);
    row("bounded repeat in a lookahead", "(?=b{1,3}?)c", false);
    row("few repeats of a digit", R"(\d{4}-\d{1,16}+)", false);
    row("backreference to a short group", R"((?:[xZ\d]?x*)[\x{e9}a]|\W|[xZ\d]*(\A )[^\n]{1,5}\1{1,5}?)", false);
    row("backreferences to groups of few characters", R"(((?:ab|c){8})(?<e>\R)\g{-2}\k'e'(?P=x)(?<x>\d))", false);
    row("bounded possessive repeat", "b?+c{2,4}+Z", false);
    // An ordinary greedy repeat gives its characters back one at a time, and those steps count
    // towards the match limit, so even an unbounded one is not reported.
    row("greedy repeats alone", R"re((ADD_DATE|LAST_MODIFIED)="(\d+)")re", false);
    row("nested greedy repeats", "^(a+)+b*[ZY]", false);
    row("repeat after a lookahead", "(?=a)b*", false);
    row("repeat in a class", "[*+]a", false);
    // "\0" begins an octal number and is no back reference.
    row("octal escape", "\\0a+", false);
}

// PCRE2's match limit counts what these read once the pattern is searched
// without its possessive reading of repeats: the rest is watched by the
// clock at every item.
void TestPatternWays::findsStepsThatReadUncounted() {
    QFETCH(QByteArray, pattern);
    QFETCH(bool, readsUncounted);
    const std::optional<PatternWays> read = waysThrough(pattern, true);
    QVERIFY(read);
    QCOMPARE(read->readsUncounted, readsUncounted);
}

// The clock is read before each item that may read far at one counted
// step, and nowhere else: before the item and its quantifier, so that
// the pattern means what it did. "@" stands for the callout.
void TestPatternWays::watchesTheItemsThatReadFar_data() {
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QByteArray>("watched");
    const auto row = [](const char* name, const char* pattern, const char* watched) {
        QTest::newRow(name) << QByteArray(pattern) << QByteArray(watched);
    };
    row("possessive repeat in a lookahead", R"(^(a+)+(?=[^\n]*+Z))", R"(^(a+)+(?=@[^\n]*+Z))");
    row("repeat in a lookahead after another", R"(x(?=a*b*Z))", R"(x(?=@a*@b*Z))");
    row("repeat in an atomic group", "(?>[^\\n]*)Z", "(?>@[^\\n]*)Z");
    // The mark stands before the whole group, since the quantifier belongs to the group and not to
    // its last item.
    row("possessive repeat of a group", "(?:ab)*+c", "@(?:ab)*+c");
    row("long bounded repeat", R"([^\n]{0,65535}+Z)", R"(@[^\n]{0,65535}+Z)");
    row("long repeat without a most", "a{17,}b", "@a{17,}b");
    row("grapheme clusters", "\\X+[ZY]", "@\\X+[ZY]");
    row("backreference to a long group", R"((\w{20,})\s+\1)", R"((@\w{20,})\s+@\1)");
    row("backreferences of every kind", R"((?<n>a+)\k<n>(?P=n)\g{-1}\g1{2})", R"((?<n>a+)@\k<n>@(?P=n)@\g{-1}@\g1{2})");
    // The group opens after the reference to it, so its length has to be known before the marks
    // are placed.
    row("backreference before its group", R"((?:\1|(a+))+)", R"((?:@\1|(a+))+)");
    row("calls", R"((a)\g<1>(?1)(?-1)(?&n)(?R)?(?<n>b)\X)", R"((a)@\g<1>@(?1)@(?-1)@(?&n)@(?R)?(?<n>b)@\X)");
    // "(?-i)" sets an option, though it begins like the call "(?-1)", and gets no mark.
    row("no call", R"((?-i)(?-i:a)(?i)a(?>b*)+)", R"((?-i)(?-i:a)(?i)a(?>@b*)+)");
    row("backreference to a short group", R"((a{1,5})\1*)", R"((a{1,5})\1*)");
    row("quotation", R"(\Q\X(?>a*)\E\X)", R"(\Q\X(?>a*)\E@\X)");
    row("class", R"([X\\(?>a*)]\X)", R"([X\\(?>a*)]@\X)");
    // PCRE2 takes such settings only at the very start of a pattern, so the mark must come after
    // them.
    row("settings at the start", R"((*UTF)(*CRLF)\X)", R"((*UTF)(*CRLF)@\X)");
    row("within a condition", R"((a)?(?(1)(?=b*+)|c))", R"((a)?(?(1)(?=@b*+)|c))");
    // Every escape whole, as PCRE2 reads it, the callout before it.
    row("two hex digits", R"(\x61++\x0a{17,}(?=\x61*))", R"(@\x61++@\x0a{17,}(?=@\x61*))");
    row("one hex digit and none", R"(\x6++\x++)", R"(@\x6++@\x++)");
    row("hex in braces", R"(\x{61}++)", R"(@\x{61}++)");
    row("octal", R"(\012++\01++\0++\o{141}++)", R"(@\012++@\01++@\0++@\o{141}++)");
    // With a single group, "\12" is an octal number. "\1234" is the octal "\123" and then the
    // character "4", which alone takes the quantifier and so the mark.
    row("octal past the groups", R"((a)\12++\1234++)", R"((a)@\12++\123@4++)");
    row("backreference below ten and by the groups", R"(((((((((((((a))))))))))))\12++\1++)",
        R"(((((((((((((a))))))))))))@\12++@\1++)");
    // The character after "\c" belongs to the escape even when it looks like a quantifier: "\c+++"
    // is "\c+" repeated possessively.
    row("control", R"(\cA++\c+++\c{++)", R"(@\cA++@\c+++@\c{++)");
    // Braces after "\N" are a name only when they hold one; {2} and {20} are repeats, the first
    // too short for a mark.
    row("character by its name and any but a line end", R"(\N{U+61}++\N{2}+\N{20})", R"(@\N{U+61}++\N{2}+@\N{20})");
    row("properties", R"(\p{L}++\pL++\P{Lu}++\PL++)", R"(@\p{L}++@\pL++@\P{Lu}++@\PL++)");
    row("backreferences", R"((?<n>a)\g1++\g-1++\g{n}++\k<n>++\k'n'++\k{n}++)",
        R"((?<n>a)@\g1++@\g-1++@\g{n}++@\k<n>++@\k'n'++@\k{n}++)");
    // A quantifier after a quotation applies to its last character only. The quotation is closed
    // before that character, the mark put in, and the quotation opened again, which may leave an
    // empty one behind, as before the "b".
    row("quotations", R"(\Qa+\E++\Q\E\Qb\E{17}\Qc)", R"(\Qa\E@\Q+\E++\Q\E\Q\E@\Qb\E{17}\Qc)");
    // An end of no quotation, a comment or an empty quotation may stand between an item and its
    // quantifier; the mark still goes before the item.
    row("nothing between an item and its quantifier", R"(a\E++b(?#c)++c\Q\E++)", R"(@a\E++@b(?#c)++@c\Q\E++)");
    row("a character beyond ASCII", "\xC3\xA9++\\\xC3\xA9++", "@\xC3\xA9++@\\\xC3\xA9++");
}

void TestPatternWays::watchesTheItemsThatReadFar() {
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, watched);
    // Without a fourth argument, groups of alternatives get no marks of their own.
    const std::optional<QByteArray> out = withCalloutsBeforeFarReads(pattern, true, "@");
    QVERIFY(out);
    QCOMPARE(*out, watched);
}

// Where the ways are many, the clock is read where each entry into a group
// of several alternatives begins, at the start of its first (a
// condition's too), but not in the pattern's own alternatives, each tried
// once at a place. "#" stands for that callout, "@" for the one before a
// far read, which serves both where they meet.
void TestPatternWays::watchesTheAlternativesOfManyWays_data() {
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QByteArray>("watched");
    const auto row = [](const char* name, const char* pattern, const char* watched) {
        QTest::newRow(name) << QByteArray(pattern) << QByteArray(watched);
    };
    // 3^7 = 2,187 ways. One mark in the first alternative is enough, as each entry into the group
    // tries that one first.
    row("fixed repeat", "(?:x|xx|y){7}Z", "(?:#x|xx|y){7}Z");
    row("groups in a row", "(x|y)(?<n>x|y)(?|x|y)(?:x)Z", "(#x|y)(?<n>#x|y)(?|#x|y)(?:x)Z");
    // An empty first alternative is marked as well, or entries into that group would go unseen.
    row("nested, empty alternatives", "((?:|a)|b|)", "(#(?:#|a)|b|)");
    row("the pattern's own alternatives", "a|(b|c)d|e", "a|(#b|c)d|e");
    row("lookarounds and atomic groups", "(?=a|b)(?<=a|bc)(?>a|b)", "(?=#a|b)(?<=#a|bc)(?>#a|b)");
    // The mark goes after the condition, never between it and its parenthesis. The second
    // condition has one branch and gets none, but its assertion has two alternatives and does.
    row("a condition's branches", "(a)?(?(1)b|c)(?(?=a|b)a)", "(a)?(?(1)#b|c)(?(?=#a|b)a)");
    row("a far read where a group starts", "(?:\\X|a++|b)", "(?:@\\X|@a++|b)");
    row("a quotation and nothing at a start", "(?:\\Qa\\E|b)(?:\\E(?#c)b|c)", "(?:#\\Qa\\E|b)(?:#\\E(?#c)b|c)");
    row("settings at the start", "(*UTF)(?i)(a|b)", "(*UTF)(?i)(#a|b)");
}

void TestPatternWays::watchesTheAlternativesOfManyWays() {
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, watched);
    const std::optional<QByteArray> out = withCalloutsBeforeFarReads(pattern, true, "@", "#");
    QVERIFY(out);
    QCOMPARE(*out, watched);
}

// The tests need no display, so the main function sets up an application without a GUI. The moc
// output is included below it because the class is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestPatternWays)
#include "tst_pattern_ways.moc"

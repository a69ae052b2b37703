// Replace over UTF-8 with invalid bytes finds the matches of PCRE2's own
// search over the whole text: patterns built from the fuzzer's bytes out
// of pieces whose meaning depends on where a call of PCRE2 starts and on
// the runs between invalid bytes ("\G", ".*" and "\N*" at the start, "^",
// "$", "\z", "\b", lookbehinds, verbs) and of items at which one step may
// read far (\X, possessive and atomic repeats, a long repeat, a
// backreference), over texts of letters, line ends, invalid bytes and a
// line longer than a slice, and of every form of escape before such
// repeats, alone, in lookarounds and in atomic groups, in UTF-8 or byte by
// byte. The reference calls PCRE2 over the whole text on each engine; the
// search runs the pattern on one of them and gives what that one gives.
// The pattern with callouts before the items that read far gives what the
// pattern gives, on each engine.

#include "fuzz_input.h"

#include "text/pattern_ways.h"
#include "text/regex.h"
#include "whole_search.h"

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

namespace {

constexpr std::array kStarts{"", "", "\\G", ".*", "\\N*?", "^", "(?:\\G|x)", ".*(?:ab|a)c*"};
// The last are items at which one counted step may read far, which the
// search watches by callouts of their own before them.
constexpr std::array kItems{"a",   "b",   "x",   "\\n",        "\\R",    "[ab]",         "[^\\n]",    "$",
                            "\\z", "\\b", "\\B", "(?<=a)",     "(?<!b)", "(*SKIP)",      "(*COMMIT)", "(?:ab|a)",
                            "\\N", "()",  "\\X", "(?=[ab]*+)", "(?>x*)", "[^\\n]{0,20}", "([ab]+)",   "\\1"};
// Every form of escape of PCRE2's, some with what follows them read into
// them ("\x61" and "1", "\01" and "1"), some that read nothing ("\E", a
// comment) between an item and its quantifier.
constexpr std::array kEscapes{"\\x61",    "\\x6", "\\x",     "\\x{61}",   "\\x0a",   "\\012",      "\\01",    "\\141",
                              "\\o{141}", "\\cA", "\\c+",    "\\N{U+61}", "\\N",     "\\p{Ll}",    "\\pL",    "\\P{L}",
                              "\\PL",     "\\g1", "\\g{-1}", "\\g-1",     "(?<n>a)", "\\k<n>",     "\\k'n'",  "\\k{n}",
                              "\\Qa+\\E", "\\Qa", "a\\E",    "\\E",       "a(?#c)",  "\\\xC3\xA9", "\xC3\xA9"};
constexpr std::array kRepeats{"", "", "*", "+", "?", "*?", "{1}+", "{0,2}"};
constexpr std::array kEscapeRepeats{"++", "*+", "+", "{17,}", "{2}", "?+", "", "1++"};
constexpr std::array kEnds{"", "()?+"};
constexpr std::array kPieces{"a",    "b",    "x",    "ab",       "\n",       "\r",           "\r\n",
                             "\xFF", "\xE9", "\x80", "\xE2\x82", "\xC3\xA9", "\xED\xA0\x80", "c",
                             " ",    "1",    "\x01", "\x06",     "+",        "aa1"};

// An escape and a repeat, alone, in a lookahead, a lookbehind's lookahead
// or an atomic group.
QByteArray escapeOf(FuzzInput& in) {
    const std::uint8_t choice = in.byte();
    const QByteArray repeated =
        QByteArray(kEscapes[choice % kEscapes.size()]) + kEscapeRepeats[in.byte() % kEscapeRepeats.size()];
    switch (choice / 64) {
    case 1:
        return "(?=" + repeated + ")";
    case 2:
        return "(?<=(?=" + repeated + ").)";
    case 3:
        return "(?>" + repeated + ")";
    default:
        return repeated;
    }
}

QByteArray patternOf(FuzzInput& in) {
    QByteArray out = kStarts[in.byte() % kStarts.size()];
    const int items = in.byte() % 5;
    for (int i = 0; i < items; ++i) {
        const std::uint8_t choice = in.byte();
        if (choice % 4 == 3) {
            out += escapeOf(in);
        } else {
            out += kItems[choice % kItems.size()];
            out += kRepeats[choice / 32 % kRepeats.size()];
        }
        if (in.byte() % 7 == 0)
            out += '|';
    }
    return out + kEnds[in.byte() % kEnds.size()];
}

QByteArray textOf(FuzzInput& in) {
    QByteArray out;
    bool longLine = false;
    while (!in.empty()) {
        const std::uint8_t choice = in.byte();
        // Once, past a slice of starting places: the reference tries a
        // ".*" at each place of a line to its end.
        if (choice == 0xFE && !std::exchange(longLine, true))
            out += QByteArray(4200, 'x');
        else
            out += kPieces[choice % kPieces.size()];
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const bool utf8 = in.byte() % 4 != 0;  // else byte by byte, as a Latin-1 text
    const QByteArray pattern = patternOf(in);
    const QByteArray text = textOf(in);
    std::optional<QByteArray> found;
    try {
        found = text::Regex(pattern, {.replaceAllMatches = true}, utf8).replace(text, "[$0]");
    } catch (const text::RegexError&) {
        return 0;  // refused, or given up
    }
    // The reference has no time limit: a try that needs more than a few
    // thousand steps (a runaway, which Replace stops) gives none.
    constexpr uint32_t kSteps = 20000;
    const std::optional<QByteArray> byJit = wholeSearch(pattern, text, utf8, true, kSteps);
    const std::optional<QByteArray> interpreted = wholeSearch(pattern, text, utf8, false, kSteps);
    if (!byJit || !interpreted)
        return 0;
    // The pattern with callouts before the items that read far, and with
    // them at the start of every alternative of a group of several too,
    // finds what it finds, its groups too, on each engine (no callout is
    // taken here).
    for (const char* branchCallout : {"", "(?C255)"}) {
        const std::optional<QByteArray> watched =
            text::withCalloutsBeforeFarReads(pattern, utf8, "(?C254)", branchCallout);
        if (!watched || *watched == pattern)
            continue;
        for (const bool jit : {true, false}) {
            const std::optional<QByteArray> plainly = wholeSearch(pattern, text, utf8, jit, kSteps, 2);
            const std::optional<QByteArray> asWatched = wholeSearch(*watched, text, utf8, jit, kSteps, 2);
            if (plainly && asWatched && *plainly != *asWatched) {
                std::fprintf(stderr, "pattern: %s\nwatched: %s\n", pattern.constData(), watched->constData());
                FUZZ_CHECK(*plainly == *asWatched);
            }
        }
    }
    // Where the engines agree, that is the answer; where they differ, the
    // one that runs the pattern decides.
    if (*found != *byJit && *found != *interpreted) {
        std::fprintf(stderr, "pattern: %s\n", pattern.constData());
        FUZZ_CHECK(*found == *byJit || *found == *interpreted);
    }
    return 0;
}

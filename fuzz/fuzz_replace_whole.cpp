// Replace over UTF-8 with invalid bytes finds the matches of PCRE2's own
// search over the whole text: patterns built from the fuzzer's bytes out
// of pieces whose meaning depends on where a call of PCRE2 starts and on
// the runs between invalid bytes ("\G", ".*" and "\N*" at the start, "^",
// "$", "\z", "\b", lookbehinds, verbs) and of items at which one step may
// read far (\X, possessive and atomic repeats, a long repeat, a
// backreference), over texts of letters, line ends, invalid bytes and a
// line longer than a slice. The reference calls PCRE2 over the whole text
// on each engine; the search runs the pattern on one of them and gives what
// that one gives. The pattern with callouts before the items that read far
// gives what the pattern gives, on each engine.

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
constexpr std::array kRepeats{"", "", "*", "+", "?", "*?", "{1}+", "{0,2}"};
constexpr std::array kEnds{"", "()?+"};
constexpr std::array kPieces{"a",    "b",    "x",        "ab",       "\n",           "\r", "\r\n", "\xFF",
                             "\xE9", "\x80", "\xE2\x82", "\xC3\xA9", "\xED\xA0\x80", "c",  " "};

QByteArray patternOf(FuzzInput& in) {
    QByteArray out = kStarts[in.byte() % kStarts.size()];
    const int items = in.byte() % 5;
    for (int i = 0; i < items; ++i) {
        const std::uint8_t choice = in.byte();
        out += kItems[choice % kItems.size()];
        out += kRepeats[choice / 32 % kRepeats.size()];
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
    const QByteArray pattern = patternOf(in);
    const QByteArray text = textOf(in);
    std::optional<QByteArray> found;
    try {
        found = text::Regex(pattern, {.replaceAllMatches = true}, true).replace(text, "[$0]");
    } catch (const text::RegexError&) {
        return 0;  // refused, or given up
    }
    // The reference has no time limit: a try that needs more than a few
    // thousand steps (a runaway, which Replace stops) gives none.
    constexpr uint32_t kSteps = 20000;
    const std::optional<QByteArray> byJit = wholeSearch(pattern, text, true, true, kSteps);
    const std::optional<QByteArray> interpreted = wholeSearch(pattern, text, true, false, kSteps);
    if (!byJit || !interpreted)
        return 0;
    // The pattern with callouts before the items that read far finds what
    // it finds, its groups too, on each engine (no callout is taken here).
    if (const std::optional<QByteArray> watched = text::withCalloutsBeforeFarReads(pattern, "(?C254)");
        watched && *watched != pattern) {
        for (const bool jit : {true, false}) {
            const std::optional<QByteArray> plainly = wholeSearch(pattern, text, true, jit, kSteps, 2);
            const std::optional<QByteArray> asWatched = wholeSearch(*watched, text, true, jit, kSteps, 2);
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

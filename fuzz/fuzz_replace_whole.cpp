// Replace over UTF-8 with invalid bytes finds the matches of PCRE2's own
// search over the whole text: patterns built from the fuzzer's bytes out
// of pieces whose meaning depends on where a call of PCRE2 starts and on
// the runs between invalid bytes ("\G", ".*" and "\N*" at the start, "^",
// "$", "\z", "\b", lookbehinds, verbs), over texts of letters, line ends,
// invalid bytes and a line longer than a slice. The reference calls
// PCRE2 over the whole text on each engine; the search runs the pattern
// on one of them and gives what that one gives.

#include "fuzz_input.h"

#include "text/regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

namespace {

constexpr std::array kStarts{"", "", "\\G", ".*", "\\N*?", "^", "(?:\\G|x)", ".*(?:ab|a)c*"};
constexpr std::array kItems{"a",   "b",   "x",      "\\n",    "\\R",     "[ab]",      "[^\\n]",   "$",   "\\z",
                            "\\b", "\\B", "(?<=a)", "(?<!b)", "(*SKIP)", "(*COMMIT)", "(?:ab|a)", "\\N", "()"};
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

// Each match written as "[match]", as PCRE2 alone finds them over the
// whole text, on its JIT or its interpreter: nothing where it cannot run
// the pattern or gives up.
std::optional<QByteArray> wholeSearch(const QByteArray& pattern, const QByteArray& text, bool jit) {
    const std::unique_ptr<pcre2_compile_context, decltype(&pcre2_compile_context_free)> context(
        pcre2_compile_context_create(nullptr), pcre2_compile_context_free);
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANYCRLF);
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    const std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.constData()), PCRE2_SIZE(pattern.size()),
                      PCRE2_MULTILINE | PCRE2_CASELESS | PCRE2_USE_OFFSET_LIMIT | PCRE2_UTF | PCRE2_MATCH_INVALID_UTF,
                      &error, &errorOffset, context.get()),
        pcre2_code_free);
    if (!code || (jit && pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE) != 0))
        return std::nullopt;
    // The reference has no time limit: a try that needs more than a few
    // thousand steps (a runaway, which Replace stops) gives none.
    const std::unique_ptr<pcre2_match_context, decltype(&pcre2_match_context_free)> limited(
        pcre2_match_context_create(nullptr), pcre2_match_context_free);
    pcre2_set_match_limit(limited.get(), 20000);
    const std::unique_ptr<pcre2_match_context, decltype(&pcre2_match_context_free)> retrying(
        pcre2_match_context_copy(limited.get()), pcre2_match_context_free);
    const std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
        pcre2_match_data_create_from_pattern(code.get(), nullptr), pcre2_match_data_free);
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.constData());
    const auto length = PCRE2_SIZE(text.size());
    QByteArray out;
    PCRE2_SIZE copied = 0, at = 0;
    uint32_t retry = 0;
    while (at <= length) {
        // After an empty match, a non-empty one at the same place alone.
        pcre2_set_offset_limit(retrying.get(), at);
        const int rc =
            pcre2_match(code.get(), subject, length, at, retry, data.get(), retry ? retrying.get() : limited.get());
        if (rc == PCRE2_ERROR_NOMATCH) {
            if (!retry)
                break;
            retry = 0;
            ++at;
            if (at < length && text[at - 1] == '\r' && text[at] == '\n')
                ++at;
            else
                while (at < length && (subject[at] & 0xC0) == 0x80)
                    ++at;
            continue;
        }
        if (rc < 0)
            return std::nullopt;
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
        if (ovector[1] < ovector[0] || ovector[0] < copied)
            return std::nullopt;  // \K before the start
        out += text.mid(qsizetype(copied), qsizetype(ovector[0] - copied));
        out += '[' + text.mid(qsizetype(ovector[0]), qsizetype(ovector[1] - ovector[0])) + ']';
        copied = ovector[1];
        retry = ovector[0] == ovector[1] ? PCRE2_NOTEMPTY_ATSTART : 0;
        at = ovector[1];
    }
    return out + text.mid(qsizetype(copied));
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
    const std::optional<QByteArray> byJit = wholeSearch(pattern, text, true);
    const std::optional<QByteArray> interpreted = wholeSearch(pattern, text, false);
    if (!byJit || !interpreted)
        return 0;
    // Where the engines agree, that is the answer; where they differ, the
    // one that runs the pattern decides.
    if (*found != *byJit && *found != *interpreted) {
        std::fprintf(stderr, "pattern: %s\n", pattern.constData());
        FUZZ_CHECK(*found == *byJit || *found == *interpreted);
    }
    return 0;
}

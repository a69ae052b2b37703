// velorin_far_reads_bench: Replace All of patterns at which one step that
// PCRE2 counts against its match limit may read far (an unbounded repeat in
// an assertion or an atomic group or repeated possessively, a long bounded
// repeat, \X, a backreference to a long group), each over a text sized so
// that PCRE2's JIT alone takes about a tenth of that text's time limit:
// the pattern compiled as Replace compiles it (line ends CR, LF and CR LF,
// multiline, UTF-8, without auto-possessification) but with no callout,
// called over the whole text from match to match.
//
// For each pattern it prints the text's size and limit, the JIT's time
// alone (the best of three), and Replace's (text::Regex::replace, every
// match) on the clock and in the processor time of the whole process, that
// as a multiple of the JIT's, and whether it completed or was refused. A
// few rows are measured at a fixed size instead: their JIT's time stays
// far below a tenth of the limit at any size.
//
//   velorin_far_reads_bench            # every row
//   velorin_far_reads_bench 2 5        # rows 2 and 5 (from 1)

#include "text/regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <QByteArray>
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Row {
    const char* pattern;
    const char* text;  // what the text is made of, to print
    // The text of `n` units; its JIT time grows with n about as its size.
    std::function<QByteArray(qsizetype n)> make;
    // Where the JIT's time stays far below a tenth of the limit at any
    // size (its steps are quick, each a callout's worth of work): the
    // units of the text measured, not sized to a tenth.
    qsizetype fixedUnits = 0;
};

double seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// PCRE2's JIT alone over the whole text, in seconds of this thread's
// processor time; negative where it gives up (its match limit).
double jitAlone(const QByteArray& pattern, const QByteArray& text) {
    std::unique_ptr<pcre2_compile_context, decltype(&pcre2_compile_context_free)> context(
        pcre2_compile_context_create(nullptr), pcre2_compile_context_free);
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANYCRLF);
    int error = 0;
    PCRE2_SIZE offset = 0;
    const uint32_t flags =
        PCRE2_MULTILINE | PCRE2_CASELESS | PCRE2_NO_AUTO_POSSESS | PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.constData()), PCRE2_SIZE(pattern.size()), flags, &error,
                      &offset, context.get()),
        pcre2_code_free);
    if (!code || pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE) != 0)
        return -1;
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
        pcre2_match_data_create_from_pattern(code.get(), nullptr), pcre2_match_data_free);
    std::unique_ptr<pcre2_jit_stack, decltype(&pcre2_jit_stack_free)> stack(
        pcre2_jit_stack_create(32 * 1024, 8 * 1024 * 1024, nullptr), pcre2_jit_stack_free);
    std::unique_ptr<pcre2_match_context, decltype(&pcre2_match_context_free)> matchContext(
        pcre2_match_context_create(nullptr), pcre2_match_context_free);
    pcre2_jit_stack_assign(matchContext.get(), nullptr, stack.get());
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.constData());
    const auto length = PCRE2_SIZE(text.size());
    const double start = seconds(CLOCK_THREAD_CPUTIME_ID);
    PCRE2_SIZE at = 0;
    while (at <= length) {
        const int rc = pcre2_match(code.get(), subject, length, at, 0, data.get(), matchContext.get());
        if (rc == PCRE2_ERROR_NOMATCH)
            break;
        if (rc < 0)
            return -1;
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
        at = ovector[1] + (ovector[0] == ovector[1] ? 1 : 0);  // none of these matches is empty
    }
    return seconds(CLOCK_THREAD_CPUTIME_ID) - start;
}

double bestJit(const QByteArray& pattern, const QByteArray& text, int runs) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, jitAlone(pattern, text));
    return best;
}

double tenthOfLimit(qsizetype bytes) {
    return std::chrono::duration<double>(text::searchTimeLimit(bytes)).count() / 10;
}

// The number of units whose text the JIT searches alone in about a tenth
// of its limit, or 0 where no text up to `most` bytes comes that far.
qsizetype calibrated(const Row& row, qsizetype most) {
    qsizetype low = 1, high = 1;
    for (;; high *= 2) {
        const QByteArray text = row.make(high);
        if (text.size() > most)
            return 0;
        const double jit = bestJit(row.pattern, text, 1);
        if (jit < 0)
            return 0;
        if (jit >= tenthOfLimit(text.size()))
            break;
        low = high;
    }
    while (high - low > std::max<qsizetype>(1, low / 32)) {
        const qsizetype middle = (low + high) / 2;
        const QByteArray text = row.make(middle);
        if (bestJit(row.pattern, text, 1) >= tenthOfLimit(text.size()))
            high = middle;
        else
            low = middle;
    }
    return low;
}

QByteArray lines(qsizetype n, const QByteArray& line) { return line.repeated(n); }

const std::vector<Row>& rows() {
    static const std::vector<Row> all{
        {R"(^(a+)+(?=[^\n]*+Z))", "lines of 14 \"a\" and 200 \"b\"",
         [](qsizetype n) { return lines(n, QByteArray(14, 'a') + QByteArray(200, 'b') + '\n'); }},
        {R"(^(a+)+(?=[^\n]*+Z))", "lines of 14 \"a\" and a \"b\"",
         [](qsizetype n) { return lines(n, QByteArray(14, 'a') + "b\n"); }},
        {R"(x(?=[^\n]*+Z))", "lines of 4000 \"x\"", [](qsizetype n) { return lines(n, QByteArray(4000, 'x') + '\n'); }},
        {R"(\X+[ZY])", "\"e\", \"e\" and U+0301 over one line",
         [](qsizetype n) { return QByteArray("ee\xCC\x81").repeated(n * 64); }},
        {R"((\w{20,})\s+\1)", "lines of two words of 2000 letters, the last differs",
         [](qsizetype n) {
             const QByteArray word(1999, 'w');
             return lines(n, word + "a " + word + "b\n");
         }},
        {R"([^\n]{0,65535}+[ZY])", "lines of 4000 \"b\"",
         [](qsizetype n) { return lines(n, QByteArray(4000, 'b') + '\n'); }},
        {R"(a{17,}b)", "lines of 20000 \"a\", a \"b\" at the end",
         [](qsizetype n) { return lines(n, QByteArray(20000, 'a') + '\n') + 'b'; }},
        {R"((a+)+\1[ZY])", "lines of 16 \"a\"", [](qsizetype n) { return lines(n, QByteArray(16, 'a') + '\n'); }},
        {R"(^(?:a+)+b?c?d?(?=[^\n]*+Z))", "lines of 14 \"a\" and a \"b\"",
         [](qsizetype n) { return lines(n, QByteArray(14, 'a') + "b\n"); }},
        {R"(^(?:a+)+b?c?d?e?f?g?h?i?j?(?=[^\n]*+Z))", "lines of 14 \"a\" and a \"b\"",
         [](qsizetype n) { return lines(n, QByteArray(14, 'a') + "b\n"); }},
        {R"(^(?:a(?>b*))+[ZY])", "900 KB of lines of 300 \"a\"",
         [](qsizetype n) { return lines(n, QByteArray(300, 'a') + '\n'); }, 3000},
        {R"(x*[\x{e9}a]|(?=[^\n]*+Z)Z)", "1.7 MB of lines of 200 \"x\"",
         [](qsizetype n) { return lines(n, QByteArray(200, 'x') + '\n'); }, 8500},
        {R"((?:[xZ\d]?x*)[\x{e9}a]|\W|[xZ\d]*(\A {1,17})[^\n]{1,5}\1{1,5}?)",
         "1.7 MB of lines of 200 \"x\", a 0xFF in every 997 bytes",
         [](qsizetype n) {
             QByteArray text = lines(n, QByteArray(200, 'x') + '\n');
             for (qsizetype at = 996; at < text.size(); at += 997)
                 text[at] = char(0xFF);
             return text;
         },
         8500},
        // More than 1024 ways (3125, 2187), watched at the start of each
        // alternative.
        {R"(((?:a|b|c|d|e){5})[ZY])", "1 MB of lines of 200 letters a-e",
         [](qsizetype n) {
             QByteArray line;
             for (int i = 0; i < 200; ++i)
                 line += "abcde"[i * 7 % 5];
             return lines(n, line + '\n');
         },
         5000},
        {"(?:x|xx|y)(?:x|xx|y)(?:x|xx|y)(?:x|xx|y)(?:x|xx|y)(?:x|xx|y)(?:x|xx|y)Z", "lines of 215 \"x\"",
         [](qsizetype n) { return lines(n, QByteArray(215, 'x') + '\n'); }},
        {"(?:x|xx|y){7}Z", "lines of 215 \"x\"", [](qsizetype n) { return lines(n, QByteArray(215, 'x') + '\n'); }},
    };
    return all;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    std::vector<int> only;
    for (int i = 1; i < argc; ++i)
        only.push_back(std::atoi(argv[i]));
    std::printf(
        "| # | pattern | text | bytes | limit | JIT alone | Replace | Replace's processor | times the JIT's | "
        "completed |\n");
    std::printf("|--:|---|---|--:|--:|--:|--:|--:|--:|---|\n");
    for (std::size_t k = 0; k < rows().size(); ++k) {
        if (!only.empty() && std::find(only.begin(), only.end(), int(k + 1)) == only.end())
            continue;
        const Row& row = rows()[k];
        const QByteArray shown = QByteArray(row.pattern).replace("|", "\\|");  // in a Markdown table
        const qsizetype n = row.fixedUnits ? row.fixedUnits : calibrated(row, qsizetype{64} << 20);
        if (n == 0) {
            std::printf("| %zu | `%s` | %s | | | never a tenth | | | | |\n", k + 1, shown.constData(), row.text);
            continue;
        }
        const QByteArray text = row.make(n);
        const double jit = bestJit(row.pattern, text, 3);
        const double limit = tenthOfLimit(text.size()) * 10;
        const double wallFrom = seconds(CLOCK_MONOTONIC);
        const double processorFrom = seconds(CLOCK_PROCESS_CPUTIME_ID);
        std::string outcome = "yes";
        try {
            const text::Regex regex(row.pattern, {.replaceAllMatches = true}, true);
            regex.replace(text, "x");
        } catch (const text::RegexError& e) {
            outcome = std::string("no: ") + e.what();
        }
        const double wall = seconds(CLOCK_MONOTONIC) - wallFrom;
        const double processor = seconds(CLOCK_PROCESS_CPUTIME_ID) - processorFrom;
        std::printf("| %zu | `%s` | %s | %lld | %.3f s | %.3f s | %.3f s | %.3f s | %.1f | %s |\n", k + 1,
                    shown.constData(), row.text, static_cast<long long>(text.size()), limit, jit, wall, processor,
                    processor / jit, outcome.c_str());
        std::fflush(stdout);
    }
    return 0;
}

#include "text/regex.h"

#include "base/own_pages.h"
#include "base/parallel.h"
#include "text/ascii_pattern.h"
#include "text/pattern_ways.h"
#include "text/regex_replacement.h"
#include "text/result_buffer.h"
#include "text/search_budget.h"
#include "text/start_filter.h"
#include "text/utf8_check.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <QScopeGuard>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace text {
namespace {

// Heap for the interpreter's backtracking, in KiB; with the match limit it
// turns a runaway pattern into an error instead of a hang.
constexpr uint32_t kHeapLimitKiB = 256 * 1024;
constexpr size_t kJitStackMax = 8 * 1024 * 1024;

QString pcreMessage(int code) {
    PCRE2_UCHAR buffer[256];
    pcre2_get_error_message(code, buffer, sizeof buffer);
    return QString::fromLatin1(reinterpret_cast<const char*>(buffer));
}

[[noreturn]] void fail(const QString& what, int code) { throw RegexError((what + pcreMessage(code)).toStdString()); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// PCRE2's JIT before 10.43, reading UTF-8 that may hold invalid bytes, never
// lets \D, \W or \S outside a class match a character beyond ASCII ("\W+"
// stopped at every accented letter), while the same inside a class ("[\W]")
// match as they should. The pattern a UTF-8 search runs has each of them
// written as such a class; where this reading of the pattern could be
// wrong (a quotation, an \E, a comment, extended mode, a control escape, a
// callout or verb, a POSIX class), it runs on PCRE2's interpreter instead,
// which gets them right.
struct SearchedPattern {
    QByteArray pattern;
    bool jit = true;
};

bool holdsNegatedType(QByteArrayView pattern) {
    for (qsizetype i = 0; i + 1 < pattern.size(); ++i)
        if (pattern[i] == '\\' && QByteArrayView("DWS").contains(pattern[++i]))
            return true;
    return false;
}

// Whether the option letters at the start of `options` (after "(?") turn
// on extended mode, x or xx.
bool setsExtended(QByteArrayView options) {
    qsizetype end = 0;
    while (end < options.size() &&
           (std::isalpha(static_cast<unsigned char>(options[end])) || options[end] == '-' || options[end] == '^'))
        ++end;
    return end < options.size() && (options[end] == ')' || options[end] == ':') && options.first(end).contains('x');
}

SearchedPattern withNegatedTypesInClasses(QByteArrayView pattern) {
#if PCRE2_MAJOR == 10 && PCRE2_MINOR < 43
    if (!holdsNegatedType(pattern))
        return {pattern.toByteArray()};
    const SearchedPattern unsure{pattern.toByteArray(), false};
    QByteArray out;
    bool inClass = false;
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = pattern[i];
        if (c == '\\' && i + 1 < n) {
            const char escaped = pattern[++i];
            // A quotation, a control escape, and an \E, which PCRE2 skips
            // where it decides whether a class's first "]" is a member.
            if (escaped == 'Q' || escaped == 'c' || escaped == 'E')
                return unsure;
            const bool asClass = !inClass && QByteArrayView("DWS").contains(escaped);
            if (asClass)
                out += '[';
            out += c;
            out += escaped;
            if (asClass)
                out += ']';
            continue;
        }
        const QByteArrayView rest = pattern.sliced(i);
        if (inClass && c == '[' && rest.size() > 1 && QByteArrayView(":.=").contains(rest[1]))
            return unsure;
        if (!inClass && (rest.startsWith("(?#") || rest.startsWith("(?C") || rest.startsWith("(*")))
            return unsure;
        if (!inClass && rest.startsWith("(?") && setsExtended(rest.sliced(2)))
            return unsure;  // blanks and "#" comments are no longer what they seem
        out += c;
        if (inClass) {
            inClass = c != ']';
        } else if (c == '[') {
            inClass = true;
            // "^" negates; a "]" first is a member.
            if (i + 1 < n && pattern[i + 1] == '^')
                out += pattern[++i];
            if (i + 1 < n && pattern[i + 1] == ']')
                out += pattern[++i];
        }
    }
    return {out};
#else
    return {pattern.toByteArray()};
#endif
}

// Whether no match of the pattern can start with a CR or an LF, by PCRE2's
// own account of how its matches start. PCRE2 never starts a match at the
// LF of a CR LF that a failed attempt at the CR stepped over, unless the
// pattern names CR or LF itself; its JIT keeps to that differently byte by
// byte and character by character ("\ss" without regard to case found
// "\ns" in "line\r\nsecond" byte by byte only), so the bytewise twin is
// only for patterns whose matches start elsewhere.
bool startsAtNoLineEnd(const pcre2_code* code) {
    uint32_t type = 0;
    pcre2_pattern_info(code, PCRE2_INFO_FIRSTCODETYPE, &type);
    if (type == 1) {
        uint32_t unit = 0;
        pcre2_pattern_info(code, PCRE2_INFO_FIRSTCODEUNIT, &unit);
        return unit != '\r' && unit != '\n';
    }
    const uint8_t* starts = nullptr;
    pcre2_pattern_info(code, PCRE2_INFO_FIRSTBITMAP, &starts);
    const auto holds = [&](unsigned char c) { return (starts[c / 8] >> (c % 8)) & 1; };
    return starts && !holds('\r') && !holds('\n');
}

// Whether PCRE2 starts the matches of `code` only at a line's start (or
// where a call starts): it then steps from a failed try to the next line.
bool startsAtLineStarts(const pcre2_code* code) {
    uint32_t type = 0;
    pcre2_pattern_info(code, PCRE2_INFO_FIRSTCODETYPE, &type);
    return type == 2;
}

// Whether `code` names a CR or an LF itself.
bool namesLineEnds(const pcre2_code* code) {
    uint32_t names = 0;
    pcre2_pattern_info(code, PCRE2_INFO_HASCRORLF, &names);
    return names != 0;
}

// Whether a call of `code` tries only the place where it starts: anchored
// by \A, or by "(?s).*" at its start.
bool anchored(const pcre2_code* code) {
    uint32_t options = 0;
    pcre2_pattern_info(code, PCRE2_INFO_ALLOPTIONS, &options);
    return options & PCRE2_ANCHORED;
}

// The search's time limit is checked at a callout that starts every match
// attempt; within one attempt the match limit bounds the work. Where that
// is not enough (see Regex::Regex), the pattern has the callout before
// every item too: PCRE2's automatic callouts, which bear the same number.
// Or, where the only work the match limit does not bound is the reading
// of a few items, each at one counted step, and the ways through
// alternatives, a callout of its own before each of those items alone and
// one of this number where each entry into a group of alternatives begins
// (text::withCalloutsBeforeFarReads).
constexpr uint32_t kDeadlineCallout = 255;
constexpr uint32_t kFarReadCallout = 254;

// The time spent is asked at every 64th callout: the work between costs far
// less. Before an item that may read far, where 64 such reads could each
// read the whole text, also wherever the coarse clock has moved on since it
// was last asked (at most a few milliseconds: its tick): a reading of that
// clock costs a few nanoseconds, where asking the time cost more than the
// JIT's step before a read of one character ("^(a+)+(?=[^\n]*+Z)" over lines
// of 14 "a" and a "b" took 8.8 times the JIT's own time asked at every
// one). The callout tells where the attempt it is in started: the place
// whose stretch the time goes to, even within one call of PCRE2 over the
// whole rest of the text (a pattern that is not searched in slices).
struct Deadline {
    std::optional<SearchBudget::Account> account;  // while a search runs
    unsigned callouts = 0;
    std::int64_t coarseAsked = 0;  // the coarse clock, in ns, where the time was last asked at a far read
    SearchBudget::Spent spent = SearchBudget::Spent::No;  // what ended the call
};

std::int64_t coarseClock() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int checkDeadline(pcre2_callout_block* block, void* data) {
    const bool farRead = block->callout_number == kFarReadCallout;
    if (block->callout_number != kDeadlineCallout && !farRead)
        return 0;
    auto* deadline = static_cast<Deadline*>(data);
    if (++deadline->callouts % 64 != 0) {
        if (!farRead)
            return 0;
        const std::int64_t coarse = coarseClock();
        if (coarse == deadline->coarseAsked)
            return 0;
        deadline->coarseAsked = coarse;
    }
    deadline->spent = deadline->account->spent(std::int64_t(block->start_match));
    return deadline->spent == SearchBudget::Spent::No ? 0 : PCRE2_ERROR_CALLOUT;
}

// A search that another thread's failure ended: that failure is the one
// passed on.
struct SearchStopped {};
// A part searched ahead that ran past what a stretch allows, or that PCRE2
// refused: the search itself goes on from where the part's stopped, and
// meets the same where it is the search's.
struct GaveUp {};

// The pattern behind the time limit's callout: the user's pattern, whole, as
// one group behind it. The settings PCRE2 takes only at the very start of a
// pattern, such as (*UCP), stay in front. The group's end is "\E)", which
// also ends a \Q quotation left open; after an extended-mode "#" comment at
// the pattern's end, which would swallow that, it is "\E", a newline and
// ")" (see compileBehindCallout). Only used for a pattern that compiled as
// it is.
QByteArray withDeadlineCallout(QByteArrayView pattern, QByteArrayView groupEnd) {
    static const char* const kStartSettings[] = {"LIMIT_DEPTH=",
                                                 "LIMIT_HEAP=",
                                                 "LIMIT_MATCH=",
                                                 "LIMIT_RECURSION=",
                                                 "NOTEMPTY_ATSTART",
                                                 "NOTEMPTY",
                                                 "NO_AUTO_POSSESS",
                                                 "NO_DOTSTAR_ANCHOR",
                                                 "NO_JIT",
                                                 "NO_START_OPT",
                                                 "UTF",
                                                 "UCP",
                                                 "CRLF",
                                                 "CR",
                                                 "LF",
                                                 "ANYCRLF",
                                                 "ANY",
                                                 "NUL",
                                                 "BSR_ANYCRLF",
                                                 "BSR_UNICODE"};
    qsizetype settingsEnd = 0;
    for (;;) {
        const QByteArrayView rest = pattern.sliced(settingsEnd);
        const qsizetype close = rest.indexOf(')');
        if (!rest.startsWith("(*") || close < 0)
            break;
        const QByteArrayView name = rest.sliced(2, close - 2);
        const bool setting = std::any_of(std::begin(kStartSettings), std::end(kStartSettings), [&](const char* s) {
            const QByteArrayView known(s);
            if (known.endsWith('='))
                return name.startsWith(known) && name.size() > known.size() &&
                       std::all_of(name.begin() + known.size(), name.end(), isDigit);
            return name == known;
        });
        if (!setting)
            break;
        settingsEnd += close + 1;
    }
    QByteArray wrapped = pattern.first(settingsEnd).toByteArray();
    wrapped += "(?C" + QByteArray::number(kDeadlineCallout) + ")(?:";
    wrapped += pattern.sliced(settingsEnd);
    wrapped += groupEnd;
    return wrapped;
}

pcre2_code* compilePattern(QByteArrayView pattern, uint32_t flags, pcre2_compile_context* context, int* error,
                           PCRE2_SIZE* errorOffset) {
    return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), size_t(pattern.size()), flags, error,
                         errorOffset, context);
}

pcre2_code* compileBehindCallout(QByteArrayView pattern, uint32_t flags, pcre2_compile_context* context, int* error,
                                 PCRE2_SIZE* errorOffset) {
    for (const char* groupEnd : {"\\E)", "\\E\n)"}) {
        if (pcre2_code* code =
                compilePattern(withDeadlineCallout(pattern, groupEnd), flags, context, error, errorOffset))
            return code;
    }
    return nullptr;
}

// The most ways through a pattern (text/pattern_ways.h) that the JIT runs
// as it is: past them, one attempt could try that many ways uncounted by
// the match limit, so the clock is read along the way, at a callout where
// each entry into a group of alternatives begins, or where the pattern
// cannot be read so, before every item (about 30 ns each where the JIT
// runs them). The patterns a Replace is for come nowhere near: two
// alternatives of a date attribute have 2, an IPv4 address 81.
constexpr std::uint64_t kMostJitWays = 1024;

// A search runs the plain pattern over a slice of starting places at a time
// with a small match limit per place, which bounds each call; the clock is
// read between calls. Only where a place needs more work is the slice
// searched again with the pattern behind the callout, whose full match limit
// and clock check cost a little at every place it tries.
constexpr PCRE2_SIZE kSliceBytes = 4096;
constexpr uint32_t kPlainMatchLimit = 10000;

using CodePtr = std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)>;
using ContextPtr = std::unique_ptr<pcre2_match_context, decltype(&pcre2_match_context_free)>;

ContextPtr copied(const pcre2_match_context* context) {
    ContextPtr copy(pcre2_match_context_copy(const_cast<pcre2_match_context*>(context)), pcre2_match_context_free);
    if (!copy)
        throw std::bad_alloc();
    return copy;
}

// Whether the places a start filter finds may stand in for PCRE2's own
// search of `code` (read byte by byte), each tried with the pattern
// anchored there: only where PCRE2 would look for a start a byte at a time
// (it has no first byte of its own), where PCRE2 does not try the search's
// first place alone (it takes some patterns for anchored, such as a group
// with \A repeated {0} times), and where no match starts with a CR or an LF
// (PCRE2 does not start one at the LF of a CR LF after a failed attempt at
// the CR, which a place tried on its own would).
bool filterMayStandIn(const pcre2_code* code) {
    uint32_t firstCodeType = 0, options = 0;
    pcre2_pattern_info(code, PCRE2_INFO_FIRSTCODETYPE, &firstCodeType);
    pcre2_pattern_info(code, PCRE2_INFO_ALLOPTIONS, &options);
    return firstCodeType == 0 && !(options & PCRE2_ANCHORED) && startsAtNoLineEnd(code);
}

// The JIT stack of the calling thread, made at its first search and kept
// for the thread's life (a JIT stack is not shared between threads). Each is
// a mapping of its own: made and dropped at each search, those of a
// Replace's threads queued on the kernel's lock of the address space behind
// one another's page faults, 0.1-0.9 ms each at 10 MB. Where none can be
// made, PCRE2 takes 32 KiB of the machine stack.
pcre2_jit_stack* threadsJitStack() {
    struct Kept {
        pcre2_jit_stack* stack = nullptr;
        ~Kept() {
            if (stack)
                pcre2_jit_stack_free(stack);
        }
    };
    thread_local Kept kept;
    if (!kept.stack)
        kept.stack = pcre2_jit_stack_create(32 * 1024, kJitStackMax, nullptr);
    return kept.stack;
}

// Whether PCRE2's interpreter runs `code`: no JIT code was made for it.
bool interpreted(const pcre2_code* code) {
    size_t jitSize = 0;
    return pcre2_pattern_info(code, PCRE2_INFO_JITSIZE, &jitSize) != 0 || jitSize == 0;
}

bool continuesCharacter(PCRE2_UCHAR c) { return (c & 0xC0) == 0x80; }

// A text from this size on is searched in parts at once (runInParallel).
constexpr PCRE2_SIZE kPartsFrom = PCRE2_SIZE{1} << 20;

// The matches of a search, in order: where each starts and ends and its
// groups (PCRE2's output vector), and the state the search ends in.
struct MatchList {
    using Vectors = std::vector<PCRE2_SIZE, base::OwnPagesAllocator<PCRE2_SIZE>>;
    using Counts = std::vector<int, base::OwnPagesAllocator<int>>;

    // The list of a part searched on a kept thread: its large blocks go
    // back to the kernel when it is freed.
    static MatchList ofPart(int pairs, PCRE2_SIZE at) {
        return {.vectors = Vectors(base::OwnPagesAllocator<PCRE2_SIZE>(true)),
                .counts = Counts(base::OwnPagesAllocator<int>(true)),
                .pairs = pairs,
                .at = at};
    }

    Vectors vectors{};  // `pairs` pairs a match
    Counts counts{};    // pcre2_match's result: the pairs set
    int pairs = 1;
    PCRE2_SIZE at = 0;        // where the search goes on
    uint32_t retryFlags = 0;  // set after an empty match: a non-empty one there first
    bool gaveUp = false;      // a part searched ahead that stopped short of its end
    // Where a part that gave up goes on: every place before it was tried.
    PCRE2_SIZE triedTo = 0;
    uint32_t triedFlags = 0;

    std::size_t size() const { return counts.size(); }
    const PCRE2_SIZE* vector(std::size_t i) const { return vectors.data() + i * std::size_t(2 * pairs); }
    PCRE2_SIZE start(std::size_t i) const { return vector(i)[0]; }
    PCRE2_SIZE end(std::size_t i) const { return vector(i)[1]; }
    void reserve(std::size_t matches) {
        vectors.reserve(matches * std::size_t(2 * pairs));
        counts.reserve(matches);
    }
    // Whether the next add() makes the list's room anew, copying every
    // match before it.
    bool full() const {
        return counts.size() == counts.capacity() || vectors.capacity() - vectors.size() < std::size_t(2 * pairs);
    }
    void add(const PCRE2_SIZE* ovector, int count) {
        vectors.insert(vectors.end(), ovector, ovector + 2 * pairs);
        counts.push_back(count);
    }
    // Another list's matches from its `from`th on.
    void append(const MatchList& other, std::size_t from) {
        vectors.insert(vectors.end(), other.vectors.begin() + std::ptrdiff_t(from * std::size_t(2 * pairs)),
                       other.vectors.end());
        counts.insert(counts.end(), other.counts.begin() + std::ptrdiff_t(from), other.counts.end());
    }
    // The index of a match that starts and ends where this one does.
    std::optional<std::size_t> find(const PCRE2_SIZE* ovector) const {
        std::size_t low = 0, high = size();
        while (low < high) {
            const std::size_t middle = (low + high) / 2;
            if (start(middle) < ovector[0])
                low = middle + 1;
            else
                high = middle;
        }
        if (low < size() && start(low) == ovector[0] && end(low) == ovector[1])
            return low;
        return std::nullopt;
    }
};

// The error of a search that has spent its limit, the whole search's or the
// stretch's.
[[noreturn]] void spentError(const SearchBudget& budget, SearchBudget::Spent spent, std::size_t stretchIndex) {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    if (spent == SearchBudget::Spent::Stretch) {
        const SearchBudget::Stretch stretch = budget.stretch(stretchIndex);
        throw RegexError("search stopped: its bytes " + std::to_string(stretch.from) + " to " +
                         std::to_string(stretch.end) + " took more than " +
                         std::to_string(duration_cast<milliseconds>(stretch.limit).count()) + " ms of the processor");
    }
    throw RegexError("search stopped: it took more than " +
                     std::to_string(duration_cast<milliseconds>(budget.limit()).count()) + " ms of the processor");
}

// Where the parts of a text begin: after a line feed near each share of it,
// so that no part begins inside a character or a CR LF.
std::vector<PCRE2_SIZE> partStarts(PCRE2_SPTR subject, PCRE2_SIZE length, unsigned parts) {
    std::vector<PCRE2_SIZE> starts{0};
    for (unsigned k = 1; k < parts; ++k) {
        const PCRE2_SIZE from = std::max(length / parts * k, starts.back() + 1);
        if (from >= length)
            break;
        const auto* lf = static_cast<PCRE2_SPTR>(std::memchr(subject + from, '\n', length - from));
        if (!lf || PCRE2_SIZE(lf - subject) + 1 >= length)
            break;
        starts.push_back(PCRE2_SIZE(lf - subject) + 1);
    }
    return starts;
}

// Writes at a place made for it beforehand.
struct Cursor {
    char* at;
    void append(QByteArrayView bytes) {
        std::memcpy(at, bytes.data(), size_t(bytes.size()));
        at += bytes.size();
    }
};

struct Counter {
    qsizetype bytes = 0;
    void append(QByteArrayView piece) { bytes += piece.size(); }
};

}  // namespace

struct Regex::Engine {
    CodePtr plain{nullptr, pcre2_code_free};
    CodePtr guarded{nullptr, pcre2_code_free};  // behind the time limit's callout
    // The plain pattern read byte by byte, where that finds the same matches
    // in a UTF-8 text (text/ascii_pattern.h); null where it would not.
    CodePtr bytewise{nullptr, pcre2_code_free};
    // Where the code read byte by byte (the bytewise twin, or the plain
    // pattern of a text of another label) would have PCRE2 look for a
    // match's start one byte at a time: the places that may start one
    // (text/start_filter.h), each tried with the pattern anchored there.
    const pcre2_code* filtered = nullptr;
    std::optional<StartFilter> filter;
    CodePtr anchored{nullptr, pcre2_code_free};
    // The codes the interpreter runs (those the JIT does not), read without
    // PCRE2_MATCH_INVALID_UTF, for a UTF-8 text found valid before its
    // search: told so at every call, PCRE2 does not check the text again
    // (text/utf8_check.h). Null where the JIT runs the code.
    CodePtr plainOfValid{nullptr, pcre2_code_free};
    CodePtr guardedOfValid{nullptr, pcre2_code_free};
    // The codes the interpreter runs, each again with PCRE2_ALT_CIRCUMFLEX,
    // for a text given that ends after a CR or LF where the text goes on:
    // PCRE2's "^" fails after a line end that ends the subject, without
    // telling that it reached the end (PCRE2_PARTIAL_HARD), so that a try
    // ending there would fail which succeeds over the whole text; with the
    // option it holds there, as it does over the whole text. None where
    // the pattern has no "^".
    std::vector<std::pair<const pcre2_code*, CodePtr>> lineStartsAtEnd;

    const pcre2_code* lineStartAtEnd(const pcre2_code* code) const {
        for (const auto& [of, twin] : lineStartsAtEnd)
            if (of == code)
                return twin.get();
        return code;
    }
    // Whether the search may begin a call of PCRE2 at a place of its own
    // choosing, a slice's or a part's start, as though a search over the
    // whole text had tried every place before it and come to it; not where
    // a call decides alone where its next try starts, or whether there is
    // one: \G asserts the start of each call, an anchored pattern tries
    // that place alone, and a verb that cuts backtracking short ((*SKIP),
    // (*COMMIT), (*PRUNE), (*THEN)) may pass over places or end the call
    // ("a(*COMMIT)b" finds nothing in a text that begins "ac"). Such a
    // pattern is searched by one call over the whole rest of the text.
    bool sliced = true;
    pcre2_match_context* context = nullptr;

    ~Engine() { pcre2_match_context_free(context); }

    // Flags added to the codes a search runs, beyond those the pattern was
    // read with: to the plain pattern and its bytewise twin, and to the
    // pattern behind the callout.
    struct AddedFlags {
        uint32_t plain = 0;
        uint32_t guarded = 0;
    };

    // Compiles the codes a search runs again with `added` flags, once what
    // the search takes from PCRE2's account of the pattern as read is
    // decided. A code with a callout before every item may outgrow PCRE2's
    // limit on a compiled pattern where the pattern alone did not: it then
    // runs as read on the interpreter, which counts every way against the
    // match limit. Where `far` gives the patterns with callouts before the
    // items that read far alone, the JIT runs those instead of the ones
    // with a callout before every item, where they compile and it can.
    struct FarReads {
        QByteArray searched;
        std::optional<QByteArray> pattern;  // for the bytewise twin
    };
    void compileForSearch(QByteArrayView searched, QByteArrayView pattern, uint32_t flags, AddedFlags added, bool jit,
                          pcre2_compile_context* compileContext, const FarReads* far = nullptr) {
        int error = 0;
        PCRE2_SIZE errorOffset = 0;
        const auto install = [&](CodePtr& code, pcre2_code* compiled) {
            const bool wasFiltered = filtered == code.get();
            code.reset(compiled);
            if (wasFiltered)
                filtered = code.get();
        };
        const auto replaceCode = [&](CodePtr& code, QByteArrayView text, const QByteArray* farText, uint32_t more,
                                     const auto& compileWith) {
            if (farText && jit) {
                CodePtr watched(compileWith(*farText, flags | (more & ~PCRE2_AUTO_CALLOUT)), pcre2_code_free);
                if (watched && pcre2_jit_compile(watched.get(), PCRE2_JIT_COMPLETE) == 0)
                    return install(code, watched.release());
            }
            pcre2_code* compiled = compileWith(text, flags | more);
            bool byJit = jit;
            if (!compiled && (more & PCRE2_AUTO_CALLOUT)) {
                compiled = compileWith(text, flags);
                byJit = false;
            }
            if (!compiled)
                fail(QStringLiteral("pattern refused: "), error);
            install(code, compiled);
            if (byJit)
                pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);  // else the interpreter runs it
        };
        const auto plainly = [&](QByteArrayView text, uint32_t withFlags) {
            return compilePattern(text, withFlags, compileContext, &error, &errorOffset);
        };
        if (added.plain) {
            replaceCode(plain, searched, far ? &far->searched : nullptr, added.plain, plainly);
            if (bytewise)
                replaceCode(bytewise, pattern, far && far->pattern ? &*far->pattern : nullptr, added.plain,
                            [&](QByteArrayView text, uint32_t withFlags) {
                                return plainly(text, withFlags & ~(PCRE2_UTF | PCRE2_MATCH_INVALID_UTF));
                            });
        }
        if (added.guarded)
            replaceCode(guarded, searched, far ? &far->searched : nullptr, added.guarded,
                        [&](QByteArrayView text, uint32_t withFlags) {
                            return compileBehindCallout(text, withFlags, compileContext, &error, &errorOffset);
                        });
    }
};

Regex::Regex(QByteArrayView pattern, RegexOptions options, bool utf8)
    : m_engine(std::make_unique<Engine>()), m_options(options), m_utf8(utf8) {
    const std::unique_ptr<pcre2_compile_context, decltype(&pcre2_compile_context_free)> compileContext(
        pcre2_compile_context_create(nullptr), pcre2_compile_context_free);
    pcre2_set_newline(compileContext.get(), PCRE2_NEWLINE_ANYCRLF);
    // Without PCRE2's possessive reading of repeats it can prove need not
    // give back (text/pattern_ways.h, readsUncounted), so that every
    // character a repeat reads and gives back counts against the match
    // limit: "^(a+)+b*[ZY]" read the b's at each of a million ways within it.
    uint32_t flags = PCRE2_MULTILINE | PCRE2_USE_OFFSET_LIMIT | PCRE2_NO_AUTO_POSSESS;
    if (!options.caseSensitive)
        flags |= PCRE2_CASELESS;
    if (options.dotMatchAll)
        flags |= PCRE2_DOTALL;
    if (utf8)
        flags |= PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    const auto compile = [&](QByteArrayView text, uint32_t withFlags) {
        return compilePattern(text, withFlags, compileContext.get(), &error, &errorOffset);
    };
    // The pattern as typed decides whether it is refused, and where.
    m_engine->plain.reset(compile(pattern, flags));
    if (!m_engine->plain)
        fail(QStringLiteral("pattern refused at %1: ").arg(errorOffset), error);
    const SearchedPattern searched = utf8 ? withNegatedTypesInClasses(pattern) : SearchedPattern{pattern.toByteArray()};
    if (searched.pattern != pattern)
        m_engine->plain.reset(compile(searched.pattern, flags));
    if (m_engine->plain)
        m_engine->guarded.reset(
            compileBehindCallout(searched.pattern, flags, compileContext.get(), &error, &errorOffset));
    if (!m_engine->guarded)
        fail(QStringLiteral("pattern refused: "), error);
    uint32_t minLength = 0;
    pcre2_pattern_info(m_engine->plain.get(), PCRE2_INFO_MINLENGTH, &minLength);
    if (utf8 && minLength > 0 && matchesAsciiAlone(pattern))
        m_engine->bytewise.reset(compile(pattern, flags & ~(PCRE2_UTF | PCRE2_MATCH_INVALID_UTF)));
    if (m_engine->bytewise && !startsAtNoLineEnd(m_engine->bytewise.get()))
        m_engine->bytewise.reset();
    // What PCRE2's JIT gets wrong or cannot bound (text/pattern_ways.h); a
    // reading that is unsure is taken for the worst.
    const std::optional<PatternWays> read = waysThrough(searched.pattern, utf8);
    const PatternWays known = read.value_or(PatternWays{.ways = std::numeric_limits<std::uint64_t>::max(),
                                                        .unsafeStartUp = true,
                                                        .possessiveGroupRepeat = true,
                                                        .backtrackingVerb = true,
                                                        .skips = true,
                                                        .readsUncounted = true});
    const bool manyWays = known.ways > kMostJitWays;
    // Without JIT (not available on every machine) the interpreter runs; so
    // it does where the JIT is wrong however the pattern is compiled, and
    // where the start-up optimisations would have to be left out of a
    // pattern whose meaning that changes: one with a backtracking verb, and
    // one that PCRE2 tries only at a line's start. Without them such a
    // pattern is tried at every place: where it begins with ".*" (or
    // "\N*"; by PCRE2's own account, which leaves the line's start to a
    // "^" once told not to take ".*" for one), that finds more where "."
    // cannot read on, past an invalid byte; and where it names a CR or an
    // LF, at the LF of a CR LF, which a line's start never is but where "^"
    // holds ("^\n*" matched the LF).
    const auto triedAtLineStartsAlone = [&] {
        const pcre2_code* const code = m_engine->plain.get();
        if (!startsAtLineStarts(code))
            return false;
        if (namesLineEnds(code))
            return true;
        const CodePtr withoutDotStar(compile(searched.pattern, flags | PCRE2_NO_DOTSTAR_ANCHOR), pcre2_code_free);
        return withoutDotStar && !startsAtLineStarts(withoutDotStar.get());
    };
    const bool jitRight = !known.possessiveGroupRepeat && !known.skips &&
                          !(known.unsafeStartUp && (known.backtrackingVerb || triedAtLineStartsAlone()));
    const bool jit = searched.jit && jitRight && pcre2_jit_compile(m_engine->plain.get(), PCRE2_JIT_COMPLETE) == 0 &&
                     pcre2_jit_compile(m_engine->guarded.get(), PCRE2_JIT_COMPLETE) == 0;
    // Byte by byte is only quicker with the JIT.
    if (m_engine->bytewise && (!jit || pcre2_jit_compile(m_engine->bytewise.get(), PCRE2_JIT_COMPLETE) != 0))
        m_engine->bytewise.reset();
    const pcre2_code* byBytes =
        m_engine->bytewise ? m_engine->bytewise.get() : (utf8 ? nullptr : m_engine->plain.get());
    if (jit && !manyWays && !known.readsUncounted && byBytes && StartFilter::vectorised() &&
        filterMayStandIn(byBytes) && matchesAsciiAlone(pattern))
        m_engine->filter = StartFilter::of(pattern, options.caseSensitive);
    if (m_engine->filter) {
        m_engine->anchored.reset(compile(pattern, (flags & ~(PCRE2_UTF | PCRE2_MATCH_INVALID_UTF)) | PCRE2_ANCHORED));
        if (m_engine->anchored && pcre2_jit_compile(m_engine->anchored.get(), PCRE2_JIT_COMPLETE) == 0)
            m_engine->filtered = byBytes;
    }
    // The codes the search runs: without the start-up optimisations where
    // the JIT needs that, and with a callout before every item where the
    // JIT could try more ways than it counts, or where one counted step
    // could read without end, on either engine; so too the interpreter's
    // pattern behind the callout, whose attempts up to the full match limit
    // (a tenth of a second and more each, 64 between two readings of the
    // clock) overran the time limit by seconds.
    const uint32_t unoptimised = jit && known.unsafeStartUp ? PCRE2_NO_START_OPTIMIZE : 0;
    const bool watchPlain = (jit && manyWays) || known.readsUncounted;
    const bool watchGuarded = !jit || manyWays || known.readsUncounted;
    // On the JIT, the steps between two items that read far are counted,
    // but for the ways through alternatives, so the clock is read before
    // those items alone and, where the ways are many, where each entry into
    // a group of alternatives begins, between two of which the JIT tries
    // each alternative of the groups entered once at most: at a callout
    // before every item, a search the JIT
    // completes alone in 0.014 s took 250-450 times as long, past its limit
    // of 6.4 s in half of the runs, and one of 2,187 ways 12-15 times
    // (docs/performance.md). A reading that is unsure keeps the callout
    // before every item.
    std::optional<Engine::FarReads> far;
    const QByteArray farCallout = "(?C" + QByteArray::number(kFarReadCallout) + ")";
    const QByteArray branchCallout = manyWays ? "(?C" + QByteArray::number(kDeadlineCallout) + ")" : QByteArray();
    if (jit && read && (manyWays || known.readsUncounted))
        if (std::optional<QByteArray> watched =
                withCalloutsBeforeFarReads(searched.pattern, utf8, farCallout, branchCallout))
            far = Engine::FarReads{
                .searched = std::move(*watched),
                .pattern = withCalloutsBeforeFarReads(pattern, /*utf=*/false, farCallout, branchCallout)};
    m_engine->compileForSearch(searched.pattern, pattern, flags,
                               {.plain = unoptimised | (watchPlain ? PCRE2_AUTO_CALLOUT : 0),
                                .guarded = unoptimised | (watchGuarded ? PCRE2_AUTO_CALLOUT : 0)},
                               jit, compileContext.get(), far ? &*far : nullptr);
    if (utf8) {
        const auto ofValid = [&](const CodePtr& code, const auto& compileWith) {
            uint32_t read = 0;
            pcre2_pattern_info(code.get(), PCRE2_INFO_ARGOPTIONS, &read);
            return CodePtr(interpreted(code.get()) ? compileWith(read & ~PCRE2_MATCH_INVALID_UTF) : nullptr,
                           pcre2_code_free);
        };
        m_engine->plainOfValid =
            ofValid(m_engine->plain, [&](uint32_t withFlags) { return compile(searched.pattern, withFlags); });
        m_engine->guardedOfValid = ofValid(m_engine->guarded, [&](uint32_t withFlags) {
            return compileBehindCallout(searched.pattern, withFlags, compileContext.get(), &error, &errorOffset);
        });
    }
    if (searched.pattern.contains('^')) {
        const auto twinOf = [&](const CodePtr& code, const auto& compileWith) {
            if (!code || !interpreted(code.get()))
                return;
            uint32_t read = 0;
            pcre2_pattern_info(code.get(), PCRE2_INFO_ARGOPTIONS, &read);
            if (CodePtr twin(compileWith(read | PCRE2_ALT_CIRCUMFLEX), pcre2_code_free); twin)
                m_engine->lineStartsAtEnd.emplace_back(code.get(), std::move(twin));
        };
        const auto plainly = [&](uint32_t withFlags) { return compile(searched.pattern, withFlags); };
        const auto behindCallout = [&](uint32_t withFlags) {
            return compileBehindCallout(searched.pattern, withFlags, compileContext.get(), &error, &errorOffset);
        };
        twinOf(m_engine->plain, plainly);
        twinOf(m_engine->plainOfValid, plainly);
        twinOf(m_engine->guarded, behindCallout);
        twinOf(m_engine->guardedOfValid, behindCallout);
    }
    m_engine->sliced = !pattern.contains("\\G") && !(read ? read->backtrackingVerb : pattern.contains("(*")) &&
                       !anchored(m_engine->plain.get()) && !anchored(m_engine->guarded.get());
    m_engine->context = pcre2_match_context_create(nullptr);
    pcre2_set_heap_limit(m_engine->context, kHeapLimitKiB);
}

Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

// What one thread's search needs: its match data, and the two ways it
// runs the pattern under the time limit: `plain` (the plain pattern or its
// bytewise twin) first, the pattern behind the callout where that needs more.
class Regex::Finder {
public:
    // `validUtf8`: the subject was found valid UTF-8 before the search.
    // `guess`: a part searched ahead, whose time is kept there.
    Finder(const Regex& regex, const pcre2_code* plain, const QByteArray& subject, SearchBudget& budget, bool validUtf8,
           SearchBudget::Guess* guess = nullptr)
        : m_regex(regex),
          m_plain(plain),
          m_validUtf8(validUtf8),
          m_guess(guess),
          m_data(reinterpret_cast<PCRE2_SPTR>(subject.constData())),
          m_length(PCRE2_SIZE(subject.size())),
          m_budget(budget),
          m_plainContext(copied(regex.m_engine->context)),
          m_guardedContext(copied(regex.m_engine->context)),
          m_matchData(pcre2_match_data_create_from_pattern(regex.m_engine->guarded.get(), nullptr),
                      pcre2_match_data_free) {
        pcre2_set_match_limit(m_plainContext.get(), kPlainMatchLimit);
        pcre2_set_callout(m_plainContext.get(), checkDeadline, &m_deadline);
        pcre2_set_callout(m_guardedContext.get(), checkDeadline, &m_deadline);
        pcre2_jit_stack* const stack = threadsJitStack();
        pcre2_jit_stack_assign(m_plainContext.get(), nullptr, stack);
        pcre2_jit_stack_assign(m_guardedContext.get(), nullptr, stack);
    }
    Finder(const Finder&) = delete;
    Finder& operator=(const Finder&) = delete;

    const PCRE2_SIZE* ovector() const { return pcre2_get_ovector_pointer(m_matchData.get()); }

    // The next match from `at` on that starts before `startsBefore`, as one
    // search over the whole rest would find it: each slice ends where that
    // search would try its next place anyway (after a whole character, and
    // after the LF of a CR LF). After an empty match (NOTEMPTY_ATSTART) only
    // a non-empty match at `at` itself is tried: the offset limit anchors it
    // there, so the JIT runs it (PCRE2 runs an anchored search of an
    // unanchored pattern without its JIT, checking the whole text each time).
    // A pattern that is not searched in slices is searched by the pattern
    // behind the callout, whose every attempt tells where it started: the
    // plain one would try every place of the rest unwatched.
    int next(PCRE2_SIZE at, uint32_t flags, PCRE2_SIZE startsBefore) {
        const Engine& engine = *m_regex.m_engine;
        const PCRE2_SIZE lastAllowed = startsBefore - 1;
        m_runEnd = kNoRunEnd;  // a call from a place of the caller's
        const bool retry = flags & PCRE2_NOTEMPTY_ATSTART;
        if (m_plain == engine.filtered && !retry)
            return nextAtLikelyStarts(at, flags, std::min(m_length, lastAllowed));
        if (!engine.sliced && !retry)
            return attempt(nullptr, at, std::min(m_length, lastAllowed), flags);
        for (;;) {
            PCRE2_SIZE last = std::min(m_length, lastAllowed);  // the last place this call may start a match
            if (retry) {
                last = at;
            } else if (engine.sliced && last - at > kSliceBytes) {
                last = at + kSliceBytes;
                while (m_regex.m_utf8 && last + 1 < m_length && (m_data[last + 1] & 0xC0) == 0x80)
                    ++last;
                if (m_data[last] == '\r' && last + 1 < m_length && m_data[last + 1] == '\n')
                    ++last;
                last = std::min(last, lastAllowed);
            }
            // PCRE2 starts nothing at the LF of a CR LF after a failed try
            // at the CR, unless the pattern names a CR or an LF; its JIT
            // tries such an LF where the offset limit is.
            PCRE2_SIZE limit = last;
            if (limit > at && m_data[limit] == '\n' && m_data[limit - 1] == '\r' && !namesLineEnds(m_plain))
                --limit;
            const int rc = attempt(m_plain, at, limit, flags);
            if (rc != PCRE2_ERROR_NOMATCH || retry || last >= std::min(m_length, lastAllowed))
                return rc;
            at = resumedAt(m_plain, last + 1, afterInvalid(last + 1), lastAllowed);
            if (at > std::min(m_length, lastAllowed))
                return PCRE2_ERROR_NOMATCH;
        }
    }

    // Whether the bytes just before `place` (a character's start) are no
    // valid character.
    bool afterInvalid(PCRE2_SIZE place) const {
        if (!m_regex.m_utf8 || m_validUtf8 || place == 0 || place > m_length)
            return false;
        PCRE2_SIZE from = place - 1;
        for (int steps = 0; steps < 3 && from > 0 && continuesCharacter(m_data[from]); ++steps)
            --from;
        return continuesCharacter(m_data[from]) ||
               firstInvalidUtf8(text(), qsizetype(from), qsizetype(place)) < qsizetype(place);
    }

    // The first place from `place` on that one search of `code` over the
    // whole text tries, having tried every place before it in vain (the
    // bytes before it no valid character where `afterInvalid`), so that a
    // call that begins there finds what that search finds: past the end
    // (m_length + 1) where there is none up to `lastAllowed`. Such a search
    // starts a match only at a line's start where the pattern asks for one
    // (".*" at its start); and PCRE2's interpreter, in a UTF-8 text with
    // invalid bytes, searches the valid run after them as a text of its own
    // where a line's start follows no line end, passes over an empty run,
    // and gives up at the text's end after them.
    PCRE2_SIZE resumedAt(const pcre2_code* code, PCRE2_SIZE place, bool afterInvalid, PCRE2_SIZE lastAllowed) const {
        const bool byRuns = afterInvalid && interpreted(code);
        if (byRuns) {
            while (place < m_length && continuesCharacter(m_data[place]))
                ++place;
            while (place < m_length && firstInvalidUtf8(text(), qsizetype(place),
                                                        qsizetype(std::min(m_length, place + 4))) == qsizetype(place)) {
                ++place;
                while (place < m_length && continuesCharacter(m_data[place]))
                    ++place;
            }
            if (place >= m_length)
                return m_length + 1;
        }
        if (!startsAtLineStarts(code) || place > m_length || followsLineEnd(code, place))
            return place;
        // The next line's start, or where the run ends: PCRE2's interpreter
        // tries that too, its JIT not the text's end.
        const PCRE2_SIZE stop = std::min(m_length, std::max(lastAllowed, place) + 1);
        PCRE2_SIZE at = place;
        while (at < stop && m_data[at] != '\n' && m_data[at] != '\r')
            ++at;
        const bool runs = m_regex.m_utf8 && !m_validUtf8 && interpreted(code);
        if (runs)
            if (const auto invalid = PCRE2_SIZE(firstInvalidUtf8(text(), qsizetype(place), qsizetype(at)));
                invalid < at)
                return m_runEnd = invalid;
        if (at >= stop)
            return stop < m_length || !interpreted(code) ? m_length + 1 : stop;
        ++at;
        if (m_data[at - 1] == '\r' && at < m_length && m_data[at] == '\n')
            ++at;
        // Bytes that continue no character after a line end: the run ends
        // at the first.
        if (runs && at < m_length && continuesCharacter(m_data[at]))
            return m_runEnd = at;
        return at;
    }

    // Whether PCRE2 takes `place` for a line's start: the character before
    // it is a line end, read back by the interpreter of a UTF-8 text as it
    // reads UTF-8, over the bytes that continue a character, valid or not.
    bool followsLineEnd(const pcre2_code* code, PCRE2_SIZE place) const {
        if (place == 0)
            return true;
        PCRE2_SIZE before = place - 1;
        if (m_regex.m_utf8 && interpreted(code))
            while (before > 0 && continuesCharacter(m_data[before]))
                --before;
        return m_data[before] == '\n' || m_data[before] == '\r';
    }

    // The same search where the filter knows where a match may start: the
    // pattern anchored at each such place up to `last`.
    int nextAtLikelyStarts(PCRE2_SIZE at, uint32_t flags, PCRE2_SIZE last) {
        const Engine& engine = *m_regex.m_engine;
        for (;;) {
            const std::size_t place = engine.filter->next(m_data, m_length, at, last);
            if (place == StartFilter::npos)
                return PCRE2_ERROR_NOMATCH;
            const int rc = attempt(engine.anchored.get(), place, place, flags);
            if (rc != PCRE2_ERROR_NOMATCH || place >= last)
                return rc;
            at = place + 1;
        }
    }

    // One call of `code` from `at` for a match that starts at `last` at the
    // latest, bounded by the plain match limit; where that is reached, or
    // there is no `code`, the same with the pattern behind the callout. Each
    // call of `code` is bounded, so the clock is read between calls, every
    // sixteenth: reading it at every one cost more than a short match.
    int attempt(const pcre2_code* code, PCRE2_SIZE at, PCRE2_SIZE last, uint32_t flags) {
        m_attemptAt = at;
        if (++m_calls % 16 == 0) {
            if (const Pause pause = searchPause.load())
                pause();
            if (const SearchBudget::Spent spent = m_deadline.account->spent(std::int64_t(at));
                spent != SearchBudget::Spent::No)
                end(spent);
        }
        int rc = PCRE2_ERROR_MATCHLIMIT;
        if (code)
            rc = match(code, m_plainContext.get(), at, last, flags);
        if (rc == PCRE2_ERROR_MATCHLIMIT)
            rc = match(m_regex.m_engine->guarded.get(), m_guardedContext.get(), at, last, flags);
        if (rc == PCRE2_ERROR_CALLOUT)
            end(m_deadline.spent);
        return rc;
    }

    // One call of `code` from `at` for a match that starts at `last` at the
    // latest. The JIT reads no further than a try needs. The interpreter,
    // at every call, reads on to the end of the text it is given: it checks
    // the UTF-8 there, hunts for a first character and looks for a byte
    // that every match holds. So it is given the text up to a little past
    // `last`, told that more may follow (a partial match, PCRE2_PARTIAL_HARD,
    // where a try reaches that end or asks what lies past it), and given
    // twice as much again until no try does. In a UTF-8 text that holds
    // invalid bytes, whose every call PCRE2 checks, it is given no more
    // than the valid run from `at` on: PCRE2 searches such a text run by
    // run, and so does this, the next run after the invalid bytes.
    int match(const pcre2_code* code, pcre2_match_context* context, PCRE2_SIZE at, PCRE2_SIZE last, uint32_t flags) {
        if (!interpreted(code)) {
            pcre2_set_offset_limit(context, last);
            return pcre2_match(code, m_data, m_length, at, flags, m_matchData.get(), context);
        }
        const Engine& engine = *m_regex.m_engine;
        if (m_validUtf8) {
            const pcre2_code* const ofValid = code == engine.plain.get()     ? engine.plainOfValid.get()
                                              : code == engine.guarded.get() ? engine.guardedOfValid.get()
                                                                             : nullptr;
            if (ofValid) {
                code = ofValid;
                flags |= PCRE2_NO_UTF_CHECK;
            }
        }
        const bool checks = m_regex.m_utf8 && !(flags & PCRE2_NO_UTF_CHECK);
        PCRE2_SIZE readAhead = kSliceBytes;
        PCRE2_SIZE startOffset = at;  // `at`, or the invalid bytes before the run from `at`
        for (;;) {
            // A call over the whole rest (a pattern not searched in
            // slices) is given a window too, twice as large again until it
            // finds what the whole rest holds: a match, or none up to `last`.
            const PCRE2_SIZE reach = last - at > 2 * readAhead ? at + readAhead : last;
            PCRE2_SIZE given = windowEnd(reach, readAhead);
            PCRE2_SIZE lastHere = reach;
            uint32_t more = given < m_length ? PCRE2_PARTIAL_HARD : 0;
            bool runEnds = false;
            if (checks && at == std::exchange(m_runEnd, kNoRunEnd)) {
                // The end of a run, which PCRE2 tries as the run's last
                // place: the text given ends there.
                given = at;
                lastHere = at;
                more = PCRE2_NOTEOL;
                runEnds = true;
            } else if (checks) {
                // PCRE2 searches a valid run as a text that ends there but
                // has no line end there: "\z" matches at its end, "$" not.
                const auto invalid = PCRE2_SIZE(firstInvalidUtf8(text(), qsizetype(at), qsizetype(given)));
                if (invalid < given) {
                    given = invalid;
                    runEnds = invalid <= reach;
                    lastHere = std::min(reach, invalid);
                    more = PCRE2_NOTEOL;
                }
            }
            pcre2_set_offset_limit(context, lastHere);
            const bool cutAfterLineEnd =
                more == PCRE2_PARTIAL_HARD && (m_data[given - 1] == '\n' || m_data[given - 1] == '\r');
            const int rc = pcre2_match(cutAfterLineEnd ? engine.lineStartAtEnd(code) : code, m_data, given, startOffset,
                                       flags | more, m_matchData.get(), context);
            if (rc == PCRE2_ERROR_PARTIAL || (rc == PCRE2_ERROR_NOMATCH && lastHere < last && !runEnds)) {
                readAhead *= 2;
                continue;
            }
            if (rc != PCRE2_ERROR_NOMATCH || lastHere == last)
                return rc;
            // None in this run: PCRE2's own search over the whole text goes
            // on in the next, in the same call, so that "\G" holds nowhere
            // in it. The next call starts at the invalid bytes before that
            // run, where PCRE2 goes on to the run itself as it does there:
            // only an empty match can start in invalid bytes, and it is not
            // allowed at the call's start.
            const NextRun next = runAfter(lastHere);
            if (next.start > last || next.start >= m_length)
                return PCRE2_ERROR_NOMATCH;
            at = next.start;
            startOffset = next.invalid;
            flags |= PCRE2_NOTEMPTY_ATSTART;
            readAhead = kSliceBytes;
        }
    }

    QByteArrayView text() const { return {reinterpret_cast<const char*>(m_data), qsizetype(m_length)}; }

    // Where PCRE2's interpreter, its search of a UTF-8 text come to the
    // invalid bytes at `invalid`, tries next: one byte on and past the
    // bytes that continue a character, passing so over each invalid
    // sequence there in turn (an empty run); and the start of the last
    // of those sequences, where a call starts that PCRE2 takes there. The
    // run's start is past the end where no byte is left.
    struct NextRun {
        PCRE2_SIZE invalid;
        PCRE2_SIZE start;
    };
    NextRun runAfter(PCRE2_SIZE invalid) const {
        for (;;) {
            PCRE2_SIZE place = invalid + 1;
            while (place < m_length && continuesCharacter(m_data[place]))
                ++place;
            if (place >= m_length)
                return {invalid, m_length + 1};
            if (firstInvalidUtf8(text(), qsizetype(place), qsizetype(std::min(m_length, place + 4))) !=
                qsizetype(place))
                return {invalid, place};
            invalid = place;
        }
    }

    // Where the text given for starts up to `last` ends: `readAhead` bytes
    // past it, or further, so as to cut no character. A try that reaches
    // the end of the text given is told so (PCRE2_PARTIAL_HARD) and given
    // more, at a CR whose LF was left out too; "^" there is the one test
    // PCRE2 decides at the end without telling (Engine::lineStartsAtEnd).
    PCRE2_SIZE windowEnd(PCRE2_SIZE last, PCRE2_SIZE readAhead) const {
        if (last >= m_length || m_length - last <= readAhead)
            return m_length;
        PCRE2_SIZE end = last + 1 + readAhead;
        for (int steps = 0; steps < 3 && end < m_length && continuesCharacter(m_data[end]); ++steps)
            ++end;
        return end;
    }

    // Goes on with the search from where `found` stands, adding every match
    // (or only the next, unless `all`) that starts before `startsBefore`;
    // stops early at a match that `known` holds too, returning its index
    // there.
    std::optional<std::size_t> run(MatchList& found, bool all, PCRE2_SIZE startsBefore,
                                   const MatchList* known = nullptr) {
        // Only the search is charged, not what the caller does between runs.
        m_deadline.account.emplace(m_budget, std::int64_t(found.at), m_guess);
        const auto charged = qScopeGuard([this] { m_deadline.account.reset(); });
        const PCRE2_SIZE* ov = ovector();
        while (found.at <= m_length && found.at < startsBefore) {
            int rc = PCRE2_ERROR_NOMATCH;
            try {
                rc = next(found.at, found.retryFlags, startsBefore);
            } catch (const GaveUp&) {
                gaveUp(found);
            }
            if (rc == PCRE2_ERROR_NOMATCH) {
                if (!found.retryFlags)
                    break;
                // No non-empty match at an empty one: step one character on.
                found.retryFlags = 0;
                PCRE2_SIZE& at = found.at;
                ++at;
                if (at < m_length && m_data[at - 1] == '\r' && m_data[at] == '\n')
                    ++at;
                else if (m_regex.m_utf8)
                    while (at < m_length && (m_data[at] & 0xC0) == 0x80)
                        ++at;
                continue;
            }
            if (rc < 0 && m_guess)
                gaveUp(found);
            if (rc < 0)
                fail(QStringLiteral("search stopped: "), rc);
            if (known)
                if (const std::optional<std::size_t> same = known->find(ov))
                    return same;
            // Room made anew copies the matches of the stretches before too:
            // the whole search's work, not that of the stretch it falls in
            // ((.) over 100 MB on one core: 2.9 s in one stretch, where the
            // search of each took 0.2-0.3 s).
            const auto add = [&] { found.add(ov, rc == 0 ? found.pairs : rc); };
            if (found.full())
                m_deadline.account->wholeOnly(add);
            else
                add();
            found.retryFlags = ov[0] == ov[1] ? PCRE2_NOTEMPTY_ATSTART : 0;
            found.at = std::max(ov[1], found.at);
            if (!all)
                break;
        }
        return std::nullopt;
    }

private:
    // A part searched ahead gives up: every place before the last call's
    // was tried in vain, and the search goes on from there.
    [[noreturn]] void gaveUp(MatchList& found) const {
        found.triedTo = std::max(found.at, m_attemptAt);
        found.triedFlags = found.triedTo == found.at ? found.retryFlags : 0;
        throw GaveUp{};
    }

    // Ends the search once `spent`.
    [[noreturn]] void end(SearchBudget::Spent spent) const {
        if (spent == SearchBudget::Spent::Stopped)
            throw SearchStopped{};
        if (spent == SearchBudget::Spent::Stretch && m_guess)
            throw GaveUp{};
        spentError(m_budget, spent, m_deadline.account->stretch());
    }

    const Regex& m_regex;
    const pcre2_code* m_plain;
    const bool m_validUtf8;
    SearchBudget::Guess* const m_guess;
    PCRE2_SPTR m_data;
    PCRE2_SIZE m_length;
    SearchBudget& m_budget;
    Deadline m_deadline;
    unsigned m_calls = 0;
    PCRE2_SIZE m_attemptAt = 0;  // where the last call began
    // The end of a valid run that resumedAt() gave, tried as such.
    static constexpr PCRE2_SIZE kNoRunEnd = ~PCRE2_SIZE{0};
    mutable PCRE2_SIZE m_runEnd = kNoRunEnd;
    ContextPtr m_plainContext;
    ContextPtr m_guardedContext;
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> m_matchData;
};

struct Regex::Matches : MatchList {};

Regex::Matches Regex::search(const QByteArray& subject) const {
    // One limit for the whole search, its parts and the steps between them,
    // and one for each stretch of the text, counted in the processor time
    // its threads spend on it, added up (text/search_budget.h): other
    // programs on the machine do not count.
    const SearchBudget::Clocks* const clocks = searchClocks.load();
    SearchBudget budget(
        subject.size(), kSearchStretchBytes,
        [](std::int64_t bytes) { return std::chrono::nanoseconds(searchTimeLimit(bytes)); },
        clocks ? *clocks : SearchBudget::machineClocks());
    const auto* data = reinterpret_cast<PCRE2_SPTR>(subject.constData());
    const auto length = PCRE2_SIZE(subject.size());
    uint32_t captures = 0;
    pcre2_pattern_info(m_engine->plain.get(), PCRE2_INFO_CAPTURECOUNT, &captures);
    Matches found;
    found.pairs = int(captures) + 1;
    const std::size_t shares = base::parallelShares();
    std::vector<PCRE2_SIZE> starts;
    if (m_options.replaceAllMatches && m_engine->sliced && length >= kPartsFrom && shares > 1)
        starts = partStarts(data, length, unsigned(shares));
    // The bytewise twin searches unless, without regard to case, the text
    // holds a character only the plain pattern finds.
    const pcre2_code* const plain = m_engine->plain.get();
    const pcre2_code* code = m_engine->bytewise ? m_engine->bytewise.get() : plain;
    bool lookForPartners = code != plain && !m_options.caseSensitive;
    // Checked once here, so that the interpreter's calls need not check it.
    const bool validUtf8 = (m_engine->plainOfValid || m_engine->guardedOfValid) && isValidUtf8(QByteArrayView(subject));
    if (starts.size() < 2) {
        if (lookForPartners && holdsCaselessAsciiPartner(subject))
            code = plain;
        Finder(*this, code, subject, budget, validUtf8).run(found, m_options.replaceAllMatches, length + 1);
        return found;
    }
    // Each part is searched on a thread of its own for the matches that
    // start in it, as if a search began at its start. Each looks for those
    // characters in its own share first; if one finds any, the plain
    // pattern searches all the parts again. The first part is the search's
    // own; the others are searched ahead of it, their time kept apart
    // (SearchBudget::Guess) until the search takes their matches on.
    const auto partEnd = [&](std::size_t k) { return k + 1 < starts.size() ? starts[k + 1] : length + 1; };
    std::vector<MatchList> parts(starts.size());
    std::vector<SearchBudget::Guess> guesses;
    for (bool again = true; again;) {
        std::atomic<bool> partnerSeen = false;
        for (std::size_t k = 0; k < starts.size(); ++k)
            parts[k] = MatchList::ofPart(found.pairs, starts[k]);
        guesses.assign(starts.size(), {});
        // A part that fails ends the others' searches at their next look
        // at the time, rather than once they are through their parts. A
        // part ahead that would fail gives up instead: the search meets the
        // same where it is the search's.
        base::runInParallel(starts.size(), [&](std::size_t k) {
            const PCRE2_SIZE shareEnd = std::min(partEnd(k), length);
            if (lookForPartners && holdsCaselessAsciiPartner(QByteArrayView(subject).sliced(
                                       qsizetype(starts[k]), qsizetype(shareEnd - starts[k])))) {
                partnerSeen = true;
                return;
            }
            try {
                Finder(*this, code, subject, budget, validUtf8, k == 0 ? nullptr : &guesses[k])
                    .run(parts[k], true, partEnd(k));
            } catch (const GaveUp&) {
                parts[k].gaveUp = true;
            } catch (const SearchStopped&) {
                // Ended by another part's failure, which is passed on.
            } catch (...) {
                budget.stop();
                throw;
            }
        });
        again = partnerSeen;
        if (again) {
            code = plain;
            lookForPartners = false;
        }
    }
    // A part's matches are the whole search's where that search reaches the
    // part's start without a match reaching into it. Where one does, the
    // search goes on from its end until it meets the part's own matches.
    // The time the part spent from there on is the search's, and is charged
    // to it then; what it spent on the places the search tried again, and
    // on those it never reaches, is not. Where the part gave up, the search
    // goes on from where the part's stopped. About as many matches as the
    // parts found, made room for once: growing by doubling copied them again
    // and again (10-15 ms at 100 MB).
    std::size_t total = 0;
    for (const MatchList& part : parts)
        total += part.size();
    found.reserve(total);
    Finder finder(*this, code, subject, budget, validUtf8);
    const auto goOn = [&](MatchList& from, PCRE2_SIZE before, const MatchList* known) {
        MatchList ahead{.pairs = found.pairs, .at = from.at, .retryFlags = from.retryFlags};
        const std::optional<std::size_t> met = finder.run(ahead, true, before, known);
        found.append(ahead, 0);
        found.at = ahead.at;
        found.retryFlags = ahead.retryFlags;
        return met;
    };
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const MatchList& part = parts[k];
        std::size_t from = 0;
        PCRE2_SIZE takenFrom = starts[k];
        if (found.at > starts[k] || (found.at == starts[k] && found.retryFlags)) {
            const std::optional<std::size_t> met = goOn(found, partEnd(k), &part);
            if (!met)
                continue;
            from = *met;
            takenFrom = part.start(from);
        }
        // Where the part gave up, its search holds up to the place it was
        // trying.
        const bool matchesOn = part.size() > from;
        const PCRE2_SIZE takenBefore = !part.gaveUp ? partEnd(k) : std::max(part.triedTo, takenFrom);
        if (k > 0)
            if (const SearchBudget::Adopted adopted =
                    budget.adopt(guesses[k], std::int64_t(takenFrom), std::int64_t(takenBefore));
                adopted.spent != SearchBudget::Spent::No)
                spentError(budget, adopted.spent, adopted.stretch);
        found.append(part, from);
        if (matchesOn) {
            found.at = part.at;
            found.retryFlags = part.retryFlags;
        }
        if (part.gaveUp) {
            MatchList rest{.at = takenBefore, .retryFlags = takenBefore == part.triedTo ? part.triedFlags : 0};
            goOn(rest, partEnd(k), nullptr);
        }
    }
    return found;
}

namespace {

// Where each share of `n` matches begins.
std::size_t shareStart(std::size_t n, std::size_t shares, std::size_t k) { return n * k / shares; }

// The subject's bytes a share of the matches writes from: the end of the
// match before its first.
template <class Matches>
PCRE2_SIZE copiedUpTo(const Matches& found, std::size_t shares, std::size_t k) {
    return k == 0 ? PCRE2_SIZE{0} : found.end(shareStart(found.size(), shares, k) - 1);
}

// Gathers the pieces of a new text and hands them on a block at a time: a
// stretch of the subject as large as a block goes on as it is. Once the
// taker wants no more, nothing more goes.
class HandedOn {
public:
    explicit HandedOn(const Regex::Append& append) : m_append(append) { m_block.reserve(kBlock); }
    void append(QByteArrayView piece) {
        if (piece.size() >= kBlock) {
            flush();
            handOn(piece);
            return;
        }
        if (m_block.size() + piece.size() > kBlock)
            flush();
        m_block.append(piece);
    }
    void flush() {
        if (m_block.isEmpty())
            return;
        handOn(m_block);
        m_block.resize(0);  // keeps the room
    }
    bool stopped() const { return m_stopped; }

private:
    void handOn(QByteArrayView piece) {
        if (!m_stopped)
            m_stopped = !m_append(piece);
    }
    static constexpr qsizetype kBlock = qsizetype{256} << 10;
    const Regex::Append& m_append;
    QByteArray m_block;
    bool m_stopped = false;
};

// A match that \K ends before its start, or before the end of the one
// before it, would write the subject's bytes out of order.
template <class Matches>
void checkInOrder(const Matches& found) {
    PCRE2_SIZE copied = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (found.end(i) < found.start(i) || found.start(i) < copied)
            throw RegexError("\\K may not end a match before its start");
        copied = found.end(i);
    }
}

}  // namespace

std::vector<qsizetype> Regex::shareOffsets(const QByteArray& subject, const Matches& found,
                                           const RegexReplacement& replacement, std::size_t shares) {
    const std::size_t n = found.size();
    const auto length = PCRE2_SIZE(subject.size());
    std::vector<qsizetype> writtenAt(shares + 1);
    base::runInParallel(shares, [&](std::size_t k) {
        Counter counter;
        PCRE2_SIZE copied = copiedUpTo(found, shares, k);
        for (std::size_t i = shareStart(n, shares, k); i < shareStart(n, shares, k + 1); ++i) {
            counter.bytes += qsizetype(found.start(i) - copied);
            replacement.appendTo(counter, subject.constData(), found.vector(i), found.counts[i]);
            copied = found.end(i);
        }
        if (k + 1 == shares)
            counter.bytes += qsizetype(length - copied);
        writtenAt[k + 1] = counter.bytes;
    });
    for (std::size_t k = 0; k < shares; ++k)
        writtenAt[k + 1] += writtenAt[k];
    return writtenAt;
}

// The new text of a large subject, written in shares of the matches at
// once: each share counts its bytes, the result is made to the size of all
// (by the calling thread: made on another, it would stay in that thread's
// heap once freed), and each share writes its bytes where those before it
// end.
QByteArray Regex::replaceInParts(const QByteArray& subject, const Matches& found, const RegexReplacement& replacement) {
    const std::size_t n = found.size();
    const std::size_t shares = std::min(n, base::parallelShares());
    const auto length = PCRE2_SIZE(subject.size());
    const std::vector<qsizetype> writtenAt = shareOffsets(subject, found, replacement, shares);
    ResultBuffer result;
    result.reserve(writtenAt[shares]);
    char* const out = result.extend(writtenAt[shares]);
    base::runInParallel(shares, [&](std::size_t k) {
        Cursor cursor{out + writtenAt[k]};
        PCRE2_SIZE copied = copiedUpTo(found, shares, k);
        for (std::size_t i = shareStart(n, shares, k); i < shareStart(n, shares, k + 1); ++i) {
            cursor.append({subject.constData() + copied, qsizetype(found.start(i) - copied)});
            replacement.appendTo(cursor, subject.constData(), found.vector(i), found.counts[i]);
            copied = found.end(i);
        }
        if (k + 1 == shares)
            cursor.append({subject.constData() + copied, qsizetype(length - copied)});
    });
    return std::move(result).take();
}

QByteArray Regex::replace(const QByteArray& subject, QByteArrayView replacementText, EditLog* log) const {
    const RegexReplacement replacement(replacementText, m_utf8);
    const Matches found = search(subject);
    if (found.size() == 0)
        return subject;
    checkInOrder(found);
    if (!log && PCRE2_SIZE(subject.size()) >= kPartsFrom)
        return replaceInParts(subject, found, replacement);
    ResultBuffer out;
    out.reserve(subject.size());
    PCRE2_SIZE copied = 0;  // subject bytes up to here are in out
    for (std::size_t i = 0; i < found.size(); ++i) {
        const PCRE2_SIZE* ovector = found.vector(i);
        out.append({subject.constData() + copied, qsizetype(ovector[0] - copied)});
        replacement.appendTo(out, subject.constData(), ovector, found.counts[i]);
        if (log) {
            QByteArray with;
            replacement.appendTo(with, subject.constData(), ovector, found.counts[i]);
            log->replace(qsizetype(ovector[0]), qsizetype(ovector[1]), with);
        }
        copied = ovector[1];
    }
    out.append({subject.constData() + copied, qsizetype(subject.size()) - qsizetype(copied)});
    return std::move(out).take();
}

Regex::Found::Found() = default;
Regex::Found::~Found() = default;
Regex::Found::Found(Found&&) noexcept = default;
Regex::Found& Regex::Found::operator=(Found&&) noexcept = default;

Regex::Found Regex::find(const QByteArray& subject) const {
    Found found;
    found.m_matches = std::make_unique<Matches>(search(subject));
    checkInOrder(*found.m_matches);
    found.m_subject = subject.constData();
    found.m_size = subject.size();
    return found;
}

bool Regex::handOn(const QByteArray& subject, const Found& searched, QByteArrayView replacementText, const Room& room,
                   const Append& append) const {
    // Matches of another text would copy from places it may not have.
    if (!searched.m_matches || !searched.isOf(subject))
        throw std::logic_error("matches handed on over a text they were not found in");
    const RegexReplacement replacement(replacementText, m_utf8);
    const Matches& found = *searched.m_matches;
    const std::size_t shares = std::max<std::size_t>(1, std::min(found.size(), base::parallelShares()));
    room(shareOffsets(subject, found, replacement, shares).back());
    // Front to back, on this thread: what takes the pieces keeps them in
    // order.
    HandedOn out(append);
    PCRE2_SIZE copied = 0;
    for (std::size_t i = 0; i < found.size() && !out.stopped(); ++i) {
        out.append({subject.constData() + copied, qsizetype(found.start(i) - copied)});
        replacement.appendTo(out, subject.constData(), found.vector(i), found.counts[i]);
        copied = found.end(i);
    }
    out.append({subject.constData() + copied, qsizetype(subject.size()) - qsizetype(copied)});
    out.flush();
    return !out.stopped();
}

std::chrono::milliseconds searchTimeLimit(qint64 bytes) {
    return kSearchTimeFloor + kSearchTimeAMiB * std::max<qint64>(bytes, 0) / (qint64{1} << 20);
}

}  // namespace text

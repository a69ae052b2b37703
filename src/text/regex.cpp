#include "text/regex.h"
#include "text/result_buffer.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <QString>

#include <algorithm>
#include <string>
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

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A replacement parsed once: literal bytes and group references in order.
class Replacement {
public:
    Replacement(QByteArrayView text, bool utf8) {
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n;) {
            const char c = text[i];
            if (c == '$' && i + 1 < n && isDigit(text[i + 1])) {
                i = group(text, i + 1);
            } else if (c == '$' && i + 2 < n && text[i + 1] == '{' && isDigit(text[i + 2])) {
                qsizetype j = i + 2;
                while (j < n && isDigit(text[j]))
                    ++j;
                if (j < n && text[j] == '}') {
                    group(text, i + 2);
                    i = j + 1;
                } else {
                    m_literal.append(c);
                    ++i;
                }
            } else if (c == '\\' && i + 1 < n) {
                i = escape(text, i + 1, utf8);
            } else {
                m_literal.append(c);
                ++i;
            }
        }
        flush();
    }

    template <class Out>
    void appendTo(Out& out, const char* subject, const PCRE2_SIZE* ovector, int pairs) const {
        for (const Piece& piece : m_pieces) {
            if (piece.group < 0) {
                out.append(piece.literal);
            } else if (piece.group < pairs && ovector[2 * piece.group] != PCRE2_UNSET) {
                const PCRE2_SIZE start = ovector[2 * piece.group];
                out.append(QByteArrayView(subject + start, qsizetype(ovector[2 * piece.group + 1] - start)));
            }
        }
    }

private:
    struct Piece {
        QByteArray literal;
        int group = -1;  // -1: a literal piece
    };

    void flush() {
        if (!m_literal.isEmpty())
            m_pieces.push_back({std::exchange(m_literal, {}), -1});
    }

    // Reads the digits at text[i...] as a group number; returns the index after them.
    qsizetype group(QByteArrayView text, qsizetype i) {
        int number = 0;
        for (; i < text.size() && isDigit(text[i]); ++i)
            number = std::min(number * 10 + (text[i] - '0'), 1 << 16);
        flush();
        m_pieces.push_back({{}, number});
        return i;
    }

    // The escape whose letter is at text[i]; returns the index after it.
    qsizetype escape(QByteArrayView text, qsizetype i, bool utf8) {
        const char c = text[i];
        switch (c) {
        case 't':
            m_literal.append('\t');
            return i + 1;
        case 'n':
            m_literal.append('\n');
            return i + 1;
        case 'r':
            m_literal.append('\r');
            return i + 1;
        case '\\':
        case '$':
            m_literal.append(c);
            return i + 1;
        case 'x':
            if (const qsizetype end = hexEscape(text, i + 1, utf8); end > 0)
                return end;
            break;
        default:
            if (isDigit(c))
                return group(text, i);
        }
        m_literal.append('\\');  // stands for itself; its next byte is read as usual
        return i;
    }

    // \xH, \xHH or \x{H...} after the "x" at text[i-1]; returns the index
    // after it, or 0 when it is none of these (or names no character the
    // text can hold).
    qsizetype hexEscape(QByteArrayView text, qsizetype i, bool utf8) {
        char32_t value = 0;
        qsizetype end = i;
        if (i < text.size() && text[i] == '{') {
            qsizetype j = i + 1;
            for (; j < text.size() && hexValue(text[j]) >= 0 && j - i <= 8; ++j)
                value = value * 16 + char32_t(hexValue(text[j]));
            if (j == i + 1 || j >= text.size() || text[j] != '}')
                return 0;
            end = j + 1;
        } else {
            for (; end < text.size() && end < i + 2 && hexValue(text[end]) >= 0; ++end)
                value = value * 16 + char32_t(hexValue(text[end]));
            if (end == i)
                return 0;
        }
        if (!utf8) {
            if (value > 0xFF)
                return 0;
            m_literal.append(char(value));
        } else {
            if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
                return 0;
            // QString::fromUcs4 would take a U+FEFF for a byte-order mark
            // and drop it.
            m_literal.append(QStringView(QChar::fromUcs4(value)).toUtf8());
        }
        return end;
    }

    std::vector<Piece> m_pieces;
    QByteArray m_literal;
};

// The search's time limit is checked at a callout that starts every match
// attempt; within one attempt the match limit bounds the work.
constexpr uint32_t kDeadlineCallout = 255;

// The clock is read at every 64th attempt: an attempt costs far less.
struct Deadline {
    std::chrono::steady_clock::time_point end;
    unsigned attempts = 0;
};

int checkDeadline(pcre2_callout_block* block, void* data) {
    if (block->callout_number != kDeadlineCallout)
        return 0;
    auto* deadline = static_cast<Deadline*>(data);
    if (++deadline->attempts % 64 == 0 && std::chrono::steady_clock::now() > deadline->end)
        return PCRE2_ERROR_CALLOUT;
    return 0;
}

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

}  // namespace

struct Regex::Engine {
    CodePtr plain{nullptr, pcre2_code_free};
    CodePtr guarded{nullptr, pcre2_code_free};  // behind the time limit's callout
    // \G asserts the start of each call: slices would move it.
    bool sliced = true;
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* jitStack = nullptr;

    ~Engine() {
        pcre2_jit_stack_free(jitStack);
        pcre2_match_context_free(context);
    }
};

Regex::Regex(QByteArrayView pattern, RegexOptions options, bool utf8)
    : m_engine(std::make_unique<Engine>()), m_options(options), m_utf8(utf8) {
    pcre2_compile_context* compileContext = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(compileContext, PCRE2_NEWLINE_ANYCRLF);
    uint32_t flags = PCRE2_MULTILINE | PCRE2_USE_OFFSET_LIMIT;
    if (!options.caseSensitive)
        flags |= PCRE2_CASELESS;
    if (options.dotMatchAll)
        flags |= PCRE2_DOTALL;
    if (utf8)
        flags |= PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    // The pattern as typed decides whether it is refused, and where.
    m_engine->plain.reset(compilePattern(pattern, flags, compileContext, &error, &errorOffset));
    if (m_engine->plain) {
        m_engine->guarded.reset(compileBehindCallout(pattern, flags, compileContext, &error, &errorOffset));
    }
    pcre2_compile_context_free(compileContext);
    if (!m_engine->plain)
        fail(QStringLiteral("pattern refused at %1: ").arg(errorOffset), error);
    if (!m_engine->guarded)
        fail(QStringLiteral("pattern refused: "), error);
    m_engine->sliced = !pattern.contains("\\G");
    // Without JIT (not available on every machine) the interpreter runs.
    const bool jit = pcre2_jit_compile(m_engine->plain.get(), PCRE2_JIT_COMPLETE) == 0 &&
                     pcre2_jit_compile(m_engine->guarded.get(), PCRE2_JIT_COMPLETE) == 0;
    m_engine->context = pcre2_match_context_create(nullptr);
    pcre2_set_heap_limit(m_engine->context, kHeapLimitKiB);
    if (jit) {
        m_engine->jitStack = pcre2_jit_stack_create(32 * 1024, kJitStackMax, nullptr);
        pcre2_jit_stack_assign(m_engine->context, nullptr, m_engine->jitStack);
    }
}

Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

QByteArray Regex::replace(const QByteArray& subject, QByteArrayView replacementText, EditLog* log,
                          std::chrono::milliseconds timeLimit) const {
    Deadline deadline{std::chrono::steady_clock::now() + timeLimit};
    const ContextPtr plainContext = copied(m_engine->context);
    pcre2_set_match_limit(plainContext.get(), kPlainMatchLimit);
    const ContextPtr guardedContext = copied(m_engine->context);
    pcre2_set_callout(guardedContext.get(), checkDeadline, &deadline);
    const auto timedOut = [&] {
        return RegexError("search stopped: it took longer than " + std::to_string(timeLimit.count()) + " ms");
    };
    const auto* data = reinterpret_cast<PCRE2_SPTR>(subject.constData());
    const auto length = PCRE2_SIZE(subject.size());

    // The next match from `at` on, as one search over the whole rest would
    // find it: each slice ends where that search would try its next place
    // anyway (after a whole character, and after the LF of a CR LF).
    const auto search = [&](PCRE2_SIZE at, uint32_t flags, pcre2_match_data* matchData) {
        for (;;) {
            if (std::chrono::steady_clock::now() > deadline.end)
                throw timedOut();
            PCRE2_SIZE last = length;  // the last place this call may start a match
            if (m_engine->sliced && !(flags & PCRE2_ANCHORED) && length - at > kSliceBytes) {
                last = at + kSliceBytes;
                while (m_utf8 && last + 1 < length && (data[last + 1] & 0xC0) == 0x80)
                    ++last;
                if (data[last] == '\r' && last + 1 < length && data[last + 1] == '\n')
                    ++last;
            }
            pcre2_set_offset_limit(plainContext.get(), last);
            int rc = pcre2_match(m_engine->plain.get(), data, length, at, flags, matchData, plainContext.get());
            if (rc == PCRE2_ERROR_MATCHLIMIT) {
                pcre2_set_offset_limit(guardedContext.get(), last);
                rc = pcre2_match(m_engine->guarded.get(), data, length, at, flags, matchData, guardedContext.get());
            }
            if (rc == PCRE2_ERROR_CALLOUT)
                throw timedOut();
            if (rc != PCRE2_ERROR_NOMATCH || last >= length)
                return rc;
            at = last + 1;
            flags &= ~uint32_t(PCRE2_NOTEMPTY_ATSTART);
        }
    };

    const Replacement replacement(replacementText, m_utf8);
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> matchData(
        pcre2_match_data_create_from_pattern(m_engine->guarded.get(), nullptr), pcre2_match_data_free);
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(matchData.get());

    ResultBuffer out;
    PCRE2_SIZE copied = 0;  // subject bytes up to here are in out
    PCRE2_SIZE at = 0;
    uint32_t retryFlags = 0;  // set after an empty match: try a non-empty one there first
    bool matched = false;
    while (at <= length) {
        const int rc = search(at, retryFlags, matchData.get());
        if (rc == PCRE2_ERROR_NOMATCH) {
            if (!retryFlags)
                break;
            // No non-empty match at an empty one: step one character on.
            retryFlags = 0;
            ++at;
            if (at < length && data[at - 1] == '\r' && data[at] == '\n')
                ++at;
            else if (m_utf8)
                while (at < length && (data[at] & 0xC0) == 0x80)
                    ++at;
            continue;
        }
        if (rc < 0)
            fail(QStringLiteral("search stopped: "), rc);
        if (ovector[1] < ovector[0] || ovector[0] < copied)
            throw RegexError("\\K may not end a match before its start");
        if (!matched) {
            out.reserve(subject.size());
            matched = true;
        }
        out.append({subject.constData() + copied, qsizetype(ovector[0] - copied)});
        replacement.appendTo(out, subject.constData(), ovector, rc);
        if (log) {
            QByteArray with;
            replacement.appendTo(with, subject.constData(), ovector, rc);
            log->replace(qsizetype(ovector[0]), qsizetype(ovector[1]), with);
        }
        copied = ovector[1];
        if (!m_options.replaceAllMatches)
            break;
        retryFlags = ovector[0] == ovector[1] ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
        at = ovector[1];
    }
    if (!matched)
        return subject;
    out.append({subject.constData() + copied, qsizetype(length - copied)});
    return std::move(out).take();
}

}  // namespace text

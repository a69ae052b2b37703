#include "text/regex.h"
#include "text/result_buffer.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <QString>

#include <algorithm>
#include <cstring>
#include <optional>
#include <thread>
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

}  // namespace

// A replacement parsed once: literal bytes and group references in order.
class Regex::Replacement {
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

namespace {}  // namespace

struct Regex::Engine {
    pcre2_code* code = nullptr;
    // The same pattern for searches that may only start a match before a
    // given offset: several of them search a large text at once, one part
    // each. Made on first use.
    pcre2_code* limitedCode = nullptr;
    // Compiled anchored, for the second try at an empty match's place: PCRE2
    // runs its interpreter, not the JIT, for an anchored search of an
    // unanchored pattern, and that checks the whole text on every call.
    pcre2_code* anchoredCode = nullptr;
    pcre2_code* anchoredLimitedCode = nullptr;
    bool searchableInParts = false;
    QByteArray pattern;
    uint32_t flags = 0;
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* jitStack = nullptr;

    ~Engine() {
        pcre2_jit_stack_free(jitStack);
        pcre2_match_context_free(context);
        pcre2_code_free(anchoredLimitedCode);
        pcre2_code_free(anchoredCode);
        pcre2_code_free(limitedCode);
        pcre2_code_free(code);
    }
};

namespace {

// A text from this size on is searched in parts at once.
constexpr PCRE2_SIZE kPartsFrom = PCRE2_SIZE{1} << 20;

// The matches of a search, in order: where each starts and ends and its
// groups (PCRE2's output vector), and the state the search ends in.
struct MatchList {
    std::vector<PCRE2_SIZE> vectors;  // `pairs` pairs a match
    std::vector<int> counts;          // pcre2_match's result: the pairs set
    int pairs = 1;
    PCRE2_SIZE at = 0;        // where the search goes on
    uint32_t retryFlags = 0;  // set after an empty match: a non-empty one there first
    int error = 0;            // a failed search: PCRE2's code

    std::size_t size() const { return counts.size(); }
    const PCRE2_SIZE* vector(std::size_t i) const { return vectors.data() + i * std::size_t(2 * pairs); }
    PCRE2_SIZE start(std::size_t i) const { return vector(i)[0]; }
    PCRE2_SIZE end(std::size_t i) const { return vector(i)[1]; }
    void add(const PCRE2_SIZE* ovector, int count) {
        vectors.insert(vectors.end(), ovector, ovector + 2 * pairs);
        counts.push_back(count);
    }
};

// One owner of what a search needs on its thread.
struct Searcher {
    Searcher(pcre2_code* code, pcre2_code* anchored, pcre2_match_context* shared, PCRE2_SIZE startsBefore)
        : code(code), anchored(anchored), data(pcre2_match_data_create_from_pattern(code, nullptr)) {
        if (startsBefore != PCRE2_UNSET) {
            context = pcre2_match_context_copy(shared);
            stack = pcre2_jit_stack_create(32 * 1024, kJitStackMax, nullptr);
            pcre2_jit_stack_assign(context, nullptr, stack);
            pcre2_set_offset_limit(context, startsBefore - 1);
        }
        matchContext = context ? context : shared;
    }
    ~Searcher() {
        pcre2_match_data_free(data);
        pcre2_jit_stack_free(stack);
        pcre2_match_context_free(context);
    }
    Searcher(const Searcher&) = delete;
    Searcher& operator=(const Searcher&) = delete;

    // Goes on with the search from where `found` stands, adding every match
    // (or only the next, unless `all`), until none is left; stops early at a
    // match that `known` holds too (returning its index there).
    std::optional<std::size_t> run(PCRE2_SPTR subject, PCRE2_SIZE length, bool utf8, bool all, MatchList& found,
                                   const MatchList* known = nullptr) const {
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        while (found.at <= length) {
            const int rc = found.retryFlags
                               ? pcre2_match(anchored, subject, length, found.at, found.retryFlags, data, matchContext)
                               : pcre2_match(code, subject, length, found.at, 0, data, matchContext);
            if (rc == PCRE2_ERROR_NOMATCH) {
                if (!found.retryFlags)
                    break;
                // No non-empty match at an empty one: step one character on.
                found.retryFlags = 0;
                PCRE2_SIZE& at = found.at;
                ++at;
                if (at < length && subject[at - 1] == '\r' && subject[at] == '\n')
                    ++at;
                else if (utf8)
                    while (at < length && (subject[at] & 0xC0) == 0x80)
                        ++at;
                continue;
            }
            if (rc < 0) {
                found.error = rc;
                break;
            }
            if (known) {
                // Its matches are in order of their starts.
                std::size_t low = 0, high = known->size();
                while (low < high) {
                    const std::size_t middle = (low + high) / 2;
                    if (known->start(middle) < ovector[0])
                        low = middle + 1;
                    else
                        high = middle;
                }
                if (low < known->size() && known->start(low) == ovector[0] && known->end(low) == ovector[1])
                    return low;
            }
            found.add(ovector, rc == 0 ? found.pairs : rc);
            found.retryFlags = ovector[0] == ovector[1] ? PCRE2_NOTEMPTY_ATSTART : 0;
            found.at = std::max(ovector[1], found.at);
            if (!all)
                break;
        }
        return std::nullopt;
    }

    pcre2_code* code;
    pcre2_code* anchored;
    pcre2_match_data* data;
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* stack = nullptr;
    pcre2_match_context* matchContext;
};

pcre2_code* compile(QByteArrayView pattern, uint32_t flags) {
    pcre2_compile_context* compileContext = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(compileContext, PCRE2_NEWLINE_ANYCRLF);
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), size_t(pattern.size()), flags,
                                     &error, &errorOffset, compileContext);
    pcre2_compile_context_free(compileContext);
    if (!code)
        fail(QStringLiteral("pattern refused at %1: ").arg(errorOffset), error);
    // Without JIT (not available on every machine) the interpreter runs.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    return code;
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

}  // namespace

struct Regex::Matches : MatchList {};

Regex::Regex(QByteArrayView pattern, RegexOptions options, bool utf8)
    : m_engine(std::make_unique<Engine>()), m_options(options), m_utf8(utf8) {
    uint32_t flags = PCRE2_MULTILINE;
    if (!options.caseSensitive)
        flags |= PCRE2_CASELESS;
    if (options.dotMatchAll)
        flags |= PCRE2_DOTALL;
    if (utf8)
        flags |= PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    m_engine->code = compile(pattern, flags);
    m_engine->pattern = pattern.toByteArray();
    m_engine->flags = flags;
    // \G ties a match to where its search began, which a search in parts
    // would change.
    m_engine->searchableInParts = !pattern.contains(QByteArrayView("\\G"));
    m_engine->context = pcre2_match_context_create(nullptr);
    pcre2_set_heap_limit(m_engine->context, kHeapLimitKiB);
    m_engine->jitStack = pcre2_jit_stack_create(32 * 1024, kJitStackMax, nullptr);
    pcre2_jit_stack_assign(m_engine->context, nullptr, m_engine->jitStack);
}

Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

Regex::Matches Regex::search(const QByteArray& subject) const {
    const auto* data = reinterpret_cast<PCRE2_SPTR>(subject.constData());
    const auto length = PCRE2_SIZE(subject.size());
    uint32_t captures = 0;
    pcre2_pattern_info(m_engine->code, PCRE2_INFO_CAPTURECOUNT, &captures);
    Matches found;
    found.pairs = int(captures) + 1;
    const unsigned threads = std::min(8u, std::thread::hardware_concurrency());
    std::vector<PCRE2_SIZE> starts;
    if (m_options.replaceAllMatches && m_engine->searchableInParts && length >= kPartsFrom && threads > 1)
        starts = partStarts(data, length, threads);
    if (!m_engine->anchoredCode)
        m_engine->anchoredCode = compile(m_engine->pattern, m_engine->flags | PCRE2_ANCHORED);
    if (starts.size() < 2) {
        Searcher(m_engine->code, m_engine->anchoredCode, m_engine->context, PCRE2_UNSET)
            .run(data, length, m_utf8, m_options.replaceAllMatches, found);
        return found;
    }
    if (!m_engine->limitedCode) {
        m_engine->limitedCode = compile(m_engine->pattern, m_engine->flags | PCRE2_USE_OFFSET_LIMIT);
        m_engine->anchoredLimitedCode =
            compile(m_engine->pattern, m_engine->flags | PCRE2_USE_OFFSET_LIMIT | PCRE2_ANCHORED);
    }
    // Each part is searched on a thread of its own for the matches that
    // start in it, as if a search began at its start.
    const auto partEnd = [&](std::size_t k) { return k + 1 < starts.size() ? starts[k + 1] : length + 1; };
    std::vector<MatchList> parts(starts.size());
    {
        std::vector<std::thread> workers;
        for (std::size_t k = 0; k < starts.size(); ++k) {
            parts[k].pairs = found.pairs;
            parts[k].at = starts[k];
            workers.emplace_back([&, k] {
                Searcher(m_engine->limitedCode, m_engine->anchoredLimitedCode, m_engine->context, partEnd(k))
                    .run(data, length, m_utf8, true, parts[k]);
            });
        }
        for (std::thread& worker : workers)
            worker.join();
    }
    // A part's matches are the whole search's where that search reaches the
    // part's start without a match reaching into it. Where one does, the
    // search goes on from its end until it meets the part's own matches.
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const MatchList& part = parts[k];
        std::size_t from = 0;
        const bool fresh = found.at < starts[k] || (found.at == starts[k] && !found.retryFlags);
        if (!fresh || part.error) {
            MatchList ahead;
            ahead.pairs = found.pairs;
            ahead.at = found.at;
            ahead.retryFlags = found.retryFlags;
            const Searcher searcher(m_engine->limitedCode, m_engine->anchoredLimitedCode, m_engine->context,
                                    partEnd(k));
            const std::optional<std::size_t> met =
                searcher.run(data, length, m_utf8, true, ahead, part.error ? nullptr : &part);
            for (std::size_t i = 0; i < ahead.size(); ++i)
                found.add(ahead.vector(i), ahead.counts[i]);
            if (ahead.error) {
                found.error = ahead.error;
                return found;
            }
            found.at = ahead.at;
            found.retryFlags = ahead.retryFlags;
            if (!met)
                continue;
            from = *met;
        }
        for (std::size_t i = from; i < part.size(); ++i)
            found.add(part.vector(i), part.counts[i]);
        if (part.size() > from) {
            found.at = part.at;
            found.retryFlags = part.retryFlags;
        }
    }
    return found;
}

namespace {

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

// The new text of a large subject: its size is counted first, then its
// parts are written at once, each between the matches of its share.
QByteArray Regex::replaceInParts(const QByteArray& subject, const Matches& found, const Replacement& replacement) {
    const std::size_t n = found.size();
    std::vector<qsizetype> writtenAt(n + 1);  // where the bytes before match i begin in the result
    PCRE2_SIZE copied = 0;
    qsizetype size = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const PCRE2_SIZE* ovector = found.vector(i);
        if (ovector[1] < ovector[0] || ovector[0] < copied)
            throw RegexError("\\K may not end a match before its start");
        writtenAt[i] = size;
        Counter counter;
        replacement.appendTo(counter, subject.constData(), ovector, found.counts[i]);
        size += qsizetype(ovector[0] - copied) + counter.bytes;
        copied = ovector[1];
    }
    writtenAt[n] = size;
    size += qsizetype(subject.size()) - qsizetype(copied);
    ResultBuffer result;
    result.reserve(size);
    char* const out = result.extend(size);
    const std::size_t shares =
        std::min<std::size_t>(n, std::max(1u, std::min(8u, std::thread::hardware_concurrency())));
    const auto write = [&](std::size_t from, std::size_t to) {
        Cursor cursor{out + writtenAt[from]};
        PCRE2_SIZE done = from == 0 ? 0 : found.end(from - 1);
        for (std::size_t i = from; i < to; ++i) {
            const PCRE2_SIZE* ovector = found.vector(i);
            cursor.append({subject.constData() + done, qsizetype(ovector[0] - done)});
            replacement.appendTo(cursor, subject.constData(), ovector, found.counts[i]);
            done = ovector[1];
        }
        if (to == n)
            cursor.append({subject.constData() + done, qsizetype(subject.size()) - qsizetype(done)});
    };
    std::vector<std::thread> writers;
    for (std::size_t k = 1; k < shares; ++k)
        writers.emplace_back(write, n * k / shares, n * (k + 1) / shares);
    write(0, n / shares);
    for (std::thread& writer : writers)
        writer.join();
    return std::move(result).take();
}

QByteArray Regex::replace(const QByteArray& subject, QByteArrayView replacementText, EditLog* log) const {
    const Replacement replacement(replacementText, m_utf8);
    const Matches found = search(subject);
    if (found.error)
        fail(QStringLiteral("search stopped: "), found.error);
    if (found.size() == 0)
        return subject;
    if (!log && PCRE2_SIZE(subject.size()) >= kPartsFrom)
        return replaceInParts(subject, found, replacement);
    ResultBuffer out;
    out.reserve(subject.size());
    PCRE2_SIZE copied = 0;  // subject bytes up to here are in out
    for (std::size_t i = 0; i < found.size(); ++i) {
        const PCRE2_SIZE* ovector = found.vector(i);
        if (ovector[1] < ovector[0] || ovector[0] < copied)
            throw RegexError("\\K may not end a match before its start");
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

}  // namespace text

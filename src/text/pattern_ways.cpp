#include "text/pattern_ways.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace text {
namespace {

using Ways = std::uint64_t;
using Length = std::uint64_t;  // characters
constexpr Ways kMany = std::numeric_limits<Ways>::max();
constexpr unsigned kMostRepeats = 65535;  // PCRE2's largest repeat count
// The most characters a counted repeat may read at one step that PCRE2
// counts against its match limit: its JIT reads and gives back the
// characters of a counted repeat uncounted wherever it stands, and its
// interpreter so within an assertion, an atomic group or a possessive
// repeat. At 16, a million counted steps that each read them take a few
// hundredths of a second; "(?=[^\n]{0,65535}Z)" read a 40 KiB line at each.
constexpr unsigned kFewRepeats = 16;

Ways times(Ways a, Ways b) { return a != 0 && b > kMany / a ? kMany : a * b; }
Ways plus(Ways a, Ways b) { return a > kMany - b ? kMany : a + b; }
Ways power(Ways w, unsigned n) {
    Ways result = 1;
    for (unsigned i = 0; i < n && result != kMany && w > 1; ++i)
        result = times(result, w);
    return result;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isOctal(char c) { return c >= '0' && c <= '7'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isLetter(char c) { return isLower(c) || (c >= 'A' && c <= 'Z'); }
bool continuesCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// PCRE2's own reading of a pattern: where it puts the automatic callout
// before each item, and how long the item is from there (its quantifier
// included, and an \E or a comment before or within that; a group's
// opening up to its first item; its ")" with the quantifier after it).
// The reading below follows the pattern's structure and holds each item
// it reads to this: an item it reads otherwise than PCRE2 (an escape
// taken apart) makes it unsure, so that no callout goes inside an item or
// between an item and its quantifier.
class ItemsRead {
public:
    static std::optional<ItemsRead> of(QByteArrayView pattern, bool utf) {
        int error = 0;
        PCRE2_SIZE offset = 0;
        const std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code(
            pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), PCRE2_SIZE(pattern.size()),
                          PCRE2_AUTO_CALLOUT | (utf ? PCRE2_UTF : 0), &error, &offset, nullptr),
            pcre2_code_free);
        if (!code)
            return std::nullopt;
        ItemsRead read;
        const auto take = [](pcre2_callout_enumerate_block* block, void* into) {
            static_cast<ItemsRead*>(into)->m_items.emplace_back(qsizetype(block->pattern_position),
                                                                qsizetype(block->next_item_length));
            return 0;
        };
        if (pcre2_callout_enumerate(code.get(), take, &read) != 0)
            return std::nullopt;
        // A group written out once for each fixed repeat has its callouts
        // each time.
        std::sort(read.m_items.begin(), read.m_items.end());
        read.m_items.erase(std::unique(read.m_items.begin(), read.m_items.end(),
                                       [](const auto& a, const auto& b) { return a.first == b.first; }),
                           read.m_items.end());
        uint32_t options = 0, captures = 0;
        pcre2_pattern_info(code.get(), PCRE2_INFO_ALLOPTIONS, &options);
        pcre2_pattern_info(code.get(), PCRE2_INFO_CAPTURECOUNT, &captures);
        read.m_utf = options & PCRE2_UTF;  // (*UTF) too
        read.m_captures = captures;
        return read;
    }

    // The length of the item that starts at `at`; nothing where none does.
    std::optional<qsizetype> itemAt(qsizetype at) const {
        const auto found = std::lower_bound(m_items.begin(), m_items.end(), std::pair(at, qsizetype(0)));
        if (found == m_items.end() || found->first != at)
            return std::nullopt;
        return found->second;
    }
    bool utf() const { return m_utf; }
    std::uint32_t captures() const { return m_captures; }

private:
    std::vector<std::pair<qsizetype, qsizetype>> m_items;
    bool m_utf = false;
    std::uint32_t m_captures = 0;
};

// A reading of the whole pattern, each item held to PCRE2's reading of it;
// any step it is unsure of gives nothing.
class Reader {
public:
    Reader(QByteArrayView pattern, const ItemsRead& items) : m_text(pattern), m_items(items) {}

    std::optional<PatternWays> whole() {
        const std::optional<Ways> ways = alternatives(/*top=*/true);
        if (!ways || m_at != m_text.size())
            return std::nullopt;
        return PatternWays{
            .ways = *ways,
            .unsafeStartUp = m_repeatsAfterBranching || m_branchesInAtomic || (m_lazy && m_cutsBacktracking),
            .possessiveGroupRepeat = m_possessiveGroupRepeat,
            .backtrackingVerb = m_backtrackingVerb,
            .skips = m_skips,
            .readsUncounted = m_readsUncounted || (m_backreference && m_longestCapture > kFewRepeats)};
    }

    // The pattern with `callout` before each item that may read far at one
    // counted step and, unless empty, `branchCallout` at the start of the
    // first alternative of a group of several; nothing where the reading
    // is unsure.
    std::optional<QByteArray> withCallouts(QByteArrayView callout, QByteArrayView branchCallout) {
        const std::optional<PatternWays> read = whole();
        if (!read)
            return std::nullopt;
        std::vector<Place> before = m_farReads;
        if (m_backreference && m_longestCapture > kFewRepeats)
            before.insert(before.end(), m_backreferences.begin(), m_backreferences.end());
        if (!branchCallout.isEmpty())
            before.insert(before.end(), m_branchStarts.begin(), m_branchStarts.end());
        // One callout a place: a far read's where a branch starts with one.
        std::sort(before.begin(), before.end(),
                  [](const Place& a, const Place& b) { return a.at != b.at ? a.at < b.at : a.branch < b.branch; });
        before.erase(
            std::unique(before.begin(), before.end(), [](const Place& a, const Place& b) { return a.at == b.at; }),
            before.end());
        QByteArray out;
        out.reserve(m_text.size() + qsizetype(before.size()) * (std::max(callout.size(), branchCallout.size()) + 4));
        qsizetype copied = 0;
        for (const Place& place : before) {
            out += m_text.sliced(copied, place.at - copied);
            // Within a quotation the callout goes between two of its own.
            if (place.quoted)
                out += "\\E";
            out += place.branch ? branchCallout : callout;
            if (place.quoted)
                out += "\\Q";
            copied = place.at;
        }
        out += m_text.sliced(copied);
        return out;
    }

private:
    // A place a callout may go: before an item, or at the start of an
    // alternative; within a quotation, before one of its characters.
    struct Place {
        qsizetype at;
        bool quoted = false;
        bool branch = false;
    };

    bool at(char c) const { return m_at < m_text.size() && m_text[m_at] == c; }
    bool atText(QByteArrayView s) const { return m_text.sliced(m_at).startsWith(s); }

    // Steps past the next `c`; false where there is none.
    bool skipPast(char c) {
        const qsizetype found = m_text.sliced(m_at).indexOf(c);
        if (found < 0)
            return false;
        m_at += found + 1;
        return true;
    }

    // Steps past one character: in UTF mode all its bytes.
    void skipCharacter() {
        ++m_at;
        while (m_items.utf() && m_at < m_text.size() && continuesCharacter(m_text[m_at]))
            ++m_at;
    }

    // Steps past what PCRE2 reads as nothing: an \E outside a quotation, an
    // empty quotation, a comment. PCRE2 reads them into the item before
    // them, even between it and its quantifier ("a\E+").
    void skipNothing() {
        for (;;) {
            if (atText("\\E")) {
                m_at += 2;
            } else if (atText("\\Q\\E")) {
                m_at += 4;
            } else if (atText("(?#")) {
                const qsizetype end = m_text.sliced(m_at).indexOf(')');
                if (end < 0)
                    return;
                m_at += end + 1;
            } else {
                return;
            }
        }
    }

    // Whether an item read from `start` to `end` (`end` before what PCRE2
    // reads as nothing after it, and before a "\Q" that PCRE2 reads into
    // the item too) is the one PCRE2 reads there.
    bool readAsPcre(qsizetype start, qsizetype end) {
        const std::optional<qsizetype> length = m_items.itemAt(start);
        if (!length)
            return false;
        if (*length == end - start)
            return true;
        const qsizetype before = m_at;
        m_at = end;
        skipNothing();
        const bool same = *length == m_at - start || (atText("\\Q") && *length == m_at + 2 - start);
        m_at = before;
        return same;
    }

    // Alternatives up to a ")" that closes them, or the end; `branches`
    // says whether there was more than one. Where there are several, the
    // start of the first is noted, where each entry into the group
    // begins: between two entries the JIT tries at most every alternative
    // of the groups entered once each. Not for the pattern's own (`top`),
    // tried once each at a place.
    // Sets m_length to the most characters any of them matches.
    std::optional<Ways> alternatives(bool top = false, bool* branches = nullptr) {
        Ways sum = 0;
        Length longest = 0;
        const Place first{m_at, false, true};
        bool several = false;
        for (;;) {
            const std::optional<Ways> ways = sequence();
            if (!ways)
                return std::nullopt;
            sum = plus(sum, *ways);
            longest = std::max(longest, m_length);
            if (!at('|')) {
                m_length = longest;
                if (several && !top)
                    m_branchStarts.push_back(first);
                return sum;
            }
            ++m_at;
            several = true;
            if (branches)
                *branches = true;
        }
    }

    // Sets m_length to the most characters it matches.
    std::optional<Ways> sequence() {
        Ways product = 1;
        Length length = 0;
        for (;;) {
            skipNothing();
            if (m_at >= m_text.size() || at('|') || at(')'))
                break;
            if (atText("\\Q")) {
                if (!quotation(&length))
                    return std::nullopt;
                continue;
            }
            const qsizetype start = m_at;
            std::optional<Ways> ways = item();
            if (!ways)
                return std::nullopt;
            // A group's own end, where its quantifier follows.
            const std::optional<qsizetype> groupEnd = std::exchange(m_groupEnd, std::nullopt);
            const bool mayBeNoItem = std::exchange(m_mayBeNoItem, false);
            const Reach reach = m_itemReach;
            Length itemLength = m_itemLength;
            m_farRepeat = false;
            while (const std::optional<Ways> repeated = repeat(*ways, &itemLength)) {
                ways = repeated;
                m_repeatsAfterBranching = m_repeatsAfterBranching || m_branched;
            }
            const bool asPcre = groupEnd ? readAsPcre(*groupEnd, m_at)
                                         : readAsPcre(start, m_at) || (mayBeNoItem && !m_items.itemAt(start));
            if (!asPcre)
                return std::nullopt;
            if (m_farRepeat || reach == Reach::Far)
                m_farReads.push_back({start});
            else if (reach == Reach::AsItsGroup)
                m_backreferences.push_back({start});
            product = times(product, *ways);
            length = plus(length, itemLength);
        }
        m_length = length;
        return product;
    }

    // "\Q" and what it quotes, up to an "\E" or the end: a character each
    // item, the last one's quantifier after the "\E". Adds the characters
    // to `length`.
    bool quotation(Length* length) {
        m_at += 2;
        while (m_at < m_text.size()) {
            const qsizetype start = m_at;
            skipCharacter();
            Length itemLength = 1;
            const bool last = atText("\\E");
            m_farRepeat = false;
            if (last) {
                m_at += 2;
                while (repeat(1, &itemLength))
                    m_repeatsAfterBranching = m_repeatsAfterBranching || m_branched;
            }
            if (!readAsPcre(start, m_at))
                return false;
            if (m_farRepeat)
                m_farReads.push_back({start, /*quoted=*/true});
            *length = plus(*length, itemLength);
            if (last)
                return true;
        }
        return true;
    }

    // A quantifier after an item of `ways`, and the ways the repeated item
    // has; nothing (and nothing read) where none follows. `length`, the
    // most characters the item matches, becomes the repeated item's.
    std::optional<Ways> repeat(Ways ways, Length* length) {
        const qsizetype from = m_at;
        skipNothing();
        if (m_at >= m_text.size()) {
            m_at = from;
            return std::nullopt;
        }
        std::optional<Ways> repeated;
        const char c = m_text[m_at];
        bool unbounded = c == '*' || c == '+';
        unsigned most = 1;
        if (c == '?' || unbounded) {
            repeated = ways;
            ++m_at;
        } else if (c == '{') {
            repeated = counted(ways, &unbounded, &most);
        }
        if (!repeated) {
            m_at = from;
            return std::nullopt;
        }
        const qsizetype beforeSuffix = m_at;
        skipNothing();
        if (!at('+') && !at('?'))
            m_at = beforeSuffix;
        if ((unbounded && (at('+') || m_atomicDepth > 0 || m_assertionDepth > 0)) || most > kFewRepeats) {
            m_readsUncounted = true;
            m_farRepeat = true;
        }
        *length = times(*length, unbounded ? kMany : most);
        if (at('+')) {
            m_cutsBacktracking = true;  // possessive
            m_possessiveGroupRepeat = m_possessiveGroupRepeat || m_itemCaptures;
            ++m_at;
        } else if (at('?')) {
            m_lazy = true;
            ++m_at;
        }
        return repeated;
    }

    // "{n}", "{n,}" or "{n,m}"; anything else is a literal "{". `unbounded`
    // is set where there is no most, `most` to the most (or the least)
    // otherwise.
    std::optional<Ways> counted(Ways ways, bool* unbounded, unsigned* most) {
        qsizetype i = m_at + 1;
        const auto number = [&](unsigned& value) {
            const qsizetype from = i;
            value = 0;
            while (i < m_text.size() && isDigit(m_text[i]))
                value = std::min<unsigned>(kMostRepeats, value * 10 + unsigned(m_text[i++] - '0'));
            return i > from;
        };
        unsigned least = 0, upTo = 0;
        if (!number(least))
            return std::nullopt;
        bool open = false;
        if (i < m_text.size() && m_text[i] == ',') {
            ++i;
            open = !number(upTo) || upTo > least;
        }
        if (i >= m_text.size() || m_text[i] != '}')
            return std::nullopt;
        *unbounded = open && upTo == 0;
        *most = std::max(least, upTo);
        m_at = i + 1;
        const Ways copies = power(ways, least);
        return open ? times(copies, ways) : copies;
    }

    // Sets m_itemLength to the most characters the item matches (or more),
    // and m_itemReach.
    std::optional<Ways> item() {
        m_itemCaptures = false;
        m_itemLength = 1;
        m_itemReach = Reach::Counted;
        const char c = m_text[m_at];
        if (c == '\\')
            return escape();
        if (c == '[')
            return characterClass();
        if (c == '(')
            return group();
        skipCharacter();
        return 1;
    }

    // An escape, whole, as PCRE2 reads it.
    std::optional<Ways> escape() {
        ++m_at;
        if (m_at >= m_text.size())
            return std::nullopt;
        const char c = m_text[m_at];
        skipCharacter();
        const auto braced = [&](char open, char close) { return !at(open) || skipPast(close); };
        const auto skipWhile = [&](bool (*is)(char), int most) {
            for (int i = 0; i < most && m_at < m_text.size() && is(m_text[m_at]); ++i)
                ++m_at;
        };
        const auto backreference = [&] {
            m_backreference = true;
            m_itemLength = kMany;
            m_itemReach = Reach::AsItsGroup;
        };
        switch (c) {
        case 'x':  // \x{hhh..} or up to two hex digits
            if (at('{'))
                return skipPast('}') ? std::optional<Ways>(1) : std::nullopt;
            skipWhile(isHex, 2);
            return 1;
        case 'o':
            return at('{') && skipPast('}') ? std::optional<Ways>(1) : std::nullopt;
        case '0':  // \0 and up to two more octal digits
            skipWhile(isOctal, 2);
            return 1;
        case 'c':  // a control character of the next
            if (m_at >= m_text.size())
                return std::nullopt;
            skipCharacter();
            return 1;
        case 'N':  // \N{U+hh..}, or \N before a quantifier in braces
            if (atText("{U+"))
                return skipPast('}') ? std::optional<Ways>(1) : std::nullopt;
            return 1;
        case 'p':
        case 'P':
            if (at('{'))
                return skipPast('}') ? std::optional<Ways>(1) : std::nullopt;
            if (m_at >= m_text.size())
                return std::nullopt;
            skipCharacter();
            return 1;
        case 'g':
            if (at('<') || at('\'')) {  // a call
                const char close = at('<') ? '>' : '\'';
                ++m_at;
                if (!skipPast(close))
                    return std::nullopt;
                m_readsUncounted = true;
                m_itemLength = kMany;
                m_itemReach = Reach::Far;
                return 1;
            }
            if (!braced('{', '}'))
                return std::nullopt;
            if (m_text[m_at - 1] != '}') {  // \g1, \g-1, \g+1
                if (at('+') || at('-'))
                    ++m_at;
                skipWhile(isDigit, int(m_text.size()));
            }
            backreference();
            return 1;
        case 'k': {  // \k<name>, \k'name', \k{name}
            const char close = at('<') ? '>' : at('{') ? '}' : at('\'') ? '\'' : 0;
            if (close == 0)
                return std::nullopt;
            ++m_at;
            if (!skipPast(close))
                return std::nullopt;
            backreference();
            return 1;
        }
        case 'X':  // a grapheme cluster of any length
            m_readsUncounted = true;
            m_itemLength = kMany;
            m_itemReach = Reach::Far;
            return 1;
        case 'R':
            m_itemLength = 2;  // a CR LF
            return 1;
        default:
            break;
        }
        if (c >= '1' && c <= '9')
            return digitsEscape(c);
        return 1;
    }

    // "\1" on: a backreference where the number is below 10, starts with 8
    // or 9, or names a group the pattern has; else up to three octal digits.
    std::optional<Ways> digitsEscape(char first) {
        const qsizetype from = m_at - 1;
        qsizetype end = m_at;
        std::uint64_t number = 0;
        for (qsizetype i = from; i < m_text.size() && isDigit(m_text[i]); ++i) {
            number = std::min<std::uint64_t>(number * 10 + std::uint64_t(m_text[i] - '0'), kMostRepeats);
            end = i + 1;
        }
        if (number < 10 || first == '8' || first == '9' || number <= m_items.captures()) {
            m_at = end;
            m_backreference = true;
            m_itemLength = kMany;
            m_itemReach = Reach::AsItsGroup;
            return 1;
        }
        for (int i = 0; i < 2 && m_at < m_text.size() && isOctal(m_text[m_at]); ++i)
            ++m_at;
        return 1;
    }

    std::optional<Ways> characterClass() {
        ++m_at;
        if (at('^'))
            ++m_at;
        if (at(']'))
            ++m_at;  // a "]" first is a member
        while (m_at < m_text.size()) {
            if (at('\\')) {
                if (atText("\\Q")) {
                    const qsizetype end = m_text.sliced(m_at).indexOf("\\E");
                    if (end < 0)
                        return std::nullopt;
                    m_at += end + 2;
                } else {
                    const bool control = atText("\\c");
                    m_at += 1;
                    if (m_at < m_text.size())
                        skipCharacter();
                    if (control && m_at < m_text.size())
                        skipCharacter();  // "\c]" is no end
                }
            } else if (const qsizetype end = posixClassEnd(); end > 0) {
                m_at = end;
            } else if (at(']')) {
                ++m_at;
                return 1;
            } else {
                ++m_at;
            }
        }
        return std::nullopt;
    }

    // Where a POSIX class such as "[:alpha:]" that starts here ends, as
    // PCRE2 reads one: its terminator and "]" before any "]" or "[" and
    // terminator; 0 where none starts ("[[:x]|a:]" is a class and "|").
    qsizetype posixClassEnd() const {
        if (!(atText("[:") || atText("[.") || atText("[=")))
            return 0;
        const char terminator = m_text[m_at + 1];
        for (qsizetype i = m_at + 2; i + 1 < m_text.size(); ++i) {
            const char c = m_text[i];
            if (c == '\\' && (m_text[i + 1] == ']' || m_text[i + 1] == '\\'))
                ++i;
            else if ((c == '[' && m_text[i + 1] == terminator) || c == ']')
                return 0;
            else if (c == terminator && m_text[i + 1] == ']')
                return i + 2;
        }
        return 0;
    }

    // The body of a group up to its ")", its opening read from `start`
    // (a condition's: `start` unset, its opening already held to PCRE2's).
    std::optional<Ways> body(std::optional<qsizetype> start, bool* branched = nullptr) {
        if (start && !readAsPcre(*start, m_at))
            return std::nullopt;
        bool branches = false;
        const std::optional<Ways> ways = alternatives(/*top=*/false, &branches);
        m_itemLength = m_length;
        m_branched = m_branched || branches;
        m_branchesInAtomic = m_branchesInAtomic || (branches && m_atomicDepth > 0);
        if (branched)
            *branched = branches;
        m_itemReach = Reach::Counted;  // the group's, not its last item's
        if (!ways || !at(')'))
            return std::nullopt;
        m_groupEnd = m_at;
        ++m_at;
        return ways;
    }

    // The body of a capturing group, which a repeat may follow.
    std::optional<Ways> capturingBody(qsizetype start) {
        const std::optional<Ways> ways = body(start);
        m_itemCaptures = true;
        m_longestCapture = std::max(m_longestCapture, m_itemLength);
        return ways;
    }

    // The body of an atomic group: alternatives within it, its own or a
    // nested group's, make the JIT misplace matches unless unoptimised
    // ("(?>a+|)a" found "a" at the second "a" of "aa").
    std::optional<Ways> atomicBody(qsizetype start) {
        m_cutsBacktracking = true;
        ++m_atomicDepth;
        const std::optional<Ways> ways = body(start);
        --m_atomicDepth;
        return ways;
    }

    std::optional<Ways> assertionBody(qsizetype start) {
        ++m_assertionDepth;
        const std::optional<Ways> ways = body(start);
        --m_assertionDepth;
        m_itemLength = 0;
        return ways;
    }

    // A whole item in parentheses that holds no alternatives: a verb, a
    // call, a backreference by name, an option setting, a callout.
    std::optional<Ways> closedItem() {
        if (!skipPast(')'))
            return std::nullopt;
        m_itemLength = 0;
        return 1;
    }

    std::optional<Ways> group() {
        const qsizetype start = m_at;
        ++m_at;  // "("
        if (at('*')) {
            // A lowercase name and a colon is an assertion or an atomic
            // group by name; anything else is a verb, whole to its ")".
            qsizetype i = m_at + 1;
            while (i < m_text.size() && (isLower(m_text[i]) || m_text[i] == '_'))
                ++i;
            if (i > m_at + 1 && i < m_text.size() && m_text[i] == ':') {
                const bool atomic = m_text.sliced(m_at + 1, i - m_at - 1) == "atomic";
                m_at = i + 1;
                return atomic ? atomicBody(start) : assertionBody(start);
            }
            // A verb that cuts backtracking short acts for a lazy repeat
            // before it as an atomic group's end does.
            const bool cuts = atText("*PRUNE") || atText("*SKIP") || atText("*THEN") || atText("*COMMIT");
            m_cutsBacktracking = m_cutsBacktracking || cuts;
            m_backtrackingVerb = m_backtrackingVerb || cuts;
            m_skips = m_skips || atText("*SKIP");
            m_mayBeNoItem = true;  // a setting at the pattern's start
            return closedItem();
        }
        if (!at('?'))
            return capturingBody(start);
        ++m_at;
        if (m_at >= m_text.size())
            return std::nullopt;
        const char c = m_text[m_at];
        if (c == '>') {
            ++m_at;
            return atomicBody(start);
        }
        if (c == ':' || c == '|') {
            ++m_at;
            return body(start);
        }
        if (c == '=' || c == '!' || atText("<=") || atText("<!")) {
            m_at += c == '<' ? 2 : 1;
            return assertionBody(start);
        }
        if (c == '<' || atText("P<")) {
            if (!skipPast('>'))
                return std::nullopt;
            return capturingBody(start);
        }
        if (c == '\'') {
            ++m_at;
            if (!skipPast('\''))
                return std::nullopt;
            return capturingBody(start);
        }
        const bool byName = atText("P=");
        m_backreference = m_backreference || byName;
        const bool call = (c == '+' || c == '-') && m_at + 1 < m_text.size() && isDigit(m_text[m_at + 1]);
        if (c == 'P' || c == '&' || c == 'R' || call || isDigit(c)) {
            const std::optional<Ways> ways = closedItem();
            // A call, and a backreference, match what their group may.
            m_itemLength = kMany;
            m_itemReach = byName ? Reach::AsItsGroup : Reach::Far;
            return ways;
        }
        if (c == 'C') {
            m_mayBeNoItem = true;
            return callout();
        }
        if (c == '(')
            return conditional(start);
        return options(start);
    }

    // "(?C)", "(?Cn)" or "(?C" and a string between delimiters, in which a
    // doubled delimiter stands for itself.
    std::optional<Ways> callout() {
        ++m_at;  // "C"
        if (m_at >= m_text.size())
            return std::nullopt;
        if (at(')') || isDigit(m_text[m_at]))
            return closedItem();
        const char open = m_text[m_at++];
        const char close = open == '{' ? '}' : open;
        for (;;) {
            if (!skipPast(close))
                return std::nullopt;
            if (!at(close))
                break;
            ++m_at;
        }
        if (!at(')'))
            return std::nullopt;
        ++m_at;
        return 1;
    }

    // "(?(condition)yes|no)": the condition a group where it is an
    // assertion, and the branches' ways (a missing "no" branch is empty).
    std::optional<Ways> conditional(qsizetype start) {
        Ways condition = 1;
        if (atText("(?") || atText("(*")) {
            // PCRE2 reads "(?" as the item, the assertion as one of its own.
            if (!readAsPcre(start, m_at))
                return std::nullopt;
            const std::optional<Ways> assertion = group();
            const std::optional<qsizetype> end = std::exchange(m_groupEnd, std::nullopt);
            if (!assertion || !end || !readAsPcre(*end, m_at))
                return std::nullopt;
            condition = *assertion;
        } else if (!skipPast(')') || !readAsPcre(start, m_at)) {
            return std::nullopt;
        }
        bool twoBranches = false;
        const std::optional<Ways> branches = body(std::nullopt, &twoBranches);
        if (!branches)
            return std::nullopt;
        return times(condition, twoBranches ? *branches : plus(*branches, 1));
    }

    // "(?i)", "(?-s)", "(?^)": settings alone, or a group with its own
    // ("(?i:...)"). Extended mode turns blanks and "#" into something this
    // reading does not follow.
    std::optional<Ways> options(qsizetype start) {
        const qsizetype from = m_at;
        while (m_at < m_text.size() && (isLetter(m_text[m_at]) || at('-') || at('^')))
            ++m_at;
        const QByteArrayView letters = m_text.sliced(from, m_at - from);
        if (m_at >= m_text.size() || letters.contains('x'))
            return std::nullopt;
        if (at(')')) {
            ++m_at;
            m_mayBeNoItem = true;  // a setting that changes nothing
            return 1;
        }
        if (!at(':'))
            return std::nullopt;
        ++m_at;
        return body(start);
    }

    // How far an item may read at one step: \X a grapheme cluster of any
    // length, a call whatever its group matches, each without a most; a
    // backreference as much as its group matched.
    enum class Reach { Counted, Far, AsItsGroup };

    QByteArrayView m_text;
    const ItemsRead& m_items;
    qsizetype m_at = 0;
    // Where the items that may read far at one counted step start, and the
    // backreferences, which do where a group may match many characters;
    // where the first alternative of a group of several starts.
    std::vector<Place> m_farReads;
    std::vector<Place> m_backreferences;
    std::vector<Place> m_branchStarts;
    Reach m_itemReach = Reach::Counted;  // of the item just read
    // Where the group just read has its ")", PCRE2's item with its
    // quantifier; unset for an item of another kind.
    std::optional<qsizetype> m_groupEnd;
    // The item just read may be one PCRE2 reads as none (a callout, a
    // setting at the pattern's start).
    bool m_mayBeNoItem = false;
    bool m_farRepeat = false;  // the repeat just read may
    bool m_branched = false;   // a group with more than one alternative has been read
    bool m_repeatsAfterBranching = false;
    bool m_lazy = false;  // a lazy repeat has been read
    // An atomic group, a possessive repeat or a verb that cuts backtracking
    // short has been read.
    bool m_cutsBacktracking = false;
    bool m_backtrackingVerb = false;
    bool m_skips = false;
    bool m_itemCaptures = false;  // the item just read is a capturing group
    bool m_possessiveGroupRepeat = false;
    int m_atomicDepth = 0;     // atomic groups open where the reading is
    int m_assertionDepth = 0;  // assertions open where the reading is
    bool m_readsUncounted = false;
    // The most characters the item just read matches, and the sequence or
    // the alternatives just read; kMany where there is no most.
    Length m_itemLength = 0;
    Length m_length = 0;
    Length m_longestCapture = 0;  // of every capturing group read
    bool m_backreference = false;
    bool m_branchesInAtomic = false;  // a group with more than one alternative within an atomic group
};

}  // namespace

std::optional<PatternWays> waysThrough(QByteArrayView pattern, bool utf) {
    const std::optional<ItemsRead> items = ItemsRead::of(pattern, utf);
    return items ? Reader(pattern, *items).whole() : std::nullopt;
}

std::optional<QByteArray> withCalloutsBeforeFarReads(QByteArrayView pattern, bool utf, QByteArrayView callout,
                                                     QByteArrayView branchCallout) {
    const std::optional<ItemsRead> items = ItemsRead::of(pattern, utf);
    return items ? Reader(pattern, *items).withCallouts(callout, branchCallout) : std::nullopt;
}

}  // namespace text

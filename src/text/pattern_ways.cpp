#include "text/pattern_ways.h"

#include <algorithm>
#include <limits>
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
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isLetter(char c) { return isLower(c) || (c >= 'A' && c <= 'Z'); }

// A reading of the whole pattern; any step it is unsure of gives nothing.
class Reader {
public:
    explicit Reader(QByteArrayView pattern) : m_text(pattern) {}

    std::optional<PatternWays> whole() {
        const std::optional<Ways> ways = alternatives();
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
    // counted step; nothing where the reading is unsure.
    std::optional<QByteArray> withCallouts(QByteArrayView callout) {
        const std::optional<PatternWays> read = whole();
        if (!read)
            return std::nullopt;
        std::vector<qsizetype> before = m_farReads;
        if (m_backreference && m_longestCapture > kFewRepeats)
            before.insert(before.end(), m_backreferences.begin(), m_backreferences.end());
        std::sort(before.begin(), before.end());
        QByteArray out;
        out.reserve(m_text.size() + qsizetype(before.size()) * callout.size());
        qsizetype copied = 0;
        for (const qsizetype at : before) {
            out += m_text.sliced(copied, at - copied);
            out += callout;
            copied = at;
        }
        out += m_text.sliced(copied);
        return out;
    }

private:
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

    // Alternatives up to a ")" that closes them, or the end; `branches`
    // says whether there was more than one.
    // Sets m_length to the most characters any of them matches.
    std::optional<Ways> alternatives(bool* branches = nullptr) {
        Ways sum = 0;
        Length longest = 0;
        for (;;) {
            const std::optional<Ways> ways = sequence();
            if (!ways)
                return std::nullopt;
            sum = plus(sum, *ways);
            longest = std::max(longest, m_length);
            if (!at('|')) {
                m_length = longest;
                return sum;
            }
            ++m_at;
            if (branches)
                *branches = true;
        }
    }

    // Sets m_length to the most characters it matches.
    std::optional<Ways> sequence() {
        Ways product = 1;
        Length length = 0;
        while (m_at < m_text.size() && !at('|') && !at(')')) {
            const qsizetype start = m_at;
            std::optional<Ways> ways = item();
            if (!ways)
                return std::nullopt;
            Length itemLength = m_itemLength;
            m_farRepeat = false;
            while (const std::optional<Ways> repeated = repeat(*ways, &itemLength)) {
                ways = repeated;
                m_repeatsAfterBranching = m_repeatsAfterBranching || m_branched;
            }
            const Reach reach = reachOf(m_text.sliced(start));
            if (m_farRepeat || reach == Reach::Far)
                m_farReads.push_back(start);
            else if (reach == Reach::AsItsGroup)
                m_backreferences.push_back(start);
            product = times(product, *ways);
            length = plus(length, itemLength);
        }
        m_length = length;
        return product;
    }

    // A quantifier after an item of `ways`, and the ways the repeated item
    // has; nothing (and nothing read) where none follows. `length`, the
    // most characters the item matches, becomes the repeated item's.
    std::optional<Ways> repeat(Ways ways, Length* length) {
        if (m_at >= m_text.size())
            return std::nullopt;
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
        if (repeated && ((unbounded && (at('+') || m_atomicDepth > 0 || m_assertionDepth > 0)) || most > kFewRepeats)) {
            m_readsUncounted = true;
            m_farRepeat = true;
        }
        if (repeated)
            *length = times(*length, unbounded ? kMany : most);
        if (repeated && at('+')) {
            m_cutsBacktracking = true;  // possessive
            m_possessiveGroupRepeat = m_possessiveGroupRepeat || m_itemCaptures;
            ++m_at;
        } else if (repeated && at('?')) {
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

    // Sets m_itemLength to the most characters the item matches (or more).
    std::optional<Ways> item() {
        m_itemCaptures = false;
        m_itemLength = 1;
        const char c = m_text[m_at];
        if (c == '\\')
            return escape();
        if (c == '[')
            return characterClass();
        if (c == '(')
            return group();
        ++m_at;
        return 1;
    }

    std::optional<Ways> escape() {
        ++m_at;
        if (m_at >= m_text.size())
            return std::nullopt;
        const char c = m_text[m_at++];
        // A call, and a grapheme cluster of any length; a backreference
        // reads as much as its group matched.
        const bool call = c == 'g' && (at('<') || at('\''));
        if (call || c == 'X')
            m_readsUncounted = true;
        if ((c >= '1' && c <= '9') || c == 'g' || c == 'k') {
            m_backreference = m_backreference || !call;
            m_itemLength = kMany;
        } else if (c == 'X') {
            m_itemLength = kMany;
        } else if (c == 'R') {
            m_itemLength = 2;  // a CR LF
        }
        if (c == 'Q') {  // quoted up to \E, or to the end
            const qsizetype end = m_text.sliced(m_at).indexOf("\\E");
            m_itemLength = Length(end < 0 ? m_text.size() - m_at : end);
            m_at = end < 0 ? m_text.size() : m_at + end + 2;
        } else if (c == 'c') {
            ++m_at;
        } else if (at('{') && QByteArrayView("xopPNgk").contains(c)) {
            if (!skipPast('}'))
                return std::nullopt;
        } else if (at('<') && (c == 'g' || c == 'k')) {
            if (!skipPast('>'))
                return std::nullopt;
        } else if (at('\'') && (c == 'g' || c == 'k')) {
            ++m_at;
            if (!skipPast('\''))
                return std::nullopt;
        }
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
                    m_at += 2;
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

    // The body of a group up to its ")".
    std::optional<Ways> body(bool* branched = nullptr) {
        bool branches = false;
        const std::optional<Ways> ways = alternatives(&branches);
        m_itemLength = m_length;
        m_branched = m_branched || branches;
        m_branchesInAtomic = m_branchesInAtomic || (branches && m_atomicDepth > 0);
        if (branched)
            *branched = branches;
        if (!ways || !at(')'))
            return std::nullopt;
        ++m_at;
        return ways;
    }

    // The body of a capturing group, which a repeat may follow.
    std::optional<Ways> capturingBody() {
        const std::optional<Ways> ways = body();
        m_itemCaptures = true;
        m_longestCapture = std::max(m_longestCapture, m_itemLength);
        return ways;
    }

    // The body of an atomic group: alternatives within it, its own or a
    // nested group's, make the JIT misplace matches unless unoptimised
    // ("(?>a+|)a" found "a" at the second "a" of "aa").
    std::optional<Ways> atomicBody() {
        m_cutsBacktracking = true;
        ++m_atomicDepth;
        const std::optional<Ways> ways = body();
        --m_atomicDepth;
        return ways;
    }

    std::optional<Ways> assertionBody() {
        ++m_assertionDepth;
        const std::optional<Ways> ways = body();
        --m_assertionDepth;
        m_itemLength = 0;
        return ways;
    }

    // A whole item in parentheses that holds no alternatives: a comment, a
    // verb, a call, a backreference by name, an option setting, a callout.
    std::optional<Ways> closedItem() {
        if (!skipPast(')'))
            return std::nullopt;
        m_itemLength = 0;
        return 1;
    }

    std::optional<Ways> group() {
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
                return atomic ? atomicBody() : assertionBody();
            }
            // A verb that cuts backtracking short acts for a lazy repeat
            // before it as an atomic group's end does.
            const bool cuts = atText("*PRUNE") || atText("*SKIP") || atText("*THEN") || atText("*COMMIT");
            m_cutsBacktracking = m_cutsBacktracking || cuts;
            m_backtrackingVerb = m_backtrackingVerb || cuts;
            m_skips = m_skips || atText("*SKIP");
            return closedItem();
        }
        if (!at('?'))
            return capturingBody();
        ++m_at;
        if (m_at >= m_text.size())
            return std::nullopt;
        const char c = m_text[m_at];
        if (c == '>') {
            ++m_at;
            return atomicBody();
        }
        if (c == ':' || c == '|') {
            ++m_at;
            return body();
        }
        if (c == '=' || c == '!' || atText("<=") || atText("<!")) {
            m_at += c == '<' ? 2 : 1;
            return assertionBody();
        }
        if (c == '<' || atText("P<")) {
            if (!skipPast('>'))
                return std::nullopt;
            return capturingBody();
        }
        if (c == '\'') {
            ++m_at;
            if (!skipPast('\''))
                return std::nullopt;
            return capturingBody();
        }
        m_backreference = m_backreference || atText("P=");  // by name
        const bool call = (c == '+' || c == '-') && m_at + 1 < m_text.size() && isDigit(m_text[m_at + 1]);
        if (c == '#' || c == 'P' || c == '&' || c == 'R' || call || isDigit(c)) {
            const std::optional<Ways> ways = closedItem();
            // A call, and a backreference, match what their group may.
            if (c != '#')
                m_itemLength = kMany;
            return ways;
        }
        if (c == 'C')
            return callout();
        if (c == '(')
            return conditional();
        return options();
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
    std::optional<Ways> conditional() {
        Ways condition = 1;
        if (atText("(?") || atText("(*")) {
            const std::optional<Ways> assertion = group();
            if (!assertion)
                return std::nullopt;
            condition = *assertion;
        } else if (!skipPast(')')) {
            return std::nullopt;
        }
        bool twoBranches = false;
        const std::optional<Ways> branches = body(&twoBranches);
        if (!branches)
            return std::nullopt;
        return times(condition, twoBranches ? *branches : plus(*branches, 1));
    }

    // "(?i)", "(?-s)", "(?^)": settings alone, or a group with its own
    // ("(?i:...)"). Extended mode turns blanks and "#" into something this
    // reading does not follow.
    std::optional<Ways> options() {
        const qsizetype from = m_at;
        while (m_at < m_text.size() && (isLetter(m_text[m_at]) || at('-') || at('^')))
            ++m_at;
        const QByteArrayView letters = m_text.sliced(from, m_at - from);
        if (m_at >= m_text.size() || letters.contains('x'))
            return std::nullopt;
        if (at(')')) {
            ++m_at;
            return 1;
        }
        if (!at(':'))
            return std::nullopt;
        ++m_at;
        return body();
    }

    // How far an item (the text from its start on) may read at one step:
    // \X a grapheme cluster of any length, a call whatever its group
    // matches, each without a most; a backreference as much as its group
    // matched.
    enum class Reach { Counted, Far, AsItsGroup };
    static Reach reachOf(QByteArrayView item) {
        if (item.startsWith("\\X") || item.startsWith("\\g<") || item.startsWith("\\g'"))
            return Reach::Far;
        const QByteArrayView group = item.startsWith("(?") ? item.sliced(2) : QByteArrayView();
        const bool signedNumber = group.size() > 1 && (group[0] == '+' || group[0] == '-') && isDigit(group[1]);
        if (!group.isEmpty() &&
            (group[0] == 'R' || group[0] == '&' || isDigit(group[0]) || signedNumber || group.startsWith("P>")))
            return Reach::Far;  // a call
        if (item.startsWith("(?P=") || item.startsWith("\\g") || item.startsWith("\\k") ||
            (item.startsWith('\\') && item.size() > 1 && item[1] >= '1' && item[1] <= '9'))
            return Reach::AsItsGroup;
        return Reach::Counted;
    }

    QByteArrayView m_text;
    qsizetype m_at = 0;
    // Where the items that may read far at one counted step start, and the
    // backreferences, which do where a group may match many characters.
    std::vector<qsizetype> m_farReads;
    std::vector<qsizetype> m_backreferences;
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

std::optional<PatternWays> waysThrough(QByteArrayView pattern) { return Reader(pattern).whole(); }

std::optional<QByteArray> withCalloutsBeforeFarReads(QByteArrayView pattern, QByteArrayView callout) {
    return Reader(pattern).withCallouts(callout);
}

}  // namespace text

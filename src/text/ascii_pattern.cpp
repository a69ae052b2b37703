#include "text/ascii_pattern.h"

#include <cstring>

namespace text {
namespace {

bool isAsciiAlphanumeric(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// After a backslash, outside and inside a class: the escapes that stand for
// ASCII alone in both readings. A backslash before any other ASCII that is
// not a letter or digit quotes it.
constexpr QByteArrayView kEscapesOutside = "dswbBAzZ";
constexpr QByteArrayView kEscapesInside = "dsw";

// Whether `bytes` hold `sequence`: memchr for its first byte, which runs
// several times as fast as memmem on a short sequence.
bool holds(QByteArrayView bytes, QByteArrayView sequence) {
    const char* at = bytes.data();
    const char* const end = bytes.data() + bytes.size();
    while (end - at >= sequence.size()) {
        at = static_cast<const char*>(std::memchr(at, sequence[0], size_t(end - at - sequence.size() + 1)));
        if (!at)
            return false;
        if (std::memcmp(at + 1, sequence.data() + 1, size_t(sequence.size() - 1)) == 0)
            return true;
        ++at;
    }
    return false;
}

}  // namespace

bool matchesAsciiAlone(QByteArrayView pattern) {
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
        if (c == '\\') {
            if (++i == pattern.size())
                return false;
            const char escaped = pattern[i];
            if (static_cast<unsigned char>(escaped) >= 0x80)
                return false;
            if (isAsciiAlphanumeric(escaped) && !(inClass ? kEscapesInside : kEscapesOutside).contains(escaped))
                return false;  // \x, \p, \Q, \D, \h, \R, \X, references and the rest
            continue;
        }
        if (inClass) {
            if (c == '[')
                return false;  // [:alpha:] and its kind
            inClass = c != ']';
            continue;
        }
        switch (c) {
        case '.':
            return false;  // one byte is not one character
        case '[':
            // A negated class matches any other character; "]" first is a
            // member, which this reading would take for the class's end.
            if (i + 1 < pattern.size() && (pattern[i + 1] == '^' || pattern[i + 1] == ']'))
                return false;
            inClass = true;
            break;
        case '(':
            // Only plain and non-capturing groups: no options, assertions,
            // names, callouts or verbs.
            if (i + 1 < pattern.size() && (pattern[i + 1] == '?' || pattern[i + 1] == '*')) {
                if (pattern.sliced(i).first(std::min<qsizetype>(3, pattern.size() - i)) != "(?:")
                    return false;
                i += 2;
            }
            break;
        default:
            break;
        }
    }
    return !inClass;
}

bool holdsCaselessAsciiPartner(QByteArrayView utf8) { return holds(utf8, "\xC5\xBF") || holds(utf8, "\xE2\x84\xAA"); }

}  // namespace text

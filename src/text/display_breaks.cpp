#include "text/display_breaks.h"

#include <QChar>

#include <algorithm>
#include <cstring>

namespace text {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The code point of the UTF-8 sequence starting at s[i], or -1 where none
// starts there.
std::int32_t codePointAt(QByteArrayView s, std::int64_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80)
        return lead;
    int length = 0;
    std::int32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return -1;
    }
    if (i + length > s.size())
        return -1;
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80)
            return -1;
        cp = (cp << 6) | (next & 0x3F);
    }
    return cp;
}

constexpr std::int32_t kZeroWidthJoiner = 0x200D;

// Whether a row may end before s[i] inside a word: s[i] starts a character
// that does not belong to the one before it (a combining mark, a variation
// selector, a skin tone or what a joiner joins).
bool hardBoundary(QByteArrayView s, std::int64_t i) {
    const std::int32_t cp = codePointAt(s, i);
    if (cp < 0 || QChar::isMark(char32_t(cp)) || cp == kZeroWidthJoiner || (cp >= 0x1F3FB && cp <= 0x1F3FF))
        return false;
    return !(i >= 3 && codePointAt(s, i - 3) == kZeroWidthJoiner);
}

// Where the display line starting at lineStart breaks before the line's
// end, or -1 where it cannot.
std::int64_t breakIn(QByteArrayView s, std::int64_t lineStart, std::int64_t end, const BreakRule& rule) {
    // A line shown before s[0] (text being appended) may have used up the
    // target already: the blanks are still looked for as far.
    const std::int64_t from = std::max<std::int64_t>(lineStart + rule.target, 1);
    const std::int64_t hardAt = std::max(lineStart + rule.hard, from + rule.hard - rule.target);
    for (std::int64_t i = from, soft = std::min(hardAt, end); i < soft; ++i) {
        if (isBlank(s[i - 1]) && !isBlank(s[i]))
            return i;
    }
    // A word longer than a display line: Scintilla would wrap it anywhere,
    // best between characters that stand apart, else between any two.
    constexpr std::int64_t kLookFurther = 64;
    for (std::int64_t i = hardAt, last = std::min(end, hardAt + kLookFurther); i < last; ++i) {
        if (hardBoundary(s, i))
            return i;
    }
    constexpr std::int64_t kLookFurthest = 4096;
    for (std::int64_t i = hardAt, last = std::min(end, hardAt + kLookFurthest); i < last; ++i) {
        if (codePointAt(s, i) >= 0)
            return i;
    }
    return -1;
}

}  // namespace

std::vector<std::int64_t> placeBreaks(QByteArrayView shown, const BreakRule& rule, std::int64_t column) {
    std::vector<std::int64_t> at;
    const char* s = shown.data();
    const std::int64_t n = shown.size();
    // The next line feed and carriage return, found once each and reused
    // until passed: a text of one kind of line end never looks for the other
    // more than once.
    std::int64_t nextLf = -1;
    std::int64_t nextCr = -1;
    const auto next = [&](char c, std::int64_t& found, std::int64_t from) {
        if (found < from) {
            const void* hit = std::memchr(s + from, c, std::size_t(n - from));
            found = hit ? static_cast<const char*>(hit) - s : n;
        }
        return found;
    };
    std::int64_t lineStart = -column;
    for (std::int64_t pos = 0; pos <= n;) {
        const std::int64_t end = pos < n ? std::min(next('\n', nextLf, pos), next('\r', nextCr, pos)) : n;
        if (end - lineStart > rule.limit) {
            // Pieces of about `target` bytes; a short last piece is left on
            // the one before it.
            while (end - lineStart > rule.hard) {
                const std::int64_t b = breakIn(shown, lineStart, end, rule);
                if (b < 0 || end - b < rule.target / 4)
                    break;
                at.push_back(b);
                lineStart = b;
            }
        }
        pos = end + 1;
        lineStart = pos;
    }
    return at;
}

BrokenText withBreaks(const DisplayText& text, const std::vector<std::int64_t>& at) {
    BrokenText out;
    out.utf8.reserve(text.utf8.size() + qsizetype(at.size()));
    out.breaks.reserve(at.size());
    std::int64_t from = 0;
    for (std::size_t k = 0; k < at.size(); ++k) {
        out.utf8.append(text.utf8.constData() + from, at[k] - from);
        out.map.append(text.map, from, at[k]);
        out.breaks.push_back(at[k] + std::int64_t(k));
        out.utf8.append('\n');
        out.map.append(1, 0);
        from = at[k];
    }
    out.utf8.append(text.utf8.constData() + from, text.utf8.size() - from);
    out.map.append(text.map, from, text.utf8.size());
    return out;
}

bool DisplayBreaks::contains(std::int64_t shown) const { return std::binary_search(m_at.begin(), m_at.end(), shown); }

std::int64_t DisplayBreaks::countBefore(std::int64_t shown) const {
    return std::lower_bound(m_at.begin(), m_at.end(), shown) - m_at.begin();
}

std::vector<std::int64_t> DisplayBreaks::within(std::int64_t from, std::int64_t to) const {
    std::vector<std::int64_t> inside(std::lower_bound(m_at.begin(), m_at.end(), from),
                                     std::lower_bound(m_at.begin(), m_at.end(), to));
    for (std::int64_t& b : inside)
        b -= from;
    return inside;
}

void DisplayBreaks::insert(std::int64_t shown, std::int64_t length, const std::vector<std::int64_t>& pieceBreaks) {
    auto at = std::lower_bound(m_at.begin(), m_at.end(), shown);
    for (auto b = at; b != m_at.end(); ++b)
        *b += length;
    at = m_at.insert(at, pieceBreaks.begin(), pieceBreaks.end());
    for (std::size_t k = 0; k < pieceBreaks.size(); ++k)
        at[std::ptrdiff_t(k)] += shown;
}

std::vector<std::int64_t> DisplayBreaks::remove(std::int64_t shown, std::int64_t length) {
    const auto first = std::lower_bound(m_at.begin(), m_at.end(), shown);
    const auto last = std::lower_bound(first, m_at.end(), shown + length);
    std::vector<std::int64_t> removed(first, last);
    for (std::int64_t& b : removed)
        b -= shown;
    for (auto b = m_at.erase(first, last); b != m_at.end(); ++b)
        *b -= length;
    return removed;
}

QByteArray withoutBreaks(QByteArrayView shown, std::int64_t from, const DisplayBreaks& breaks) {
    const std::vector<std::int64_t> inside = breaks.within(from, from + shown.size());
    QByteArray out;
    out.reserve(shown.size() - qsizetype(inside.size()));
    std::int64_t at = 0;
    for (const std::int64_t b : inside) {
        out.append(shown.data() + at, b - at);
        at = b + 1;
    }
    out.append(shown.data() + at, shown.size() - at);
    return out;
}

}  // namespace text

/*
 * Turns the replacement text into a list of pieces, literal bytes or a group number, in one pass
 * from front to back. Literal bytes gather in a shared buffer, which becomes a piece when a group
 * reference or the end of the text is reached, so pieces keep the order of the text. The helpers
 * take an index and return the one to read on from. Once built, the pieces are only read, by
 * appendTo() for each match.
 */
#include "text/regex_replacement.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <QString>

#include <algorithm>
#include <utility>

namespace text {
namespace {

// The header spells the value out, so its users need not include pcre2.h; this keeps the two
// equal.
static_assert(RegexReplacement::kUnset == PCRE2_UNSET);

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

RegexReplacement::RegexReplacement(QByteArrayView text, bool utf8) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const char c = text[i];
        if (c == '$' && i + 1 < n && isDigit(text[i + 1])) {
            i = group(text, i + 1);
        } else if (c == '$' && i + 2 < n && text[i + 1] == '{' && isDigit(text[i + 2])) {
            // Looks ahead for the closing brace before anything is stored: in "${1x" only the "$"
            // becomes literal here, and "{1x" is read as plain text.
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

void RegexReplacement::flush() {
    if (!m_literal.isEmpty())
        m_pieces.push_back({std::exchange(m_literal, {}), -1});
}

qsizetype RegexReplacement::group(QByteArrayView text, qsizetype i) {
    int number = 0;
    // Takes every digit, so "$12" is group 12, while "${1}2" is group 1 and then "2". The cap
    // keeps a long number from overflowing int; it lies above PCRE2's highest group number, so
    // appendTo() gives nothing for it.
    for (; i < text.size() && isDigit(text[i]); ++i)
        number = std::min(number * 10 + (text[i] - '0'), 1 << 16);
    flush();
    m_pieces.push_back({{}, number});
    return i;
}

qsizetype RegexReplacement::escape(QByteArrayView text, qsizetype i, bool utf8) {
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

qsizetype RegexReplacement::hexEscape(QByteArrayView text, qsizetype i, bool utf8) {
    char32_t value = 0;
    qsizetype end = i;
    if (i < text.size() && text[i] == '{') {
        qsizetype j = i + 1;
        // At most eight digits, which just fill 32 bits; a ninth is found where "}" must be, and
        // the escape is refused.
        for (; j < text.size() && hexValue(text[j]) >= 0 && j - i <= 8; ++j)
            value = value * 16 + char32_t(hexValue(text[j]));
        if (j == i + 1 || j >= text.size() || text[j] != '}')
            return 0;
        end = j + 1;
    } else {
        // One or two digits: "\x414" gives "A" and then a plain "4".
        for (; end < text.size() && end < i + 2 && hexValue(text[end]) >= 0; ++end)
            value = value * 16 + char32_t(hexValue(text[end]));
        if (end == i)
            return 0;
    }
    // The buffer is touched only after the value passes, so a refused escape leaves nothing behind
    // and escape() can keep its backslash.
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

}  // namespace text

#include "text/delete_tags.h"

#include "text/character_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace text {
namespace {

using Pass = void (*)(QByteArray&, EditLog*);

// Rewrites a text in place, left to right: every replacement is no longer
// than what it replaces, so the bytes written never overtake the bytes still
// to be read. A shared text is detached at its first change only, so an
// unchanged text stays shared. With a log, every replacement is logged too.
class Compactor {
public:
    Compactor(QByteArray& text, EditLog* log) : m_text(text), m_log(log) {}
    ~Compactor() {
        if (!m_data)
            return;
        const qsizetype rest = m_text.size() - m_read;
        std::memmove(m_data + m_write, m_data + m_read, size_t(rest));
        m_text.truncate(m_write + rest);
    }

    // Replaces text[start, end) by `with`; start lies at or after the last end.
    void replace(qsizetype start, qsizetype end, QByteArrayView with) {
        if (m_log)
            m_log->replace(start, end, with);
        if (!m_data) {
            m_data = m_text.data();
            m_write = m_read = start;
        }
        std::memmove(m_data + m_write, m_data + m_read, size_t(start - m_read));
        m_write += start - m_read;
        if (!with.isEmpty())  // an empty view may carry no data pointer at all
            std::memcpy(m_data + m_write, with.data(), size_t(with.size()));
        m_write += with.size();
        m_read = end;
    }

private:
    QByteArray& m_text;
    EditLog* m_log;
    char* m_data = nullptr;
    qsizetype m_write = 0;
    qsizetype m_read = 0;
};

// The next place of one byte at or after a position, found with one memchr
// per occurrence however often it is asked; text.size() when there is none.
class ByteFinder {
public:
    ByteFinder(const QByteArray& text, char byte) : m_text(text), m_byte(byte) {}

    qsizetype from(qsizetype at) {
        if (m_next < at) {
            const void* hit =
                at < m_text.size() ? std::memchr(m_text.constData() + at, m_byte, size_t(m_text.size() - at)) : nullptr;
            m_next = hit ? static_cast<const char*>(hit) - m_text.constData() : m_text.size();
        }
        return m_next;
    }

private:
    const QByteArray& m_text;
    char m_byte;
    qsizetype m_next = -1;
};

// Where "^" holds after a position: after the next CR or LF.
class LineStarts {
public:
    explicit LineStarts(const QByteArray& text) : m_cr(text, '\r'), m_lf(text, '\n') {}
    qsizetype after(qsizetype at) { return std::min(m_cr.from(at), m_lf.from(at)) + 1; }

private:
    ByteFinder m_cr, m_lf;
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; }

// The bytes at text[at...] spell word (lower case) in any letter case.
bool startsWithWord(QByteArrayView text, qsizetype at, QByteArrayView word) {
    if (at + word.size() > text.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i)
        if (lower(text[at + i]) != word[i])
            return false;
    return true;
}

qsizetype findByte(QByteArrayView text, qsizetype from, char byte) {
    if (from >= text.size())
        return -1;
    const void* hit = std::memchr(text.data() + from, byte, size_t(text.size() - from));
    return hit ? static_cast<const char*>(hit) - text.data() : -1;
}

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Every occurrence of one byte replaced by `with` (at most one byte).
void replaceByte(QByteArray& io, char byte, QByteArrayView with, EditLog* log) {
    const QByteArray& text = io;
    Compactor out(io, log);
    for (qsizetype at = findByte(text, 0, byte); at >= 0; at = findByte(text, at + 1, byte))
        out.replace(at, at + 1, with);
}

void removeTabs(QByteArray& io, EditLog* log) { replaceByte(io, '\t', {}, log); }

void tabsToLineBreaks(QByteArray& io, EditLog* log) { replaceByte(io, '\t', "\r", log); }

void markBlankLinesAndBreaks(QByteArray& io, EditLog* log) {
    const QByteArray& text = io;
    Compactor out(io, log);
    ByteFinder cr(text, '\r'), lf(text, '\n'), lt(text, '<');
    for (qsizetype at = 0; at < text.size();) {
        at = std::min({cr.from(at), lf.from(at), lt.from(at)});
        if (at == text.size())
            break;
        const char c = text[at];
        qsizetype length = 0;
        if (isLineEnd(c) && at + 1 < text.size() && text[at + 1] == c)
            length = 2;
        else if (c == '<' && startsWithWord(text, at, "<br>"))
            length = 4;
        if (length)
            out.replace(at, at + length, "\t");
        at += std::max<qsizetype>(length, 1);
    }
}

void removeLineBreaks(QByteArray& io, EditLog* log) {
    const QByteArray& text = io;
    Compactor out(io, log);
    ByteFinder cr(text, '\r'), lf(text, '\n');
    for (qsizetype at = std::min(cr.from(0), lf.from(0)); at < text.size();
         at = std::min(cr.from(at + 1), lf.from(at + 1)))
        out.replace(at, at + 1, {});
}

void removeScripts(QByteArray& io, EditLog* log) {
    constexpr QByteArrayView open = "<script", close = "</script>";
    const QByteArray& text = io;
    Compactor out(io, log);
    // Both look-aheads only move forward, so each is one scan of the text.
    qsizetype closeAt = -2;  // -2: not searched yet, -1: none
    ByteFinder cr(text, '\r'), lf(text, '\n');
    for (qsizetype at = findByte(text, 0, '<'); at >= 0;) {
        if (!startsWithWord(text, at, open)) {
            at = findByte(text, at + 1, '<');
            continue;
        }
        const qsizetype bodyAt = at + open.size();
        if (closeAt != -1 && closeAt < bodyAt) {
            closeAt = bodyAt;
            while ((closeAt = findByte(text, closeAt, '<')) >= 0 && !startsWithWord(text, closeAt, close))
                ++closeAt;
        }
        if (closeAt < 0)
            break;  // no closing tag anywhere after
        if (std::min(cr.from(bodyAt), lf.from(bodyAt)) < closeAt) {
            at = findByte(text, at + 1, '<');  // "." stops at a line end
            continue;
        }
        const qsizetype end = closeAt + close.size();
        out.replace(at, end, {});
        at = findByte(text, end, '<');
    }
}

void markCellAndBlockEnds(QByteArray& io, EditLog* log) {
    static constexpr QByteArrayView kEnds[] = {"</th>", "</td>", "</p>",  "</h1>", "</h2>",
                                               "</h3>", "</h4>", "</h5>", "</h6>"};
    const QByteArray& text = io;
    Compactor out(io, log);
    for (qsizetype at = findByte(text, 0, '<'); at >= 0;) {
        qsizetype length = 0;
        if (at + 1 < text.size() && text[at + 1] == '/')
            for (QByteArrayView end : kEnds)
                if (startsWithWord(text, at, end)) {
                    length = end.size();
                    break;
                }
        if (length)
            out.replace(at, at + length, "\t");
        at = findByte(text, at + std::max<qsizetype>(length, 1), '<');
    }
}

void removeTags(QByteArray& io, EditLog* log) {
    const QByteArray& text = io;
    Compactor out(io, log);
    for (qsizetype at = findByte(text, 0, '<'); at >= 0;) {
        const qsizetype close = findByte(text, at + 1, '>');
        if (close < 0)
            break;  // no ">" after this "<", so none after any later one
        out.replace(at, close + 1, {});
        at = findByte(text, close + 1, '<');
    }
}

void removeCharacterReferences(QByteArray& io, EditLog* log) {
    static constexpr QByteArrayView kNamed[] = {"&apos;", "&quot;", "&copy;", "&nbsp;", "&lt;", "&gt;", "&amp;"};
    const QByteArray& text = io;
    Compactor out(io, log);
    for (qsizetype at = findByte(text, 0, '&'); at >= 0;) {
        qsizetype end = at;
        if (at + 1 < text.size() && text[at + 1] == '#') {
            qsizetype digits = at + 2;
            while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
                ++digits;
            if (digits > at + 2 && digits < text.size() && text[digits] == ';')
                end = digits + 1;
        }
        for (QByteArrayView name : kNamed)
            if (end == at && startsWithWord(text, at, name))
                end = at + name.size();
        if (end > at)
            out.replace(at, end, {});
        at = findByte(text, std::max(end, at + 1), '&');
    }
}

// The end of a line of two or more blanks that starts at `at` and ends with
// a CR (the index of that CR), or -1.
qsizetype blankLineEnd(const QByteArray& text, qsizetype at) {
    qsizetype i = at;
    while (i < text.size() && text[i] == ' ')
        ++i;
    return i - at >= 2 && i < text.size() && text[i] == '\r' ? i : -1;
}

void joinBlankLinePairs(QByteArray& io, EditLog* log) {
    const QByteArray& text = io;
    Compactor out(io, log);
    LineStarts lines(text);
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype first = blankLineEnd(text, at);
        const qsizetype second = first >= 0 ? blankLineEnd(text, first + 1) : -1;
        if (second >= 0) {
            out.replace(at, second + 1, "\r");
            at = second + 1;
        } else {
            at = lines.after(at);
        }
    }
}

void halveLineBreakRuns(QByteArray& io, EditLog* log) {
    const QByteArray& text = io;
    Compactor out(io, log);
    for (qsizetype at = findByte(text, 0, '\r'); at >= 0;) {
        if (at + 1 < text.size() && text[at + 1] == '\r') {
            out.replace(at, at + 2, "\r");
            at = findByte(text, at + 2, '\r');
        } else {
            at = findByte(text, at + 1, '\r');
        }
    }
}

void shortenLeadingBlanks(QByteArray& io, EditLog* log) {
    const QByteArray& text = io;
    Compactor out(io, log);
    LineStarts lines(text);
    for (qsizetype at = 0; at < text.size(); at = lines.after(at)) {
        qsizetype end = at;
        while (end < text.size() && text[end] == ' ')
            ++end;
        if (end - at > 2)
            out.replace(at, end, "  ");
        at = end;
    }
}

constexpr std::array<Pass, kDeleteTagsPasses> kPasses = {
    removeTabs,           markBlankLinesAndBreaks,   removeLineBreaks, removeScripts,      markCellAndBlockEnds,
    removeTags,           removeCharacterReferences, tabsToLineBreaks, joinBlankLinePairs, halveLineBreakRuns,
    shortenLeadingBlanks,
};

}  // namespace

void deleteTagsPass(int pass, QByteArray& text, EditLog* log) { kPasses.at(size_t(pass - 1))(text, log); }

}  // namespace text

text::TextResult Module1::deltg_cmd(QByteArray text, const text::EncodingRow& encoding) {
    const QString box = QStringLiteral("Err. mainwindow (delete_tags).");
    try {
        if (text::isAsciiTransparent(encoding)) {
            for (int pass = 1; pass <= text::kDeleteTagsPasses; ++pass)
                text::deleteTagsPass(pass, text);
            return {std::move(text), {}, {}};
        }
        text::CharacterText characters(std::move(text), encoding);
        for (int pass = 1; pass <= text::kDeleteTagsPasses; ++pass)
            characters.edit([pass](QByteArray utf8, text::EditLog& log) {
                text::deleteTagsPass(pass, utf8, &log);
                return utf8;
            });
        return {std::move(characters).takeBytes(), {}, {}};
    } catch (const std::bad_alloc&) {
        return {std::nullopt, box, QStringLiteral("not enough memory")};
    } catch (const std::exception& e) {  // a converter missing or refusing
        return {std::nullopt, box, QString::fromLocal8Bit(e.what())};
    }
}

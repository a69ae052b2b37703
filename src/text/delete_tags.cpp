#include "text/delete_tags.h"

#include "base/parallel.h"
#include "text/character_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

namespace text {
namespace {

// Rewrites a text in place, left to right: every replacement is no longer
// than what it replaces, so the bytes written never overtake the bytes still
// to be read. With a log, every replacement is logged too.
class Compactor {
public:
    // Over a QByteArray, detached at its first change only, so that an
    // unchanged text stays shared.
    Compactor(QByteArray& text, EditLog* log) : m_array(&text), m_text(text), m_log(log) {}
    // Over bytes of its own, a share of a larger text: `size` is their size,
    // and is set to the new one at the end.
    Compactor(char* data, qsizetype& size) : m_size(&size), m_text(data, size), m_data(data) {}
    Compactor(const Compactor&) = delete;
    Compactor& operator=(const Compactor&) = delete;

    ~Compactor() {
        if (!m_changed)
            return;
        const qsizetype rest = m_text.size() - m_read;
        std::memmove(m_data + m_write, m_data + m_read, size_t(rest));
        if (m_array)
            m_array->truncate(m_write + rest);
        else
            *m_size = m_write + rest;
    }

    // The text as it was when the pass began, read while it is rewritten.
    QByteArrayView text() const { return m_text; }

    // Replaces text[start, end) by `with`; start lies at or after the last end.
    void replace(qsizetype start, qsizetype end, QByteArrayView with) {
        if (m_log)
            m_log->replace(start, end, with);
        if (!m_changed)
            begin(start);
        std::memmove(m_data + m_write, m_data + m_read, size_t(start - m_read));
        m_write += start - m_read;
        if (!with.isEmpty())  // an empty view may carry no data pointer at all
            std::memcpy(m_data + m_write, with.data(), size_t(with.size()));
        m_write += with.size();
        m_read = end;
    }

private:
    void begin(qsizetype at) {
        if (m_array) {
            // A shared text is copied here; the pass goes on reading the
            // bytes it began with, so they are held until it ends, should
            // their other holder let go of them meanwhile.
            if (!m_array->isDetached())
                m_shared = *m_array;
            m_data = m_array->data();
        }
        m_write = m_read = at;
        m_changed = true;
    }

    QByteArray* m_array = nullptr;
    qsizetype* m_size = nullptr;
    QByteArray m_shared;
    QByteArrayView m_text;
    EditLog* m_log = nullptr;
    char* m_data = nullptr;
    qsizetype m_write = 0;
    qsizetype m_read = 0;
    bool m_changed = false;
};

using Pass = void (*)(Compactor&);

// The next place of one byte at or after a position, found with one memchr
// per occurrence however often it is asked; text.size() when there is none.
class ByteFinder {
public:
    ByteFinder(QByteArrayView text, char byte) : m_text(text), m_byte(byte) {}

    qsizetype from(qsizetype at) {
        if (m_next < at) {
            const void* hit =
                at < m_text.size() ? std::memchr(m_text.data() + at, m_byte, size_t(m_text.size() - at)) : nullptr;
            m_next = hit ? static_cast<const char*>(hit) - m_text.data() : m_text.size();
        }
        return m_next;
    }

private:
    QByteArrayView m_text;
    char m_byte;
    qsizetype m_next = -1;
};

// Where "^" holds after a position: after the next CR or LF.
class LineStarts {
public:
    explicit LineStarts(QByteArrayView text) : m_cr(text, '\r'), m_lf(text, '\n') {}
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
void replaceByte(Compactor& out, char byte, QByteArrayView with) {
    const QByteArrayView text = out.text();
    for (qsizetype at = findByte(text, 0, byte); at >= 0; at = findByte(text, at + 1, byte))
        out.replace(at, at + 1, with);
}

void removeTabs(Compactor& out) { replaceByte(out, '\t', {}); }

void tabsToLineBreaks(Compactor& out) { replaceByte(out, '\t', "\r"); }

void markBlankLinesAndBreaks(Compactor& out) {
    const QByteArrayView text = out.text();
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

void removeLineBreaks(Compactor& out) {
    const QByteArrayView text = out.text();
    ByteFinder cr(text, '\r'), lf(text, '\n');
    for (qsizetype at = std::min(cr.from(0), lf.from(0)); at < text.size();
         at = std::min(cr.from(at + 1), lf.from(at + 1)))
        out.replace(at, at + 1, {});
}

// Where a word (lower case, its first byte one without case) starts in any
// letter case, at or after `from`; -1 when nowhere.
qsizetype findWord(QByteArrayView text, qsizetype from, QByteArrayView word) {
    qsizetype at = findByte(text, from, word[0]);
    while (at >= 0 && !startsWithWord(text, at, word))
        at = findByte(text, at + 1, word[0]);
    return at;
}

// Where the last such word starts; -1 when nowhere.
qsizetype findLastWord(QByteArrayView text, QByteArrayView word) {
    for (qsizetype at = text.lastIndexOf(word[0]); at >= 0; at = at > 0 ? text.lastIndexOf(word[0], at - 1) : -1)
        if (startsWithWord(text, at, word))
            return at;
    return -1;
}

// What passes 4 and 6 remove: a span from an opener to the first closer
// after it ("<script.*?</script>" and "<.*?>").
struct Spans {
    QByteArrayView opener;
    QByteArrayView closer;
    bool lineEndsStop;  // "." without dot-all: a span holds no line end
};
constexpr Spans kScripts{"<script", "</script>", true};
constexpr Spans kTags{"<", ">", false};

// Removes the spans of a text, or of one share of it: `open` says a span
// begun in an earlier share runs into this one, `closedLater` that a later
// share holds a closer, which ends a span left open here. Shares hold no
// line ends (pass 3 took them), so no span is cut short by one.
void removeSpans(Compactor& out, const Spans& spans, bool open = false, bool closedLater = false) {
    const QByteArrayView text = out.text();
    // A span left open here is removed if a closer comes later; with none
    // after its opener anywhere, there is none after any later opener
    // either, and nothing more is removed.
    const auto leaveOpen = [&](qsizetype at) {
        if (closedLater)
            out.replace(at, text.size(), {});
    };
    qsizetype at = 0;
    if (open) {  // it ends at the first closer
        const qsizetype closeAt = findWord(text, 0, spans.closer);
        if (closeAt < 0)
            return leaveOpen(0);
        at = closeAt + spans.closer.size();
        out.replace(0, at, {});
    }
    // Both look-aheads only move forward, so each is one scan of the text.
    qsizetype closeAt = -2;  // -2: not searched yet, -1: none
    ByteFinder cr(text, '\r'), lf(text, '\n');
    for (at = findWord(text, at, spans.opener); at >= 0;) {
        const qsizetype bodyAt = at + spans.opener.size();
        if (closeAt != -1 && closeAt < bodyAt)
            closeAt = findWord(text, bodyAt, spans.closer);
        if (closeAt < 0)
            return leaveOpen(at);
        if (spans.lineEndsStop && std::min(cr.from(bodyAt), lf.from(bodyAt)) < closeAt) {
            at = findWord(text, at + 1, spans.opener);
            continue;
        }
        const qsizetype end = closeAt + spans.closer.size();
        out.replace(at, end, {});
        at = findWord(text, end, spans.opener);
    }
}

void removeScripts(Compactor& out) { removeSpans(out, kScripts); }

void markCellAndBlockEnds(Compactor& out) {
    static constexpr QByteArrayView kEnds[] = {"</th>", "</td>", "</p>",  "</h1>", "</h2>",
                                               "</h3>", "</h4>", "</h5>", "</h6>"};
    const QByteArrayView text = out.text();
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

void removeTags(Compactor& out) { removeSpans(out, kTags); }

void removeCharacterReferences(Compactor& out) {
    static constexpr QByteArrayView kNamed[] = {"&apos;", "&quot;", "&copy;", "&nbsp;", "&lt;", "&gt;", "&amp;"};
    const QByteArrayView text = out.text();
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
qsizetype blankLineEnd(QByteArrayView text, qsizetype at) {
    qsizetype i = at;
    while (i < text.size() && text[i] == ' ')
        ++i;
    return i - at >= 2 && i < text.size() && text[i] == '\r' ? i : -1;
}

void joinBlankLinePairs(Compactor& out) {
    const QByteArrayView text = out.text();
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

void halveLineBreakRuns(Compactor& out) {
    const QByteArrayView text = out.text();
    for (qsizetype at = findByte(text, 0, '\r'); at >= 0;) {
        if (at + 1 < text.size() && text[at + 1] == '\r') {
            out.replace(at, at + 2, "\r");
            at = findByte(text, at + 2, '\r');
        } else {
            at = findByte(text, at + 1, '\r');
        }
    }
}

void shortenLeadingBlanks(Compactor& out) {
    const QByteArrayView text = out.text();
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

// How the spans of passes 4 and 6 run from share to share.
struct SpanLinks {
    bool holdsCloser = false;  // a closer in the share
    bool leavesOpen = false;   // an opener after its last closer
    bool open = false;         // a span begun in an earlier share runs into it
    bool closedLater = false;  // a later share holds a closer
};

// A share of a large text, rewritten where it lies until the shares are
// joined.
struct Share {
    qsizetype from = 0;
    qsizetype size = 0;
    SpanLinks scripts;
    SpanLinks tags;
};

// The text cut into at most `shares` shares of about one size, each but the
// first starting with a "<". No match of passes 1, 2, 3 or 5 holds a "<"
// but as its first byte, so none spans a cut, and each share can take
// those passes on its own. Passes 1 to 3 leave a share starting with that
// "<", or the tab of a "<br>", which no opener or closer holds either.
std::vector<Share> cutBeforeTags(QByteArrayView text, std::size_t shares) {
    shares = std::min(shares, std::size_t(std::max<qsizetype>(text.size(), 1)));
    std::vector<Share> cut;
    qsizetype from = 0;
    for (std::size_t k = 1; k < shares; ++k) {
        const qsizetype at = findByte(text, std::max(from + 1, qsizetype(k) * text.size() / qsizetype(shares)), '<');
        if (at < 0)
            break;
        cut.push_back({from, at - from, {}, {}});
        from = at;
    }
    cut.push_back({from, text.size() - from, {}, {}});
    return cut;
}

// Whether a share holds a closer, and whether an opener follows its last
// one. A span ends at the first closer after its opener, so no span goes on
// past the last closer, and an opener after it is left open.
SpanLinks noteSpans(QByteArrayView text, const Spans& spans) {
    const qsizetype lastClose = findLastWord(text, spans.closer);
    const qsizetype after = lastClose < 0 ? 0 : lastClose + spans.closer.size();
    return {.holdsCloser = lastClose >= 0, .leavesOpen = findWord(text, after, spans.opener) >= 0};
}

// Which spans run from one share into the next.
void linkSpans(std::vector<Share>& shares, SpanLinks Share::*spans) {
    bool open = false;
    for (Share& share : shares) {
        SpanLinks& links = share.*spans;
        links.open = open;
        open = links.leavesOpen || (open && !links.holdsCloser);
    }
    bool closedLater = false;
    for (auto share = shares.rbegin(); share != shares.rend(); ++share) {
        SpanLinks& links = (*share).*spans;
        links.closedLater = closedLater;
        closedLater = closedLater || links.holdsCloser;
    }
}

// Moves the shares together, in order, and cuts the text to their length.
void joinShares(QByteArray& text, const std::vector<Share>& shares) {
    char* data = text.data();
    qsizetype to = 0;
    for (const Share& share : shares) {
        std::memmove(data + to, data + share.from, size_t(share.size));
        to += share.size;
    }
    text.truncate(to);
}

// A script removed at a cut can leave a share starting with anything, and
// bring bytes on either side together into a match of pass 5: such a share,
// or one left empty, is moved onto the end of the one before. (A share that
// starts with a tab, a "<br>" before, is safe as one that starts with a "<".)
void mergeCutScripts(char* data, std::vector<Share>& shares) {
    std::size_t kept = 0;
    for (std::size_t k = 1; k < shares.size(); ++k) {
        const Share& share = shares[k];
        if (share.size > 0 && (data[share.from] == '<' || data[share.from] == '\t')) {
            shares[++kept] = share;
            continue;
        }
        Share& before = shares[kept];
        std::memmove(data + before.from + before.size, data + share.from, size_t(share.size));
        before.size += share.size;
    }
    shares.resize(kept + 1);
}

// Below this a text takes the passes on the calling thread alone.
constexpr qsizetype kSharedFrom = 1024 * 1024;

}  // namespace

void deleteTagsPass(int pass, QByteArray& text, EditLog* log) {
    Compactor out(text, log);
    kPasses.at(size_t(pass - 1))(out);
}

void deleteAllTagsInShares(QByteArray& text, std::size_t shares) {
    if (!text.isDetached())  // shared with another holder, or not ours
        text = base::copyOf(text);
    std::vector<Share> cut = cutBeforeTags(text, shares);
    char* const data = text.data();
    const auto inEachShare = [&cut](const std::function<void(Share&)>& work) {
        base::runInParallel(cut.size(), [&](std::size_t k) { work(cut[k]); });
    };
    const auto bytesOf = [data](const Share& share) { return QByteArrayView(data + share.from, share.size); };
    const auto rewrite = [data](Share& share, const std::function<void(Compactor&)>& pass) {
        Compactor out(data + share.from, share.size);
        pass(out);
    };

    inEachShare([&](Share& share) {
        for (Pass pass : {removeTabs, markBlankLinesAndBreaks, removeLineBreaks})
            rewrite(share, pass);
        share.scripts = noteSpans(bytesOf(share), kScripts);
    });
    linkSpans(cut, &Share::scripts);
    inEachShare([&](Share& share) {
        rewrite(share,
                [&](Compactor& out) { removeSpans(out, kScripts, share.scripts.open, share.scripts.closedLater); });
    });
    mergeCutScripts(data, cut);
    inEachShare([&](Share& share) {
        rewrite(share, markCellAndBlockEnds);
        share.tags = noteSpans(bytesOf(share), kTags);
    });
    linkSpans(cut, &Share::tags);
    inEachShare([&](Share& share) {
        rewrite(share, [&](Compactor& out) { removeSpans(out, kTags, share.tags.open, share.tags.closedLater); });
    });
    // Pass 6 leaves a tenth of a bookmark file: the rest is not worth sharing.
    joinShares(text, cut);
    for (int pass = 7; pass <= kDeleteTagsPasses; ++pass)
        deleteTagsPass(pass, text);
}

void deleteAllTags(QByteArray& text) {
    if (text.size() >= kSharedFrom && base::parallelShares() > 1) {
        deleteAllTagsInShares(text, base::parallelShares());
        return;
    }
    for (int pass = 1; pass <= kDeleteTagsPasses; ++pass)
        deleteTagsPass(pass, text);
}

}  // namespace text

text::TextResult Module1::deltg_cmd(QByteArray text, const text::EncodingRow& encoding) {
    const QString box = QStringLiteral("Err. mainwindow (delete_tags).");
    try {
        // A leading byte-order mark stays first: the passes work on the text
        // after it ("^" where it ends), read in the byte order it gives. Qt
        // takes bytes off the front, and puts as many back, in place.
        const text::EncodingRow& reading = text::rowReading(encoding, text);
        const QByteArray mark = text.first(text::leadingMarkLength(text, encoding));
        text.remove(0, mark.size());
        if (text::isAsciiTransparent(reading)) {
            text::deleteAllTags(text);
            // The passes leave a tenth of an export in a room as large as
            // the text, every page of it written: what is left over goes
            // back before the new text is shown beside the old one.
            if (text.isDetached())
                text.squeeze();
            return {text.prepend(mark), {}, {}};
        }
        text::CharacterText characters(std::move(text), reading);
        for (int pass = 1; pass <= text::kDeleteTagsPasses; ++pass)
            characters.edit([pass](QByteArray utf8, text::EditLog& log) {
                text::deleteTagsPass(pass, utf8, &log);
                return utf8;
            });
        return {std::move(characters).takeBytes().prepend(mark), {}, {}};
    } catch (const std::bad_alloc&) {
        return {std::nullopt, box, QStringLiteral("not enough memory")};
    } catch (const std::exception& e) {  // a converter missing or refusing
        return {std::nullopt, box, QString::fromLocal8Bit(e.what())};
    }
}

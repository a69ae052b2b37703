// The shown text around an edit's ends read again: an edit can change how
// the bytes next to it pair up (an odd last byte of a UTF-16 text and the
// bytes put after it read as one code unit; a Shift-JIS lead byte left
// alone reads with the byte now after it), and the area shows what its
// bytes read as.

#include "editor/core/text_model.h"

#include "text/display_breaks.h"

#include <algorithm>
#include <optional>

namespace editor {

namespace {

// The most bytes a converter reads to tell one character from the bytes
// after it: a UTF-8 or GB18030 sequence, a UTF-16 surrogate pair, a UTF-32
// unit. A character that starts this far before an edit reads as before.
constexpr qint64 kReach = 4;
// How far past an end the fresh reading is first looked at for the place
// where it meets the shown text again; doubled until it does.
constexpr qint64 kFirstLook = 16;

}  // namespace

std::vector<TextModel::ReadAgain> TextModel::readAgain(std::vector<qint64> ends, qint64 wholeTo) const {
    std::vector<ReadAgain> stretches;
    // UTF-8 is shown as its bytes, whatever they form.
    if (!m_mapped || text::isUtf8Row(m_row) || ends.empty())
        return stretches;
    const MappedText& mapped = *m_mapped;
    const text::DisplayMap& map = mapped.map();
    const QByteArray& source = mapped.source();
    const qint64 mark = mapped.markLength();
    const qint64 length = map.sourceLength();
    // Offsets of the bytes after the mark, as the map counts them.
    for (qint64& end : ends)
        end = std::clamp<qint64>(end - mark, 0, length);
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    const qint64 whole = wholeTo < 0 ? -1 : std::clamp<qint64>(wholeTo - mark, 0, length);
    const auto shownBoundary = [&](qint64 at) { return map.sourceAt(map.shownAt(at)) == at; };
    // The shown text after an end is a reading of its own that the next end
    // cuts short: a place within a character's reach before a later end
    // (or before `whole`) is not where the fresh reading meets it.
    const auto cut = [&](qint64 at) {
        if (at < whole)
            return true;
        const auto later = std::upper_bound(ends.begin(), ends.end(), at);
        return later != ends.end() && *later - at < kReach;
    };

    // The shown text reads as its bytes before `read`, where the fresh
    // reading and the shown one both start a character. An end there reads
    // on as it did: both read the same bytes from there.
    qint64 read = 0;
    for (const qint64 end : ends) {
        if (end <= read && !(end == 0 && whole > 0))
            continue;
        const qint64 start = std::max<qint64>(read, map.sourceAt(map.shownAt(std::max<qint64>(0, end - kReach + 1))));
        text::DisplayText fresh;
        qint64 meets = -1;
        for (qint64 look = kFirstLook; meets < 0; look *= 2) {
            const qint64 windowEnd = std::min(length, std::max(end, whole) + look);
            fresh = text::toDisplay(source.mid(mark + start, windowEnd - start), *m_reading);
            // What the window reads before its last character's reach is
            // what the whole text reads there.
            const qint64 settled = windowEnd == length ? length : windowEnd - kReach;
            for (qint64 at = std::max(end, whole); at <= settled && meets < 0; ++at) {
                if ((at == length || !cut(at)) && shownBoundary(at) &&
                    fresh.map.sourceAt(fresh.map.shownAt(at - start)) == at - start)
                    meets = at;
            }
        }
        read = meets;
        const qint64 shownFrom = map.shownAt(start);
        const qint64 shownTo = map.shownAt(meets);
        const qint64 freshShown = fresh.map.shownAt(meets - start);
        ReadAgain again{.from = shownFrom, .to = shownTo, .shown = fresh.utf8.first(freshShown), .piece = {}};
        const QByteArrayView now(m_shown.range(shownFrom, shownTo - shownFrom), shownTo - shownFrom);
        const MappedPiece before = mapped.pieceOf(shownFrom, shownTo - shownFrom);
        text::DisplayMap freshMap;
        freshMap.append(fresh.map, 0, freshShown);
        // Display breaks are placed again after it: they alone make no
        // difference.
        const bool same = before.breaks.empty() ? now == QByteArrayView(again.shown) && before.map == freshMap
                                                : text::withoutBreaks(now, shownFrom, mapped.breaks()) == again.shown;
        if (same)
            continue;
        again.piece = {before.source, std::move(freshMap), {}};
        stretches.push_back(std::move(again));
    }
    return stretches;
}

}  // namespace editor

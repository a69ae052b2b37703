#include "editor/core/wide_positions.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace editor {

std::vector<qint64> valuesTold(qint64 told, qint64 from, qint64 to, qint64 wrap) {
    std::vector<qint64> values;
    if (to < from)
        return values;
    for (qint64 value = from + toldOf(told - from, wrap); value <= to; value += wrap)
        values.push_back(value);
    return values;
}

namespace {

// The one value there is; nullopt where there are none, or several.
std::optional<qint64> onlyOne(const std::vector<qint64>& values) {
    return values.size() == 1 ? std::optional(values.front()) : std::nullopt;
}

// Of the values that fit a notice, those the view knows an edit can start at.
std::vector<qint64> knownAmong(const std::vector<qint64>& fitting, const KnownPlaces& places) {
    std::vector<qint64> known;
    if (places)
        for (const qint64 value : fitting)
            if (std::find(places->begin(), places->end(), value) != places->end())
                known.push_back(value);
    return known;
}

// The bytes just before a place, as many as there are up to kAround.
QByteArray readBefore(qint64 position, const EditEvidence::Read& read) {
    const qint64 from = std::max<qint64>(0, position - EditEvidence::kAround);
    return read(from, position - from);
}

QByteArray readAfter(qint64 position, qint64 textLength, const EditEvidence::Read& read) {
    return read(position, std::min(EditEvidence::kAround, textLength - position));
}

}  // namespace

std::optional<qint64> toldWide(int told, qint64 limit) { return onlyOne(valuesTold(qint64(quint32(told)), 0, limit)); }

std::optional<WideEdit> wideEdit(const ToldEdit& told) {
    const std::optional<qint64> position = onlyOne(valuesTold(told.position, 0, told.textLength, told.wrap));
    if (!position)
        return std::nullopt;
    if (!told.lengthInText)
        return WideEdit{*position, told.length};
    // Its end, found as its position is.
    const std::optional<qint64> end =
        onlyOne(valuesTold(*position + told.length, *position, told.textLength, told.wrap));
    if (!end)
        return std::nullopt;
    return WideEdit{*position, *end - *position};
}

std::optional<qint64> knownPlace(const std::vector<qint64>& fitting, const KnownPlaces& places) {
    return onlyOne(knownAmong(fitting, places));
}

EditEvidence EditEvidence::insertion(std::vector<qint64> positions, QByteArrayView insertedStart, qint64 textLength,
                                     const Read& read) {
    EditEvidence evidence;
    evidence.m_inserts = true;
    evidence.m_textBefore = textLength;
    evidence.m_insertedStart = insertedStart.first(std::min<qsizetype>(insertedStart.size(), kAround)).toByteArray();
    for (const qint64 position : positions)
        evidence.m_around.push_back(
            {position, readBefore(position, read), {{0, readAfter(position, textLength, read)}}});
    return evidence;
}

EditEvidence EditEvidence::removal(std::vector<qint64> positions, qint64 toldLength, qint64 textLength,
                                   const Read& read, qint64 wrap) {
    EditEvidence evidence;
    evidence.m_textBefore = textLength;
    for (const qint64 position : positions) {
        Around around{position, readBefore(position, read), {}};
        // Each length the removal can have from here: what follows it is
        // what the place holds once it is made.
        for (qint64 length = toldLength > 0 ? toldLength : wrap; position + length <= textLength; length += wrap)
            around.after.emplace_back(length, readAfter(position + length, textLength, read));
        if (!around.after.empty())
            evidence.m_around.push_back(std::move(around));
    }
    return evidence;
}

std::vector<qint64> EditEvidence::positions() const {
    std::vector<qint64> positions;
    for (const Around& around : m_around)
        positions.push_back(around.position);
    return positions;
}

std::optional<WideEdit> EditEvidence::placed(qint64 textLength, const Read& read) const {
    const qint64 length = m_inserts ? textLength - m_textBefore : m_textBefore - textLength;
    if (length <= 0)
        return std::nullopt;
    const QByteArray inserted = m_insertedStart.first(std::min<qsizetype>(m_insertedStart.size(), length));
    std::optional<WideEdit> found;
    for (const Around& around : m_around) {
        const qint64 at = around.position;
        // What follows the place once the edit is made, and where.
        const QByteArray* after = nullptr;
        qint64 afterAt = at;
        if (m_inserts) {
            after = &around.after.front().second;
            afterAt = at + length;
        } else {
            for (const auto& [removed, bytes] : around.after)
                if (removed == length)
                    after = &bytes;
        }
        if (!after)
            continue;
        const bool shows = read(at - around.before.size(), around.before.size()) == around.before &&
                           (!m_inserts || read(at, inserted.size()) == inserted) &&
                           read(afterAt, after->size()) == *after;
        if (!shows)
            continue;
        if (found)
            return std::nullopt;
        found = WideEdit{at, length};
    }
    return found;
}

Placing placeBefore(const ToldBefore& told, QByteArrayView inserted, const std::function<KnownPlaces()>& places,
                    const EditEvidence::Read& read) {
    // A removal takes a byte at least: its told length, or a multiple of
    // the wrap where that is told as none.
    const qint64 shortest = told.inserting ? 0 : told.length > 0 ? told.length : told.wrap;
    const std::vector<qint64> fitting = valuesTold(told.position, 0, told.textLength - shortest, told.wrap);
    if (fitting.empty())
        return {};
    std::optional<KnownPlaces> known;
    const auto knownNow = [&]() -> const KnownPlaces& {
        if (!known)
            known = places();
        return *known;
    };
    const std::optional<qint64> position = fitting.size() == 1 ? fitting.front() : knownPlace(fitting, knownNow());
    if (position && told.inserting)
        return {.at = WideEdit{*position, told.length}};
    if (position) {
        const std::vector<qint64> ends = valuesTold(*position + told.length, *position + 1, told.textLength, told.wrap);
        const std::optional<qint64> end = ends.size() == 1 ? ends.front() : knownPlace(ends, knownNow());
        if (end)
            return {.at = WideEdit{*position, *end - *position}};
    }
    // The bytes are to show it: at the place proven, or at those the view
    // knows it can start at, or, where the view knows none of those that
    // fit, at any.
    std::vector<qint64> candidates = position ? std::vector{*position} : knownAmong(fitting, knownNow());
    if (candidates.empty())
        candidates = fitting;
    if (told.inserting)
        return {.evidence = EditEvidence::insertion(std::move(candidates), inserted, told.textLength, read)};
    return {.evidence = EditEvidence::removal(std::move(candidates), told.length, told.textLength, read, told.wrap)};
}

qint64 insertedLength(qint64 told, qint64 grown, qint64 wrap) {
    // Told modulo 2^32: an insertion of 4 GiB or more is as long as the
    // text grew.
    return grown > told && toldOf(grown, wrap) == told ? grown : told;
}

EditFollowing editFollowing(bool placed, bool loading, bool followsEdits) {
    if (loading)
        return EditFollowing::Ignored;
    // Not following, the area tries again to show its bytes at every edit,
    // placed or not.
    if (!followsEdits)
        return EditFollowing::Unfollowed;
    return placed ? EditFollowing::Follow : EditFollowing::NotFollowed;
}

bool insertionFits(int told, qint64 length, qint64 holds, const std::vector<qint64>& known) {
    qint64 inserted = qint64(quint32(told));
    for (const qint64 size : known)
        if (qint64(quint32(size)) == inserted)
            inserted = std::max(inserted, size);
    return inserted <= holds - length;
}

int readerOffset(qint64 units) { return int(std::clamp<qint64>(units, INT_MIN, INT_MAX)); }

}  // namespace editor

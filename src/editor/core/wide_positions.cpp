/*
 * Turns positions and lengths cut to their low bits back into 64-bit ones. valuesTold lists the
 * candidates in a range; toldWide and wideEdit accept one only where it is the sole fit, so an
 * ambiguous place gives nullopt, not a guess. Where changes were computed beforehand, toldChange
 * compares both sides cut alike.
 */
#include "editor/core/wide_positions.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace editor {

std::vector<qint64> valuesTold(qint64 told, qint64 from, qint64 to, qint64 wrap) {
    std::vector<qint64> values;
    if (to < from)
        return values;
    // The mask in toldOf keeps the distance from `from` non-negative, so this starts at the first
    // fit: told 1, from 3, wrap 8 gives 3 + 6 = 9, then 17. `wrap` must be a power of two.
    for (qint64 value = from + toldOf(told - from, wrap); value <= to; value += wrap)
        values.push_back(value);
    return values;
}

namespace {

// The one value there is; nullopt where there are none, or several.
std::optional<qint64> onlyOne(const std::vector<qint64>& values) {
    return values.size() == 1 ? std::optional(values.front()) : std::nullopt;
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
    // Only one position fitted, so position + wrap lies past the text and at most one end fits.
    // None does where the length runs out of the text: position 10, length 12, text 20.
    if (!end)
        return std::nullopt;
    return WideEdit{*position, *end - *position};
}

bool tells(const KnownChange& change, bool inserting, qint64 toldPosition, qint64 toldLength, qint64 wrap) {
    return change.inserting == inserting && toldOf(change.position, wrap) == toldOf(toldPosition, wrap) &&
           toldOf(change.length, wrap) == toldOf(toldLength, wrap);
}

std::optional<std::size_t> toldChange(const std::vector<KnownChange>& coming, bool inserting, qint64 toldPosition,
                                      qint64 toldLength, qint64 wrap) {
    for (std::size_t i = 0; i < coming.size(); ++i)
        if (tells(coming[i], inserting, toldPosition, toldLength, wrap))
            return i;
    return std::nullopt;
}

qint64 mostGrowth(const std::vector<KnownChange>& changes) {
    qint64 most = 0;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const KnownChange& change = changes[i];
        if (!change.inserting)
            continue;
        const KnownChange* before = i > 0 ? &changes[i - 1] : nullptr;
        // Removing 10 and then inserting 12 at the same place adds 2; inserting 4 there adds 0,
        // not -6.
        const qint64 taken = before && !before->inserting && before->position == change.position ? before->length : 0;
        most += std::max<qint64>(0, change.length - taken);
    }
    return most;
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
    // Told 0 with a known size of 4 GiB counts as 4 GiB.
    for (const qint64 size : known)
        if (qint64(quint32(size)) == inserted)
            inserted = std::max(inserted, size);
    // Subtracted, as `holds` can be the largest qint64 and length + inserted would overflow.
    return inserted <= holds - length;
}

int readerOffset(qint64 units) { return int(std::clamp<qint64>(units, INT_MIN, INT_MAX)); }

}  // namespace editor

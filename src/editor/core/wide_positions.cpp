#include "editor/core/wide_positions.h"

#include <algorithm>
#include <climits>

namespace editor {

namespace {

constexpr qint64 kWrap = qint64{1} << 32;

// Of the values `first + k * 2^32` (k >= 0) up to `last`, the one nearest
// one of the places, nearer to it than 2^31 (so that no other value is as
// near that place); nullopt where none is, or two other values are as near.
std::optional<qint64> nearestTo(qint64 first, qint64 last, const std::vector<qint64>& places) {
    std::optional<qint64> best;
    qint64 bestDistance = kWrap / 2;
    bool tied = false;
    const qint64 lastK = (last - first) / kWrap;
    for (const qint64 place : places) {
        const qint64 below = std::clamp<qint64>(place < first ? 0 : (place - first) / kWrap, 0, lastK);
        for (const qint64 k : {below, std::min(below + 1, lastK)}) {
            const qint64 value = first + k * kWrap;
            const qint64 distance = value > place ? value - place : place - value;
            if (distance < bestDistance) {
                best = value;
                bestDistance = distance;
                tied = false;
            } else if (distance == bestDistance && best && *best != value) {
                tied = true;
            }
        }
    }
    if (tied)
        return std::nullopt;
    return best;
}

using Places = std::function<std::vector<qint64>()>;

// The value from `from` to `to` whose low 32 bits are `low`: the one there
// is, or where several fit, the one nearest a place (asked for only then).
std::optional<qint64> fitting(quint32 low, qint64 from, qint64 to, const Places& places) {
    const qint64 first = from + qint64(quint32(low - quint32(from)));
    if (first > to)
        return std::nullopt;
    if (to - first < kWrap)
        return first;
    return places ? nearestTo(first, to, places()) : std::nullopt;
}

}  // namespace

std::optional<qint64> toldWide(int told, qint64 limit) { return fitting(quint32(told), 0, limit, nullptr); }

std::optional<WideEdit> wideEdit(const ToldEdit& told, const Places& places) {
    std::optional<std::vector<qint64>> asked;
    const Places placesOnce = [&] {
        if (!asked)
            asked = places();
        return *asked;
    };
    const std::optional<qint64> position = fitting(quint32(told.position), 0, told.textLength, placesOnce);
    if (!position)
        return std::nullopt;
    if (!told.lengthInText)
        return WideEdit{*position, qint64(quint32(told.length))};
    // Its end, found as its position is.
    const std::optional<qint64> end =
        fitting(quint32(*position) + quint32(told.length), *position, told.textLength, placesOnce);
    if (!end)
        return std::nullopt;
    return WideEdit{*position, *end - *position};
}

qint64 insertedLength(qint64 told, qint64 grown) {
    // Told as its low 32 bits: an insertion of 4 GiB or more is as long as
    // the text grew.
    return grown > told && quint32(grown) == told ? grown : told;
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

int readerOffset(qint64 units) { return int(std::clamp<qint64>(units, INT_MIN, INT_MAX)); }

}  // namespace editor

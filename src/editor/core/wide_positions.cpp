#include "editor/core/wide_positions.h"

#include <algorithm>
#include <climits>

namespace editor {

std::optional<qint64> toldWide(int told, qint64 limit) {
    constexpr qint64 kWrap = qint64{1} << 32;
    const qint64 low = qint64(quint32(told));
    if (low > limit || limit - low >= kWrap)
        return std::nullopt;
    return low;
}

int readerOffset(qint64 units) { return int(std::clamp<qint64>(units, INT_MIN, INT_MAX)); }

}  // namespace editor

/*
 * Builds a run of identical 24-byte lines and lays it over part of a text.
 */
#include "exploding_lines.h"

#include <algorithm>

namespace bench {

QByteArray explodingLines(qsizetype bytes) {
    const QByteArray line = QByteArray(22, 'a') + "b\n";
    return line.repeated(std::max<qsizetype>(1, bytes / line.size()));
}

void putExplodingRegion(QByteArray& text, RegionAt where) {
    const qsizetype bytes = std::min(kExplodingRegion, text.size());
    qsizetype at = where == RegionAt::Start    ? 0
                   : where == RegionAt::Middle ? (text.size() - bytes) / 2
                                               : text.size() - bytes;
    if (at > 0) {
        // Searching from at - 1 keeps a position that already follows a line feed.
        const qsizetype lineFeed = text.indexOf('\n', at - 1);
        at = lineFeed < 0 ? text.size() : lineFeed + 1;
    }
    const QByteArray lines = explodingLines(std::min(bytes, text.size() - at));
    // The size stays the same unless under 24 bytes remain from `at`: one whole line still goes
    // in, and the text grows.
    text.replace(at, std::min(lines.size(), text.size() - at), lines);
}

}  // namespace bench

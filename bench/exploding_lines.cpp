#include "exploding_lines.h"

#include <algorithm>

namespace bench {

QByteArray explodingLines(qsizetype bytes) {
    const QByteArray line = QByteArray(22, 'a') + "b\n";
    return line.repeated(std::max<qsizetype>(1, bytes / line.size()));
}

void putExplodingLines(QByteArray& text, qsizetype at, qsizetype bytes) {
    if (at > 0) {
        const qsizetype lineFeed = text.indexOf('\n', at - 1);
        at = lineFeed < 0 ? text.size() : lineFeed + 1;
    }
    const QByteArray lines = explodingLines(std::min(bytes, text.size() - at));
    text.replace(at, std::min(lines.size(), text.size() - at), lines);
}

}  // namespace bench

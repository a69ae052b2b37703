#include "text/find.h"

#include <algorithm>

namespace text {

QByteArray searchText(QByteArrayView field) {
    QByteArray out;
    out.reserve(field.size());
    for (char c : field)
        if (c != '\r' && c != '\x03' && c != '\n')
            out.append(c);
    return out;
}

std::int64_t findBytes(QByteArrayView haystack, QByteArrayView needle, std::int64_t start) {
    const std::int64_t from = std::max<std::int64_t>(start, 1) - 1;
    if (needle.isEmpty() || from >= haystack.size())
        return 0;
    const qsizetype at = haystack.indexOf(needle, qsizetype(from));
    return at < 0 ? 0 : at + 1;
}

std::vector<Occurrence> findAll(QByteArrayView haystack, QByteArrayView needle) {
    std::vector<Occurrence> found;
    for (std::int64_t p = findBytes(haystack, needle, 0); p != 0; p = findBytes(haystack, needle, p + needle.size()))
        found.push_back({p - 1, needle.size()});
    return found;
}

FindNext findNext(QByteArrayView haystack, QByteArrayView needle, std::int64_t start) {
    if (const std::int64_t p = findBytes(haystack, needle, start); p != 0)
        return {true, p - 1, needle.size(), p + needle.size()};
    return {false, std::clamp<std::int64_t>(start - 1, 0, haystack.size()), 0, 0};
}

}  // namespace text

/*
 * Finds a needle in a text, one step at a time or all at once, on top of a single byte search
 * whose positions count from 1, with 0 as the miss. The labelled overloads hand the bytes straight
 * to that search when the encoding allows it. Otherwise they search the text's characters as UTF-8
 * and bring each hit back through the map, so results are ranges of the original bytes either way.
 */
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

QString searchText(QStringView field) {
    QString out;
    out.reserve(field.size());
    for (QChar c : field)
        if (c != u'\r' && c != u'\x03' && c != u'\n')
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
    // Going on at p + needle.size() keeps matches apart: "aa" in "aaaa" is found at 1 and 3, and 5
    // is past the end. An empty needle gives 0 at once, so the loop cannot stall.
    for (std::int64_t p = findBytes(haystack, needle, 0); p != 0; p = findBytes(haystack, needle, p + needle.size()))
        found.push_back({p - 1, needle.size()});
    return found;
}

FindNext findNext(QByteArrayView haystack, QByteArrayView needle, std::int64_t start) {
    if (const std::int64_t p = findBytes(haystack, needle, start); p != 0)
        return {true, p - 1, needle.size(), p + needle.size()};
    // With 5 bytes, a start of 9 puts the empty selection at 5, and a start of 0 puts it at 0.
    return {false, std::clamp<std::int64_t>(start - 1, 0, haystack.size()), 0, 0};
}

namespace {

// An occurrence among the characters as a range of the bytes. The
// characters are read as they are (toCharacters): a noncharacter, which the
// text area shows as U+FFFD, is found by itself.
Occurrence inBytes(const DisplayMap& map, Occurrence found) {
    const std::int64_t start = map.sourceAt(found.offset);
    // The end is mapped separately because the byte length can differ from the UTF-8 length.
    return {start, map.sourceAt(found.offset + found.length) - start};
}

}  // namespace

std::vector<Occurrence> findAll(const QByteArray& haystack, QStringView needle, const EncodingRow& encoding) {
    if (isAsciiTransparent(encoding))
        return findAll(haystack, encode(needle, encoding));
    const DisplayText read = toCharacters(haystack, encoding);
    std::vector<Occurrence> found = findAll(read.utf8, needle.toUtf8());
    for (Occurrence& occurrence : found)
        occurrence = inBytes(read.map, occurrence);
    return found;
}

FindNext findNext(const QByteArray& haystack, QStringView needle, std::int64_t start, const EncodingRow& encoding) {
    if (isAsciiTransparent(encoding))
        return findNext(haystack, encode(needle, encoding), start);
    const DisplayText read = toCharacters(haystack, encoding);
    // start counts original bytes, so it must be mapped before it can index the UTF-8 text.
    const std::int64_t from = read.map.shownAt(std::max<std::int64_t>(start, 1) - 1);
    const QByteArray characters = needle.toUtf8();
    const std::int64_t p = from < read.utf8.size() ? findBytes(read.utf8, characters, from + 1) : 0;
    if (p == 0)
        return findNext(haystack, {}, start);  // the miss, in bytes
    const Occurrence hit = inBytes(read.map, {p - 1, characters.size()});
    // The 1-based position just after the hit: offset 4 and length 2 store 7.
    return {true, hit.offset, hit.length, hit.offset + 1 + hit.length};
}

}  // namespace text

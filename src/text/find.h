#pragma once
// The hidden test row's search over the main text: byte for byte, letter
// case included. Positions are 1-based byte positions (0: none), offsets
// and lengths 0-based bytes, as the text area's selection counts them.

#include "text/encodings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace text {

// The search field's text without its CR, ETX (code 3) and LF bytes, or
// characters.
QByteArray searchText(QByteArrayView field);
QString searchText(QStringView field);

// The 1-based position of the first occurrence of needle that begins at or
// after `start` (0 searches from the first byte, like 1), or 0. An empty
// needle, or a start past the end, finds nothing.
std::int64_t findBytes(QByteArrayView haystack, QByteArrayView needle, std::int64_t start);

struct Occurrence {
    std::int64_t offset;
    std::int64_t length;
};

// Every occurrence, left to right, never overlapping (find all).
std::vector<Occurrence> findAll(QByteArrayView haystack, QByteArrayView needle);

// One step of find next from the stored position Module1::tochuu: the
// selection to show and the position to store. A miss selects nothing at
// the start of this search, clamped to the text, and stores 0.
struct FindNext {
    bool hit = false;
    std::int64_t selStart = 0;
    std::int64_t selLength = 0;
    std::int64_t tochuu = 0;
};
FindNext findNext(QByteArrayView haystack, QByteArrayView needle, std::int64_t start);

// The same for a search text in a text labelled with an encoding, positions
// and lengths still in the text's bytes. An ASCII-transparent encoding is
// searched byte for byte for the search text's bytes in it; any other is
// searched character by character, as the text area shows it, so a match
// never starts or ends inside a character.
std::vector<Occurrence> findAll(const QByteArray& haystack, QStringView needle, const EncodingRow& encoding);
FindNext findNext(const QByteArray& haystack, QStringView needle, std::int64_t start, const EncodingRow& encoding);

}  // namespace text

/*
 * Keeps bytes, map and break positions in step through each edit: the map turns a shown position
 * into the byte offset at which the bytes are then changed.
 */
#include "text/mapped_text.h"

#include <algorithm>
#include <utility>

namespace text {

MappedPiece displayBreak() {
    MappedPiece piece;
    piece.map.append(1, 0);
    piece.breaks.push_back(0);
    return piece;
}

MappedText::MappedText(QByteArray source, DisplayMap map, DisplayBreaks breaks)
    : m_source(std::move(source)), m_map(std::move(map)), m_breaks(std::move(breaks)) {}

std::int64_t MappedText::insert(std::int64_t shown, const MappedPiece& piece) {
    const std::int64_t at = m_map.insert(shown, piece.map);
    makeRoom(piece.source.size());
    m_source.insert(at, piece.source);
    m_breaks.insert(shown, piece.map.shownLength(), piece.breaks);
    return at;
}

void MappedText::makeRoom(qsizetype bytes) {
    if (m_source.capacity() - m_source.size() >= bytes)
        return;
    // Growing by at least a quarter spares later small edits a new block: 100 MiB gains 25 MiB of
    // room.
    m_source.reserve(m_source.size() + std::max(bytes, m_source.size() / 4));
}

MappedPiece MappedText::remove(std::int64_t shown, std::int64_t length) {
    MappedPiece piece;
    // The map's stretch is copied before remove() cuts it out, and the cut then tells which bytes
    // to take.
    piece.map.append(m_map, shown, shown + length);
    const auto [from, removed] = m_map.remove(shown, length);
    piece.source = m_source.mid(from, removed);
    m_source.remove(from, removed);
    piece.breaks = m_breaks.remove(shown, length);
    return piece;
}

}  // namespace text

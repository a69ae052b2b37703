/*
 * Edits the source bytes, the map from shown text to them and the break positions together. A
 * shown position reaches its byte through sourceAt(), which adds the mark's length, since the map
 * counts from after the mark. Bytes go in through insertBytes(), which has makeRoom() grow the
 * block first. A removal copies its stretch with pieceOf() before anything is cut, so that the
 * piece can be inserted again.
 */
#include "editor/core/mapped_text.h"

#include "base/parallel.h"
#include "text/result_buffer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace editor {

MappedPiece displayBreak() {
    MappedPiece piece;
    // One shown byte over zero source bytes, so the piece's source stays empty.
    piece.map.append(1, 0);
    piece.breaks.push_back(0);
    return piece;
}

void appendPiece(MappedPiece& to, const MappedPiece& piece) {
    // Taken before the map grows below: with 10 bytes shown, a break at 3 in the piece becomes 13.
    const std::int64_t shown = to.map.shownLength();
    for (const std::int64_t at : piece.breaks)
        to.breaks.push_back(shown + at);
    to.source += piece.source;
    to.map.append(piece.map);
}

MappedText::MappedText(QByteArray source, text::DisplayMap map, text::DisplayBreaks breaks, qsizetype markLength)
    : m_source(std::move(source)), m_markLength(markLength), m_map(std::move(map)), m_breaks(std::move(breaks)) {}

std::int64_t MappedText::insert(std::int64_t shown, const MappedPiece& piece) {
    if (piece.mark > 0 && !m_source.isEmpty())
        throw std::logic_error("a piece with a mark goes only into an empty text");
    // The bytes first, which may need a larger block: where it cannot be
    // had, nothing has changed.
    const std::int64_t at = sourceAt(shown);
    insertBytes(qsizetype(at), piece.source);
    try {
        m_map.insert(shown, piece.map);
        m_breaks.insert(shown, piece.map.shownLength(), piece.breaks);
    } catch (...) {
        m_source.remove(qsizetype(at), piece.source.size());
        throw;
    }
    if (piece.mark > 0)
        m_markLength = piece.mark;
    return at;
}

void MappedText::putMark(QByteArrayView mark) {
    if (m_markLength > 0)
        throw std::logic_error("the text has a mark already");
    insertBytes(0, mark);
    m_markLength = mark.size();
}

QByteArray MappedText::takeMark() {
    QByteArray mark = m_source.first(m_markLength);
    m_source.remove(0, m_markLength);
    m_markLength = 0;
    return mark;
}

void MappedText::makeRoom(qsizetype more) {
    const qsizetype size = m_source.size();
    if (m_source.data_ptr().freeSpaceAtEnd() >= more)
        return;
    text::ResultBuffer grown;
    // 100 bytes needing 10 more reserve 125, needing 40 more 140.
    grown.reserve(size + std::max(more, size / 4));
    base::copyInto(grown.extend(size), m_source);
    m_source = std::move(grown).take();
}

void MappedText::insertBytes(qsizetype at, QByteArrayView bytes) {
    if (bytes.isEmpty())
        return;
    const qsizetype size = m_source.size();
    makeRoom(bytes.size());
    m_source.resize(size + bytes.size());  // within the room: the block stays
    char* const data = m_source.data();
    // The tail moves before the new bytes are written over its old place, and the ranges may
    // overlap, hence memmove: 2 bytes put at 1 of 5 move 4 bytes from 1 to 3.
    std::memmove(data + at + bytes.size(), data + at, std::size_t(size - at));
    std::memcpy(data + at, bytes.data(), std::size_t(bytes.size()));
}

MappedPiece MappedText::remove(std::int64_t shown, std::int64_t length) {
    MappedPiece piece = pieceOf(shown, length);
    const auto [after, removed] = m_map.remove(shown, length);
    // The map's offset leaves out the mark, so its length is added to index the whole source.
    m_source.remove(m_markLength + after, removed);
    m_breaks.remove(shown, length);
    return piece;
}

MappedPiece MappedText::pieceOf(std::int64_t shown, std::int64_t length) const {
    MappedPiece piece;
    piece.map.append(m_map, shown, shown + length);
    const std::int64_t from = sourceAt(shown);
    piece.source = m_source.mid(from, sourceAt(shown + length) - from);
    piece.breaks = m_breaks.within(shown, shown + length);
    return piece;
}

}  // namespace editor

#pragma once
// The labelled bytes behind what a text area shows, where the two differ:
// a label read through a converter, or display breaks in very long lines.
// The bytes, the map between them and the shown UTF-8, and where the breaks
// are, edited together as the shown text is.

#include "text/display_breaks.h"
#include "text/display_map.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <vector>

namespace editor {

// A stretch of shown text as the bytes it stands for: what an edit inserts
// or removes, kept so that undoing the removal puts back exactly these bytes.
struct MappedPiece {
    QByteArray source;
    text::DisplayMap map;
    std::vector<std::int64_t> breaks;  // shown offsets within the piece
    // A piece that starts an empty text: the bytes of the byte-order mark
    // its source starts with, which nothing shown stands for (its map
    // begins after them); they become the text's mark (markLength()).
    qsizetype mark = 0;
};

// One display break: a shown line feed that stands for no bytes.
MappedPiece displayBreak();
// `piece` after `to`: its bytes, map and breaks after those of `to`.
void appendPiece(MappedPiece& to, const MappedPiece& piece);

class MappedText {
public:
    MappedText() = default;
    // `markLength`: the bytes of a leading byte-order mark the source starts
    // with, which nothing shown stands for: the map begins after them, so
    // that no shown position, and no edit of the shown text, reaches them.
    MappedText(QByteArray source, text::DisplayMap map, text::DisplayBreaks breaks = {}, qsizetype markLength = 0);

    const QByteArray& source() const { return m_source; }
    qsizetype markLength() const { return m_markLength; }
    // Between the shown text and the source after the mark.
    const text::DisplayMap& map() const { return m_map; }
    // A shown position as a byte offset of the source, and back; an offset
    // inside a character counts as the boundary after it, one inside the
    // mark as the shown text's start.
    std::int64_t sourceAt(std::int64_t shown) const { return m_markLength + m_map.sourceAt(shown); }
    std::int64_t shownAt(std::int64_t source) const { return m_map.shownAt(source - m_markLength); }
    const text::DisplayBreaks& breaks() const { return m_breaks; }
    std::int64_t shownLength() const { return m_map.shownLength(); }

    // A piece inserted at a shown character boundary, or nothing changed
    // where it fails for want of memory (the bytes' larger block); returns the byte
    // offset its bytes went to. A piece with a mark goes only into an empty
    // text.
    std::int64_t insert(std::int64_t shown, const MappedPiece& piece);
    // A mark put before the bytes of a text that has none, kept apart as
    // one it came with (std::bad_alloc, nothing changed, where the bytes'
    // larger block cannot be had); and the mark taken out again, its bytes
    // returned.
    void putMark(QByteArrayView mark);
    QByteArray takeMark();
    // Room for `more` bytes after the source in its block, grown by a
    // quarter where it is not there (std::bad_alloc, nothing changed, where
    // the larger block cannot be had).
    void makeRoom(qsizetype more);
    // Shown text removed from one character boundary to another; returns
    // what it stood for.
    MappedPiece remove(std::int64_t shown, std::int64_t length);
    // What the shown text from one character boundary to another stands
    // for, as remove() would give it, the text left as it is.
    MappedPiece pieceOf(std::int64_t shown, std::int64_t length) const;

private:
    // The bytes put in at `at`, the room grown first by a quarter where they
    // do not fit: a new room advised as huge pages and copied into on
    // several threads (base::copyInto), 0.06 s for 100 MiB here.
    // QByteArray's own insert copied into fresh pages on the one thread,
    // 0.3-0.5 s for one key of many, and did so at every insertion at the
    // start that found no room before the text; growing the block in place
    // (realloc) was quick, but every page of it then took a fault again
    // when the bytes after an insertion at the start moved (0.18 s).
    void insertBytes(qsizetype at, QByteArrayView bytes);

    QByteArray m_source;
    qsizetype m_markLength = 0;
    text::DisplayMap m_map;
    text::DisplayBreaks m_breaks;
};

}  // namespace editor

#pragma once
// The labelled bytes behind what a text area shows, where the two differ:
// a label read through a converter, or display breaks in very long lines.
// The bytes, the map between them and the shown UTF-8, and where the breaks
// are, edited together as the shown text is.

#include "text/display_breaks.h"
#include "text/display_map.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace text {

// A stretch of shown text as the bytes it stands for: what an edit inserts
// or removes, kept so that undoing the removal puts back exactly these bytes.
struct MappedPiece {
    QByteArray source;
    DisplayMap map;
    std::vector<std::int64_t> breaks;  // shown offsets within the piece
};

// One display break: a shown line feed that stands for no bytes.
MappedPiece displayBreak();

class MappedText {
public:
    MappedText() = default;
    MappedText(QByteArray source, DisplayMap map, DisplayBreaks breaks = {});

    const QByteArray& source() const { return m_source; }
    const DisplayMap& map() const { return m_map; }
    const DisplayBreaks& breaks() const { return m_breaks; }
    std::int64_t shownLength() const { return m_map.shownLength(); }

    // A piece inserted at a shown character boundary; returns the byte
    // offset its bytes went to.
    std::int64_t insert(std::int64_t shown, const MappedPiece& piece);
    // Shown text removed from one character boundary to another; returns
    // what it stood for.
    MappedPiece remove(std::int64_t shown, std::int64_t length);

private:
    // Room for `bytes` more before they are inserted. Grown within an
    // insertion, QByteArray makes a new block and copies the bytes into it,
    // all of them fresh pages: one key of many took 0.3 s in 100 MiB. Its
    // reserve() grows the block it has with realloc, which moves a large
    // block by remapping it.
    void makeRoom(qsizetype bytes);

    QByteArray m_source;
    DisplayMap m_map;
    DisplayBreaks m_breaks;
};

}  // namespace text

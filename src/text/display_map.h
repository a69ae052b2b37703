#pragma once
// How the UTF-8 a text area shows lines up with the labelled bytes it stands
// for: runs of characters that take the same number of bytes in both. A text
// in a single-byte encoding that is mostly ASCII is a handful of runs however
// long it is: an edit splits or joins the runs around it and shifts the
// offsets of the few runs after it.

#include <QList>

#include <cstdint>
#include <utility>

namespace text {

// Characters from (shown, source) up to the next run, each shownWidth
// bytes of UTF-8 standing for sourceWidth source bytes. A character
// shown as several code points is that many characters here, the last
// holding its bytes and the others none (sourceWidth 0), so every code
// point boundary of the shown text is a boundary of the map.
struct DisplayRun {
    std::int64_t shown;
    std::int64_t source;
    std::int32_t shownWidth;
    std::int32_t sourceWidth;
    friend bool operator==(const DisplayRun&, const DisplayRun&) = default;
};

}  // namespace text

// Runs are copied and moved as plain bytes.
Q_DECLARE_TYPEINFO(text::DisplayRun, Q_PRIMITIVE_TYPE);

namespace text {

class DisplayMap {
public:
    using Run = DisplayRun;

    DisplayMap() = default;  // an empty text
    // Text shown as it is, byte for byte.
    static DisplayMap identity(std::int64_t length);

    // Room for this many runs in all, taken now on the calling thread (and
    // so from its heap as the table grows, wherever it is filled).
    void reserve(qsizetype runs);
    // Appends count characters of these widths; shownWidth is at least 1.
    void append(int shownWidth, int sourceWidth, std::int64_t count = 1);
    // Appends the characters of another map between two of its shown
    // character boundaries.
    void append(const DisplayMap& from, std::int64_t shownFrom, std::int64_t shownTo);
    // Appends all of another map, its runs copied as they are.
    void append(const DisplayMap& from);

    std::int64_t shownLength() const { return m_runs.back().shown; }
    std::int64_t sourceLength() const { return m_runs.back().source; }

    // The first character boundary at or after an offset of one side, as an
    // offset of the other side.
    std::int64_t sourceAt(std::int64_t shown) const;
    std::int64_t shownAt(std::int64_t source) const;

    // Edits of the shown text at character boundaries. insert places a
    // piece's map at a shown offset and returns the source offset its bytes
    // go to; remove drops shown bytes and returns the source range (offset,
    // length) they stood for.
    std::int64_t insert(std::int64_t shown, const DisplayMap& piece);
    std::pair<std::int64_t, std::int64_t> remove(std::int64_t shown, std::int64_t length);

    // Ascending in both offsets; the last entry is the end of both texts and
    // holds no characters (its widths are 0).
    const QList<Run>& runs() const { return m_runs; }

    friend bool operator==(const DisplayMap&, const DisplayMap&) = default;

private:
    // A QList of a primitive type grows through realloc, which moves a large
    // table by remapping it: building a long one never holds two copies.
    using Runs = QList<Run>;
    // Asks for huge pages for the table's room (base/huge_pages.h).
    void adviseHugePagesForRuns() const;
    Runs::iterator splitAt(std::int64_t shown);
    void shift(Runs::iterator from, std::int64_t shown, std::int64_t source);
    void joinAt(Runs::iterator run);

    Runs m_runs{Run{0, 0, 0, 0}};
};

}  // namespace text

#pragma once
// Display breaks: line breaks a text area shows in a very long line without
// their being in the text.
//
// Scintilla lays out a whole line, measuring every character, for each
// change in it; a line of megabytes (minified HTML, an export without line
// breaks) then takes a second or more a key. Shown in display lines of a few
// kilobytes, such a line costs what a short one does. A break goes where the
// area's word wrapping could end a row anyway: after a run of blanks, or,
// in a word longer than a display line, before a character that is not a
// combining mark. Each break is a line feed in the shown text that stands
// for no bytes (the text area keeps where they are).

#include "text/display_map.h"
#include "text/encodings.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <vector>

namespace text {

// Scintilla wraps lines in idle time at least a screenful and 50 lines at
// once, so the length of a display line bounds how long the window stops
// answering then: about 0.15 s for lines of 2 KiB.
struct BreakRule {
    // A display line longer than this many bytes is broken,
    std::int64_t limit = 8 * 1024;
    // each break after the first run of blanks this far into a display line,
    std::int64_t target = 2 * 1024;
    // or, with none up to here, at the first character boundary from here.
    std::int64_t hard = 4 * 1024;
};

// Where breaks go in shown UTF-8: offsets of `shown`, ascending, each break
// going before the byte at its offset. `column` counts the bytes of the
// display line already shown before shown[0] (text being appended).
std::vector<std::int64_t> placeBreaks(QByteArrayView shown, const BreakRule& rule = {}, std::int64_t column = 0);

// The shown text with breaks before the given offsets (ascending, from
// placeBreaks): its UTF-8, its map to the bytes (a break is a character of
// one shown byte and no source bytes) and the breaks' offsets in it.
struct BrokenText {
    QByteArray utf8;
    DisplayMap map;
    std::vector<std::int64_t> breaks;
};
BrokenText withBreaks(const DisplayText& text, const std::vector<std::int64_t>& at);

// The offsets of the breaks in a shown text, ascending, following its edits.
class DisplayBreaks {
public:
    DisplayBreaks() = default;
    explicit DisplayBreaks(std::vector<std::int64_t> at) : m_at(std::move(at)) {}

    bool isEmpty() const { return m_at.empty(); }
    const std::vector<std::int64_t>& offsets() const { return m_at; }
    bool contains(std::int64_t shown) const;
    // Breaks before a shown offset.
    std::int64_t countBefore(std::int64_t shown) const;
    // Breaks in [from, to), as offsets from `from`.
    std::vector<std::int64_t> within(std::int64_t from, std::int64_t to) const;

    // Shown text of `length` bytes inserted at an offset, holding breaks at
    // these offsets of its own; shown text removed, its breaks returned as
    // offsets of the removed text.
    void insert(std::int64_t shown, std::int64_t length, const std::vector<std::int64_t>& pieceBreaks);
    std::vector<std::int64_t> remove(std::int64_t shown, std::int64_t length);

    friend bool operator==(const DisplayBreaks&, const DisplayBreaks&) = default;

private:
    std::vector<std::int64_t> m_at;
};

// Shown UTF-8 without the breaks in it: `shown` starts at shown offset
// `from` of a text with these breaks.
QByteArray withoutBreaks(QByteArrayView shown, std::int64_t from, const DisplayBreaks& breaks);

}  // namespace text

/*
 * Translates between byte positions in the shown text and UTF-16 code units, over a sorted list of
 * blocks whose first starts at 0. An edit only adjusts the blocks and marks one uncounted;
 * counting waits for the next unitsBefore() or positionAt(), which count what is due and add up
 * the stored totals. Both count through unitsOf(), which takes ASCII runs at their length and asks
 * Scintilla only about stretches wellFormedUnits() turns down. A change of the text has to be
 * followed here, or everything cleared, before the next question, since the block starts are used
 * without a check.
 */
#include "editor/textarea_units.h"

#include "base/parallel.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace editor {

namespace {

using Sci = QsciScintillaBase;

constexpr qint64 kBlockBytes = qint64{64} << 10;
// From this many bytes to count, blocks are counted on several threads at
// once: a whole new text of 100 MiB, counted for a reader's first question
// about it, took 0.08 s on one.
constexpr qint64 kAtOnceFrom = qint64{1} << 20;

// Where char is signed, 0xC3 would be negative and pass for ASCII without the cast.
bool isAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// The length of the run of ASCII bytes at the start.
qint64 asciiRun(const char* bytes, qint64 length) {
    qint64 at = 0;
    for (; at + 8 <= length; at += 8) {
        std::uint64_t word;
        // Copied, since the bytes may lie at any alignment. A top bit set in the word only says
        // that one of the eight is beyond ASCII; the bytewise loop finds which, and also takes the
        // last few bytes.
        std::memcpy(&word, bytes + at, 8);
        if (word & 0x8080808080808080u)
            break;
    }
    while (at < length && isAscii(bytes[at]))
        ++at;
    return at;
}

// The length of the run of bytes beyond ASCII at the start.
qint64 nonAsciiRun(const char* bytes, qint64 length) {
    qint64 at = 0;
    while (at < length && !isAscii(bytes[at]))
        ++at;
    return at;
}

// The code units of well-formed UTF-8 without ASCII, or -1 where any of it
// is not, or is a noncharacter (U+FDD0 to U+FDEF, U+nFFFE, U+nFFFF), which
// Scintilla counts byte by byte.
qint64 wellFormedUnits(const unsigned char* bytes, qint64 length) {
    qint64 units = 0;
    for (qint64 at = 0; at < length;) {
        const unsigned char lead = bytes[at];
        const int width = lead >= 0xC2 && lead <= 0xDF   ? 2
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                         : 0;
        if (width == 0 || at + width > length)
            return -1;
        for (int i = 1; i < width; ++i)
            if ((bytes[at + i] & 0xC0) != 0x80)
                return -1;
        const unsigned char second = bytes[at + 1];
        // Turns down overlong forms (E0 80, F0 80), surrogates (ED A0) and anything above U+10FFFF
        // (F4 90); the overlong leads C0 and C1 already got width 0.
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) ||
            (lead == 0xF4 && second >= 0x90))
            return -1;
        const unsigned char last = bytes[at + width - 1];
        const bool endsFFFEorFFFF = (last == 0xBE || last == 0xBF) && bytes[at + width - 2] == 0xBF;
        // EF BF BE is U+FFFE and EF B7 90 is U+FDD0. In four bytes, a second byte ending in the
        // bits 1111 before BF BE or BF BF makes the low sixteen bits FFFE or FFFF: F0 9F BF BE is
        // U+1FFFE.
        if ((width == 3 && lead == 0xEF && second == 0xBF && endsFFFEorFFFF) ||
            (width == 3 && lead == 0xEF && second == 0xB7 && bytes[at + 2] >= 0x90 && bytes[at + 2] <= 0xAF) ||
            (width == 4 && (second & 0x0F) == 0x0F && endsFFFEorFFFF))
            return -1;
        // Four bytes stand for a character above U+FFFF, which UTF-16 writes as a surrogate pair.
        units += width == 4 ? 2 : 1;
        at += width;
    }
    return units;
}

// The units of bytes, the stretches beyond ASCII counted by `span(from, to)`
// (offsets into the bytes); -1 where `span` gives -1.
template <typename Span>
qint64 unitsOf(const char* bytes, qint64 length, const Span& span) {
    qint64 units = 0;
    for (qint64 at = 0; at < length;) {
        const qint64 run = asciiRun(bytes + at, length - at);
        units += run;
        at += run;
        const qint64 end = at + nonAsciiRun(bytes + at, length - at);
        if (end > at) {
            const qint64 spanUnits = span(at, end);
            if (spanUnits < 0)
                return -1;
            units += spanUnits;
        }
        at = end;
    }
    return units;
}

}  // namespace

// One uncounted block stays even for an empty text: the other methods index the first block
// without asking whether there is one.
void ShownUnits::clear() { m_blocks.assign(1, Block{}); }

void ShownUnits::modifying(int type, qint64 position, qint64 length) {
    if (type & Sci::SC_MOD_BEFOREINSERT)
        inserting(position, length);
    else if (type & Sci::SC_MOD_BEFOREDELETE)
        removing(position, length);
}

void ShownUnits::inserting(qint64 position, qint64 length) {
    if (length <= 0)
        return;
    const size_t block = blockOf(position);
    m_blocks[block].units = -1;
    for (size_t i = block + 1; i < m_blocks.size(); ++i)
        m_blocks[i].start += length;
}

// With blocks at 0, 65536 and 131072, removing 10 bytes at 65530 marks the first, erases the
// second (65536 lies before 65540) and moves the third to 131062; what was left of the second now
// belongs to the first.
void ShownUnits::removing(qint64 position, qint64 length) {
    if (length <= 0)
        return;
    const size_t block = blockOf(position);
    m_blocks[block].units = -1;
    // A block whose first byte goes goes with it.
    auto first = m_blocks.begin() + qsizetype(block) + 1;
    auto last = std::find_if(first, m_blocks.end(), [&](const Block& b) { return b.start >= position + length; });
    const auto kept = m_blocks.erase(first, last);
    for (auto it = kept; it != m_blocks.end(); ++it)
        it->start -= length;
    // What is left of the block may be nothing at all.
    if (block + 1 < m_blocks.size() && m_blocks[block + 1].start == m_blocks[block].start)
        m_blocks.erase(m_blocks.begin() + qsizetype(block));
}

qint64 ShownUnits::length() const { return m_area.SendScintilla(Sci::SCI_GETLENGTH); }

const char* ShownUnits::pointer(qint64 from, qint64 to) const {
    return reinterpret_cast<const char*>(
        m_area.SendScintilla(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), long(to - from)));
}

// The last block's end is not stored but asked of Scintilla, so an edit in that block has no start
// to move.
qint64 ShownUnits::endOf(size_t block) const {
    return block + 1 < m_blocks.size() ? m_blocks[block + 1].start : length();
}

// With blocks at 0 and 65536, position 65536 gives block 0 and 65537 gives block 1. Text inserted
// right at a boundary thus joins the block before, and the block after keeps the ASCII byte it
// starts with.
size_t ShownUnits::blockOf(qint64 position) const {
    const auto after = std::lower_bound(m_blocks.begin(), m_blocks.end(), position,
                                        [](const Block& b, qint64 at) { return b.start < at; });
    return after == m_blocks.begin() ? 0 : size_t(after - m_blocks.begin()) - 1;
}

size_t ShownUnits::split(size_t block) {
    const qint64 from = m_blocks[block].start;
    const qint64 to = endOf(block);
    if (to - from <= 2 * kBlockBytes)
        return 0;
    const char* bytes = pointer(from, to);
    std::vector<Block> parts;
    // A cut moves on to the next ASCII byte, or is dropped where none is left. 200 KiB of ASCII
    // from 0 is cut at 64 and 128 KiB, the last part keeping 72 KiB; a long run beyond ASCII makes
    // a larger block.
    for (qint64 at = from + kBlockBytes; at < to - kBlockBytes; at += kBlockBytes) {
        at += nonAsciiRun(bytes + (at - from), to - at);
        if (at < to)
            parts.push_back(Block{at, -1});
    }
    m_blocks.insert(m_blocks.begin() + qsizetype(block) + 1, parts.begin(), parts.end());
    return parts.size();
}

void ShownUnits::count(size_t block) {
    // After a split this block is only the first part; the parts added follow it uncounted, and
    // the callers' loops come to them next.
    split(block);
    m_blocks[block].units = countRange(m_blocks[block].start, endOf(block));
}

void ShownUnits::countAtOnce(qint64 position) {
    // The blocks to count that end by the position.
    size_t first = m_blocks.size();
    size_t last = 0;
    qint64 due = 0;
    const qint64 length = this->length();
    for (size_t block = 0; block < m_blocks.size(); ++block) {
        const qint64 end = block + 1 < m_blocks.size() ? m_blocks[block + 1].start : length;
        if (end > position)
            break;
        if (m_blocks[block].units < 0) {
            first = std::min(first, block);
            last = block;
            due += end - m_blocks[block].start;
        }
    }
    if (due < kAtOnceFrom)
        return;
    // The range grows with the blocks each split adds, so that the last one due is still within
    // it.
    for (size_t block = first; block <= last; ++block)
        if (m_blocks[block].units < 0)
            last += split(block);
    // Read where Scintilla keeps them, in one piece: nothing changes them
    // while the threads count.
    const qint64 from = m_blocks[first].start;
    // Asked for after the splits, which ask for ranges of their own: Scintilla may move its text
    // to hand out a range in one piece.
    const char* bytes = pointer(from, endOf(last));
    struct Due {
        size_t block;
        qint64 start;
        qint64 end;
    };
    std::vector<Due> blocks;
    for (size_t block = first; block <= last; ++block)
        if (m_blocks[block].units < 0)
            blocks.push_back({block, m_blocks[block].start, endOf(block)});
    std::vector<qint64> units(blocks.size(), -1);
    const std::size_t shares = base::parallelShares();
    base::runInParallel(shares, [&](std::size_t share) {
        // With 4 shares, share 1 takes blocks 1, 5, 9 and so on. Each thread writes only its own
        // elements of units, so no lock is needed, and none of them calls Scintilla.
        for (std::size_t k = share; k < blocks.size(); k += shares) {
            const char* at = bytes + (blocks[k].start - from);
            // Stretches that are not well-formed are left to Scintilla,
            // on this thread afterwards.
            units[k] = unitsOf(at, blocks[k].end - blocks[k].start, [at](qint64 spanFrom, qint64 spanTo) {
                return wellFormedUnits(reinterpret_cast<const unsigned char*>(at + spanFrom), spanTo - spanFrom);
            });
        }
    });
    // A single stretch turned down leaves its whole block at -1, to be counted anew here. No block
    // is split after the list was made, so its indices still hold.
    for (std::size_t k = 0; k < blocks.size(); ++k)
        m_blocks[blocks[k].block].units = units[k] >= 0 ? units[k] : countRange(blocks[k].start, blocks[k].end);
}

qint64 ShownUnits::countRange(qint64 from, qint64 to) {
    if (to <= from)
        return 0;
    const char* bytes = pointer(from, to);
    // The stretches come as offsets into the bytes, while Scintilla wants positions in the
    // document: hence from is added.
    return unitsOf(bytes, to - from, [this, bytes, from](qint64 spanFrom, qint64 spanTo) {
        return countSpan(bytes + spanFrom, from + spanFrom, from + spanTo);
    });
}

// A stretch without ASCII (its bytes from `from` to `to`) lies between two
// character boundaries: its code units as Scintilla counts them.
qint64 ShownUnits::countSpan(const char* bytes, qint64 from, qint64 to) {
    if (to <= from)
        return 0;
    const qint64 units = wellFormedUnits(reinterpret_cast<const unsigned char*>(bytes), to - from);
    return units >= 0 ? units
                      : m_area.SendScintilla(Sci::SCI_COUNTCODEUNITS, static_cast<unsigned long>(from), long(to));
}

qint64 ShownUnits::unitsBefore(qint64 position) {
    position = std::clamp<qint64>(position, 0, length());
    countAtOnce(position);
    qint64 units = 0;
    size_t block = 0;
    // Counting may split the block and bring its end nearer, which still lies by the position.
    for (; block < m_blocks.size() && endOf(block) <= position; ++block) {
        if (m_blocks[block].units < 0)
            count(block);
        units += m_blocks[block].units;
    }
    // The part of a block before the position is counted each time and not stored. With blocks at
    // 0 and 65536, position 70000 takes the first block's total and counts 4464 bytes.
    if (block < m_blocks.size())
        units += countRange(m_blocks[block].start, position);
    return units;
}

qint64 ShownUnits::positionAt(qint64 units) {
    countAtOnce(length());
    size_t block = 0;
    for (; block < m_blocks.size(); ++block) {
        if (m_blocks[block].units < 0)
            count(block);
        // Units equal to the block's total go on to the next block with 0 left, which gives that
        // block's start, or the text's length after the last block.
        if (units < m_blocks[block].units)
            break;
        units -= m_blocks[block].units;
    }
    if (block == m_blocks.size())
        return length();
    const qint64 from = m_blocks[block].start;
    const qint64 to = endOf(block);
    const char* bytes = pointer(from, to);
    for (qint64 at = from; at < to;) {
        const qint64 run = asciiRun(bytes + (at - from), to - at);
        // Also true where the units end just at the run's end, so the start of the stretch after
        // it is found without asking Scintilla.
        if (units <= run)
            return at + units;
        units -= run;
        at += run;
        const qint64 end = at + nonAsciiRun(bytes + (at - from), to - at);
        const qint64 spanUnits = countSpan(bytes + (at - from), at, end);
        // In "ab", a four-byte character and "c", 3 units leave 1 after the run; the character has
        // 2, so the place lies inside its pair and Scintilla decides the position.
        if (units < spanUnits)
            return m_area.SendScintilla(Sci::SCI_POSITIONRELATIVECODEUNITS, static_cast<unsigned long>(at),
                                        long(units));
        units -= spanUnits;
        at = end;
    }
    return to;
}

}  // namespace editor

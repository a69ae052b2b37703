#pragma once
// Where the shown text of a text area lies in UTF-16 code units, the unit a
// screen reader counts in, kept in blocks of about 64 KiB.
//
// Scintilla can keep an index of UTF-16 line starts itself, but it builds
// one for a whole new text at about 400 MB/s (0.25 s for 100 MiB) and the
// reader asks at once. Here a block's units are counted when first needed:
// ASCII at memory speed, valid UTF-8 by its lead bytes, and anything else by
// Scintilla itself, so that bytes which form no character count as
// Scintilla counts them. An edit marks the block it falls in to be counted
// again and moves the blocks after it. Every block starts before an ASCII
// byte, which is a character of its own whatever comes before it, so the
// counts of the blocks add up.

#include <QtGlobal>

#include <vector>

class QsciScintillaBase;

namespace editor {

class ShownUnits {
public:
    explicit ShownUnits(QsciScintillaBase& area) : m_area(area) {}

    // The whole text was replaced: nothing is counted.
    void clear();
    // Follows a modification Scintilla tells before it is made (its
    // SC_MOD_BEFOREINSERT and SC_MOD_BEFOREDELETE notices; others are left).
    void modifying(int type, qint64 position, qint64 length);
    // Shown text is about to be inserted or removed at a position.
    void inserting(qint64 position, qint64 length);
    void removing(qint64 position, qint64 length);

    // The code units before a character boundary of the shown text.
    qint64 unitsBefore(qint64 position);
    // The position that many code units into the shown text, found as
    // SCI_POSITIONRELATIVECODEUNITS finds it within the character there; the
    // text's length beyond its end.
    qint64 positionAt(qint64 units);

private:
    struct Block {
        qint64 start = 0;
        qint64 units = -1;  // -1: to be counted
    };
    qint64 length() const;
    // The shown text from one position to another, where Scintilla keeps it
    // (valid until the text next changes).
    const char* pointer(qint64 from, qint64 to) const;
    qint64 endOf(size_t block) const;
    // The block a position falls in: the last one starting before it (the
    // first one for position 0).
    size_t blockOf(qint64 position) const;
    // Splits a block that has grown into blocks of about the usual size, to
    // be counted; how many it added.
    size_t split(size_t block);
    // Counts a block's units, split first.
    void count(size_t block);
    // Counts the blocks not counted yet that end by a position, on several
    // threads at once where there is much to count.
    void countAtOnce(qint64 position);
    qint64 countRange(qint64 from, qint64 to);
    qint64 countSpan(const char* bytes, qint64 from, qint64 to);  // bytes: those at from

    QsciScintillaBase& m_area;
    std::vector<Block> m_blocks{Block{}};
};

}  // namespace editor

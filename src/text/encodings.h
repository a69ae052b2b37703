#pragma once
// The 97 named text encodings a text can be labelled with, and the
// conversions between a labelled byte string and what the user sees.
//
// A label never changes the bytes: it only says how to read them.

#include "text/display_map.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <memory>

namespace text {

constexpr int kEncodingRows = 97;
constexpr int kSystemDefaultRow = 78;  // "SystemDefault"

// What reads and writes a row's bytes.
enum class Converter {
    Utf8,   // the system default (UTF-8), read byte for byte
    Icu,    // an ICU converter, converterName
    Table,  // a table generated into this folder, converterName
};

// One row of the encodings list; rows count from 1.
struct EncodingRow {
    int row;
    const char* name;  // the row's text as the encodings box lists it
    Converter converter;
    // The ICU converter or generated table; "UTF-8" for the UTF-8 rows and
    // nullptr for the rows that have no mapping anywhere and so fall back to
    // the system default.
    const char* converterName;
    // "UTF16" and "UTF32" carry no byte order in their names: without a
    // byte-order mark they are big-endian (converterName), the order the
    // Unicode standard gives unmarked text; a little-endian mark selects
    // this converter instead. nullptr for every other row.
    const char* littleEndianByMark = nullptr;
};

// The row's entry; an out-of-range row gives the system default row.
const EncodingRow& encodingRow(int row);

// Any stored row brought into 1..97: every other value is the system default.
int normalizedRow(std::int64_t row);

// The row whose converter reads these bytes: for "UTF16" and "UTF32" the
// row of the byte order their mark gives (unmarked: big-endian), which
// reads and writes any bytes in that order, for every other row the row
// itself. A text's order is decided once, from its whole bytes: a piece
// of it read on its own would be read by its own start.
const EncodingRow& rowReading(const EncodingRow& row, QByteArrayView bytes);

// The length of the byte-order mark a text of the row starts with, where
// the row reads one: EF BB BF in a row read as UTF-8, and either order's
// mark in "UTF16" and "UTF32", whose byte order it decides; 0 otherwise. Such
// a mark stays the text's first bytes through every edit: edits at the
// text's start go in after it, so the text reads in one byte order and as
// the area shows it.
qsizetype leadingMarkLength(QByteArrayView bytes, const EncodingRow& row);
// Whether the first bytes of a text that comes in pieces start with such a
// mark, or, fewer than a mark's, may yet: they are the first bytes of one.
bool mayLeadWithMark(QByteArrayView first, const EncodingRow& row);

// True when the row reads its bytes as UTF-8: the system default, "UCS4",
// "UTF8" and the rows that have no mapping and fall back to the system
// default. Such text is shown byte for byte.
bool isUtf8Row(int row);

// Whether operations that look for ASCII (tags, line ends, attribute names)
// can work on the row's bytes as they are: the row reads no state from
// earlier bytes, every byte below 0x80 is that ASCII character wherever it
// stands, and no other byte or sequence reads as an ASCII character. Told by
// the row's converter and its mapping, worked out once per converter.
bool isAsciiTransparent(const EncodingRow& row);
inline bool isAsciiTransparent(int row) { return isAsciiTransparent(encodingRow(row)); }

// The text a row reads its bytes as, and bytes for a text: characters the
// row has no bytes for become its substitute. A leading U+FEFF is a
// character like any other, both ways.
QString decode(const QByteArray& bytes, const EncodingRow& row);
QByteArray encode(QStringView text, const EncodingRow& row);
inline QString decode(const QByteArray& bytes, int row) { return decode(bytes, encodingRow(row)); }
inline QByteArray encode(QStringView text, int row) { return encode(text, encodingRow(row)); }

// UTF-8 as characters, a leading byte-order mark kept (QString::fromUtf8
// drops it); invalid bytes become U+FFFD.
QString fromUtf8(QByteArrayView utf8);
// The UTF-8 of that text: the bytes themselves where they are well-formed,
// unconverted; otherwise invalid bytes become U+FFFD.
QByteArray wellFormedUtf8(const QByteArray& utf8);

// What a text area shows for labelled bytes: the text as UTF-8, and the map
// from it to the bytes. For UTF-8 rows utf8 is the bytes themselves (shared,
// not copied) and the map is the identity, so large UTF-8 texts cost nothing.
// Bytes that form no character in the row show as U+FFFD and map to the
// bytes they stand for; so does a noncharacter the row reads (U+FFFE,
// U+FFFF and the others), which the text area would otherwise step through
// byte by byte: its bytes stay as they are, shown as one character.
struct DisplayText {
    QByteArray utf8;
    DisplayMap map;
};
DisplayText toDisplay(const QByteArray& bytes, const EncodingRow& row);
inline DisplayText toDisplay(const QByteArray& bytes, int row) { return toDisplay(bytes, encodingRow(row)); }
// How a noncharacter a row reads comes out of the readings and the maps
// below: shown, as U+FFFD of its own bytes (toDisplay, the text area), or
// as it is (toCharacters, the operations that read and edit characters).
enum class Noncharacters { Shown, AsTheyAre };
// The characters the bytes read as, with the map: toDisplay's, but a
// noncharacter as itself, mapped at its own UTF-8 width (four bytes beyond
// U+FFFF, where U+FFFD has three), so that an operation reads, matches and
// writes back what the bytes hold.
DisplayText toCharacters(const QByteArray& bytes, const EncodingRow& row);
// For a caller that moves the display text elsewhere without holding it
// whole (the text area, which would otherwise hold the bytes, this text and
// its own copy of it at once): rows read the quick way (ASCII copied in
// runs: most single-byte rows, Shift-JIS and the other two-byte rows
// ICU reads) can give it in pieces. `room` is told its size first, then
// `out` gets it piece by piece as it is made; the map comes back. A
// two-byte row's text is read twice for that, to measure it first. Other
// rows' text is made whole first and handed on in one piece.
bool displaysInPieces(const EncodingRow& row);
DisplayMap toDisplayInPieces(const QByteArray& bytes, const EncodingRow& row,
                             const std::function<void(qint64 size)>& room,
                             const std::function<void(QByteArrayView piece)>& out);
// The same, every character read through the row's reading one by one:
// what toDisplay, which copies ASCII in runs where the row allows, gives.
DisplayText toDisplayCharacterByCharacter(const QByteArray& bytes, const EncodingRow& row);

// Writes pieces of text in the encoding a row reads one text's bytes with
// ("UTF16" and "UTF32": the byte order of that text's mark). Each piece
// stands on its own: a stateful encoding starts it in its initial state and
// returns there at its end.
class Encoder {
public:
    // The map encode() gives and the characters readsFromInitialState()
    // expects hold noncharacters as `noncharacters` says: Shown for the text
    // area's (toDisplay), AsTheyAre for toCharacters'.
    Encoder(const EncodingRow& row, QByteArrayView bytes, Noncharacters noncharacters = Noncharacters::Shown);
    ~Encoder();
    Encoder(Encoder&&) noexcept;
    Encoder& operator=(Encoder&&) noexcept;

    // The piece's bytes; with map, the piece's characters are appended to
    // it (UTF-8 widths against the bytes each was written as).
    QByteArray encode(QStringView piece, DisplayMap* map = nullptr);

    // Whether the encoding carries a state from one character to the next
    // (shift sequences), so that bytes read alike only after the same state.
    bool stateful() const;

    // Whether bytes[at...], read by a converter in its initial state, give
    // the characters `expected` (UTF-8) for as far as both go: whether the
    // text's state at `at` reads like the initial one.
    bool readsFromInitialState(QByteArrayView bytes, qsizetype at, QByteArrayView expected);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace text

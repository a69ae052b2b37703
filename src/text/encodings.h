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

// True when the row reads its bytes as UTF-8 (the system default, "UCS4" and
// "UTF8"): such text is shown byte for byte.
bool isUtf8Row(int row);

QString decode(const QByteArray& bytes, int row);
QByteArray encode(QStringView text, int row);

// What a text area shows for labelled bytes: the text as UTF-8, and the map
// from it to the bytes. For UTF-8 rows utf8 is the bytes themselves (shared,
// not copied) and the map is the identity, so large UTF-8 texts cost nothing.
// Bytes that form no character in the row show as U+FFFD and map to the
// bytes they stand for.
struct DisplayText {
    QByteArray utf8;
    DisplayMap map;
};
DisplayText toDisplay(const QByteArray& bytes, int row);

}  // namespace text

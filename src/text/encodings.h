#pragma once
// The 97 named text encodings a text can be labelled with, and the
// conversions between a labelled byte string and what the user sees.
//
// A label never changes the bytes: it only says how to read them.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <utility>
#include <vector>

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

// What a text area shows for labelled bytes: the text as UTF-8, and for
// every character boundary of that UTF-8 the byte offset in the source it
// stands for. boundaries is empty when utf8 is the source itself (UTF-8
// rows), which keeps large UTF-8 texts free of any copy or table.
// Invalid source bytes show as U+FFFD and map to the bytes they stand for.
struct DisplayText {
    QByteArray utf8;
    // Pairs (display offset, source offset), ascending in both, one per
    // character boundary including the end; empty for UTF-8 rows.
    std::vector<std::pair<std::int64_t, std::int64_t>> boundaries;
};
DisplayText toDisplay(const QByteArray& bytes, int row);

}  // namespace text

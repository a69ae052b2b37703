// The encodings layer: what a text area shows for labelled bytes is the
// decoded text, every character maps to bytes of its own in order, a
// decoded text survives encoding and decoding again, and the same bytes read
// the same where the converter's 64 KiB chunks meet.

#include "fuzz_input.h"

#include "text/encodings.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr qsizetype kChunk = 1 << 16;

// A character that no row reads as part of its neighbours, as the row's bytes.
QByteArray filler(int row) {
    const text::EncodingRow& entry = text::encodingRow(row);
    const QByteArrayView name(entry.converterName ? entry.converterName : "");
    if (name.startsWith("UTF-16BE"))
        return QByteArray("\0 ", 2);
    if (name.startsWith("UTF-16LE"))
        return QByteArray(" \0", 2);
    if (name.startsWith("UTF-32BE"))
        return QByteArray("\0\0\0 ", 4);
    if (name.startsWith("UTF-32LE"))
        return QByteArray(" \0\0\0", 4);
    return " ";
}

void checkMap(const text::DisplayText& shown, const QByteArray& bytes, bool utf8Row) {
    const auto& runs = shown.map.runs();
    FUZZ_CHECK(shown.map.shownLength() == shown.utf8.size());
    FUZZ_CHECK(shown.map.sourceLength() == bytes.size());
    for (qsizetype i = 0; i + 1 < runs.size(); ++i) {
        const auto& run = runs[i];
        FUZZ_CHECK(run.shownWidth >= 1 && run.sourceWidth >= 0);
        FUZZ_CHECK(runs[i + 1].shown - run.shown > 0);
        FUZZ_CHECK((runs[i + 1].shown - run.shown) % run.shownWidth == 0);
        const qint64 count = (runs[i + 1].shown - run.shown) / run.shownWidth;
        FUZZ_CHECK(runs[i + 1].source - run.source == count * run.sourceWidth);
        // Every character starts where a UTF-8 sequence starts; a UTF-8
        // row's map counts bytes, whatever they are.
        for (qint64 k = 0; !utf8Row && k < count && k < 64; ++k)
            FUZZ_CHECK((shown.utf8[run.shown + k * run.shownWidth] & 0xC0) != 0x80);
    }
}

// The number of bytes behind each character, in order.
std::vector<qint64> sourceWidths(const text::DisplayMap& map) {
    std::vector<qint64> widths;
    const auto& runs = map.runs();
    for (qsizetype i = 0; i + 1 < runs.size(); ++i)
        widths.insert(widths.end(), size_t((runs[i + 1].shown - runs[i].shown) / runs[i].shownWidth),
                      runs[i].sourceWidth);
    return widths;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const int row = 1 + in.byte() % text::kEncodingRows;
    const int before = in.byte() % 16;  // bytes of the text before the chunk edge
    const QByteArray bytes = in.rest();

    // Bytes taken as they are where they are well-formed UTF-8 read as their
    // text does.
    FUZZ_CHECK(text::wellFormedUtf8(bytes) == text::fromUtf8(bytes).toUtf8());

    const text::DisplayText shown = text::toDisplay(bytes, row);
    const QString decoded = text::decode(bytes, row);
    // A UTF-8 row shows its bytes as they are, invalid ones included; any
    // other row its characters, a noncharacter as U+FFFD, where the
    // operations read it as itself.
    QString decodedShown = decoded;
    for (qsizetype i = 0; i < decodedShown.size(); ++i) {
        const bool pair = decodedShown[i].isHighSurrogate() && i + 1 < decodedShown.size();
        const char32_t cp =
            pair ? QChar::surrogateToUcs4(decodedShown[i], decodedShown[i + 1]) : decodedShown[i].unicode();
        if (QChar::isNonCharacter(cp))
            decodedShown.replace(i, pair ? 2 : 1, QChar(0xFFFD));
        else if (pair)
            ++i;
    }
    FUZZ_CHECK(shown.utf8 == (text::isUtf8Row(row) ? bytes : decodedShown.toUtf8()));
    checkMap(shown, bytes, text::isUtf8Row(row));
    const text::DisplayText characters = text::toCharacters(bytes, text::encodingRow(row));
    FUZZ_CHECK(characters.utf8 == (text::isUtf8Row(row) ? bytes : decoded.toUtf8()));
    checkMap(characters, bytes, text::isUtf8Row(row));
    // Character for character the same bytes.
    FUZZ_CHECK(sourceWidths(characters.map) == sourceWidths(shown.map));
    // Given in pieces, the same text and map, its size told first.
    {
        qint64 told = -1;
        QByteArray pieces;
        const text::DisplayMap map = text::toDisplayInPieces(
            bytes, text::encodingRow(row), [&](qint64 n) { told = n; }, [&](QByteArrayView piece) { pieces += piece; });
        FUZZ_CHECK(pieces == shown.utf8 && told == shown.utf8.size() && map == shown.map);
    }

    // A text read without a flaw reads the same once written back; a code
    // read as several characters (sourceWidth 0 before its last) is written
    // back one character at a time, which no table maps back to the code.
    const bool oneCharacterPerCode = std::all_of(shown.map.runs().begin(), std::prev(shown.map.runs().end()),
                                                 [](const text::DisplayRun& run) { return run.sourceWidth > 0; });
    if (!decoded.contains(QChar(0xFFFD)) && oneCharacterPerCode)
        FUZZ_CHECK(text::decode(text::encode(decoded, row), row) == decoded);

    // The same bytes behind filler that ends a few bytes after the chunk
    // edge read as they read alone. "UTF16" and "UTF32" take their byte
    // order from the text's start, so the bytes alone read with the order
    // the filler gives them.
    const QByteArray fill = filler(row);
    const qsizetype fillerCount = (kChunk - before) / fill.size();
    const QByteArray fillerText = fill.repeated(fillerCount);
    static QHash<QByteArray, text::DisplayText> fillers;  // by row and length: read once each
    const QByteArray key = QByteArray::number(row) + ':' + QByteArray::number(fillerCount);
    if (!fillers.contains(key))
        fillers.insert(key, text::toDisplay(fillerText, row));
    const text::DisplayText& fillerShown = fillers[key];
    const text::EncodingRow& entry = text::encodingRow(row);
    const int aloneRow = entry.littleEndianByMark ? row + 1 : row;  // the big-endian row after it
    const text::DisplayText alone = text::toDisplay(bytes, aloneRow);
    const text::DisplayText atEdge = text::toDisplay(fillerText + bytes, row);
    FUZZ_CHECK(atEdge.utf8 == fillerShown.utf8 + alone.utf8);
    text::DisplayMap expected = fillerShown.map;
    expected.insert(expected.shownLength(), alone.map);
    FUZZ_CHECK(atEdge.map == expected);
    return 0;
}

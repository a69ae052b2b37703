#include "text/encodings.h"

#include "text/legacy_codec.h"
#include "text/result_buffer.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace text {
namespace {

using enum Converter;

// The rows in the list's order. Rows whose converterName is nullptr have no
// mapping on this system and read their bytes as the system default.
// clang-format off
constexpr std::array<EncodingRow, kEncodingRows> kRows{{
    {1, "ASCII", Icu, "US-ASCII"},
    {2, "DOSArabic", Icu, "ibm-720"},
    {3, "DOSBalticRim", Icu, "ibm-775"},
    {4, "DOSCanadianFrench", Icu, "ibm-863"},
    {5, "DOSChineseSimplif", Icu, "windows-936-2000"},
    {6, "DOSChineseTrad", Icu, "windows-950-2000"},
    {7, "DOSCyrillic", Icu, "ibm-855"},
    {8, "DOSGreek", Icu, "ibm-737"},
    {9, "DOSGreek1", Icu, "ibm-851"},
    {10, "DOSGreek2", Icu, "ibm-869"},
    {11, "DOSHebrew", Icu, "ibm-862"},
    {12, "DOSIcelandic", Icu, "ibm-861"},
    {13, "DOSJapanese", Icu, "ibm-943_P15A-2003"},
    {14, "DOSKorean", Icu, "windows-949-2000"},
    {15, "DOSLatin1", Icu, "ibm-850"},
    {16, "DOSLatin2", Icu, "ibm-852"},
    {17, "DOSLatinUS", Icu, "ibm-437"},
    {18, "DOSNordic", Icu, "ibm-865"},
    {19, "DOSPortuguese", Icu, "ibm-860"},
    {20, "DOSRussian", Icu, "ibm-866"},
    {21, "DOSThai", Icu, "windows-874-2000"},
    {22, "DOSTurkish", Icu, "ibm-857"},
    {23, "ISOLatin1", Icu, "ISO-8859-1"},
    {24, "ISOLatin2", Icu, "ISO-8859-2"},
    {25, "ISOLatin3", Icu, "ISO-8859-3"},
    {26, "ISOLatin4", Icu, "ISO-8859-4"},
    {27, "ISOLatin5", Icu, "ISO-8859-9"},
    {28, "ISOLatin6", Icu, "ISO-8859-10"},
    {29, "ISOLatin7", Icu, "ISO-8859-13"},
    {30, "ISOLatin8", Icu, "ISO-8859-14"},
    {31, "ISOLatin9", Icu, "ISO-8859-15"},
    {32, "ISOLatinArabic", Icu, "ISO-8859-6"},
    {33, "ISOLatinCyrillic", Icu, "ISO-8859-5"},
    {34, "ISOLatinGreek", Icu, "ISO-8859-7"},
    {35, "ISOLatinHebrew", Icu, "ISO-8859-8"},
    {36, "KOI8_R", Icu, "KOI8-R"},
    {37, "MacArabic", Table, "MacArabic"},
    {38, "MacArmenian", Utf8, nullptr},
    {39, "MacBengali", Utf8, nullptr},
    {40, "MacBurmese", Utf8, nullptr},
    {41, "MacCeltic", Utf8, nullptr},
    {42, "MacCentralEurRoman", Icu, "x-mac-centraleurroman"},
    {43, "MacChineseSimp", Table, "MacChineseSimp"},
    {44, "MacChineseTrad", Table, "MacChineseTrad"},
    {45, "MacCroatian", Table, "MacCroatian"},
    {46, "MacCyrillic", Icu, "x-mac-cyrillic"},
    {47, "MacDevanagari", Utf8, nullptr},
    {48, "MacDingbats", Table, "MacDingbats"},
    {49, "MacEthiopic", Utf8, nullptr},
    {50, "MacExtArabic", Utf8, nullptr},
    {51, "MacGaelic", Utf8, nullptr},
    {52, "MacGeorgian", Utf8, nullptr},
    {53, "MacGreek", Icu, "x-mac-greek"},
    {54, "MacGujarati", Utf8, nullptr},
    {55, "MacGurmukhi", Utf8, nullptr},
    {56, "MacHebrew", Table, "MacHebrew"},
    {57, "MacIcelandic", Table, "MacIcelandic"},
    {58, "MacJapanese", Table, "MacJapanese"},
    {59, "MacKannada", Utf8, nullptr},
    {60, "MacKhmer", Utf8, nullptr},
    {61, "MacKorean", Table, "MacKorean"},
    {62, "MacLaotian", Utf8, nullptr},
    {63, "MacMalayalam", Utf8, nullptr},
    {64, "MacMongolian", Utf8, nullptr},
    {65, "MacOriya", Utf8, nullptr},
    {66, "MacRoman", Icu, "macintosh"},
    {67, "MacRomanLatin1", Utf8, nullptr},
    {68, "MacRomanian", Table, "MacRomanian"},
    {69, "MacSinhalese", Utf8, nullptr},
    {70, "MacSymbol", Table, "MacSymbol"},
    {71, "MacTamil", Utf8, nullptr},
    {72, "MacTelugu", Utf8, nullptr},
    {73, "MacThai", Table, "MacThai"},
    {74, "MacTibetan", Utf8, nullptr},
    {75, "MacTurkish", Icu, "x-mac-turkish"},
    {76, "MacVietnamese", Utf8, nullptr},
    {77, "ShiftJIS", Icu, "Shift_JIS"},
    {78, "SystemDefault", Utf8, "UTF-8"},
    {79, "UCS4", Utf8, "UTF-8"},  // the system default, not a UTF-32 row
    {80, "UTF16", Icu, "UTF-16BE", "UTF-16LE"},
    {81, "UTF16BE", Icu, "UTF-16BE"},
    {82, "UTF16LE", Icu, "UTF-16LE"},
    {83, "UTF32", Icu, "UTF-32BE", "UTF-32LE"},
    {84, "UTF32BE", Icu, "UTF-32BE"},
    {85, "UTF32LE", Icu, "UTF-32LE"},
    {86, "UTF8", Utf8, "UTF-8"},
    {87, "WindowsANSI", Icu, "windows-1252"},
    {88, "WindowsArabic", Icu, "windows-1256"},
    {89, "WindowsBalticRim", Icu, "windows-1257"},
    {90, "WindowsCyrillic", Icu, "windows-1251"},
    {91, "WindowsGreek", Icu, "windows-1253"},
    {92, "WindowsHebrew", Icu, "windows-1255"},
    {93, "WindowsKoreanJohab", Table, "WindowsKoreanJohab"},
    {94, "WindowsLatin1", Icu, "windows-1252"},
    {95, "WindowsLatin2", Icu, "windows-1250"},
    {96, "WindowsLatin5", Icu, "windows-1254"},
    {97, "WindowsVietnamese", Icu, "windows-1258"},
}};
// clang-format on

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using IcuConverter = std::unique_ptr<UConverter, ConverterCloser>;

// Reads every byte sequence that forms no character as U+FFFD. ICU's own
// substitute would give U+001A for a single such byte in some converters.
void substituteReplacementCharacter(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                                    UConverterCallbackReason reason, UErrorCode* status) {
    if (reason > UCNV_IRREGULAR)
        return;
    *status = U_ZERO_ERROR;
    const UChar replacement = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

// The ICU converter for these bytes of the row: "UTF16" and "UTF32" take
// their byte order from a leading byte-order mark.
IcuConverter openIcu(const EncodingRow& row, QByteArrayView bytes) {
    const char* name = row.converterName;
    if (row.littleEndianByMark) {
        const bool utf32 = std::string_view(name).starts_with("UTF-32");
        const QByteArrayView mark = utf32 ? QByteArrayView("\xFF\xFE\0\0", 4) : QByteArrayView("\xFF\xFE", 2);
        if (bytes.startsWith(mark))
            name = row.littleEndianByMark;
    }
    UErrorCode status = U_ZERO_ERROR;
    IcuConverter converter(ucnv_open(name, &status));
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("no converter ") + name);
    ucnv_setToUCallBack(converter.get(), substituteReplacementCharacter, nullptr, nullptr, nullptr, &status);
    return converter;
}

// Calls visit(code point, source offset) for each character the row reads
// from the bytes, in order; bytes that form no character give U+FFFD at
// their offset. A character read as several code points visits each of them
// at the character's offset.
template <typename Visit>
void readCharacters(QByteArrayView bytes, const EncodingRow& row, Visit&& visit) {
    if (row.converter == Table) {
        const legacy::LegacyCodec* table = legacy::codec(row.converterName);
        for (qsizetype at = 0; at < bytes.size();) {
            const auto decoded = table->decodeAt(bytes, at);
            for (char32_t cp : decoded.characters)
                visit(cp, at);
            at += decoded.length;
        }
        return;
    }
    // ICU reads the bytes a chunk at a time into UTF-16 with the source
    // offset of every unit. The room takes what any of the rows' converters
    // make of a chunk (at most two units a byte) and of a character held
    // back from the chunk before.
    constexpr qsizetype kChunk = 1 << 16;
    constexpr qsizetype kRoom = 2 * kChunk + 64;
    IcuConverter converter = openIcu(row, bytes);
    std::vector<UChar> units(kRoom);
    std::vector<int32_t> offsets(kRoom);
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const char* source = begin;
    // Where units without an offset of their own (-1) come from: the rest of
    // a character whose output did not fit, or one whose bytes began in an
    // earlier chunk.
    std::int64_t carried = 0;
    std::int64_t at = 0;
    char16_t high = 0;  // a lead surrogate waiting for its trail
    std::int64_t highAt = 0;
    bool last = false;
    do {
        const char* const chunk = source;
        const char* const chunkEnd = end - source > kChunk ? source + kChunk : end;
        UChar* target = units.data();
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(converter.get(), &target, units.data() + kRoom, &source, chunkEnd, offsets.data(),
                       /*flush=*/chunkEnd == end, &status);
        const bool overflow = status == U_BUFFER_OVERFLOW_ERROR;
        if (U_FAILURE(status) && !overflow)
            throw std::runtime_error(u_errorName(status));
        for (qsizetype i = 0; i < target - units.data(); ++i) {
            at = offsets[i] >= 0 ? (chunk - begin) + offsets[i] : carried;
            const char16_t u = units[i];
            if (high) {
                if (QChar::isLowSurrogate(u)) {
                    visit(QChar::surrogateToUcs4(high, u), highAt);
                    high = 0;
                    continue;
                }
                visit(U'\uFFFD', highAt);
                high = 0;
            }
            if (QChar::isHighSurrogate(u)) {
                high = u;
                highAt = at;
            } else {
                visit(QChar::isLowSurrogate(u) ? U'\uFFFD' : char32_t(u), at);
            }
        }
        if (overflow) {
            carried = at;
        } else {
            // Bytes held back at the chunk's end (the start of a character
            // the next chunk may complete) are read again from the start of
            // the next chunk by a fresh converter: carried over, whatever
            // ICU makes of them, and of the bytes after them, would come
            // without offsets. Every row's converter is stateless, so a
            // fresh one reads the rest as the old one would.
            UErrorCode pendingStatus = U_ZERO_ERROR;
            const int32_t pending = ucnv_toUCountPending(converter.get(), &pendingStatus);
            last = chunkEnd == end;
            if (!last && pending > 0 && source - pending > chunk) {
                source -= pending;
                ucnv_resetToUnicode(converter.get());
            }
            carried = source - begin;
        }
    } while (!last);
    if (high)
        visit(U'\uFFFD', highAt);
}

void appendUtf16(QString& out, char32_t cp) {
    if (QChar::requiresSurrogates(cp)) {
        out.append(QChar(QChar::highSurrogate(cp)));
        out.append(QChar(QChar::lowSurrogate(cp)));
    } else {
        out.append(QChar(char16_t(cp)));
    }
}

// Writes a code point as UTF-8 at out; returns the number of bytes.
int putUtf8(char* out, char32_t cp) {
    if (cp < 0x80) {
        out[0] = char(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = char(0xC0 | cp >> 6);
        out[1] = char(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = char(0xE0 | cp >> 12);
        out[1] = char(0x80 | (cp >> 6 & 0x3F));
        out[2] = char(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | cp >> 18);
    out[1] = char(0x80 | (cp >> 12 & 0x3F));
    out[2] = char(0x80 | (cp >> 6 & 0x3F));
    out[3] = char(0x80 | (cp & 0x3F));
    return 4;
}

// Builds a display text from the code points read off the source, in one
// pass: the UTF-8 goes out in large pieces into a buffer reserved once, and
// a character's widths are known when the next one starts, so runs of equal
// widths are counted here and reach the map only where the widths change.
class DisplayWriter {
public:
    explicit DisplayWriter(qsizetype sourceSize) {
        // Most text the rows read is ASCII; the buffer grows where it is not.
        m_utf8.reserve(sourceSize + sourceSize / 8 + kPiece);
    }

    void character(char32_t cp, std::int64_t sourceOffset) {
        const std::int64_t shown = m_written + m_used;
        if (m_started)
            close(shown, sourceOffset);
        m_started = true;  // the first character also takes any bytes before it
        m_characterShown = shown;
        m_used += putUtf8(m_piece + m_used, cp);
        if (m_used >= kPiece)
            flush();
    }

    DisplayText finish(std::int64_t sourceSize) && {
        if (m_started)
            close(m_written + m_used, sourceSize);
        flush();
        m_map.append(m_runShownWidth, m_runSourceWidth, m_runCount);
        return {std::move(m_utf8).take(), std::move(m_map)};
    }

private:
    static constexpr int kPiece = 1 << 16;

    // Ends the character begun last where the next one begins.
    void close(std::int64_t shown, std::int64_t source) {
        source = std::max(source, m_characterSource);  // offsets never go back
        const int shownWidth = int(shown - m_characterShown);
        const int sourceWidth = int(source - m_characterSource);
        m_characterSource = source;
        if (shownWidth == m_runShownWidth && sourceWidth == m_runSourceWidth) {
            ++m_runCount;
            return;
        }
        m_map.append(m_runShownWidth, m_runSourceWidth, m_runCount);
        m_runShownWidth = shownWidth;
        m_runSourceWidth = sourceWidth;
        m_runCount = 1;
    }

    void flush() {
        m_utf8.append(QByteArrayView(m_piece, m_used));
        m_written += m_used;
        m_used = 0;
    }

    ResultBuffer m_utf8;
    char m_piece[kPiece + 4];
    int m_used = 0;
    std::int64_t m_written = 0;
    DisplayMap m_map;
    bool m_started = false;
    std::int64_t m_characterShown = 0;
    std::int64_t m_characterSource = 0;
    int m_runShownWidth = 0;
    int m_runSourceWidth = 0;
    std::int64_t m_runCount = 0;
};

}  // namespace

const EncodingRow& encodingRow(int row) { return kRows[normalizedRow(row) - 1]; }

int normalizedRow(std::int64_t row) { return row >= 1 && row <= kEncodingRows ? int(row) : kSystemDefaultRow; }

bool isUtf8Row(int row) { return encodingRow(row).converter == Utf8; }

QString decode(const QByteArray& bytes, int row) {
    const EncodingRow& entry = encodingRow(row);
    if (entry.converter == Utf8)
        return QString::fromUtf8(bytes);
    QString text;
    text.reserve(bytes.size());
    readCharacters(bytes, entry, [&](char32_t cp, std::int64_t) { appendUtf16(text, cp); });
    return text;
}

QByteArray encode(QStringView text, int row) {
    const EncodingRow& entry = encodingRow(row);
    switch (entry.converter) {
    case Utf8:
        return text.toUtf8();
    case Table:
        return legacy::codec(entry.converterName)->encode(text);
    case Icu:
        break;
    }
    IcuConverter converter = openIcu(entry, {});
    UErrorCode status = U_ZERO_ERROR;
    const auto units = reinterpret_cast<const UChar*>(text.utf16());
    const int32_t needed = ucnv_fromUChars(converter.get(), nullptr, 0, units, int32_t(text.size()), &status);
    QByteArray out(needed, Qt::Uninitialized);
    status = U_ZERO_ERROR;
    ucnv_fromUChars(converter.get(), out.data(), needed, units, int32_t(text.size()), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        throw std::runtime_error(u_errorName(status));
    return out;
}

DisplayText toDisplay(const QByteArray& bytes, int row) {
    const EncodingRow& entry = encodingRow(row);
    if (entry.converter == Utf8)
        return {bytes, DisplayMap::identity(bytes.size())};  // shared, not copied
    auto writer = std::make_unique<DisplayWriter>(bytes.size());
    readCharacters(bytes, entry, [&](char32_t cp, std::int64_t offset) { writer->character(cp, offset); });
    return std::move(*writer).finish(bytes.size());
}

}  // namespace text

#include "text/encodings.h"

#include "app/module1.h"
#include "text/labelled_text.h"
#include "text/legacy_codec.h"

#include <unicode/ucnv.h>

#include <array>
#include <memory>
#include <stdexcept>

namespace text {
namespace {

using enum Converter;

// The rows in the list's order. Rows whose converterName is nullptr have no
// mapping on this system and read their bytes as the system default.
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

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using IcuConverter = std::unique_ptr<UConverter, ConverterCloser>;

// The ICU converter for these bytes of the row: "UTF16" and "UTF32" take
// their byte order from a leading byte-order mark.
IcuConverter openIcu(const EncodingRow& row, QByteArrayView bytes)
{
    const char* name = row.converterName;
    if (row.littleEndianByMark) {
        const bool utf32 = row.row == 83;
        const QByteArrayView mark = utf32 ? QByteArrayView("\xFF\xFE\0\0", 4)
                                          : QByteArrayView("\xFF\xFE", 2);
        if (bytes.startsWith(mark))
            name = row.littleEndianByMark;
    }
    UErrorCode status = U_ZERO_ERROR;
    IcuConverter converter(ucnv_open(name, &status));
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("no converter ") + name);
    return converter;
}

// Calls visit(code point, source offset) for each character the row reads
// from the bytes; bytes that form no character give U+FFFD at their offset.
template <typename Visit>
void readCharacters(QByteArrayView bytes, const EncodingRow& row, Visit&& visit)
{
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
    IcuConverter converter = openIcu(row, bytes);
    constexpr int kChunk = 1 << 16;
    std::vector<UChar> units(kChunk);
    std::vector<int32_t> offsets(kChunk);
    const char* source = bytes.data();
    const char* const sourceEnd = source + bytes.size();
    qsizetype lastOffset = 0;
    char16_t high = 0;  // a lead surrogate waiting for its trail
    bool done = false;
    while (!done) {
        const char* chunkStart = source;
        UChar* target = units.data();
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(converter.get(), &target, units.data() + kChunk, &source, sourceEnd,
                       offsets.data(), /*flush=*/true, &status);
        if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
            throw std::runtime_error(u_errorName(status));
        done = status != U_BUFFER_OVERFLOW_ERROR;
        for (qsizetype i = 0; i < target - units.data(); ++i) {
            // -1: output of a character begun in the previous chunk.
            if (offsets[i] >= 0)
                lastOffset = (chunkStart - bytes.data()) + offsets[i];
            const char16_t u = units[i];
            if (QChar::isHighSurrogate(u)) {
                high = u;
            } else if (QChar::isLowSurrogate(u) && high) {
                visit(QChar::surrogateToUcs4(high, u), lastOffset);
                high = 0;
            } else {
                visit(char32_t(u), lastOffset);
            }
        }
    }
}

void appendUtf16(QString& out, char32_t cp)
{
    if (QChar::requiresSurrogates(cp)) {
        out.append(QChar(QChar::highSurrogate(cp)));
        out.append(QChar(QChar::lowSurrogate(cp)));
    } else {
        out.append(QChar(char16_t(cp)));
    }
}

void appendUtf8(QByteArray& out, char32_t cp)
{
    if (cp < 0x80) {
        out.append(char(cp));
    } else if (cp < 0x800) {
        out.append(char(0xC0 | cp >> 6));
        out.append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(char(0xE0 | cp >> 12));
        out.append(char(0x80 | (cp >> 6 & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else {
        out.append(char(0xF0 | cp >> 18));
        out.append(char(0x80 | (cp >> 12 & 0x3F)));
        out.append(char(0x80 | (cp >> 6 & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

const EncodingRow& encodingRow(int row)
{
    return kRows[normalizedRow(row) - 1];
}

int normalizedRow(std::int64_t row)
{
    return row >= 1 && row <= kEncodingRows ? int(row) : kSystemDefaultRow;
}

bool isUtf8Row(int row)
{
    return encodingRow(row).converter == Utf8;
}

QString decode(const QByteArray& bytes, int row)
{
    const EncodingRow& entry = encodingRow(row);
    if (entry.converter == Utf8)
        return QString::fromUtf8(bytes);
    QString text;
    text.reserve(bytes.size());
    readCharacters(bytes, entry, [&](char32_t cp, qsizetype) { appendUtf16(text, cp); });
    return text;
}

QByteArray encode(QStringView text, int row)
{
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

DisplayText toDisplay(const QByteArray& bytes, int row)
{
    const EncodingRow& entry = encodingRow(row);
    if (entry.converter == Utf8)
        return {bytes, {}};  // shared, not copied
    DisplayText shown;
    shown.utf8.reserve(bytes.size() + bytes.size() / 2);
    shown.boundaries.reserve(bytes.size() + 1);
    readCharacters(bytes, entry, [&](char32_t cp, qsizetype offset) {
        shown.boundaries.emplace_back(shown.utf8.size(), offset);
        appendUtf8(shown.utf8, cp);
    });
    shown.boundaries.emplace_back(shown.utf8.size(), bytes.size());
    return shown;
}

}  // namespace text

text::LabelledText Module1::encode_syurui(const QByteArray& bytes)
{
    return {bytes, text::normalizedRow(Module1::encode_numbr)};
}

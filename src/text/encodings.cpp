#include "text/encodings.h"

#include "base/huge_pages.h"
#include "base/parallel.h"
#include "text/legacy_codec.h"
#include "text/result_buffer.h"

#include <QStringDecoder>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/uset.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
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

// "UTF16" and "UTF32" take their byte order from a leading byte-order mark.
bool markedLittleEndian(const EncodingRow& row, QByteArrayView bytes) {
    if (!row.littleEndianByMark)
        return false;
    const bool utf32 = std::string_view(row.converterName).starts_with("UTF-32");
    return bytes.startsWith(utf32 ? QByteArrayView("\xFF\xFE\0\0", 4) : QByteArrayView("\xFF\xFE", 2));
}

// The ICU converter for these bytes of the row.
IcuConverter openIcu(const EncodingRow& row, QByteArrayView bytes) {
    const char* name = markedLittleEndian(row, bytes) ? row.littleEndianByMark : row.converterName;
    UErrorCode status = U_ZERO_ERROR;
    IcuConverter converter(ucnv_open(name, &status));
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("no converter ") + name);
    ucnv_setToUCallBack(converter.get(), substituteReplacementCharacter, nullptr, nullptr, nullptr, &status);
    return converter;
}

// Joins the UTF-16 units ICU reads into code points: a surrogate pair into
// one, at the lead's offset; a surrogate without its other half reads as
// U+FFFD.
class SurrogatePairs {
public:
    template <typename Visit>
    void unit(char16_t u, std::int64_t at, Visit&& visit) {
        if (m_high) {
            const char16_t high = std::exchange(m_high, 0);
            if (QChar::isLowSurrogate(u)) {
                visit(QChar::surrogateToUcs4(high, u), m_highAt);
                return;
            }
            visit(U'\uFFFD', m_highAt);
        }
        if (QChar::isHighSurrogate(u)) {
            m_high = u;
            m_highAt = at;
        } else {
            visit(QChar::isLowSurrogate(u) ? U'\uFFFD' : char32_t(u), at);
        }
    }

    template <typename Visit>
    void finish(Visit&& visit) {
        if (std::exchange(m_high, 0))
            visit(U'\uFFFD', m_highAt);
    }

private:
    char16_t m_high = 0;  // a lead surrogate waiting for its trail
    std::int64_t m_highAt = 0;
};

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
    // back from the chunk before. A text shorter than a chunk gets room for
    // itself only: short reads (a key typed, a piece pasted) are frequent,
    // and fresh room is paid for page by page.
    constexpr qsizetype kChunk = 1 << 16;
    const qsizetype room = 2 * std::min(bytes.size(), kChunk) + 64;
    IcuConverter converter = openIcu(row, bytes);
    std::vector<UChar> units(room);
    std::vector<int32_t> offsets(room);
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const char* source = begin;
    // Where units without an offset of their own (-1) come from: the rest of
    // a character whose output did not fit, or one whose bytes began in an
    // earlier chunk.
    std::int64_t carried = 0;
    std::int64_t at = 0;
    SurrogatePairs pairs;
    bool last = false;
    do {
        const char* const chunk = source;
        const char* const chunkEnd = end - source > kChunk ? source + kChunk : end;
        UChar* target = units.data();
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(converter.get(), &target, units.data() + room, &source, chunkEnd, offsets.data(),
                       /*flush=*/chunkEnd == end, &status);
        const bool overflow = status == U_BUFFER_OVERFLOW_ERROR;
        if (U_FAILURE(status) && !overflow)
            throw std::runtime_error(u_errorName(status));
        for (qsizetype i = 0; i < target - units.data(); ++i) {
            at = offsets[i] >= 0 ? (chunk - begin) + offsets[i] : carried;
            pairs.unit(units[i], at, visit);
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
    pairs.finish(visit);
}

void appendUtf16As(std::u16string& out, char32_t cp) {
    if (QChar::requiresSurrogates(cp)) {
        out.push_back(QChar::highSurrogate(cp));
        out.push_back(QChar::lowSurrogate(cp));
    } else {
        out.push_back(char16_t(cp));
    }
}

void appendUtf16(QString& out, char32_t cp) {
    if (QChar::requiresSurrogates(cp)) {
        out.append(QChar(QChar::highSurrogate(cp)));
        out.append(QChar(QChar::lowSurrogate(cp)));
    } else {
        out.append(QChar(char16_t(cp)));
    }
}

// The character a code point read from a converting row's bytes gives:
// itself, but U+FFFD for a lone surrogate, which has no UTF-8, and, where
// the text is shown, for a noncharacter (U+FFFE, U+FFFF, U+FDD0..U+FDEF
// and the last two of every plane). Scintilla takes a noncharacter's UTF-8
// for bytes that form no character and steps through it byte by byte,
// where the map holds the character whole: an edit of one of its bytes
// would change other bytes than those shown. Shown as the bytes that form
// no character are, each is one character of the shown text, mapped to its
// own bytes, which stay as they are. Operations on the characters read
// them as they are, so that what they write back is the same bytes.
char32_t characterOf(char32_t cp, Noncharacters noncharacters) {
    if (QChar::isSurrogate(cp))
        return U'\uFFFD';
    return noncharacters == Noncharacters::Shown && QChar::isNonCharacter(cp) ? U'\uFFFD' : cp;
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
    // The text is kept, or, given `out`, handed to it piece by piece.
    // The map is built in `room`, an empty map (which may have room made).
    // Noncharacters come out as `noncharacters` says (characterOf); every
    // reading writes its characters through character(), so the one switch
    // holds for all of them.
    DisplayWriter(Noncharacters noncharacters, qsizetype sourceSize, std::function<void(QByteArrayView)> out = {},
                  DisplayMap room = {})
        : m_noncharacters(noncharacters), m_out(std::move(out)), m_map(std::move(room)) {
        // Most text the rows read is ASCII; the buffer grows where it is not.
        if (!m_out)
            m_utf8.reserve(sourceSize + sourceSize / 8 + kPiece);
    }

    void character(char32_t cp, std::int64_t sourceOffset) {
        const std::int64_t shown = m_written + m_used;
        if (m_started)
            close(shown, sourceOffset);
        m_started = true;  // the first character also takes any bytes before it
        m_characterShown = shown;
        m_used += putUtf8(m_piece + m_used, characterOf(cp, m_noncharacters));
        if (m_used >= kPiece)
            flush();
    }

    // ASCII bytes read one for one, as character() for each of them would
    // take them.
    void asciiRun(const char* run, qsizetype n, std::int64_t sourceOffset) {
        if (n <= 0)
            return;
        const std::int64_t shown = m_written + m_used;
        if (m_started)
            close(shown, sourceOffset);
        m_started = true;
        // All but the last are whole: one byte shown for one byte read.
        if (n > 1) {
            if (m_runShownWidth == 1 && m_runSourceWidth == 1) {
                m_runCount += n - 1;
            } else {
                m_map.append(m_runShownWidth, m_runSourceWidth, m_runCount);
                m_runShownWidth = m_runSourceWidth = 1;
                m_runCount = n - 1;
            }
        }
        m_characterShown = shown + n - 1;
        m_characterSource = sourceOffset + n - 1;
        if (m_used + n <= kPiece) {
            std::memcpy(m_piece + m_used, run, size_t(n));
            m_used += int(n);
        } else {
            flush();
            put(QByteArrayView(run, n));
            m_written += n;
        }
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

    void put(QByteArrayView text) {
        if (!m_out)
            m_utf8.append(text);
        else if (!text.isEmpty())
            m_out(text);
    }

    void flush() {
        put(QByteArrayView(m_piece, m_used));
        m_written += m_used;
        m_used = 0;
    }

    Noncharacters m_noncharacters;
    ResultBuffer m_utf8;
    std::function<void(QByteArrayView)> m_out;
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

const EncodingRow& rowReading(const EncodingRow& row, QByteArrayView bytes) {
    if (!row.littleEndianByMark)
        return row;
    const std::string_view name = markedLittleEndian(row, bytes) ? row.littleEndianByMark : row.converterName;
    for (const EncodingRow& other : kRows)
        if (other.converter == Icu && !other.littleEndianByMark && std::string_view(other.converterName) == name)
            return other;
    return row;
}

bool isUtf8Row(int row) { return encodingRow(row).converter == Utf8; }

namespace {

// The marks a row reads at a text's start (leadingMarkLength); empty where
// it reads fewer.
std::array<QByteArrayView, 2> marksOf(const EncodingRow& row) {
    if (row.converter == Utf8)
        return {QByteArrayView("\xEF\xBB\xBF", 3), QByteArrayView()};
    if (!row.littleEndianByMark)
        return {};
    if (std::string_view(row.converterName).starts_with("UTF-32"))
        return {QByteArrayView("\xFF\xFE\0\0", 4), QByteArrayView("\0\0\xFE\xFF", 4)};
    return {QByteArrayView("\xFF\xFE", 2), QByteArrayView("\xFE\xFF", 2)};
}

}  // namespace

qsizetype leadingMarkLength(QByteArrayView bytes, const EncodingRow& row) {
    for (const QByteArrayView mark : marksOf(row))
        if (!mark.isEmpty() && bytes.startsWith(mark))
            return mark.size();
    return 0;
}

bool mayLeadWithMark(QByteArrayView first, const EncodingRow& row) {
    for (const QByteArrayView mark : marksOf(row))
        if (!mark.isEmpty() && (first.startsWith(mark) || (!first.isEmpty() && mark.startsWith(first))))
            return true;
    return false;
}

QString fromUtf8(QByteArrayView utf8) {
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    return decoder.decode(utf8);
}

QByteArray wellFormedUtf8(const QByteArray& utf8) {
    return QByteArrayView(utf8).isValidUtf8() ? utf8 : fromUtf8(utf8).toUtf8();
}

QString decode(const QByteArray& bytes, const EncodingRow& entry) {
    if (entry.converter == Utf8)
        return fromUtf8(bytes);
    QString text;
    text.reserve(bytes.size());
    readCharacters(bytes, entry, [&](char32_t cp, std::int64_t) { appendUtf16(text, cp); });
    return text;
}

QByteArray encode(QStringView text, const EncodingRow& entry) { return Encoder(entry, {}).encode(text); }

// ---------------------------------------------------------------------------
// Reading the display text of a large text quickly: ASCII, most of any text
// these rows read, is copied in runs, and only the bytes around it go
// through the row's reading, so the result is the same as reading every
// byte through it.

namespace {

bool isStatefulType(UConverterType type);
std::u16string decodeByte(UConverter* converter, unsigned char byte);

// An ASCII byte the row reads as itself: not one of `special`.
bool isPlain(const std::vector<unsigned char>& special, unsigned char b) {
    return b < 0x80 && std::find(special.begin(), special.end(), b) == special.end();
}

// The first byte at or after `at` that is not ASCII or is one of `special`
// (ASCII bytes the row reads as something else), or `end`.
const char* nextNonPlain(const char* at, const char* end, const std::vector<unsigned char>& special) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    const auto hasByte = [](std::uint64_t w, unsigned char b) {
        const std::uint64_t x = w ^ (kOnes * b);
        return ((x - kOnes) & ~x & kHigh) != 0;
    };
    while (end - at >= 8) {
        std::uint64_t w;
        std::memcpy(&w, at, sizeof w);
        bool stop = (w & kHigh) != 0;
        for (unsigned char b : special)
            stop = stop || hasByte(w, b);
        if (stop)
            break;
        at += 8;
    }
    while (at < end && isPlain(special, static_cast<unsigned char>(*at)))
        ++at;
    return at;
}

// How a row's converter lets its reading skip ASCII runs.
struct QuickReading {
    enum Kind { None, SingleByte, DoubleByte } kind = None;
    // The character each byte reads as alone: every byte for SingleByte,
    // the ASCII bytes for DoubleByte.
    std::array<char32_t, 256> byteReads{};
    std::vector<unsigned char> special;  // ASCII bytes that read as something else
};

// The code points bytes read as through the converter, with each one's source
// offset from `base`; false when ICU fails.
template <typename Visit>
bool readStretch(UConverter* converter, QByteArrayView bytes, std::int64_t base, std::vector<UChar>& units,
                 std::vector<int32_t>& offsets, Visit&& visit) {
    const size_t room = size_t(bytes.size()) * 2 + 64;
    if (units.size() < room) {
        units.resize(room);
        offsets.resize(room);
    }
    ucnv_resetToUnicode(converter);
    UChar* target = units.data();
    const char* source = bytes.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(converter, &target, units.data() + room, &source, bytes.data() + bytes.size(), offsets.data(),
                   /*flush=*/true, &status);
    if (U_FAILURE(status))
        return false;
    SurrogatePairs pairs;
    std::int64_t at = base;
    for (qsizetype i = 0; i < target - units.data(); ++i) {
        if (offsets[size_t(i)] >= 0)
            at = base + offsets[size_t(i)];
        pairs.unit(units[size_t(i)], at, visit);
    }
    pairs.finish(visit);
    return true;
}

QuickReading quickReadingOf(const EncodingRow& row) {
    QuickReading quick;
    if (row.converter != Icu || row.littleEndianByMark)
        return quick;
    IcuConverter converter = openIcu(row, {});
    UConverter* c = converter.get();
    if (isStatefulType(ucnv_getType(c)) || ucnv_getMaxCharSize(c) > 2)
        return quick;
    // Every ASCII byte reads alone as one character; few as another than itself.
    for (int byte = 0; byte < 0x80; ++byte) {
        const std::u16string read = decodeByte(c, static_cast<unsigned char>(byte));
        if (read.size() != 1 || QChar::isSurrogate(read[0]))
            return quick;
        quick.byteReads[size_t(byte)] = read[0];
        if (read[0] != byte)
            quick.special.push_back(static_cast<unsigned char>(byte));
    }
    if (quick.special.size() > 4)
        return quick;
    if (ucnv_getMaxCharSize(c) == 1) {
        for (int byte = 0; byte < 0x100; ++byte) {
            const std::u16string read = decodeByte(c, static_cast<unsigned char>(byte));
            if (read.size() != 1 || QChar::isSurrogate(read[0]))
                return quick;
            quick.byteReads[size_t(byte)] = read[0];
        }
        quick.kind = QuickReading::SingleByte;
        return quick;
    }
    // Two bytes at most, and no character starts with an ASCII byte: two
    // ASCII bytes in a row end a character, whatever came before them.
    if (ucnv_getType(c) != UCNV_MBCS && ucnv_getType(c) != UCNV_DBCS)
        return quick;
    UBool starters[256];
    UErrorCode status = U_ZERO_ERROR;
    ucnv_getStarters(c, starters, &status);
    if (U_FAILURE(status))
        return quick;
    for (int byte = 0; byte < 0x80; ++byte)
        if (starters[byte])
            return quick;
    quick.kind = QuickReading::DoubleByte;
    return quick;
}

const QuickReading& quickReading(const EncodingRow& row) {
    static std::mutex mutex;
    static std::map<std::string, QuickReading, std::less<>> known;
    std::scoped_lock lock(mutex);
    auto it = known.find(row.converterName);
    if (it == known.end())
        it = known.emplace(row.converterName, quickReadingOf(row)).first;
    return it->second;
}

// Reads the bytes of a single-byte row: ASCII in runs, every other byte as
// the character it reads as alone.
void readSingleBytes(QByteArrayView bytes, const QuickReading& quick, DisplayWriter& writer) {
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    for (const char* at = begin; at < end;) {
        const char* ascii = nextNonPlain(at, end, quick.special);
        writer.asciiRun(at, ascii - at, at - begin);
        for (at = ascii; at < end && !isPlain(quick.special, static_cast<unsigned char>(*at)); ++at)
            writer.character(quick.byteReads[static_cast<unsigned char>(*at)], at - begin);
    }
}

// Reads bytes the quick way into the writer; false where a stretch is too
// long to read at once, or the row's converter fails.
bool readQuickly(QByteArrayView bytes, const EncodingRow& row, const QuickReading& quick, DisplayWriter& writer) {
    if (quick.kind == QuickReading::SingleByte) {
        readSingleBytes(bytes, quick, writer);
        return true;
    }
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const char* at = begin;
    constexpr qsizetype kLongestStretch = 1 << 16;
    IcuConverter converter = openIcu(row, {});
    std::vector<UChar> units;
    std::vector<int32_t> offsets;
    while (at < end) {
        const char* ascii = nextNonPlain(at, end, quick.special);
        writer.asciiRun(at, ascii - at, at - begin);
        if (ascii == end)
            break;
        if (static_cast<unsigned char>(*ascii) < 0x80) {  // one that reads as another character
            writer.character(quick.byteReads[static_cast<unsigned char>(*ascii)], ascii - begin);
            at = ascii + 1;
            continue;
        }
        // Up to two ASCII bytes in a row, which end a character: the first of
        // them may still belong to the character before.
        const char* stretchEnd = ascii;
        for (int asciiInRow = 0; stretchEnd < end && asciiInRow < 2; ++stretchEnd) {
            asciiInRow = static_cast<unsigned char>(*stretchEnd) < 0x80 ? asciiInRow + 1 : 0;
            if (stretchEnd - ascii >= kLongestStretch)
                return false;
        }
        if (!readStretch(converter.get(), QByteArrayView(ascii, stretchEnd - ascii), ascii - begin, units, offsets,
                         [&](char32_t cp, std::int64_t offset) { writer.character(cp, offset); }))
            return false;
        at = stretchEnd;
    }
    return true;
}

// Where a share of the bytes can begin to be read on its own, at or after
// `from`: anywhere in a single-byte row, and after two ASCII bytes in a row,
// which end a character whatever came before, in a double-byte one.
qsizetype freshStart(QByteArrayView bytes, qsizetype from, const QuickReading& quick) {
    if (quick.kind == QuickReading::SingleByte || from == 0)
        return from;
    for (qsizetype at = std::max<qsizetype>(from, 2); at < bytes.size(); ++at)
        if (static_cast<unsigned char>(bytes[at - 1]) < 0x80 && static_cast<unsigned char>(bytes[at - 2]) < 0x80)
            return at;
    return bytes.size();
}

// Texts this large are read in shares at once (base::runInParallel). Their
// blocks are mappings of their own whatever glibc's threshold for those has
// grown to (at most 32 MiB), so asking for huge pages for them holds; below
// it, eight threads taking small pages of the heap side by side were no
// faster than one (Shift-JIS at 10 MB three times slower).
constexpr qsizetype kDisplayInSharesFrom = 32 * 1024 * 1024;

// A text to be read the quick way in shares, measured: where each share
// starts, the size of its text and its map, each share read on a kept
// thread (base::runInParallel) where there are several. Nothing where a
// share cannot be read the quick way.
struct MeasuredShares {
    QByteArrayView bytes;
    std::vector<qsizetype> starts;  // and the end
    std::vector<qsizetype> sizes;
    std::vector<DisplayMap> maps;

    QByteArrayView share(std::size_t k) const { return bytes.sliced(starts[k], starts[k + 1] - starts[k]); }
    qsizetype size() const { return std::accumulate(sizes.begin(), sizes.end(), qsizetype(0)); }

    // The map reading the whole text at once gives: runs of equal widths
    // across a share's end joined. Each share's map goes once joined, so
    // the maps are held about once.
    DisplayMap joinedMaps() {
        qsizetype runs = 0;
        for (const DisplayMap& map : maps)
            runs += map.runs().size();
        DisplayMap joined;
        joined.reserve(runs);
        for (DisplayMap& map : maps) {
            joined.append(map);
            map = {};
        }
        return joined;
    }
};

std::optional<MeasuredShares> measureShares(QByteArrayView bytes, const EncodingRow& row, const QuickReading& quick,
                                            std::size_t shares, Noncharacters noncharacters) {
    MeasuredShares measured{bytes, std::vector<qsizetype>(shares + 1, bytes.size()), std::vector<qsizetype>(shares),
                            std::vector<DisplayMap>(shares)};
    measured.starts[0] = 0;
    for (std::size_t k = 1; k < shares; ++k)
        measured.starts[k] =
            std::max(measured.starts[k - 1], freshStart(bytes, bytes.size() / qsizetype(shares) * qsizetype(k), quick));
    // Made here: a table grown on a kept thread would leave its freed
    // blocks in that thread's heap, where later steps' peaks carry them
    // (base/own_pages.h). A run every 64 bytes is more than the 100 MB
    // export read as Latin-1 or Shift-JIS has (one every 90); a text with
    // more grows its table where it was made.
    for (std::size_t k = 0; k < shares; ++k)
        measured.maps[k].reserve(measured.share(k).size() / 64 + 1);
    std::vector<char> read(shares);  // whether each share read the quick way
    base::runInParallel(shares, [&](std::size_t k) {
        qsizetype size = 0;
        auto writer = std::make_unique<DisplayWriter>(
            noncharacters, 0, [&size](QByteArrayView piece) { size += piece.size(); }, std::move(measured.maps[k]));
        if (!readQuickly(measured.share(k), row, quick, *writer))
            return;
        measured.maps[k] = std::move(*writer).finish(measured.share(k).size()).map;
        measured.sizes[k] = size;
        read[k] = true;
    });
    if (std::find(read.begin(), read.end(), false) != read.end())
        return std::nullopt;
    return measured;
}

// Reads a share again, its text handed to `out` piece by piece, as it was
// measured.
void readShareAgain(const MeasuredShares& measured, std::size_t k, const EncodingRow& row, const QuickReading& quick,
                    Noncharacters noncharacters, const std::function<void(QByteArrayView)>& out) {
    auto writer = std::make_unique<DisplayWriter>(noncharacters, 0, out);
    readQuickly(measured.share(k), row, quick, *writer);
    std::move(*writer).finish(measured.share(k).size());
}

// A large text read the quick way in shares at once: each share's text
// written in place once all are measured, so no copy joins the shares'
// texts. Reading twice on eight threads beats reading once on one (the
// 100 MB export as Latin-1 0.10 s → 0.04 s, as Shift-JIS 0.16 s → 0.06 s,
// on an 8-core virtual machine).
std::optional<DisplayText> quickDisplayInShares(QByteArrayView bytes, const EncodingRow& row, const QuickReading& quick,
                                                Noncharacters noncharacters) {
    std::optional<MeasuredShares> measured = measureShares(bytes, row, quick, base::parallelShares(), noncharacters);
    if (!measured)
        return std::nullopt;
    DisplayText text{QByteArray(measured->size(), Qt::Uninitialized), {}};
    base::adviseHugePages(text.utf8.constData(), std::size_t(text.utf8.size()));
    char* const room = text.utf8.data();
    base::runInParallel(measured->sizes.size(), [&](std::size_t k) {
        char* to =
            room + std::accumulate(measured->sizes.begin(), measured->sizes.begin() + qsizetype(k), qsizetype(0));
        readShareAgain(*measured, k, row, quick, noncharacters, [&to](QByteArrayView piece) {
            std::memcpy(to, piece.data(), std::size_t(piece.size()));
            to += piece.size();
        });
    });
    text.map = measured->joinedMaps();
    return text;
}

// The display text read the quick way, or nothing where the row has no quick
// way (or a stretch is too long to read at once).
std::optional<DisplayText> quickDisplay(const QByteArray& bytes, const EncodingRow& row, Noncharacters noncharacters) {
    const QuickReading& quick = quickReading(row);
    if (quick.kind == QuickReading::None)
        return std::nullopt;
    if (bytes.size() >= kDisplayInSharesFrom)
        return quickDisplayInShares(bytes, row, quick, noncharacters);
    auto writer = std::make_unique<DisplayWriter>(noncharacters, bytes.size());
    if (!readQuickly(bytes, row, quick, *writer))
        return std::nullopt;
    return std::move(*writer).finish(bytes.size());
}

DisplayText readCharacterByCharacter(const QByteArray& bytes, const EncodingRow& entry, Noncharacters noncharacters) {
    if (entry.converter == Utf8)
        return {bytes, DisplayMap::identity(bytes.size())};
    auto writer = std::make_unique<DisplayWriter>(noncharacters, bytes.size());
    readCharacters(bytes, entry, [&](char32_t cp, std::int64_t offset) { writer->character(cp, offset); });
    return std::move(*writer).finish(bytes.size());
}

// The text of the bytes and its map, the quick way where the row has one.
DisplayText readText(const QByteArray& bytes, const EncodingRow& entry, Noncharacters noncharacters) {
    if (entry.converter == Utf8)
        return {bytes, DisplayMap::identity(bytes.size())};  // shared, not copied
    if (std::optional<DisplayText> quick = quickDisplay(bytes, entry, noncharacters))
        return *std::move(quick);
    return readCharacterByCharacter(bytes, entry, noncharacters);
}

}  // namespace

DisplayText toDisplay(const QByteArray& bytes, const EncodingRow& entry) {
    return readText(bytes, entry, Noncharacters::Shown);
}

DisplayText toCharacters(const QByteArray& bytes, const EncodingRow& entry) {
    return readText(bytes, entry, Noncharacters::AsTheyAre);
}

bool displaysInPieces(const EncodingRow& row) {
    return row.converter != Utf8 && quickReading(row).kind != QuickReading::None;
}

DisplayMap toDisplayInPieces(const QByteArray& bytes, const EncodingRow& row,
                             const std::function<void(qint64 size)>& room,
                             const std::function<void(QByteArrayView piece)>& out) {
    const auto handOnWhole = [&](DisplayText whole) {
        room(whole.utf8.size());
        out(whole.utf8);
        return std::move(whole.map);
    };
    if (!displaysInPieces(row))  // made whole, then handed on
        return handOnWhole(toDisplay(bytes, row));
    const QuickReading& quick = quickReading(row);
    constexpr Noncharacters shown = Noncharacters::Shown;
    if (quick.kind == QuickReading::DoubleByte) {
        // Measured first (in shares at once where the text is large), then
        // read again share by share into `out`.
        const std::size_t shares = bytes.size() >= kDisplayInSharesFrom ? base::parallelShares() : 1;
        std::optional<MeasuredShares> measured = measureShares(bytes, row, quick, shares, shown);
        if (!measured)  // a stretch too long to read at once
            return handOnWhole(toDisplayCharacterByCharacter(bytes, row));
        room(measured->size());
        for (std::size_t k = 0; k < shares; ++k)
            readShareAgain(*measured, k, row, quick, shown, out);
        return measured->joinedMaps();
    }
    std::array<int, 256> widths{};
    for (int b = 0; b < 256; ++b) {
        char utf8[4];
        widths[b] = isPlain(quick.special, static_cast<unsigned char>(b))
                        ? 1
                        : putUtf8(utf8, characterOf(quick.byteReads[b], shown));
    }
    const char* const end = bytes.constData() + bytes.size();
    qint64 size = 0;
    for (const char* at = bytes.constData(); at < end;) {
        const char* next = nextNonPlain(at, end, quick.special);
        size += next - at;
        if (next < end)
            size += widths[static_cast<unsigned char>(*next++)];
        at = next;
    }
    room(size);
    auto writer = std::make_unique<DisplayWriter>(shown, bytes.size(), out);
    readSingleBytes(bytes, quick, *writer);
    return std::move(*writer).finish(bytes.size()).map;
}

DisplayText toDisplayCharacterByCharacter(const QByteArray& bytes, const EncodingRow& entry) {
    return readCharacterByCharacter(bytes, entry, Noncharacters::Shown);
}

// ---------------------------------------------------------------------------
// Which rows operations on ASCII can read byte for byte.

namespace {

// Converters that carry a state from one character to the next: shift or
// escape sequences, or a byte-order mark read once.
bool isStatefulType(UConverterType type) {
    switch (type) {
    case UCNV_ISO_2022:
    case UCNV_HZ:
    case UCNV_UTF7:
    case UCNV_IMAP_MAILBOX:
    case UCNV_SCSU:
    case UCNV_BOCU1:
    case UCNV_EBCDIC_STATEFUL:
    case UCNV_UTF16:
    case UCNV_UTF32:
        return true;
    default:
        return type >= UCNV_LMBCS_1 && type <= UCNV_LMBCS_LAST;
    }
}

// The code points one byte reads as, alone, with the text's end after it.
std::u16string decodeByte(UConverter* converter, unsigned char byte) {
    ucnv_resetToUnicode(converter);
    UChar out[8];
    UErrorCode status = U_ZERO_ERROR;
    const char source = char(byte);
    const int32_t n = ucnv_toUChars(converter, out, 8, &source, 1, &status);
    return U_SUCCESS(status) ? std::u16string(reinterpret_cast<char16_t*>(out), size_t(std::min(n, 8))) : u"\uFFFD";
}

bool icuAsciiTransparent(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    IcuConverter converter(ucnv_open(name, &status));
    if (U_FAILURE(status))
        return false;
    if (isStatefulType(ucnv_getType(converter.get())))
        return false;
    // Every byte below 0x80 reads alone as that character, and no other byte
    // reads as one of them.
    ucnv_setToUCallBack(converter.get(), substituteReplacementCharacter, nullptr, nullptr, nullptr, &status);
    for (int byte = 0; byte < 0x100; ++byte) {
        const std::u16string read = decodeByte(converter.get(), static_cast<unsigned char>(byte));
        const bool ascii = read.size() == 1 && read[0] == byte;
        const bool readsAsAscii = std::any_of(read.begin(), read.end(), [](char16_t u) { return u < 0x80; });
        if (byte < 0x80 ? !ascii : readsAsAscii)
            return false;
    }
    // No character of the mapping is written with a byte below 0x80 beside
    // other bytes, nor any but an ASCII character with such a byte alone.
    USet* set = uset_openEmpty();
    status = U_ZERO_ERROR;
    ucnv_getUnicodeSet(converter.get(), set, UCNV_ROUNDTRIP_SET, &status);
    std::u16string characters;
    for (int32_t i = 0; U_SUCCESS(status) && i < uset_getItemCount(set); ++i) {
        UChar32 start = 0, end = 0;
        if (uset_getItem(set, i, &start, &end, nullptr, 0, &status) == 0)
            for (UChar32 cp = std::max(start, 0x80); cp <= end; ++cp)
                appendUtf16As(characters, char32_t(cp));
    }
    uset_close(set);
    if (U_FAILURE(status))
        return false;
    const auto size = qsizetype(characters.size());
    std::vector<char> bytes(size_t(size) * size_t(ucnv_getMaxCharSize(converter.get())) + 16);
    std::vector<int32_t> offsets(bytes.size());
    char* target = bytes.data();
    const UChar* source = reinterpret_cast<const UChar*>(characters.data());
    ucnv_resetFromUnicode(converter.get());
    ucnv_fromUnicode(converter.get(), &target, bytes.data() + bytes.size(), &source, source + size, offsets.data(),
                     true, &status);
    if (U_FAILURE(status))
        return false;
    for (qsizetype i = 0; i < target - bytes.data(); ++i)
        if (static_cast<unsigned char>(bytes[size_t(i)]) < 0x80)
            return false;  // beyond ASCII, written with a byte of ASCII
    return true;
}

}  // namespace

bool isAsciiTransparent(const EncodingRow& row) {
    if (row.converter == Utf8)
        return true;  // read byte for byte, at once: the common case costs nothing
    static std::mutex mutex;
    static std::map<std::string, bool, std::less<>> known;
    const std::string key = std::to_string(int(row.converter)) + ':' + row.converterName;
    std::scoped_lock lock(mutex);
    if (auto it = known.find(key); it != known.end())
        return it->second;
    bool transparent = false;
    if (row.converter == Table)
        transparent = legacy::codec(row.converterName)->asciiTransparent();
    else
        transparent = icuAsciiTransparent(row.converterName);
    known.emplace(key, transparent);
    return transparent;
}

// ---------------------------------------------------------------------------
// Writing pieces.

struct Encoder::State {
    const EncodingRow* row;
    IcuConverter converter;  // Icu rows: writes the pieces
    IcuConverter reader;     // stateful rows: reads from the initial state
    const legacy::LegacyCodec* table = nullptr;
    bool stateful = false;
    Noncharacters noncharacters = Noncharacters::Shown;
};

Encoder::Encoder(const EncodingRow& row, QByteArrayView bytes, Noncharacters noncharacters)
    : m_state(std::make_unique<State>()) {
    m_state->row = &row;
    m_state->noncharacters = noncharacters;
    if (row.converter == Table) {
        m_state->table = legacy::codec(row.converterName);
    } else if (row.converter == Icu) {
        m_state->converter = openIcu(row, bytes);
        m_state->stateful = isStatefulType(ucnv_getType(m_state->converter.get()));
        if (m_state->stateful)
            m_state->reader = openIcu(row, bytes);
    }
}

Encoder::~Encoder() = default;
Encoder::Encoder(Encoder&&) noexcept = default;
Encoder& Encoder::operator=(Encoder&&) noexcept = default;

bool Encoder::stateful() const { return m_state->stateful; }

QByteArray Encoder::encode(QStringView piece, DisplayMap* map) {
    if (m_state->row->converter == Utf8) {
        QByteArray out = piece.toUtf8();  // a U+FEFF is written like any character
        if (map)
            map->append(1, 1, out.size());
        return out;
    }
    // Where each character's bytes end, counted per UTF-16 unit.
    std::vector<int32_t> bytesOf(map ? size_t(piece.size()) + 1 : 0);
    QByteArray out;
    if (m_state->table) {
        for (qsizetype i = 0; i < piece.size();) {
            const qsizetype n = piece[i].isHighSurrogate() && i + 1 < piece.size() ? 2 : 1;
            const QByteArray character = m_state->table->encode(piece.mid(i, n));
            out += character;
            if (map)
                bytesOf[size_t(i)] = int32_t(character.size());
            i += n;
        }
    } else {
        UConverter* converter = m_state->converter.get();
        const auto units = reinterpret_cast<const UChar*>(piece.utf16());
        const auto size = int32_t(piece.size());
        out.resize(UCNV_GET_MAX_BYTES_FOR_STRING(size, ucnv_getMaxCharSize(converter)) + 16);
        std::vector<int32_t> offsets(map ? size_t(out.size()) : 0);
        char* target = out.data();
        const UChar* source = units;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_resetFromUnicode(converter);
        ucnv_fromUnicode(converter, &target, out.data() + out.size(), &source, units + size,
                         map ? offsets.data() : nullptr, /*flush=*/true, &status);
        if (U_FAILURE(status))
            throw std::runtime_error(u_errorName(status));
        out.truncate(target - out.data());
        // A byte with no unit of its own (the shift back at the end) counts
        // with the last character.
        for (qsizetype i = 0; map && i < out.size(); ++i)
            ++bytesOf[size_t(offsets[size_t(i)] >= 0 ? offsets[size_t(i)] : std::max(size - 1, 0))];
    }
    if (map) {
        for (qsizetype i = 0; i < piece.size();) {
            const bool pair = piece[i].isHighSurrogate() && i + 1 < piece.size() && piece[i + 1].isLowSurrogate();
            const char32_t cp = pair ? QChar::surrogateToUcs4(piece[i], piece[i + 1]) : piece[i].unicode();
            const int n = pair ? 2 : 1;
            char utf8[4];
            const int shown = putUtf8(utf8, characterOf(cp, m_state->noncharacters));
            map->append(shown, bytesOf[size_t(i)] + (pair ? bytesOf[size_t(i + 1)] : 0));
            i += n;
        }
    }
    return out;
}

bool Encoder::readsFromInitialState(QByteArrayView bytes, qsizetype at, QByteArrayView expected) {
    if (!m_state->stateful || at <= 0)
        return true;
    // A window of a few characters tells a shifted state: read from the
    // initial state, its bytes give other characters, or none.
    constexpr qsizetype kWindow = 64;
    const qsizetype length = std::min(kWindow, bytes.size() - at);
    UConverter* reader = m_state->reader.get();
    ucnv_resetToUnicode(reader);
    UChar units[kWindow * 2 + 8];
    UChar* target = units;
    const char* source = bytes.data() + at;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(reader, &target, units + std::size(units), &source, source + length, nullptr,
                   /*flush=*/false, &status);
    if (U_FAILURE(status))
        return false;
    // Compared in the form the expected characters are in (a noncharacter
    // as U+FFFD where shown); a character cut at the window's end is left
    // out.
    const Noncharacters noncharacters = m_state->noncharacters;
    QString read;
    SurrogatePairs pairs;
    for (const UChar* unit = units; unit < target; ++unit)
        pairs.unit(*unit, 0, [&](char32_t cp, std::int64_t) { appendUtf16(read, characterOf(cp, noncharacters)); });
    qsizetype cut = std::min(expected.size(), kWindow * 4);
    while (cut > 0 && cut < expected.size() && (static_cast<unsigned char>(expected[cut]) & 0xC0) == 0x80)
        --cut;  // whole characters only
    const QString wanted = fromUtf8(expected.first(cut));
    const qsizetype n = std::min(read.size(), wanted.size());
    return QStringView(read).first(n) == QStringView(wanted).first(n);
}

}  // namespace text

#pragma once
// Byte-to-character tables for the encodings rows that ICU has no converter
// for. The tables are generated into tables/legacy_tables.inc by
// tables/gen_legacy_tables.pl; this is the codec that reads them.

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace text::legacy {

// Codes that map to consecutive code points: code, count, first code point.
// A code is one byte, or lead byte * 256 + trail byte.
struct LegacyRun {
    int code;
    int count;
    char32_t codePoint;
};
// A code that stands for more than one character (read only, never written).
struct LegacySequence {
    int code;
    const char32_t* characters;
};
struct LegacyTableData {
    const char* name;
    std::span<const LegacyRun> runs;
    std::span<const LegacySequence> sequences;
};

class LegacyCodec {
public:
    explicit LegacyCodec(const LegacyTableData& data);

    // The characters of the code that starts at bytes[at], and its length in
    // bytes; a byte that starts no code gives U+FFFD for that one byte.
    struct Decoded {
        std::u32string_view characters;
        int length;
    };
    Decoded decodeAt(QByteArrayView bytes, qsizetype at) const;

    // Characters without a code become '?'.
    QByteArray encode(QStringView text) const;

    // Every byte below 0x80 is that ASCII character, never part of a longer
    // code, and no other code reads as an ASCII character.
    bool asciiTransparent() const { return m_asciiTransparent; }

private:
    std::vector<char32_t> m_single;  // by byte; 0xFFFFFFFF: none
    std::vector<char32_t> m_double;  // by code, empty for single-byte tables
    std::vector<bool> m_lead;        // bytes that start a two-byte code
    std::unordered_map<int, std::u32string> m_sequences;
    std::unordered_map<char32_t, int> m_codes;  // first code of each character
    bool m_asciiTransparent = true;
};

// The generated table of that name; nullptr when there is none.
const LegacyCodec* codec(std::string_view name);

}  // namespace text::legacy

/*
 * Turns generated runs and sequences into lookup tables, once per table name, and reads and writes
 * bytes through them. Building also settles whether the table is ASCII-transparent: the flag
 * starts true and any mapping that breaks the rule clears it for good. Decoding goes one code at a
 * time, while encoding takes a whole text.
 */
#include "text/legacy_codec.h"

#include <QList>

#include <map>
#include <mutex>

namespace text::legacy {
namespace {
#include "text/tables/legacy_tables.inc"

constexpr char32_t kNone = 0xFFFFFFFF;
constexpr char32_t kReplacement[] = U"\uFFFD";
}  // namespace

LegacyCodec::LegacyCodec(const LegacyTableData& data) : m_single(256, kNone), m_lead(256, false) {
    auto add = [this](int code, char32_t cp) {
        const bool asciiByte = code < 0x80, asciiCharacter = cp < 0x80;
        // A two-byte code needs both bytes at 0x80 or above: 0x8140 clears the flag because its
        // trail byte 0x40 would look like "@" to a byte search.
        if (asciiByte != asciiCharacter || (asciiByte && char32_t(code) != cp) ||
            (code >= 256 && ((code >> 8) < 0x80 || (code & 0xFF) < 0x80)))
            m_asciiTransparent = false;
        if (code < 256) {
            m_single[code] = cp;
        } else {
            if (m_double.empty())
                m_double.assign(65536, kNone);
            m_double[code] = cp;
            m_lead[code >> 8] = true;
        }
        // try_emplace keeps the first code when several share a character, so table order decides
        // which one encode() writes.
        m_codes.try_emplace(cp, code);
    };
    for (const LegacyRun& run : data.runs)
        for (int i = 0; i < run.count; ++i)
            add(run.code + i, run.codePoint + char32_t(i));
    for (int byte = 0; byte < 0x80; ++byte)
        if (m_single[byte] != char32_t(byte))
            m_asciiTransparent = false;  // an ASCII byte with no character
    for (const LegacySequence& seq : data.sequences) {
        for (const char32_t* c = seq.characters; *c; ++c)
            if (*c < 0x80 || seq.code < 0x80 || (seq.code >= 256 && (seq.code & 0xFF) < 0x80))
                m_asciiTransparent = false;
        m_sequences.emplace(seq.code, seq.characters);
        if (seq.code >= 256)
            m_lead[seq.code >> 8] = true;
    }
}

LegacyCodec::Decoded LegacyCodec::decodeAt(QByteArrayView bytes, qsizetype at) const {
    const auto b = static_cast<unsigned char>(bytes[at]);
    // A two-byte code is tried first. A lead byte at the end of the text, or one whose pair has no
    // mapping, falls through to its single-byte reading.
    if (m_lead[b] && at + 1 < bytes.size()) {
        const int code = b << 8 | static_cast<unsigned char>(bytes[at + 1]);
        // m_double can be empty although m_lead is set, when only sequences have two-byte codes.
        if (!m_double.empty() && m_double[code] != kNone)
            return {{&m_double[code], 1}, 2};
        if (auto it = m_sequences.find(code); it != m_sequences.end())
            return {it->second, 2};
    }
    if (m_single[b] != kNone)
        return {{&m_single[b], 1}, 1};
    if (auto it = m_sequences.find(b); it != m_sequences.end())
        return {it->second, 1};
    // The length of 1 leaves out the literal's terminator and makes the caller advance past the
    // bad byte.
    return {{kReplacement, 1}, 1};
}

QByteArray LegacyCodec::encode(QStringView text) const {
    QByteArray out;
    out.reserve(text.size());
    for (char32_t cp : text.toUcs4()) {
        auto it = m_codes.find(cp);
        const int code = it == m_codes.end() ? '?' : it->second;
        if (code >= 256)
            out.append(char(code >> 8));
        out.append(char(code & 0xFF));
    }
    return out;
}

const LegacyCodec* codec(std::string_view name) {
    // Built on first use: the double-byte tables take a moment and memory.
    static std::map<std::string_view, LegacyCodec> built;
    static std::mutex mutex;
    // Held through lookup and building, so two threads cannot build at once. The returned pointer
    // stays valid because map nodes do not move and nothing is erased.
    std::scoped_lock lock(mutex);
    if (auto it = built.find(name); it != built.end())
        return &it->second;
    for (const LegacyTableData& data : kLegacyTables)
        if (name == data.name)
            return &built.try_emplace(name, data).first->second;
    return nullptr;
}

}  // namespace text::legacy

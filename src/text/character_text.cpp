#include "text/character_text.h"

#include "text/result_buffer.h"

#include <utility>

namespace text {
namespace {

// Builds the new bytes and their map from the old ones, left to right.
class Rebuild {
public:
    Rebuild(const QByteArray& bytes, const DisplayMap& map, Encoder& encoder, QByteArray&& room)
        : m_bytes(bytes), m_map(map), m_encoder(encoder) {
        m_out.reuse(std::move(room));
        m_out.reserve(bytes.size() + 64);
    }

    // The characters between two shown boundaries, their bytes copied.
    void copy(qsizetype from, qsizetype to) {
        if (from >= to)
            return;
        const std::int64_t start = m_map.sourceAt(from);
        m_out.append(QByteArrayView(m_bytes).sliced(start, m_map.sourceAt(to) - start));
        m_newMap.append(m_map, from, to);
    }

    // New characters (UTF-8), written in the encoding. Edits mostly put in
    // the same few pieces (a line break, a blank), written once each.
    QByteArrayView insert(QByteArrayView utf8) {
        if (utf8.isEmpty())
            return {};
        if (utf8 != m_lastPiece) {
            m_lastPieceMap = {};
            m_lastBytes = m_encoder.encode(fromUtf8(utf8), &m_lastPieceMap);
            m_lastPiece = utf8.toByteArray();
        }
        m_out.append(m_lastBytes);
        m_newMap.append(m_lastPieceMap, 0, m_lastPieceMap.shownLength());
        return m_lastBytes;
    }

    QByteArray takeBytes() { return std::move(m_out).take(); }
    DisplayMap takeMap() { return std::move(m_newMap); }

private:
    const QByteArray& m_bytes;
    const DisplayMap& m_map;
    Encoder& m_encoder;
    ResultBuffer m_out;
    DisplayMap m_newMap;
    QByteArray m_lastPiece;
    QByteArray m_lastBytes;
    DisplayMap m_lastPieceMap;
};

qsizetype previousCharacter(const QByteArray& utf8, qsizetype at) {
    do
        --at;
    while (at > 0 && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80);
    return at;
}

qsizetype nextCharacter(const QByteArray& utf8, qsizetype at) {
    do
        ++at;
    while (at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80);
    return at;
}

}  // namespace

CharacterText::CharacterText(QByteArray bytes, const EncodingRow& row)
    : m_row(row), m_bytes(std::move(bytes)), m_encoder(row, m_bytes) {
    DisplayText shown = toDisplay(m_bytes, row);
    m_characters = std::move(shown.utf8);
    m_map = std::move(shown.map);
}

QByteArray CharacterText::carry(const EditLog& log, const QByteArray& before, QByteArray after) {
    if (log.isEmpty())
        return after;
    if (m_encoder.stateful())
        return carryStateful(log, before, std::move(after));
    Rebuild rebuild(m_bytes, m_map, m_encoder, std::move(m_room));
    qsizetype at = 0;
    for (const EditLog::Edit& edit : log.edits()) {
        rebuild.copy(at, edit.start);
        rebuild.insert(log.with(edit));
        at = edit.end;
    }
    rebuild.copy(at, m_map.shownLength());
    m_room = std::exchange(m_bytes, rebuild.takeBytes());
    m_map = rebuild.takeMap();
    return after;
}

QByteArray CharacterText::carryStateful(const EditLog& log, const QByteArray& before, QByteArray after) {
    const qsizetype length = m_map.shownLength();
    const auto initialAt = [&](qsizetype shown) {
        return m_encoder.readsFromInitialState(m_bytes, m_map.sourceAt(shown), QByteArrayView(before).sliced(shown));
    };
    Rebuild rebuild(m_bytes, m_map, m_encoder, std::move(m_room));
    ResultBuffer expected;  // what the new bytes must read as
    qsizetype at = 0;
    const auto& edits = log.edits();
    for (size_t i = 0; i < edits.size(); ++i) {
        qsizetype start = edits[i].start;
        while (start > at && !initialAt(start))
            start = previousCharacter(before, start);
        QByteArray piece = before.sliced(start, edits[i].start - start);
        piece += log.with(edits[i]);
        qsizetype end = edits[i].end;
        for (;;) {
            const qsizetype limit = i + 1 < edits.size() ? edits[i + 1].start : length;
            const qsizetype from = end;
            while (end < limit && !initialAt(end))
                end = nextCharacter(before, end);
            piece += QByteArrayView(before).sliced(from, end - from);
            if (end < limit || i + 1 == edits.size() || initialAt(end))
                break;
            piece += log.with(edits[++i]);  // the state runs on into the next edit
            end = edits[i].end;
        }
        rebuild.copy(at, start);
        expected.append(QByteArrayView(before).sliced(at, start - at));
        expected.append(toDisplay(rebuild.insert(piece).toByteArray(), m_row).utf8);
        at = end;
    }
    rebuild.copy(at, length);
    expected.append(QByteArrayView(before).sliced(at, length - at));
    m_room = std::exchange(m_bytes, rebuild.takeBytes());
    DisplayText shown = toDisplay(m_bytes, m_row);
    if (shown.utf8 != std::move(expected).take()) {
        // A state the probes could not tell: write every character anew,
        // which reads right at the cost of the untouched bytes' own form.
        m_bytes = m_encoder.encode(fromUtf8(after));
        shown = toDisplay(m_bytes, m_row);
    }
    m_map = std::move(shown.map);
    return std::move(shown.utf8);
}

}  // namespace text

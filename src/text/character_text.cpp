#include "text/character_text.h"

#include "text/result_buffer.h"

#include <utility>
#include <vector>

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

    // Bytes already in the encoding; the caller maps them.
    void append(QByteArrayView bytes) { m_out.append(bytes); }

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
    : m_row(row), m_bytes(std::move(bytes)), m_encoder(row, m_bytes, Noncharacters::AsTheyAre) {
    DisplayText read = toCharacters(m_bytes, row);
    m_characters = std::move(read.utf8);
    m_map = std::move(read.map);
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
    const auto characters = [&](qsizetype from, qsizetype to) {
        return QByteArrayView(before).sliced(from, to - from).toByteArray();
    };
    const auto backToInitial = [&](qsizetype at, qsizetype limit) {
        while (at > limit && !initialAt(at))
            at = previousCharacter(before, at);
        return at;
    };

    // Each edit becomes a piece written anew: the edit and the characters
    // around it back and on to where the text reads as from the initial
    // state. Pieces with no untouched character between them are one.
    struct Piece {
        qsizetype start, end;
        QByteArray characters;
    };
    std::vector<Piece> pieces;
    const auto& edits = log.edits();
    for (size_t i = 0; i < edits.size(); ++i) {
        const qsizetype editStart = edits[i].start;
        QByteArray tail = log.with(edits[i]).toByteArray();
        qsizetype end = edits[i].end;
        for (;;) {  // on to the initial state, through the next edits if need be
            const qsizetype limit = i + 1 < edits.size() ? edits[i + 1].start : length;
            const qsizetype from = end;
            while (end < limit && !initialAt(end))
                end = nextCharacter(before, end);
            tail += characters(from, end);
            if (end < limit || i + 1 == edits.size() || initialAt(end))
                break;
            tail += log.with(edits[++i]);
            end = edits[i].end;
        }
        const qsizetype spanStart = pieces.empty() ? 0 : pieces.back().end;
        const qsizetype start = backToInitial(editStart, spanStart);
        if (!pieces.empty() && start == spanStart) {
            pieces.back().characters += characters(spanStart, editStart) + tail;
            pieces.back().end = end;
        } else {
            pieces.push_back({start, end, characters(start, editStart) + tail});
        }
    }
    // Some encodings refuse a shift right after a shift back: a piece that
    // does not read right after the untouched bytes before it takes them in,
    // back to the previous place of the initial state, or joins the piece
    // before it.
    std::vector<QByteArray> written(pieces.size());
    for (size_t k = 0; k < pieces.size();) {
        Piece& piece = pieces[k];
        written[k] = m_encoder.encode(fromUtf8(piece.characters));
        const qsizetype spanStart = k == 0 ? 0 : pieces[k - 1].end;
        if (piece.start == spanStart || written[k].isEmpty()) {
            ++k;
            continue;
        }
        const qsizetype from = backToInitial(previousCharacter(before, piece.start), spanStart);
        const std::int64_t source = m_map.sourceAt(from);
        const QByteArray joined =
            QByteArrayView(m_bytes).sliced(source, m_map.sourceAt(piece.start) - source).toByteArray() + written[k];
        if (toCharacters(joined, m_row).utf8 == characters(from, piece.start) + toCharacters(written[k], m_row).utf8) {
            ++k;
            continue;
        }
        piece.characters.prepend(characters(from, piece.start));
        piece.start = from;
        if (k > 0 && from == spanStart) {
            pieces[k - 1].characters += piece.characters;
            pieces[k - 1].end = piece.end;
            pieces.erase(pieces.begin() + qsizetype(k));
            written.erase(written.begin() + qsizetype(k));
            --k;
        }
    }

    Rebuild rebuild(m_bytes, m_map, m_encoder, std::move(m_room));
    ResultBuffer expected;  // what the new bytes must read as
    qsizetype at = 0;
    for (size_t k = 0; k < pieces.size(); ++k) {
        rebuild.copy(at, pieces[k].start);
        expected.append(characters(at, pieces[k].start));
        rebuild.append(written[k]);
        expected.append(toCharacters(written[k], m_row).utf8);
        at = pieces[k].end;
    }
    rebuild.copy(at, length);
    expected.append(characters(at, length));
    m_room = std::exchange(m_bytes, rebuild.takeBytes());
    DisplayText read = toCharacters(m_bytes, m_row);
    if (read.utf8 != std::move(expected).take()) {
        // A state the probes could not tell: write every character anew,
        // which reads right at the cost of the untouched bytes' own form.
        m_bytes = m_encoder.encode(fromUtf8(after));
        read = toCharacters(m_bytes, m_row);
    }
    m_map = std::move(read.map);
    return std::move(read.utf8);
}

}  // namespace text

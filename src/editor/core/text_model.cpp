#include "editor/core/text_model.h"

#include <utility>

#include "base/parallel.h"
#include "text/display_breaks.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace editor {

namespace {

MappedPiece asItsOwnBytes(const QByteArray& shown) { return {shown, text::DisplayMap::identity(shown.size()), {}}; }

// Shown text without the shown text of the `mark` bytes it starts with: its
// map begins after them.
text::DisplayText afterMark(text::DisplayText shownText, qsizetype mark) {
    const qint64 markShown = shownText.map.shownAt(mark);
    text::DisplayMap after;
    after.append(shownText.map, markShown, shownText.map.shownLength());
    shownText.map = std::move(after);
    shownText.utf8.remove(0, markShown);
    return shownText;
}

}  // namespace

QByteArray TextModel::bytes() const { return m_mapped ? m_mapped->source() : base::copyOf(m_shown.whole()); }

QByteArray TextModel::bytesInPlace() const { return m_mapped ? m_mapped->source() : m_shown.whole(); }

qint64 TextModel::byteLength() const { return m_mapped ? m_mapped->source().size() : m_shown.length(); }

qint64 TextModel::shownPosition(qint64 byteOffset) const {
    return m_mapped ? m_mapped->shownAt(byteOffset) : byteOffset;
}

qint64 TextModel::byteOffset(qint64 shownPosition) const {
    return m_mapped ? m_mapped->sourceAt(shownPosition) : shownPosition;
}

qint64 TextModel::breaksBefore(qint64 shownPosition) const {
    return m_mapped ? m_mapped->breaks().countBefore(shownPosition) : 0;
}

QByteArray TextModel::withoutBreaks(QByteArrayView shown, qint64 from) const {
    return text::withoutBreaks(shown, from, m_mapped->breaks());
}

bool TextModel::readsInItsOrder() const {
    return !m_mapped || &text::rowReading(text::encodingRow(m_row), m_mapped->source()) == m_reading;
}

void TextModel::keepOrder() {
    if (readsInItsOrder())
        return;
    const QByteArray mark = text::Encoder(*m_reading, {}).encode(QString(QChar(0xFEFF)));
    m_mapped->putMark(mark);
    m_history.markPutAfterLast(mark);
}

void TextModel::makeRoomToKeepOrder(qint64 shownInserted) {
    // A shown byte stands for 4 bytes at most (an ASCII character in
    // UTF-32); a mark takes 4 at most.
    constexpr qint64 kMost = 4;
    if (m_mapped && m_mapped->markLength() == 0)
        m_mapped->makeRoom(qsizetype(kMost * shownInserted + kMost));
}

void TextModel::labelled(int row) {
    m_row = row;
    m_reading =
        &text::rowReading(text::encodingRow(row), m_mapped ? QByteArrayView(m_mapped->source()) : QByteArrayView());
}

QByteArray TextModel::shownFor(QStringView characters) const { return puttingCharacters(characters).shown; }

QByteArray TextModel::shownForUtf8(const QByteArray& utf8) const { return puttingUtf8(utf8).shown; }

TextModel::Putting TextModel::puttingCharacters(QStringView characters) const {
    if (text::isUtf8Row(m_row))
        return {characters.toUtf8(), {}};  // UTF-8 writes every character
    return puttingBytes(text::Encoder(*m_reading, {}).encode(characters));
}

TextModel::Putting TextModel::puttingUtf8(const QByteArray& utf8) const {
    if (text::isUtf8Row(m_row))
        return {text::wellFormedUtf8(utf8), {}};
    return puttingCharacters(text::fromUtf8(utf8));
}

TextModel::Showing TextModel::showingFor(const QByteArray& bytes, int row) {
    // For a UTF-8 row the shown text shares the bytes.
    text::DisplayText shownText = text::toDisplay(bytes, row);
    // A leading byte-order mark is kept apart from what is shown: no line
    // holds it, so no caret, selection or command of Scintilla's reaches it.
    const qsizetype mark = text::leadingMarkLength(bytes, text::encodingRow(row));
    if (mark > 0)
        shownText = afterMark(std::move(shownText), mark);
    const std::vector<std::int64_t> breaks = text::placeBreaks(shownText.utf8);
    if (text::isUtf8Row(row) && breaks.empty() && mark == 0)
        return {bytes, std::nullopt};
    if (breaks.empty())
        return {std::move(shownText.utf8), MappedText(bytes, std::move(shownText.map), {}, mark)};
    text::BrokenText broken = text::withBreaks(shownText, breaks);
    shownText = {};
    return {std::move(broken.utf8),
            MappedText(bytes, std::move(broken.map), text::DisplayBreaks(std::move(broken.breaks)), mark)};
}

TextModel::Appending TextModel::appendingFor(const text::DisplayText& added, const QByteArray& source, qint64 column) {
    Appending appending = appendingTo(shownAsSource(), added, source, column);
    if (!m_mapped && appending.piece)
        mapAsShown();
    return appending;
}

TextModel::Appending TextModel::appendingTo(bool shownAsSource, const text::DisplayText& added,
                                            const QByteArray& source, qint64 column,
                                            const text::EncodingRow* startsUnder) {
    // The mark of a text's first bytes is kept apart from the start, as
    // showingFor keeps it: never shown, not even for a moment.
    if (const qsizetype mark = startsUnder ? text::leadingMarkLength(source, *startsUnder) : 0; mark > 0) {
        Appending appending = appendingTo(false, afterMark(added, mark), source, column);
        appending.piece->mark = mark;
        return appending;
    }
    const std::vector<std::int64_t> breaks = text::placeBreaks(added.utf8, {}, column);
    if (shownAsSource && breaks.empty())
        return {added.utf8, std::nullopt};
    MappedPiece piece{source, added.map, {}};
    QByteArray utf8 = added.utf8;
    if (!breaks.empty()) {
        text::BrokenText broken = text::withBreaks(added, breaks);
        utf8 = std::move(broken.utf8);
        piece.map = std::move(broken.map);
        piece.breaks = std::move(broken.breaks);
    }
    return {std::move(utf8), std::move(piece)};
}

bool TextModel::keepsUnitsInStep(const MappedPiece& piece, qint64 position) const {
    const std::string_view name = m_reading->converterName ? m_reading->converterName : "";
    const qsizetype unit = name.starts_with("UTF-16") ? 2 : name.starts_with("UTF-32") ? 4 : 1;
    return piece.source.size() % unit == 0 || position >= m_mapped->shownLength();
}

MappedPiece TextModel::pieceFor(const QByteArray& shownText) const {
    // UTF-8 shows bytes as they are, bytes that form no character included.
    if (text::isUtf8Row(m_row))
        return asItsOwnBytes(shownText);
    // Character by character, so the map matches what the area shows. The
    // text comes in as the label shows it (shownFor); a character inserted
    // otherwise, which the label cannot write, maps to the substitute it
    // became. Shown text that stands for other bytes than it writes as (a
    // noncharacter's U+FFFD) comes with its bytes (puttingCharacters).
    MappedPiece piece;
    piece.source = text::Encoder(*m_reading, {}).encode(text::fromUtf8(shownText), &piece.map);
    return piece;
}

TextModel::Putting TextModel::puttingBytes(const QByteArray& bytes) const {
    if (text::isUtf8Row(m_row))
        return {bytes, asItsOwnBytes(bytes)};
    text::DisplayText shown = text::toDisplay(bytes, *m_reading);
    return {shown.utf8, {bytes, std::move(shown.map), {}}};
}

void TextModel::replaced(std::optional<MappedText> mapped, int row) {
    m_mapped = std::move(mapped);
    labelled(row);
}

TextModel::LeftBehind TextModel::documentReplaced() {
    LeftBehind left{std::exchange(m_mapped, std::nullopt), std::exchange(m_history, History())};
    return left;
}

void TextModel::takeBack(LeftBehind&& left, int row) {
    m_mapped = std::move(left.mapped);
    m_history = std::move(left.history);
    labelled(row);
}

TextModel::LeftBehind TextModel::startEmpty() {
    LeftBehind left = documentReplaced();
    if (!text::isUtf8Row(m_row))
        mapAsShown();  // an empty text of its label
    labelled(m_row);
    return left;
}

void TextModel::mapAsShown() { mapAs(base::copyOf(m_shown.whole())); }

void TextModel::mapAs(const QByteArray& shownBytes) {
    m_mapped.emplace(shownBytes, text::DisplayMap::identity(shownBytes.size()));
}

void TextModel::appended(qint64 position, qint64 length, std::optional<MappedPiece> piece) {
    if (piece)
        m_mapped->insert(position, *piece);
    if (position == 0)
        labelled(m_row);  // the text's first bytes: its mark, if any, came with them
    m_history.done(
        {.inserted = true, .position = position, .length = length, .piece = std::move(piece), .appended = true});
}

// Scintilla undoes and redoes the actions the area followed; a step out of
// turn means the bytes can no longer follow undo, and the area shows its
// bytes again.
const History::Step* TextModel::stepInTurn(bool inserting, qint64 position, qint64 length, Turn turn) {
    const History::Step* step = nullptr;
    if (turn == Turn::Undo)
        step = m_history.undo(inserting, position, length);
    else if (turn == Turn::Redo)
        step = m_history.redo(inserting, position, length);
    else
        return nullptr;
    if (!step && m_mapped)
        throw std::logic_error("the text area's history is out of step with Scintilla's");
    // The mark put after the step goes and comes with it.
    if (step && !step->markPut.isEmpty()) {
        if (turn == Turn::Undo)
            m_mapped->takeMark();
        else
            m_mapped->putMark(step->markPut);
    }
    return step;
}

const History::Step* TextModel::inserted(qint64 position, qint64 length, const char* shownText, Turn turn,
                                         bool showsOnly, const MappedPiece* given) {
    const History::Step* step = stepInTurn(true, position, length, turn);
    if (step) {
        // Undone removals and redone insertions put back the bytes they stood for.
        if (m_mapped)
            m_mapped->insert(position, step->piece ? *step->piece : asItsOwnBytes(base::copyOf({shownText, length})));
        return step;
    }
    if (turn != Turn::New) {
        m_history.lose();  // no longer in step: nothing of it can be trusted
        return nullptr;
    }
    std::optional<MappedPiece> piece;
    if (m_mapped && given && (showsOnly || keepsUnitsInStep(*given, position)))
        piece = *given;
    else if (m_mapped && given)
        piece = pieceFor(base::copyOf({shownText, length}));
    else if (showsOnly)
        piece = displayBreak();
    else if (m_mapped)
        piece = pieceFor(base::copyOf({shownText, length}));
    if (m_mapped)
        m_mapped->insert(position, *piece);
    m_history.done({.inserted = true, .position = position, .length = length, .showsOnly = showsOnly, .piece = piece});
    return nullptr;
}

const History::Step* TextModel::removed(qint64 position, qint64 length, Turn turn, bool showsOnly) {
    const History::Step* step = stepInTurn(false, position, length, turn);
    std::optional<MappedPiece> removed;
    if (m_mapped)
        removed = m_mapped->remove(position, length);
    if (step)
        return step;
    if (turn != Turn::New) {
        m_history.lose();
        return nullptr;
    }
    m_history.done({.inserted = false,
                    .position = position,
                    .length = length,
                    .showsOnly = showsOnly,
                    .piece = std::move(removed)});
    return nullptr;
}

History::Step* TextModel::appendInTurn(bool undoing) {
    History::Step* step = undoing ? m_history.undoAppend() : m_history.redoAppend();
    if (!step) {
        m_history.lose();  // no longer in step: nothing of it can be trusted
        if (m_mapped)
            throw std::logic_error("the text area's history is out of step with Scintilla's");
    }
    return step;
}

void TextModel::appendUndone(History::Step& step, QByteArray shownText) {
    step.undoneText = std::move(shownText);
    if (m_mapped) {
        m_mapped->remove(step.position, step.length);
        if (step.piece && step.piece->mark > 0)
            m_mapped->takeMark();  // the text is empty again
    }
    if (step.position == 0)
        labelled(m_row);  // read as an empty text is
}

void TextModel::appendRedone(const History::Step& step, const QByteArray& shownText) {
    if (m_mapped)
        m_mapped->insert(step.position, step.piece ? *step.piece : asItsOwnBytes(shownText));
    if (step.position == 0)
        labelled(m_row);  // the text's first bytes: its mark, if any, came with them
}

std::optional<TextModel::Rebreak> TextModel::rebreak(qint64 start, qint64 end) {
    if (!m_mapped) {
        // A user's edit made a line too long to lay out quickly: from here
        // on the text is shown with breaks.
        if (text::placeBreaks(QByteArrayView(m_shown.range(start, end - start), end - start)).empty())
            return std::nullopt;
        mapAsShown();
    }
    const QByteArrayView region(m_shown.range(start, end - start), end - start);
    Rebreak breaks;
    breaks.old = m_mapped->breaks().within(start, end);
    breaks.oldStripped = breaks.old;  // as offsets of the region without them
    for (std::size_t k = 0; k < breaks.oldStripped.size(); ++k)
        breaks.oldStripped[k] -= std::int64_t(k);
    breaks.wanted = breaks.old.empty() ? text::placeBreaks(region)
                                       : text::placeBreaks(text::withoutBreaks(region, start, m_mapped->breaks()));
    if (breaks.wanted == breaks.oldStripped)
        return std::nullopt;
    return breaks;
}

}  // namespace editor

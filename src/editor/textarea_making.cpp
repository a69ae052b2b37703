#include "editor/textarea_making.h"

#include "base/parallel.h"
#include "base/room.h"
#include "text/display_breaks.h"

#include <new>

namespace editor {

std::size_t roomWanted(qint64 size) { return std::size_t(size + TextSwap::kRoomToSpare + size / 8); }

LoadingText madeFor(const LoadingOrder& order, qint64 size) {
    std::optional<LoadingText> text = order.make(size + TextSwap::kRoomToSpare);
    if (!text)
        throw std::bad_alloc();
    return *std::move(text);
}

namespace {

// Shown UTF-8 known to fit (LoadingText::appendFitting), let go of once in.
void appendHandedOn(LoadingText& text, QByteArray&& utf8) {
    text.appendFitting(utf8);
    utf8 = {};
}

}  // namespace

MadeText replacing(const LoadingOrder& order, QByteArray&& bytes, int row) {
    MadeText made;
    const text::EncodingRow& encoding = text::encodingRow(row);
    // A text that starts with a byte-order mark is shown without it
    // (TextModel::showingFor), never as it comes.
    const bool marked = text::leadingMarkLength(bytes, encoding) > 0;
    if (!marked && text::isUtf8Row(row)) {
        // The bytes themselves where no line is too long to show whole:
        // looked for while Scintilla makes the room, which it writes whole.
        bool fits = false;
        base::runInParallel(2, [&](std::size_t share) {
            if (share == 0)
                fits = LoadingText::fits(bytes);
            else
                made.text = madeFor(order, bytes.size());
        });
        if (fits) {
            appendHandedOn(*made.text, std::move(bytes));
            return made;
        }
        made.text.reset();
    } else if (!marked && text::displaysInPieces(encoding)) {
        // The display text goes in as it is made: the bytes, the whole
        // display text and the document's copy of it are never held at once.
        text::DisplayMap map = text::toDisplayInPieces(
            bytes, encoding, [&](qint64 size) { made.text = madeFor(order, size); },
            [&](QByteArrayView piece) { made.text->append(piece); });
        if (made.text && made.text->shownAsLoaded()) {
            made.mapped.emplace(bytes, std::move(map));
            return made;
        }
        if (made.text && made.text->outOfRoom())
            throw std::bad_alloc();
        made.text.reset();
    }
    // A line too long to show whole, a row read whole first or a marked
    // text: shown with display breaks where they are needed.
    TextModel::Showing showing = TextModel::showingFor(bytes, row);
    bytes = {};
    made.text = madeFor(order, showing.utf8.size());
    appendHandedOn(*made.text, std::move(showing.utf8));
    made.mapped = std::move(showing.mapped);
    return made;
}

LoadingText continuing(const LoadingOrder& order, const QByteArray& before, qint64 added) {
    const qint64 size = before.size() + added;
    if (!base::roomFor(roomWanted(size)))
        throw std::bad_alloc();
    LoadingText text = madeFor(order, size);
    text.appendFitting(before);
    return text;
}

// The text `fill` hands on, gathered whole.
bool readWhole(const Fill& fill, QByteArray& bytes) {
    return fill([&](qint64 size) { bytes.reserve(size); },
                [&](QByteArrayView piece) {
                    bytes.append(piece);
                    return true;
                });
}

AsItCame putAsItComes(AppendInto& into, const Fill& fill, qint64& added, const text::EncodingRow* startsUnder) {
    // A mark is never shown: a text that starts with one comes whole, its
    // mark kept apart, decided at the first piece, before any goes in. The
    // room is made as it is told all the same, while the first piece is
    // still being made (a Replace's, for one): a marked text, which is rare,
    // gives it back.
    bool marked = false;
    const bool read = fill([&](qint64 size) { into.room(size); },
                           [&](QByteArrayView piece) {
                               if (startsUnder && !piece.isEmpty()) {
                                   marked = text::mayLeadWithMark(piece, *startsUnder);
                                   startsUnder = nullptr;
                               }
                               if (marked || !into.append(piece))
                                   return false;
                               added += piece.size();
                               return true;
                           });
    // Refused at the first piece, whatever `fill` made of that: read again
    // whole, where a failure of its own shows.
    if (marked) {
        into.takeBack();
        return AsItCame::Marked;
    }
    if (!read) {
        into.takeBack();
        return AsItCame::Failed;
    }
    if (into.outOfRoom())
        throw std::bad_alloc();
    if (!into.refused())
        return AsItCame::Loaded;
    into.takeBack();
    return AsItCame::LineTooLong;
}

}  // namespace editor

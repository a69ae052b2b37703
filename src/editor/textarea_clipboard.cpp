// The area's copies: the selection, a rectangle's rows or the whole text
// offered on the clipboard as its characters and, beside them, its bytes;
// and a drag's text told apart from Scintilla's copy of it.

#include "base/parallel.h"
#include "editor/textarea_view.h"
#include "platform/core/mime_text.h"
#include "platform/while_answering.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace editor {

QMimeData* TextView::copyOfAll() const {
    const QByteArray all = copiedAside();
    auto* mime = text::isUtf8Row(label())
                     ? new platform::TextMime(all)
                     : new platform::TextMime([all, row = label()] { return text::decode(all, row); });
    platform::offerBytes(*mime, all, bytesRow());
    return mime;
}

QByteArray TextView::copiedAside() const {
    // Bytes kept apart from the shown text are shared, not copied.
    if (!m_model.shownAsSource())
        return bytes();
    // A copy's room is fresh memory, which the kernel hands out a page at a
    // time: on the user-interface thread its share of a 100 MiB copy, and
    // the wait for the others, held the window 0.2-0.6 s. It is made
    // while the window answers, the text lent to it; a rewrite may have it
    // lent already, and the copy reads beside it.
    auto* self = const_cast<TextView*>(this);
    const Loan loan = self->lend();
    QByteArray copy;
    platform::runWhileAnswering(*self, [&] { copy = base::copyOf(loan.bytes()); });
    return copy;
}

bool TextView::onePlainSelection() const {
    auto* self = const_cast<TextView*>(this);
    return self->SendScintilla(SCI_GETSELECTIONS) == 1 && !self->SendScintilla(SCI_SELECTIONISRECTANGLE) &&
           !self->SendScintilla(SCI_GETSELECTIONEMPTY);
}

void TextView::copy() {
    if (!onePlainSelection()) {
        QsciScintilla::copy();  // an empty selection copies nothing
        return;
    }
    QApplication::clipboard()->setMimeData(mimeOfSelection());
}

QMimeData* TextView::mimeOfSelection(bool withBytes) const {
    const qint64 from = send(SCI_GETSELECTIONSTART);
    return mimeOfShown(from, send(SCI_GETSELECTIONEND) - from, withBytes);
}

QMimeData* TextView::mimeOfShown(qint64 from, qint64 length, bool withBytes) const {
    return mimeOf(base::copyOf({shownPointer(from, length), length}), from, withBytes);
}

QMimeData* TextView::mimeOf(QByteArray shown, qint64 from, bool withBytes) const {
    const qint64 to = from + shown.size();
    if (m_model.hasBreaks())
        shown = m_model.withoutBreaks(shown, from);
    auto* mime = new platform::TextMime(shown);
    // A UTF-8 label's text is its bytes, shared.
    if (text::isUtf8Row(label())) {
        platform::offerBytes(*mime, shown, bytesRow());
    } else if (withBytes) {
        const qint64 start = byteOffset(from);
        platform::offerBytes(*mime,
                             base::copyOf(QByteArrayView(m_model.bytesInPlace()).sliced(start, byteOffset(to) - start)),
                             bytesRow());
    }
    return mime;
}

std::optional<QByteArray> TextView::selectionCopied(const QByteArray& text) const {
    if (!onePlainSelection())
        return std::nullopt;
    const qint64 from = send(SCI_GETSELECTIONSTART);
    const qint64 length = send(SCI_GETSELECTIONEND) - from;
    if (text.size() != length)
        return std::nullopt;
    const char* shown = shownPointer(from, length);
    if (QByteArrayView(text) == QByteArrayView(shown, length))
        return text;
    for (qint64 i = 0; i < length; ++i)
        if (text[i] != shown[i] && !(text[i] == ' ' && shown[i] == '\0'))
            return std::nullopt;
    return base::copyOf({shown, length});
}

std::vector<std::pair<qint64, qint64>> TextView::rectangleRows() const {
    std::vector<std::pair<qint64, qint64>> rows;
    for (qint64 i = 0, n = send(SCI_GETSELECTIONS); i < n; ++i)
        rows.emplace_back(send(SCI_GETSELECTIONNSTART, i), send(SCI_GETSELECTIONNEND, i));
    std::sort(rows.begin(), rows.end());
    return rows;
}

QByteArray TextView::rectangleBytes() const {
    // Each row followed by the line end Scintilla's copy puts after it,
    // written in the label.
    const QByteArray lineEndBytes = m_model.pieceFor(lineEnd()).source;
    const QByteArray all = m_model.bytesInPlace();
    QByteArray bytes;
    for (const auto& [from, to] : rectangleRows()) {
        const qint64 start = byteOffset(from);
        bytes += QByteArrayView(all).sliced(start, byteOffset(to) - start);
        bytes += lineEndBytes;
    }
    return bytes;
}

std::optional<QByteArray> TextView::rectangleCopied(const QByteArray& text) const {
    if (!send(SCI_SELECTIONISRECTANGLE))
        return std::nullopt;
    const std::vector<std::pair<qint64, qint64>> rows = rectangleRows();
    // The rows in order, each followed by a line end: a blank where the row
    // holds a NUL is that NUL.
    QByteArray copied = text;
    qint64 at = 0;
    for (const auto& [from, to] : rows) {
        const qint64 length = to - from;
        if (at + length > copied.size())
            return std::nullopt;
        const char* shown = shownPointer(from, length);
        for (qint64 i = 0; i < length; ++i) {
            if (shown[i] == '\0' && copied[at + i] == ' ')
                copied[at + i] = '\0';
            else if (shown[i] != copied[at + i])
                return std::nullopt;
        }
        at += length;
        while (at < copied.size() && (copied[at] == '\r' || copied[at] == '\n'))
            ++at;
    }
    return at == copied.size() ? std::optional(copied) : std::nullopt;
}

void TextView::cut() {
    if (!onePlainSelection()) {
        userEdit([this] { QsciScintilla::cut(); }, planReplacingSelections({}));
        return;
    }
    copy();
    removeSelectedText();
}

}  // namespace editor

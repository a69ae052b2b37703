// The area's drags and drops: a drop planned before Scintilla takes it, in
// a text of 4 GiB or more too, and Scintilla's drag of the selection
// carrying the area's own copy.

#include "editor/textarea_view.h"
#include "platform/core/mime_text.h"

#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QMimeData>

#include <optional>
#include <utility>
#include <vector>

namespace editor {

void TextView::dragEnterEvent(QDragEnterEvent* event) {
    // A drop is taken as for a text the user may change (dropEvent() plans
    // it).
    const bool lifted = liftWideReadOnly();
    QsciScintilla::dragEnterEvent(event);
    if (lifted)
        keepWideReadOnly();
}

void TextView::dragMoveEvent(QDragMoveEvent* event) {
    const bool lifted = liftWideReadOnly();
    QsciScintilla::dragMoveEvent(event);
    if (lifted)
        keepWideReadOnly();
}

QByteArray TextView::fromMimeData(const QMimeData* source, bool& rectangular) const {
    rectangular = isRectangle(*source);
    QByteArray shown = shownOf(*source).shown;
    // What Scintilla's insertion check is then told of (insertionFits()).
    m_coming.push_back(shown.size());
    return shown;
}

QMimeData* TextView::toMimeData(const QByteArray& text, bool rectangular) const {
    // Scintilla's drag of the selection, within the text or out of it,
    // carries it exactly.
    if (!rectangular) {
        if (std::optional<QByteArray> selection = selectionCopied(text))
            return mimeOf(*std::move(selection), send(SCI_GETSELECTIONSTART), true);
    }
    const bool broken = m_model.hasBreaks();
    if (rectangular) {
        const std::optional<QByteArray> rows = rectangleCopied(text);
        const QByteArray& shown = rows ? *rows : text;
        const QByteArray copied = broken ? copiedWithoutBreaks(shown, rectangular) : shown;
        // Marked as a rectangle as Scintilla marks one.
        QMimeData* mime = QsciScintilla::toMimeData(shown, rectangular);
        mime->setText(text::fromUtf8(copied));
        // Its rows' bytes go along as they are, where the copy is the
        // rectangle's.
        if (rows)
            platform::offerBytes(*mime, text::isUtf8Row(label()) ? copied : rectangleBytes(), bytesRow());
        return mime;
    }
    const QByteArray copied = broken ? copiedWithoutBreaks(text, rectangular) : text;
    return new platform::TextMime(copied);
}

void TextView::dropEvent(QDropEvent* event) {
    const QMimeData* source = event->mimeData();
    if (!source || m_readOnly) {
        // Refused by Scintilla.
        userEdit([&] { QsciScintilla::dropEvent(event); }, {.at = EditAt::Anywhere, .exact = false, .edits = false});
        return;
    }
    // Any other drop goes in where it lands, exactly: Scintilla's own would
    // end it at a NUL and write its line ends as the document's; a
    // rectangle's rows line after line from there. A drop from elsewhere is
    // a copy; Scintilla's own drag within the text moves its selection (a
    // rectangle's every row), and comes to nothing dropped on it (a copy,
    // inside it).
    const qint64 at = positionAtPoint(event->position());
    const bool rectangular = isRectangle(*source);
    std::vector<std::pair<qint64, qint64>> moved;
    bool lands = true;
    if (event->source() == this) {
        const bool moves = event->dropAction() == Qt::MoveAction;
        for (qint64 i = 0, n = rectangular ? send(SCI_GETSELECTIONS) : 1; i < n; ++i) {
            const qint64 from = rectangular ? send(SCI_GETSELECTIONNSTART, i) : send(SCI_GETSELECTIONSTART);
            const qint64 to = rectangular ? send(SCI_GETSELECTIONNEND, i) : send(SCI_GETSELECTIONEND);
            lands = lands && (moves ? at < from || at > to : at <= from || at >= to);
            if (moves)
                moved.emplace_back(from, to);
        }
    }
    const bool taken = lands && put({.text = shownOf(*source),
                                     .at = at,
                                     .cleared = std::move(moved),
                                     .shaped = rectangular,
                                     .rectangular = rectangular,
                                     .selects = !rectangular,
                                     .landsAtX = rectangular ? qint64(event->position().x()) : -1});
    if (lands && !taken)
        event->ignore();  // refused: the source keeps what it offered
    else
        event->acceptProposedAction();
    // Scintilla no longer shows where the drop would go.
    QDragLeaveEvent left;
    QsciScintilla::dragLeaveEvent(&left);
}

}  // namespace editor

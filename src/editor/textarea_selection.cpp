// The area's one selection in the shown text, made as Scintilla's
// SCI_SETSEL makes it, and offered as the primary selection where the
// system has one.

#include "editor/textarea_view.h"
#include "platform/core/mime_text.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPointer>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace editor {

void TextView::selectAll(bool select) {
    // From several selections, a rectangle or a selection mode, Scintilla's
    // own Select All also ends those.
    if (!select || !CaretMoves::oneStreamSelection(*this)) {
        QsciScintilla::selectAll(select);
        return;
    }
    // As Scintilla's: the caret at the start, the view where it was.
    selectShown(SendScintilla(SCI_GETLENGTH), 0, false);
}

void TextView::selectShown(qint64 anchor, qint64 caret, bool scrollToCaret) {
    placeSelection(anchor, caret);
    if (scrollToCaret)
        SendScintilla(SCI_SCROLLCARET);
    offerSelection(anchor, caret);
}

void TextView::placeSelection(qint64 anchor, qint64 caret) {
    // SCI_SETSELECTION makes the one selection without offering it;
    // SCI_SETMAINSELECTION has the change told (SCN_UPDATEUI), as a
    // selection made by SCI_SETSEL is.
    SendScintilla(SCI_SETSELECTION, static_cast<unsigned long>(caret), long(anchor));
    SendScintilla(SCI_SETMAINSELECTION, 0UL);
    // QScintilla's own record of whether there is a selection
    // (hasSelectedText(), copyAvailable()).
    emit QSCN_SELCHANGED(anchor != caret);
}

void TextView::claimSelection() {
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard->supportsSelection())
        return;
    clipboard->setMimeData(new platform::TextMime([area = QPointer<TextView>(this)]() -> QString {
                               if (!area || !area->onePlainSelection())
                                   return {};
                               return std::unique_ptr<QMimeData>(area->mimeOfSelection(false))->text();
                           }),
                           QClipboard::Selection);
}

void TextView::offerSelection(qint64 anchor, qint64 caret) {
    if (QClipboard* clipboard = QApplication::clipboard(); anchor != caret && clipboard->supportsSelection())
        clipboard->setMimeData(mimeOfShown(std::min(anchor, caret), std::abs(caret - anchor)), QClipboard::Selection);
}

}  // namespace editor

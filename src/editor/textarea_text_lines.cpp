// Scintilla's commands on lines, where the area shows a line in several.
//
// A display break is a line end to Scintilla, so its line commands would
// take one shown piece of a long line: Ctrl+D copied a piece and wrote a
// line end into the line, Ctrl+L cut a piece, Ctrl+T swapped a piece with
// the one before. In a text with display breaks, every line command bound
// to a key is therefore the area's own, carried out on the text's lines
// (every piece from one line end of the text's to the next) through
// messages that say exactly what changes, as one edit and one step of
// undo; what it copies carries its breaks as breaks and its characters as
// the bytes they stand for. A text without breaks leaves them to Scintilla,
// whose lines are then the text's.

#include "editor/textarea_view.h"
#include "platform/core/mime_text.h"

#include <QApplication>
#include <QClipboard>

#include <algorithm>
#include <new>
#include <vector>

namespace editor {

TextView::TextLine TextView::textLineAt(qint64 position) const {
    const qint64 at = send(SCI_LINEFROMPOSITION, position);
    qint64 first = at;
    qint64 start = send(SCI_POSITIONFROMLINE, first);
    while (start > 0 && m_model.isBreak(start - 1))
        start = send(SCI_POSITIONFROMLINE, --first);
    qint64 last = at;
    qint64 end = send(SCI_GETLINEENDPOSITION, last);
    while (m_model.isBreak(end))
        end = send(SCI_GETLINEENDPOSITION, ++last);
    // Past the last line: the text's end.
    return {start, end, send(SCI_POSITIONFROMLINE, last + 1)};
}

bool TextView::onTextLines(int command) {
    switch (command) {
    case SCI_SELECTIONDUPLICATE:
        // A selection's copy is written back as it stands (ownTextOf()).
        if (!send(SCI_GETSELECTIONEMPTY))
            return false;
        [[fallthrough]];
    case SCI_LINEDUPLICATE:
    case SCI_LINECOPY:
    case SCI_LINECUT:
    case SCI_LINEDELETE:
    case SCI_LINETRANSPOSE:
    case SCI_DELLINELEFT:
    case SCI_DELLINERIGHT:
        break;
    default:
        return false;
    }
    if (m_readOnly && command != SCI_LINECOPY)
        return true;  // as Scintilla's own: nothing changes
    try {
        switch (command) {
        case SCI_LINECOPY:
        case SCI_LINECUT: {
            // The lines the main selection is on, with the line end after them.
            const qint64 from = textLineAt(send(SCI_GETSELECTIONSTART)).start;
            const qint64 to = textLineAt(send(SCI_GETSELECTIONEND)).next;
            QApplication::clipboard()->setMimeData(mimeOfShown(from, to - from));
            if (command == SCI_LINECUT)
                removeTextRange(from, to);
            break;
        }
        case SCI_LINEDELETE: {
            const TextLine line = textLineAt(send(SCI_GETCURRENTPOS));
            removeTextRange(line.start, line.next);
            break;
        }
        case SCI_DELLINELEFT:
        case SCI_DELLINERIGHT: {
            // From the main caret to its line's start or end.
            const qint64 caret = send(SCI_GETCURRENTPOS);
            const TextLine line = textLineAt(caret);
            if (command == SCI_DELLINELEFT)
                removeTextRange(line.start, caret);
            else
                removeTextRange(caret, line.end);
            m_moves.forgetRowX();
            break;
        }
        case SCI_LINETRANSPOSE:
            transposeTextLines();
            break;
        default:
            duplicateTextLines();
            break;
        }
    } catch (const std::bad_alloc&) {
        tellNoRoomForEdit();
    }
    SendScintilla(SCI_SCROLLCARET);
    SendScintilla(SCI_CHOOSECARETX);
    keepCaretInView();
    return true;
}

void TextView::removeTextRange(qint64 from, qint64 to) {
    if (to <= from)
        return;
    userEdit([&] { SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(from), long(to - from)); },
             {.changes = {{false, from, to - from}}});
}

void TextView::duplicateTextLines() {
    // Each caret's line, written again after its line end (the text's own,
    // LF where it has none), the caret left where it is; from the last on,
    // so that each position still holds.
    std::vector<TextLine> lines;
    for (qint64 i = 0, n = send(SCI_GETSELECTIONS); i < n; ++i)
        lines.push_back(textLineAt(send(SCI_GETSELECTIONNCARET, i)));
    std::sort(lines.begin(), lines.end(), [](const TextLine& a, const TextLine& b) { return a.end > b.end; });
    const QByteArray eol = lineEndInUse();
    std::vector<KeyEdits::Given> copies;
    EditPlan plan;
    for (const TextLine& line : lines) {
        copies.push_back(givenOf(line.start, line.end));
        plan.changes.push_back({true, line.end, eol.size()});
        if (line.end > line.start)
            plan.changes.push_back({true, line.end + eol.size(), line.end - line.start});
    }
    userEdit(
        [&] {
            SendScintilla(SCI_BEGINUNDOACTION);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                insertInEdit(lines[i].end, {eol, {}});
                insertInEdit(lines[i].end + eol.size(), copies[i]);
            }
            SendScintilla(SCI_ENDUNDOACTION);
        },
        std::move(plan));
}

void TextView::transposeTextLines() {
    // The main caret's line and the one before swap places, the line end
    // between them staying; the caret goes to the start of its line.
    const TextLine current = textLineAt(send(SCI_GETCURRENTPOS));
    if (current.start == 0)
        return;
    const TextLine previous = textLineAt(current.start - 1);
    const KeyEdits::Given currentText = givenOf(current.start, current.end);
    const KeyEdits::Given previousText = givenOf(previous.start, previous.end);
    const qint64 currentLength = current.end - current.start;
    const qint64 previousLength = previous.end - previous.start;
    const qint64 moved = previous.start + currentLength + (current.start - previous.end);
    EditPlan plan;
    for (const KnownChange& change :
         {KnownChange{false, current.start, currentLength}, KnownChange{false, previous.start, previousLength},
          KnownChange{true, previous.start, currentLength}, KnownChange{true, moved, previousLength}})
        if (change.length > 0)
            plan.changes.push_back(change);
    userEdit(
        [&] {
            SendScintilla(SCI_BEGINUNDOACTION);
            if (currentLength > 0)
                SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(current.start), long(currentLength));
            if (previousLength > 0)
                SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(previous.start), long(previousLength));
            insertInEdit(previous.start, currentText);
            insertInEdit(moved, previousText);
            SendScintilla(SCI_ENDUNDOACTION);
            SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(moved));
        },
        std::move(plan));
}

}  // namespace editor

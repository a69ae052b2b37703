// The area's keys and typed text: each key's edit planned before Scintilla
// makes it; and Scintilla's own context menu with the area's commands.

#include "editor/textarea_view.h"

#include <Qsci/qscicommand.h>

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QScopeGuard>

namespace editor {

void TextView::keyPressEvent(QKeyEvent* event) {
    // A Tab that moved no focus (with Ctrl, or with no other control to go
    // to) is still not text: it goes on to the controls around.
    if (!m_acceptTabs && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        event->ignore();
        return;
    }
    const int command = CaretMoves::commandFor(*this, *event);
    // The Edit commands by key are the area's own, as their slots are.
    switch (command) {
    case QsciCommand::Paste:
        paste();
        event->accept();
        return;
    case QsciCommand::SelectionCopy:
        copy();
        event->accept();
        return;
    case QsciCommand::SelectionCut:
        cut();
        event->accept();
        return;
    case QsciCommand::SelectAll:
        selectAll();
        event->accept();
        return;
    default:
        break;
    }
    // Where the area shows a line in several, a command on lines takes the
    // text's lines.
    if (m_model.hasBreaks() && onTextLines(command)) {
        event->accept();
        return;
    }
    const auto remove = [this](qint64 from, qint64 to) { removeTextRange(from, to); };
    if (m_moves.keyPressed(*event, command, remove)) {
        keepCaretInView();
        event->accept();
        return;
    }
    if (m_wrapping.inViewOnly() && CaretMoves::wrapsAllFirst(command)) {
        unwrappedFor([&] { userEdit([&] { QsciScintilla::keyPressEvent(event); }, planOf(command, {})); });
        return;
    }
    // A typed character the label writes as something else goes in as what
    // its bytes show: Scintilla would type a printable character only.
    QByteArray substituted;
    const QString typed = event->text();
    if (!m_model.shownAsSource() && !typed.isEmpty() && typed.front().isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        if (const QByteArray shown = m_model.shownFor(typed); shown != typed.toUtf8())
            substituted = shown;
    }
    reachOverBreak(command);
    // A printable character bound to no command is typed, with Alt, Meta
    // or Ctrl+Alt too (Scintilla types those as they come).
    const bool types = command == 0 && !typed.isEmpty() && typed.front().isPrint();
    const QByteArray typedBytes = !substituted.isNull() ? substituted : types ? typed.toUtf8() : QByteArray();
    userEdit(
        [&] {
            if (substituted.isNull()) {
                QsciScintilla::keyPressEvent(event);
                return;
            }
            SendScintilla(SCI_REPLACESEL, 0UL, substituted.constData());
            event->accept();
        },
        planOf(command, typedBytes));
}

void TextView::contextMenuEvent(QContextMenuEvent* event) {
    if (!contextMenuNeeded(event->x(), event->y()))
        return;
    QMenu* menu = nullptr;
    {
        // Its commands offered as for a text the user may change.
        const bool lifted = liftWideReadOnly();
        const auto guarded = qScopeGuard([this, lifted] {
            if (lifted)
                keepWideReadOnly();
        });
        menu = createStandardContextMenu();
    }
    if (!menu)
        return;
    // Its other commands are the area's own (undo(), cut(), paste() ...);
    // its Delete would send Scintilla its own deletion.
    for (QAction* action : menu->actions())
        if (disconnect(action, SIGNAL(triggered()), this, SLOT(delete_selection())))
            connect(action, &QAction::triggered, this, [this] { removeSelectedText(); });
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

}  // namespace editor

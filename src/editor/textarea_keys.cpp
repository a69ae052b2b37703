// The area's keys, typed text and input method: each key's edit planned
// before Scintilla makes it, a composition followed a character at a time,
// and Scintilla's own context menu with the area's commands.

#include "editor/textarea_view.h"

#include <Qsci/qscicommand.h>

#include <QAction>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScopeGuard>

#include <utility>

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

void TextView::inputMethodEvent(QInputMethodEvent* event) {
    const QString preedit = event->preeditString();
    QString committed = event->commitString();
    // Text still being composed is Scintilla's to take back: breaks are
    // placed once it is committed.
    const bool composing = !preedit.isEmpty();
    // A composition refused once is refused to its end, its text taken out
    // already and the refusal told once.
    if (m_composition.refused) {
        m_composition.refused = composing;
        event->accept();
        return;
    }
    if (m_readOnly) {
        QsciScintilla::inputMethodEvent(event);  // which changes nothing
        return;
    }
    // A committed text goes in as the label writes it, shown as its bytes
    // read.
    if (!m_model.shownAsSource() && !committed.isEmpty())
        committed = text::fromUtf8(m_model.shownFor(committed));
    // A composition's commit is one step of undo: what Scintilla showed of
    // it so far is taken out first (with the selection it replaced put
    // back, as before it started), then the commit goes in at one caret as
    // typing does, with the selection taken out after it.
    const bool composed = !m_composition.shown.empty();
    EditPlan plan = planOfInput(*event, committed);
    const qint64 at = m_composition.at;
    const qint64 replaced = m_composition.replaced();
    const bool commits = at >= 0 && !committed.isEmpty();
    const qint64 putLength = (commits ? committed : preedit).toUtf8().size();
    const bool taken = userEdit(
        [&] {
            if (commits && composed) {
                QInputMethodEvent takenOut;
                QsciScintilla::inputMethodEvent(&takenOut);
            }
            // The changes the event makes are one action of Scintilla's
            // history, which the input method's next event undoes whole:
            // Scintilla undoes the actions since the composition started
            // and would stop at the first between two actions of its own.
            const bool grouped = at >= 0 && (replaced > 0 || commits);
            if (grouped) {
                SendScintilla(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(at));
                SendScintilla(SCI_BEGINUNDOACTION);
            }
            const auto ungrouped = qScopeGuard([&] {
                if (grouped)
                    SendScintilla(SCI_ENDUNDOACTION);
            });
            if (commits || committed != event->commitString()) {
                QInputMethodEvent substituted(commits ? QString() : preedit, event->attributes());
                substituted.setCommitString(committed, event->replacementStart(), event->replacementLength());
                QsciScintilla::inputMethodEvent(&substituted);
                event->accept();
            } else {
                QsciScintilla::inputMethodEvent(event);
            }
            // The selection it replaces goes after its text, a change more of
            // the composition, which the next event takes back with it.
            if (replaced > 0 && putLength > 0)
                SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(at + putLength), long(replaced));
        },
        std::move(plan), !composing);
    if (!taken) {
        refuseComposition(composing);
        return;
    }
    // What Scintilla shows of the composition now, a character at a time
    // where the selection started, for the next event to take back.
    m_composition.shown.clear();
    if (!composing || !committed.isEmpty() || at < 0) {
        // Ended: taken back by the input method, the selection it replaced
        // is there again, and selected.
        if (committed.isEmpty() && at >= 0 && replaced > 0)
            SendScintilla(SCI_SETSEL, static_cast<unsigned long>(m_composition.anchor), long(m_composition.caret));
        m_composition.anchor = m_composition.caret = -1;
    } else {
        qint64 position = at;
        forEachCharacter(preedit, [&](QStringView character) {
            const qint64 length = character.toUtf8().size();
            m_composition.shown.emplace_back(position, length);
            position += length;
        });
    }
}

void TextView::forEachCharacter(QStringView text, const std::function<void(QStringView)>& each) {
    // As Scintilla takes an input method's text: a surrogate pair together.
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        each(text.sliced(i, length));
        i += length;
    }
}

TextView::EditPlan TextView::planOfInput(const QInputMethodEvent& event, const QString& committed) {
    const QString& preedit = event.preeditString();
    const bool composed = !m_composition.shown.empty();
    // What Scintilla writes: the commit, else the text being composed, each
    // character as its UTF-8.
    const QString& put = committed.isEmpty() ? preedit : committed;
    m_composition.at = -1;
    if (!composed)
        m_composition.anchor = m_composition.caret = -1;
    if (!composed && preedit.isEmpty() && event.replacementLength() == 0 && event.replacementStart() == 0) {
        // A committed text with nothing composed goes in as typing does, a
        // character at a time, as Scintilla puts it in.
        const QByteArray committedBytes = committed.toUtf8();
        EditPlan plan = planOf(0, committedBytes);
        if (!plan.changes.empty() && plan.changes.back().inserting) {
            qint64 at = plan.changes.back().position;
            plan.changes.pop_back();
            forEachCharacter(committed, [&](QStringView character) {
                const qint64 bytes = character.toUtf8().size();
                plan.changes.push_back({true, at, bytes});
                at += bytes;
            });
        }
        return plan;
    }
    // A composition at one caret or plain selection: Scintilla takes out
    // what it put in of the composition so far (an undo of its changes, the
    // last first: the selection the composition replaces, which the view
    // takes out after its text, then its characters); then puts in the
    // commit, or the text now composed, a character at a time, and the
    // view takes the selection out after it. Elsewhere, and for a
    // replacement of text around the caret, it is its own command, bounded
    // by all it puts in.
    const bool one = send(SCI_GETSELECTIONS) == 1 && !send(SCI_SELECTIONISRECTANGLE) &&
                     !send(SCI_GETSELECTIONNCARETVIRTUALSPACE, 0) && !send(SCI_GETSELECTIONNANCHORVIRTUALSPACE, 0) &&
                     !send(SCI_GETOVERTYPE);
    if (!one || event.replacementLength() != 0 || event.replacementStart() != 0) {
        // Where Scintilla would put back the selection the composition
        // replaced as it takes it out, and nothing could take it out again,
        // the composition goes first, as an input method takes it back.
        if (composed && m_composition.replaced() > 0)
            takeOutComposition();
        return {.at = EditAt::Anywhere, .exact = false, .putIn = put.toUtf8()};
    }
    EditPlan plan;
    qint64 at = send(SCI_GETSELECTIONSTART);
    if (composed) {
        at = m_composition.shown.front().first;
        if (const qint64 replaced = m_composition.replaced(); replaced > 0)
            plan.changes.push_back(
                {true, m_composition.shown.back().first + m_composition.shown.back().second, replaced});
        for (auto it = m_composition.shown.rbegin(); it != m_composition.shown.rend(); ++it)
            plan.changes.push_back({false, it->first, it->second});
    } else if (const qint64 end = send(SCI_GETSELECTIONEND); end > at && !put.isEmpty()) {
        m_composition.anchor = send(SCI_GETANCHOR);
        m_composition.caret = send(SCI_GETCURRENTPOS);
    }
    m_composition.at = at;
    forEachCharacter(put, [&](QStringView character) {
        const qint64 bytes = character.toUtf8().size();
        plan.changes.push_back({true, at, bytes});
        at += bytes;
    });
    if (const qint64 replaced = m_composition.replaced(); replaced > 0 && !put.isEmpty())
        plan.changes.push_back({false, at, replaced});
    plan.edits = !plan.changes.empty();
    return plan;
}

void TextView::refuseComposition(bool composing) {
    // The rest of the composition is refused with it, and what Scintilla
    // shows of it so far goes: nothing stays that was not committed.
    m_composition.refused = composing;
    takeOutComposition();
    if (composing)
        QGuiApplication::inputMethod()->reset();
}

bool TextView::takeOutComposition() {
    // Taken out by Scintilla's own undo of all it put in of the composition,
    // the selection it replaced with it: the text and the history as they
    // were before it, and the selection there again, selected.
    if (!m_composition.shown.empty()) {
        EditPlan takenOut;
        if (const qint64 replaced = m_composition.replaced(); replaced > 0)
            takenOut.changes.push_back(
                {true, m_composition.shown.back().first + m_composition.shown.back().second, replaced});
        for (auto it = m_composition.shown.rbegin(); it != m_composition.shown.rend(); ++it)
            takenOut.changes.push_back({false, it->first, it->second});
        QInputMethodEvent ended;
        if (!userEdit([&] { QsciScintilla::inputMethodEvent(&ended); }, std::move(takenOut)))
            return false;
        m_composition.shown.clear();
        if (m_composition.anchor >= 0)
            SendScintilla(SCI_SETSEL, static_cast<unsigned long>(m_composition.anchor), long(m_composition.caret));
    }
    m_composition.anchor = m_composition.caret = -1;
    return true;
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

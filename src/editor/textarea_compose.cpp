// The area's input method: every event of a composition passes
// inputMethodEvent(), which takes out what is shown of it so far and puts
// in what the event brings (a commit as one edit, as typing is, or the text
// now composed); and an edit that meets a composition ends it first
// (endComposition()).

#include "editor/textarea_view.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QScopeGuard>

#include <utility>

namespace editor {

void TextView::inputMethodEvent(QInputMethodEvent* event) {
    if (m_readOnly) {
        QsciScintilla::inputMethodEvent(event);  // which changes nothing
        return;
    }
    event->accept();
    const bool nested = std::exchange(m_composing, true);
    const auto done = qScopeGuard([this, nested] { m_composing = nested; });
    // What the event brings goes in as the label writes it, shown as its
    // bytes read: the text composed shows as its commit will.
    const QString& committed = event->commitString();
    const QString composed = m_model.shownAsSource() || event->preeditString().isEmpty()
                                 ? event->preeditString()
                                 : text::fromUtf8(m_model.shownFor(event->preeditString()));
    // What is shown of the composition goes first: the text, the selection
    // and the history as they were before it.
    if (!takeOutComposition())
        return;
    // What Scintilla's check of the text's room would find, or one of a text
    // of 4 GiB or more, refuses the rest: the composition ends here, and the
    // input method is told to start the next one afresh.
    const auto refused = [] { QGuiApplication::inputMethod()->reset(); };
    const bool onePlace = send(SCI_GETSELECTIONS) == 1 && !send(SCI_SELECTIONISRECTANGLE) &&
                          !send(SCI_GETSELECTIONNCARETVIRTUALSPACE, 0) && !send(SCI_GETSELECTIONNANCHORVIRTUALSPACE, 0);
    if (!onePlace) {
        if (!inputElsewhere(*event, committed))
            refused();
        return;
    }
    // A commit, then what is composed after it, a composition of its own.
    if ((!committed.isEmpty() && !commitAtOnePlace(committed)) ||
        (!composed.isEmpty() && !showComposition(composed, event->attributes())))
        refused();
}

void TextView::forEachCharacter(QStringView text, const std::function<void(QStringView)>& each) {
    // As Scintilla takes an input method's text: a surrogate pair together.
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        each(text.sliced(i, length));
        i += length;
    }
}

bool TextView::commitAtOnePlace(const QString& committed) {
    // In place of the selection, or in overtype at a caret over the
    // characters after it, one for each it types, the line end kept: as
    // Scintilla types a key.
    const qint64 from = send(SCI_GETSELECTIONSTART);
    qint64 to = send(SCI_GETSELECTIONEND);
    if (to == from && send(SCI_GETOVERTYPE)) {
        const qint64 lineEnd = send(SCI_GETLINEENDPOSITION, send(SCI_LINEFROMPOSITION, from));
        forEachCharacter(committed, [&](QStringView) {
            if (to < lineEnd)
                to = send(SCI_POSITIONAFTER, to);
        });
    }
    const qint64 length = send(SCI_GETLENGTH);
    if (!replaceShown(from, to, committed.toUtf8()))
        return false;
    SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(to + send(SCI_GETLENGTH) - length));
    SendScintilla(SCI_CHOOSECARETX);
    keepCaretInView();
    return true;
}

bool TextView::showComposition(const QString& composed, const QList<QInputMethodEvent::Attribute>& attributes) {
    // Shown where its commit will go, the text as its commit will make it:
    // Scintilla puts its characters in at the selection's start, in
    // overtype at a caret each over the character after it but a line end;
    // the selection it replaces is taken out after them.
    const qint64 at = send(SCI_GETSELECTIONSTART);
    const qint64 replaced = send(SCI_GETSELECTIONEND) - at;
    const bool overtype = replaced == 0 && send(SCI_GETOVERTYPE);
    EditPlan plan;
    qint64 put = at;
    qint64 over = at;
    const qint64 lineEnd = send(SCI_GETLINEENDPOSITION, send(SCI_LINEFROMPOSITION, at));
    forEachCharacter(composed, [&](QStringView character) {
        if (overtype && over < lineEnd) {
            const qint64 next = send(SCI_POSITIONAFTER, over);
            plan.changes.push_back({false, put, next - over});
            over = next;
        }
        const qint64 bytes = character.toUtf8().size();
        plan.changes.push_back({true, put, bytes});
        put += bytes;
    });
    if (replaced > 0)
        plan.changes.push_back({false, put, replaced});
    std::vector<KnownChange> made = plan.changes;
    const qint64 anchor = replaced > 0 ? send(SCI_GETANCHOR) : -1;
    const qint64 caret = replaced > 0 ? send(SCI_GETCURRENTPOS) : -1;
    const bool wasOvertype = send(SCI_GETOVERTYPE);
    const bool taken = userEdit(
        [&] {
            SendScintilla(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(at));
            SendScintilla(SCI_SETOVERTYPE, static_cast<unsigned long>(overtype));
            // One action of Scintilla's history, which its undo at the next
            // event takes out whole.
            SendScintilla(SCI_BEGINUNDOACTION);
            const auto ended = qScopeGuard([&] {
                SendScintilla(SCI_ENDUNDOACTION);
                SendScintilla(SCI_SETOVERTYPE, static_cast<unsigned long>(wasOvertype));
            });
            QInputMethodEvent shown(composed, attributes);
            QsciScintilla::inputMethodEvent(&shown);
            if (replaced > 0)
                SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(put), long(replaced));
            // The caret after it, where its commit leaves it: an edit that
            // ends it, planned before, is made there.
            SendScintilla(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(put));
        },
        std::move(plan), false);
    if (taken)
        m_composition = {std::move(made), at, anchor, caret, composed, false};
    return taken;
}

bool TextView::inputElsewhere(const QInputMethodEvent& event, const QString& committed) {
    const QString& composed = event.preeditString();
    const auto put = [&](const QString& text, bool commits) {
        if (text.isEmpty())
            return true;
        // Written in the label, shown as its bytes read.
        const QString shown = m_model.shownAsSource() ? text : text::fromUtf8(m_model.shownFor(text));
        const bool taken = userEdit(
            [&] {
                // A commit is one step of undo, however many characters.
                if (commits)
                    SendScintilla(SCI_BEGINUNDOACTION);
                const auto ended = qScopeGuard([&] {
                    if (commits)
                        SendScintilla(SCI_ENDUNDOACTION);
                });
                // Composed text is put in at each caret, which Scintilla's
                // undo of it leaves where they were: the commit is typed
                // there, in overtype over the characters after them.
                const bool overtype = send(SCI_GETOVERTYPE);
                if (!commits)
                    SendScintilla(SCI_SETOVERTYPE, 0UL);
                const auto kept =
                    qScopeGuard([&] { SendScintilla(SCI_SETOVERTYPE, static_cast<unsigned long>(overtype)); });
                QInputMethodEvent input(commits ? QString() : shown, event.attributes());
                input.setCommitString(commits ? shown : QString());
                QsciScintilla::inputMethodEvent(&input);
            },
            {.at = EditAt::Anywhere, .exact = false, .putIn = shown.toUtf8(), .typed = true}, commits);
        m_composition.elsewhere = taken && !commits;
        m_composition.composed = m_composition.elsewhere ? shown : QString();
        return taken;
    };
    return put(committed, true) && put(composed, false);
}

bool TextView::takeOutComposition() {
    if (!compositionShown())
        return true;
    EditPlan takenOut{.at = EditAt::Anywhere, .exact = false, .typed = true};
    if (!m_composition.elsewhere) {
        // Its changes undone, the last first.
        takenOut = {};
        for (auto it = m_composition.made.rbegin(); it != m_composition.made.rend(); ++it)
            takenOut.changes.push_back({!it->inserting, it->position, it->length});
    }
    QInputMethodEvent ended;
    if (!userEdit([&] { QsciScintilla::inputMethodEvent(&ended); }, std::move(takenOut), false))
        return false;
    // The selection it replaced there again, selected; or the caret where
    // it started.
    if (m_composition.anchor >= 0)
        SendScintilla(SCI_SETSEL, static_cast<unsigned long>(m_composition.anchor), long(m_composition.caret));
    else if (m_composition.at >= 0)
        SendScintilla(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(m_composition.at));
    m_composition = {};
    return true;
}

void TextView::endComposition() {
    // Committed as Qt's own text widgets commit it: the input method is
    // asked to, and where it does not, the area commits what is shown and
    // resets the input method, which then sends nothing more of it. What
    // is shown is what its commit makes (in overtype too), so the text and
    // the selection are as they were.
    const bool nested = std::exchange(m_composing, true);
    const auto done = qScopeGuard([this, nested] { m_composing = nested; });
    const bool elsewhere = m_composition.elsewhere;
    const qint64 length = send(SCI_GETLENGTH);
    const qint64 anchor = send(SCI_GETANCHOR);
    const qint64 caret = send(SCI_GETCURRENTPOS);
    QGuiApplication::inputMethod()->commit();
    if (compositionShown()) {
        QInputMethodEvent committed;
        committed.setCommitString(m_composition.composed);
        inputMethodEvent(&committed);
        QGuiApplication::inputMethod()->reset();
    }
    if (!elsewhere && send(SCI_GETLENGTH) == length)
        SendScintilla(SCI_SETSEL, static_cast<unsigned long>(anchor), long(caret));
}

}  // namespace editor

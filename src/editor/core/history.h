#pragma once
// Scintilla's undo history as the text area follows it: for each action,
// the bytes, map and display breaks of the shown text it inserted or
// removed. Undo and redo put back those bytes, not the shown text encoded
// again: shown text can stand for other bytes (bytes that form no
// character show as U+FFFD) or for none (a display break).
//
// Scintilla records one action per insertion or removal and undoes and
// redoes them one by one with a notice each, so the area keeps a step per
// action and moves through them as Scintilla does.
//
// The program's appends are the exception: Scintilla would keep a copy of
// every appended text for redo, as large as an opened file. It records
// only a marker for them instead, and the area undoes and redoes an append
// itself, keeping its shown text only while it is undone.

#include "editor/core/mapped_text.h"

#include <QByteArray>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace editor {

class History {
public:
    struct Step {
        bool inserted = false;  // the action inserted its shown text (else removed it)
        qint64 position = 0;
        qint64 length = 0;
        // The area's own action, which changes how the bytes show (display
        // breaks placed, a stretch read again), never the bytes.
        bool showsOnly = false;
        // What the text stood for; none where the shown text was its own bytes.
        std::optional<MappedPiece> piece{};
        bool appended = false;    // the program's append, undone and redone by the area
        QByteArray undoneText{};  // an undone append's shown text, for its redo
        // A mark put before the bytes right after this step, kept apart from
        // the shown text (TextModel::keepOrder): taken out with its undo,
        // put back with its redo.
        QByteArray markPut{};
    };

    // A new document: no action yet.
    void clear();
    // Out of step with Scintilla: nothing of it can be trusted, and
    // Scintilla may still undo actions it no longer knows.
    void lose();
    // A new action: the ones undone before it can no longer be redone.
    void done(Step step);
    // The last step done put `mark` before the bytes after its change
    // (Step::markPut); nothing where no step is done.
    void markPutAfterLast(const QByteArray& mark);
    // The step Scintilla undoes or redoes now by inserting or removing shown
    // text at a position, or nullptr where that is not the step in turn.
    const Step* undo(bool inserting, qint64 position, qint64 length);
    const Step* redo(bool inserting, qint64 position, qint64 length);
    // The step a redo does next, if any.
    const Step* next() const;
    // The step an undo (the last done) or a redo (the next) takes now, if
    // any: where and how long its change is, known before Scintilla makes it.
    const Step* inTurn(bool undoing) const;
    // The append an undo or a redo takes now, or nullptr where that is not
    // the step in turn.
    Step* undoAppend();
    Step* redoAppend();
    // How many steps are done, and whether every action Scintilla can undo
    // is a done step and each of them the program's append (which Scintilla
    // records as a marker only).
    std::size_t doneCount() const { return m_done; }
    bool onlyAppendsDone() const;

private:
    std::vector<Step> m_steps;
    std::size_t m_done = 0;  // steps before this one are done, the rest undone
    bool m_known = true;     // every action Scintilla can undo is one of the steps
};

}  // namespace editor

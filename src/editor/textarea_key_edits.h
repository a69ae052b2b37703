#pragma once
// What the text area's view keeps while a user's edit is handled
// (TextView::userEdit()): where its changes are, the insertion told last,
// and the range it touched.

#include "editor/core/mapped_text.h"
#include "editor/core/wide_positions.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace editor {

// While a user's edit is handled: whether it changed the text, the change
// told last (followed once it is made), and what it did. Declared outside
// the class, as Clang cannot default-construct a nested class with member
// initialisers while the enclosing class is still being defined.
struct KeyEdits {
    // How the view knows where the edit's changes are: computed before
    // Scintilla gets it (the selection's or caret's for typing, Backspace,
    // Delete, Return and a paste or drop at one place; the program's own
    // edits);
    // from the history's step in turn (undo and redo); or not at all
    // (Scintilla's other commands, which change the text wherever they
    // work: a case change, Tab over lines, a line's commands, several
    // selections or a rectangle), followed only where one place fits a
    // notice.
    enum class At { Known, Turn, Anywhere };
    At at = At::Known;
    // At::Known: the changes still to come, in the order Scintilla makes
    // them; each notice confirms one (toldChange()).
    std::vector<KnownChange> coming;

    // The insertion the last notice told, followed once it is made (by the
    // next notice, or the edit's end): measured by how the text grew.
    struct Pending {
        int type = 0;           // Scintilla's modification flags; 0: none
        qint64 textBefore = 0;  // the shown text's length before it
        qint64 position = 0;
        qint64 length = 0;  // as computed, or as told
    };
    Pending pending;
    // The bytes the area puts in as they are (a copy of its own label's
    // bytes), and the shown text that stands for them: the insertion of
    // exactly that text takes them.
    struct Given {
        QByteArray shown;
        MappedPiece piece;
    };
    std::optional<Given> given;
    // What Scintilla's command writes back of the text's own
    // (TextView::ownTextOf()): an insertion of a copy's text takes what the
    // copy stands for; a case change's insertion, what the U+FFFD and line
    // feeds of the range it took out before (takenOut) stood for.
    struct OwnText {
        std::vector<Given> copies;
        bool caseChange = false;
    };
    OwnText own;
    std::optional<Given> takenOut;
    bool changed = false;
    // Scintilla's own check refused an insertion (what the view's check of
    // the edit's size before it should have refused): one box says so.
    bool refused = false;

    // The shown range the user's own insertions and removals touched, in the
    // text as it is now; from < 0 where there were none.
    qint64 from = -1;
    qint64 to = -1;
    // The shown positions where what the user's insertions put in and what
    // the removals closed up meet the text they left, in the text as it is
    // now; none kept (manyEnds) past kMostEnds, where the whole range is
    // taken instead.
    static constexpr std::size_t kMostEnds = 64;
    std::vector<qint64> ends;
    bool manyEnds = false;
    bool undone = false;
    bool undoneOnlyShowing = true;  // every step undone only changed how the bytes show
    // A new change came after an undo (a composition's commit, after
    // Scintilla's undo of what it showed of it).
    bool newAfterUndo = false;
    bool redone = false;
    // Scintilla undid or redid one of the program's appends, which the area
    // takes back or puts back itself once Scintilla is done: SC_PERFORMED_UNDO
    // or SC_PERFORMED_REDO, else 0.
    int append = 0;

    void inserted(qint64 position, qint64 length);
    void removed(qint64 position, qint64 length);
};

}  // namespace editor

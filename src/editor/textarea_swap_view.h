#pragma once
// What a text area's view (TextView) offers its swap (TextSwap,
// textarea_swap.h), and all the swap reaches of it: the view's Scintilla,
// asked with its messages, the area's model, and each of the view's own
// records the swap has follow a new text, through a call of its own. None
// of these calls comes back into the swap.
//
// The swap keeps its steps in the order on which no text is lost, and
// makes these calls within it:
// - A document put aside for an append (DocumentAside) has its hidden view
//   made before the document leaves the view, which then shows an empty
//   document: where that hidden view cannot be had, the document stays
//   shown.
// - The old text stays until the new one is in: shown beside the new
//   document being made, or, where its shown document goes first for room,
//   as its bytes, kept with what the model left of it
//   (TextModel::LeftBehind), and the area's again where the new text fails.
// - A document goes in or out of the view with Scintilla's notices held
//   back (QuietNotices) and, where the swap has the area follow it itself,
//   the view following none of them (setSwapping()); the model and a
//   reader's units follow it (unitsReplaced(), unitsInserted()) before the
//   text is told changed (tellAccessibleInserted(), tellTextChange()).

#include "editor/core/text_model.h"

#include <Qsci/qsciscintilla.h>

#include <QtGlobal>

#include <utility>
#include <vector>

namespace editor {

class SwapView {
public:
    // The view's Scintilla: every document it shows goes in and out with
    // its messages, and is released through it.
    virtual QsciScintillaBase& scintilla() = 0;
    // The area's model (the bytes, their label, the map and display breaks,
    // the history), and the shown text in place as it reads it.
    virtual TextModel& model() = 0;
    virtual const ShownBuffer& shown() const = 0;

    // Whether the swap itself changes the shown text: the view follows
    // none of Scintilla's notices meanwhile.
    virtual void setSwapping(bool swapping) = 0;
    // Another document is shown: what the view keeps beside it (the caret
    // moves' second view) takes it too.
    virtual void documentShown() = 0;
    // A reader's units (TextView's ShownUnits) of a shown text that is all
    // new, or of shown text Scintilla told nothing of, inserted at a
    // position.
    virtual void unitsReplaced() = 0;
    virtual void unitsInserted(qint64 position, qint64 length) = 0;
    // Wrapping, off while a document is swapped in and the area follows it.
    virtual QsciScintilla::WrapMode wrapping() const = 0;
    virtual void setWrapping(QsciScintilla::WrapMode mode) = 0;

    // What the user had of the shown text, which an append keeps: the
    // marks (TextArea's colourBytes) as shown ranges, laid again on a new
    // document, and one selection from anchor to caret, told as Scintilla
    // tells its own.
    virtual std::vector<std::pair<qint64, qint64>> markedRanges() = 0;
    virtual void restoreMarks(const std::vector<std::pair<qint64, qint64>>& marks) = 0;
    virtual void placeSelection(qint64 anchor, qint64 caret) = 0;

    // The area busy for assistive technology while its text is replaced;
    // shown text removed and inserted, told to a listening reader; and the
    // text changed, told to the area (TextChange).
    virtual void setReplacing(bool replacing) = 0;
    virtual void tellAccessibleRemoving(qint64 position, qint64 length) = 0;
    virtual void tellAccessibleInserted(qint64 position, qint64 length) = 0;
    virtual void tellTextChange() = 0;

    // After an edit the area could not follow: while the bytes are kept
    // with nothing shown (there was no room to show them again), what was
    // typed since, which stands for none of them, goes with its undo; and
    // the failure, told in the box of the area's TextChange.
    virtual void showNothing() = 0;
    virtual void tellEditNotFollowed() = 0;

    // Scintilla's check of an insertion: the sizes of the texts handed to
    // Scintilla for the user's edit under way (a paste, a drop), which an
    // insertion's told length may stand for; and an insertion refused, for
    // the view to say so.
    virtual std::vector<qint64> textsComing() const = 0;
    virtual void insertionRefused() = 0;

protected:
    ~SwapView() = default;
};

}  // namespace editor

#pragma once
// The text area's view: the QScintilla widget inside an editor::TextArea
// that shows its document and takes the user's edits, and everything the
// area keeps beside Scintilla, but for what its swap (TextSwap) keeps: the
// swap reaches the view only through what the view offers it (SwapView).
// Only the editor (and the tests, through TextAreaTesting) include this
// header; the windows reach the text through TextArea alone, whose header
// says what is guaranteed.
//
// How it keeps what TextArea guarantees: what needs no window (the bytes, their label, the map
// and display breaks, the history) is the area's model, TextModel
// (editor/core/); the area shows the text and turns Scintilla's notices
// into the model's calls. For UTF-8 labels Scintilla's own buffer holds the
// bytes, which the model reads in place, so an edit costs no copy of the
// text however large it is. For other labels the model keeps the source
// bytes beside the shown UTF-8 and the map between the two (MappedText),
// and patches both on each edit. The map keeps one entry per run of
// characters of equal widths (ASCII, most of a bookmark file, is one such
// run), so it stays small and an edit stays quick in a large text.
//
// A line longer than text::BreakRule's limit is shown in display lines of a
// few kilobytes (text/display_breaks.h): Scintilla lays out a whole line for
// every change in it, seconds a key in a line of megabytes. The breaks stand
// for no bytes, so such a text is kept as source bytes and map whatever its
// label; saving, copying, the byte count, the operations, search offsets,
// undo and what a reader gets never see a break. The area places breaks in
// whole-text changes and, after a user's edit, around what it touched, as an
// action of its own that undo and redo take together with the edit.
//
// A whole-text change comes in as a Scintilla document of its own, made
// and filled off the user-interface thread while the window answers, then
// swapped in for the shown one by the view's swap (TextSwap,
// textarea_swap.h, which states its contract), with one exception: an
// append after the user's own edits goes into the shown document itself,
// since a new document would lose Scintilla's undo history of those edits;
// the document is put aside for it while the view shows an empty one.
// Either way Scintilla's modification notices are held
// back: QScintilla would otherwise copy the text and convert it to UTF-16
// for its accessibility notices on every change, whether anyone listens or
// not. A user's edit (keys, input methods, the Edit commands and the
// context menu's, drops, the middle button's paste, a reader's) has its
// changes computed before Scintilla gets it (userEdit()); the notices
// Scintilla sends before each change confirm them, those after it held back
// for the same reason, and TextChange comes once the edit is done. While assistive
// technology listens, the area tells it of each change itself and answers
// its queries through TextAreaAccessible, which finds offsets without
// counting from the start of the text.
//
// What it takes from QScintilla beyond its documented interface is named,
// and checked, in tests/editor/tst_qscintilla_contract.cpp.

#include "editor/core/history.h"
#include "editor/core/text_model.h"
#include "editor/core/wide_positions.h"
#include "editor/scintilla_buffer.h"
#include "editor/textarea.h"
#include "editor/textarea_key_edits.h"
#include "editor/textarea_loading.h"
#include "editor/textarea_mouse.h"
#include "editor/textarea_moves.h"
#include "editor/textarea_swap.h"
#include "editor/textarea_units.h"
#include "editor/textarea_wrapping.h"
#include "platform/while_answering.h"
#include "text/encodings.h"

#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QByteArray>
#include <QColor>
#include <QInputMethodEvent>
#include <QPointer>
#include <QStringView>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace platform {
struct DesignRow;
}

namespace editor {

struct RewriteLoading;

class TextView : public QsciScintilla, private QAccessible::ActivationObserver, private SwapView {
    Q_OBJECT
public:
    explicit TextView(QWidget* parent = nullptr);
    ~TextView() override;
    // As the design row says: read-only, hiding its selection while it lacks
    // the focus, taking Tab as text or moving the focus with it, and showing
    // its vertical scroll bar at all times or never.
    void configure(const platform::DesignRow& row);

    // TextArea's operations, as its header describes them; the whole-text
    // changes are the swap's (TextSwap).
    QByteArray bytes() const;
    qint64 byteLength() const;
    int label() const { return m_model.label(); }
    int bytesRow() const { return m_model.bytesRow(); }
    QMimeData* copyOfAll() const;
    void setBytes(const QByteArray& bytes, int row) { m_swap.setBytes(bytes, row); }
    void setBytes(QByteArray&& bytes, int row) { m_swap.setBytes(std::move(bytes), row); }
    void setLabel(int row) { m_swap.setLabel(row); }
    // An append is read again where it meets the text before it, as a
    // user's edit is (readAgainAfter()).
    void appendBytes(const QByteArray& bytes) {
        readAgainAfter([&] { m_swap.appendBytes(bytes); });
    }
    void appendText(QByteArray utf8) {
        readAgainAfter([&] { m_swap.appendText(std::move(utf8)); });
    }
    void appendCharacters(const QString& characters) {
        readAgainAfter([&] { m_swap.appendCharacters(characters); });
    }
    void readAside(const std::function<void(const QByteArray& bytes)>& work) { m_swap.readAside(work); }
    using Room = TextSwap::Room;
    using Append = TextSwap::Append;
    bool appendInPieces(const std::function<bool(const Room&, const Append&)>& fill) {
        bool appended = false;
        readAgainAfter([&] { appended = m_swap.appendInPieces(fill); });
        return appended;
    }
    bool replaceInPieces(const std::function<bool(const QByteArray& bytes, const Room&, const Append&)>& make) {
        return m_swap.replaceInPieces(make);
    }

    // Whether a new text could be shown as loaded: the label shows its
    // bytes as they are (UTF-8), and the text has no line too long to show
    // whole (a new one would most likely have it too).
    bool showsLoaded() const { return m_model.showsLoaded(); }
    // TextSwap::orderLoading() and TextSwap::showLoaded().
    std::optional<LoadingOrder> orderLoading(qint64 size) const { return m_swap.orderLoading(size); }
    bool showLoaded(LoadingText&& loaded) { return m_swap.showLoaded(std::move(loaded)); }

    // The text lent to work that reads it off the user-interface thread
    // (TextSwap::Loan), and whether a loan is out.
    using Loan = TextSwap::Loan;
    Loan lend() { return m_swap.lend(); }
    bool isLent() const { return m_swap.isLent(); }

    // The selection, the caret and marks, in bytes of the document
    // (textarea_bytes.cpp). Selects `length` bytes from `offset`, the caret
    // at their end and in view (length 0: the caret stands there).
    void selectBytes(ByteRange range);
    ByteRange selectedBytes() const;
    // The caret at a byte offset, nothing selected, in view.
    void placeCaret(qint64 byteOffset);
    // Puts the caret at the end and keeps it in view while the lines there
    // are wrapped.
    void showEnd();
    // Colours bytes: black is the text's own colour, any other colour a
    // mark laid over it.
    void colourBytes(ByteRange range, const QColor& colour);
    QColor colourAt(qint64 byteOffset) const;

    // Edit commands, followed as a user's edits are. A copy of one plain
    // selection is the area's own: Scintilla copies a selection twice over
    // and measures it once more before toMimeData() sees it, 0.3 s for the
    // whole 100 MiB export.
    void copy() override;
    void cut() override;
    void paste() override;
    // Select All by key or menu. Scintilla offers every new selection to
    // X11's primary selection, copying it twice on the way (0.3 s for the
    // whole 100 MiB export, again at every Shift+arrow after); selections
    // the area makes itself are offered with one copy.
    void selectAll(bool select = true) override;
    void undo() override;
    void redo() override;
    void removeSelectedText() override;
    // Read-only to the user. In a text of 4 GiB or more Scintilla's
    // document is read-only besides, but inside the area's own edits, so
    // that an edit that passes them by is refused before anything changes.
    void setReadOnly(bool readOnly) override;

    // The shown side. A byte offset of the document as a position of the
    // shown text, and back; an offset inside a character counts as the
    // boundary after it.
    qint64 shownPosition(qint64 byteOffset) const;
    qint64 byteOffset(qint64 shownPosition) const;
    // The shown text between two positions, display breaks left out.
    QString shownText(qint64 from, qint64 to) const;
    // Inserts characters at a shown position as typing does: written in the
    // label's encoding, and shown as those bytes read.
    void insertText(qint64 shownPosition, QStringView characters);

    // Wrapping keeps the layouts of the rows in view only. QScintilla keeps
    // one for every line once wrapped, six times the text in memory, and a
    // line laid out from memory makes Scintilla think wrapping cheap: after
    // an edit it re-wraps thousands of such lines in one go, and the first
    // lines not laid out before in that go held the window for 0.4 s.
    // The vertical scroll bar stays as the design row asks (keepScrollBar).
    void setWrapMode(WrapMode mode) override;

signals:
    // The document changed, by the user or by the program.
    void TextChange();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    // Scintilla's own menu, whose Delete removes the selection as Delete
    // does.
    void contextMenuEvent(QContextMenuEvent* event) override;
    // An area made to hide its selection while another control has the focus
    // looks unselected then; the selection itself is kept.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // An area that does not take Tab as text gives the focus on with Tab and
    // back with Shift+Tab, as every other control does.
    bool focusNextPrevChild(bool next) override;
    // A plain drag, a Shift+click and a drag by words or lines from a double
    // or triple click select as the area's own (MouseSelection).
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Scintilla's own paste and drop (a rectangle's, or at several
    // selections), copy (a rectangle's) and drag: the characters come in as
    // the label writes them and go out with a leading U+FEFF kept; a drag of
    // the one plain selection goes out as the area's own copy. Whatever
    // offers text is taken, as a paste reads it (platform::offersText).
    bool canInsertFromMimeData(const QMimeData* source) const override;
    QByteArray fromMimeData(const QMimeData* source, bool& rectangular) const override;
    QMimeData* toMimeData(const QByteArray& text, bool rectangular) const override;

private:
    friend class TextAreaAccessible;
    friend class TextRewrite;
    friend class ::TextAreaTesting;

    // Scintilla's messages, and QScintilla's own ways of changing the text
    // or the document, would go past what the area keeps beside Scintilla
    // (the bytes, their map and display breaks, the history, the reader's
    // units): on a TextView they are the area's alone.
    using QsciScintilla::append;
    using QsciScintilla::clear;
    using QsciScintilla::convertEols;
    using QsciScintilla::document;
    using QsciScintilla::indent;
    using QsciScintilla::insert;
    using QsciScintilla::insertAt;
    using QsciScintilla::read;
    using QsciScintilla::replace;
    using QsciScintilla::replaceSelectedText;
    using QsciScintilla::setDocument;
    using QsciScintilla::setIndentation;
    using QsciScintilla::setLexer;
    using QsciScintilla::setText;
    using QsciScintilla::setUtf8;
    using QsciScintilla::unindent;
    using QsciScintillaBase::SendScintilla;
    using QsciScintillaBase::SendScintillaPtrResult;
    // A message of Scintilla's whose arguments and answer are positions or
    // counts.
    qint64 send(unsigned int message, qint64 w = 0, qint64 l = 0) const {
        return SendScintilla(message, static_cast<unsigned long>(w), long(l));
    }

    // A change tells a listening reader this much of the text it removes or
    // inserts: more is never read out, and a whole large text sent along
    // would hold the window for seconds.
    static constexpr qint64 kToldTextBytes = qint64{64} << 10;

    void accessibilityActiveChanged(bool active) override;
    // For assistive technology (TextAreaAccessible): a shown position as an
    // offset in UTF-16 code units of the shown text, and back; shown text
    // replaced as a user's edit does, by characters (UTF-8) written in the
    // label.
    qint64 accessibleOffset(qint64 shownPosition) const;
    qint64 shownAtAccessibleOffset(qint64 offset) const;
    // False where it was refused.
    bool replaceShown(qint64 from, qint64 to, const QByteArray& utf8);
    // One selection from anchor to caret in the shown text, as Scintilla's
    // SCI_SETSEL makes it (the caret scrolled into view if asked).
    void selectShown(qint64 anchor, qint64 caret, bool scrollToCaret = true);
    // Shown text where Scintilla keeps it, valid until it next changes.
    const char* shownPointer(qint64 from, qint64 length) const { return m_buffer.range(from, length); }
    // Appending in place, into the shown document, on this thread: to redo
    // an undone append, which Scintilla asks for in the middle of its redo.
    // Shows UTF-8 after the shown text; `follow` makes the area's bytes
    // follow, before a reader is told. A room that cannot be had now is
    // refused (std::bad_alloc) before anything changes.
    void appendInPlace(const QByteArray& utf8, const std::function<void()>& follow);

    // Takes back or puts back an append Scintilla has just undone or redone.
    void followAppendUndoOrRedo();
    // Removes the end of the shown text from a position on, as the program's
    // own change: the bytes follow only in the reader's units.
    void removeEnd(qint64 position);
    // Runs a key Scintilla would wrap the whole text for (wrapsAllFirst) on
    // the text unwrapped, where only the rows in view are wrapped: it then
    // keeps the line at the top where it was, and the caret in view.
    void unwrappedFor(const std::function<void()>& command);
    // Scintilla shows its vertical scroll bar only while the text overflows,
    // and says so again whenever the wrapping changes: an area whose row
    // asks for the bar at all times shows it again then.
    void keepScrollBar();
    // After the caret was placed: it stays in view while the rows around it
    // are wrapped.
    void keepCaretInView();
    // The line end the document writes (its EOL mode).
    QByteArray lineEnd() const;
    // The line end the text already uses (its first; LF where it has none),
    // made the one the document writes: what Return puts in.
    QByteArray lineEndInUse();
    // A press whose drag the area takes: Scintilla is handed its release.
    void letScintillaGo(const QMouseEvent& press);
    // One selection that is neither a rectangle nor empty.
    bool onePlainSelection() const;
    // The bytes as a copy of their own, made off this thread while the
    // window answers (as readAside(), but beside a loan already out).
    QByteArray copiedAside() const;
    // A copy of shown text, or of the one plain selection, for the
    // clipboard or X11's primary selection; of shown text copied from
    // `from`. Its bytes go along as they are, for the area to take back
    // exactly: a UTF-8 label's are the text, and another label's are
    // copied where asked for (`withBytes`: all but the text made for the
    // primary selection while a selection is being made, which only asks
    // for its text).
    QMimeData* mimeOfShown(qint64 from, qint64 length, bool withBytes = true) const;
    QMimeData* mimeOfSelection(bool withBytes = true) const;
    QMimeData* mimeOf(QByteArray shown, qint64 from, bool withBytes) const;
    // Where Scintilla's copy of text (a drag's) is of the one plain
    // selection, which it copies with its NULs made blanks: the selection.
    std::optional<QByteArray> selectionCopied(const QByteArray& text) const;
    // Scintilla's copy of a rectangle (its rows, each followed by a line
    // end), with the NULs it made blanks put back; nullopt where it is not
    // the rectangle's.
    std::optional<QByteArray> rectangleCopied(const QByteArray& text) const;
    // The rectangular selection's rows as shown ranges, top to bottom, and
    // their bytes as Scintilla's copy lays them out: each row's bytes
    // followed by the line end, written in the label.
    std::vector<std::pair<qint64, qint64>> rectangleRows() const;
    QByteArray rectangleBytes() const;
    // The text `source` carries, as shown here: the bytes a copy of this
    // label carries as they are, another text as it reads (shownForUtf8()).
    KeyEdits::Given shownOf(const QMimeData& source) const;
    // The middle button's paste of X11's primary selection at its press.
    void pasteSelectionAt(QMouseEvent& press);
    // A paste where it is not at one place (textarea_pastes.cpp), exactly
    // but for what a rectangle's shape means. The selections are cleared as
    // Scintilla's paste clears them: a rectangle's every row, else only the
    // main selection (the others let go); then the text goes in once, or a
    // rectangle's rows, where they started.
    void pasteAtSelections(const KeyEdits::Given& text, bool rectangular);
    // The one insertion of the area's pastes, drops and middle clicks
    // (textarea_pastes.cpp), as a user's edit and one step of undo: the
    // shown ranges `cleared` taken out (a selection replaced, a drag's
    // source, a rectangle's rows), then `text` put in exactly at `at` (a
    // position before they are out) after `space` blanks (virtual space
    // made real), its bytes as given; or, where `rectangular`, its rows
    // (putRowsInEdit()). The caret after it, at a rectangle's start, or
    // (`selects`, as a drop) the text selected. At one place its changes
    // are computed; `shaped` (over several selections, a rectangle) it is
    // planned as Scintilla's paste (`landsAtX`: a drop's or a click's x).
    struct Insertion {
        KeyEdits::Given text;
        qint64 at = 0;
        std::vector<std::pair<qint64, qint64>> cleared{};
        qint64 space = 0;
        bool shaped = false;
        bool rectangular = false;
        bool selects = false;
        qint64 landsAtX = -1;
    };
    // Whether it was carried out.
    bool put(Insertion insertion);
    // Inside a user's edit: the rows from `at` down, each at its x on the
    // line below the one before, padded with blanks to it on a shorter
    // line, past the text's end on a new line of the text's line end; the
    // line ends between them, which place them, go in as none.
    void putRowsInEdit(const KeyEdits::Given& text, qint64 at);
    // Inside a user's edit: `text` inserted at `at` exactly, its bytes as
    // given.
    void insertInEdit(qint64 at, const KeyEdits::Given& text);
    // The part of `text` from one shown offset to another, with its bytes.
    KeyEdits::Given partOf(const KeyEdits::Given& text, qint64 from, qint64 to) const;
    // textarea_own_text.cpp: what Scintilla's command writes back of the
    // text's own where the shown text is not the bytes and a character in
    // it stands for other than it writes as (under a label other than
    // UTF-8, U+FFFD for bytes that form no character or a noncharacter; a
    // line feed that is a display break): the ranges Ctrl+D (a selection
    // or a line) and Ctrl+T (a line and the one before) copy, with what they
    // stand for; and whether it is a case change (Ctrl+U, Ctrl+Shift+U)
    // over such a character. Read before the command runs.
    KeyEdits::OwnText ownTextOf(int command) const;
    // The piece a case change's insertion of `text` stands for: written in
    // the label, but each U+FFFD and line feed in it, in order, what one of
    // `takenOut` (the range the change took out) stood for; none where they
    // do not pair.
    std::optional<MappedPiece> caseChanged(QByteArrayView text, const KeyEdits::Given& takenOut) const;
    // The shown range from `from` to `to` with what it stands for (only
    // where the shown text is not the bytes).
    KeyEdits::Given givenOf(qint64 from, qint64 to) const;
    // textarea_text_lines.cpp: the text's lines where the area shows a line
    // in several. A text line as shown positions: its start (after the
    // text's line end before it, or the text's start), its end (before its
    // own line end) and where the next one starts (or the text's end);
    // display breaks between them.
    struct TextLine {
        qint64 start = 0;
        qint64 end = 0;
        qint64 next = 0;
    };
    TextLine textLineAt(qint64 position) const;
    // A command of Scintilla's on lines (Ctrl+D with nothing selected,
    // Ctrl+L, Ctrl+Shift+L, Ctrl+Shift+T, Ctrl+T, Ctrl+Shift+Backspace and
    // Ctrl+Shift+Delete) carried out on the text's lines as Scintilla does on
    // its own, as one edit and one step of undo: only where the text has
    // display breaks. False for any other command, which is Scintilla's.
    bool onTextLines(int command);
    // Inside onTextLines(): shown text from `from` to `to` removed as a
    // user's edit; each caret's line written again after it; the main
    // caret's line and the one before swapped.
    void removeTextRange(qint64 from, qint64 to);
    void duplicateTextLines();
    void transposeTextLines();
    // One selection from anchor to caret, told as Scintilla tells its own,
    // and not offered to X11's primary selection; the primary selection
    // taken for the selection as it will be, its text made if asked for;
    // and the offer of one selection's text.
    void placeSelection(qint64 anchor, qint64 caret) override;
    void claimSelection();
    void offerSelection(qint64 anchor, qint64 caret);

    // textarea_edits.cpp: following edits of the shown text.
    // Scintilla's notice, its position and length as QScintilla tells them
    // (int: editor/core/wide_positions.h).
    void onModified(int toldPosition, int type, const char* text, int toldLength);
    void followModification(qint64 position, int type, const char* text, qint64 length);
    // A notice told before Scintilla changes the text in a user's edit,
    // position and length as told: a removal followed at once, an
    // insertion once made, each where placedChange() places it.
    void keyNotice(qint64 position, int type, const char* text, qint64 length);
    // Make the model follow an insertion or removal of shown text, and note
    // on a user's edit what it touched and what it undid or redid.
    void followInsert(qint64 position, qint64 length, int type, const char* shownText);
    void followRemove(qint64 position, qint64 length, int type);
    void noteTurn(TextModel::Turn turn, const History::Step* step);
    // The change the last notice told, made by now (KeyEdits::Pending).
    void followPending();
    // What a user's edit changes, as the view knows it before Scintilla
    // gets it: where (KeyEdits::At), the changes computed for it, whether
    // they are all it makes in the order it makes them (one selection or
    // caret, or the program's own edit; else they stand for each
    // selection's, and only measure it), and, for Scintilla's own command,
    // whether it changes the text at all and what it puts in (a paste, a
    // drop) where it does.
    using EditAt = KeyEdits::At;
    struct EditPlan {
        EditAt at = EditAt::Known;
        std::vector<KnownChange> changes{};
        bool exact = true;
        bool edits = true;
        int command = 0;  // Scintilla's command, for EditAt::Anywhere (mostAdded())
        QByteArray putIn{};
        qint64 landsAtX = -1;  // the x in the view where putIn goes (a drop, a click), or -1
        bool typed = false;    // putIn typed at each selection (mostAdded())
    };
    // Runs a user's edit with Scintilla's notices after each change held
    // back; TextChange comes once, at the end, if the text changed. After
    // it (`placeBreaks`: not while an input method's composition is shown,
    // which Scintilla takes back by its own undo) the text around it is shown
    // as it now reads and display breaks are placed; undo and redo take the
    // edit and these together. Refused
    // before Scintilla gets it, with one box and nothing changed: in a text
    // where a notice fits more than one place (4 GiB or more, or one the
    // edit could take there), an edit whose changes the view cannot compute;
    // and an edit that could take the document past what it holds
    // (admits()). The one way a user's edit reaches Scintilla: in a text of
    // 4 GiB or more its document is read-only but here, for a plan that
    // edits (keepWideReadOnly()). False where it was refused (the text
    // lent, or not admitted).
    bool userEdit(const std::function<void()>& edit, EditPlan plan, bool placeBreaks = true);
    bool admits(const EditPlan& plan);
    // The most shown text an edit puts in: every insertion of a computed
    // plan (a removal before one makes no room for it: its bytes may be
    // fewer), or what Scintilla's command can add (mostAdded(): it puts
    // back the characters it takes out).
    qint64 mostInserted(const EditPlan& plan);
    // The plan of a key Scintilla handles at the selections (typing of
    // `typed`, Backspace, Delete, Return), of Undo and Redo, or of its
    // other commands (EditAt::Anywhere, bounded by mostAdded()).
    EditPlan planOf(int command, QByteArrayView typed);
    // The changes of `put` in place of each selection (a paste, typing).
    EditPlan planReplacingSelections(QByteArrayView put);
    // textarea_compose.cpp: an input method's composition. Every event
    // passes inputMethodEvent(), which takes out what is shown of the
    // composition so far (the text as it was before it, with the selection
    // it replaces), then puts in what the event brings: a commit as typing
    // puts it in, one edit and one step of undo, or the text now composed,
    // which Scintilla shows until the next event. Each is checked for room
    // as an edit of its own, so what is composed is counted once; where one
    // is refused, the composition ends there, the input method reset.
    // At one caret or selection: the commit in place of the selection, or
    // in overtype over as many characters as it has, within the line (the
    // composed text shown so too); false where it was refused.
    bool commitAtOnePlace(const QString& committed);
    bool showComposition(const QString& composed, const QList<QInputMethodEvent::Attribute>& attributes);
    // At several selections, a rectangle or virtual space: Scintilla's own,
    // planned by what it puts in at each.
    bool inputElsewhere(const QInputMethodEvent& event, const QString& committed);
    // What is shown of the composition taken out by Scintilla's own undo of
    // it (false where the text could not change).
    bool takeOutComposition();
    bool compositionShown() const { return !m_composition.made.empty() || m_composition.elsewhere; }
    // The door of every other edit (userEdit()): a composition shown when it
    // comes is ended first, committed as it shows, the text and the
    // selections left as they were, so that the edit, planned before, is
    // made exactly.
    void endComposition();
    static void forEachCharacter(QStringView text, const std::function<void(QStringView)>& each);
    // The most Scintilla's own command (`command`, or 0 for a paste, a
    // drop or an input method's text) can add to the text, where the view
    // does not compute its changes, from the selections and at most one
    // pass over what they hold: for each selection, what goes in, its
    // virtual space made real, a rectangle's rows each padded with blanks
    // to the caret's x on screen (blanksToX()) after a line end of its own,
    // and the same where a drop or a click puts it in (`landsAtX`);
    // for a case change, twice the bytes that are not ASCII; for Tab, an
    // indent for each line; for Tab and Shift+Tab, a tab's width less one
    // for each tab on the lines; for a line or selection duplicated, its
    // lines; none for a deletion; for any other command, three times the
    // lines and those next to them, with an indent and a line end for each.
    // `typed`: typed at each selection as keys are (an input method's text),
    // never a rectangle's rows.
    qint64 mostAdded(int command, QByteArrayView putIn, qint64 landsAtX = -1, bool typed = false);
    // The blanks Scintilla pads a row with to reach an x in the view (at
    // most), and virtual space beyond it.
    qint64 blanksToX(qint64 x, qint64 virtualSpace);
    // What `count` counts in the shown text from `from` to `to`, read in
    // place.
    qint64 countIn(qint64 from, qint64 to, const std::function<qint64(QByteArrayView)>& count) const;
    // A notice's change, as computed before it (KeyEdits::coming, the
    // history's step in turn), or where only one place fits it; nullopt
    // where it cannot be placed.
    std::optional<WideEdit> placedChange(bool inserting, qint64 position, qint64 length, qint64 textLength, int type);
    // In a text of 4 GiB or more, or one the command could take there, a
    // command the view refuses: one box says why, once for the command.
    void tellRefusedWide();
    // An edit refused for want of memory before anything changed: one box
    // says so.
    void tellNoRoomForEdit();
    // Scintilla's document read-only where the user's is, or where the text
    // is 4 GiB or more (an edit Scintilla would make outside userEdit() is
    // then refused before anything changes, SCN_MODIFYATTEMPTRO); and
    // read-only only where the user's is, until keepWideReadOnly() is
    // called again: false where it was so already.
    void keepWideReadOnly();
    bool liftWideReadOnly();
    // Whether Scintilla takes `source` as a rectangle, whose rows go in at
    // its column, line after line.
    bool isRectangle(const QMimeData& source) const;
    // The shown position at a point of the view.
    qint64 positionAtPoint(const QPointF& point);
    void afterUserEdit(bool placeBreaks);
    // Places display breaks in the display lines around a user's edit.
    void placeBreaksAround(qint64 from, qint64 to);
    // After a new edit: the text around the ends of its changes
    // (KeyEdits::ends) shown as its bytes now read (TextModel::readAgain()),
    // as the area's own action, undone and redone with the edit; the range
    // the edit touched (KeyEdits::from, to) grows by what it shows anew.
    void readAgainAround();
    // Runs an append, then shows the text where it meets the text before it
    // as the bytes there now read, an action of the area's own after it.
    void readAgainAfter(const std::function<void()>& append);
    // Backspace and Delete next to a break take the character beyond it too,
    // as they would at the end of a wrapped row: whichever key is bound to
    // them (Shift+Backspace too, the keypad's Delete), the text loses one
    // character.
    void reachOverBreak(int command);
    // What Scintilla copies (the selection, or the lines it is on) without
    // the display breaks in it.
    QByteArray copiedWithoutBreaks(const QByteArray& copied, bool rectangular) const;

    void tellAccessibleCaret();

    // What the view offers its swap, and all the swap reaches of it
    // (textarea_swap_view.h), placeSelection() above included.
    QsciScintillaBase& scintilla() override { return *this; }
    TextModel& model() override { return m_model; }
    const ShownBuffer& shown() const override { return m_buffer; }
    void setSwapping(bool swapping) override { m_loading = swapping; }
    void documentShown() override {
        m_moves.documentChanged();
        m_composition = {};
        keepWideReadOnly();
    }
    void unitsReplaced() override { m_units.clear(); }
    void unitsInserted(qint64 position, qint64 length) override { m_units.inserting(position, length); }
    WrapMode wrapping() const override { return wrapMode(); }
    void setWrapping(WrapMode mode) override { setWrapMode(mode); }
    std::vector<std::pair<qint64, qint64>> markedRanges() override;
    void restoreMarks(const std::vector<std::pair<qint64, qint64>>& marks) override;
    void setReplacing(bool replacing) override;
    void tellAccessibleRemoving(qint64 position, qint64 length) override;
    void tellAccessibleInserted(qint64 position, qint64 length) override;
    void tellTextChange() override { emit TextChange(); }
    void showNothing() override;
    void tellEditNotFollowed() override;
    std::vector<qint64> textsComing() const override { return m_coming; }
    void insertionRefused() override;
    // The documents of this view's rewrites (TextRewrite), which its swap
    // keeps.
    RewriteLoading* orderRewrite(qint64 size) { return m_swap.orderRewrite(size); }
    void reapLoadings() { m_swap.reapLoadings(); }

    ScintillaBuffer m_buffer{*this};  // the shown text in place, for the model
    // The bytes, their label, the map and display breaks, the history.
    TextModel m_model{m_buffer};
    bool m_loading = false;    // the program itself is replacing the shown text
    bool m_replacing = false;  // the old text has gone, the new one is being made
    // The area changes how its bytes show: it inserts or removes display
    // breaks, or shows a stretch read again (m_readAgain, its bytes).
    bool m_ownShowing = false;
    const MappedPiece* m_readAgain = nullptr;
    std::optional<KeyEdits> m_key;
    // An input method's composition, which Scintilla shows in the text
    // until it ends: at one place, the changes that show it, in the order
    // they were made (Scintilla's undo of them takes it out), where it
    // stands and the selection it replaces (anchor and caret; -1: none),
    // which is put back, selected, as it is taken out; and what is composed,
    // as shown. Elsewhere (several selections), only that Scintilla shows it.
    struct Composition {
        std::vector<KnownChange> made;
        qint64 at = -1;
        qint64 anchor = -1;
        qint64 caret = -1;
        QString composed;
        bool elsewhere = false;
    };
    Composition m_composition;
    bool m_composing = false;  // an event of the composition, or its end, is under way
    // The sizes of the texts handed to Scintilla for the user's edit under
    // way (fromMimeData(), insertInEdit()), which an insertion it
    // checks may stand for.
    mutable std::vector<qint64> m_coming;
    // The shown text's length at the notice before a change of no one's
    // edit, which measures the change at the notice after it; -1: none.
    qint64 m_lengthBefore = -1;
    // What QScintilla's int carries of a position (wide_positions.h): tests
    // act out texts of 4 GiB and more with small ones.
    qint64 m_toldWrap = kToldWrap;
    int m_keepCaretInView = 0;  // paints after showEnd() or a caret move that bring the caret back
    ShownUnits m_units{*this};  // the shown text in a reader's units
    CaretMoves m_moves{
        *this, [this](long anchor, long caret) { selectShown(anchor, caret); },
        [this](long from, long to) { return m_model.breaksBefore(to) - m_model.breaksBefore(from) == to - from; }};
    MouseSelection m_mouse{*this, [this](long anchor, long caret) { placeSelection(anchor, caret); },
                           [this] { claimSelection(); },
                           [this](long anchor, long caret) { offerSelection(anchor, caret); }};
    HeldPress m_held{*this};  // a press in the selection of a text of 4 GiB or more
    IdleWrapping m_wrapping{*this};
    qint64 m_caretOffsetTold = -1;
    bool m_coloursEnabled = true;    // whether Scintilla's colours are the enabled ones
    bool m_hideSelection = false;    // the selection shows only while the area has the focus
    bool m_acceptTabs = true;        // Tab is typed as text, not a move of the focus
    bool m_scrollBarAlways = false;  // the vertical scroll bar shows, the text overflowing or not
    bool m_readOnly = false;         // read-only to the user (setReadOnly())
    bool m_refusalTold = false;      // tellRefusedWide()'s box is on its way
    TextSwap m_swap{*this};          // last: what it lets go of goes before the view
};

}  // namespace editor

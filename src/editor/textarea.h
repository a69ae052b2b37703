#pragma once
// The editor: the multi-line text area that holds a document as bytes
// labelled with a text encoding (a row of the encodings list), and the one
// way the windows reach that text. To the toolkit it is a widget holding
// a text view (TextView, editor/textarea_view.h, which the windows never
// include): it takes the focus, keys, the mouse and drops through the
// view, and assistive technology reads the view as the area's text, under
// the area's accessible name.
//
// What it guarantees:
// - The bytes are the document: what is saved and what its size counts. A
//   user's edit changes the bytes in the label's encoding, and every byte
//   the edit does not touch is kept exactly, line ends (CR, LF, CR LF) and
//   bytes not valid in the label included; undo and redo put back the
//   bytes an edit removed or inserted, not its shown text encoded again.
// - Positions the windows give are byte offsets of the document (the
//   selection, the caret, marks), whatever the label shows for them.
// - The label only says how the bytes read: relabelling changes what is
//   shown, never the bytes. What the area shows is always what its bytes
//   read as in the label: text typed, put in by an input method, pasted or
//   dropped is first written in the label's encoding, and a character the
//   label has no bytes for goes in and shows as the substitute its bytes
//   now hold. Text pasted or dropped goes in with every line end and NUL
//   it carries; a copy of this program's (Copy, Ctrl+C, a drag) carries
//   the bytes as they are, which go back in as they were into a text of the
//   same label. Return, and every command of Scintilla's that makes a
//   line end (Ctrl+D), writes the line end the text already uses.
//   "UTF16" and "UTF32" texts are read and written in the one
//   byte order their mark gives (text::rowReading), bytes appended by the
//   program included, and a byte-order mark that starts a text of such a
//   label, or of a UTF-8 one, stays first (text::leadingMarkLength): it is
//   not shown, so no line holds it, no caret or selection stands before
//   it, and an edit at the text's start goes in after it.
// - Nothing reads the text off the user-interface thread while it can
//   change: such work is lent the text (readAside(), copyOfAll(),
//   TextRewrite), and while it is out the area takes no change.
// - A line of megabytes stays editable: it is shown in display lines of a
//   few kilobytes, which stand for no bytes (text/display_breaks.h).
//
// Its operations, each documented below:
// - the document: bytes(), byteLength(), label(), copyOfAll();
//   TextChange() when it changed, by the user or the program;
// - whole-text changes: setBytes(), setLabel(), replaceInPieces(),
//   appendBytes(), appendText(), appendCharacters(), appendFile();
// - work on the text off the user-interface thread: readAside(), and
//   TextRewrite (editor/text_rewrite.h) for work that outlives a command;
// - in bytes: selectBytes(), placeCaret(), showEnd(), colourBytes();
// - the Edit menu's commands: perform();
// - setReadOnly(), and make(), the maker a design table's text area row
//   names.

#include "platform/controls/edit_commands.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QWidget>

#include <functional>

class QMimeData;
class TextAreaTesting;

namespace platform {
struct DesignRow;
}

namespace editor {

class TextView;
class TextRewrite;

// A stretch of the document's bytes: `length` bytes from `offset`.
struct ByteRange {
    qint64 offset = 0;
    qint64 length = 0;
};

class TextArea : public QWidget {
    Q_OBJECT
public:
    explicit TextArea(QWidget* parent = nullptr);
    ~TextArea() override;
    // The maker a design table's text area row names (DesignRow::make): an
    // area as the row says, read-only or not, hiding its selection while it
    // lacks the focus or not, taking Tab as text or moving the focus with it,
    // with its vertical scroll bar at all times or none. An area made
    // otherwise takes Tab as text and shows the bar while the text overflows.
    static QWidget* make(const platform::DesignRow& row, QWidget* parent);

    // The document: its bytes (a copy), their number and their label.
    QByteArray bytes() const;
    qint64 byteLength() const;
    int label() const;
    // The row that reads the bytes as they are (a "UTF16" or "UTF32" text's
    // byte order): the type a copy's bytes are offered and taken back under
    // (platform::offerBytes).
    int bytesRow() const;
    // The whole text as a copy for the clipboard (the Copy button, the
    // backup before a task), read as characters only when asked for: a
    // large text converted there and then cost a second and three times its
    // size. The copy is made as readAside() runs its work, the window
    // answering and the user's input refused meanwhile, also while a
    // TextRewrite has the text.
    QMimeData* copyOfAll() const;

    // Whole-text changes. Each makes its new text off the user-interface
    // thread and returns once it is shown; meanwhile the window answers and
    // the user's input is refused (platform::runWhileAnswering). The old
    // bytes stay until the new text is in, so that a change that fails
    // loses nothing. An append, and a replacement of bytes shown as they
    // are (a UTF-8 label, no display breaks) by others, keep the old text
    // shown and readable meanwhile. An append after the user's own edits,
    // which stay undoable, puts the new text into the shown document, put
    // aside for it, in steps of a few MiB, the window answering between
    // them; meanwhile the area reads empty and busy, as below. What still
    // holds the window grows with the text in Scintilla's bookkeeping of its
    // lines alone: the first paint of a new text sets up the display of
    // every line, and such an append's steps grow Scintilla's index of line
    // starts now and then (docs/performance.md gives the figures). Redoing
    // an undone append is Scintilla's redo, on the user-interface thread. A
    // relabelling, and a replacement of bytes kept apart from what is shown
    // (another label, display breaks), let the shown text go first for
    // room, its bytes kept (the old document held too would add a whole text
    // to a relabelling's peak of four times the text): until the new text is
    // in, the area reads empty and tells assistive technology it is busy
    // (its accessible state), and its pixels stay as they were.
    //
    // One that fails (no room, a failure of what makes the new text) throws
    // and leaves the document as it was: its bytes, their label and their
    // number; an append that fails partway takes out what went in, its undo
    // history as it was. Where the shown text went, the bytes are shown
    // again under their label; where even that cannot be had, they stay the
    // document all the same (bytes(), byteLength(), label(), readAside() and
    // so a save give them whole) while the area shows none of them and takes
    // no edit: they are shown again at the next edit, which is not taken,
    // told in the area's box as an edit it could not follow is ("Err.
    // (TextArea1_TextChange)."), and before the next append, which throws
    // std::bad_alloc, the document as it was, where they still cannot be.
    // Asked while the text is lent, each throws std::logic_error: a caller's
    // fault, which the windows' busy rule keeps from happening.
    //
    // Replaces the document by bytes labelled with an encodings row; bytes
    // given over are given up as they go in.
    void setBytes(const QByteArray& bytes, int row);
    void setBytes(QByteArray&& bytes, int row);
    // Reads the same bytes in another encoding.
    void setLabel(int row);
    // Appends bytes that are in the current label's encoding.
    void appendBytes(const QByteArray& bytes);
    // Appends characters given as UTF-8 (read as text::fromUtf8 reads it)
    // in the label's encoding, as typing writes them.
    void appendText(QByteArray utf8);
    // The same for characters held as such (a paste's from the program's
    // own controls); in UTF-8 they are written in pieces as they go in.
    void appendCharacters(const QString& characters);
    // Appends a file's bytes, read as they come (text::readDocument's
    // rules: regular files only). False, with nothing appended, where the
    // file cannot be read.
    bool appendFile(const QString& path);
    // Replaces the document, under its label, by a new text `make` makes
    // from its bytes, lent to it off the user-interface thread: `make`
    // tells the new text's size (room), hands it on in pieces in order
    // until `append` returns false (it takes no more), and returns whether
    // it made it. Where the label shows the bytes as they are (UTF-8), the
    // pieces go into the new document as they come and the new text is
    // never held whole besides; otherwise, or where it holds a line too
    // long to show whole (the pieces are taken up to that line, and `make`
    // then runs a second time), they are gathered whole and go in as
    // setBytes() takes bytes. False, with nothing changed, where `make`
    // fails.
    using Room = std::function<void(qint64 size)>;
    using Append = std::function<bool(QByteArrayView piece)>;
    bool replaceInPieces(
        const std::function<bool(const QByteArray& bytes, const Room& room, const Append& append)>& make);

    // Runs `work` on the document's bytes, lent to it, on a thread of its
    // own and returns once it is done, its failure thrown here: the window
    // answers meanwhile, the user's input is refused, and the text does not
    // change. The bytes are valid only during the call.
    void readAside(const std::function<void(const QByteArray& bytes)>& work);

    // The selection, the caret and marks, in bytes of the document. Selects
    // `length` bytes from `offset`, the caret at their end and in view
    // (length 0: the caret stands there); an end before a leading
    // byte-order mark stands after it.
    void selectBytes(ByteRange range);
    // The caret at a byte offset, nothing selected, in view (after a
    // leading byte-order mark).
    void placeCaret(qint64 byteOffset);
    // Puts the caret at the end and keeps it in view while the lines there
    // are wrapped.
    void showEnd();
    // Colours bytes: black is the text's own colour, any other colour a
    // mark laid over it.
    void colourBytes(ByteRange range, const QColor& colour);

    // An Edit menu command on the area's text or selection, followed as a
    // user's edit is (Undo, Cut, Copy, Paste, Clear, Select All). A read-only
    // area changes nothing.
    void perform(platform::EditCommand command);

    void setReadOnly(bool readOnly);

signals:
    // The document changed, by the user or by the program.
    void TextChange();

protected:
    // The area's font and palette are its view's.
    void changeEvent(QEvent* event) override;

private:
    friend class TextRewrite;
    friend class ::TextAreaTesting;

    TextView* m_view;  // a child, gone with the area
};

}  // namespace editor

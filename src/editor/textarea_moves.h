#pragma once
// Caret moves and word or line deletions by key, done as Scintilla's own
// commands do them but without wrapping the whole text first.
//
// Scintilla wraps every line it has not wrapped yet before it lets a key
// move the caret, so while a large text that just came in is still being
// wrapped, an arrow key or Page Up held the window until all the rest was
// wrapped: seconds at 20 MiB, a minute at 100 MiB. Here moves along the
// text (characters, words, line starts and ends, paragraphs, the text's
// ends) run on a second view of the same document, one that does not wrap,
// and moves by rows, pages and to a row's ends are worked out from the rows
// Scintilla reports, as its own moves are. The caret is then placed with a
// selection, which Scintilla scrolls into view without wrapping anything.
//
// Keys with more than one selection, a rectangular one, or a selection
// mode set are left to Scintilla, as are the moves it binds to no key by
// default.

#include <QtGlobal>

#include <functional>
#include <memory>

class QKeyEvent;
class QsciScintilla;
class QsciScintillaBase;

namespace editor {

class CaretMoves {
public:
    // `select` makes the one selection from an anchor to a caret and
    // scrolls the caret into view; `onlyBreaks` tells whether a range holds
    // nothing but line feeds the area shows that stand for no bytes
    // (display breaks), which a deletion goes on past.
    CaretMoves(QsciScintilla& area, std::function<void(long anchor, long caret)> select,
               std::function<bool(long from, long to)> onlyBreaks);
    ~CaretMoves();
    CaretMoves(const CaretMoves&) = delete;
    CaretMoves& operator=(const CaretMoves&) = delete;

    // Does what the command bound to the key (commandFor) does if it is one
    // taken here, a deletion through `remove` (a range of the shown text);
    // false for any other key, which is Scintilla's.
    bool keyPressed(const QKeyEvent& key, int bound, const std::function<void(qint64 from, qint64 to)>& remove);
    // The Scintilla command QScintilla binds the key to, or 0.
    static int commandFor(const QsciScintilla& area, const QKeyEvent& key);
    // Whether Scintilla, left the command, would wrap every line it has not
    // wrapped yet first.
    static bool wrapsAllFirst(int command);
    // Whether Scintilla's command, bound to a key, changes the text (a
    // line's commands, a case change, Tab, a word or a line's part
    // deleted), as its moves and its copies do not.
    static bool edits(int command);
    // One selection, not a rectangle, and no selection mode set: the
    // selections this class, and the area's mouse selection, make.
    static bool oneStreamSelection(const QsciScintillaBase& area);
    // The caret was placed some other way: the next row move keeps to the
    // caret's own x.
    void forgetRowX() { m_rowCaret = -1; }
    // The area shows another Scintilla document: the second view takes it
    // too, and lets go of the old one.
    void documentChanged();

private:
    long send(unsigned int message, long w = 0, long l = 0) const;
    // Where a move along the text takes the caret, from the second view.
    long alongText(int command, long caret);
    // Where a move by rows takes the caret: a row up or down as Scintilla's
    // row moves go, or a page, scrolling the view by it.
    long byRows(long caret, int direction, bool page);
    // The start (direction < 0) or end of the caret's row, as Scintilla's
    // display-line Home and End go.
    long rowEnd(long caret, int direction) const;
    // Out of a character (or a CR LF pair) the way the move went.
    long outsideCharacter(long position, long moved) const;
    void place(long anchor, long caret);

    QsciScintilla& m_area;
    std::function<void(long anchor, long caret)> m_select;
    std::function<bool(long from, long to)> m_onlyBreaks;
    // The document in a view that does not wrap: a hidden window of its own,
    // made at the first move.
    std::unique_ptr<QsciScintillaBase> m_textView;
    // A run of row moves keeps to the x it started at, as long as the caret
    // is where the last one left it.
    long m_rowX = 0;
    long m_rowCaret = -1;
};

}  // namespace editor

#include "editor/textarea_moves.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qsciscintilla.h>

#include <QKeyEvent>

#include <algorithm>
#include <iterator>

namespace editor {

using Sci = QsciScintillaBase;

namespace {

enum class Way { AlongText, Rows, Pages, RowEnds, Deletion };

struct Command {
    int command;  // as bound to a key
    Way way;
    int move;                // the move along the text made, or the direction of rows
    bool extends = false;    // the selection grows, its anchor kept
    bool collapses = false;  // a selection collapses to its start (left) or end (right)
    bool toLine = false;     // a deletion to the line's start or end
};

// Scintilla's caret moves and deletions bound to keys by default, with what
// each does.
constexpr Command kCommands[] = {
    {Sci::SCI_CHARLEFT, Way::AlongText, Sci::SCI_CHARLEFT, false, true},
    {Sci::SCI_CHARLEFTEXTEND, Way::AlongText, Sci::SCI_CHARLEFT, true},
    {Sci::SCI_CHARRIGHT, Way::AlongText, Sci::SCI_CHARRIGHT, false, true},
    {Sci::SCI_CHARRIGHTEXTEND, Way::AlongText, Sci::SCI_CHARRIGHT, true},
    {Sci::SCI_WORDLEFT, Way::AlongText, Sci::SCI_WORDLEFT},
    {Sci::SCI_WORDLEFTEXTEND, Way::AlongText, Sci::SCI_WORDLEFT, true},
    {Sci::SCI_WORDRIGHT, Way::AlongText, Sci::SCI_WORDRIGHT},
    {Sci::SCI_WORDRIGHTEXTEND, Way::AlongText, Sci::SCI_WORDRIGHT, true},
    {Sci::SCI_WORDLEFTEND, Way::AlongText, Sci::SCI_WORDLEFTEND},
    {Sci::SCI_WORDLEFTENDEXTEND, Way::AlongText, Sci::SCI_WORDLEFTEND, true},
    {Sci::SCI_WORDRIGHTEND, Way::AlongText, Sci::SCI_WORDRIGHTEND},
    {Sci::SCI_WORDRIGHTENDEXTEND, Way::AlongText, Sci::SCI_WORDRIGHTEND, true},
    {Sci::SCI_WORDPARTLEFT, Way::AlongText, Sci::SCI_WORDPARTLEFT},
    {Sci::SCI_WORDPARTLEFTEXTEND, Way::AlongText, Sci::SCI_WORDPARTLEFT, true},
    {Sci::SCI_WORDPARTRIGHT, Way::AlongText, Sci::SCI_WORDPARTRIGHT},
    {Sci::SCI_WORDPARTRIGHTEXTEND, Way::AlongText, Sci::SCI_WORDPARTRIGHT, true},
    {Sci::SCI_HOME, Way::AlongText, Sci::SCI_HOME},
    {Sci::SCI_HOMEEXTEND, Way::AlongText, Sci::SCI_HOME, true},
    {Sci::SCI_VCHOME, Way::AlongText, Sci::SCI_VCHOME},
    {Sci::SCI_VCHOMEEXTEND, Way::AlongText, Sci::SCI_VCHOME, true},
    {Sci::SCI_LINEEND, Way::AlongText, Sci::SCI_LINEEND},
    {Sci::SCI_LINEENDEXTEND, Way::AlongText, Sci::SCI_LINEEND, true},
    {Sci::SCI_PARAUP, Way::AlongText, Sci::SCI_PARAUP},
    {Sci::SCI_PARAUPEXTEND, Way::AlongText, Sci::SCI_PARAUP, true},
    {Sci::SCI_PARADOWN, Way::AlongText, Sci::SCI_PARADOWN},
    {Sci::SCI_PARADOWNEXTEND, Way::AlongText, Sci::SCI_PARADOWN, true},
    {Sci::SCI_DOCUMENTSTART, Way::AlongText, Sci::SCI_DOCUMENTSTART},
    {Sci::SCI_DOCUMENTSTARTEXTEND, Way::AlongText, Sci::SCI_DOCUMENTSTART, true},
    {Sci::SCI_DOCUMENTEND, Way::AlongText, Sci::SCI_DOCUMENTEND},
    {Sci::SCI_DOCUMENTENDEXTEND, Way::AlongText, Sci::SCI_DOCUMENTEND, true},
    {Sci::SCI_LINEUP, Way::Rows, -1},
    {Sci::SCI_LINEUPEXTEND, Way::Rows, -1, true},
    {Sci::SCI_LINEDOWN, Way::Rows, 1},
    {Sci::SCI_LINEDOWNEXTEND, Way::Rows, 1, true},
    {Sci::SCI_PAGEUP, Way::Pages, -1},
    {Sci::SCI_PAGEUPEXTEND, Way::Pages, -1, true},
    {Sci::SCI_PAGEDOWN, Way::Pages, 1},
    {Sci::SCI_PAGEDOWNEXTEND, Way::Pages, 1, true},
    {Sci::SCI_HOMEDISPLAY, Way::RowEnds, -1},
    {Sci::SCI_LINEENDDISPLAY, Way::RowEnds, 1},
    // From the caret to where a move along the text, or to the line's start
    // or end, takes it.
    {Sci::SCI_DELWORDLEFT, Way::Deletion, Sci::SCI_WORDLEFT},
    {Sci::SCI_DELWORDRIGHT, Way::Deletion, Sci::SCI_WORDRIGHT},
    {Sci::SCI_DELWORDRIGHTEND, Way::Deletion, Sci::SCI_WORDRIGHTEND},
    {Sci::SCI_DELLINELEFT, Way::Deletion, -1, false, false, true},
    {Sci::SCI_DELLINERIGHT, Way::Deletion, 1, false, false, true},
};

// The commands Scintilla wraps every line not wrapped yet for before it
// runs them, to scroll the caret into view: every caret move, of any kind
// of selection, and swapping two lines.
// clang-format off
constexpr int kWrappingAllFirst[] = {
    Sci::SCI_LINEDOWN, Sci::SCI_LINEDOWNEXTEND, Sci::SCI_LINEDOWNRECTEXTEND,
    Sci::SCI_LINEUP, Sci::SCI_LINEUPEXTEND, Sci::SCI_LINEUPRECTEXTEND,
    Sci::SCI_PARADOWN, Sci::SCI_PARADOWNEXTEND, Sci::SCI_PARAUP, Sci::SCI_PARAUPEXTEND,
    Sci::SCI_CHARLEFT, Sci::SCI_CHARLEFTEXTEND, Sci::SCI_CHARLEFTRECTEXTEND,
    Sci::SCI_CHARRIGHT, Sci::SCI_CHARRIGHTEXTEND, Sci::SCI_CHARRIGHTRECTEXTEND,
    Sci::SCI_WORDLEFT, Sci::SCI_WORDLEFTEXTEND, Sci::SCI_WORDRIGHT, Sci::SCI_WORDRIGHTEXTEND,
    Sci::SCI_WORDLEFTEND, Sci::SCI_WORDLEFTENDEXTEND, Sci::SCI_WORDRIGHTEND, Sci::SCI_WORDRIGHTENDEXTEND,
    Sci::SCI_WORDPARTLEFT, Sci::SCI_WORDPARTLEFTEXTEND, Sci::SCI_WORDPARTRIGHT, Sci::SCI_WORDPARTRIGHTEXTEND,
    Sci::SCI_HOME, Sci::SCI_HOMEEXTEND, Sci::SCI_HOMERECTEXTEND,
    Sci::SCI_HOMEDISPLAY, Sci::SCI_HOMEDISPLAYEXTEND, Sci::SCI_HOMEWRAP, Sci::SCI_HOMEWRAPEXTEND,
    Sci::SCI_VCHOME, Sci::SCI_VCHOMEEXTEND, Sci::SCI_VCHOMERECTEXTEND, Sci::SCI_VCHOMEWRAP, Sci::SCI_VCHOMEWRAPEXTEND,
    Sci::SCI_LINEEND, Sci::SCI_LINEENDEXTEND, Sci::SCI_LINEENDRECTEXTEND,
    Sci::SCI_LINEENDDISPLAY, Sci::SCI_LINEENDDISPLAYEXTEND, Sci::SCI_LINEENDWRAP, Sci::SCI_LINEENDWRAPEXTEND,
    Sci::SCI_DOCUMENTSTART, Sci::SCI_DOCUMENTSTARTEXTEND, Sci::SCI_DOCUMENTEND, Sci::SCI_DOCUMENTENDEXTEND,
    Sci::SCI_PAGEUP, Sci::SCI_PAGEUPEXTEND, Sci::SCI_PAGEUPRECTEXTEND,
    Sci::SCI_PAGEDOWN, Sci::SCI_PAGEDOWNEXTEND, Sci::SCI_PAGEDOWNRECTEXTEND,
    Sci::SCI_STUTTEREDPAGEUP, Sci::SCI_STUTTEREDPAGEUPEXTEND,
    Sci::SCI_STUTTEREDPAGEDOWN, Sci::SCI_STUTTEREDPAGEDOWNEXTEND,
    Sci::SCI_DELWORDLEFT, Sci::SCI_DELWORDRIGHT, Sci::SCI_DELWORDRIGHTEND,
    Sci::SCI_DELLINELEFT, Sci::SCI_DELLINERIGHT,
    Sci::SCI_LINETRANSPOSE,
};
// clang-format on

}  // namespace

bool CaretMoves::edits(int command) {
    static constexpr int kEditing[] = {Sci::SCI_DELWORDLEFT,
                                       Sci::SCI_DELWORDRIGHT,
                                       Sci::SCI_DELWORDRIGHTEND,
                                       Sci::SCI_DELLINELEFT,
                                       Sci::SCI_DELLINERIGHT,
                                       Sci::SCI_LINEDELETE,
                                       Sci::SCI_LINECUT,
                                       Sci::SCI_LINETRANSPOSE,
                                       Sci::SCI_LINEDUPLICATE,
                                       Sci::SCI_MOVESELECTEDLINESUP,
                                       Sci::SCI_MOVESELECTEDLINESDOWN,
                                       Sci::SCI_SELECTIONDUPLICATE,
                                       Sci::SCI_LOWERCASE,
                                       Sci::SCI_UPPERCASE,
                                       Sci::SCI_CUT,
                                       Sci::SCI_PASTE,
                                       Sci::SCI_FORMFEED,
                                       Sci::SCI_TAB,
                                       Sci::SCI_BACKTAB,
                                       Sci::SCI_LINEREVERSE,
                                       Sci::SCI_NEWLINE,
                                       Sci::SCI_DELETEBACK,
                                       Sci::SCI_DELETEBACKNOTLINE,
                                       Sci::SCI_CLEAR};
    return std::find(std::begin(kEditing), std::end(kEditing), command) != std::end(kEditing);
}

bool CaretMoves::wrapsAllFirst(int command) {
    return std::find(std::begin(kWrappingAllFirst), std::end(kWrappingAllFirst), command) !=
           std::end(kWrappingAllFirst);
}

CaretMoves::CaretMoves(QsciScintilla& area, std::function<void(long anchor, long caret)> select,
                       std::function<bool(long from, long to)> onlyBreaks)
    : m_area(area), m_select(std::move(select)), m_onlyBreaks(std::move(onlyBreaks)) {}

CaretMoves::~CaretMoves() = default;

long CaretMoves::send(unsigned int message, long w, long l) const {
    return m_area.SendScintilla(message, static_cast<unsigned long>(w), l);
}

bool CaretMoves::oneStreamSelection(const QsciScintillaBase& area) {
    return area.SendScintilla(Sci::SCI_GETSELECTIONS) == 1 &&
           area.SendScintilla(Sci::SCI_GETSELECTIONMODE) == Sci::SC_SEL_STREAM &&
           !area.SendScintilla(Sci::SCI_GETMOVEEXTENDSSELECTION);
}

int CaretMoves::commandFor(const QsciScintilla& area, const QKeyEvent& key) {
    // The keypad's Enter is Return to Scintilla.
    const int combination =
        (key.key() == Qt::Key_Enter ? Qt::Key_Return : key.key()) |
        int(key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const QsciCommand* bound = area.standardCommands()->boundTo(combination);
    return bound ? int(bound->command()) : 0;
}

bool CaretMoves::keyPressed(const QKeyEvent& key, int bound,
                            const std::function<void(qint64 from, qint64 to)>& remove) {
    const auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [&](const Command& row) { return row.command == bound; });
    if (found == std::end(kCommands) || !oneStreamSelection(m_area)) {
        // Typing or another command sets the x for rows afresh; a modifier
        // pressed on its own leaves it.
        if (bound || !key.text().isEmpty())
            forgetRowX();
        return false;
    }
    const Command& command = *found;
    const long caret = send(Sci::SCI_GETCURRENTPOS);
    const long anchor = send(Sci::SCI_GETANCHOR);
    switch (command.way) {
    case Way::AlongText:
        forgetRowX();
        if (command.collapses && caret != anchor) {
            const long end = command.move == Sci::SCI_CHARLEFT ? std::min(caret, anchor) : std::max(caret, anchor);
            place(end, end);
        } else {
            const long moved = alongText(command.move, caret);
            place(command.extends ? anchor : moved, moved);
        }
        send(Sci::SCI_CHOOSECARETX);
        break;
    case Way::Rows:
    case Way::Pages: {
        const long moved = byRows(caret, command.move, command.way == Way::Pages);
        place(command.extends ? anchor : moved, moved);
        break;
    }
    case Way::RowEnds: {
        forgetRowX();
        const long moved = rowEnd(caret, command.move);
        place(command.extends ? anchor : moved, moved);
        send(Sci::SCI_CHOOSECARETX);
        break;
    }
    case Way::Deletion: {
        forgetRowX();
        long to = caret;
        if (command.toLine) {
            const long line = send(Sci::SCI_LINEFROMPOSITION, caret);
            to = command.move < 0 ? send(Sci::SCI_POSITIONFROMLINE, line) : send(Sci::SCI_GETLINEENDPOSITION, line);
        } else {
            // A word's deletion that would take a display break alone, which
            // stands for no bytes, goes on past it, as over a row's end.
            to = alongText(command.move, caret);
            while (to != caret && m_onlyBreaks(std::min(caret, to), std::max(caret, to))) {
                const long further = alongText(command.move, to);
                if (further == to)
                    break;
                to = further;
            }
        }
        if (to != caret)
            remove(std::min(caret, to), std::max(caret, to));
        send(Sci::SCI_SCROLLCARET);
        send(Sci::SCI_CHOOSECARETX);
        break;
    }
    }
    return true;
}

void CaretMoves::documentChanged() {
    if (m_textView)
        m_textView->SendScintilla(Sci::SCI_SETDOCPOINTER, 0UL, send(Sci::SCI_GETDOCPOINTER));
}

long CaretMoves::alongText(int command, long caret) {
    const long document = send(Sci::SCI_GETDOCPOINTER);
    if (!m_textView) {
        m_textView = std::make_unique<QsciScintillaBase>();
        // It tells nothing of the changes the area makes.
        m_textView->SendScintilla(Sci::SCI_SETMODEVENTMASK, 0UL);
    }
    if (m_textView->SendScintilla(Sci::SCI_GETDOCPOINTER) != document)
        m_textView->SendScintilla(Sci::SCI_SETDOCPOINTER, 0UL, document);
    // An empty selection: the view claims no selection of its own.
    m_textView->SendScintilla(Sci::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(caret));
    m_textView->SendScintilla(static_cast<unsigned int>(command));
    return m_textView->SendScintilla(Sci::SCI_GETCURRENTPOS);
}

long CaretMoves::byRows(long caret, int direction, bool page) {
    const long x = caret == m_rowCaret ? m_rowX : send(Sci::SCI_POINTXFROMPOSITION, 0, caret);
    const long y = send(Sci::SCI_POINTYFROMPOSITION, 0, caret);
    const long rows = page ? std::max(1L, send(Sci::SCI_LINESONSCREEN) - 1) : 1;
    const long targetY = y + direction * rows * send(Sci::SCI_TEXTHEIGHT, 0);
    long moved = send(Sci::SCI_POSITIONFROMPOINT, x, targetY);
    if (page) {
        const long top = send(Sci::SCI_GETFIRSTVISIBLELINE);
        send(Sci::SCI_SETFIRSTVISIBLELINE, std::max(0L, top + direction * rows));
    } else if (direction < 0) {
        // A row up can land on the caret's own row where rows wrap: back
        // to the row above.
        while (moved > 0 && send(Sci::SCI_POINTYFROMPOSITION, 0, moved) == y)
            --moved;
    } else if (moved != send(Sci::SCI_GETLENGTH)) {
        // And a row down past the row below.
        while (moved > caret && send(Sci::SCI_POINTYFROMPOSITION, 0, moved) > targetY)
            --moved;
    }
    moved = outsideCharacter(moved, moved - caret);
    m_rowX = x;
    m_rowCaret = moved;
    return moved;
}

long CaretMoves::rowEnd(long caret, int direction) const {
    // The rows of the caret's line as Scintilla lays it out: a position at
    // the boundary of two rows is shown at the start of the second.
    const long line = send(Sci::SCI_LINEFROMPOSITION, caret);
    const long y = send(Sci::SCI_POINTYFROMPOSITION, 0, caret);
    const auto onRow = [&](long position) { return send(Sci::SCI_POINTYFROMPOSITION, 0, position) == y; };
    long at = caret;
    if (direction < 0) {
        const long start = send(Sci::SCI_POSITIONFROMLINE, line);
        while (at > start) {
            const long before = send(Sci::SCI_POSITIONBEFORE, at);
            if (!onRow(before))
                break;
            at = before;
        }
        return at;
    }
    // The end of the last row is the line's end; of another row, before
    // its last character, the blank a word wrap leaves there.
    const long end = send(Sci::SCI_GETLINEENDPOSITION, line);
    while (at < end) {
        const long after = send(Sci::SCI_POSITIONAFTER, at);
        if (after < end && !onRow(after))
            break;
        at = after;
    }
    return at;
}

long CaretMoves::outsideCharacter(long position, long moved) const {
    return moved > 0 ? send(Sci::SCI_POSITIONAFTER, position - 1) : send(Sci::SCI_POSITIONBEFORE, position + 1);
}

void CaretMoves::place(long anchor, long caret) {
    // Scrolls the caret into view as the rows are now, wrapping nothing.
    m_select(anchor, caret);
}

}  // namespace editor

#pragma once
// Selections made by dragging the mouse, done by the area rather than by
// Scintilla.
//
// Scintilla offers the selection to X11's primary selection at every step
// of a drag, and ten times a second while the button is held (its
// autoscroll ticker), copying the selection twice each time: with most of a
// 100 MiB text selected, 0.3 s a step, so the window hardly answered for as
// long as the button was down. Here Scintilla takes the press as ever and,
// where the press starts a plain drag, its release at once; the drag's
// steps then place the selection without offering it, scroll the view as
// Scintilla's do while the pointer is beyond it, and the drag's end offers
// the selection once, as Qt's own text widgets do.
//
// A press with Shift, which extends the selection to it, is Scintilla's as
// a click at its point (for double and triple clicks after it), and then
// the area's own: Scintilla would offer the extended selection as it takes
// the press. A double click (a word) and a triple click (a line) are
// Scintilla's, and a drag from them, by words or by lines, the area's, as
// Scintilla would make it. Presses that start anything else are left to
// Scintilla: with Ctrl (a rectangle), a press in a selection (dragging it
// away; HeldPress holds it where no drag may start), and a double or triple
// click whose selection could have come from something else as well (one
// that selects nothing, or what was selected).
//
// While the drag lasts, the area holds X11's primary selection with a text
// made only if another program asks for it: Scintilla shows a selection it
// has not offered in another colour.

#include <QElapsedTimer>
#include <QPoint>
#include <QPointF>
#include <QTimer>

#include <functional>
#include <optional>

class QMouseEvent;
class QsciScintilla;

namespace editor {

class MouseSelection {
public:
    // `select` makes the one selection from an anchor to a caret without
    // offering it; `claim` takes X11's primary selection for the selection
    // as it will be, without copying it; `offer` offers the selection there.
    using Select = std::function<void(long anchor, long caret)>;
    MouseSelection(QsciScintilla& area, Select select, std::function<void()> claim, Select offer);
    MouseSelection(const MouseSelection&) = delete;
    MouseSelection& operator=(const MouseSelection&) = delete;

    struct Span {
        long anchor = 0;
        long caret = 0;
        bool operator==(const Span&) const = default;
    };
    // A drag by words goes on from the word a double click selected; where
    // the pointer is back in it, the word's caret end is on the side of the
    // first click. A drag by lines goes on from the line under the triple
    // click's point.
    struct Words {
        long start = 0;
        long end = 0;
        long firstClick = 0;
        long secondClick = 0;
    };
    struct Lines {
        long anchor = 0;
    };
    // The one selection Scintilla has now.
    Span selection() const;

    // Before Scintilla takes a press: whether it extends the selection; the
    // area then gives Scintilla a plain click at its point instead.
    bool extends(const QMouseEvent& press) const;
    // After Scintilla took a press: whether it starts a drag taken here, by
    // characters; or by lines, a triple click having selected one (`before`
    // the selection the press found).
    bool takesDrag(const QMouseEvent& press) const;
    std::optional<Lines> linesSelected(const QMouseEvent& press, Span before) const;
    // After Scintilla took a double click: whether the word it selected
    // starts a drag taken here.
    std::optional<Words> wordsSelected(const QMouseEvent& doubleClick, Span before) const;
    // Scintilla has been handed the press's release: the drag starts here,
    // from `anchor`, the word or the line, the mouse held by the view until
    // it ends, as Scintilla holds it.
    void start(const QMouseEvent& press, long anchor);
    void start(const QMouseEvent& press, const Words& words);
    void start(const QMouseEvent& press, const Lines& lines);
    // A move or release during a drag taken here: handled, and true; false
    // for any other, which is Scintilla's.
    bool moved(const QMouseEvent& move);
    bool released(const QMouseEvent& release);
    // Any press: a drag still going on ends (its release went elsewhere),
    // and where Scintilla took the last press taken here to be is
    // forgotten, unless this press is taken too (the first click of a
    // double click, for the word it selects).
    void pressed();
    // A double click, which Scintilla has taken: a press soon after it near
    // it is a triple click, Scintilla's too.
    void doubleClicked(const QMouseEvent& press);
    // The view scrolled without the pointer moving (the wheel): a drag
    // selects to what is now under the pointer.
    void scrolled();
    // The drag ends where it is (the area lost the focus or was hidden, or
    // a move came without the button: its release went elsewhere).
    void end();
    bool dragging() const { return m_dragging; }
    // A press soon after a double click near it, which Scintilla takes as a
    // triple click.
    bool tripleClick(const QMouseEvent& press) const;

private:
    enum class Unit { Characters, Words, Lines };

    long send(unsigned int message, long w = 0, long l = 0) const;
    // What a drag by words or lines selects with the pointer at `position`,
    // as Scintilla's would.
    Span byWords(const Words& words, long position) const;
    Span byLines(const Lines& lines, long position) const;
    long lineStart(long line) const;
    // A position kept from the drag's start, within the text as edits during
    // the drag left it, and not inside a character.
    long inText(long position) const;
    void begin(const QMouseEvent& press, Unit unit);
    // The selection from the drag's anchor, which edits during a drag by
    // characters move as they move Scintilla's, to the point; and that as a
    // step of the drag, the view following a point beyond it by rows.
    void selectTo(QPoint point);
    void dragTo(QPoint point);

    QsciScintilla& m_area;
    Select m_select;
    std::function<void()> m_claim;
    Select m_offer;
    bool m_dragging = false;
    Unit m_unit = Unit::Characters;
    Words m_words;
    bool m_leftSecondClick = false;  // by words: the pointer has moved off it
    Lines m_lines;
    bool m_claimed = false;  // X11's primary selection taken during this drag
    QPoint m_point;          // where the pointer was last
    // While the pointer is beyond the view, the view scrolls on without a
    // move, as Scintilla's ticker has it.
    QTimer m_autoscroll;
    // Where Scintilla took the first click of a double click to be, where
    // that differs from the anchor the click left (a Shift+click).
    std::optional<long> m_scintillasClick;
    QElapsedTimer m_sinceDoubleClick;
    QPoint m_doubleClickAt;  // on the screen
    // Scintilla selected something with the double click: one it took as a
    // single click (the two clicks too far apart for it) makes the press
    // after it a double click to Scintilla, not a triple.
    bool m_doubleClickSelected = false;
};

// A press in the selection, from which Scintilla would drag the selection
// away, held from Scintilla where no drag may start: in a text of 4 GiB or
// more, a drag out of the area as a move has Scintilla remove the selection
// once it is dropped, at a place no notice tells. While the button is held,
// a move that would start Scintilla's drag refuses it instead (once); a
// release before one is the click Scintilla would have taken, at its point.
class HeldPress {
public:
    explicit HeldPress(QsciScintilla& area) : m_area(area) {}
    HeldPress(const HeldPress&) = delete;
    HeldPress& operator=(const HeldPress&) = delete;

    // Whether Scintilla would start a drag of the selection from a single
    // press (not a triple click): a left press without Shift on a selected
    // character.
    bool startsDrag(const QMouseEvent& press) const;
    void hold(const QMouseEvent& press);
    bool held() const { return m_at.has_value(); }
    // A move while the press is held: whether it is the first that would
    // start Scintilla's drag, which the caller refuses.
    bool refusesAt(const QMouseEvent& move);
    // The held press let go: whether it was a click (no drag refused).
    bool letGo();
    // Its release went elsewhere (the area lost the focus or was hidden).
    void forget() { m_at.reset(); }

private:
    long send(unsigned int message, long w = 0, long l = 0) const;

    QsciScintilla& m_area;
    std::optional<QPointF> m_at;  // where the held press was made
    bool m_refused = false;       // a move has refused the drag
};

}  // namespace editor

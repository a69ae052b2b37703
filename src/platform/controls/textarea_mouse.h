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
// the press. Presses that start anything else are left to Scintilla: with
// Ctrl (a rectangle), a double or triple click (by words or lines), and a
// press in a selection (dragging it away).
//
// While the drag lasts, the area holds X11's primary selection with a text
// made only if another program asks for it: Scintilla shows a selection it
// has not offered in another colour.

#include <QElapsedTimer>
#include <QPoint>
#include <QTimer>

#include <functional>

class QMouseEvent;
class QsciScintilla;

namespace platform {

class MouseSelection {
public:
    // `select` makes the one selection from an anchor to a caret without
    // offering it; `claim` takes X11's primary selection for the selection
    // as it will be, without copying it; `offer` offers the selection there.
    using Select = std::function<void(long anchor, long caret)>;
    MouseSelection(QsciScintilla& area, Select select, std::function<void()> claim, Select offer);
    MouseSelection(const MouseSelection&) = delete;
    MouseSelection& operator=(const MouseSelection&) = delete;

    // Before Scintilla takes a press: whether it extends the selection; the
    // area then gives Scintilla a plain click at its point instead.
    bool extends(const QMouseEvent& press) const;
    // After Scintilla took a press: whether it starts a drag taken here.
    bool takesDrag(const QMouseEvent& press) const;
    // Scintilla has been handed the press's release: the drag starts here,
    // from `anchor`, the mouse held by the view until it ends, as Scintilla
    // holds it.
    void start(const QMouseEvent& press, long anchor);
    // A move or release during a drag taken here: handled, and true; false
    // for any other, which is Scintilla's.
    bool moved(const QMouseEvent& move);
    bool released(const QMouseEvent& release);
    // A double click, which Scintilla takes: a press soon after it near it
    // is a triple click, Scintilla's too.
    void doubleClicked(const QMouseEvent& press);
    // The drag ends where it is (the area lost the focus or was hidden, or
    // a move came without the button: its release went elsewhere).
    void end();
    bool dragging() const { return m_dragging; }

private:
    long send(unsigned int message, long w = 0, long l = 0) const;
    bool tripleClick(const QMouseEvent& press) const;
    // The selection from its anchor, which edits during the drag move as
    // they move Scintilla's, to the point; and that as a step of the drag,
    // the view following a point beyond it by rows.
    void selectTo(QPoint point);
    void dragTo(QPoint point);

    QsciScintilla& m_area;
    Select m_select;
    std::function<void()> m_claim;
    Select m_offer;
    bool m_dragging = false;
    bool m_claimed = false;  // X11's primary selection taken during this drag
    QPoint m_point;          // where the pointer was last
    // While the pointer is beyond the view, the view scrolls on without a
    // move, as Scintilla's ticker has it.
    QTimer m_autoscroll;
    QElapsedTimer m_sinceDoubleClick;
    QPoint m_doubleClickAt;  // on the screen
};

}  // namespace platform

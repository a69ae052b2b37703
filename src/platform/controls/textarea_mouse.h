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
// A press with Shift, which extends the selection to it, is the area's own
// altogether: Scintilla offers the extended selection as it takes the
// press. Presses that start anything else are left to Scintilla: with Ctrl
// (a rectangle), a double or triple click (by words or lines), a press in
// a selection (dragging it away), and any press where there are several
// selections, a rectangle or a selection mode.

#include <QPoint>
#include <QTimer>

#include <functional>

class QMouseEvent;
class QsciScintilla;

namespace platform {

class MouseSelection {
public:
    // `select` makes the one selection from an anchor to a caret without
    // offering it; `offer` offers it to X11's primary selection.
    using Select = std::function<void(long anchor, long caret)>;
    MouseSelection(QsciScintilla& area, Select select, Select offer);
    MouseSelection(const MouseSelection&) = delete;
    MouseSelection& operator=(const MouseSelection&) = delete;

    // After Scintilla took a press: whether it starts a drag taken here, in
    // which case the area hands Scintilla the press's release before
    // anything else happens.
    bool takesDrag(const QMouseEvent& press) const;
    // Whether a press extends the selection, here and in place of
    // Scintilla's handling of it.
    bool extends(const QMouseEvent& press) const;
    // The drag starts here (once Scintilla has let go of a press it took),
    // the mouse held by the view until it ends, as Scintilla holds it; a
    // press that extends the selection first extends it to its point.
    void start(const QMouseEvent& press);
    // A move or release during a drag taken here: handled, and true; false
    // for any other, which is Scintilla's.
    bool moved(const QMouseEvent& move);
    bool released(const QMouseEvent& release);
    // The drag ends where it is (the area lost the focus or was hidden, or
    // a move came without the button: its release went elsewhere).
    void end();
    bool dragging() const { return m_anchor >= 0; }

private:
    long send(unsigned int message, long w = 0, long l = 0) const;
    // One selection, not a rectangle, and no selection mode set.
    bool oneStreamSelection() const;
    // The selection from the anchor to the point, the view following a
    // point beyond it by rows.
    void dragTo(QPoint point);

    QsciScintilla& m_area;
    Select m_select;
    Select m_offer;
    long m_anchor = -1;  // < 0: no drag taken here
    QPoint m_point;      // where the pointer was last
    // While the pointer is beyond the view, the view scrolls on without a
    // move, as Scintilla's ticker has it.
    QTimer m_autoscroll;
};

}  // namespace platform

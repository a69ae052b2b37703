#pragma once
// Control events that Qt widgets offer as virtual functions, not signals.

#include <functional>

class QMimeData;
class QString;
class QWidget;

namespace platform {

// Runs handler each time control takes the keyboard focus, for as long as
// the control lives.
void onFocusIn(QWidget* control, std::function<void()> handler);

// Lets the control take dropped files and text: handler runs with what was
// dropped and says whether it took it. The drag's source is told a drop
// taken as a copy, and one the handler did not take as refused, so that it
// never deletes what was dragged; a source that offers no copy is refused
// as its drag enters. Other drops are refused, and the control's own drag
// (its source the control or a widget inside it: moving its own text) is
// left to the control.
void onDrop(QWidget* control, std::function<bool(const QMimeData&)> handler);

// A control that takes drops by itself (a line edit, a page view) takes
// them as copies: a drag from elsewhere is shown to it as one that offers a
// copy only, so that its source is told a copy or a refusal, never a move,
// and never deletes what was dragged; a source that offers no copy is
// refused. Which of the two is the control's answer: a line edit takes text
// and refuses the rest; a page view tells its engine's, a copy wherever the
// engine takes the drop, even where no field of the page used it. The
// control's own drag (its source the control, a widget inside it, or the
// scroll area whose viewport the control is, as a text view's is) is left
// to it as it is: moving its own text moves it.
void takeDropsAsCopies(QWidget* control);

// The kinds of drop a control takes: dropped text (a drop's text flavour)
// where text is true, and the local files whose names file takes (judged
// by the name alone while the drag moves: nothing is opened for it).
struct DropKinds {
    bool text = false;
    std::function<bool(const QString& path)> file;
};

// As above for drops of these kinds only: a drop that carries something of
// them is taken whole (the handler gets all it carries); one that carries
// nothing of them is refused, and the pointer shows it.
void onDrop(QWidget* control, DropKinds kinds, std::function<bool(const QMimeData&)> handler);

}  // namespace platform

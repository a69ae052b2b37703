#pragma once
// Control events that Qt widgets offer as virtual functions, not signals.

#include <functional>

class QMimeData;
class QWidget;

namespace platform {

// Runs handler each time control takes the keyboard focus, for as long as
// the control lives.
void onFocusIn(QWidget* control, std::function<void()> handler);

// Lets the control take dropped files and text: handler runs with what was
// dropped. Other drops are refused, and a drag that starts in the control
// itself (moving its own text) is left to the control.
void onDrop(QWidget* control, std::function<void(const QMimeData&)> handler);

}  // namespace platform

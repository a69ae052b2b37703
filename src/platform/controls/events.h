#pragma once
// Control events that Qt widgets offer as virtual functions, not signals.

#include <functional>

class QWidget;

namespace platform {

// Runs handler each time control takes the keyboard focus, for as long as
// the control lives.
void onFocusIn(QWidget* control, std::function<void()> handler);

}  // namespace platform

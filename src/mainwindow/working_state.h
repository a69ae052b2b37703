#pragma once
// Switching the main window between editing and working. The working state
// has no flag of its own: it is the set of control values these procedures
// set. Editing: the main text area shown and enabled, the overlay, the busy
// wheel and the progress bar hidden, the seven action buttons enabled.
// Working: the text area hidden and disabled behind the "Now Working....."
// overlay, wheel and indeterminate bar shown, status line emptied, the seven
// action buttons disabled.

class Window1;

namespace Module1 {

// Enter the working state: of the date rewrite (which also puts the overlay
// picture back) and of Replace and Delete All Tags. Both first copy the main
// text to the clipboard when "(source) Backup to Clipboard" is on. A failure
// reaches the caller.
void mae_shori(Window1& w);
void mae_shori2(Window1& w);

// Leaves the working state after a date rewrite and clears the rewrite's
// task state (worker, task kind, count). Reports its own failure.
void ato_shori(Window1& w);

// The light working state of find all: no backup, no progress bar, status
// line and text area's enabled state left alone. hyo_edt_on acts only while
// the text area is hidden. A failure reaches the caller.
void hyo_edt_off(Window1& w);
void hyo_edt_on(Window1& w);

}  // namespace Module1

namespace window1 {

// The steps that take the main window back to editing, shared by ato_shori
// and the task runner: Stop ends disabled, the text area focused.
// resetTaskState runs between focusing the text area and enabling the
// buttons (the rewrite clears its worker, task kind and count there, the
// runner only the task kind).
void leaveWorkingState(Window1& w, void (*resetTaskState)());

}  // namespace window1

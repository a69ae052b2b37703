#pragma once
// The runner of Replace and Delete All Tags: each runs to its end inside
// the handler that starts it, its result made off the user-interface thread
// while the window answers.

class Window1;

namespace window1 {

// The two operations the runner runs, numbered as the task kind
// (Module1::rewritemode) numbers them.
enum class TextOperation { Replace = 3, DeleteAllTags = 4 };

}  // namespace window1

namespace Module1 {

// Runs the operation over the main text of w inside the working state and
// returns once it is done: its result is made on a thread of its own from
// the main text, lent to it, while the window answers and refuses the
// user's input (editor::TextArea::readAside). All or nothing: the main text
// is set once, from the finished result; where the operation fails it stays
// as it was and the operation's box is shown. Either way the status line
// then says the operation completed; only a failure of the runner's own
// steps (its box "Err. repedtTAG (modl1).") leaves it empty. Whatever
// happens, the window leaves the working state and Module1::rewritemode
// ends at 0.
void rep_editTAG(Window1& w, window1::TextOperation operation);

}  // namespace Module1

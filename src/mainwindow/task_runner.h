#pragma once
// The synchronous runner of Replace and Delete All Tags.

class Window1;

namespace window1 {

// The two operations the runner runs, numbered as the task kind
// (Module1::rewritemode) numbers them.
enum class TextOperation { Replace = 3, DeleteAllTags = 4 };

}  // namespace window1

namespace Module1 {

// Runs the operation over the main text of w inside the working state, on
// the user-interface thread. All or nothing: the main text is set once, from
// the finished result; on a failure it stays as it was, the operation's box
// is shown and the status line stays empty. Whatever happens, the window
// leaves the working state and Module1::rewritemode ends at 0.
void rep_editTAG(Window1& w, window1::TextOperation operation);

}  // namespace Module1

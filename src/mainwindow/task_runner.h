#pragma once
// The synchronous runner of Replace and Delete All Tags.

namespace Module1 {

// Runs the operation Module1::rewritemode names (3 Replace, 4 Delete All
// Tags) over the main text inside the working state, on the user-interface
// thread. All or nothing: the main text is set once, from the finished
// result; on a failure it stays as it was, the operation's box is shown and
// the status line stays empty. Whatever happens, the window leaves the
// working state and rewritemode ends at 0.
void rep_editTAG();

}  // namespace Module1

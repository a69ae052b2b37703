#pragma once
// The hidden test row's search over the main text.

#include <cstdint>

class Window1;

namespace Module1 {

// Find all in the main text of w: colours every occurrence of the test row's
// search text red and writes "find (N) items." to the status line, inside
// the light working state, which it always leaves. Reports its own failure.
void fndal(Window1& w);

// Find next from the 1-based byte position start: selects the occurrence and
// stores the position after it in Module1::tochuu, or on a miss leaves the
// caret where the search began and stores 0. Reports its own failure.
void fndbx(Window1& w, std::int64_t start);

}  // namespace Module1

#pragma once
// The hidden test row's search over the main text, and the byte-counted
// selection and colouring of the main text area it works with.

#include "text/find.h"

#include <QColor>

#include <cstdint>

class Window1;

namespace editor {
class TextArea;
}

namespace window1 {

// Selects length bytes from offset (length 0: the caret stands there).
void selectBytes(editor::TextArea& area, text::Occurrence range);
text::Occurrence selectedBytes(const editor::TextArea& area);

// Colours a byte range: black is the text's own colour, any other colour a
// mark laid over it.
void colourBytes(editor::TextArea& area, text::Occurrence range, const QColor& colour);
QColor colourAt(const editor::TextArea& area, std::int64_t byteOffset);

}  // namespace window1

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

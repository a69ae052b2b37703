#pragma once
// Positions of a text of 2 GiB and more where they pass through the int of
// an interface around Scintilla, whose own positions are 64-bit.
//
// QScintilla tells a modification's position and length as int, so that a
// value of 2^31 or more comes as its low 32 bits. The text's length bounds
// what it can have been: below 4 GiB it is found again whole; in a longer
// text it may not be, and the area then does not follow the edit as if it
// were (it shows its bytes again, and says so).
//
// A screen reader counts the text in int code units (Qt's
// QAccessibleTextInterface): it is offered the text's first INT_MAX units,
// and an offset beyond them is told as that end, never wrapped.

#include <QtGlobal>

#include <optional>

namespace editor {

// The one value from 0 to `limit` whose low 32 bits are those of `told`;
// nullopt where there is none, or more than one.
std::optional<qint64> toldWide(int told, qint64 limit);
// A code unit offset as a reader is told it.
int readerOffset(qint64 units);

}  // namespace editor

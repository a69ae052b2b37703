#pragma once
// Lines on which the pattern "(a+)+$" explodes: 22 "a" and a "b". Each try
// of it there stays within PCRE2's match limit, so only Replace's time
// limits end a Replace All over them.

#include <QByteArray>

namespace bench {

// As many such lines as `bytes` holds, one at least.
QByteArray explodingLines(qsizetype bytes);

// Where in a text a region of such lines goes.
enum class RegionAt { Start, Middle, End };
// The bytes of such a region: 1 MiB.
inline constexpr qsizetype kExplodingRegion = qsizetype{1} << 20;

// Puts a region of such lines at the text's start, middle or end, in place
// of its bytes from the line that starts there: kExplodingRegion of them at
// most, up to the text's end.
void putExplodingRegion(QByteArray& text, RegionAt where);

}  // namespace bench

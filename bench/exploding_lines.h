#pragma once
// Lines on which the pattern "(a+)+$" explodes: 22 "a" and a "b". Each try
// of it there stays within PCRE2's match limit, so only Replace's time
// limits end a Replace All over them.

#include <QByteArray>

namespace bench {

// As many such lines as `bytes` holds, one at least.
QByteArray explodingLines(qsizetype bytes);

// Puts such lines in place of the text's bytes from the line that starts
// at or after `at`: `bytes` of them at most, up to the text's end.
void putExplodingLines(QByteArray& text, qsizetype at, qsizetype bytes);

}  // namespace bench

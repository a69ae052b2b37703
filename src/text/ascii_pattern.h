#pragma once
// When a pattern may search a UTF-8 text byte by byte.
//
// PCRE2 reads a UTF-8 subject character by character, and its JIT then looks
// for where a match may start at a third of the speed wherever a letter of
// the pattern has a case partner of another length: without regard to case
// an "s" also matches U+017F (long s) and a "k" U+212A (Kelvin sign), each
// more than one byte. A pattern made only of ASCII (literals, \d, \s, \w and
// classes of them, groups, alternatives, repeats and anchors) matches ASCII
// bytes alone, and in UTF-8 every ASCII byte is a character of its own; so
// long as it cannot match an empty string, it finds the same matches read
// byte by byte, except that, without regard to case, it would miss those two
// characters.

#include <QByteArrayView>

namespace text {

// Whether every construct of `pattern` matches ASCII alone, and alike byte
// by byte and character by character. Whatever it is unsure of answers
// false; whether the pattern can match an empty string is not its question.
bool matchesAsciiAlone(QByteArrayView pattern);

// Whether `utf8` holds a character that an ASCII letter matches without
// regard to case: U+017F (long s) or U+212A (Kelvin sign).
bool holdsCaselessAsciiPartner(QByteArrayView utf8);

}  // namespace text

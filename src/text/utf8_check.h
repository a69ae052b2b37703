#pragma once
// Where a UTF-8 text stops being valid, read as PCRE2 reads UTF-8 (no
// overlong forms, surrogates or code points past U+10FFFF, nothing cut
// short): a search may tell PCRE2 to skip its own check of UTF-8 only over
// bytes found valid here, and must not otherwise.

#include <QByteArrayView>

namespace text {

// Whether all of `text` is valid UTF-8. A large text is checked in parts at
// once (base::runInParallel), each beginning where no character goes on.
bool isValidUtf8(QByteArrayView text);

// The first place in [from, end) of `text` where a character that is not
// valid begins, or `end`. Where `from` is in the middle of a character, the
// check begins at the next byte that begins one, as PCRE2's search does.
// What follows `end` is not read: a character it cuts short is not valid.
qsizetype firstInvalidUtf8(QByteArrayView text, qsizetype from, qsizetype end);

}  // namespace text

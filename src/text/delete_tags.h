#pragma once
// Delete All Tags: eleven fixed passes that turn bookmark HTML into plain
// text lines. Each pass is a replace-all over the whole text with the
// meaning of its regular expression (case-insensitive, "^" after CR, LF and
// CR LF), written as a direct linear scan:
//   1  \x9                              -> ""
//   2  \xA\xA|\xD\xD|<br>               -> TAB
//   3  \xA|\xD                          -> ""
//   4  <script.*?</script>              -> ""
//   5  </th>|</td>|</p>|</h[123456]>    -> TAB
//   6  <.*?>  ("." also matches CR, LF) -> ""
//   7  &#[0-9]+;|&apos;|&quot;|&copy;|&nbsp;|&lt;|&gt;|&amp;  -> ""
//   8  \x9                              -> CR
//   9  ^\x20\x20+?\xD^\x20\x20+?\xD     -> CR
//   10 \xD\xD+?                         -> CR
//   11 ^\x20\x20+                       -> two blanks

#include "text/edit_log.h"
#include "text/encodings.h"
#include "text/text_result.h"

#include <QByteArray>

#include <cstddef>

namespace text {

constexpr int kDeleteTagsPasses = 11;

// Pass 1..11 over the whole text, in place: no pass makes a text longer.
// A text the pass leaves unchanged stays shared; a changed one is detached
// once. With a log, every replacement is logged.
void deleteTagsPass(int pass, QByteArray& text, EditLog* log = nullptr);

// All eleven passes, in place; a large text in shares on several threads at
// once.
void deleteAllTags(QByteArray& text);

// All eleven passes with the text cut into at most `shares` shares, whatever
// its size: what deleteAllTags does with a large text.
void deleteAllTagsInShares(QByteArray& text, std::size_t shares);

}  // namespace text

namespace Module1 {

// All eleven passes over the text's characters in the encoding: the new
// text, or the error box "Err. mainwindow (delete_tags)." with the main text
// to be left as it was. On an ASCII-transparent encoding the passes work in
// place on `text`: hand over a text nobody else holds (std::move) and no
// copy is made; a shared one is copied once. Any other encoding is worked
// on as characters (text::CharacterText). A leading byte-order mark the row
// reads (text::leadingMarkLength) stays first, the passes working on the
// text after it.
text::TextResult deltg_cmd(QByteArray text,
                           const text::EncodingRow& encoding = text::encodingRow(text::kSystemDefaultRow));

}  // namespace Module1

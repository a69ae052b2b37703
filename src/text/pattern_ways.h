#pragma once
// How many ways a pattern's alternatives give a match to try, read from the
// pattern as PCRE2 writes it out.
//
// PCRE2 writes a group repeated a fixed number of times out as that many
// copies, and its JIT (10.42) counts against the match limit where a repeat
// iterates, but not where it tries the next alternative of such a copy. So
// a pattern of few bytes with alternatives in nested fixed repeats
// ("((a|b|c){2}){2}){2}" tries 3^8 ways) can run one JIT call for minutes
// past every limit, while PCRE2's interpreter counts each way. A search
// asks this first and leaves patterns of very many ways to the
// interpreter.

#include <QByteArrayView>

#include <cstdint>
#include <optional>

namespace text {

// The number of ways through `pattern`: each group the sum of its
// alternatives, each sequence the product of its items, a group repeated n
// times to the power n and one more copy where it may go on (PCRE2's JIT
// counts each copy it enters past the fixed ones). Saturates at
// UINT64_MAX. Nothing where the reading is unsure (extended mode, whose
// blanks and comments it does not follow, or a construct it does not
// know); the pattern is one PCRE2 compiled.
std::optional<std::uint64_t> waysThrough(QByteArrayView pattern);

}  // namespace text

#pragma once
// What a search must know of a pattern's alternatives before PCRE2's JIT
// (10.42) may run it, read from the pattern as PCRE2 writes it out.
//
// That JIT counts against the match limit where a repeat iterates, but not
// where it tries the next alternative of a group it wrote out as copies for
// a fixed repeat: a pattern of few bytes with alternatives in nested fixed
// repeats ("((a|b|c){2}){2}){2}" tries 3^8 ways) can run one call for
// minutes past every limit, while PCRE2's interpreter counts each way.
//
// And after a group whose alternatives end at different places, it may
// skip a repeat that follows: it remembers how far the repeat got from the
// longer way and takes the shorter one, which reaches it sooner, for done
// ("(?:ab|a)c*b" finds nothing in "ab"). It leaves that out for a pattern
// compiled without PCRE2's start-up optimisations, which are worth keeping
// where no repeat follows such a group.

#include <QByteArrayView>

#include <cstdint>
#include <optional>

namespace text {

struct PatternWays {
    // Each group the sum of its alternatives, each sequence the product of
    // its items, a group repeated n times to the power n and one more copy
    // where it may go on (PCRE2's JIT counts each copy it enters past the
    // fixed ones). Saturates at UINT64_MAX.
    std::uint64_t ways = 1;
    // Whether a repeat follows a group within the pattern (not the whole)
    // that holds more than one alternative, or repeats that group.
    bool repeatsAfterBranching = false;
};

// The ways through `pattern`; nothing where the reading is unsure
// (extended mode, whose blanks and comments it does not follow, or a
// construct it does not know). The pattern is one PCRE2 compiled.
std::optional<PatternWays> waysThrough(QByteArrayView pattern);

}  // namespace text

#pragma once
// What a search must know of a pattern before PCRE2's JIT (10.42) may run
// it, read from the pattern as PCRE2 writes it out.
//
// That JIT counts against the match limit where a repeat iterates, but not
// where it tries the next alternative of a group it wrote out as copies for
// a fixed repeat: a pattern of few bytes with alternatives in nested fixed
// repeats ("((a|b|c){2}){2}){2}" tries 3^8 ways) can run one call for
// minutes past every limit. The number of ways through a pattern's
// alternatives tells where that may happen.
//
// And two shapes it searches wrongly unless compiled without PCRE2's
// start-up optimisations, which are worth keeping elsewhere: after a group
// whose alternatives end at different places it may skip a repeat that
// follows, having remembered how far the repeat got from the longer way
// ("(?:ab|a)c*b" finds nothing in "ab"); and an atomic group that begins
// with a lazy repeat, at a pattern's start, misses matches that do not
// begin where its first try did ("(?>q+?)-" finds nothing in "qq-").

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
    // Whether the JIT needs the pattern compiled without start-up
    // optimisations: a repeat follows a group within the pattern (not the
    // whole) that holds more than one alternative, or repeats that group;
    // or it holds both a lazy repeat and an atomic group or a possessive
    // repeat.
    bool unsafeStartUp = false;
};

// The ways through `pattern`; nothing where the reading is unsure
// (extended mode, whose blanks and comments it does not follow, or a
// construct it does not know). The pattern is one PCRE2 compiled.
std::optional<PatternWays> waysThrough(QByteArrayView pattern);

}  // namespace text

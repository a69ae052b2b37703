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
// And shapes it searches wrongly unless compiled without PCRE2's start-up
// optimisations, which are worth keeping elsewhere: after a group whose
// alternatives end at different places it may skip a repeat that follows,
// having remembered how far the repeat got from the longer way
// ("(?:ab|a)c*b" finds nothing in "ab"); a lazy repeat before the end of an
// atomic group, or before a verb that cuts backtracking short, at a
// pattern's start, misses matches that do not begin where its first try
// did ("(?>q+?)-" finds nothing in "qq-"); and after an atomic group that
// holds alternatives it finds matches that are none ("(?>a+|)a" finds the
// second "a" of "aa"). Others it gets wrong however it is compiled (below).

#include <QByteArray>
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
    // an atomic group holds alternatives; or it holds both a lazy repeat
    // and an atomic group, a possessive repeat or a verb that cuts
    // backtracking short.
    bool unsafeStartUp = false;
    // Whether a capturing group is repeated possessively ("(x)*+"): the JIT
    // keeps what such a group captured on a way that failed ("(x)*+y|z"
    // matches "z" in "xz" with the group set to "x"), start-up
    // optimisations or not.
    bool possessiveGroupRepeat = false;
    // Whether it holds a verb that cuts backtracking short ((*PRUNE),
    // (*SKIP), (*THEN), (*COMMIT)), whose meaning the start-up
    // optimisations change.
    bool backtrackingVerb = false;
    // Whether it holds (*SKIP), after which the JIT lets a match start past
    // the offset limit ("|\N++(*SKIP)\r" in "aa" limited to the first place
    // finds the empty match at the end).
    bool skips = false;
    // Whether one step that PCRE2 counts against its match limit may read
    // on without end, or far: an unbounded repeat within an assertion or an
    // atomic group, or repeated possessively, reads all it can as one step
    // (so `^(a+)+(?=[^\n]*+Z)` read a line once for each of a million ways
    // within the limit), and so do \X and a backreference where a group
    // may match more characters than a few repeats read; a repeat that
    // may read more than a few times wherever it stands, "{0,65535}" and
    // "{30000}" as much as a line holds, which the JIT reads and gives back
    // uncounted. PCRE2's own
    // possessive reading of other repeats is left off (PCRE2_NO_AUTO_POSSESS)
    // so that every character they give back is counted.
    bool readsUncounted = false;
};

// The ways through `pattern`, compiled in UTF mode or not (`utf`);
// nothing where the reading is unsure (extended mode, whose blanks and
// comments it does not follow, a construct it does not know, or an item
// it reads otherwise than PCRE2 does: each item is held to where PCRE2's
// own reading of the pattern, its automatic callouts, says it starts and
// ends). The pattern is one PCRE2 compiled.
std::optional<PatternWays> waysThrough(QByteArrayView pattern, bool utf);

// `pattern` with `callout` (such as "(?C254)") before each item at which
// one counted step may read far, as readsUncounted tells: a repeat that
// does, \X, a call, and a backreference where a group may match more than
// a few characters; and, unless `branchCallout` is empty, that at the
// start of the first alternative of a group of several (a condition's
// too), where each entry into it begins: PCRE2's JIT may try the ways of
// a pattern uncounted, and between two entries it tries each alternative
// of the groups entered at most once. Each is
// inserted where PCRE2 itself puts an automatic callout, before an item
// and its quantifier (within a quotation, as "\E", the callout, "\Q"), so
// that the pattern matches as it did, its groups numbered and named as they
// were. Nothing where the reading is unsure.
std::optional<QByteArray> withCalloutsBeforeFarReads(QByteArrayView pattern, bool utf, QByteArrayView callout,
                                                     QByteArrayView branchCallout = {});

}  // namespace text

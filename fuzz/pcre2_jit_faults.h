#pragma once
// Patterns on which PCRE2 10.42's JIT is known to differ from itself.
//
// Searching unanchored, its JIT misses some matches of a lazy repeat within
// a possessive one ("(?:q+?){1}+[M-]" in "qqqq-" finds nothing, where its
// interpreter and its anchored search find "q-"). Replace's start filter
// runs the pattern anchored at each place it finds, so it finds those
// matches and the search everywhere does not; a target comparing the two
// leaves such patterns out: any pattern with both a lazy and a possessive
// repeat.

#include <QString>

inline bool mixesLazyAndPossessiveRepeats(const QString& pattern) {
    const auto holdsAny = [&](std::initializer_list<const char*> marks) {
        for (const char* mark : marks)
            if (pattern.contains(QLatin1String(mark)))
                return true;
        return false;
    };
    return holdsAny({"??", "*?", "+?", "}?"}) && holdsAny({"?+", "*+", "++", "}+"});
}

#pragma once
// What every Replace a fuzz target runs must hold.

#include "fuzz_input.h"

#include "text/replace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

// Replace gives a new text or the error box, within the time limit.
inline text::TextResult checkedReplace(const QByteArray& subject, int row, const QString& pattern,
                                       const QString& replacement, text::RegexOptions options) {
    const auto start = std::chrono::steady_clock::now();
    text::TextResult result = Module1::rep_cmd({subject, row}, pattern, replacement, options);
    FUZZ_CHECK(std::chrono::steady_clock::now() - start < text::kSearchTimeLimit + std::chrono::seconds(2));
    FUZZ_CHECK(result || result.error == QStringLiteral("Err. repcmd (mod1)."));
    return result;
}

// A Replace that gave `result` gives the same searched everywhere: an empty
// lookahead at the pattern's end keeps its meaning and keeps it from being
// read byte by byte or narrowed by the start filter.
inline void checkSameEverywhere(const text::TextResult& result, const QByteArray& subject, int row,
                                const QString& pattern, const QString& replacement, text::RegexOptions options) {
    if (!result)
        return;
    const text::TextResult everywhere =
        Module1::rep_cmd({subject, row}, pattern + QStringLiteral("(?=)"), replacement, options);
    FUZZ_CHECK(!everywhere || *everywhere.bytes == *result.bytes);
}

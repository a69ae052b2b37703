#pragma once
// What every Replace a fuzz target runs must hold.

#include "fuzz_input.h"

#include "text/encodings.h"
#include "text/replace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

// Replace gives a new text or the error box, within the time limit; over
// UTF-8, handed on in pieces as it is made, it gives the same, in the size
// it told first.
inline text::TextResult checkedReplace(const QByteArray& subject, int row, const QString& pattern,
                                       const QString& replacement, text::RegexOptions options) {
    const auto start = std::chrono::steady_clock::now();
    text::TextResult result = Module1::rep_cmd({subject, row}, pattern, replacement, options);
    // The text searched, as UTF-8, holds at most three bytes for each of its own.
    FUZZ_CHECK(std::chrono::steady_clock::now() - start <
               text::searchTimeLimit(3 * subject.size()) + std::chrono::seconds(2));
    FUZZ_CHECK(result || result.error == QStringLiteral("Err. repcmd (mod1)."));
    if (text::isUtf8Row(row)) {
        qint64 told = -1;
        QByteArray handedOn;
        const auto handed = Module1::PiecewiseReplace(pattern, replacement, options)
                                .handOn(
                                    subject, [&](qint64 size) { told = size; },
                                    [&](QByteArrayView piece) {
                                        handedOn.append(piece);
                                        return true;
                                    });
        // The time limit may end one search and not the other.
        using End = Module1::PiecewiseReplace::HandedOn::End;
        FUZZ_CHECK(handed.end != End::Stopped);
        if (result && handed.end == End::Whole)
            FUZZ_CHECK(handedOn == *result.bytes && told == handedOn.size());
    }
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

// Replace: any options, row, pattern, replacement and text either give a
// new text or the error box, within the time limit, and never crash. A
// pattern of ASCII alone, which may search byte by byte, gives what the same
// pattern read character by character gives (an empty lookahead at its end
// keeps its meaning and makes it search that way).

#include "fuzz_input.h"

#include "text/ascii_pattern.h"
#include "text/encodings.h"
#include "text/replace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::uint8_t flags = in.byte();
    const int row = 1 + in.byte() % text::kEncodingRows;
    const QString pattern = QString::fromUtf8(in.text());
    const QString replacement = QString::fromUtf8(in.text());
    const QByteArray subject = in.rest();
    const text::RegexOptions options{
        .replaceAllMatches = bool(flags & 1), .caseSensitive = bool(flags & 2), .dotMatchAll = bool(flags & 4)};
    const auto start = std::chrono::steady_clock::now();
    const text::TextResult result = Module1::rep_cmd({subject, row}, pattern, replacement, options);
    const auto took = std::chrono::steady_clock::now() - start;
    FUZZ_CHECK(result || result.error == QStringLiteral("Err. repcmd (mod1)."));
    FUZZ_CHECK(took < text::kSearchTimeLimit + std::chrono::seconds(2));
    if (result && text::matchesAsciiAlone(pattern.toUtf8())) {
        const text::TextResult read =
            Module1::rep_cmd({subject, row}, pattern + QStringLiteral("(?=)"), replacement, options);
        FUZZ_CHECK(!read || *read.bytes == *result.bytes);
    }
    return 0;
}

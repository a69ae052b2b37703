// Replace: any options, row, pattern, replacement and text either give a
// new text or the error box, within the time limit, and never crash. A
// pattern of ASCII alone, which may search byte by byte, gives what the same
// pattern read character by character gives (an empty lookahead at its end
// keeps its meaning and makes it search that way).

#include "fuzz_input.h"
#include "replace_checks.h"

#include "text/ascii_pattern.h"
#include "text/encodings.h"


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::uint8_t flags = in.byte();
    const int row = 1 + in.byte() % text::kEncodingRows;
    const QString pattern = QString::fromUtf8(in.text());
    const QString replacement = QString::fromUtf8(in.text());
    const QByteArray subject = in.rest();
    const text::RegexOptions options{
        .replaceAllMatches = bool(flags & 1), .caseSensitive = bool(flags & 2), .dotMatchAll = bool(flags & 4)};
    const text::TextResult result = checkedReplace(subject, row, pattern, replacement, options);
    if (text::matchesAsciiAlone(pattern.toUtf8()))
        checkSameEverywhere(result, subject, row, pattern, replacement, options);
    return 0;
}

// Delete All Tags: each of the eleven passes, written as a linear scan, does
// what its regular expression does through PCRE2, and the passes over the
// text cut into shares give what they give over the whole text.

#include "fuzz_input.h"

#include "text/delete_tags.h"
#include "text/regex.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct Pass {
    const char* pattern;
    const char* replacement;
    bool dotMatchAll = false;
};

// clang-format off
const Pass kPasses[text::kDeleteTagsPasses] = {
    {"\\x9", ""},
    {"\\xA\\xA|\\xD\\xD|<br>", "\t"},
    {"\\xA|\\xD", ""},
    {"<script.*?</script>", ""},
    {"</th>|</td>|</p>|</h[123456]>", "\t"},
    {"<.*?>", "", true},
    {"&#[0-9]+;|&apos;|&quot;|&copy;|&nbsp;|&lt;|&gt;|&amp;", ""},
    {"\\x9", "\r"},
    {"^\\x20\\x20+?\\xD^\\x20\\x20+?\\xD", "\r"},
    {"\\xD\\xD+?", "\r"},
    {"^\\x20\\x20+", "  "},
};
// clang-format on

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray text = input;
    for (int pass = 1; pass <= text::kDeleteTagsPasses; ++pass) {
        const Pass& p = kPasses[pass - 1];
        const text::Regex regex(p.pattern, {.replaceAllMatches = true, .dotMatchAll = p.dotMatchAll});
        const QByteArray expected = regex.replace(text, p.replacement);
        text::deleteTagsPass(pass, text);
        if (text != expected) {
            std::fprintf(stderr, "pass %d differs\n", pass);
            std::abort();
        }
    }
    // 1 to 16 shares, told by the first byte: the cuts fall at other places
    // for each count.
    QByteArray shared = input;
    text::deleteAllTagsInShares(shared, size ? 1 + data[0] % 16 : 1);
    if (shared != text) {
        std::fprintf(stderr, "shares differ\n");
        std::abort();
    }
    return 0;
}

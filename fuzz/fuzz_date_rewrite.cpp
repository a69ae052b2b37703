// The date rewrite against a simple reference: every ADD_DATE or
// LAST_MODIFIED value of a double quote, digits and a double quote, the name
// in any letter case, gets ten new digits in range; all else stays. The
// rewrite in parts, of a size the input chooses, joins to the same text with
// the same draws, and the count alone is the same.

#include "fuzz_input.h"

#include "text/date_rewrite.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

bool sameLetters(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'a' && a[i] <= 'z' ? char(a[i] - 32) : a[i];
        if (x != b[i])
            return false;
    }
    return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::uint8_t choice = in.byte();
    const text::DateField field = choice % 2 ? text::DateField::AddDate : text::DateField::LastModified;
    const QByteArrayView name = field == text::DateField::AddDate ? "ADD_DATE=" : "LAST_MODIFIED=";
    const qsizetype partSize = qsizetype(in.byte()) + 1;
    const QByteArray original = in.rest();
    std::mt19937_64 generator(choice);
    const auto rewritten = text::rewriteDates(original, field, {}, generator);
    FUZZ_CHECK(rewritten.has_value());
    const QByteArray& result = rewritten->text;

    std::mt19937_64 partGenerator(choice);
    QByteArray joined;
    const auto partCount = text::rewriteDatesInParts(
        original, field, {}, partGenerator,
        [&](QByteArrayView part) {
            FUZZ_CHECK(!part.isEmpty());
            joined += part;
            return true;
        },
        partSize);
    FUZZ_CHECK(partCount == rewritten->count);
    FUZZ_CHECK(joined == result);
    FUZZ_CHECK(text::countDates(original, field, {}, partSize) == rewritten->count);

    // Walk the original and the result side by side.
    qsizetype at = 0, out = 0;
    std::int64_t count = 0;
    while (at < original.size()) {
        const QByteArrayView rest = QByteArrayView(original).sliced(at);
        qsizetype close = name.size() + 1;
        while (close < rest.size() && isDigit(rest[close]))
            ++close;
        if (rest.size() > name.size() && sameLetters(rest.first(name.size()), name) && rest[name.size()] == '"' &&
            close > name.size() + 1 && close < rest.size() && rest[close] == '"') {
            const qsizetype copied = name.size() + 1;
            FUZZ_CHECK(result.mid(out, copied) == rest.first(copied));
            std::int64_t value = 0;
            const char* digits = result.constData() + out + copied;
            FUZZ_CHECK(out + copied + 11 <= result.size() && result[out + copied + 10] == '"');
            FUZZ_CHECK(std::from_chars(digits, digits + 10, value).ptr == digits + 10);
            FUZZ_CHECK(value >= text::kNewDateLowest && value <= text::kNewDateHighest);
            at += close + 1;
            out += copied + 11;
            ++count;
        } else {
            FUZZ_CHECK(out < result.size() && result[out] == original[at]);
            ++at;
            ++out;
        }
    }
    FUZZ_CHECK(out == result.size());
    FUZZ_CHECK(rewritten->count == count);
    return 0;
}

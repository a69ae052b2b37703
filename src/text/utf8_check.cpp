#include "text/utf8_check.h"

#include "base/parallel.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <atomic>
#include <memory>
#include <new>
#include <vector>

namespace text {
namespace {

bool continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// PCRE2 checks a subject's UTF-8 before it matches anything: an empty
// pattern read as UTF-8 asks it for that check alone, by its own rules.
const pcre2_code* checker() {
    static const std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code = [] {
        int error = 0;
        PCRE2_SIZE offset = 0;
        std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> compiled(
            pcre2_compile(reinterpret_cast<PCRE2_SPTR>(""), 0, PCRE2_UTF, &error, &offset, nullptr), pcre2_code_free);
        if (!compiled)
            throw std::bad_alloc();
        return compiled;
    }();
    return code.get();
}

// The calling thread's match data for the check, kept for its life.
pcre2_match_data* threadsMatchData() {
    thread_local const std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
        pcre2_match_data_create(1, nullptr), pcre2_match_data_free);
    if (!data)
        throw std::bad_alloc();
    return data.get();
}

// Below this a text is checked on the calling thread alone.
constexpr qsizetype kPartsFrom = qsizetype{1} << 20;

}  // namespace

qsizetype firstInvalidUtf8(QByteArrayView text, qsizetype from, qsizetype end) {
    while (from < end && continues(text[from]))
        ++from;
    if (from >= end)
        return end;
    pcre2_match_data* const data = threadsMatchData();
    const int rc = pcre2_match(checker(), reinterpret_cast<PCRE2_SPTR>(text.data()), PCRE2_SIZE(end), PCRE2_SIZE(from),
                               0, data, nullptr);
    if (rc <= PCRE2_ERROR_UTF8_ERR1 && rc >= PCRE2_ERROR_UTF8_ERR21)
        return qsizetype(pcre2_get_startchar(data));
    return end;
}

bool isValidUtf8(QByteArrayView text) {
    const qsizetype size = text.size();
    const std::size_t shares = size < kPartsFrom ? 1 : base::parallelShares();
    // A part begins at a byte that continues no character, so that a valid
    // text is valid in each of its parts and the parts of an invalid one are
    // not all valid. Four continuing bytes in a row are invalid anyway.
    std::vector<qsizetype> starts{0};
    for (std::size_t k = 1; k < shares; ++k) {
        qsizetype at = size / qsizetype(shares) * qsizetype(k);
        for (int steps = 0; at < size && continues(text[at]) && steps < 4; ++steps)
            ++at;
        if (at > starts.back() && at < size)
            starts.push_back(at);
    }
    starts.push_back(size);
    std::atomic<bool> valid = true;
    base::runInParallel(starts.size() - 1, [&](std::size_t k) {
        const QByteArrayView part = text.sliced(starts[k], starts[k + 1] - starts[k]);
        if (!part.isEmpty() && (continues(part[0]) || firstInvalidUtf8(part, 0, part.size()) < part.size()))
            valid = false;
    });
    return valid;
}

}  // namespace text

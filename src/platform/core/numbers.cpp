#include "platform/core/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace platform {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// For a number out of the double range: where its first significant digit
// stands relative to the decimal point (1 for "5", 0 for "0.5", -2 for
// "0.005"), plus its exponent. Positive means it overflowed, else it
// underflowed.
long long decimalMagnitude(const char* p, const char* end) {
    long long integralDigits = 0;
    long long fractionZeros = 0;
    for (; p != end && isDigit(*p); ++p) {
        if (*p != '0' || integralDigits > 0)
            ++integralDigits;
    }
    if (p != end && *p == '.') {
        for (++p; p != end && *p == '0'; ++p)
            ++fractionZeros;
        while (p != end && isDigit(*p))
            ++p;
    }
    long long exponent = 0;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p != end && *p == '-';
        if (p != end && (*p == '-' || *p == '+'))
            ++p;
        // Any exponent beyond this is beyond every range; bounding it keeps
        // the sum below from overflowing.
        constexpr long long kBeyondAnyRange = std::numeric_limits<long long>::max() / 4;
        if (std::from_chars(p, end, exponent).ec != std::errc{} || exponent > kBeyondAnyRange)
            exponent = kBeyondAnyRange;
        if (negative)
            exponent = -exponent;
    }
    return (integralDigits > 0 ? integralDigits : -fractionZeros) + exponent;
}
}  // namespace

double Val(QByteArrayView text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && (*p == ' ' || *p == '\t'))
        ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    // from_chars would also take "inf" and "nan"; only digits start a number.
    const bool startsNumber = p != end && (isDigit(*p) || (*p == '.' && p + 1 != end && isDigit(p[1])));
    if (!startsNumber)
        return 0.0;
    double value = 0.0;
    const auto [stop, error] = std::from_chars(p, end, value, std::chars_format::general);
    if (error == std::errc::result_out_of_range)
        value = decimalMagnitude(p, stop) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -value : value;
}

std::int64_t truncateToInteger(double value) {
    using Limits = std::numeric_limits<std::int64_t>;
    if (std::isnan(value))
        return 0;
    // 2^63 is exact in a double; every double below it converts safely.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (value >= kTwoTo63)
        return Limits::max();
    if (value <= -kTwoTo63)
        return Limits::min();
    return static_cast<std::int64_t>(std::trunc(value));
}

std::optional<std::int64_t> truncateInRange(double value) {
    // 2^63 is exact in a double; every finite double of smaller magnitude
    // truncates into the range.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (!(std::fabs(value) < kTwoTo63))  // NaN fails every comparison
        return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(value));
}

}  // namespace platform

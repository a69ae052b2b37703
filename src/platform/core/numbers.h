#pragma once
// Text to number as the preferences file needs it.

#include <QByteArrayView>

#include <cstdint>
#include <optional>

namespace platform {

// The decimal number at the start of the text (after leading blanks: an
// optional sign, digits, an optional fraction and exponent) as a
// floating-point value; 0 when the text does not start with one. A number
// beyond the double range gives an infinity of its sign.
double Val(QByteArrayView text);

// The value truncated toward zero, saturated to the signed 64-bit range;
// NaN gives 0.
std::int64_t truncateToInteger(double value);

// The value truncated toward zero when that fits the signed 64-bit range;
// nothing for NaN, an infinity or a value of magnitude 2^63 or more.
std::optional<std::int64_t> truncateInRange(double value);

}  // namespace platform

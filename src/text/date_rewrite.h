#pragma once
// The date rewrite's scan: every ADD_DATE or LAST_MODIFIED value of a text
// gets a new random Unix time.

#include "text/edit_log.h"
#include "text/encodings.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <stop_token>

namespace text {

// The two kinds, numbered as Module1::rewritemode numbers them.
enum class DateField { LastModified = 1, AddDate = 2 };

// Every new value lies in this range (2005-12-18 to 2019-07-27, UTC), so it
// always has ten digits.
constexpr std::int64_t kNewDateLowest = 1134939677;
constexpr std::int64_t kNewDateHighest = 1564271071;

struct DateRewrite {
    QByteArray text;
    std::int64_t count = 0;  // values replaced
};

// The attribute name of the kind ("ADD_DATE=", "LAST_MODIFIED="), found in
// any letter case, rewrites its value when a double quote, one or more ASCII
// digits and a double quote follow the "=": the digits become ten new ones.
// Anything else is left as it is and not counted. The stop request is
// checked once per name found; the scan then ends without a result.
// Ten-digit values are rewritten in place: hand over a text nobody else
// holds (std::move) and typically no copy is made. With a log, every value
// replaced is logged.
std::optional<DateRewrite> rewriteDates(QByteArray text, DateField field, std::stop_token stop,
                                        std::mt19937_64& generator, EditLog* log = nullptr);

// The same over the text's characters in an encoding: the bytes as they are
// in an ASCII-transparent one, its characters in any other
// (text::CharacterText).
std::optional<DateRewrite> rewriteDates(QByteArray text, const EncodingRow& encoding, DateField field,
                                        std::stop_token stop, std::mt19937_64& generator);

// The same over a text read in place, handed on in parts as it is
// rewritten: each part ends after a line feed (no value spans one), or at
// the text's end, and holds about `partSize` bytes unless a line is
// longer. The values drawn, and so the parts joined, are those rewriteDates
// gives the whole text. `take` returning false ends the scan, as a stop
// request does: nullopt. Returns the number of values replaced.
using DatePartTaker = std::function<bool(QByteArrayView part)>;
std::optional<std::int64_t> rewriteDatesInParts(QByteArrayView text, DateField field, std::stop_token stop,
                                                std::mt19937_64& generator, const DatePartTaker& take,
                                                qsizetype partSize = qsizetype(1) << 20);

// The number of values rewriteDates replaces in the text, read in place in
// parts as rewriteDatesInParts reads it, each part a look at Stop; nullopt
// when stopped.
std::optional<std::int64_t> countDates(QByteArrayView text, DateField field, std::stop_token stop,
                                       qsizetype partSize = qsizetype(1) << 20);

// The program's one generator of new values, seeded once from
// std::random_device. Only one rewrite runs at a time.
std::mt19937_64& dateGenerator();

// The message box text for a failed rewrite of that kind.
QString dateRewriteError(DateField field);

}  // namespace text

#include "text/date_rewrite.h"

#include "text/character_text.h"
#include "text/result_buffer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace text {
namespace {

struct FieldRow {
    DateField field;
    QByteArrayView name;  // lower case, up to and with the "="
    const char* error;
};

constexpr std::array<FieldRow, 2> kFields{{
    {DateField::LastModified, "last_modified=", "Err. (rejTRD_LAST_PB)."},
    {DateField::AddDate, "add_date=", "Err. (rejTRD_ADD_PB)."},
}};

const FieldRow& fieldRow(DateField field) { return field == DateField::AddDate ? kFields[1] : kFields[0]; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The first name that starts at or after `from`; -1 when none.
qsizetype findName(QByteArrayView text, qsizetype from, QByteArrayView name) {
    const qsizetype stem = name.size() - 1;  // the bytes before the "="
    for (qsizetype eq = from + stem; eq < text.size(); ++eq) {
        const void* hit = std::memchr(text.data() + eq, '=', size_t(text.size() - eq));
        if (!hit)
            return -1;
        eq = static_cast<const char*>(hit) - text.data();
        const qsizetype start = eq - stem;
        if (start < from)
            continue;
        bool same = true;
        for (qsizetype i = 0; i < stem && same; ++i) {
            const char c = text[start + i];
            same = (c >= 'A' && c <= 'Z' ? char(c + 32) : c) == name[i];
        }
        if (same)
            return start;
    }
    return -1;
}

// Visits the digits (from, to) of every value of the kind the rewrite
// replaces, in order; the number visited, or nullopt once a stop request is
// seen (checked once per name found).
template <typename Visit>
std::optional<std::int64_t> forEachValue(QByteArrayView in, DateField field, const std::stop_token& stop,
                                         Visit&& visit) {
    const QByteArrayView name = fieldRow(field).name;
    std::int64_t count = 0;
    for (qsizetype at = findName(in, 0, name); at >= 0;) {
        if (stop.stop_requested())
            return std::nullopt;
        const qsizetype open = at + name.size();  // the opening quote's place
        qsizetype close = open + 1;
        while (close < in.size() && isDigit(in[close]))
            ++close;
        qsizetype next = open;
        if (open < in.size() && in[open] == '"' && close > open + 1 && close < in.size() && in[close] == '"') {
            visit(open + 1, close);
            ++count;
            next = close + 1;
        }
        at = findName(in, next, name);
    }
    return count;
}

// Where a part of about `partSize` bytes from `at` ends: after its last line
// feed, or when it has none after the next one, or at the text's end. No
// value spans a line feed, so parts are scanned alone.
qsizetype partEnd(QByteArrayView text, qsizetype at, qsizetype partSize) {
    partSize = std::max<qsizetype>(partSize, 1);
    if (text.size() - at <= partSize)
        return text.size();
    const QByteArrayView ahead = text.sliced(at, partSize);
    if (const auto* lf = static_cast<const char*>(memrchr(ahead.data(), '\n', size_t(ahead.size()))))
        return at + (lf - ahead.data()) + 1;
    const qsizetype next = text.indexOf('\n', at + partSize);
    return next < 0 ? text.size() : next + 1;
}

// Calls `each` with the parts of about `partSize` bytes the text is read in
// (see partEnd), in order, each a look at Stop; false once Stop is seen or
// `each` returns false.
template <typename Each>
bool forEachPart(QByteArrayView text, qsizetype partSize, const std::stop_token& stop, Each&& each) {
    for (qsizetype at = 0; at < text.size();) {
        if (stop.stop_requested())
            return false;
        const qsizetype end = partEnd(text, at, partSize);
        if (!each(text.sliced(at, end - at)))
            return false;
        at = end;
    }
    return true;
}

}  // namespace

std::optional<DateRewrite> rewriteDates(QByteArray text, DateField field, std::stop_token stop,
                                        std::mt19937_64& generator, EditLog* log) {
    std::uniform_int_distribution<std::int64_t> draw(kNewDateLowest, kNewDateHighest);
    // Values of ten digits are overwritten in place. From the first value of
    // another length on, the text is rebuilt in `out` instead.
    ResultBuffer out;
    bool rebuilding = false;
    qsizetype copied = 0;         // while rebuilding: text bytes up to here are in out
    const QByteArray& in = text;  // reads never detach
    const auto count = forEachValue(in, field, stop, [&](qsizetype from, qsizetype to) {
        char digits[24];
        const char* end = std::to_chars(std::begin(digits), std::end(digits), draw(generator)).ptr;
        const qsizetype length = end - digits;
        if (log)
            log->replace(from, to, {digits, length});
        if (!rebuilding && to - from == length) {
            std::memcpy(text.data() + from, digits, size_t(length));
        } else {
            if (!rebuilding) {
                out.reserve(in.size() + 64);
                rebuilding = true;
            }
            out.append({in.constData() + copied, from - copied});
            out.append({digits, length});
            copied = to;
        }
    });
    if (!count)
        return std::nullopt;
    if (!rebuilding)
        return DateRewrite{std::move(text), *count};
    out.append({in.constData() + copied, in.size() - copied});
    return DateRewrite{std::move(out).take(), *count};
}

std::optional<std::int64_t> rewriteDatesInParts(QByteArrayView text, DateField field, std::stop_token stop,
                                                std::mt19937_64& generator, const DatePartTaker& take,
                                                qsizetype partSize) {
    std::int64_t count = 0;
    QByteArray room;  // one room, rewritten in place part after part
    const bool done = forEachPart(text, partSize, stop, [&](QByteArrayView part) {
        room.resize(part.size());
        std::memcpy(room.data(), part.data(), size_t(part.size()));
        auto rewritten = rewriteDates(std::move(room), field, stop, generator);
        if (!rewritten || !take(rewritten->text))
            return false;
        count += rewritten->count;
        room = std::move(rewritten->text);
        return true;
    });
    return done ? std::optional(count) : std::nullopt;
}

std::optional<std::int64_t> countDates(QByteArrayView text, DateField field, std::stop_token stop, qsizetype partSize) {
    std::int64_t count = 0;
    const bool done = forEachPart(text, partSize, stop, [&](QByteArrayView part) {
        const auto counted = forEachValue(part, field, stop, [](qsizetype, qsizetype) {});
        count += counted.value_or(0);
        return counted.has_value();
    });
    return done ? std::optional(count) : std::nullopt;
}

std::optional<DateRewrite> rewriteDates(QByteArray text, const EncodingRow& encoding, DateField field,
                                        std::stop_token stop, std::mt19937_64& generator) {
    if (isAsciiTransparent(encoding))
        return rewriteDates(std::move(text), field, stop, generator);
    CharacterText characters(std::move(text), encoding);
    std::optional<std::int64_t> count;
    characters.edit([&](QByteArray utf8, EditLog& log) {
        auto rewritten = rewriteDates(std::move(utf8), field, stop, generator, &log);
        if (!rewritten) {
            log.clear();  // stopped: nothing is kept
            return QByteArray();
        }
        count = rewritten->count;
        return std::move(rewritten->text);
    });
    if (!count)
        return std::nullopt;
    return DateRewrite{std::move(characters).takeBytes(), *count};
}

std::mt19937_64& dateGenerator() {
    static std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    return generator;
}

QString dateRewriteError(DateField field) { return QString::fromLatin1(fieldRow(field).error); }

}  // namespace text

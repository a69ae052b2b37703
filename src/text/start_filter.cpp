#include "text/start_filter.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace text {
namespace {

// How far into a match the pattern is read, how many ways through it are
// followed apart, and the most bytes a place kept may allow.
constexpr std::size_t kDepth = 16;
constexpr std::size_t kWays = 32;
constexpr std::size_t kMostBytes = 8;

using ByteSet = std::bitset<256>;

// One way through the pattern: the bytes each place of a match may hold.
// An open way goes on with bytes nobody worked out (after a repeat, or
// past the depth); a closed one ends where its places end.
struct Way {
    std::vector<ByteSet> places;
    bool open = false;
};
using Ways = std::vector<Way>;

// Ways that outnumber kWays become one: each place allows what any of them
// allows there, up to the shortest, and the rest is open.
void bound(Ways& ways) {
    if (ways.size() <= kWays)
        return;
    std::size_t shortest = kDepth;
    bool sameLength = true;
    bool anyOpen = false;
    for (const Way& way : ways) {
        shortest = std::min(shortest, way.places.size());
        sameLength = sameLength && way.places.size() == ways.front().places.size();
        anyOpen = anyOpen || way.open;
    }
    Way merged{std::vector<ByteSet>(shortest), anyOpen || !sameLength};
    for (const Way& way : ways)
        for (std::size_t i = 0; i < shortest; ++i)
            merged.places[i] |= way.places[i];
    ways = {std::move(merged)};
}

// Every way of `first` followed by every way of `then`.
Ways followedBy(const Ways& first, const Ways& then) {
    Ways joined;
    for (const Way& way : first) {
        if (way.open || way.places.size() >= kDepth) {
            joined.push_back(way);
            continue;
        }
        for (const Way& next : then) {
            Way both = way;
            both.places.insert(both.places.end(), next.places.begin(), next.places.end());
            both.open = next.open;
            if (both.places.size() >= kDepth) {
                both.places.resize(kDepth);
                both.open = true;
            }
            joined.push_back(std::move(both));
        }
    }
    bound(joined);
    return joined;
}

bool isLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the pattern as PCRE2 does for the grammar matchesAsciiAlone
// accepts; `failed` where it meets something it does not know for sure.
class Reader {
public:
    Reader(QByteArrayView pattern, bool caseSensitive) : m_pattern(pattern), m_caseless(!caseSensitive) {}

    std::optional<Ways> read() {
        Ways ways = alternatives();
        if (m_failed || m_at != m_pattern.size())
            return std::nullopt;
        return ways;
    }

private:
    bool atEnd() const { return m_at >= m_pattern.size(); }
    char peek() const { return m_pattern[m_at]; }

    Ways alternatives() {
        Ways all = sequence();
        while (!m_failed && !atEnd() && peek() == '|') {
            ++m_at;
            Ways more = sequence();
            all.insert(all.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
            bound(all);
        }
        return all;
    }

    Ways sequence() {
        Ways ways{Way{}};
        while (!m_failed && !atEnd() && peek() != '|' && peek() != ')') {
            std::optional<Ways> item = atom();
            if (!item)
                continue;  // an assertion: nothing consumed
            ways = followedBy(ways, repeated(*item));
        }
        return ways;
    }

    // One item, or nothing for an assertion that consumes nothing.
    std::optional<Ways> atom() {
        const char c = m_pattern[m_at++];
        switch (c) {
        case '^':
        case '$':
            return std::nullopt;
        case '(': {
            if (m_pattern.sliced(m_at).startsWith("?:"))
                m_at += 2;
            Ways inner = alternatives();
            if (atEnd() || peek() != ')')
                return fail();
            ++m_at;
            return inner;
        }
        case '[':
            return one(classBytes());
        case '\\': {
            if (atEnd())
                return fail();
            const char escaped = m_pattern[m_at++];
            if (QByteArrayView("bBAzZ").contains(escaped))
                return std::nullopt;
            return one(escapeBytes(escaped));
        }
        case '*':
        case '+':
        case '?':
        case '{':
            return fail();  // a repeat of nothing, or a brace that is not one
        default:
            return one(literal(c));
        }
    }

    // The item repeated as the quantifier after it says, if any.
    Ways repeated(const Ways& item) {
        std::size_t least = 1, most = 1;
        if (!atEnd()) {
            switch (peek()) {
            case '?':
                least = 0, most = 1, ++m_at;
                break;
            case '*':
                least = 0, most = npos, ++m_at;
                break;
            case '+':
                least = 1, most = npos, ++m_at;
                break;
            case '{':
                if (!braces(least, most))
                    return fail();
                break;
            default:
                return item;
            }
            if (!atEnd() && (peek() == '?' || peek() == '+'))
                ++m_at;  // lazy or possessive: the same bytes
        }
        Ways ways{Way{}};
        for (std::size_t k = 0; k < std::min(least, kDepth); ++k)
            ways = followedBy(ways, item);
        if (least == 0 && most == 1) {
            ways.insert(ways.end(), item.begin(), item.end());
            bound(ways);
        } else if (most != least || least > kDepth) {
            for (Way& way : ways)
                way.open = true;
        }
        return ways;
    }

    // "{n}", "{n,}" or "{n,m}". PCRE2 reads any other brace as itself, and
    // later versions read more forms as repeats: the pattern is not read.
    bool braces(std::size_t& least, std::size_t& most) {
        qsizetype at = m_at + 1;
        const auto number = [&](std::size_t& value) {
            const qsizetype from = at;
            value = 0;
            while (at < m_pattern.size() && isDigit(m_pattern[at]) && at - from < 6)
                value = value * 10 + std::size_t(m_pattern[at++] - '0');
            return at > from && (at >= m_pattern.size() || !isDigit(m_pattern[at]));
        };
        if (!number(least))
            return false;
        most = least;
        if (at < m_pattern.size() && m_pattern[at] == ',') {
            ++at;
            most = npos;
            if (at < m_pattern.size() && isDigit(m_pattern[at]) && !number(most))
                return false;
        }
        if (at >= m_pattern.size() || m_pattern[at] != '}' || most < least)
            return false;
        m_at = at + 1;
        return true;
    }

    ByteSet literal(char c) const {
        ByteSet bytes;
        add(bytes, static_cast<unsigned char>(c));
        return bytes;
    }

    void add(ByteSet& bytes, unsigned char c) const {
        bytes.set(c);
        if (m_caseless && isLetter(c))
            bytes.set(c ^ 0x20);
    }

    // \d, \s, \w, or a character quoted; anything else fails.
    ByteSet escapeBytes(char escaped) {
        ByteSet bytes;
        switch (escaped) {
        case 'd':
            for (unsigned char c = '0'; c <= '9'; ++c)
                bytes.set(c);
            return bytes;
        case 's':
            for (unsigned char c : {'\t', '\n', '\v', '\f', '\r', ' '})
                bytes.set(c);
            return bytes;
        case 'w':
            for (unsigned c = 0; c < 128; ++c)
                if (isLetter(static_cast<unsigned char>(c)) || isDigit(char(c)) || c == '_')
                    bytes.set(c);
            return bytes;
        default:
            if (isLetter(static_cast<unsigned char>(escaped)) || isDigit(escaped)) {
                m_failed = true;
                return bytes;
            }
            return literal(escaped);
        }
    }

    // A class's members up to its "]": characters, ranges, \d, \s, \w and
    // quoted characters. A range with an escape of a kind at either end
    // allows any byte.
    ByteSet classBytes() {
        ByteSet bytes;
        bool anyByte = false;
        const auto member = [&](ByteSet& into, bool& isType) -> std::optional<unsigned char> {
            const char c = m_pattern[m_at++];
            isType = false;
            if (c != '\\')
                return static_cast<unsigned char>(c);
            if (atEnd())
                return std::nullopt;
            const char escaped = m_pattern[m_at++];
            const ByteSet quoted = escapeBytes(escaped);
            if (QByteArrayView("dsw").contains(escaped)) {
                into |= quoted;
                isType = true;
                return std::nullopt;
            }
            return static_cast<unsigned char>(escaped);
        };
        while (!atEnd() && peek() != ']') {
            bool fromType = false;
            const std::optional<unsigned char> from = member(bytes, fromType);
            if (m_failed || (!from && !fromType))
                return fail(), bytes;
            const bool range = m_at + 1 < m_pattern.size() && peek() == '-' && m_pattern[m_at + 1] != ']';
            if (!range) {
                if (from)
                    add(bytes, *from);
                continue;
            }
            ++m_at;
            bool toType = false;
            ByteSet ignored;
            const std::optional<unsigned char> to = member(ignored, toType);
            if (m_failed)
                return fail(), bytes;
            if (!from || !to)
                anyByte = true;
            else
                for (unsigned c = *from; c <= *to; ++c)
                    add(bytes, static_cast<unsigned char>(c));
        }
        if (atEnd())
            fail();
        else
            ++m_at;
        return anyByte ? ByteSet().set() : bytes;
    }

    static Ways one(const ByteSet& bytes) { return {Way{{bytes}, false}}; }

    Ways fail() {
        m_failed = true;
        return {};
    }

    static constexpr std::size_t npos = std::size_t(-1);
    QByteArrayView m_pattern;
    bool m_caseless;
    qsizetype m_at = 0;
    bool m_failed = false;
};

}  // namespace

std::optional<StartFilter> StartFilter::of(QByteArrayView pattern, bool caseSensitive) {
    const std::optional<Ways> ways = Reader(pattern, caseSensitive).read();
    if (!ways || ways->empty())
        return std::nullopt;
    // A place narrows only where every way reaches it.
    std::size_t depth = kDepth;
    for (const Way& way : *ways)
        depth = std::min(depth, way.places.size());
    std::vector<Place> candidates;
    for (std::size_t i = 0; i < depth; ++i) {
        ByteSet bytes;
        for (const Way& way : *ways)
            bytes |= way.places[i];
        if (bytes.none() || bytes.count() > kMostBytes)
            continue;
        Place place{i, {}};
        for (unsigned c = 0; c < 256; ++c)
            if (bytes.test(c))
                place.bytes.push_back(static_cast<unsigned char>(c));
        candidates.push_back(std::move(place));
    }
    if (candidates.empty())
        return std::nullopt;
    // The fewest bytes first; among as few, the furthest in, where the
    // places of a common start ("<A", "ADD") are less alike.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Place& a, const Place& b) {
        return a.bytes.size() != b.bytes.size() ? a.bytes.size() < b.bytes.size() : a.offset > b.offset;
    });
    candidates.resize(std::min(candidates.size(), StartFilter::kMostPlaces));
    StartFilter filter;
    filter.m_places = std::move(candidates);
    for (std::size_t k = 0; k < filter.m_places.size(); ++k) {
        const Place& place = filter.m_places[k];
        filter.m_reach = std::max(filter.m_reach, place.offset + 1);
        Nibbles& nibbles = filter.m_nibbles[k];
        for (std::size_t i = 0; i < place.bytes.size(); ++i) {
            const auto bit = static_cast<unsigned char>(1u << i);
            for (std::size_t half : {0, 16}) {
                nibbles.low[half + (place.bytes[i] & 0x0F)] |= bit;
                nibbles.high[half + (place.bytes[i] >> 4)] |= bit;
            }
        }
    }
    return filter;
}

bool StartFilter::holdsAt(const unsigned char* at) const {
    return std::all_of(m_places.begin(), m_places.end(), [at](const Place& place) {
        return std::find(place.bytes.begin(), place.bytes.end(), at[place.offset]) != place.bytes.end();
    });
}

#if defined(__x86_64__) || defined(__i386__)
namespace {

// The first place from `at` on where each of the N places holds one of its
// bytes, 32 places at a time while a whole block lies before `end`; where
// none does, npos, with `at` at the first place not looked at. Reads up to
// end - 1 + the furthest offset.
template <std::size_t N>
__attribute__((target("avx2"))) std::size_t firstInBlocks(const unsigned char* data, std::size_t& at, std::size_t end,
                                                          const std::size_t* offsets,
                                                          const StartFilter::Nibbles* nibbles) {
    const __m256i lowBits = _mm256_set1_epi8(0x0F);
    const __m256i zero = _mm256_setzero_si256();
    __m256i low[N], high[N];
    for (std::size_t k = 0; k < N; ++k) {
        low[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(nibbles[k].low.data()));
        high[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(nibbles[k].high.data()));
    }
    for (; at + 32 <= end; at += 32) {
        __m256i missing = zero;  // 0xFF where some place holds none of its bytes
        for (std::size_t k = 0; k < N; ++k) {
            const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + offsets[k]));
            const __m256i byLow = _mm256_shuffle_epi8(low[k], _mm256_and_si256(block, lowBits));
            const __m256i byHigh = _mm256_shuffle_epi8(high[k], _mm256_and_si256(_mm256_srli_epi16(block, 4), lowBits));
            missing = _mm256_or_si256(missing, _mm256_cmpeq_epi8(_mm256_and_si256(byLow, byHigh), zero));
        }
        if (const auto held = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(missing)))
            return at + std::size_t(std::countr_zero(held));
    }
    return StartFilter::npos;
}

}  // namespace

bool StartFilter::vectorised() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#else
bool StartFilter::vectorised() { return false; }
#endif

std::size_t StartFilter::next(const unsigned char* data, std::size_t length, std::size_t from, std::size_t last) const {
    // A match needs a byte at each place kept.
    if (length < m_reach || from > length - m_reach || from > last)
        return npos;
    const std::size_t end = std::min(last, length - m_reach) + 1;  // after the last place that may start one
    std::size_t at = from;
#if defined(__x86_64__) || defined(__i386__)
    if (vectorised()) {
        std::size_t offsets[kMostPlaces] = {};
        for (std::size_t k = 0; k < m_places.size(); ++k)
            offsets[k] = m_places[k].offset;
        std::size_t found = npos;
        switch (m_places.size()) {
        case 1:
            found = firstInBlocks<1>(data, at, end, offsets, m_nibbles.data());
            break;
        case 2:
            found = firstInBlocks<2>(data, at, end, offsets, m_nibbles.data());
            break;
        default:
            found = firstInBlocks<3>(data, at, end, offsets, m_nibbles.data());
            break;
        }
        if (found != npos)
            return found;
    }
#endif
    for (; at < end; ++at)
        if (holdsAt(data + at))
            return at;
    return npos;
}

}  // namespace text

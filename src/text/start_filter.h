#pragma once
// Where a match of a pattern may start, looked for 32 bytes at a time.
//
// PCRE2's JIT looks for the start of a match with vector instructions only
// where one or two bytes may stand at some place of every match. Without
// regard to case, an alternation such as "(ADD_DATE|LAST_MODIFIED)" allows
// three or four at each of its places, and the JIT then reads the text one
// byte at a time, stopping at every "a" and "l": most of a Replace's time
// in a bookmark export. This filter reads a pattern of the ASCII grammar
// text/ascii_pattern.h accepts, works out which bytes may stand at each of
// the first sixteen places of any match, and keeps up to three places that
// allow at most eight bytes each; a place in the text is a candidate only
// where each of those holds one of its bytes. It tests 32 places of the
// text at once with AVX2, and the search uses it only on a machine that
// has AVX2 (vectorised()); the bytes left after the last whole block of 32
// are tested one at a time. Whatever it is unsure of allows any byte, so
// no match starts where it finds no candidate.

#include <QByteArrayView>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace text {

class StartFilter {
public:
    static constexpr std::size_t npos = std::size_t(-1);

    // The filter of a pattern that matchesAsciiAlone accepts, read byte by
    // byte (as PCRE2 reads it without UTF); none where no place of its
    // matches allows few enough bytes to be worth it.
    static std::optional<StartFilter> of(QByteArrayView pattern, bool caseSensitive);

    // The first place from `from` to `last` (both included) where a match
    // may start in the `length` bytes at `data`, or npos.
    std::size_t next(const unsigned char* data, std::size_t length, std::size_t from, std::size_t last) const;

    // Whether next() reads 32 bytes at a time on this machine (AVX2); one
    // at a time it is slower than PCRE2's own search.
    static bool vectorised();

    // The places looked at, each as its distance from a match's start and
    // the bytes allowed there.
    struct Place {
        std::size_t offset = 0;
        std::vector<unsigned char> bytes;
    };
    const std::vector<Place>& places() const { return m_places; }

    static constexpr std::size_t kMostPlaces = 3;

    // A place's bytes as two tables of 16 (twice, for each half of a
    // vector), indexed by a byte's low and its high four bits: each byte of
    // the place has a bit of its own, set in the entries of both its
    // halves, so a byte is one of them where its two entries share a bit.
    struct Nibbles {
        alignas(32) std::array<unsigned char, 32> low{};
        alignas(32) std::array<unsigned char, 32> high{};
    };

private:
    bool holdsAt(const unsigned char* at) const;

    std::vector<Place> m_places;  // the fewest bytes first
    std::array<Nibbles, kMostPlaces> m_nibbles{};
    std::size_t m_reach = 0;  // the bytes a match needs at least: the furthest place's offset + 1
};

}  // namespace text

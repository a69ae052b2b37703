// Display breaks: where placeBreaks puts them in any bytes, that adding and
// leaving them out gives the text back, and the edits of a text shown with
// breaks (editor::MappedText) against a simple model.

#include "fuzz_input.h"

#include "editor/core/mapped_text.h"
#include "text/display_breaks.h"
#include "text/encodings.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// The first input byte picks one of two checks. One has placeBreaks cut a displayed text under a
// rule taken from the input, tests each place against the line around it, then puts the breaks in
// and takes them out again. The other plays the same inserts and removals on an editor::MappedText
// and on a plain list of characters, and rebuilds source, map and breaks from the list after each
// step, so a difference stops at the step that caused it.
constexpr int kUtf8Row = 78;
constexpr int kLatin1Row = 23;

// Whether offset i lies inside a well-formed UTF-8 sequence, where no break
// may go.
bool insideSequence(QByteArrayView s, std::int64_t i) {
    // A sequence has at most four bytes, so one that holds offset i starts no more than three
    // bytes before it. With E2 82 AC at 0, offset 2 is inside (0 + 3 > 2), while offset 3 is not.
    for (std::int64_t j = std::max<std::int64_t>(0, i - 3); j < i; ++j) {
        const auto lead = static_cast<unsigned char>(s[j]);
        const int length = lead >= 0xF0 && lead <= 0xF4   ? 4
                           : lead >= 0xE0 && lead <= 0xEF ? 3
                           : lead >= 0xC2 && lead <= 0xDF ? 2
                                                          : 1;
        // Passes over a lead whose sequence has ended by i, which takes in every length of 1, and
        // one that the text's end cuts off.
        if (j + length <= i || j + length > s.size())
            continue;
        bool wellFormed = true;
        for (int k = 1; k < length; ++k)
            wellFormed = wellFormed && (static_cast<unsigned char>(s[j + k]) & 0xC0) == 0x80;
        if (wellFormed)
            return true;
    }
    return false;
}

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

void checkPlacement(FuzzInput& in) {
    text::BreakRule rule;
    rule.target = 1 + in.byte() % 64;
    // Each bound adds to the one before, so target <= hard <= limit holds whatever the input, with
    // target at least 1.
    rule.hard = rule.target + in.byte() % 64;
    rule.limit = rule.hard + in.byte() % 128;
    const int row = in.byte() % 2 ? kUtf8Row : kLatin1Row;
    const text::DisplayText shown = text::toDisplay(in.text(), row);
    const QByteArrayView s(shown.utf8);
    const std::vector<std::int64_t> at = text::placeBreaks(s, rule);

    std::int64_t previous = 0;
    for (const std::int64_t b : at) {
        // previous starts at 0, so this refuses a break at the text's start as well as a repeated
        // or unordered one, and it keeps s[b - 1] and s[b] in range for the next check.
        FUZZ_CHECK(b > previous && b < s.size());
        FUZZ_CHECK(!isLineEnd(s[b - 1]) && !isLineEnd(s[b]));
        FUZZ_CHECK(!insideSequence(s, b));
        // Only a line longer than the limit is broken.
        std::int64_t start = b, end = b;
        while (start > 0 && !isLineEnd(s[start - 1]))
            --start;
        while (end < s.size() && !isLineEnd(s[end]))
            ++end;
        FUZZ_CHECK(end - start > rule.limit);
        previous = b;
    }

    const text::BrokenText broken = text::withBreaks(shown, at);
    FUZZ_CHECK(broken.breaks.size() == at.size());
    FUZZ_CHECK(broken.map.shownLength() == s.size() + std::int64_t(at.size()));
    FUZZ_CHECK(broken.map.sourceLength() == shown.map.sourceLength());
    // These offsets count in the text with its breaks in: places 5 and 9 become 5 and 10, as the
    // first break moves the second by one.
    for (const std::int64_t b : broken.breaks) {
        FUZZ_CHECK(broken.utf8.at(qsizetype(b)) == '\n');
        FUZZ_CHECK(broken.map.sourceAt(b) == broken.map.sourceAt(b + 1));
    }
    const text::DisplayBreaks breaks(broken.breaks);
    FUZZ_CHECK(text::withoutBreaks(broken.utf8, 0, breaks) == shown.utf8);
}

// The model: a list of shown characters, each with the bytes it stands for;
// a display break stands for none.
struct Character {
    int shown;
    QByteArray source;
    bool isBreak;
};
using Model = std::vector<Character>;

editor::MappedPiece pieceOf(const Model& model, std::size_t from, std::size_t to) {
    editor::MappedPiece piece;
    std::int64_t shown = 0;
    for (std::size_t k = from; k < to; ++k) {
        const Character& c = model[k];
        piece.map.append(c.shown, int(c.source.size()));
        piece.source += c.source;
        // Noted before shown grows, so the offset is where the break itself stands, counted from
        // the piece's start.
        if (c.isBreak)
            piece.breaks.push_back(shown);
        shown += c.shown;
    }
    return piece;
}

std::int64_t shownBefore(const Model& model, std::size_t i) {
    std::int64_t shown = 0;
    for (std::size_t k = 0; k < i; ++k)
        shown += model[k].shown;
    return shown;
}

Character character(FuzzInput& in) {
    // A byte of 9 gives two shown bytes for the source "jj"; 1 gives two shown bytes for no
    // source, which is still not a break. A used-up input reads as 0, a break.
    const std::uint8_t b = in.byte();
    if (b % 7 == 0)
        return {1, {}, true};
    return {1 + b % 4, QByteArray((b >> 2) % 5, char('a' + b % 26)), false};
}

bool samePiece(const editor::MappedPiece& a, const editor::MappedPiece& b) {
    return a.source == b.source && a.map == b.map && a.breaks == b.breaks;
}

void checkEdits(FuzzInput& in) {
    Model model;
    for (int n = in.byte() % 64; n > 0; --n)
        model.push_back(character(in));
    const editor::MappedPiece all = pieceOf(model, 0, model.size());
    editor::MappedText mapped(all.source, all.map, text::DisplayBreaks(all.breaks));
    for (int step = 0; step < 32 && !in.empty(); ++step) {
        const std::uint8_t op = in.byte();
        const std::size_t at = model.empty() ? 0 : in.byte() % (model.size() + 1);
        const std::int64_t shownAt = shownBefore(model, at);
        if (op % 2 == 0) {
            Model inserted;
            for (int n = 1 + op / 2 % 8; n > 0; --n)
                inserted.push_back(character(in));
            const std::int64_t sourceAt = pieceOf(model, 0, at).source.size();
            FUZZ_CHECK(mapped.insert(shownAt, pieceOf(inserted, 0, inserted.size())) == sourceAt);
            model.insert(model.begin() + qsizetype(at), inserted.begin(), inserted.end());
        } else {
            // 0 to 7 characters, cut to what is left after at; a count of 0 must hand back an
            // empty piece.
            const std::size_t count = std::min<std::size_t>(model.size() - at, op / 2 % 8);
            const std::int64_t shownEnd = shownBefore(model, at + count);
            // pieceOf counts from at, so the removed piece must give its breaks from its own
            // start, not from the text's.
            FUZZ_CHECK(samePiece(mapped.remove(shownAt, shownEnd - shownAt), pieceOf(model, at, at + count)));
            model.erase(model.begin() + qsizetype(at), model.begin() + qsizetype(at + count));
        }
        const editor::MappedPiece expected = pieceOf(model, 0, model.size());
        FUZZ_CHECK(mapped.source() == expected.source);
        FUZZ_CHECK(mapped.map() == expected.map);
        FUZZ_CHECK(mapped.breaks().offsets() == expected.breaks);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    if (in.byte() % 2)
        checkPlacement(in);
    else
        checkEdits(in);
    return 0;
}

// The display map's edits against a simple model: a list of characters,
// each with its shown and source widths.

#include "fuzz_input.h"

#include "text/display_map.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Starts a DisplayMap from up to 63 characters and plays up to 32 inserts and removals on it and
// on a plain list. What each edit returns is compared with sums over the list, taken before the
// list changes; then the edited map must equal one built anew by appending the list's characters.
struct Character {
    int shown;
    int source;
};
using Model = std::vector<Character>;

text::DisplayMap mapOf(const Model& model) {
    text::DisplayMap map;
    for (const Character& c : model)
        map.append(c.shown, c.source);
    return map;
}

// Shown and source offsets before character i.
std::pair<std::int64_t, std::int64_t> offsetsBefore(const Model& model, std::size_t i) {
    std::int64_t shown = 0, source = 0;
    for (std::size_t k = 0; k < i; ++k) {
        shown += model[k].shown;
        source += model[k].source;
    }
    return {shown, source};
}

Character character(FuzzInput& in) {
    const std::uint8_t b = in.byte();
    return {1 + b % 4, (b >> 2) % 5};  // as UTF-8 shows characters; a source width may be 0
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    Model model;
    for (int n = in.byte() % 64; n > 0; --n)
        model.push_back(character(in));
    text::DisplayMap map = mapOf(model);
    for (int step = 0; step < 32 && !in.empty(); ++step) {
        const std::uint8_t op = in.byte();
        // at may equal the model's size, which puts an insert at the end and leaves a removal
        // nothing to take.
        const std::size_t at = model.empty() ? 0 : in.byte() % (model.size() + 1);
        const auto [shownAt, sourceAt] = offsetsBefore(model, at);
        if (op % 2 == 0) {
            Model piece;
            for (int n = 1 + op / 2 % 8; n > 0; --n)
                piece.push_back(character(in));
            FUZZ_CHECK(map.insert(shownAt, mapOf(piece)) == sourceAt);
            model.insert(model.begin() + qsizetype(at), piece.begin(), piece.end());
        } else {
            const std::size_t count = std::min<std::size_t>(model.size() - at, op / 2 % 8);
            const auto [shownEnd, sourceEnd] = offsetsBefore(model, at + count);
            // The result is the source range that went, as start and length. With widths {2,1},
            // {3,0}, {1,4}, taking out the last two is remove(2, 4) and gives (1, 4).
            const auto removed = map.remove(shownAt, shownEnd - shownAt);
            FUZZ_CHECK(removed.first == sourceAt && removed.second == sourceEnd - sourceAt);
            model.erase(model.begin() + qsizetype(at), model.begin() + qsizetype(at + count));
        }
        FUZZ_CHECK(map == mapOf(model));
        // Every boundary maps to the other side.
        std::int64_t shown = 0, source = 0;
        for (const Character& c : model) {
            // With those same widths the starts 0, 2 and 5 map to 0, 1 and 1, as the middle
            // character has no source bytes.
            FUZZ_CHECK(map.sourceAt(shown) == source);
            shown += c.shown;
            source += c.source;
        }
        // The end is a boundary too, and the only one looked at when the model is empty.
        FUZZ_CHECK(map.sourceAt(shown) == source);
    }
    return 0;
}

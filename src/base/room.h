#pragma once
// Whether a block can be had before a change that cannot be backed out of
// begins.

#include <cstddef>

namespace base {

// Whether a block of this size can be had now: one is taken and given back
// at once, its pages never written. For a library that leaves its state
// broken when a block it has begun to make room for cannot be had
// (Scintilla's document, whose room grows in its bookkeeping before the
// block is taken): asked first, the change can be refused whole.
bool roomFor(std::size_t size) noexcept;

}  // namespace base

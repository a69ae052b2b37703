#include "base/room.h"

#include <cstdlib>

namespace base {

bool roomFor(std::size_t size) noexcept {
    void* block = std::malloc(size ? size : 1);
    // Kept from the compiler, which may take a block nobody writes as
    // always had and leave both calls out.
    asm volatile("" : : "r"(block) : "memory");
    std::free(block);
    return block != nullptr;
}

}  // namespace base

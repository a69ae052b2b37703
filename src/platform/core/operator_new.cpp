// The program's operator new and delete: malloc and free, as libstdc++'s
// own, but for large blocks taken within a platform::WholeBlocks (see
// whole_blocks.h). libstdc++'s other forms (arrays, nothrow) call these.
// Left out of the sanitizer builds, whose allocator checks each delete
// against its new.

#include "platform/core/sanitized.h"
#include "platform/core/whole_blocks.h"

#include <cstdlib>
#include <new>

#if !VELORIN_SANITIZED

void* operator new(std::size_t size) {
    for (;;) {
        if (void* block = platform::takeBlock(size))
            return block;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void operator delete(void* block) noexcept { std::free(block); }

void operator delete(void* block, std::size_t) noexcept { std::free(block); }

#endif

#include "base/huge_pages.h"

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#endif

namespace base {

#ifdef __linux__
void adviseHugePages(const void* data, std::size_t bytes) {
    // A block smaller than one huge page (2 MiB on x86-64) cannot use one.
    constexpr std::size_t kHugePagesFrom = 2 * 1024 * 1024;
    if (bytes < kHugePagesFrom)
        return;
    static const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    // A block this large is normally a mapping of its own that starts less
    // than a page before the data and ends within a page after the room:
    // advise all of it, since advising a part would split the mapping, and
    // realloc could then no longer grow it by remapping. The advice stays
    // with the mapping as realloc grows it.
    const std::uintptr_t start = at & ~(page - 1);
    const std::uintptr_t end = (at + bytes + page - 1) & ~(page - 1);
    madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}
#else
void adviseHugePages(const void*, std::size_t) {}
#endif

}  // namespace base

#include "text/result_buffer.h"

#include <algorithm>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#endif

namespace text {
namespace {

#ifdef __linux__
// A block smaller than one huge page (2 MiB on x86-64) cannot use one.
constexpr qsizetype kHugePagesFrom = 2 * 1024 * 1024;

// Asks for huge pages on the room of `bytes` before most of it is first
// touched. Only advice: where transparent huge pages are off ("never" in
// /sys/kernel/mm/transparent_hugepage/enabled) or unknown it does nothing.
void adviseHugePages(const QByteArray& bytes) {
    if (bytes.capacity() < kHugePagesFrom)
        return;
    static const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto data = reinterpret_cast<std::uintptr_t>(bytes.constData());
    // A block this large is normally a mapping of its own that starts less
    // than a page before the data and ends within a page after the room:
    // advise all of it, since advising a part would split the mapping, and
    // realloc could then no longer grow it by remapping.
    const std::uintptr_t start = data & ~(page - 1);
    const std::uintptr_t end = (data + std::uintptr_t(bytes.capacity()) + page - 1) & ~(page - 1);
    madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}
#else
void adviseHugePages(const QByteArray&) {}
#endif

}  // namespace

void ResultBuffer::reserve(qsizetype bytes) {
    m_bytes.reserve(bytes);
    adviseHugePages(m_bytes);
}

void ResultBuffer::grow(qsizetype more) {
    reserve(std::max(m_bytes.size() + more, m_bytes.capacity() + m_bytes.capacity() / 2));
}

}  // namespace text

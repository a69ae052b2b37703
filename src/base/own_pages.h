#pragma once
// An allocator for lists that grow on a kept thread (base::runInParallel).
// glibc gives each thread a heap of its own, and memory freed there stays
// with that thread's heap until it grows past the trim threshold, which
// glibc raises to 64 MiB once large blocks have been freed: the match lists
// of a Replace over the 100 MiB export left 35 MiB over seven threads,
// carried by every later step's peak. With `ownPages`, a block of 1 MiB or
// more is mapped from the kernel and given back to it when freed; smaller
// ones, and every block without `ownPages`, come from the heap as usual (a
// list the calling thread fills stays warm there between calls).

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

#ifdef __unix__
#include <sys/mman.h>
#endif

namespace base {

template <typename T>
class OwnPagesAllocator {
public:
    using value_type = T;
    // A list moved or swapped takes its blocks' allocator along.
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    explicit OwnPagesAllocator(bool ownPages = false) noexcept : m_ownPages(ownPages) {}
    template <typename U>
    OwnPagesAllocator(const OwnPagesAllocator<U>& other) noexcept : m_ownPages(other.ownPages()) {}

    bool ownPages() const noexcept { return m_ownPages; }

    T* allocate(std::size_t n) {
#ifdef __unix__
        if (mapped(n)) {
            void* block = mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (block == MAP_FAILED)
                throw std::bad_alloc();
            return static_cast<T*>(block);
        }
#endif
        return std::allocator<T>{}.allocate(n);
    }

    void deallocate(T* block, std::size_t n) noexcept {
#ifdef __unix__
        if (mapped(n)) {
            munmap(block, n * sizeof(T));
            return;
        }
#endif
        std::allocator<T>{}.deallocate(block, n);
    }

    friend bool operator==(const OwnPagesAllocator&, const OwnPagesAllocator&) = default;

private:
    static constexpr std::size_t kMappedFrom = 1024 * 1024;

    bool mapped(std::size_t n) const noexcept { return m_ownPages && n * sizeof(T) >= kMappedFrom; }

    bool m_ownPages;
};

}  // namespace base

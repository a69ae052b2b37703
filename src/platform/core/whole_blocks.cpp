#include "platform/core/whole_blocks.h"

#include "base/parallel.h"

#include <QScopeGuard>

#include <atomic>
#include <cstdlib>
#include <utility>

namespace platform {

namespace {

// The WholeBlocks living on this thread.
thread_local int t_wholeBlocks = 0;

std::atomic<std::size_t> g_blocksMadeWhole{0};

}  // namespace

WholeBlocks::WholeBlocks() { ++t_wholeBlocks; }

WholeBlocks::~WholeBlocks() { --t_wholeBlocks; }

void* takeBlock(std::size_t size) noexcept {
    void* block = std::malloc(size ? size : 1);
    if (!block || t_wholeBlocks == 0 || size < std::size_t(base::kPageSharesFrom))
        return block;
    // Blocks taken while handing the work out are the pool's own, not the
    // caller's to write whole: taken as usual. (Handing out holds the
    // pool's lock, which a second hand-out on this thread would wait for.)
    const int living = std::exchange(t_wholeBlocks, 0);
    const auto restore = qScopeGuard([living] { t_wholeBlocks = living; });
    char* const bytes = static_cast<char*>(block);
    try {
        // A byte a page, and the last one, whose page the stride misses
        // where the block does not start on a page. What the block holds
        // before its taker writes it is undefined, so writing it changes
        // nothing the taker may read.
        base::runInPageShares(qsizetype(size), [bytes](qsizetype from, qsizetype end) {
            for (qsizetype at = from; at < end; at += base::kSharePage)
                bytes[at] = 0;
            if (end > from)
                bytes[end - 1] = 0;
        });
        ++g_blocksMadeWhole;
    } catch (...) {
        // No room to hand the work out: the taker's writing makes the pages.
    }
    return block;
}

std::size_t blocksMadeWhole() { return g_blocksMadeWhole.load(); }

bool roomFor(std::size_t size) noexcept {
    // Not takeBlock: within a WholeBlocks it would write the pages.
    void* block = std::malloc(size ? size : 1);
    // Kept from the compiler, which may take a block nobody writes as
    // always had and leave both calls out.
    asm volatile("" : : "r"(block) : "memory");
    std::free(block);
    return block != nullptr;
}

}  // namespace platform

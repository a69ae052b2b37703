#include "platform/core/whole_blocks.h"

#include "text/parallel.h"

#include <cstdlib>

namespace platform {

namespace {

// Smaller blocks are not worth handing out (text::runInPageShares).
constexpr std::size_t kWholeFrom = 4 * 1024 * 1024;
constexpr std::size_t kPage = 4096;

// The WholeBlocks living on this thread.
thread_local int t_wholeBlocks = 0;

}  // namespace

WholeBlocks::WholeBlocks() { ++t_wholeBlocks; }

WholeBlocks::~WholeBlocks() { --t_wholeBlocks; }

void* takeBlock(std::size_t size) noexcept {
    void* block = std::malloc(size ? size : 1);
    if (!block || t_wholeBlocks == 0 || size < kWholeFrom)
        return block;
    char* const bytes = static_cast<char*>(block);
    try {
        // A byte a page, and the last one, whose page the stride misses
        // where the block does not start on a page. What the block holds
        // before its taker writes it is undefined, so writing it changes
        // nothing the taker may read.
        text::runInPageShares(qsizetype(size), [bytes](qsizetype from, qsizetype end) {
            for (qsizetype at = from; at < end; at += kPage)
                bytes[at] = 0;
            if (end > from)
                bytes[end - 1] = 0;
        });
    } catch (...) {
        // No room to hand the work out: the taker's writing makes the pages.
    }
    return block;
}

}  // namespace platform

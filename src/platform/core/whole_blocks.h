#pragma once
// Blocks a library writes whole as soon as it has them, their pages made
// present on several threads first.
//
// Scintilla makes a document's room (SCI_ALLOCATE, and a document made for
// loading, SCI_CREATELOADER) by writing every byte of a new block, on the
// thread that asks. The kernel hands out a fresh block's pages as they are
// first written, a fault each, and does so for several threads side by
// side: 110 MiB in huge pages took 0.03-0.15 s written on one thread of an
// 8-core virtual machine, 0.01-0.03 s on eight (base::copyOf finds the same
// for copies). While a WholeBlocks lives on a thread, each block of 4 MiB
// or more that this thread takes through operator new has its pages
// written on several threads (base::runInPageShares) before it is handed
// over, so that the library's own writing finds them present.
//
// Only around a call that writes whole every large block it takes: a page
// made present here stays resident whether or not its taker uses it. Not
// on a kept thread (within a share of base::runInParallel): the other
// threads are busy with that call's shares, so its own would mostly run on
// the one thread.
//
// It works through the program's operator new (operator_new.cpp), which
// the program and its window benchmark link. Where that is not linked, as
// in most tests, or not built (VELORIN_SANITIZED), a WholeBlocks changes
// nothing.

#include <cstddef>

namespace platform {

class WholeBlocks {
public:
    WholeBlocks();
    ~WholeBlocks();
    WholeBlocks(const WholeBlocks&) = delete;
    WholeBlocks& operator=(const WholeBlocks&) = delete;
};

// The program's operator new takes its blocks here: malloc's, a large one
// made present as above while a WholeBlocks lives on this thread. nullptr
// when there is no room.
void* takeBlock(std::size_t size) noexcept;

// How many blocks have been made present so far, on any thread.
std::size_t blocksMadeWhole();

// Whether a block of this size can be had now: one is taken and given back
// at once, its pages never written. For a library that leaves its state
// broken when a block it has begun to make room for cannot be had
// (Scintilla's document, whose room grows in its bookkeeping before the
// block is taken): asked first, the change can be refused whole.
bool roomFor(std::size_t size) noexcept;

}  // namespace platform

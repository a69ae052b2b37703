#pragma once
// Large blocks of memory in transparent huge pages.
//
// Every whole-text step takes new blocks the size of the text (its result,
// Scintilla's document and the copies its undo keeps, the clipboard's
// copy), and the kernel hands them out page by page as they are first
// written. Where it gives transparent huge pages only to memory that asks
// for them (/sys/kernel/mm/transparent_hugepage/enabled reads
// "[madvise]"), those are 4 KiB pages, a fault each: on a virtual machine
// whose host takes freed memory back, 0.3 s for 100 MiB, more than most
// steps cost besides. glibc's allocator asks for huge pages for its large
// blocks when its tunable glibc.malloc.hugetlb is 1, and reads its tunables
// only as a process starts.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Starts this program again in the same process, with the same arguments
// and environment and glibc.malloc.hugetlb=1 added to GLIBC_TUNABLES,
// where that gives huge pages: on Linux with glibc, the kernel giving them
// on request, the tunable not set already (a user who sets it to 0 keeps
// small pages), and neither secure execution (set-user-ID and the like,
// where glibc drops the tunable) nor a start through the dynamic loader.
// It restarts at most once, and the restarted program gives
// GLIBC_TUNABLES back as it was, so the processes it starts do not
// inherit the tunable. Returns where it does not restart, where the
// restart failed (the environment as it was), and in the restarted
// program. Call it first thing in main, while the process has one thread
// and nothing else has started.
void restartWithHugePages(char** argv);

// What GLIBC_TUNABLES becomes for that restart, or nullopt for none:
// `tunables` is its value now (nullptr when unset), `thpEnabled` what
// /sys/kernel/mm/transparent_hugepage/enabled reads.
std::optional<std::string> tunablesForHugePages(const char* tunables, std::string_view thpEnabled);

}  // namespace platform

#pragma once
// Transparent huge pages for a large block about to be filled. On virtual
// machines first touching fresh memory 4 KiB at a time costs more than the
// work that fills it (3 to 9 ms a MB measured); in 2 MiB pages it costs a
// tenth of that.
//
// The program asks for them for the large blocks it fills itself: a
// file's bytes and a result's room, copies (base::copyOf and the rewrite
// worker's), the display text and the display map. The blocks the
// libraries take (Scintilla's room, Qt's strings) come as the kernel gives
// them: asking for those would take an allocator of the program's own.

#include <cstddef>

namespace base {

// Asks for huge pages on the block holding `bytes` bytes from `data`, a
// block of its own from the C library (a QByteArray's or a QList's room),
// before most of it is first touched. Only advice: smaller blocks, and
// systems where transparent huge pages are off or unknown, are left as
// they are.
void adviseHugePages(const void* data, std::size_t bytes);

}  // namespace base

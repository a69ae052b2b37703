#pragma once
// A synthetic Netscape bookmark export for measuring the text operations on
// realistic input: nested folders, entries with ADD_DATE, LAST_MODIFIED and
// long ICON data, descriptions, non-ASCII titles, character references,
// multi-line scripts, <br/> and </p> runs, blank and blank-only lines.
//
// The output depends only on the options: the same options give the same
// bytes on every machine (the generator carries its own random source).

#include <cstdint>
#include <ostream>

namespace bench {

struct BookmarkOptions {
    std::int64_t sizeBytes = 1'000'000;  // stop adding entries once reached
    bool crlf = false;                   // CR LF line ends instead of LF
    std::uint64_t seed = 20051218;
};

// Writes the export to out and returns the number of bytes written: the
// requested size plus the closing of the folders still open (a few hundred
// bytes at most).
std::int64_t writeBookmarks(std::ostream& out, const BookmarkOptions& options);

}  // namespace bench

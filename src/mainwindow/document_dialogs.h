#pragma once
// File > "Open File..." and Save: the main text to and from files chosen in
// the native dialogs.

class Window1;

namespace Module1 {

// Appends the whole of a chosen file, its bytes as they are, to the main
// text of w and scrolls to it; shows its path and reports
// "Status : (Open File) Completed. " and its name. A cancel changes nothing;
// a failure shows "Err. opnhtml (modl1)." and changes nothing.
void openhtmls(Window1& w);

// Writes the main text's bytes to a chosen file, proposed as "Bookmarks_"
// and the time stamp, replacing an existing file only once the whole text
// is written. Reports "Status : (Save File) Completed. " and the name, or
// "Status : (Save File) Error404. " on a cancel; a failure shows
// "Err. savehtml (modl1)." and leaves the status line as it was.
void savehtmls(Window1& w);

}  // namespace Module1

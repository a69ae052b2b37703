#pragma once
// File > "Open File..." and Save: the main text to and from files chosen in
// the native dialogs.

#include <QString>

#include <functional>

class QWidget;

namespace text {

// The dialogs, replaceable (tests answer them without a user). Each returns
// the chosen path, or an empty string when the user cancelled.
struct DocumentDialogs {
    std::function<QString(QWidget* parent, const QString& filter)> open;
    std::function<QString(QWidget* parent, const QString& filter, const QString& proposedName)> save;
};

// Installs the dialogs and returns the ones they replace.
DocumentDialogs setDocumentDialogs(DocumentDialogs dialogs);

// The dialogs installed now (the HTML preview's "Open HTML File" asks them
// too).
const DocumentDialogs& documentDialogs();

// The dialogs' filter: the "TEXT" file types, then all files (a saved
// "Bookmarks_..." has no extension and must open again).
QString documentFilter();

}  // namespace text

namespace Module1 {

// Appends the whole of a chosen file, its bytes as they are, to the main
// text; shows its path and reports "Status : (Open File) Completed. " and
// its name. A cancel changes nothing; a failure shows "Err. opnhtml
// (modl1)." and changes nothing.
void openhtmls();

// Writes the main text's bytes to a chosen file, proposed as "Bookmarks_"
// and the time stamp, replacing an existing file only once the whole text
// is written. Reports "Status : (Save File) Completed. " and the name, or
// "Status : (Save File) Error404. " on a cancel; a failure shows
// "Err. savehtml (modl1)." and leaves the status line as it was.
void savehtmls();

}  // namespace Module1

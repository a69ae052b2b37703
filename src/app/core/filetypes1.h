#pragma once
// The 16 file types the program knows. Outside this module a type is named
// only by a short type text ("TEXT", "conf"), which matches a type by its
// Name or its MacType.

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct FileType {
    QString Name;
    QString Extensions;  // ".htm;.html": each with its dot, joined by ";"
    QString MacType;
    QString MacCreator;
    QString MimeType;
    bool Imported = false;
    QString ConformsTo;
    std::optional<QString> UTI;
};

namespace FileTypes1 {

// Registers the 16 types once per run, at start-up.
void _Initialize();

// Every registered type, in registration order; empty before registration.
const QList<std::shared_ptr<const FileType>>& pAllFileTypes();

// One accessor per type; nullptr before registration.
std::shared_ptr<const FileType> Text();
std::shared_ptr<const FileType> conf();
std::shared_ptr<const FileType> Folder();
std::shared_ptr<const FileType> Bmrk();
std::shared_ptr<const FileType> UntitledType();
std::shared_ptr<const FileType> Pdf();
std::shared_ptr<const FileType> Jpeg();
std::shared_ptr<const FileType> Png();
std::shared_ptr<const FileType> TextHtml();
std::shared_ptr<const FileType> TextRichtext();
std::shared_ptr<const FileType> ImageXBmp();
std::shared_ptr<const FileType> ImageXTiff();
std::shared_ptr<const FileType> ImageGif();
std::shared_ptr<const FileType> ImageJpeg2000();
std::shared_ptr<const FileType> ImagePict();
std::shared_ptr<const FileType> ImageXTarga();

// File-dialog name filters for a type text: one "Name (*.ext ...)" per
// registered type whose Name or MacType is the text and that has extensions,
// in registration order.
QStringList nameFilters(const QString& typeText);

// Whether a file, by its name alone, is of one of the drop type texts, as
// a drop on Linux tells files only by their names. A type text takes the
// files of the types it names by Name or MacType, by their extensions in
// any case ("TIFF": ".tif", ".tiff"); "text", which names no type, takes
// text files: every "TEXT" type (plain text and HTML) and any name the
// system knows as text. A type without extensions ("prfs") takes none.
bool isOfDropTypes(const QString& fileName, const QStringList& typeTexts);

// The open and save dialogs' filter for documents: first, and chosen at
// once, every "TEXT" type together (plain text and HTML), then all files (a
// saved "Bookmarks_..." has no extension and must open again).
QString documentFilter();

}  // namespace FileTypes1

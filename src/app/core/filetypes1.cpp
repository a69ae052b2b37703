/*
 * Keeps a table of file types and answers questions from it: the type at a known place, whether a
 * dropped file's name fits a wanted type, and the filter text for file dialogs. _Initialize turns
 * kTypes into shared objects and has to run before the rest, which reads the list it fills.
 * Matching goes by file name alone, first choosing types by their name or Mac type and then
 * comparing extensions.
 */
#include "app/core/filetypes1.h"

#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>

namespace FileTypes1 {

namespace {

constexpr const char* kNone = nullptr;  // UTI left unassigned

// Extensions carry their leading dot and are joined by semicolons; an empty list keeps a type out
// of name matching and filters.
struct TypeRow {
    const char* name;
    const char* extensions;
    const char* macType;
    const char* macCreator;
    const char* conformsTo;
    const char* uti;
};

// In registration order.
// clang-format off
constexpr TypeRow kTypes[] = {
    {"text/plain",
     ".json;.php;.phtml;.fbx;.cxx;.hxx;.kt;.ipr;.groovy;.vbs;.css;.js;.inf;.py;.ini;.bat;.obj;"
     ".mqo;.mtl;.asc;.ascii;.bas;.c;.class;.cp;.cpp;.h;.hp;.hpp;.i3;.java;.m2;.m3;.mak;.text;.txt",
     "TEXT", "????", "public.data, public.content", "public.text"},
    {"conf", "", "prfs", "", "", kNone},
    {"folder", "", "fold", "", "", kNone},
    {"bmrk", "", "bmrk", "", "", kNone},
    {"????", "", "????", "", "", kNone},
    {"application/pdf", ".pdf", "PDF ", "prvw", "public.data, public.composite-content", "com.adobe.pdf"},
    {"image/jpeg", ".jfif;.jpe;.jpeg;.jpg", "JPEG", "prvw", "public.image", "public.jpeg"},
    {"image/png", ".png", "PNGf", "ogle", "public.image", "public.png"},
    {"text/html", ".htm;.html", "TEXT", "????", "", "public.html"},
    {"text/richtext", ".rtx", "TEXT", "text", "", kNone},
    {"image/x-bmp", ".bmp;.dib", "BMPf", "ogle", "", "com.microsoft.bmp"},
    {"image/x-tiff", ".tif;.tiff", "TIFF", "ogle", "", kNone},
    {"image/gif", ".gif", "GIFf", "prvw", "", "com.compuserve.gif"},
    {"image/jpeg2000", ".jp2", "jp2 ", "ogle", "", "public.jpeg-2000"},
    {"image/pict", ".pict;.pic;.pct", "PICT", "ttxt", "", "com.apple.pict"},
    {"image/x-targa", ".targa;.tga", "TPIC", "ogle", "", kNone},
};
// clang-format on

QList<std::shared_ptr<const FileType>>& registered() {
    static QList<std::shared_ptr<const FileType>> types;
    return types;
}

// value() gives a null pointer for a row outside the list, so an accessor called before
// _Initialize returns null.
std::shared_ptr<const FileType> at(qsizetype row) { return registered().value(row); }

}  // namespace

void _Initialize() {
    auto& types = registered();
    // A second call thus rebuilds the list instead of doubling it; types already handed out live
    // on through their shared pointers.
    types.clear();
    for (const TypeRow& row : kTypes) {
        auto type = std::make_shared<FileType>();
        type->Name = QString::fromLatin1(row.name);
        type->Extensions = QString::fromLatin1(row.extensions);
        type->MacType = QString::fromLatin1(row.macType);
        type->MacCreator = QString::fromLatin1(row.macCreator);
        type->MimeType.clear();
        type->Imported = true;
        type->ConformsTo = QString::fromLatin1(row.conformsTo);
        if (row.uti)
            type->UTI = QString::fromLatin1(row.uti);
        types.append(std::move(type));
    }
}

const QList<std::shared_ptr<const FileType>>& pAllFileTypes() { return registered(); }

// These numbers are positions in kTypes: inserting or moving a row there shifts what the accessors
// return.
std::shared_ptr<const FileType> Text() { return at(0); }
std::shared_ptr<const FileType> conf() { return at(1); }
std::shared_ptr<const FileType> Folder() { return at(2); }
std::shared_ptr<const FileType> Bmrk() { return at(3); }
std::shared_ptr<const FileType> UntitledType() { return at(4); }
std::shared_ptr<const FileType> Pdf() { return at(5); }
std::shared_ptr<const FileType> Jpeg() { return at(6); }
std::shared_ptr<const FileType> Png() { return at(7); }
std::shared_ptr<const FileType> TextHtml() { return at(8); }
std::shared_ptr<const FileType> TextRichtext() { return at(9); }
std::shared_ptr<const FileType> ImageXBmp() { return at(10); }
std::shared_ptr<const FileType> ImageXTiff() { return at(11); }
std::shared_ptr<const FileType> ImageGif() { return at(12); }
std::shared_ptr<const FileType> ImageJpeg2000() { return at(13); }
std::shared_ptr<const FileType> ImagePict() { return at(14); }
std::shared_ptr<const FileType> ImageXTarga() { return at(15); }

namespace {

// "*.htm *.html" for ".htm;.html".
QString patternsOf(const FileType& type) {
    // Empty parts are kept here, so an empty list would give "*", matching every file; callers
    // filter through isOfType first.
    QStringList patterns = type.Extensions.split(u';');
    for (QString& pattern : patterns)
        pattern.prepend(u'*');
    return patterns.join(u' ');
}

// "TEXT" matches the Mac type of text/plain, text/html and text/richtext, while "image/png"
// matches one row by name.
bool isOfType(const FileType& type, const QString& typeText) {
    return (type.Name == typeText || type.MacType == typeText) && !type.Extensions.isEmpty();
}

bool hasExtensionOf(const FileType& type, const QString& fileName) {
    // Empty parts are dropped because every name ends with an empty string; the dot in ".htm"
    // keeps "xhtm" from matching.
    const QStringList extensions = type.Extensions.split(u';', Qt::SkipEmptyParts);
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const QString& extension) { return fileName.endsWith(extension, Qt::CaseInsensitive); });
}

bool isNamedAs(const QString& fileName, const QString& typeText) {
    const auto& types = registered();
    return std::any_of(types.begin(), types.end(),
                       [&](const auto& type) { return isOfType(*type, typeText) && hasExtensionOf(*type, fileName); });
}

bool isTextByName(const QString& fileName) {
    // The table is asked first; the MIME database then adds types derived from plain text, judged
    // by extension without reading the file.
    return isNamedAs(fileName, QStringLiteral("TEXT")) || QMimeDatabase()
                                                              .mimeTypeForFile(fileName, QMimeDatabase::MatchExtension)
                                                              .inherits(QStringLiteral("text/plain"));
}

}  // namespace

bool isOfDropTypes(const QString& fileName, const QStringList& typeTexts) {
    const QString name = QFileInfo(fileName).fileName();
    return std::any_of(typeTexts.begin(), typeTexts.end(), [&](const QString& typeText) {
        // Lower-case "text" takes the wider test with the MIME database; "TEXT" and other values
        // use the table alone.
        return typeText == QLatin1String("text") ? isTextByName(name) : isNamedAs(name, typeText);
    });
}

QStringList nameFilters(const QString& typeText) {
    QStringList filters;
    for (const auto& type : registered()) {
        // One filter for each matching type: "image/jpeg" gives "image/jpeg (*.jfif *.jpe *.jpeg
        // *.jpg)".
        if (isOfType(*type, typeText))
            filters.append(QStringLiteral("%1 (%2)").arg(type->Name, patternsOf(*type)));
    }
    return filters;
}

QString documentFilter() {
    // Gathers the patterns of several types into one filter, in table order: *.txt is followed by
    // *.htm, *.html and *.rtx.
    QStringList patterns;
    for (const auto& type : registered()) {
        if (isOfType(*type, QStringLiteral("TEXT")))
            patterns.append(patternsOf(*type));
    }
    return QStringLiteral("Text and HTML files (%1);;All files (*)").arg(patterns.join(u' '));
}

}  // namespace FileTypes1

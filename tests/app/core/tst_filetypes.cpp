/*
 * Checks the table of file types that FileTypes1 fills in _Initialize: its size, order and fields,
 * the accessors to its entries, and the name filters built from it. The table outlives each test,
 * and Qt Test runs the tests in the order they are declared, so registration has to stay first: it
 * expects the table to be empty at its start.
 */
#include "app/core/filetypes1.h"

#include <QTest>

class TestFileTypes : public QObject {
    Q_OBJECT
private slots:
    void registration();
    void accessorsAreTheListedObjects();
    void textFilter();
};

void TestFileTypes::registration() {
    QVERIFY(FileTypes1::pAllFileTypes().isEmpty());
    QCOMPARE(FileTypes1::Text(), nullptr);
    FileTypes1::_Initialize();
    const auto& types = FileTypes1::pAllFileTypes();
    QCOMPARE(types.size(), 16);
    QCOMPARE(types.first()->Name, QStringLiteral("text/plain"));
    QCOMPARE(types.last()->Name, QStringLiteral("image/x-targa"));

    const QStringList extensions = types.first()->Extensions.split(u';');
    QCOMPARE(extensions.size(), 36);
    QCOMPARE(extensions.first(), QStringLiteral(".json"));
    QCOMPARE(extensions.last(), QStringLiteral(".txt"));
    QVERIFY(!extensions.contains(QString()));
    // 36 extensions have 35 semicolons between them, which leaves 144 characters for the
    // extensions with their dots; a lost or added character changes the sum.
    QCOMPARE(types.first()->Extensions.size(), 179);

    QStringList withoutUti;
    for (const auto& type : types) {
        QVERIFY(type->MimeType.isEmpty());
        QVERIFY(type->Imported);
        // Codes shorter than four characters keep a trailing space, as in "PDF " below; trimming
        // them would break this.
        QCOMPARE(type->MacType.size(), 4);
        if (!type->UTI)
            withoutUti.append(type->Name);
    }
    QCOMPARE(withoutUti,
             (QStringList{"conf", "folder", "bmrk", "????", "text/richtext", "image/x-tiff", "image/x-targa"}));
    QCOMPARE(FileTypes1::Pdf()->MacType, QStringLiteral("PDF "));
    QCOMPARE(FileTypes1::ImageJpeg2000()->MacType, QStringLiteral("jp2 "));

    // Registering again replaces, never duplicates.
    FileTypes1::_Initialize();
    QCOMPARE(FileTypes1::pAllFileTypes().size(), 16);
}

void TestFileTypes::accessorsAreTheListedObjects() {
    FileTypes1::_Initialize();
    const auto& types = FileTypes1::pAllFileTypes();
    // Listed in the order of registration, because the loop pairs them by index. Pointers are
    // compared, not contents, so an accessor that returned an equal copy would fail.
    const std::shared_ptr<const FileType> accessors[] = {
        FileTypes1::Text(),         FileTypes1::conf(),          FileTypes1::Folder(),    FileTypes1::Bmrk(),
        FileTypes1::UntitledType(), FileTypes1::Pdf(),           FileTypes1::Jpeg(),      FileTypes1::Png(),
        FileTypes1::TextHtml(),     FileTypes1::TextRichtext(),  FileTypes1::ImageXBmp(), FileTypes1::ImageXTiff(),
        FileTypes1::ImageGif(),     FileTypes1::ImageJpeg2000(), FileTypes1::ImagePict(), FileTypes1::ImageXTarga()};
    for (int i = 0; i < 16; ++i)
        QCOMPARE(accessors[i].get(), types.at(i).get());
}

void TestFileTypes::textFilter() {
    FileTypes1::_Initialize();
    const QStringList filters = FileTypes1::nameFilters(QStringLiteral("TEXT"));
    // The filters follow the table's order. In each, the extensions get a star in front and are
    // parted by spaces, not semicolons.
    QCOMPARE(filters.size(), 3);
    QVERIFY(filters.at(0).startsWith(QStringLiteral("text/plain (*.json *.php ")));
    QCOMPARE(filters.at(1), QStringLiteral("text/html (*.htm *.html)"));
    QCOMPARE(filters.at(2), QStringLiteral("text/richtext (*.rtx)"));
    QVERIFY(FileTypes1::nameFilters(QStringLiteral("conf")).isEmpty());  // no extensions
}

QTEST_APPLESS_MAIN(TestFileTypes)
#include "tst_filetypes.moc"

/*
 * Checks that each listed accessor of Pictures returns the picture in the PNG file of its name,
 * and returns the same one again later. The data function makes a row for each entry of kAccessors
 * and passes only its index, from which the test finds the accessor. VELORIN_RESOURCES is state
 * shared by the rows, so each run must put it back.
 */
#include "app/pictures.h"
#include "platform/picture_files.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <iterator>

namespace {
// The name serves both as the row's tag and, with ".png" added, as the file's name.
struct Accessor {
    const char* name;
    QPixmap (*picture)();
};

// clang-format off
const Accessor kAccessors[] = {
    {"brwsicon", Pictures::brwsicon},       {"fileic1", Pictures::fileic1},
    {"fileic2", Pictures::fileic2},         {"mgb2new2", Pictures::mgb2new2},
    {"stpic2", Pictures::stpic2},           {"bkicn2", Pictures::bkicn2},
    {"bkicn21", Pictures::bkicn21},         {"wctnew", Pictures::wctnew},
    {"ne7new", Pictures::ne7new},           {"leftarrow2", Pictures::leftarrow2},
    {"rightarrow1", Pictures::rightarrow1}, {"A_small", Pictures::A_small},
    {"A_large", Pictures::A_large},         {"A_small1", Pictures::A_small1},
    {"A_large1", Pictures::A_large1},       {"leftarrow3", Pictures::leftarrow3},
    {"rightarrow2", Pictures::rightarrow2}, {"neticon", Pictures::neticon},
    {"neticon1", Pictures::neticon1},       {"neticon3", Pictures::neticon3},
    {"sy7new2", Pictures::sy7new2},         {"fxicalf2", Pictures::fxicalf2},
    {"fxicalf21", Pictures::fxicalf21},     {"preficon3", Pictures::preficon3},
    {"chibi_iconyou_edt_bookmark2_200x200", Pictures::chibi_iconyou_edt_bookmark2_200x200},
};
// clang-format on
}  // namespace

class TestShippedPictures : public QObject {
    Q_OBJECT
private slots:
    void eachAccessorReadsItsOwnFile_data();
    void eachAccessorReadsItsOwnFile();
};

void TestShippedPictures::eachAccessorReadsItsOwnFile_data() {
    QTest::addColumn<int>("row");
    // A new entry in kAccessors needs this number raised as well.
    QCOMPARE(std::size(kAccessors), std::size_t(25));
    for (int row = 0; row < int(std::size(kAccessors)); ++row)
        QTest::newRow(kAccessors[row].name) << row;
}

// The picture shows the file named after the accessor, and is kept: once
// the folder no longer offers the file, the same picture comes back.
void TestShippedPictures::eachAccessorReadsItsOwnFile() {
    QFETCH(int, row);
    const Accessor& accessor = kAccessors[row];
    const QString shipped = platform::resourcesFolder();
    const QPixmap picture = accessor.picture();
    QVERIFY(!picture.isNull());
    const QImage image = picture.toImage();
    const QImage file(QDir(shipped).filePath(QString::fromLatin1(accessor.name) + QStringLiteral(".png")));
    // A pixmap may store its pixels in another format than the file, so the file is converted
    // first.
    QCOMPARE(image, file.convertToFormat(image.format()));

    QTemporaryDir empty;
    qputenv("VELORIN_RESOURCES", QFile::encodeName(empty.path()));
    const QPixmap again = accessor.picture();
    // Put back before the comparison, because a failing QCOMPARE returns at once.
    qputenv("VELORIN_RESOURCES", QFile::encodeName(shipped));
    // Equal keys mean the very same pixmap data, not merely an equal picture loaded anew.
    QCOMPARE(again.cacheKey(), picture.cacheKey());
}

QTEST_MAIN(TestShippedPictures)
#include "tst_shipped_pictures.moc"

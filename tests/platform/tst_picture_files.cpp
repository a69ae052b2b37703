/*
 * Points the picture lookup at a temporary folder through an environment variable, then writes
 * small PNG files there and checks which names give a picture. The tests share the folder and
 * found pictures stay kept, so each test needs names of its own.
 */
#include "platform/picture_files.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

class TestPictureFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void missingFileIsTriedAgainThenKept();
    void namesAreExact();

private:
    void writePicture(const QString& name, QColor colour);
    QTemporaryDir m_folder;
};

void TestPictureFiles::initTestCase() {
    QVERIFY(m_folder.isValid());
    qputenv("VELORIN_RESOURCES", QFile::encodeName(m_folder.path()));
    QCOMPARE(platform::resourcesFolder(), m_folder.path());
}

void TestPictureFiles::writePicture(const QString& name, QColor colour) {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(colour);
    // A failed save ends only this helper; the calling test goes on.
    QVERIFY(image.save(m_folder.filePath(name + QStringLiteral(".png")), "PNG"));
}

void TestPictureFiles::missingFileIsTriedAgainThenKept() {
    const QString name = QStringLiteral("later");
    QVERIFY(platform::picture(name).isNull());
    // Asked twice so that a remembered miss would show.
    QVERIFY(platform::picture(name).isNull());

    writePicture(name, Qt::red);
    const QPixmap first = platform::picture(name);
    QVERIFY(!first.isNull());

    // Kept for the run: the file is not read again.
    QVERIFY(QFile::remove(m_folder.filePath(name + QStringLiteral(".png"))));
    const QPixmap second = platform::picture(name);
    // Copies of one pixmap share a cache key; a fresh load would have another.
    QCOMPARE(second.cacheKey(), first.cacheKey());
}

void TestPictureFiles::namesAreExact() {
    writePicture(QStringLiteral("A_small1"), Qt::blue);
    // The start of an existing name must not match, nor one differing only in case.
    QVERIFY(platform::picture(QStringLiteral("A_small")).isNull());
    QVERIFY(platform::picture(QStringLiteral("a_small1")).isNull());
    QVERIFY(!platform::picture(QStringLiteral("A_small1")).isNull());
}

QTEST_MAIN(TestPictureFiles)
#include "tst_picture_files.moc"

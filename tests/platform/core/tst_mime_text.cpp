// The text of a clipboard or a drop keeps a leading byte-order mark, whether
// it comes as a string (this program's own clipboard) or as UTF-8 bytes
// (another program's), read as characters or as UTF-8; text offered lazily is made once, when first asked
// for, and reads as a string would.

#include "platform/core/mime_text.h"
#include "text/encodings.h"

#include <QMimeData>
#include <QTest>

#include <optional>

class TestMimeText : public QObject {
    Q_OBJECT
private slots:
    void keepsEveryCharacter_data();
    void keepsEveryCharacter();
    void lazyTextIsMadeWhenAskedFor();
    void utf8TextIsTakenAsGiven();
    void charactersOnlyWhereHeldAsSuch();
};

void TestMimeText::keepsEveryCharacter_data() {
    QTest::addColumn<QString>("format");  // empty: set as a string
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    const QString marked = QChar(0xFEFF) + QString::fromUtf8("<a>\xC3\xA9");
    QTest::newRow("string with a mark") << QString() << marked.toUtf8() << marked;
    QTest::newRow("UTF-8 with a mark") << "text/plain" << marked.toUtf8() << marked;
    QTest::newRow("UTF-8 named so") << "text/plain;charset=utf-8" << marked.toUtf8() << marked;
    QTest::newRow("a mark alone") << "text/plain" << QByteArray("\xEF\xBB\xBF") << QString(QChar(0xFEFF));
    QTest::newRow("invalid byte") << "text/plain" << QByteArray("a\xFF") << QString::fromUtf8("a\xEF\xBF\xBD");
    QTest::newRow("UTF-8 named otherwise") << "text/plain; Charset=\"UTF8\"" << marked.toUtf8() << marked;
    QTest::newRow("UTF-16 named so") << "text/plain;charset=UTF-16LE" << QByteArray("a\0\xE9\0", 4)
                                     << QString::fromUtf8("a\xC3\xA9");
    QTest::newRow("a character set Qt does not read") << "text/plain;charset=x-none" << QByteArray("a") << QString();
    QTest::newRow("no text") << "image/png" << QByteArray("\x89PNG") << QString();
}

void TestMimeText::keepsEveryCharacter() {
    QFETCH(QString, format);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QMimeData data;
    if (format.isEmpty())
        data.setText(expected);
    else
        data.setData(format, bytes);
    QCOMPARE(text::fromUtf8(platform::mimeUtf8(data)), expected);
    // What a paste takes: the same, where the data offers any text.
    QCOMPARE(platform::offersText(data), !expected.isEmpty());
    QCOMPARE(text::fromUtf8(platform::pastedText(data, 1, false).utf8), expected);
}

void TestMimeText::lazyTextIsMadeWhenAskedFor() {
    const QString marked = QChar(0xFEFF) + QString::fromUtf8("<a>\xC3\xA9");
    int made = 0;
    platform::TextMime data([&] {
        ++made;
        return marked;
    });
    QVERIFY(data.hasText());
    QVERIFY(data.formats().contains(QStringLiteral("text/plain")));
    QVERIFY(!data.hasHtml());
    QCOMPARE(made, 0);
    QCOMPARE(platform::mimeUtf8(data), marked.toUtf8());
    QCOMPARE(data.text(), marked);
    QCOMPARE(data.data(QStringLiteral("text/plain")), marked.toUtf8());
    // Offered to other programs also under the name X11 hands over as bytes.
    QVERIFY(data.formats().contains(QStringLiteral("text/plain;charset=utf-8")));
    QCOMPARE(data.data(QStringLiteral("text/plain;charset=utf-8")), marked.toUtf8());
    QCOMPARE(made, 1);
}

// Text given as UTF-8, bytes that form no character included, goes to a
// paste within the program as those bytes, and reads as they read.
void TestMimeText::utf8TextIsTakenAsGiven() {
    const QByteArray utf8("\xEF\xBB\xBF<a>\xC3\xA9\xFF");
    platform::TextMime data(utf8);
    QVERIFY(data.hasText());
    QCOMPARE(platform::mimeUtf8(data), utf8);
    QCOMPARE(data.text(), text::fromUtf8(utf8));
}

// Characters a control of this program put on its clipboard are taken as
// characters, to be converted as they go; bytes, and whatever another
// program's data holds, are not, so that mimeUtf8 reads them as they are.
void TestMimeText::charactersOnlyWhereHeldAsSuch() {
    const QString marked = QChar(0xFEFF) + QString::fromUtf8("<a>\xC3\xA9");
    QMimeData characters;
    characters.setText(marked);
    QCOMPARE(platform::mimeCharacters(characters, true), std::optional(marked));
    QCOMPARE(platform::mimeCharacters(characters, false), std::nullopt);
    for (const char* format : {"text/plain", "text/plain;charset=utf-8"}) {
        QMimeData bytes;
        bytes.setData(QString::fromLatin1(format), marked.toUtf8());
        QCOMPARE(platform::mimeCharacters(bytes, true), std::nullopt);
    }
    QMimeData picture;
    picture.setData(QStringLiteral("image/png"), "\x89PNG");
    QCOMPARE(platform::mimeCharacters(picture, true), std::nullopt);
    QCOMPARE(platform::mimeCharacters(platform::TextMime(marked.toUtf8()), true), std::nullopt);
    QCOMPARE(platform::mimeCharacters(platform::TextMime([&] { return marked; }), false), std::optional(marked));
}

QTEST_GUILESS_MAIN(TestMimeText)
#include "tst_mime_text.moc"

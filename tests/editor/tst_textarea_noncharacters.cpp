// A noncharacter (U+FFFE, U+FFFF and the others) in a text read through a
// converter shows as U+FFFD, one character standing for its bytes, as bytes
// that form no character do: Scintilla takes its UTF-8 for invalid bytes and
// would step through it a byte at a time, so that an edit of one of them
// changed other bytes than those shown. Every key takes or keeps it whole,
// and its bytes stay as they are through undo and redo. A UTF-8 text shows
// its bytes as they are, through a map too (a leading mark kept apart):
// Scintilla's steps through its bytes edit those bytes, shown as they read.
// Its commands that copy lines or a selection copy the bytes.

#include "editor/textarea_view.h"
#include "text/encodings.h"
#include "textarea_testing.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

class TestTextAreaNoncharacters : public QObject {
    Q_OBJECT
private slots:
    void editsTakeOrKeepThemWhole_data();
    void editsTakeOrKeepThemWhole();
    void theyComeInWithTheirBytes_data();
    void theyComeInWithTheirBytes();
};

namespace {

const QByteArray kUtf8Mark("\xEF\xBB\xBF");

// Characters as a row writes them, after the row's mark where `marked`.
QByteArray bytesOf(const char* label, const QString& characters, bool marked = false) {
    const QByteArray bytes = text::encode(characters, rowNamed(label));
    return marked ? kUtf8Mark + bytes : bytes;
}

}  // namespace

// Keys from the text's start (QKeySequence names, "x" typed), the bytes they
// leave and the text then shown; undo gives back the bytes before, redo
// those after.
void TestTextAreaNoncharacters::editsTakeOrKeepThemWhole_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("shown");
    const QStringList backspace{"Right", "Right", "Backspace"};
    const QStringList del{"Right", "Delete"};
    const QStringList replace{"Right", "Shift+Right", "X"};
    const QStringList after{"Right", "Right", "X"};
    const struct {
        const char* label;
        const char* reading;  // the row writing its bytes
        QString characters;
    } converting[] = {
        {"UTF16LE", "UTF16LE", QStringLiteral(u"b\uFFFEa\n")},     {"UTF16", "UTF16BE", QStringLiteral(u"b\uFFFFa\n")},
        {"UTF16", "UTF16BE", QStringLiteral(u"b\uFDD0a\n")},       {"UTF32", "UTF32BE", QStringLiteral(u"b\uFFFEa\n")},
        {"UTF32LE", "UTF32LE", QStringLiteral(u"b\U0010FFFFa\n")},
    };
    for (const auto& c : converting) {
        const QChar first = c.characters[1];
        const QString name = QStringLiteral("%1, U+%2").arg(c.label).arg(c.characters.toUcs4()[1], 4, 16).toUpper();
        const QString rest = c.characters.mid(first.isHighSurrogate() ? 3 : 2);
        const QString non = c.characters.mid(1, c.characters.size() - 1 - rest.size());
        const QByteArray bytes = bytesOf(c.reading, c.characters);
        QTest::addRow("%s: Right, Right, Backspace", qPrintable(name))
            << c.label << bytes << backspace << bytesOf(c.reading, "b" + rest) << "b" + rest;
        QTest::addRow("%s: Right, Delete", qPrintable(name))
            << c.label << bytes << del << bytesOf(c.reading, "b" + rest) << "b" + rest;
        QTest::addRow("%s: Right, Shift+Right, x", qPrintable(name))
            << c.label << bytes << replace << bytesOf(c.reading, "bx" + rest) << "bx" + rest;
        QTest::addRow("%s: Right, Right, x", qPrintable(name))
            << c.label << bytes << after << bytesOf(c.reading, "b" + non + "x" + rest)
            << QStringLiteral(u"b\uFFFDx") + rest;
    }
    // Bytes shown as they are: Scintilla's steps through them (a byte, or
    // the three at once) edit those bytes, shown as they now read.
    const QString text = QStringLiteral(u"b\uFFFEa\n");
    const QByteArray utf8 = kUtf8Mark + text.toUtf8();  // EF BF BE
    QTest::newRow("UTF8 with a mark: Right, Right, Backspace") << "UTF8" << utf8 << backspace
                                                               << kUtf8Mark +
                                                                      "b\xBF\xBE"
                                                                      "a\n"
                                                               << QStringLiteral(u"b\uFFFD\uFFFDa\n");
    QTest::newRow("UTF8 with a mark: Right, Delete") << "UTF8" << utf8 << del << kUtf8Mark + "ba\n"
                                                     << QStringLiteral(u"ba\n");
    QTest::newRow("UTF8 with a mark: Right, Shift+Right, x") << "UTF8" << utf8 << replace
                                                             << kUtf8Mark +
                                                                    "bx\xBF\xBE"
                                                                    "a\n"
                                                             << QStringLiteral(u"bx\uFFFD\uFFFDa\n");
    // Scintilla's commands that write back the text's own (Ctrl+D a line or
    // a selection, Ctrl+T a line before the one above, a case change) keep
    // its bytes: a U+FFFD standing for bytes of its own is not written as
    // U+FFFD.
    const QStringList duplicate{"Ctrl+D"};
    const QString line = QStringLiteral(u"b\uFFFEa\n");
    const QString lineShown = QStringLiteral(u"b\uFFFDa\n");
    QTest::newRow("UTF16LE, U+FFFE: Ctrl+D") << "UTF16LE" << bytesOf("UTF16LE", line) << duplicate
                                             << bytesOf("UTF16LE", line + line) << lineShown + lineShown;
    QTest::newRow("UTF16LE, U+FFFD and U+FFFF: Ctrl+D")
        << "UTF16LE" << bytesOf("UTF16LE", QStringLiteral(u"\uFFFD\uFFFF\r\n")) << duplicate
        << bytesOf("UTF16LE", QStringLiteral(u"\uFFFD\uFFFF\r\n\uFFFD\uFFFF\r\n"))
        << QStringLiteral(u"\uFFFD\uFFFD\r\n\uFFFD\uFFFD\r\n");
    const QByteArray loneSurrogate("\x00" "b\xD8\x00\x00" "a\x00\n", 8);
    QTest::newRow("UTF16, a lone surrogate: Ctrl+D")
        << "UTF16" << loneSurrogate << duplicate << loneSurrogate + loneSurrogate << lineShown + lineShown;
    QTest::newRow("ShiftJIS, a byte of no character: Ctrl+D")
        << "ShiftJIS" << QByteArray("A\xFF" "B\n") << duplicate << QByteArray("A\xFF" "B\nA\xFF" "B\n")
        << QStringLiteral(u"A\uFFFDB\nA\uFFFDB\n");
    QTest::newRow("UTF32, U+FFFE selected: Ctrl+D")
        << "UTF32" << bytesOf("UTF32BE", line) << QStringList{"Shift+Right", "Shift+Right", "Ctrl+D"}
        << bytesOf("UTF32BE", QStringLiteral(u"b\uFFFEb\uFFFEa\n")) << QStringLiteral(u"b\uFFFDb\uFFFDa\n");
    const QStringList upper{"Ctrl+A", "Ctrl+Shift+U"};
    QTest::newRow("UTF16LE, U+FFFE: Ctrl+A, Ctrl+Shift+U")
        << "UTF16LE" << bytesOf("UTF16LE", QStringLiteral(u"a\uFFFEb\n")) << upper
        << bytesOf("UTF16LE", QStringLiteral(u"A\uFFFEB\n")) << QStringLiteral(u"A\uFFFDB\n");
    QTest::newRow("UTF16, U+FFFD between two lone surrogates: Ctrl+A, Ctrl+Shift+U")
        << "UTF16" << QByteArray("\x00" "a\xD8\x00\xFF\xFD\xDC\x00\x00" "b", 10) << upper
        << QByteArray("\x00" "A\xD8\x00\xFF\xFD\xDC\x00\x00" "B", 10) << QStringLiteral(u"A\uFFFD\uFFFD\uFFFDB");
    QTest::newRow("ShiftJIS, a byte of no character: Ctrl+A, Ctrl+U")
        << "ShiftJIS" << QByteArray("A\xFF" "B\n") << QStringList{"Ctrl+A", "Ctrl+U"} << QByteArray("a\xFF" "b\n")
        << QStringLiteral(u"a\uFFFDb\n");
    QTest::newRow("UTF16LE, U+FFFF: Down, Ctrl+T")
        << "UTF16LE" << bytesOf("UTF16LE", QStringLiteral(u"ab\nc\uFFFFd\n")) << QStringList{"Down", "Ctrl+T"}
        << bytesOf("UTF16LE", QStringLiteral(u"c\uFFFFd\nab\n")) << QStringLiteral(u"c\uFFFDd\nab\n");
}

void TestTextAreaNoncharacters::editsTakeOrKeepThemWhole() {
    QFETCH(QString, label);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, keys);
    QFETCH(QByteArray, expected);
    QFETCH(QString, shown);
    editor::TextView area;
    area.setBytes(bytes, rowNamed(label.toLatin1()));
    press(area, "Ctrl+Home");
    for (const QString& k : keys)
        press(area, k);
    QCOMPARE(area.bytes(), expected);
    QCOMPARE(shownOf(area), shown);
    for (int turn = 0; turn < 2; ++turn) {
        press(area, "Ctrl+Z");
        QCOMPARE(area.bytes(), bytes);
        press(area, "Ctrl+Y");
        QCOMPARE(area.bytes(), expected);
        QCOMPARE(shownOf(area), shown);
    }
}

// A noncharacter that comes in as characters at the text's end (pasted
// from another program, by the area's own Copy and paste, or put in by a
// screen reader) goes in as the bytes the row writes for it, shown as
// U+FFFD; where the row has none, as its substitute.
void TestTextAreaNoncharacters::theyComeInWithTheirBytes_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("bytes");
    // "pasted": U+FFFE from another program; "copied": the first character
    // by the area's Copy; "reader": U+FFFE put in by a screen reader.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("shown");
    const QString put = QStringLiteral(u"ba\n\uFFFE");
    const QString putShown = QStringLiteral(u"ba\n\uFFFD");
    for (const char* how : {"pasted", "reader"}) {
        QTest::addRow("UTF16LE, %s", how)
            << "UTF16LE" << bytesOf("UTF16LE", "ba\n") << how << bytesOf("UTF16LE", put) << putShown;
        QTest::addRow("UTF32, %s", how) << "UTF32" << bytesOf("UTF32BE", "ba\n") << how << bytesOf("UTF32BE", put)
                                        << putShown;
        QTest::addRow("Latin-1 writes its substitute, %s", how)
            << "ISOLatin1" << QByteArray("ba\n") << how << QByteArray("ba\n\x1A") << QStringLiteral(u"ba\n\x1A");
    }
    QTest::newRow("UTF16LE, copied") << "UTF16LE" << bytesOf("UTF16LE", QStringLiteral(u"\uFFFFba\n")) << "copied"
                                     << bytesOf("UTF16LE", QStringLiteral(u"\uFFFFba\n\uFFFF"))
                                     << QStringLiteral(u"\uFFFDba\n\uFFFD");
}

void TestTextAreaNoncharacters::theyComeInWithTheirBytes() {
    QFETCH(QString, label);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, how);
    QFETCH(QByteArray, expected);
    QFETCH(QString, shown);
    editor::TextView area;
    area.setBytes(bytes, rowNamed(label.toLatin1()));
    QsciScintillaBase& scintilla = area;
    const auto end = qint64(scintilla.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    if (how == "reader") {
        TextAreaTesting::replaceShown(area, end, end, QStringLiteral(u"\uFFFE").toUtf8());
    } else {
        press(area, "Ctrl+Home");
        if (how == "copied") {
            press(area, "Shift+Right");
            press(area, "Ctrl+C");
        } else {
            QApplication::clipboard()->setText(QString(QChar(0xFFFE)));
        }
        press(area, "Ctrl+End");
        press(area, "Ctrl+V");
    }
    QCOMPARE(area.bytes(), expected);
    QCOMPARE(shownOf(area), shown);
    press(area, "Ctrl+Z");
    QCOMPARE(area.bytes(), bytes);
    press(area, "Ctrl+Y");
    QCOMPARE(area.bytes(), expected);
}

QTEST_MAIN(TestTextAreaNoncharacters)
#include "tst_textarea_noncharacters.moc"

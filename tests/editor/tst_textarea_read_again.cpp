// An edit can change how the bytes next to it pair up: an odd last byte of
// a UTF-16 text reads as one code unit with the bytes put after it, a
// surrogate left alone with the one an edit brings next to it, a lead byte
// of Shift-JIS or GBK with the byte typed after it. After every edit, and
// its undo and redo, the area shows what its bytes read as, as the same
// bytes shown anew do.

#include "editor/textarea_view.h"
#include "text/encodings.h"
#include "textarea_testing.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTest>

class TestTextAreaReadAgain : public QObject {
    Q_OBJECT
private slots:
    void showsWhatItsBytesReadAs_data();
    void showsWhatItsBytesReadAs();
};

namespace {

// What the area's bytes show as when shown anew.
QString freshlyShown(editor::TextView& area, int row) {
    editor::TextView fresh;
    fresh.setBytes(area.bytes(), row);
    return shownOf(fresh);
}

}  // namespace

// Keys pressed from the text's start (QKeySequence names; "q" types q,
// "paste" pastes another program's "q", "compose" composes q with an input
// method and commits it), the bytes they leave.
void TestTextAreaReadAgain::showsWhatItsBytesReadAs_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QByteArray>("expected");
    const QStringList atEnd{"Ctrl+End", "q"};
    // clang-format off
    // The odd last byte and the line end Ctrl+D puts after it read as
    // U+0A62, the rest as U+6200.
    QTest::newRow("UTF16LE, an odd byte last: Ctrl+D")
        << "UTF16LE" << QByteArray("a\0\n\0b", 5) << QStringList{"Ctrl+End", "Ctrl+D"}
        << QByteArray("a\0\n\0b\n\0b", 8);
    QTest::newRow("UTF16LE, an odd byte last: typing")
        << "UTF16LE" << QByteArray("a\0b", 3) << atEnd << QByteArray("a\0bq\0", 5);
    QTest::newRow("UTF16LE, an odd byte last: paste")
        << "UTF16LE" << QByteArray("a\0b", 3) << QStringList{"Ctrl+End", "paste"} << QByteArray("a\0bq\0", 5);
    QTest::newRow("UTF16LE, an odd byte last: an input method's composition")
        << "UTF16LE" << QByteArray("a\0b", 3) << QStringList{"Ctrl+End", "compose"} << QByteArray("a\0bq\0", 5);
    QTest::newRow("UTF16LE, an odd byte last: the program's append")
        << "UTF16LE" << QByteArray("a\0b", 3) << QStringList{"append"} << QByteArray("a\0bq\0", 5);
    QTest::newRow("UTF16 with the little-endian mark, an odd byte last: typing")
        << "UTF16" << QByteArray("\xFF\xFE" "a\0b", 5) << atEnd << QByteArray("\xFF\xFE" "a\0bq\0", 7);
    QTest::newRow("UTF16, big-endian, an odd byte last: typing")
        << "UTF16" << QByteArray("\0ab", 3) << atEnd << QByteArray("\0ab\0q", 5);
    QTest::newRow("UTF32, two bytes last: typing")
        << "UTF32" << QByteArray("\0\0\0a\0\0", 6) << atEnd << QByteArray("\0\0\0a\0\0\0\0\0q", 10);
    // An odd last byte put where bytes follow it would change how every
    // code unit after it reads: it goes in as it reads, U+FFFD.
    QTest::newRow("UTF16LE, an odd last byte copied to the start: Ctrl+V")
        << "UTF16LE" << QByteArray("a\0b\0c", 5)
        << QStringList{"Ctrl+End", "Shift+Left", "Ctrl+C", "Ctrl+Home", "Ctrl+V"}
        << QByteArray("\xFD\xFF" "a\0b\0c", 7);
    QTest::newRow("UTF16LE, an odd last byte's line moved up: Ctrl+T")
        << "UTF16LE" << QByteArray("a\0\n\0b", 5) << QStringList{"Down", "Ctrl+T"}
        << QByteArray("\xFD\xFF\n\0a\0", 6);
    // The two halves of a surrogate pair brought together.
    QTest::newRow("UTF16LE, a character between two surrogates: Backspace")
        << "UTF16LE" << QByteArray("\x3D\xD8" "A\0\0\xDE", 6) << QStringList{"Right", "Right", "Backspace"}
        << QByteArray("\x3D\xD8\0\xDE", 4);
    QTest::newRow("UTF16LE, a character between two surrogates: Delete")
        << "UTF16LE" << QByteArray("\x3D\xD8" "A\0\0\xDE", 6) << QStringList{"Right", "Delete"}
        << QByteArray("\x3D\xD8\0\xDE", 4);
    // A lead byte alone, and the byte typed after it or brought next to it.
    QTest::newRow("ShiftJIS, a lead byte last: typing")
        << "ShiftJIS" << QByteArray("A\x81") << atEnd << QByteArray("A\x81q");
    QTest::newRow("ShiftJIS, a lead byte before a byte of no trail: Delete")
        << "ShiftJIS" << QByteArray("\x81" "0q") << QStringList{"Right", "Delete"} << QByteArray("\x81q");
    QTest::newRow("DOSChineseSimplif (GBK), a lead byte last: typing")
        << "DOSChineseSimplif" << QByteArray("A\x81") << atEnd << QByteArray("A\x81q");
    QTest::newRow("DOSChineseSimplif (GBK), a lead byte last: paste")
        << "DOSChineseSimplif" << QByteArray("A\x81") << QStringList{"Ctrl+End", "paste"} << QByteArray("A\x81q");
    // clang-format on
}

void TestTextAreaReadAgain::showsWhatItsBytesReadAs() {
    QFETCH(QString, label);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, keys);
    QFETCH(QByteArray, expected);
    const int row = rowNamed(label.toLatin1());
    editor::TextView area;
    area.setBytes(bytes, row);
    press(area, "Ctrl+Home");
    for (const QString& key : keys) {
        if (key == "paste") {
            auto* data = new QMimeData;
            data->setData(QStringLiteral("text/plain"), "q");
            QApplication::clipboard()->setMimeData(data);
            press(area, "Ctrl+V");
        } else if (key == "append") {
            area.appendText("q");
        } else if (key == "compose") {
            QInputMethodEvent composed(QStringLiteral("q"), {});
            QApplication::sendEvent(&area, &composed);
            QInputMethodEvent committed;
            committed.setCommitString(QStringLiteral("q"));
            QApplication::sendEvent(&area, &committed);
        } else if (key == "q") {
            QTest::keyClicks(&area, key);
        } else {
            press(area, key);
        }
        QCOMPARE(shownOf(area), freshlyShown(area, row));
    }
    QCOMPARE(area.bytes(), expected);
    for (int turn = 0; turn < 2; ++turn) {
        press(area, "Ctrl+Z");
        QCOMPARE(area.bytes(), bytes);
        QCOMPARE(shownOf(area), freshlyShown(area, row));
        press(area, "Ctrl+Y");
        QCOMPARE(area.bytes(), expected);
        QCOMPARE(shownOf(area), freshlyShown(area, row));
    }
}

QTEST_MAIN(TestTextAreaReadAgain)
#include "tst_textarea_read_again.moc"

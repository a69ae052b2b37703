// A text that starts with a byte-order mark its label reads ("UTF16" and
// "UTF32", whose byte order it decides, and the UTF-8 rows) keeps it first
// through every edit a user makes: the area shows what follows it, no line
// holds it, and the bytes after it read as shown, in one byte order, also
// once the row is chosen again.

#include "editor/textarea_view.h"
#include "platform/drop_events.h"
#include "text/encodings.h"
#include "textarea_testing.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>

#include <functional>

namespace {

using Sci = QsciScintillaBase;

const QString kText = QStringLiteral(u"Hello w\u00F6rld\nsecond\nend");

void key(editor::TextView& area, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&area, k, modifiers);
}

// Characters typed one key each, as a keyboard layout that has them sends them.
void type(editor::TextView& area, const QString& characters) {
    for (QChar c : characters) {
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(&area, &press);
    }
}

// The shown text as characters.
QString shownOf(editor::TextView& area) {
    QsciScintillaBase& scintilla = area;
    const auto length = qsizetype(scintilla.SendScintilla(Sci::SCI_GETLENGTH));
    const auto* shown = reinterpret_cast<const char*>(scintilla.SendScintilla(Sci::SCI_GETCHARACTERPOINTER));
    return text::fromUtf8(QByteArrayView(shown, length));
}

// The edits, each as a user makes it, and the text it leaves (what follows
// the mark).
struct Edit {
    const char* name;
    std::function<void(editor::TextView&)> make;
    QString expected;
};

const QList<Edit>& edits() {
    static const QList<Edit> all = {
        {"Ctrl+Home X, Ctrl+End Y",
         [](editor::TextView& area) {
             key(area, Qt::Key_Home, Qt::ControlModifier);
             type(area, "X");
             key(area, Qt::Key_End, Qt::ControlModifier);
             type(area, "Y");
         },
         "X" + kText + "Y"},
        {"Ctrl+Home, Down, Z",
         [](editor::TextView& area) {
             key(area, Qt::Key_Home, Qt::ControlModifier);
             key(area, Qt::Key_Down);
             type(area, "Z");
         },
         QStringLiteral(u"Hello w\u00F6rld\nZsecond\nend")},
        {"Ctrl+Home, Ctrl+D",
         [](editor::TextView& area) {
             key(area, Qt::Key_Home, Qt::ControlModifier);
             key(area, Qt::Key_D, Qt::ControlModifier);
         },
         QStringLiteral(u"Hello w\u00F6rld\nHello w\u00F6rld\nsecond\nend")},
        {"Ctrl+Home, Down, Right, Ctrl+Shift+Backspace",
         [](editor::TextView& area) {
             key(area, Qt::Key_Home, Qt::ControlModifier);
             key(area, Qt::Key_Down);
             key(area, Qt::Key_Right);
             key(area, Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier);
         },
         QStringLiteral(u"Hello w\u00F6rld\necond\nend")},
        {"Ctrl+Home ab",
         [](editor::TextView& area) {
             key(area, Qt::Key_Home, Qt::ControlModifier);
             type(area, "ab");
         },
         "ab" + kText},
        {"Ctrl+Home Delete, Ctrl+End \u00E9",
         [](editor::TextView& area) {
             key(area, Qt::Key_Home, Qt::ControlModifier);
             key(area, Qt::Key_Delete);
             key(area, Qt::Key_End, Qt::ControlModifier);
             type(area, QStringLiteral(u"\u00E9"));
         },
         kText.mid(1) + QStringLiteral(u"\u00E9")},
        {"Ctrl+Home Backspace X",
         [](editor::TextView& area) {
             key(area, Qt::Key_Home, Qt::ControlModifier);
             key(area, Qt::Key_Backspace);
             type(area, "X");
         },
         "X" + kText},
        {"Home on the first line, Shift+Home, X",
         [](editor::TextView& area) {
             key(area, Qt::Key_End, Qt::ControlModifier);
             key(area, Qt::Key_Up);
             key(area, Qt::Key_Up);
             key(area, Qt::Key_Home);
             key(area, Qt::Key_Right);
             key(area, Qt::Key_Home, Qt::ShiftModifier);
             type(area, "X");
         },
         "X" + kText.mid(1)},
        {"Tab over lines",
         [](editor::TextView& area) {
             key(area, Qt::Key_Home, Qt::ControlModifier);
             key(area, Qt::Key_Down, Qt::ShiftModifier);
             key(area, Qt::Key_End, Qt::ShiftModifier);
             key(area, Qt::Key_Tab);
         },
         QStringLiteral(u"\tHello w\u00F6rld\n\tsecond\nend")},
        {"Select All, Z",
         [](editor::TextView& area) {
             key(area, Qt::Key_A, Qt::ControlModifier);
             type(area, "Z");
         },
         "Z"},
        {"Select All, Delete",
         [](editor::TextView& area) {
             key(area, Qt::Key_A, Qt::ControlModifier);
             key(area, Qt::Key_Delete);
         },
         ""},
        {"Ctrl+Backspace after the first word",
         [](editor::TextView& area) {
             key(area, Qt::Key_Home, Qt::ControlModifier);
             key(area, Qt::Key_Right, Qt::ControlModifier);
             key(area, Qt::Key_Backspace, Qt::ControlModifier);
         },
         kText.mid(6)},
        {"Ctrl+T on the second line",
         [](editor::TextView& area) {
             key(area, Qt::Key_Home, Qt::ControlModifier);
             key(area, Qt::Key_Down);
             key(area, Qt::Key_T, Qt::ControlModifier);
         },
         QStringLiteral(u"second\nHello w\u00F6rld\nend")},
        {"Ctrl+Shift+L on the first line",
         [](editor::TextView& area) {
             key(area, Qt::Key_Home, Qt::ControlModifier);
             key(area, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
         },
         QStringLiteral("second\nend")},
        {"Ctrl+V at the start",
         [](editor::TextView& area) {
             QApplication::clipboard()->setText(QStringLiteral("P"));
             key(area, Qt::Key_Home, Qt::ControlModifier);
             key(area, Qt::Key_V, Qt::ControlModifier);
         },
         "P" + kText},
        {"a drop at the start",
         [](editor::TextView& area) {
             area.resize(300, 100);
             area.show();
             QVERIFY(QTest::qWaitForWindowExposed(&area));
             QMimeData dropped;
             dropped.setText(QStringLiteral("D"));
             sendDrop(area.viewport(), &dropped, QPoint(1, 5));
         },
         "D" + kText},
    };
    return all;
}

}  // namespace

class TestTextAreaMark : public QObject {
    Q_OBJECT
private slots:
    void markStaysFirst_data();
    void markStaysFirst();
    void unmarkedTextsEditAtTheirStart_data();
    void unmarkedTextsEditAtTheirStart();
    void unmarkedTextsKeepTheirOrder_data();
    void unmarkedTextsKeepTheirOrder();
    void aClickAtTheStartStandsAfterTheMark();
    void appendedBytesReadInTheTextsOrder_data();
    void appendedBytesReadInTheTextsOrder();
    void marksThatComeInAsTheyAreAreKeptApart_data();
    void marksThatComeInAsTheyAreAreKeptApart();
};

void TestTextAreaMark::markStaysFirst_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("mark");
    QTest::addColumn<QString>("order");  // the row that writes the text after the mark
    QTest::addColumn<int>("edit");
    QTest::addColumn<QString>("expected");
    const struct {
        const char* label;
        QByteArray mark;
        const char* order;
    } marked[] = {
        {"UTF16", QByteArray("\xFF\xFE"), "UTF16LE"},
        {"UTF16", QByteArray("\xFE\xFF"), "UTF16BE"},
        {"UTF32", QByteArray("\xFF\xFE\0\0", 4), "UTF32LE"},
        {"UTF8", QByteArray("\xEF\xBB\xBF"), "UTF8"},
    };
    for (const auto& m : marked) {
        for (int e = 0; e < edits().size(); ++e) {
            // Every edit under the little-endian mark that decides the order,
            // the ones at the text's start and on its first lines under the
            // others.
            if (m.mark != QByteArray("\xFF\xFE") && e > 6 && e != 8)
                continue;
            QTest::addRow("%s %s: %s", m.label, m.mark.toHex(' ').constData(), edits()[e].name)
                << m.label << m.mark << m.order << e << edits()[e].expected;
        }
    }
}

void TestTextAreaMark::markStaysFirst() {
    QFETCH(QString, label);
    QFETCH(QByteArray, mark);
    QFETCH(QString, order);
    QFETCH(int, edit);
    QFETCH(QString, expected);
    const int row = rowNamed(label.toLatin1());
    const QByteArray bytes = mark + text::encode(kText, rowNamed(order.toLatin1()));
    editor::TextView area;
    area.setBytes(bytes, row);
    edits()[edit].make(area);
    if (QTest::currentTestFailed())
        return;
    const QByteArray after = mark + text::encode(expected, rowNamed(order.toLatin1()));
    QCOMPARE(area.bytes(), after);
    // Undo and redo give back the bytes as they were, step by step.
    editor::TextView undone;
    undone.setBytes(bytes, row);
    edits()[edit].make(undone);
    while (undone.isUndoAvailable()) {
        undone.undo();
        QCOMPARE(text::decode(undone.bytes(), row), QChar(0xFEFF) + shownOf(undone));
    }
    QCOMPARE(undone.bytes(), bytes);
    while (undone.isRedoAvailable())
        undone.redo();
    QCOMPARE(undone.bytes(), after);

    // The area shows what follows the mark, which the bytes read as.
    QCOMPARE(shownOf(area), expected);
    QCOMPARE(text::decode(after, row), QChar(0xFEFF) + expected);
    // The row chosen again reads the same.
    area.setLabel(row);
    QCOMPARE(area.bytes(), after);
    QCOMPARE(shownOf(area), expected);
}

// Without a mark its row reads, an edit at the start goes first, in the
// order the text is read in.
void TestTextAreaMark::unmarkedTextsEditAtTheirStart_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("UTF16 unmarked: big-endian") << "UTF16" << QByteArray("\0a", 2) << QByteArray("\0X\0a", 4);
    QTest::newRow("UTF16LE: the U+FEFF is a character") << "UTF16LE"
                                                        << QByteArray(
                                                               "\xFF\xFE"
                                                               "a\0",
                                                               4)
                                                        << QByteArray(
                                                               "X\0\xFF\xFE"
                                                               "a\0",
                                                               6);
    QTest::newRow("Latin-1") << "ISOLatin1" << QByteArray("\xEF\xBB\xBF") << QByteArray("X\xEF\xBB\xBF");
    QTest::newRow("Shift-JIS") << "ShiftJIS" << QByteArray("\x82\xA0") << QByteArray("X\x82\xA0");
}

void TestTextAreaMark::unmarkedTextsEditAtTheirStart() {
    QFETCH(QString, label);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    editor::TextView area;
    area.setBytes(bytes, rowNamed(label.toLatin1()));
    key(area, Qt::Key_Home, Qt::ControlModifier);
    type(area, "X");
    QCOMPARE(area.bytes(), expected);
    QCOMPARE(shownOf(area), text::decode(expected, rowNamed(label.toLatin1())));
}

// A "UTF16" or "UTF32" text without a mark reads big-endian: an edit that
// leaves it starting with the little-endian mark's bytes (a U+FFFE first)
// gives it the big-endian mark, so it still reads as shown.
void TestTextAreaMark::unmarkedTextsKeepTheirOrder_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("paste");  // U+FFFE pasted at the start, else Delete there
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("U+FFFE pasted first") << "UTF16" << QByteArray("\0a", 2) << true
                                         << QByteArray("\xFE\xFF\xFF\xFE\0a", 6);
    QTest::newRow("the character before U+FFFE deleted")
        << "UTF16" << QByteArray("\0a\xFF\xFE\0b", 6) << false << QByteArray("\xFE\xFF\xFF\xFE\0b", 6);
    QTest::newRow("UTF32: bytes that read as nothing come first")
        << "UTF32" << QByteArray("\0\0\0a\xFF\xFE\0\0\0\0\0b", 12) << false
        << QByteArray("\0\0\xFE\xFF\xFF\xFE\0\0\0\0\0b", 12);
}

void TestTextAreaMark::unmarkedTextsKeepTheirOrder() {
    QFETCH(QString, label);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, paste);
    QFETCH(QByteArray, expected);
    const int row = rowNamed(label.toLatin1());
    editor::TextView area;
    area.setBytes(bytes, row);
    key(area, Qt::Key_Home, Qt::ControlModifier);
    if (paste) {
        QApplication::clipboard()->setText(QString(QChar(0xFFFE)));
        key(area, Qt::Key_V, Qt::ControlModifier);
    } else {
        key(area, Qt::Key_Delete);
    }
    QCOMPARE(area.bytes(), expected);
    QCOMPARE(shownOf(area), text::decode(expected, row));
    while (area.isUndoAvailable()) {
        area.undo();
        QCOMPARE(shownOf(area), text::decode(area.bytes(), row));
    }
    QCOMPARE(area.bytes(), bytes);
}

// A click at the text's very start stands after the mark, and so do the
// carets and selections the program places in bytes.
void TestTextAreaMark::aClickAtTheStartStandsAfterTheMark() {
    editor::TextView area;
    area.setBytes("\xEF\xBB\xBF" + kText.toUtf8(), rowNamed("UTF8"));
    area.resize(300, 100);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QsciScintillaBase& scintilla = area;
    scintilla.SendScintilla(Sci::SCI_GOTOPOS, 10UL);
    QTest::mouseClick(area.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 5));
    QTRY_COMPARE(scintilla.SendScintilla(Sci::SCI_GETCURRENTPOS), 0L);
    type(area, "X");
    QCOMPARE(area.bytes(), "\xEF\xBB\xBFX" + kText.toUtf8());
    // And where the program places them, in bytes.
    area.placeCaret(0);
    QCOMPARE(scintilla.SendScintilla(Sci::SCI_GETCURRENTPOS), 0L);
    QCOMPARE(area.byteOffset(0), 3);
    area.selectBytes({0, 5});
    QCOMPARE(area.selectedBytes().offset, 3);
    QCOMPARE(area.selectedBytes().length, 2);
}

// Bytes the program appends (Open File, the log's entries) read as the whole
// text reads them: in its byte order, or, in an empty text, in the order
// their own mark gives; what is typed after them is written in it.
void TestTextAreaMark::appendedBytesReadInTheTextsOrder_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("appended");
    QTest::addColumn<bool>("inPieces");  // as Open File appends, else appendBytes()
    QTest::addColumn<QByteArray>("typedAfter");
    const QByteArray markedA(
        "\xFF\xFE"
        "a\0",
        4);
    for (const bool inPieces : {false, true}) {
        const char* how = inPieces ? "in pieces" : "whole";
        QTest::addRow("little-endian text, unmarked piece, %s", how)
            << "UTF16" << markedA << QByteArray("b\0", 2) << inPieces << QByteArray("c\0", 2);
        QTest::addRow("unmarked text, little-endian marked piece, %s", how)
            << "UTF16" << QByteArray("\0a", 2) << markedA << inPieces << QByteArray("\0c", 2);
        QTest::addRow("empty text, little-endian marked piece, %s", how)
            << "UTF16" << QByteArray() << markedA << inPieces << QByteArray("c\0", 2);
        QTest::addRow("UTF32 little-endian text, unmarked piece, %s", how)
            << "UTF32" << QByteArray("\xFF\xFE\0\0", 4) << QByteArray("b\0\0\0", 4) << inPieces
            << QByteArray("c\0\0\0", 4);
    }
}

void TestTextAreaMark::appendedBytesReadInTheTextsOrder() {
    QFETCH(QString, label);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, appended);
    QFETCH(bool, inPieces);
    QFETCH(QByteArray, typedAfter);
    const int row = rowNamed(label.toLatin1());
    editor::TextView area;
    area.setBytes(bytes, row);
    if (inPieces) {
        QVERIFY(area.appendInPieces([&](const editor::TextView::Room& room, const editor::TextView::Append& append) {
            room(appended.size());
            return append(appended);
        }));
    } else {
        area.appendBytes(appended);
    }
    QCOMPARE(area.bytes(), bytes + appended);
    // A mark that starts the text is not shown.
    const bool marked = text::leadingMarkLength(bytes + appended, text::encodingRow(row)) > 0;
    const QString mark = marked ? QString(QChar(0xFEFF)) : QString();
    QCOMPARE(mark + shownOf(area), text::decode(bytes + appended, row));
    key(area, Qt::Key_Home, Qt::ControlModifier);
    key(area, Qt::Key_A, Qt::ControlModifier);
    key(area, Qt::Key_Delete);
    QCOMPARE(area.bytes(),
             marked ? (bytes + appended).left(text::leadingMarkLength(bytes + appended, text::encodingRow(row)))
                    : QByteArray());
    area.undo();
    QCOMPARE(area.bytes(), bytes + appended);
    key(area, Qt::Key_End, Qt::ControlModifier);
    type(area, "c");
    QCOMPARE(area.bytes(), bytes + appended + typedAfter);
    QCOMPARE(mark + shownOf(area), text::decode(bytes + appended + typedAfter, row));
}

void TestTextAreaMark::marksThatComeInAsTheyAreAreKeptApart_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("mark");
    for (const char* how : {"set whole", "appended whole", "appended in pieces", "replacing in pieces"})
        QTest::addRow("UTF-8, %s", how) << how << "UTF8" << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("UTF16 little-endian, appended in pieces") << "appended in pieces"
                                                             << "UTF16" << QByteArray("\xFF\xFE");
}

// A marked text that comes into an empty or unmarked one as it is (a load
// or a rewrite in pieces, an append) is shown without its mark all the
// same: Down from the first line keeps its column, Ctrl+D copies no mark.
void TestTextAreaMark::marksThatComeInAsTheyAreAreKeptApart() {
    QFETCH(QString, how);
    QFETCH(QString, label);
    QFETCH(QByteArray, mark);
    const int row = rowNamed(label.toLatin1());
    const QString order = label == "UTF8" ? "UTF8" : "UTF16LE";
    const auto written = [&](const QString& characters) {
        return mark + text::encode(characters, rowNamed(order.toLatin1()));
    };
    const QByteArray bytes = written(QStringLiteral("ab\r\ncd\n"));
    const auto fill = [&](const editor::TextView::Room& room, const editor::TextView::Append& append) {
        room(bytes.size());
        return append(QByteArrayView(bytes).first(2)) && append(QByteArrayView(bytes).sliced(2));
    };
    editor::TextView area;
    area.setBytes(how == "replacing in pieces" ? QByteArray("x") : QByteArray(), row);
    if (how == "set whole")
        area.setBytes(bytes, row);
    else if (how == "appended whole")
        area.appendBytes(bytes);
    else if (how == "appended in pieces")
        QVERIFY(area.appendInPieces(fill));
    else
        QVERIFY(area.replaceInPieces([&](const QByteArray&, const editor::TextView::Room& room,
                                         const editor::TextView::Append& append) { return fill(room, append); }));
    QCOMPARE(area.bytes(), bytes);
    QCOMPARE(shownOf(area), QStringLiteral("ab\r\ncd\n"));
    key(area, Qt::Key_Home, Qt::ControlModifier);
    key(area, Qt::Key_D, Qt::ControlModifier);
    key(area, Qt::Key_Down);
    key(area, Qt::Key_Down);
    type(area, "Z");
    QCOMPARE(area.bytes(), written(QStringLiteral("ab\r\nab\r\nZcd\n")));
}

QTEST_MAIN(TestTextAreaMark)
#include "tst_textarea_mark.moc"

// A text that starts with a byte-order mark its label reads ("UTF16" and
// "UTF32", whose byte order it decides, and the UTF-8 rows) keeps it first
// through every edit a user makes: the area shows what follows it, no line
// holds it, and the bytes after it read as shown, in one byte order, also
// once the row is chosen again.

#include "editor/text_rewrite.h"
#include "editor/textarea.h"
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
#include <optional>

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

// A rewrite of the area's text into `bytes`, its parts taken as the date
// rewrite's work hands them on: the whole text where they are refused.
void rewrite(editor::TextArea& area, const QByteArray& bytes) {
    editor::TextRewrite rewrite(area);
    QVERIFY(rewrite.takesParts());
    const bool taken =
        rewrite.takePart(QByteArrayView(bytes).first(2)) && rewrite.takePart(QByteArrayView(bytes).sliced(2));
    rewrite.returnText();
    rewrite.show(taken ? std::nullopt : std::optional<QByteArray>(bytes));
}

// What bytes read as where the area shows them: a noncharacter as U+FFFD.
QString readAsShown(const QByteArray& bytes, int row) { return text::fromUtf8(text::toDisplay(bytes, row).utf8); }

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
    void aMarkedFirstAppendIsUndoneAlone_data();
    void aMarkedFirstAppendIsUndoneAlone();
    void firstBytesThatOnlyMayBeAMark_data();
    void firstBytesThatOnlyMayBeAMark();
    void anOrderMarkIsKeptApart_data();
    void anOrderMarkIsKeptApart();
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
        QCOMPARE(readAsShown(undone.bytes(), row), QChar(0xFEFF) + shownOf(undone));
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
    QCOMPARE(shownOf(area), readAsShown(expected, rowNamed(label.toLatin1())));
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
    // The mark is kept apart: what is shown is what follows it.
    QCOMPARE(QChar(0xFEFF) + shownOf(area), readAsShown(expected, row));
    while (area.isUndoAvailable()) {
        area.undo();
        QCOMPARE(shownOf(area), readAsShown(area.bytes(), row));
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
    QCOMPARE(mark + shownOf(area), readAsShown(bytes + appended, row));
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
    QCOMPARE(mark + shownOf(area), readAsShown(bytes + appended + typedAfter, row));
}

void TestTextAreaMark::marksThatComeInAsTheyAreAreKeptApart_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("mark");
    for (const char* how :
         {"set whole", "appended whole", "appended in pieces", "replacing in pieces", "rewritten in parts"})
        QTest::addRow("UTF-8, %s", how) << how << "UTF8" << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("UTF16 little-endian, appended in pieces") << "appended in pieces"
                                                             << "UTF16" << QByteArray("\xFF\xFE");
}

// A marked text that comes into an empty or unmarked one as it is (a load
// or a rewrite in pieces, an append) is shown without its mark, never with
// it, not even for a moment: Down from the first line keeps its column,
// Ctrl+D copies no mark.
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
    editor::TextArea owner;
    editor::TextView& area = viewOf(owner);
    area.setBytes(how.contains("replacing") || how.contains("rewritten") ? QByteArray("x") : QByteArray(), row);
    // Never shown with its mark on the way, not even for a moment.
    QStringList shownOnTheWay;
    QObject::connect(&area, &editor::TextView::TextChange, &area, [&] { shownOnTheWay.append(shownOf(area)); });
    if (how == "set whole")
        area.setBytes(bytes, row);
    else if (how == "appended whole")
        area.appendBytes(bytes);
    else if (how == "appended in pieces")
        QVERIFY(area.appendInPieces(fill));
    else if (how == "rewritten in parts")
        rewrite(owner, bytes);
    else
        QVERIFY(area.replaceInPieces([&](const QByteArray&, const editor::TextView::Room& room,
                                         const editor::TextView::Append& append) { return fill(room, append); }));
    QCOMPARE(area.bytes(), bytes);
    QCOMPARE(shownOf(area), QStringLiteral("ab\r\ncd\n"));
    QVERIFY(!shownOnTheWay.isEmpty());
    for (const QString& shown : shownOnTheWay)
        QVERIFY2(!shown.startsWith(QChar(0xFEFF)), qPrintable(shown));
    key(area, Qt::Key_Home, Qt::ControlModifier);
    key(area, Qt::Key_D, Qt::ControlModifier);
    key(area, Qt::Key_Down);
    key(area, Qt::Key_Down);
    type(area, "Z");
    QCOMPARE(area.bytes(), written(QStringLiteral("ab\r\nab\r\nZcd\n")));
}

// The first append into an empty text that brings a mark is one step of
// undo as any append is: undone, the text is empty again; redone, the bytes
// are as they came, the mark kept apart.
void TestTextAreaMark::aMarkedFirstAppendIsUndoneAlone_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("typedFirst");  // typed into the text and deleted before the append
    const QByteArray utf8 = "\xEF\xBB\xBF" + QByteArray("ab\ncd");
    const QByteArray utf16(
        "\xFF\xFE"
        "a\0\n\0",
        6);
    for (const char* how : {"whole", "in pieces"}) {
        for (const bool typedFirst : {false, true}) {
            const char* after = typedFirst ? ", after the user's edits" : "";
            QTest::addRow("UTF-8 %s%s", how, after) << how << "UTF8" << utf8 << typedFirst;
            QTest::addRow("UTF16 little-endian %s%s", how, after) << how << "UTF16" << utf16 << typedFirst;
        }
    }
    QTest::newRow("UTF-8 characters") << "characters"
                                      << "UTF8" << utf8 << false;
}

void TestTextAreaMark::aMarkedFirstAppendIsUndoneAlone() {
    QFETCH(QString, how);
    QFETCH(QString, label);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, typedFirst);
    const int row = rowNamed(label.toLatin1());
    editor::TextView area;
    area.setBytes({}, row);
    if (typedFirst) {
        type(area, "x");
        key(area, Qt::Key_Backspace);
        QCOMPARE(area.bytes(), QByteArray());
    }
    if (how == "whole")
        area.appendBytes(bytes);
    else if (how == "characters")
        area.appendCharacters(text::decode(bytes, row));
    else
        QVERIFY(area.appendInPieces([&](const editor::TextView::Room& room, const editor::TextView::Append& append) {
            room(bytes.size());
            return append(QByteArrayView(bytes).first(1)) && append(QByteArrayView(bytes).sliced(1));
        }));
    const QString shown = text::decode(bytes, row).mid(1);
    QCOMPARE(area.bytes(), bytes);
    QCOMPARE(shownOf(area), shown);
    QVERIFY(area.isUndoAvailable());
    key(area, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(area.bytes(), QByteArray());
    QCOMPARE(shownOf(area), QString());
    key(area, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(area.bytes(), bytes);
    QCOMPARE(shownOf(area), shown);
    // The mark stays out of reach: what is typed at the start goes after it.
    key(area, Qt::Key_Home, Qt::ControlModifier);
    key(area, Qt::Key_Backspace);
    key(area, Qt::Key_Delete);
    QCOMPARE(text::decode(area.bytes(), row), QChar(0xFEFF) + shown.mid(1));
    while (area.isUndoAvailable())
        area.undo();
    QCOMPARE(area.bytes(), QByteArray());
}

// A first piece shorter than a mark that starts one leaves the text to
// come whole; what follows decides, and a text that starts otherwise is
// shown whole, as it is, its first bytes and all.
void TestTextAreaMark::firstBytesThatOnlyMayBeAMark_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("bytes");
    for (const char* how : {"appended in pieces", "replacing in pieces"}) {
        QTest::addRow("UTF-8 U+FF01, %s", how) << how << "UTF8"
                                               << QByteArray(
                                                      "\xEF\xBC\x81"
                                                      "ab\n");
        QTest::addRow("UTF16 U+FF00, %s", how) << how << "UTF16" << QByteArray("\xFF\0\0a\0\n", 6);
    }
}

void TestTextAreaMark::firstBytesThatOnlyMayBeAMark() {
    QFETCH(QString, how);
    QFETCH(QString, label);
    QFETCH(QByteArray, bytes);
    const int row = rowNamed(label.toLatin1());
    const auto fill = [&](const editor::TextView::Room& room, const editor::TextView::Append& append) {
        room(bytes.size());
        return append(QByteArrayView(bytes).first(1)) && append(QByteArrayView(bytes).sliced(1));
    };
    editor::TextView area;
    area.setBytes(how == "replacing in pieces" ? QByteArray("x") : QByteArray(), row);
    if (how == "appended in pieces")
        QVERIFY(area.appendInPieces(fill));
    else
        QVERIFY(area.replaceInPieces([&](const QByteArray&, const editor::TextView::Room& room,
                                         const editor::TextView::Append& append) { return fill(room, append); }));
    QCOMPARE(area.bytes(), bytes);
    QCOMPARE(shownOf(area), readAsShown(bytes, row));
    key(area, Qt::Key_Home, Qt::ControlModifier);
    type(area, "Z");
    QCOMPARE(area.bytes(), text::encode(QStringLiteral("Z"), label == "UTF8" ? row : rowNamed("UTF16BE")) + bytes);
}

// An unmarked "UTF16" or "UTF32" text (big-endian) that an edit leaves
// starting with the little-endian mark's bytes (U+FFFE pasted first or
// brought first by Ctrl+Shift+L, the unit before them deleted) is given the
// big-endian mark kept apart, as a mark it came with: no key or command
// reaches it, and undo and redo give the bytes back exactly, step by step.
void TestTextAreaMark::anOrderMarkIsKeptApart_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("first");      // the keys of the edit that leaves them first
    QTest::addColumn<QByteArray>("marked");  // the bytes it leaves
    QTest::addColumn<QString>("keys");       // the keys after it
    QTest::addColumn<QByteArray>("expected");
    const auto be16 = [](const QString& characters) { return text::encode(characters, rowNamed("UTF16BE")); };
    const QByteArray m16("\xFE\xFF");
    const QByteArray fffe = be16(QStringLiteral(u"\uFFFEa\n"));
    const struct {
        const char* name;
        const char* keys;
        QByteArray expected;
    } after16[] = {
        {"nothing more", "", m16 + fffe},
        {"Home, Backspace", "home backspace", m16 + fffe},
        {"Ctrl+Home, Delete", "start delete", m16 + be16("a\n")},
        {"Ctrl+Home, Shift+End, x", "start select x", m16 + be16("x\n")},
        // The copy keeps U+FFFE's bytes, though it shows as U+FFFD; the
        // mark stays the one kept apart.
        {"Ctrl+D", "duplicate", m16 + be16(QStringLiteral(u"\uFFFEa\n\uFFFEa\n"))},
    };
    for (const auto& row : after16)
        QTest::addRow("UTF16, U+FFFE pasted first: %s", row.name)
            << "UTF16" << be16("a\n") << "start paste" << m16 + fffe << row.keys << row.expected;
    QTest::newRow("UTF16, Ctrl+Shift+L brings U+FFFE first")
        << "UTF16" << be16(QStringLiteral(u"a\n\uFFFEb\n")) << "start linedelete"
        << m16 + be16(QStringLiteral(u"\uFFFEb\n")) << "" << m16 + be16(QStringLiteral(u"\uFFFEb\n"));

    // UTF-32: FF FE 00 00 reads as no character big-endian (shown U+FFFD).
    const QByteArray m32("\0\0\xFE\xFF", 4);
    const QByteArray le32("\xFF\xFE\0\0", 4);
    const QByteArray a("\0\0\0a", 4);
    const QByteArray lf("\0\0\0\n", 4);
    const struct {
        const char* name;
        const char* keys;
        QByteArray expected;
    } after32[] = {
        {"nothing more", "", m32 + le32 + lf},
        {"Home, Backspace", "home backspace", m32 + le32 + lf},
        {"Ctrl+Home, Delete", "start delete", m32 + lf},
        {"Ctrl+D", "duplicate", m32 + le32 + lf + le32 + lf},
    };
    for (const auto& row : after32)
        QTest::addRow("UTF32, the unit before them deleted: %s", row.name)
            << "UTF32" << a + le32 + lf << "start delete" << m32 + le32 + lf << row.keys << row.expected;
}

void TestTextAreaMark::anOrderMarkIsKeptApart() {
    QFETCH(QString, label);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, first);
    QFETCH(QByteArray, marked);
    QFETCH(QString, keys);
    QFETCH(QByteArray, expected);
    const int row = rowNamed(label.toLatin1());
    const int order = rowNamed(label == "UTF16" ? "UTF16BE" : "UTF32BE");
    editor::TextView area;
    area.setBytes(bytes, row);
    const auto press = [&](const QString& names) {
        for (const QString& k : names.split(' ', Qt::SkipEmptyParts)) {
            if (k == "paste") {
                // A keyboard sends no U+FFFE, which is no character.
                QApplication::clipboard()->setText(QString(QChar(0xFFFE)));
                key(area, Qt::Key_V, Qt::ControlModifier);
            } else {
                const std::pair<Qt::Key, Qt::KeyboardModifiers> k2 =
                    k == "start"       ? std::pair{Qt::Key_Home, Qt::KeyboardModifiers(Qt::ControlModifier)}
                    : k == "end"       ? std::pair{Qt::Key_End, Qt::KeyboardModifiers(Qt::ControlModifier)}
                    : k == "home"      ? std::pair{Qt::Key_Home, Qt::KeyboardModifiers()}
                    : k == "up"        ? std::pair{Qt::Key_Up, Qt::KeyboardModifiers()}
                    : k == "select"    ? std::pair{Qt::Key_End, Qt::KeyboardModifiers(Qt::ShiftModifier)}
                    : k == "x"         ? std::pair{Qt::Key_X, Qt::KeyboardModifiers()}
                    : k == "backspace" ? std::pair{Qt::Key_Backspace, Qt::KeyboardModifiers()}
                    : k == "delete"    ? std::pair{Qt::Key_Delete, Qt::KeyboardModifiers()}
                    : k == "duplicate"
                        ? std::pair{Qt::Key_D, Qt::KeyboardModifiers(Qt::ControlModifier)}
                        : std::pair{Qt::Key_L, Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)};
                key(area, k2.first, k2.second);
            }
        }
    };
    // What is shown is what follows the mark, as the bytes read.
    const qsizetype markSize = label == "UTF16" ? 2 : 4;
    const auto shownAfterMark = [&](const QByteArray& now) { return readAsShown(now.sliced(markSize), order); };
    press(first);
    QCOMPARE(area.bytes(), marked);
    QCOMPARE(shownOf(area), shownAfterMark(marked));
    press(keys);
    QCOMPARE(area.bytes(), expected);
    QCOMPARE(shownOf(area), shownAfterMark(expected));
    QList<QByteArray> steps{bytes, marked};
    if (expected != marked)
        steps.append(expected);
    // Undo gives back each step's bytes exactly, down to the text as it was;
    // redo each again.
    for (qsizetype k = steps.size() - 1; k > 0; --k) {
        key(area, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(area.bytes(), steps[k - 1]);
    }
    QVERIFY(!area.isUndoAvailable());
    for (qsizetype k = 1; k < steps.size(); ++k) {
        key(area, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(area.bytes(), steps[k]);
    }
    QVERIFY(!area.isRedoAvailable());
    QCOMPARE(shownOf(area), shownAfterMark(expected));
}

QTEST_MAIN(TestTextAreaMark)
#include "tst_textarea_mark.moc"

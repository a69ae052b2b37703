// The text area keeps its document as labelled bytes: what comes back is
// what went in, whatever the label, and edits change only what they touch.

#include "editor/textarea_accessible.h"
#include "editor/textarea_view.h"
#include "platform/core/mime_text.h"
#include "platform/drop_events.h"
#include "text/display_breaks.h"
#include "text/encodings.h"
#include "textarea_testing.h"

#include <QAccessible>
#include <QApplication>
#include <QByteArrayList>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <climits>
#include <functional>
#include <initializer_list>
#include <thread>

namespace {

// Scintilla's messages and QScintilla's own ways of changing the text or
// the document would go past the area's bytes, map and history: each
// compiles on Scintilla itself, none on a TextArea.
template <class View>
concept SendsMessages = requires(View& view) {
    view.SendScintilla(QsciScintillaBase::SCI_CLEARALL);
};
template <class View>
concept SetsText = requires(View& view) {
    view.setText(QString());
};
template <class View>
concept Appends = requires(View& view) {
    view.append(QString());
};
template <class View>
concept Inserts = requires(View& view) {
    view.insert(QString());
};
template <class View>
concept InsertsAt = requires(View& view) {
    view.insertAt(QString(), 0, 0);
};
template <class View>
concept ReplacesSelection = requires(View& view) {
    view.replaceSelectedText(QString());
};
template <class View>
concept Clears = requires(View& view) {
    view.clear();
};
template <class View>
concept Reads = requires(View& view) {
    view.read(nullptr);
};
template <class View>
concept ChangesCodePage = requires(View& view) {
    view.setUtf8(false);
};
template <class View>
concept SharesDocuments = requires(View& view) {
    view.document();
};
template <class View>
concept SwapsDocuments = requires(View& view, const QsciDocument& document) {
    view.setDocument(document);
};
template <class View>
concept ConvertsLineEnds = requires(View& view) {
    view.convertEols(QsciScintilla::EolUnix);
};
static_assert(SendsMessages<QsciScintilla> && !SendsMessages<editor::TextArea>);
static_assert(SetsText<QsciScintilla> && !SetsText<editor::TextArea>);
static_assert(Appends<QsciScintilla> && !Appends<editor::TextArea>);
static_assert(Inserts<QsciScintilla> && !Inserts<editor::TextArea>);
static_assert(InsertsAt<QsciScintilla> && !InsertsAt<editor::TextArea>);
static_assert(ReplacesSelection<QsciScintilla> && !ReplacesSelection<editor::TextArea>);
static_assert(Clears<QsciScintilla> && !Clears<editor::TextArea>);
static_assert(Reads<QsciScintilla> && !Reads<editor::TextArea>);
static_assert(ChangesCodePage<QsciScintilla> && !ChangesCodePage<editor::TextArea>);
static_assert(SharesDocuments<QsciScintilla> && !SharesDocuments<editor::TextArea>);
static_assert(SwapsDocuments<QsciScintilla> && !SwapsDocuments<editor::TextArea>);
static_assert(ConvertsLineEnds<QsciScintilla> && !ConvertsLineEnds<editor::TextArea>);

// What a user's typing does: an insertion at a byte offset of the shown text.
void typeAt(editor::TextView& area, qint64 shownOffset, const QByteArray& utf8) {
    scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(shownOffset),
                                    utf8.constData());
}

void deleteAt(editor::TextView& area, qint64 shownOffset, qint64 length) {
    scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(shownOffset),
                                    long(length));
}

qint64 shownLength(editor::TextView& area) { return scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_GETLENGTH); }

// A line of bookmarks without line ends, long enough to be shown in display
// lines; blanks only between ASCII characters.
QByteArray flatLine(QByteArray accented) {
    QByteArray line;
    while (line.size() < 20000)
        line += "<DT><A HREF=\"https://example.org/\">caf" + accented + "</A> ";
    return line;
}

// The shown text's lines (display lines), display breaks included.
QList<QByteArray> shownLines(editor::TextView& area) { return area.text().toUtf8().split('\n'); }

// The shown offsets of the display breaks: line feeds that stand for no byte.
QList<qint64> displayBreaks(editor::TextView& area) {
    QList<qint64> breaks;
    const QByteArray shown = area.text().toUtf8();
    for (qint64 at = shown.indexOf('\n'); at >= 0; at = shown.indexOf('\n', at + 1)) {
        if (area.byteOffset(at) == area.byteOffset(at + 1))
            breaks.append(at);
    }
    return breaks;
}

// What the area shows, display breaks left out, is what its bytes read as;
// no display line is much longer than a display line may grow.
void checkShownAsBytes(editor::TextView& area, int row) {
    // A leading byte-order mark is not shown.
    QString read = QString::fromUtf8(text::toDisplay(area.bytes(), row).utf8);
    if (text::leadingMarkLength(area.bytes(), text::encodingRow(row)) > 0 && read.startsWith(QChar(0xFEFF)))
        read.remove(0, 1);
    QCOMPARE(area.shownText(0, shownLength(area)), read);
    QCOMPARE(area.byteLength(), area.bytes().size());
    for (const QByteArray& line : shownLines(area))
        QVERIFY2(line.size() <= text::BreakRule{}.limit + 64, qPrintable(QString::number(line.size())));
}

// Rows of a label and keys, each label with each keys.
void labelsAndKeys(std::initializer_list<const char*> labels, std::initializer_list<const char*> keys) {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("keys");
    for (const char* label : labels)
        for (const char* key : keys)
            QTest::addRow("%s, %s", label, key) << label << key;
}

// Bytes of a Latin-1 text read in a label, then an "x" typed at their end,
// as the undo steps an append goes between; the bytes before the "x".
QByteArray typedX(editor::TextView& area, int row) {
    area.setBytes("\xE9t\xE9", rowNamed("ISOLatin1"));
    area.setLabel(row);
    const QByteArray start = area.bytes();
    area.show();
    area.setFocus();
    press(area, "Ctrl+End");
    QTest::keyClicks(&area, "x");
    return start;
}

}  // namespace

class TestTextArea : public QObject {
    Q_OBJECT
private slots:
    void keepsBytes_data();
    void keepsBytes();
    void relabelKeepsBytes_data();
    void relabelKeepsBytes();
    void editsChangeOnlyWhatTheyTouch_data();
    void editsChangeOnlyWhatTheyTouch();
    void editSequenceKeepsBytesAndShownInStep_data();
    void editSequenceKeepsBytesAndShownInStep();
    void randomEditsUndoAndRedoInStep_data();
    void randomEditsUndoAndRedoInStep();
    void keysKeepBytesAndShownInStep_data();
    void keysKeepBytesAndShownInStep();
    void positionsFollowEdits();
    void appendAndLength();
    void appendsUndoAndRedoWhole_data();
    void appendsUndoAndRedoWhole();
    void appendInPiecesTakesWhatComes_data();
    void appendInPiecesTakesWhatComes();
    void loadedTextShowsAsSetBytes_data();
    void loadedTextShowsAsSetBytes();
    void loadingOnlyWhereBytesShowAsTheyAre_data();
    void loadingOnlyWhereBytesShowAsTheyAre();
    void readOnlyKeepsOnlyTheUserOut_data();
    void readOnlyKeepsOnlyTheUserOut();
    void aDropFromElsewhereIsACopy_data();
    void aDropFromElsewhereIsACopy();
    void reportsEveryChange();
    void accessibleTextWhileListenedTo();
    void controlEndGoesToTheEnd_data();
    void controlEndGoesToTheEnd();
    void readerGetsOffsetsOfTheShownText_data();
    void readerGetsOffsetsOfTheShownText();
    void insertedTextShowsAsItsBytes_data();
    void insertedTextShowsAsItsBytes();
    void byteOrderMarkSurvivesCopyAndPaste_data();
    void byteOrderMarkSurvivesCopyAndPaste();
    void undoPutsBackTheBytesNotTheirSubstitutes_data();
    void undoPutsBackTheBytesNotTheirSubstitutes();
    void longLinesShowInDisplayLines_data();
    void longLinesShowInDisplayLines();
    void editsAtDisplayBreaksKeepBytes_data();
    void editsAtDisplayBreaksKeepBytes();
    void commandsWriteDisplayBreaksBackAsBreaks_data();
    void commandsWriteDisplayBreaksBackAsBreaks();
    void wordDeletionsReachOverDisplayBreaks_data();
    void wordDeletionsReachOverDisplayBreaks();
    void lineCommandsTakeTheTextsLines_data();
    void lineCommandsTakeTheTextsLines();
    void copiesLeaveDisplayBreaksOut_data();
    void copiesLeaveDisplayBreaksOut();
    void readerGetsNoDisplayBreaks();
    void readerMeasuresACharacter_data();
    void readerMeasuresACharacter();
    void readingInPlaceMovesNothing();
    void typingAfterAWholeTextMovesNothing();
    void rectanglesPasteAsRectangles_data();
    void rectanglesPasteAsRectangles();
    void pastesAtSeveralPlacesKeepBytes_data();
    void pastesAtSeveralPlacesKeepBytes();
    void pasteReplacesTheSelection_data();
    void pasteReplacesTheSelection();
    void pasteOfALongLinePlacesBreaks();
    void copyThenPasteGivesTheBytesBack_data();
    void copyThenPasteGivesTheBytesBack();
    void returnWritesTheTextsLineEnd_data();
    void returnWritesTheTextsLineEnd();
    void linesCommandsWriteTheTextsLineEnd_data();
    void linesCommandsWriteTheTextsLineEnd();
    void aDropCarriesItsBytes_data();
    void aDropCarriesItsBytes();
    void enabledLookFollowsTheState_data();
    void enabledLookFollowsTheState();
};

void TestTextArea::keepsBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("label");
    const QByteArray lineEnds("CR\rLF\nCRLF\r\nend");
    QTest::newRow("line ends, UTF-8") << lineEnds << "UTF8";
    QTest::newRow("invalid byte, UTF-8") << QByteArray("ok \xFF\xC3 then \xE9t\xC3\xA9\r\n") << "UTF8";
    QTest::newRow("invalid byte, system default") << QByteArray("a\r\n\xFE\xFF\n") << "SystemDefault";
    QTest::newRow("invalid byte, ASCII") << QByteArray("a\rb\xFF\r\nc\n") << "ASCII";
    QTest::newRow("Latin-1") << QByteArray("caf\xE9\r\nna\xEFve\r") << "ISOLatin1";
    QTest::newRow("Shift-JIS with a broken pair") << QByteArray("\x82\xA0\x82\r\n\x82\xA2") << "ShiftJIS";
    QTest::newRow("empty") << QByteArray() << "UTF8";
}

void TestTextArea::keepsBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, label);
    editor::TextView area;
    area.setBytes(bytes, rowNamed(label.toLatin1()));
    QCOMPARE(area.bytes(), bytes);
    QCOMPARE(area.byteLength(), bytes.size());
}

void TestTextArea::relabelKeepsBytes_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("UTF-8 to Latin-1") << "UTF8"
                                      << "ISOLatin1";
    QTest::newRow("Latin-1 to UTF-8") << "ISOLatin1"
                                      << "UTF8";
    QTest::newRow("UTF-8 to ASCII") << "UTF8"
                                    << "ASCII";
    QTest::newRow("Shift-JIS to system default") << "ShiftJIS"
                                                 << "SystemDefault";
}

void TestTextArea::relabelKeepsBytes() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    const QByteArray bytes("mixed \xC3\xA9\xE9\xFF\x82\xA0\r\nline\rend\n");
    editor::TextView area;
    area.setBytes(bytes, rowNamed(from.toLatin1()));
    area.setLabel(rowNamed(to.toLatin1()));
    QCOMPARE(area.label(), rowNamed(to.toLatin1()));
    QCOMPARE(area.bytes(), bytes);
    area.setLabel(rowNamed(from.toLatin1()));
    QCOMPARE(area.bytes(), bytes);
}

void TestTextArea::editsChangeOnlyWhatTheyTouch_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("typed");        // UTF-8, inserted after the shown prefix
    QTest::addColumn<QByteArray>("shownBefore");  // the shown text before the insertion point
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("UTF-8 keeps the invalid byte") << "UTF8"
                                                  << QByteArray(
                                                         "\xFF"
                                                         "ab\r\n")
                                                  << QByteArray("\xC3\xBC")
                                                  << QByteArray(
                                                         "\xFF"
                                                         "a")
                                                  << QByteArray(
                                                         "\xFF"
                                                         "a\xC3\xBC"
                                                         "b\r\n");
    QTest::newRow("Latin-1 encodes the typed character")
        << "ISOLatin1" << QByteArray("caf\xE9\r\nx") << QByteArray("\xC3\xBC") << QByteArray("caf\xC3\xA9\r\n")
        << QByteArray("caf\xE9\r\n\xFCx");
    QTest::newRow("ASCII keeps the invalid byte before the edit")
        << "ASCII"
        << QByteArray(
               "a\xFF"
               "b")
        << QByteArray("Z") << QByteArray("a\xEF\xBF\xBD") << QByteArray("a\xFFZb");
    QTest::newRow("UTF16 writes in the byte order of the text's mark")
        << "UTF16" << QByteArray("\xFF\xFE<\0", 4) << QByteArray("a") << QByteArray("<")
        << QByteArray("\xFF\xFE<\0a\0", 6);
    QTest::newRow("Shift-JIS inserts a two-byte character")
        << "ShiftJIS" << QByteArray("\x82\xA0|") << QByteArray("\xE3\x81\x84") << QByteArray("\xE3\x81\x82")
        << QByteArray("\x82\xA0\x82\xA2|");
}

void TestTextArea::editsChangeOnlyWhatTheyTouch() {
    QFETCH(QString, label);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, typed);
    QFETCH(QByteArray, shownBefore);
    QFETCH(QByteArray, expected);
    editor::TextView area;
    area.setBytes(bytes, rowNamed(label.toLatin1()));
    typeAt(area, shownBefore.size(), typed);
    QCOMPARE(area.bytes(), expected);
    QCOMPARE(area.byteLength(), expected.size());
    // Deleting what was typed gives the original bytes back.
    deleteAt(area, shownBefore.size(), typed.size());
    QCOMPARE(area.bytes(), bytes);
}

// Edits one after another at run edges, inside runs, at both ends and
// across characters of several bytes: after each, the bytes read in the
// label are what the area shows, and undoing them all gives the bytes back.
void TestTextArea::editSequenceKeepsBytesAndShownInStep_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArrayList>("typed");  // UTF-8 the label can encode
    const QByteArrayList plain = {"x", "yz", "\r\n"};
    QTest::newRow("Latin-1, runs between accents") << "ISOLatin1"
                                                   << QByteArray(
                                                          "ab\xE9\xE9"
                                                          "cdef\xFC"
                                                          "gh\r\nij")
                                                   << plain + QByteArrayList{"\xC3\xA9"};
    QTest::newRow("ASCII, invalid bytes") << "ASCII" << QByteArray("abc\xFE\r\ndef\xFF") << plain;
    QTest::newRow("Shift-JIS, mixed") << "ShiftJIS"
                                      << QByteArray(
                                             "ab\x82\xA0"
                                             "cd\x82\xA2\r\nef")
                                      << plain + QByteArrayList{"\xE3\x81\x82"};
    QTest::newRow("Latin-1, empty") << "ISOLatin1" << QByteArray() << plain + QByteArrayList{"\xC3\xA9"};
    QTest::newRow("Latin-1 over UTF-8, runs of two-byte characters")
        << "ISOLatin1" << QByteArray("caf\xC3\xA9 \xE2\x82\xAC\r\nna\xC3\xAFve") << plain + QByteArrayList{"\xC3\xBC"};
    QTest::newRow("UTF16LE, surrogate pairs") << "UTF16LE"
                                              << QByteArray(
                                                     "a\0=\xD8\0\xDE"
                                                     "b\0\r\0\n\0c\0",
                                                     14)
                                              << plain + QByteArrayList{"\xF0\x9F\x98\x80"};
}

void TestTextArea::editSequenceKeepsBytesAndShownInStep() {
    QFETCH(QString, label);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArrayList, typed);
    const int row = rowNamed(label.toLatin1());
    editor::TextView area;
    area.setBytes(bytes, row);
    // Each step, then the bytes read in the label and what is shown.
    const auto afterEach = [&](const std::function<void()>& step) {
        step();
        return std::pair(text::toDisplay(area.bytes(), row).utf8, area.text().toUtf8());
    };
    const auto characterAfter = [&](qint64 at, long characters) {
        return qint64(scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_POSITIONRELATIVE,
                                                      static_cast<unsigned long>(at), characters));
    };
    const auto shownLength = [&] { return qint64(scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_GETLENGTH)); };

    // Insertions at the start and every third character after, then at the end.
    qint64 at = 0;
    for (int i = 0; at == 0 || at < shownLength(); ++i) {
        const QByteArray& piece = typed[i % typed.size()];
        const auto [read, shown] = afterEach([&] { typeAt(area, at, piece); });
        QCOMPARE(read, shown);
        at = characterAfter(at + piece.size(), 3);
        if (at == 0)
            break;  // fewer than three characters left
    }
    const auto [readAtEnd, shownAtEnd] = afterEach([&] { typeAt(area, shownLength(), "end"); });
    QCOMPARE(readAtEnd, shownAtEnd);
    // The program's append, which the area undoes and redoes itself.
    const QByteArray appended = text::encode(QString::fromUtf8(typed.last() + "\r\n" + typed.first()), row);
    const auto [readAppended, shownAppended] = afterEach([&] { area.appendBytes(appended); });
    QCOMPARE(readAppended, shownAppended);
    // Deletions of two characters inside, and of the first.
    const auto [readInside, shownInside] = afterEach([&] { deleteAt(area, 1, characterAfter(1, 2) - 1); });
    QCOMPARE(readInside, shownInside);
    const auto [readFirst, shownFirst] = afterEach([&] { deleteAt(area, 0, characterAfter(0, 1)); });
    QCOMPARE(readFirst, shownFirst);
    QCOMPARE(area.byteLength(), area.bytes().size());

    const QByteArray edited = area.bytes();
    while (area.isUndoAvailable())
        area.undo();
    QCOMPARE(area.bytes(), bytes);
    while (area.isRedoAvailable())
        area.redo();
    QCOMPARE(area.bytes(), edited);
}

void TestTextArea::randomEditsUndoAndRedoInStep_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<quint32>("seed");
    for (const char* label : {"UTF8", "ISOLatin1", "ShiftJIS", "UTF16LE"}) {
        for (quint32 seed = 1; seed <= 12; ++seed)
            QTest::addRow("%s, seed %u", label, seed) << label << seed;
    }
}

// Typing, removals, the program's appends (whole, as text and in pieces,
// now and then a line long enough for display breaks), undo and redo in a
// random order: after each step the area shows what its bytes read as, and
// undoing everything gives the first bytes back, redoing everything the
// last ones.
void TestTextArea::randomEditsUndoAndRedoInStep() {
    QFETCH(QString, label);
    QFETCH(quint32, seed);
    const int row = rowNamed(label.toLatin1());
    const QStringList typed = {"x", "ab", "\r\n", QString::fromUtf8("\xC3\xA9"), QString::fromUtf8("\xE3\x81\x82")};
    QRandomGenerator random(seed);
    editor::TextView area;
    area.resize(400, 300);
    area.show();
    const QByteArray first = text::encode(QString::fromUtf8("start \xC3\xA9 line\r\nsecond"), row);
    area.setBytes(first, row);
    QByteArray last = first;  // where redoing everything leads
    QString steps;            // told when a step fails
    const auto characterAt = [&](qint64 from, int characters) {
        return qint64(scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_POSITIONRELATIVE,
                                                      static_cast<unsigned long>(from), long(characters)));
    };
    for (int step = 0; step < 40; ++step) {
        const qint64 length = shownLength(area);
        switch (random.bounded(8)) {
        case 0:
        case 1: {
            qint64 at = characterAt(0, random.bounded(int(length) + 1));
            at = at < 0 ? length : at;
            area.insertText(at, typed[random.bounded(typed.size())]);
            steps += QStringLiteral("type at %1, ").arg(at);
            last = area.bytes();
            break;
        }
        case 2: {
            const qint64 from = characterAt(0, random.bounded(int(length) / 2 + 1));
            const qint64 to = characterAt(from, 1 + random.bounded(5));
            if (from < 0 || to <= from)
                break;
            scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(from), long(to));
            area.removeSelectedText();
            steps += QStringLiteral("remove %1-%2, ").arg(from).arg(to);
            last = area.bytes();
            break;
        }
        case 3: {
            const bool longLine = random.bounded(4) == 0;
            const QString added = longLine ? QString::fromUtf8("word \xC3\xA9 ").repeated(2000)
                                           : typed[random.bounded(typed.size())] + "z\r\n";
            const QByteArray bytes = text::encode(added, row);
            const int how = random.bounded(3);
            if (how == 0) {
                area.appendBytes(bytes);
            } else if (how == 1) {
                area.appendText(added.toUtf8());
            } else {
                area.appendInPieces([&](const auto& room, const auto& append) {
                    room(bytes.size());
                    for (qsizetype at = 0; at < bytes.size(); at += 7)
                        append(QByteArrayView(bytes).sliced(at, std::min<qsizetype>(7, bytes.size() - at)));
                    return true;
                });
            }
            steps += QStringLiteral("append %1%2, ").arg(how).arg(longLine ? " a long line" : "");
            last = area.bytes();
            break;
        }
        case 4:
        case 5:
            area.undo();
            steps += QStringLiteral("undo, ");
            break;
        default:
            area.redo();
            steps += QStringLiteral("redo, ");
        }
        QVERIFY2(area.shownText(0, shownLength(area)) == QString::fromUtf8(text::toDisplay(area.bytes(), row).utf8),
                 qPrintable(steps));
    }
    while (area.isUndoAvailable())
        area.undo();
    QVERIFY2(area.bytes() == first, qPrintable(steps));
    while (area.isRedoAvailable())
        area.redo();
    QVERIFY2(area.bytes() == last, qPrintable(steps));
}

// Keys are followed apart from other edits (for speed in large texts): each
// key that edits, one replacing a selection or undoing included, is one
// change, after which the bytes read in the label are what the area shows.
void TestTextArea::keysKeepBytesAndShownInStep_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("Latin-1") << "ISOLatin1"
                             << QByteArray(
                                    "ab\xE9\xE9"
                                    "cd\r\nef\xFC");
    QTest::newRow("Shift-JIS") << "ShiftJIS"
                               << QByteArray(
                                      "ab\x82\xA0"
                                      "cd\r\n\x82\xA2"
                                      "ef");
    QTest::newRow("UTF-8, invalid byte") << "UTF8"
                                         << QByteArray(
                                                "ab\xC3\xA9"
                                                "cd\xFF\r\nef");
}

void TestTextArea::keysKeepBytesAndShownInStep() {
    QFETCH(QString, label);
    QFETCH(QByteArray, bytes);
    const int row = rowNamed(label.toLatin1());
    editor::TextView area;
    area.setBytes(bytes, row);
    QSignalSpy changes(&area, &editor::TextView::TextChange);
    const auto select = [&](long fromCharacter, long toCharacter) {
        const auto at = [&](long character) {
            return scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_POSITIONRELATIVE, 0UL, character);
        };
        scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(at(fromCharacter)),
                                        at(toCharacter));
    };
    const std::function<void()> keys[] = {
        [&] {
            select(2, 2);
            QTest::keyClicks(&area, "x");
        },
        [&] {
            select(1, 4);
            QTest::keyClicks(&area, "y");
        },  // replaces a selection across an accent
        [&] { QTest::keyClick(&area, Qt::Key_Return); },
        [&] { QTest::keyClick(&area, Qt::Key_Backspace); },
        [&] {
            select(0, 0);
            QTest::keyClick(&area, Qt::Key_Delete);
        },
        [&] {
            select(3, 3);
            QTest::keyClicks(&area, "z");
        },
        [&] { QTest::keyClick(&area, Qt::Key_Z, Qt::ControlModifier); },  // undo
    };
    int expected = 0;
    for (const auto& key : keys) {
        key();
        QCOMPARE(changes.count(), ++expected);
        QCOMPARE(QString::fromUtf8(text::toDisplay(area.bytes(), row).utf8), area.text());
        QCOMPARE(area.byteLength(), area.bytes().size());
    }
    while (area.isUndoAvailable())
        area.undo();
    QCOMPARE(area.bytes(), bytes);
}

// Byte offsets and shown positions (what the search selects and colours by)
// stay linked through edits, an offset inside a character finding the
// boundary after it.
void TestTextArea::positionsFollowEdits() {
    editor::TextView area;
    area.setBytes("a\xE9\xE9z", rowNamed("ISOLatin1"));  // shown: a é é z
    QCOMPARE(area.shownPosition(2), 3);
    QCOMPARE(area.byteOffset(5), 3);
    QCOMPARE(area.byteOffset(2), 2);  // inside the first é: the boundary after it
    QCOMPARE(area.byteOffset(4), 3);
    typeAt(area, 0, "\xE2\x82\xAC");  // € has no Latin-1 byte: one substitute byte for three shown
    QCOMPARE(area.bytes(), QByteArray("\x1A"
                                      "a\xE9\xE9z"));
    QCOMPARE(area.shownPosition(3), 6);
    QCOMPARE(area.byteOffset(6), 3);
    QCOMPARE(area.shownPosition(5), scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    area.setLabel(rowNamed("UTF8"));
    QCOMPARE(area.shownPosition(3), 3);
    QCOMPARE(area.byteOffset(4), 4);
}

void TestTextArea::appendAndLength() {
    editor::TextView area;
    area.setBytes("a\r", rowNamed("UTF8"));
    area.appendBytes("\n\xFF");
    QCOMPARE(area.bytes(), QByteArray("a\r\n\xFF"));
    area.setBytes("\xE9", rowNamed("ISOLatin1"));
    area.appendBytes("\xE8\r\n");
    QCOMPARE(area.bytes(), QByteArray("\xE9\xE8\r\n"));
    QCOMPARE(area.byteLength(), 4);
}

void TestTextArea::appendsUndoAndRedoWhole_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("appended");
    QTest::addColumn<QString>("how");
    for (const char* how : {"bytes", "text"}) {
        QTest::addRow("UTF-8, %s", how) << "UTF8"
                                        << QByteArray(
                                               "d\xC3\xA9"
                                               "f\r\n")
                                        << how;
        QTest::addRow("Latin-1, %s", how) << "ISOLatin1" << QByteArray("\xE8\r\n\xFF") << how;
        QTest::addRow("UTF-8, nothing, %s", how) << "UTF8" << QByteArray() << how;
        QTest::addRow("Latin-1, nothing, %s", how) << "ISOLatin1" << QByteArray() << how;
        QTest::addRow("UTF-8, a long line, %s", how) << "UTF8" << flatLine("\xC3\xA9") << how;
        QTest::addRow("Latin-1, a long line, %s", how) << "ISOLatin1" << flatLine("\xE9") << how;
    }
}

// The program's appends (open, the paste button, a dropped text) are undone
// and redone as one step between the user's typing, with the bytes they
// stood for, and Scintilla holds no copy of them for that: it would be as
// large as the opened file.
void TestTextArea::appendsUndoAndRedoWhole() {
    QFETCH(QString, label);
    QFETCH(QByteArray, appended);
    QFETCH(QString, how);
    const int row = rowNamed(label.toLatin1());
    editor::TextView area;
    const QByteArray start = typedX(area, row);
    if (how == "bytes")
        area.appendBytes(appended);
    else
        area.appendText(text::decode(appended, row).toUtf8());
    press(area, "Ctrl+End");
    QTest::keyClicks(&area, "y");
    const QList<QByteArray> states{start, start + "x", start + "x" + appended, start + "x" + appended + "y"};
    QCOMPARE(area.bytes(), states[3]);

    int removedByScintilla = 0;
    connect(&area, &QsciScintillaBase::SCN_MODIFIED, &area, [&](int, int type, const char*, int length) {
        if ((type & QsciScintillaBase::SC_PERFORMED_UNDO) && (type & QsciScintillaBase::SC_MOD_BEFOREDELETE) &&
            length > 1)
            ++removedByScintilla;
    });
    for (int k = 2; k >= 0; --k) {
        area.undo();
        QCOMPARE(area.bytes(), states[k]);
        checkShownAsBytes(area, row);
    }
    QCOMPARE(removedByScintilla, 0);
    QVERIFY(!area.isUndoAvailable());
    for (int k = 1; k <= 3; ++k) {
        area.redo();
        QCOMPARE(area.bytes(), states[k]);
        checkShownAsBytes(area, row);
        if (k == 2)
            QCOMPARE(scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), shownLength(area));
    }
    // Undone by key, then replaced by the user's next edit.
    press(area, "Ctrl+Z");
    press(area, "Ctrl+Z");
    QCOMPARE(area.bytes(), states[1]);
    QTest::keyClicks(&area, "z");
    QCOMPARE(area.bytes(), states[1] + "z");
    QVERIFY(!area.isRedoAvailable());
    // Undone by Scintilla's own message, outside any of the area's edits.
    area.appendBytes(appended);
    scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_UNDO);
    QTRY_COMPARE(area.bytes(), states[1] + "z");
    checkShownAsBytes(area, row);
}

void TestTextArea::appendInPiecesTakesWhatComes_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("appended");
    QTest::addColumn<int>("pieceSize");
    QTest::addColumn<bool>("fails");  // after two pieces
    QTest::addColumn<bool>("readOnly");
    const QByteArray lines = QByteArray(
                                 "ab\xC3\xA9"
                                 "cd\r\n")
                                 .repeated(50);
    for (const bool fails : {false, true}) {
        const char* how = fails ? ", read fails" : "";
        QTest::addRow("UTF-8, characters split between pieces%s", how) << "UTF8" << lines << 3 << fails << false;
        QTest::addRow("UTF-8, a long line%s", how) << "UTF8" << flatLine("\xC3\xA9") << 1000 << fails << false;
        QTest::addRow("Latin-1%s", how) << "ISOLatin1" << QByteArray("\xE9t\xE9\r\n").repeated(50) << 2 << fails
                                        << false;
        QTest::addRow("UTF-8, read-only%s", how) << "UTF8" << lines << 3 << fails << true;
    }
}

// Bytes appended as they are read (a file opened) end up as bytes appended
// whole do, in one step of undo; a read that fails half-way appends none
// of them and leaves the history as it was.
void TestTextArea::appendInPiecesTakesWhatComes() {
    QFETCH(QString, label);
    QFETCH(QByteArray, appended);
    QFETCH(int, pieceSize);
    QFETCH(bool, fails);
    QFETCH(bool, readOnly);
    const int row = rowNamed(label.toLatin1());
    editor::TextView area;
    const QByteArray start = typedX(area, row);
    area.setReadOnly(readOnly);
    QSignalSpy changes(&area, &editor::TextView::TextChange);
    const bool read = area.appendInPieces([&](const auto& room, const auto& append) {
        room(appended.size());
        for (qsizetype at = 0; at < appended.size(); at += pieceSize) {
            if (fails && at == 2 * pieceSize)
                return false;
            append(QByteArrayView(appended).sliced(at, std::min<qsizetype>(pieceSize, appended.size() - at)));
        }
        return true;
    });
    QCOMPARE(read, !fails);
    QCOMPARE(changes.count(), fails ? 0 : 1);
    QCOMPARE(area.bytes(), fails ? start + "x" : start + "x" + appended);
    checkShownAsBytes(area, row);
    QCOMPARE(area.isReadOnly(), readOnly);
    area.setReadOnly(false);
    area.undo();
    QCOMPARE(area.bytes(), fails ? start : start + "x");
    area.redo();
    QCOMPARE(area.bytes(), fails ? start + "x" : start + "x" + appended);
    checkShownAsBytes(area, row);
}

// A text loaded off the user-interface thread and swapped in shows as the
// same bytes given to setBytes would: from the top, with a fresh history,
// the area's settings kept and the user's next edit undoable.
void TestTextArea::loadedTextShowsAsSetBytes_data() {
    QTest::addColumn<QByteArray>("loaded");
    QTest::addColumn<int>("partSize");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("shown");  // whether it can be shown as loaded
    const QByteArray lines = QByteArray("line\r\n").repeated(300) + "last";
    QTest::newRow("lines") << lines << 7 << false << true;
    QTest::newRow("read-only") << lines << 1 << true << true;
    QTest::newRow("characters split, an invalid byte")
        << QByteArray("caf\xc3\xa9 \xf0\x9f\x98\x80 \xff end\n") << 3 << false << true;
    QTest::newRow("nothing") << QByteArray() << 1 << false << true;
    QTest::newRow("line too long to show whole") << QByteArray("x").repeated(20000) << 4096 << false << false;
    QTest::newRow("long line over parts") << "a\n" + QByteArray("x").repeated(20000) << 100 << false << false;
}

void TestTextArea::loadedTextShowsAsSetBytes() {
    QFETCH(QByteArray, loaded);
    QFETCH(int, partSize);
    QFETCH(bool, readOnly);
    QFETCH(bool, shown);
    const int utf8 = rowNamed("UTF8");
    const QByteArray before = QByteArray("before\n").repeated(200);
    editor::TextView area;
    area.resize(300, 200);
    area.show();
    area.setBytes(before, utf8);
    QTest::keyClicks(&area, "Q");  // a step the new text leaves behind
    scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 50UL);
    area.setReadOnly(readOnly);
    const long eolMode = send(area, QsciScintillaBase::SCI_GETEOLMODE);
    QSignalSpy changes(&area, &editor::TextView::TextChange);

    std::optional<editor::LoadingOrder> order = area.orderLoading(loaded.size());
    QVERIFY(order);
    // Made and filled on another thread, as the date rewrite does.
    std::optional<editor::LoadingText> loading;
    bool accepted = true;
    std::thread filler([&] {
        loading = order->make();
        if (!loading) {
            accepted = false;
            return;
        }
        for (qsizetype at = 0; at < loaded.size() && accepted; at += partSize)
            accepted =
                loading->append(QByteArrayView(loaded).sliced(at, std::min<qsizetype>(partSize, loaded.size() - at)));
    });
    filler.join();
    QVERIFY(loading);
    QCOMPARE(accepted, shown);
    QCOMPARE(area.showLoaded(std::move(*loading)), shown);
    if (!shown) {
        QCOMPARE(area.bytes(), "Q" + before);
        QCOMPARE(changes.count(), 0);
        return;
    }
    QCOMPARE(changes.count(), 1);
    QCOMPARE(area.bytes(), loaded);
    QCOMPARE(area.byteLength(), loaded.size());
    checkShownAsBytes(area, utf8);
    QCOMPARE(send(area, QsciScintillaBase::SCI_GETCURRENTPOS), 0L);
    QCOMPARE(send(area, QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), 0L);
    QCOMPARE(send(area, QsciScintillaBase::SCI_GETEOLMODE), eolMode);
    QCOMPARE(area.isReadOnly(), readOnly);
    QVERIFY(!send(area, QsciScintillaBase::SCI_CANUNDO));
    area.setReadOnly(false);
    // Moves along the text read the new one.
    press(area, "Ctrl+End");
    QCOMPARE(send(area, QsciScintillaBase::SCI_GETCURRENTPOS), long(loaded.size()));
    press(area, "Ctrl+Home");
    QTest::keyClicks(&area, "Z");
    QCOMPARE(area.bytes(), "Z" + loaded);
    area.undo();
    QCOMPARE(area.bytes(), loaded);
    area.undo();
    QCOMPARE(area.bytes(), loaded);
}

void TestTextArea::loadingOnlyWhereBytesShowAsTheyAre_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("shown");
    QTest::addColumn<bool>("loads");
    QTest::newRow("UTF-8") << "UTF8" << QByteArray("line\n") << true;
    QTest::newRow("another label") << "ISOLatin1" << QByteArray("line\n") << false;
    // Its new text would most likely need display breaks too.
    QTest::newRow("a line too long to show whole") << "UTF8" << QByteArray("x").repeated(20000) << false;
}

void TestTextArea::loadingOnlyWhereBytesShowAsTheyAre() {
    QFETCH(QString, label);
    QFETCH(QByteArray, shown);
    QFETCH(bool, loads);
    editor::TextView area;
    area.setBytes(shown, rowNamed(label.toLatin1()));
    QCOMPARE(area.showsLoaded(), loads);
    QCOMPARE(area.orderLoading(shown.size()).has_value(), loads);
}

void TestTextArea::readOnlyKeepsOnlyTheUserOut_data() {
    QTest::addColumn<QString>("label");
    QTest::newRow("UTF-8") << "UTF8";
    QTest::newRow("Latin-1") << "ISOLatin1";
}

// A read-only area takes the program's text and appends, never the user's
// keys or pastes, and stays read-only afterwards.
void TestTextArea::readOnlyKeepsOnlyTheUserOut() {
    QFETCH(QString, label);
    editor::TextView area;
    area.setReadOnly(true);
    area.setBytes("one\r", rowNamed(label.toLatin1()));
    area.appendBytes("two\r");
    QCOMPARE(area.bytes(), QByteArray("one\rtwo\r"));
    area.show();
    area.setFocus();
    QTest::keyClicks(&area, "typed");
    QTest::keyClick(&area, Qt::Key_Backspace);
    QTest::keyClick(&area, Qt::Key_Return);
    QTest::keyClick(&area, Qt::Key_Backspace, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    QTest::keyClick(&area, Qt::Key_V, Qt::ControlModifier);
    area.paste();
    QCOMPARE(area.bytes(), QByteArray("one\rtwo\r"));
    QVERIFY(area.isReadOnly());
}

void TestTextArea::aDropFromElsewhereIsACopy_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<Qt::DropAction>("told");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("taken") << false << Qt::CopyAction << QByteArray("droppedtext");
    QTest::newRow("read-only: refused") << true << Qt::IgnoreAction << QByteArray("text");
}

// Text dragged in from elsewhere, its source offering a move, goes in as a
// copy: the source is told so, or that it was refused, and keeps its text.
void TestTextArea::aDropFromElsewhereIsACopy() {
    QFETCH(bool, readOnly);
    QFETCH(Qt::DropAction, told);
    QFETCH(QByteArray, bytes);
    editor::TextView area;
    area.setBytes("text", rowNamed("UTF8"));
    area.setReadOnly(readOnly);
    area.resize(200, 100);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QMimeData dropped;
    dropped.setText(QStringLiteral("dropped"));
    QCOMPARE(sendDrop(area.viewport(), &dropped, QPoint(1, 5)), told);
    QCOMPARE(area.bytes(), bytes);
}

void TestTextArea::reportsEveryChange() {
    editor::TextView area;
    QSignalSpy changes(&area, &editor::TextView::TextChange);
    area.setBytes("abc", rowNamed("UTF8"));
    typeAt(area, 1, "x");
    deleteAt(area, 0, 2);
    area.appendBytes("!");
    QCOMPARE(changes.count(), 4);
    QCOMPARE(area.bytes(), QByteArray("bc!"));
}

// While no assistive technology listens, the area is a plain accessible
// widget; once the platform's bridge to it is up, a screen reader gets the
// area's own text interface (TextAreaAccessible), with offsets in UTF-16
// code units of the characters the area shows. The bridge comes up as the
// event loop runs where the accessibility bus says a reader listens, and
// stays up for the run. tests/with_a11y_bus.sh starts such a bus and sets
// VELORIN_A11Y_BUS, under which a bridge that does not come up fails the
// test; without either, nothing listens and the test skips.
void TestTextArea::accessibleTextWhileListenedTo() {
    editor::TextView area;
    area.setAccessibleName("TextArea1");
    area.setBytes("\xC3\xA9t\xC3\xA9\r\nab", rowNamed("UTF8"));
    const auto textOf = [&] { return QAccessible::queryAccessibleInterface(&area)->textInterface(); };
    // Any wait so far (an earlier test's, setBytes' own where it ran the
    // event loop) may have let the bridge come up: the area is looked at
    // as it is at this moment, with nothing in between.
    const bool upAlready = QAccessible::isActive();
    if (!upAlready) {
        QVERIFY(!textOf());
        if (!qEnvironmentVariableIsSet("VELORIN_A11Y_BUS"))
            QSKIP("no reader listens: run on X11 under tests/with_a11y_bus.sh");
        QVERIFY2(QTest::qWaitFor([] { return QAccessible::isActive(); }, 10'000),
                 "no accessibility bridge came up although the accessibility bus says a reader listens");
    }
    QVERIFY(textOf());
    QCOMPARE(textOf()->characterCount(), 7);
    QCOMPARE(textOf()->text(1, 4), QString::fromUtf8("t\xC3\xA9\r"));
    QCOMPARE(QAccessible::queryAccessibleInterface(&area)->text(QAccessible::Name), QString("TextArea1"));
}

// Whichever way characters come in, the area shows what their bytes in the
// label read as: a character the label cannot write shows as the substitute
// the bytes hold, right away. Undo takes it all back to the bytes before.
void TestTextArea::insertedTextShowsAsItsBytes_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("expected");  // the bytes typed
    const struct {
        const char* label;
        const char* typed;
        QByteArray bytes;
    } cases[] = {
        {"WindowsLatin1", "日本 €", "\x1A\x1A \x80"},
        {"ASCII", "é", "\x1A"},
        {"ShiftJIS", "é日", "\xFC\xFC\x93\xFA"},
        {"UTF16LE", "日é", QByteArray("\xE5\x65\xE9\0", 4)},
        {"ISOLatin1", "é", "\xE9"},
    };
    for (const char* how : {"keys", "input method", "composition", "Ctrl+V", "insertText"})
        for (const auto& c : cases)
            QTest::addRow("%s, %s", c.label, how) << c.label << how << QString::fromUtf8(c.typed) << c.bytes;
    // Keys as QTest::keyClicks types them, ASCII only: a label of symbols
    // has none of those letters.
    QTest::newRow("MacDingbats, keyClicks") << "MacDingbats"
                                            << "keyClicks"
                                            << "a1" << QByteArray("??");
}

void TestTextArea::insertedTextShowsAsItsBytes() {
    QFETCH(QString, label);
    QFETCH(QString, how);
    QFETCH(QString, typed);
    QFETCH(QByteArray, expected);
    const int row = rowNamed(label.toLatin1());
    editor::TextView area;
    const QByteArray before = text::encode(u"<", row);
    area.setBytes(before, row);
    scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    if (how == "keys") {
        for (QChar c : typed)
            QTest::sendKeyEvent(QTest::Click, &area, Qt::Key_unknown, QString(c), Qt::NoModifier);
    } else if (how == "keyClicks") {
        QTest::keyClicks(&area, typed);
    } else if (how == "input method") {
        QInputMethodEvent committed;
        committed.setCommitString(typed);
        QApplication::sendEvent(&area, &committed);
    } else if (how == "composition") {
        // Composed a character more at each event, then committed.
        for (qsizetype i = 1; i <= typed.size(); ++i) {
            QInputMethodEvent composed(typed.first(i), {});
            QApplication::sendEvent(&area, &composed);
        }
        QInputMethodEvent committed;
        committed.setCommitString(typed);
        QApplication::sendEvent(&area, &committed);
    } else if (how == "Ctrl+V") {
        QApplication::clipboard()->setText(typed);
        QTest::keyClick(&area, Qt::Key_V, Qt::ControlModifier);
    } else {
        area.insertText(scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_GETLENGTH), typed);
    }
    QCOMPARE(area.bytes(), before + expected);
    QCOMPARE(area.text(), QString::fromUtf8(text::toDisplay(before + expected, row).utf8));
    while (area.isUndoAvailable())
        area.undo();
    QCOMPARE(area.bytes(), before);
}

// Text that starts with a U+FEFF keeps it on its way to the clipboard and
// back, in every label that can write one. (A mark that starts the whole
// text stays in it, out of reach of selections: here it follows a line.)
void TestTextArea::byteOrderMarkSurvivesCopyAndPaste_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("UTF-8") << "UTF8" << QByteArray("\xEF\xBB\xBF<a>");
    QTest::newRow("system default") << "SystemDefault" << QByteArray("\xEF\xBB\xBF<a>");
    QTest::newRow("UTF-16LE") << "UTF16LE" << QByteArray("\xFF\xFE<\0a\0>\0", 8);
    QTest::newRow("UTF-32BE") << "UTF32BE" << QByteArray("\0\0\xFE\xFF\0\0\0a", 8);
}

void TestTextArea::byteOrderMarkSurvivesCopyAndPaste() {
    QFETCH(QString, label);
    QFETCH(QByteArray, bytes);
    const int row = rowNamed(label.toLatin1());
    const QByteArray lineBefore = text::encode(u"\n", rowNamed(label.toLatin1()));
    editor::TextView area;
    area.setBytes(lineBefore + bytes, row);
    area.selectBytes({lineBefore.size(), bytes.size()});
    QTest::keyClick(&area, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text().front(), QChar(0xFEFF));

    area.setBytes({}, row);
    QTest::keyClick(&area, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(area.bytes(), bytes);
    // Another program's clipboard gives UTF-8 bytes.
    auto* utf8 = new QMimeData;
    utf8->setData("text/plain", text::decode(bytes, row).toUtf8());
    QApplication::clipboard()->setMimeData(utf8);
    area.setBytes({}, row);
    QTest::keyClick(&area, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(area.bytes(), bytes);
}

// Ctrl+End is the area's own (Scintilla's would wrap the whole text first);
// it must do what Scintilla's does: caret at the end, the selection
// extended there with Shift.
void TestTextArea::controlEndGoesToTheEnd_data() {
    QTest::addColumn<bool>("shift");
    QTest::addColumn<long>("anchor");
    QTest::newRow("Ctrl+End") << false << 13L;
    QTest::newRow("Ctrl+Shift+End") << true << 3L;
}

void TestTextArea::controlEndGoesToTheEnd() {
    QFETCH(bool, shift);
    QFETCH(long, anchor);
    editor::TextView area;
    area.setBytes("line one\r\nend", rowNamed("UTF8"));
    scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 3UL);
    QTest::keyClick(&area, Qt::Key_End, shift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    QCOMPARE(scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 13L);
    QCOMPARE(scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_GETANCHOR), anchor);
}

// A reader counts in UTF-16 code units of the shown text: two-byte and
// four-byte characters, line ends and a converting label must not shift
// the caret, selection or text it gets.
void TestTextArea::readerGetsOffsetsOfTheShownText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("label");
    QTest::addColumn<qint64>("shownPosition");
    QTest::addColumn<int>("offset");
    // "\xC3\xA9" is one unit, the emoji two; the lines end CR LF and LF.
    const QByteArray text("ab\xC3\xA9\r\n\xF0\x9F\x98\x80x\ny\xC3\xA9");
    QTest::newRow("start") << text << "UTF8" << qint64(0) << 0;
    QTest::newRow("after a two-byte character") << text << "UTF8" << qint64(4) << 3;
    QTest::newRow("next line") << text << "UTF8" << qint64(6) << 5;
    QTest::newRow("after an emoji") << text << "UTF8" << qint64(10) << 7;
    QTest::newRow("third line") << text << "UTF8" << qint64(12) << 9;
    QTest::newRow("end") << text << "UTF8" << qint64(15) << 11;
    // Latin-1 shows \xE9 as the two bytes of \xC3\xA9.
    QTest::newRow("converting label") << QByteArray("caf\xE9\nx") << "ISOLatin1" << qint64(6) << 5;
}

void TestTextArea::readerGetsOffsetsOfTheShownText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, label);
    QFETCH(qint64, shownPosition);
    QFETCH(int, offset);
    editor::TextView area;
    area.setBytes(bytes, rowNamed(label.toLatin1()));
    // What a reader is given once assistive technology listens (which no
    // platform bridge tells here).
    editor::TextAreaAccessible interface(&area);
    QAccessibleTextInterface* reader = interface.textInterface();
    QVERIFY(reader);
    scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(shownPosition));
    QCOMPARE(reader->cursorPosition(), offset);
    const QString shown = area.text();
    QCOMPARE(reader->characterCount(), shown.size());
    QCOMPARE(reader->text(offset, reader->characterCount()), shown.mid(offset));
    reader->setSelection(0, 0, offset);
    QCOMPARE(scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND), long(shownPosition));
    int start = -1, end = -1;
    reader->selection(0, &start, &end);
    QCOMPARE(start, 0);
    QCOMPARE(end, offset);
    // The reader's units (ShownUnits) follow an edit before the caret.
    scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(shownPosition));
    scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "\xF0\x9F\x98\x80\n");
    QCOMPARE(reader->cursorPosition(), shownPosition > 0 ? offset + 3 : offset);
    // A whole new text: the reader's offsets are the new text's.
    area.setBytes("new\n" + bytes, rowNamed(label.toLatin1()));
    scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(shownPosition) + 4);
    QCOMPARE(reader->cursorPosition(), offset + 4);
    QCOMPARE(reader->characterCount(), area.text().size());
    // The same for a text loaded and swapped in.
    const std::optional<editor::LoadingOrder> order = area.orderLoading(bytes.size() + 6);
    if (std::optional<editor::LoadingText> loading = order ? order->make() : std::nullopt) {
        QVERIFY(loading->append("\xC3\xA9new\n" + bytes));
        QVERIFY(area.showLoaded(std::move(*loading)));
        scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(shownPosition) + 6);
        QCOMPARE(reader->cursorPosition(), offset + 5);
        QCOMPARE(reader->characterCount(), area.text().size());
        QCOMPARE(reader->text(0, reader->characterCount()), area.text());
    }
}

// Bytes that show as a substitute (U+FFFD for bytes that form no character)
// come back as themselves when their removal is undone, not as the bytes the
// label writes for the substitute.
void TestTextArea::undoPutsBackTheBytesNotTheirSubstitutes_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("how");
    for (const char* how : {"Delete", "selection typed over", "Ctrl+X"}) {
        QTest::addRow("ASCII, invalid byte, %s", how) << "ASCII"
                                                      << QByteArray(
                                                             "a\xFF"
                                                             "b\xFE")
                                                      << how;
        QTest::addRow("Shift-JIS, broken pair, %s", how) << "ShiftJIS"
                                                         << QByteArray(
                                                                "\x82\xA0\x82"
                                                                "a")
                                                         << how;
        QTest::addRow("UTF-16LE, lone surrogate, %s", how) << "UTF16LE"
                                                           << QByteArray(
                                                                  "a\0\0\xD8"
                                                                  "b\0",
                                                                  6)
                                                           << how;
    }
}

void TestTextArea::undoPutsBackTheBytesNotTheirSubstitutes() {
    QFETCH(QString, label);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, how);
    const int row = rowNamed(label.toLatin1());
    editor::TextView area;
    area.setBytes(bytes, row);
    // Everything after the first character, the substitute included.
    const long first = scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_POSITIONAFTER, 0UL);
    scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(first),
                                    long(shownLength(area)));
    if (how == "Delete")
        QTest::keyClick(&area, Qt::Key_Delete);
    else if (how == "Ctrl+X")
        QTest::keyClick(&area, Qt::Key_X, Qt::ControlModifier);
    else
        QTest::keyClicks(&area, "z");
    QVERIFY(area.bytes() != bytes);
    while (area.isUndoAvailable())
        area.undo();
    QCOMPARE(area.bytes(), bytes);
    while (area.isRedoAvailable())
        area.redo();
    while (area.isUndoAvailable())
        area.undo();
    QCOMPARE(area.bytes(), bytes);
}

// A line longer than a display line may be is shown in display lines, by
// every way a whole text comes in, whatever the label; the bytes stay as
// they came.
void TestTextArea::longLinesShowInDisplayLines_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("how");
    const QByteArray utf8 = flatLine("\xC3\xA9");
    const QByteArray latin1 = flatLine("\xE9");
    const QByteArray digits = QByteArray("0123456789").repeated(3000);  // no blank: breaks between characters
    const QByteArray cjk = QByteArray("\xE6\x97\xA5\xE6\x9C\xAC\xCC\x81").repeated(3000);  // with combining marks
    for (const char* how : {"set", "appended", "typed appended", "relabelled"}) {
        QTest::addRow("UTF-8, %s", how) << "UTF8" << utf8 << how;
        QTest::addRow("Latin-1, %s", how) << "ISOLatin1" << latin1 << how;
        QTest::addRow("digits, %s", how) << "UTF8" << digits << how;
    }
    QTest::newRow("CJK and marks") << "UTF8" << cjk << "set";
    QTest::newRow("CR line ends") << "UTF8" << utf8 + "\r" + utf8 + "\r"
                                  << "set";
    QTest::newRow("CR LF line ends") << "UTF8" << utf8 + "\r\n" + utf8 + "\r\n"
                                     << "set";
    QTest::newRow("UTF-16LE") << "UTF16LE" << text::encode(QString::fromUtf8(utf8), rowNamed("UTF16LE")) << "set";
}

void TestTextArea::longLinesShowInDisplayLines() {
    QFETCH(QString, label);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, how);
    const int row = rowNamed(label.toLatin1());
    editor::TextView area;
    if (how == "set") {
        area.setBytes(bytes, row);
    } else if (how == "appended") {
        area.setBytes(bytes.left(100), row);
        area.appendBytes(bytes.mid(100));
    } else if (how == "typed appended") {
        area.setBytes(bytes.left(100), row);
        area.appendText(text::decode(bytes.mid(100), row).toUtf8());
    } else {
        area.setBytes(bytes, rowNamed(label == "UTF8" ? "ISOLatin1" : "UTF8"));
        area.setLabel(row);
    }
    QCOMPARE(area.bytes(), bytes);
    QVERIFY(displayBreaks(area).size() >= shownLength(area) / text::BreakRule{}.hard);
    checkShownAsBytes(area, row);
    // Every display line but the last of its line is at least a target long,
    // and one with a blank ends after one.
    const QList<QByteArray> lines = shownLines(area);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].endsWith('\r') || lines[i + 1].startsWith('\r'))
            continue;
        QVERIFY(lines[i].size() >= text::BreakRule{}.target);
        if (lines[i].contains(' '))
            QVERIFY(lines[i].endsWith(' '));
        QVERIFY(!lines[i + 1].startsWith("\xCC\x81"));  // a mark stays with its letter
    }
}

// Keys and edits next to and across a display break change the bytes as
// they would without it: the break itself stands for nothing, Backspace and
// Delete next to it take the character beyond it. Undo takes every edit back
// to the bytes before, redo brings it back.
void TestTextArea::editsAtDisplayBreaksKeepBytes_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("anchor");  // shown offsets from the first display break
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("removedBefore");  // bytes removed before and after the break's byte offset
    QTest::addColumn<int>("removedAfter");
    QTest::addColumn<QByteArray>("inserted");  // bytes inserted there
    const QByteArray utf8 = flatLine("\xC3\xA9");
    const QByteArray latin1 = flatLine("\xE9");
    const QByteArray digits = QByteArray("0123456789").repeated(3000);
    const QByteArray utf16 = text::encode(QString::fromUtf8(utf8), rowNamed("UTF16LE"));
    const QByteArray pasted = QByteArray("pasted words ").repeated(2000);
    // clang-format off
    const struct {
        const char* name;
        int anchor, caret;
        const char* keys;
        int before, after;
        QByteArray inserted;
    } rows[] = {
        {"letter before the break", 0, 0, "x", 0, 0, "x"},
        {"letter after the break", 1, 1, "x", 0, 0, "x"},
        {"blank after the break", 1, 1, " ", 0, 0, " "},
        {"Return before the break", 0, 0, "Return", 0, 0, "\n"},
        {"Return after the break", 1, 1, "Return", 0, 0, "\n"},
        {"Backspace after the break", 1, 1, "Backspace", 1, 0, ""},
        {"Backspace before the break", 0, 0, "Backspace", 1, 0, ""},
        {"Delete before the break", 0, 0, "Delete", 0, 1, ""},
        {"Delete after the break", 1, 1, "Delete", 0, 1, ""},
        {"Shift+Backspace after the break", 1, 1, "Shift+Backspace", 1, 0, ""},
        {"the keypad's Delete before the break", 0, 0, "keypad Delete", 0, 1, ""},
        {"typed over a selection across the break", -3, 4, "x", 3, 3, "x"},
        {"selection across the break deleted", 4, -3, "Delete", 3, 3, ""},
        {"selection up to the break deleted", -3, 0, "Backspace", 3, 0, ""},
        {"selection from after the break deleted", 1, 4, "Backspace", 0, 3, ""},
        {"long line pasted after the break", 1, 1, "Ctrl+V", 0, 0, pasted},
    };
    // clang-format on
    for (const auto& r : rows) {
        QTest::addRow("UTF-8, %s", r.name)
            << "UTF8" << utf8 << r.anchor << r.caret << r.keys << r.before << r.after << r.inserted;
        QTest::addRow("Latin-1, %s", r.name)
            << "ISOLatin1" << latin1 << r.anchor << r.caret << r.keys << r.before << r.after << r.inserted;
        QTest::addRow("no blanks, %s", r.name)
            << "UTF8" << digits << r.anchor << r.caret << r.keys << r.before << r.after << r.inserted;
        // Two bytes a character.
        if (r.inserted.isEmpty())
            QTest::addRow("UTF-16LE, %s", r.name)
                << "UTF16LE" << utf16 << r.anchor << r.caret << r.keys << 2 * r.before << 2 * r.after << QByteArray();
    }
}

// Ctrl+D over a selection across a display break, and a case change over
// one, write the break back as a break: the bytes gain no line end.
void TestTextArea::commandsWriteDisplayBreaksBackAsBreaks_data() {
    labelsAndKeys({"UTF8", "UTF16LE"}, {"Ctrl+D", "Ctrl+Shift+U"});
}

void TestTextArea::commandsWriteDisplayBreaksBackAsBreaks() {
    QFETCH(QString, label);
    QFETCH(QString, keys);
    const int row = rowNamed(label.toLatin1());
    const QString line = QString::fromLatin1(QByteArray("some words ").repeated(2000) + "\n");
    const QByteArray bytes = text::encode(line, row);
    editor::TextView area;
    area.setBytes(bytes, row);
    const QList<qint64> breaks = displayBreaks(area);
    QVERIFY(!breaks.isEmpty());
    // Three characters either side of the first break, which the text has
    // as one run of characters.
    const qint64 from = breaks.front() - 3;
    const qint64 to = breaks.front() + 4;
    const qsizetype first = from;  // no break before it
    scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(from), long(to));
    QTest::keySequence(&area, QKeySequence(keys));
    const QString selected = line.mid(first, 6);
    const QString expected = keys == "Ctrl+D" ? line.left(first + 6) + selected + line.mid(first + 6)
                                              : line.left(first) + selected.toUpper() + line.mid(first + 6);
    QCOMPARE(area.bytes(), text::encode(expected, row));
    checkShownAsBytes(area, row);
    area.undo();
    QCOMPARE(area.bytes(), bytes);
    area.redo();
    QCOMPARE(area.bytes(), text::encode(expected, row));
}

void TestTextArea::editsAtDisplayBreaksKeepBytes() {
    QFETCH(QString, label);
    QFETCH(QByteArray, bytes);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    QFETCH(QString, keys);
    QFETCH(int, removedBefore);
    QFETCH(int, removedAfter);
    QFETCH(QByteArray, inserted);
    const int row = rowNamed(label.toLatin1());
    editor::TextView area;
    area.setBytes(bytes, row);
    const QList<qint64> breaks = displayBreaks(area);
    QVERIFY(!breaks.isEmpty());
    const qint64 at = breaks.front();
    const qint64 byteAt = area.byteOffset(at);
    scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(at + anchor),
                                    long(at + caret));
    if (keys == "Return") {
        QTest::keyClick(&area, Qt::Key_Return);
    } else if (keys == "Backspace") {
        QTest::keyClick(&area, Qt::Key_Backspace);
    } else if (keys == "Delete") {
        QTest::keyClick(&area, Qt::Key_Delete);
    } else if (keys == "Shift+Backspace") {
        QTest::keyClick(&area, Qt::Key_Backspace, Qt::ShiftModifier);
    } else if (keys == "keypad Delete") {
        QTest::keyClick(&area, Qt::Key_Delete, Qt::KeypadModifier);
    } else if (keys == "Ctrl+V") {
        QApplication::clipboard()->setText(QString::fromUtf8(inserted));
        QTest::keyClick(&area, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(&area, keys);
    }
    const QByteArray expected = bytes.left(byteAt - removedBefore) + inserted + bytes.mid(byteAt + removedAfter);
    QCOMPARE(area.bytes(), expected);
    checkShownAsBytes(area, row);
    // Typed again at the same place, once more.
    QTest::keyClicks(&area, "y");
    const QByteArray twice = area.bytes();
    QCOMPARE(twice.size(), expected.size() + text::encode(QStringLiteral("y"), row).size());
    checkShownAsBytes(area, row);

    while (area.isUndoAvailable())
        area.undo();
    QCOMPARE(area.bytes(), bytes);
    checkShownAsBytes(area, row);
    QCOMPARE(displayBreaks(area), breaks);
    while (area.isRedoAvailable())
        area.redo();
    QCOMPARE(area.bytes(), twice);
    checkShownAsBytes(area, row);
    while (area.isUndoAvailable())
        area.undo();
    QCOMPARE(area.bytes(), bytes);
}

// Ctrl+Backspace at a display line's start and Ctrl+Delete at its end take
// the word beyond the display break, as they would were it not there.
void TestTextArea::wordDeletionsReachOverDisplayBreaks_data() {
    labelsAndKeys({"UTF8", "UTF16LE"}, {"Ctrl+Backspace", "Ctrl+Del"});
}

void TestTextArea::wordDeletionsReachOverDisplayBreaks() {
    QFETCH(QString, label);
    QFETCH(QString, keys);
    const int row = rowNamed(label.toLatin1());
    const QString line = QStringLiteral("some words ").repeated(2000) + "\n";
    const QByteArray bytes = text::encode(line, row);
    editor::TextView area;
    area.setBytes(bytes, row);
    const QList<qint64> breaks = displayBreaks(area);
    QVERIFY(!breaks.isEmpty());
    // The characters before the first break, which comes after a blank.
    const qsizetype at = text::decode(bytes.left(area.byteOffset(breaks.front())), row).size();
    QCOMPARE(line[at - 1], QLatin1Char(' '));
    const bool back = keys == "Ctrl+Backspace";
    scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_GOTOPOS,
                                    static_cast<unsigned long>(breaks.front() + (back ? 1 : 0)));
    press(area, keys);
    const QString after = back ? line.left(line.lastIndexOf(' ', at - 2) + 1) + line.mid(at)
                               : line.left(at) + line.mid(line.indexOf(' ', at) + 1);
    QCOMPARE(area.bytes(), text::encode(after, row));
    checkShownAsBytes(area, row);
    press(area, "Ctrl+Z");
    QCOMPARE(area.bytes(), bytes);
    press(area, "Ctrl+Y");
    QCOMPARE(area.bytes(), text::encode(after, row));
}

// In a line the area shows in several, the commands on lines take the
// whole line of the text, every piece of it, and write no line end the
// text does not have; one Ctrl+Z takes the command back, Ctrl+Y brings it
// back. Texts as characters, written in each label.
void TestTextArea::lineCommandsTakeTheTextsLines_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("mark");  // bytes before the text, kept apart
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");  // a character offset
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("copied");  // null: not a copy
    QString words;
    for (int i = 0; i < 1000; ++i)
        words += QStringLiteral("w%1 ").arg(i, 3, 10, QLatin1Char('0'));
    const QString line = words.repeated(4);  // 20,000 characters, shown in pieces of about 2 KiB
    const QString letters = QString(9000, 'a') + QString(9000, 'b');  // no blank: pieces of 4 KiB
    const QString other = QString(10000, 'c');
    const QString text = "short\n" + line + "\nend";
    const QString null;
    // clang-format off
    const struct {
        const char* name;
        QString text;
        int caret;
        const char* key;
        QString after;
        QString copied;
    } rows[] = {
        {"Ctrl+D in the first piece", line + "\n", 1, "Ctrl+D", line + "\n" + line + "\n", null},
        {"Ctrl+D in a later piece", letters + "\n", 12000, "Ctrl+D", letters + "\n" + letters + "\n", null},
        {"Ctrl+D on the last line", "x\n" + letters, 12002, "Ctrl+D", "x\n" + letters + "\n" + letters, null},
        {"Ctrl+T", other + "\n" + letters + "\n", 10001 + 12000, "Ctrl+T", letters + "\n" + other + "\n", null},
        {"Ctrl+Shift+L", text, 6 + 9000, "Ctrl+Shift+L", "short\nend", null},
        {"Ctrl+L", text, 6 + 9000, "Ctrl+L", "short\nend", line + "\n"},
        {"Ctrl+Shift+T", text, 6 + 9000, "Ctrl+Shift+T", text, line + "\n"},
        {"Ctrl+Shift+Backspace", text, 6 + 9000, "Ctrl+Shift+Backspace", "short\n" + line.mid(9000) + "\nend", null},
        {"Ctrl+Shift+Delete", text, 6 + 9000, "Ctrl+Shift+Del", "short\n" + line.left(9000) + "\nend", null},
    };
    // clang-format on
    for (const auto& r : rows)
        for (const char* label : {"UTF8", "UTF16LE"})
            QTest::addRow("%s, %s", label, r.name)
                << label << QByteArray() << r.text << r.caret << r.key << r.after << r.copied;
    QTest::newRow("ISOLatin1, Ctrl+D") << "ISOLatin1" << QByteArray() << rows[1].text << rows[1].caret << "Ctrl+D"
                                       << rows[1].after << null;
    QTest::newRow("UTF16 with a mark, Ctrl+D")
        << "UTF16" << QByteArray("\xFF\xFE") << rows[0].text << rows[0].caret << "Ctrl+D" << rows[0].after << null;
}

void TestTextArea::lineCommandsTakeTheTextsLines() {
    QFETCH(QString, label);
    QFETCH(QByteArray, mark);
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, key);
    QFETCH(QString, after);
    QFETCH(QString, copied);
    const int row = rowNamed(label.toLatin1());
    const int writing = mark.isEmpty() ? row : rowNamed("UTF16LE");
    const QByteArray bytes = mark + text::encode(text, writing);
    const QByteArray expected = mark + text::encode(after, writing);
    editor::TextView area;
    area.setBytes(bytes, row);
    QVERIFY(!displayBreaks(area).isEmpty());
    area.placeCaret(mark.size() + text::encode(text.left(caret), writing).size());
    QApplication::clipboard()->clear();
    press(area, key);
    QCOMPARE(area.bytes(), expected);
    checkShownAsBytes(area, row);
    if (!copied.isNull())
        QCOMPARE(QApplication::clipboard()->text(), copied);
    press(area, "Ctrl+Z");
    QCOMPARE(area.bytes(), bytes);
    checkShownAsBytes(area, row);
    press(area, "Ctrl+Y");
    QCOMPARE(area.bytes(), expected);
    checkShownAsBytes(area, row);
}

// Whatever leaves the area for the clipboard, a selection copied or cut or
// a line copied, holds the characters of its bytes, no display break.
void TestTextArea::copiesLeaveDisplayBreaksOut_data() {
    labelsAndKeys({"UTF8", "ISOLatin1"}, {"Ctrl+C", "Ctrl+X", "Ctrl+Shift+T", "Ctrl+L"});
}

void TestTextArea::copiesLeaveDisplayBreaksOut() {
    QFETCH(QString, label);
    QFETCH(QString, keys);
    const int row = rowNamed(label.toLatin1());
    const QByteArray bytes = flatLine(label == "UTF8" ? "\xC3\xA9" : "\xE9");
    editor::TextView area;
    area.setBytes(bytes, row);
    const QList<qint64> breaks = displayBreaks(area);
    QVERIFY(breaks.size() >= 3);
    // Across two breaks; the line commands take the whole line the caret is
    // on, every display line of it.
    qint64 from = breaks[0] - 5;
    qint64 to = breaks[2] + 5;
    scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(from), long(to));
    const bool lineCommand = keys == "Ctrl+Shift+T" || keys == "Ctrl+L";
    if (lineCommand) {
        scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(breaks[0] + 4));
        from = 0;
        to = shownLength(area);
    }
    const qint64 byteFrom = area.byteOffset(from);
    const qint64 byteTo = area.byteOffset(to);
    QApplication::clipboard()->clear();
    if (keys == "Ctrl+C")
        QTest::keyClick(&area, Qt::Key_C, Qt::ControlModifier);
    else if (keys == "Ctrl+X")
        QTest::keyClick(&area, Qt::Key_X, Qt::ControlModifier);
    else if (keys == "Ctrl+L")
        QTest::keyClick(&area, Qt::Key_L, Qt::ControlModifier);
    else
        QTest::keyClick(&area, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::clipboard()->text(), text::decode(bytes.mid(byteFrom, byteTo - byteFrom), row));
    if (keys == "Ctrl+X" || keys == "Ctrl+L")
        QCOMPARE(area.bytes(), bytes.left(byteFrom) + bytes.mid(byteTo));
    else
        QCOMPARE(area.bytes(), bytes);
    checkShownAsBytes(area, row);
}

// A reader gets the text of the bytes, no display break, with the caret
// and selection where they are in it.
void TestTextArea::readerGetsNoDisplayBreaks() {
    const QByteArray bytes = flatLine("\xF0\x9F\x98\x80");  // two UTF-16 code units each
    editor::TextView area;
    area.setBytes(bytes, rowNamed("UTF8"));
    editor::TextAreaAccessible interface(&area);
    QAccessibleTextInterface* reader = interface.textInterface();
    const QString characters = QString::fromUtf8(bytes);
    QCOMPARE(reader->characterCount(), characters.size());
    QCOMPARE(reader->text(0, reader->characterCount()), characters);
    const QList<qint64> breaks = displayBreaks(area);
    QVERIFY(breaks.size() >= 2);
    for (const qint64 shown : {breaks[1], breaks[1] + 1, breaks[1] + 7}) {
        const int offset = int(QString::fromUtf8(bytes.left(area.byteOffset(shown))).size());
        scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(shown));
        QCOMPARE(reader->cursorPosition(), offset);
        reader->setSelection(0, offset, offset + 5);
        QCOMPARE(area.byteOffset(scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART)),
                 area.byteOffset(shown));
        QCOMPARE(area.shownText(scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART),
                                scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND)),
                 characters.mid(offset, 5));
        int start = -1, end = -1;
        QCOMPARE(reader->textAtOffset(offset, QAccessible::LineBoundary, &start, &end).contains('\n'), false);
    }
}

void TestTextArea::readerMeasuresACharacter_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("character");  // what the rectangle is as wide as
    // "a" then an emoji (two code units) then "b".
    QTest::newRow("first") << 0 << QStringLiteral("a");
    QTest::newRow("beyond the BMP") << 1 << QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("after it") << 3 << QStringLiteral("b");
    QTest::newRow("the end") << 4 << QString();
    // The last offset a reader can name, where the reader's offsets of a
    // text past 2^31 code units end.
    QTest::newRow("INT_MAX") << INT_MAX << QString();
}

// A reader is given the rectangle of the whole character at an offset, and
// nothing beyond the end, whatever offset it names.
void TestTextArea::readerMeasuresACharacter() {
    QFETCH(int, offset);
    QFETCH(QString, character);
    editor::TextView area;
    area.resize(320, 160);
    area.setBytes(
        "a\xF0\x9F\x98\x80"
        "b",
        rowNamed("UTF8"));
    editor::TextAreaAccessible interface(&area);
    QAccessibleTextInterface* reader = interface.textInterface();
    QVERIFY(reader);
    const QRect rect = reader->characterRect(offset);
    QCOMPARE(rect.width(), QFontMetrics(area.font()).horizontalAdvance(character));
    QCOMPARE(rect.height(), QFontMetrics(area.font()).height());
}

// Reading a whole text in place, as Replace, save and the rewrite do, hands
// out Scintilla's own block: the text is not moved into a larger one first
// (which costs a copy of the whole text, 0.1 s at 100 MiB).
void TestTextArea::readingInPlaceMovesNothing() {
    editor::TextView area;
    const QByteArray text = QByteArray("a short line\n").repeated(100000);
    area.setBytes(text, rowNamed("UTF8"));
    const auto* block = reinterpret_cast<const char*>(
        scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER, 0UL, long(shownLength(area))));
    const editor::TextView::Loan lent = area.lend();
    QCOMPARE(static_cast<const void*>(lent.bytes().constData()), static_cast<const void*>(block));
    QVERIFY(lent.bytes() == text);
}

// Keys at the end of a text that came in whole insert where Scintilla made
// room for it, without first moving the whole text to a larger block.
void TestTextArea::typingAfterAWholeTextMovesNothing() {
    editor::TextView area;
    area.setBytes(QByteArray("a short line\n").repeated(100000), rowNamed("UTF8"));
    const auto block = [&] { return scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER, 0UL, 1L); };
    const long before = block();
    area.showEnd();
    QTest::keyClicks(&area, "typed at the end");
    QTest::keyClick(&area, Qt::Key_Return);
    QTest::keyClick(&area, Qt::Key_Return);
    QCOMPARE(block(), before);
    QCOMPARE(area.byteLength(), 1300000 + 18);
}

void TestTextArea::rectanglesPasteAsRectangles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("label");
    QTest::addColumn<long>("caret");  // the rectangle's, from the text's start
    QTest::addColumn<long>("at");     // where it is pasted
    QTest::addColumn<QByteArray>("after");
    // clang-format off
    QTest::newRow("letters")
        << QByteArray("ab\nab\nab") << "UTF8" << 7L << 2L << QByteArray("aba\naba\naba");
    // Scintilla's copy makes them blanks.
    QTest::newRow("NULs")
        << QByteArray("\0b\n\0b\n\0b", 8) << "UTF8" << 7L << 2L << QByteArray("\0b\0\n\0b\0\n\0b\0", 11);
    // Bytes the label reads as no character, shown as U+FFFD: the copy
    // carries them beside its text. The second row goes past the text's
    // end, on a line of its own.
    QTest::newRow("bytes no character reads, UTF-8")
        << QByteArray("\xFF" "1\n\xFF" "2\n") << "UTF8" << 4L << 6L
        << QByteArray("\xFF" "1\n\xFF" "2\n\xFF\n\xFF");
    QTest::newRow("bytes no character reads, Shift-JIS")
        << QByteArray("\xFF" "1\n\xFF" "2\n") << "ShiftJIS" << 8L << 10L
        << QByteArray("\xFF" "1\n\xFF" "2\n\xFF\n\xFF");
    QTest::newRow("a lone surrogate, UTF-16")
        << QByteArray("\xD8\0\0" "1\0\n\xD8\0\0" "2\0\n", 12) << "UTF16" << 8L << 10L
        << QByteArray("\xD8\0\0" "1\0\n\xD8\0\0" "2\0\n\xD8\0\0\n\xD8\0", 18);
    // clang-format on
}

// A rectangle copied goes back in as one, every byte of it: a piece on
// each line.
void TestTextArea::rectanglesPasteAsRectangles() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, label);
    QFETCH(long, caret);
    QFETCH(long, at);
    QFETCH(QByteArray, after);
    editor::TextView area;
    area.setBytes(bytes, rowNamed(label.toLatin1()));
    scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONANCHOR, 0UL);
    scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONCARET,
                                    static_cast<unsigned long>(caret));
    area.copy();
    scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(at));
    area.paste();
    QCOMPARE(area.bytes(), after);
}

void TestTextArea::pastesAtSeveralPlacesKeepBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("selections");  // as selectAs() reads them
    QTest::addColumn<QString>("way");         // "paste" (Ctrl+V), or "drop" where the caret is
    QTest::addColumn<QByteArray>("pasted");   // text/plain, UTF-8
    QTest::addColumn<bool>("rectangular");
    QTest::addColumn<QByteArray>("offered");  // the label's own bytes beside it, if any
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<qint64>("caretByte");  // a rectangle's start, or after the text
    const QByteArray nul("x\0y", 3);
    // clang-format off
    QTest::newRow("a rectangle's rows, NULs and all, into a CR LF text")
        << QByteArray("ab\r\nab\r\nab") << "UTF8" << "caret 1" << "paste" << QByteArray("x\0y\r\nz\0w\r\n", 10) << true
        << QByteArray() << QByteArray("ax\0yb\r\naz\0wb\r\nab", 16) << qint64(1);
    QTest::newRow("a rectangle's rows past the text's end, on lines of its line end")
        << QByteArray("ab\r\n d") << "UTF8" << "caret 5" << "paste" << QByteArray("x\ny\0\n", 5) << true
        << QByteArray() << QByteArray("ab\r\n xd\r\n y\0", 12) << qint64(5);
    QTest::newRow("a rectangle's rows between lone CRs")
        << QByteArray("ab\nab\n") << "UTF8" << "caret 1" << "paste" << QByteArray("1\r2") << true
        << QByteArray() << QByteArray("a1b\na2b\n") << qint64(1);
    QTest::newRow("a rectangle of the label's own bytes")
        << QByteArray("ab\nab") << "ISOLatin1" << "caret 1" << "paste" << QByteArray("?\n?") << true
        << QByteArray("\xE9\0\n\xE8", 4) << QByteArray("a\xE9\0b\na\xE8" "b", 8) << qint64(1);
    QTest::newRow("a rectangle into a UTF-16 text, past its end")
        << QByteArray("\0a\0\r\0\n\0a", 8) << "UTF16" << "caret 0" << "paste" << QByteArray("x\ny\nz") << true
        << QByteArray() << QByteArray("\0x\0a\0\r\0\n\0y\0a\0\r\0\n\0z", 18) << qint64(0);
    QTest::newRow("a rectangle dropped, NULs and all, into a CR LF text")
        << QByteArray("ab\r\nab\r\nab") << "UTF8" << "caret 1" << "drop" << QByteArray("x\0y\r\nz\0w\r\n", 10) << true
        << QByteArray() << QByteArray("ax\0yb\r\naz\0wb\r\nab", 16) << qint64(1);
    QTest::newRow("a rectangle dropped past the text's end")
        << QByteArray("ab\r\n d") << "UTF8" << "caret 5" << "drop" << QByteArray("x\ny\0\n", 5) << true
        << QByteArray() << QByteArray("ab\r\n xd\r\n y\0", 12) << qint64(5);
    QTest::newRow("CR LF over two selections")
        << QByteArray("hello world") << "UTF8" << "select 0 1 6 7" << "paste" << QByteArray("one\r\ntwo\r\n") << false
        << QByteArray() << QByteArray("hello one\r\ntwo\r\norld") << qint64(16);
    QTest::newRow("a NUL over two selections")
        << QByteArray("hello world") << "UTF8" << "select 0 1 6 7" << "paste" << nul << false
        << QByteArray() << QByteArray("hello x\0yorld", 13) << qint64(9);
    QTest::newRow("a NUL and a lone CR into a rectangle")
        << QByteArray("ab\r\ncd\r\n") << "UTF8" << "rectangle 0 5" << "paste" << QByteArray("x\0\ry", 4) << false
        << QByteArray() << QByteArray("x\0\ryb\r\nd\r\n", 10) << qint64(4);
    // clang-format on
}

// A paste where the area's one place does not serve, a rectangle's or one
// over several selections, and a rectangle dropped, put in every byte of
// what they carry: NULs, and line ends but those between a rectangle's
// rows, which place each row at the caret's x on a line of its own (past
// the text's end, a new line of the text's line end). Over several
// selections the text goes in once, in place of the main one; into a
// rectangle, in place of its top row, the others cleared. Undo takes the
// text back as it was.
void TestTextArea::pastesAtSeveralPlacesKeepBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, label);
    QFETCH(QString, selections);
    QFETCH(QString, way);
    QFETCH(QByteArray, pasted);
    QFETCH(bool, rectangular);
    QFETCH(QByteArray, offered);
    QFETCH(QByteArray, after);
    QFETCH(qint64, caretByte);
    editor::TextView area;
    area.resize(320, 160);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    area.setBytes(bytes, rowNamed(label.toLatin1()));
    area.setFocus();
    selectAs(area, selections);
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/plain"), pasted);
    if (rectangular)
        data->setData(QStringLiteral("text/x-qscintilla-rectangular"), QByteArray());
    if (!offered.isEmpty())
        platform::offerBytes(*data, offered, area.bytesRow());
    if (way == "drop") {
        const long at = send(area, QsciScintillaBase::SCI_GETCURRENTPOS);
        const QPoint point(int(send(area, QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, at)) + 1,
                           int(send(area, QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, at)) + 4);
        sendDrop(area.viewport(), data, point);
        delete data;
    } else {
        QGuiApplication::clipboard()->setMimeData(data);
        press(area, "Ctrl+V");
    }
    QCOMPARE(area.bytes(), after);
    QCOMPARE(area.byteOffset(send(area, QsciScintillaBase::SCI_GETCURRENTPOS)), caretByte);
    checkShownAsBytes(area, rowNamed(label.toLatin1()));
    area.undo();
    QCOMPARE(area.bytes(), bytes);
}

// A paste, by the Edit command or Ctrl+V, takes the place of the selection
// with every line end and NUL as it comes, written in the label's encoding,
// and leaves the caret after it.
void TestTextArea::pasteReplacesTheSelection_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("eolMode");
    QTest::addColumn<long>("from");
    QTest::addColumn<long>("to");
    QTest::addColumn<QByteArray>("pasted");  // UTF-8
    QTest::addColumn<bool>("asBytes");       // as another program's text comes: its UTF-8 bytes
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<qint64>("caretByte");
    const int lf = QsciScintillaBase::SC_EOL_LF;
    const int crlf = QsciScintillaBase::SC_EOL_CRLF;
    QTest::newRow("over a selection") << QByteArray("hello world") << "UTF8" << lf << 6L << 11L << QByteArray("there")
                                      << false << false << QByteArray("hello there") << qint64(11);
    QTest::newRow("at the caret, by key") << QByteArray("ab") << "UTF8" << lf << 1L << 1L << QByteArray("xyz") << false
                                          << true << QByteArray("axyzb") << qint64(4);
    QTest::newRow("line ends and NULs as they come")
        << QByteArray("<>") << "UTF8" << lf << 1L << 1L << QByteArray("a\r\nb\rc\0d\n", 9) << true << true
        << QByteArray("<a\r\nb\rc\0d\n>", 11) << qint64(10);
    QTest::newRow("CR LF into the empty text")
        << QByteArray() << "UTF8" << lf << 0L << 0L << QByteArray("one\r\ntwo\r\n") << false << true
        << QByteArray("one\r\ntwo\r\n") << qint64(10);
    QTest::newRow("LF into a CR LF document") << QByteArray("x\r\n") << "UTF8" << crlf << 1L << 1L << QByteArray("a\nb")
                                              << true << false << QByteArray("xa\nb\r\n") << qint64(4);
    QTest::newRow("CR LF, UTF-16") << QByteArray("\0x", 2) << "UTF16" << lf << 1L << 1L << QByteArray("a\r\n") << true
                                   << true << QByteArray("\0x\0a\0\r\0\n", 8) << qint64(8);
    QTest::newRow("Latin-1") << QByteArray("caf\xE9 !") << "ISOLatin1" << lf << 6L << 6L
                             << QByteArray("\xC3\xA9t\xC3\xA9") << false << true << QByteArray("caf\xE9 \xE9t\xE9!")
                             << qint64(8);
    QTest::newRow("another program's UTF-8, mark and all")
        << QByteArray("ab") << "UTF8" << lf << 1L << 1L << QByteArray("\xEF\xBB\xBFx\xC3\xA9") << true << true
        << QByteArray(
               "a\xEF\xBB\xBFx\xC3\xA9"
               "b")
        << qint64(7);
    QTest::newRow("another program's ill-formed UTF-8")
        << QByteArray("ab") << "UTF8" << lf << 1L << 1L << QByteArray("x\xFFy") << true << true
        << QByteArray("ax\xEF\xBF\xBDyb") << qint64(6);
    QTest::newRow("another program's ill-formed UTF-8, Latin-1")
        << QByteArray("ab") << "ISOLatin1" << lf << 1L << 1L << QByteArray("\xC3\xA9\xFF") << true << true
        << QByteArray(
               "a\xE9\x1A"
               "b")
        << qint64(3);
}

void TestTextArea::pasteReplacesTheSelection() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, label);
    QFETCH(int, eolMode);
    QFETCH(long, from);
    QFETCH(long, to);
    QFETCH(QByteArray, pasted);
    QFETCH(bool, asBytes);
    QFETCH(bool, byKey);
    QFETCH(QByteArray, after);
    QFETCH(qint64, caretByte);
    editor::TextView area;
    scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_SETEOLMODE, static_cast<unsigned long>(eolMode));
    area.setBytes(bytes, rowNamed(label.toLatin1()));
    scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(from), to);
    auto* data = new QMimeData;
    if (asBytes) {
        data->setData(QStringLiteral("text/plain;charset=utf-8"), pasted);
        data->setData(QStringLiteral("text/plain"), pasted);
    } else {
        data->setText(QString::fromUtf8(pasted));
    }
    QGuiApplication::clipboard()->setMimeData(data);
    if (byKey)
        QTest::keyClick(&area, Qt::Key_V, Qt::ControlModifier);
    else
        area.paste();
    QCOMPARE(area.bytes(), after);
    QCOMPARE(area.byteOffset(scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)), caretByte);
    area.undo();
    QCOMPARE(area.bytes(), bytes);
}

// A line too long for one display line comes in by paste in display lines,
// as it does by open.
void TestTextArea::pasteOfALongLinePlacesBreaks() {
    editor::TextView area;
    area.setBytes("before\nafter", rowNamed("UTF8"));
    scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 7UL);
    const QByteArray line = flatLine("\xC3\xA9");
    QGuiApplication::clipboard()->setText(QString::fromUtf8(line));
    QTest::keyClick(&area, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(area.bytes(), "before\n" + line + "after");
    checkShownAsBytes(area, rowNamed("UTF8"));
    QVERIFY(!displayBreaks(area).isEmpty());
    QCOMPARE(area.byteOffset(scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)), 7 + line.size());
    area.undo();
    QCOMPARE(area.bytes(), QByteArray("before\nafter"));
}

void TestTextArea::copyThenPasteGivesTheBytesBack_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("pastedUnder");  // the label of the area it is pasted into
    QTest::addColumn<QByteArray>("after");     // the bytes pasted at its end
    QTest::addColumn<QString>("readable");     // what another program reads
    const QByteArray invalid(
        "a\xFF"
        "b\xE9"
        "c\r\n");
    QTest::newRow("invalid in UTF-8") << invalid << "SystemDefault"
                                      << "SystemDefault" << invalid << QString("a\uFFFDb\uFFFDc\r\n");
    QTest::newRow("invalid in Shift-JIS") << QByteArray("x\x81\r\n\x82\xA0") << "ShiftJIS"
                                          << "ShiftJIS" << QByteArray("x\x81\r\n\x82\xA0") << QString();
    QTest::newRow("under another label, as characters")
        << QByteArray("\xE9\r\n") << "ISOLatin1"
        << "UTF8" << QByteArray("\xC3\xA9\r\n") << QString("\u00E9\r\n");
}

// What Copy (Ctrl+C) takes goes back exactly by Ctrl+V into a text of the
// same label, bytes invalid in it included; another program, or a text of
// another label, reads the characters.
void TestTextArea::copyThenPasteGivesTheBytesBack() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, label);
    QFETCH(QString, pastedUnder);
    QFETCH(QByteArray, after);
    QFETCH(QString, readable);
    editor::TextView copied;
    copied.setBytes(bytes, rowNamed(label.toLatin1()));
    press(copied, "Ctrl+A");
    press(copied, "Ctrl+C");
    if (!readable.isEmpty())
        QCOMPARE(QGuiApplication::clipboard()->text(), readable);
    editor::TextView area;
    area.setBytes("<>", rowNamed(pastedUnder.toLatin1()));
    send(area, QsciScintillaBase::SCI_GOTOPOS, 1);
    press(area, "Ctrl+V");
    QCOMPARE(area.bytes(), "<" + after + ">");
    checkShownAsBytes(area, rowNamed(pastedUnder.toLatin1()));
    area.undo();
    QCOMPARE(area.bytes(), QByteArray("<>"));
    area.redo();
    QCOMPARE(area.bytes(), "<" + after + ">");
}

void TestTextArea::returnWritesTheTextsLineEnd_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("CR LF") << QByteArray("a\r\nb") << "UTF8"
                           << "Return" << QByteArray("\r\n");
    QTest::newRow("CR LF, Shift+Return") << QByteArray("a\r\nb") << "UTF8"
                                         << "Shift+Return" << QByteArray("\r\n");
    QTest::newRow("CR LF, the keypad's Enter") << QByteArray("a\r\nb") << "UTF8"
                                               << "Enter" << QByteArray("\r\n");
    QTest::newRow("CR") << QByteArray("a\rb") << "UTF8"
                        << "Return" << QByteArray("\r");
    QTest::newRow("LF") << QByteArray("a\nb") << "UTF8"
                        << "Return" << QByteArray("\n");
    QTest::newRow("none") << QByteArray("ab") << "UTF8"
                          << "Return" << QByteArray("\n");
    QTest::newRow("mixed: the first") << QByteArray("a\r\nb\nc\rd") << "UTF8"
                                      << "Return" << QByteArray("\r\n");
    QTest::newRow("CR LF after a line shown in display lines") << flatLine("\xC3\xA9") + "\r\nb"
                                                               << "UTF8"
                                                               << "Return" << QByteArray("\r\n");
    QTest::newRow("CR LF in UTF-16") << QByteArray("\0a\0\r\0\n\0b", 8) << "UTF16"
                                     << "Return" << QByteArray("\0\r\0\n", 4);
}

// Return (Shift+Return, the keypad's Enter) writes the line end the text
// already uses, its first, LF where it has none; undo takes it out.
void TestTextArea::returnWritesTheTextsLineEnd() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, label);
    QFETCH(QString, key);
    QFETCH(QByteArray, written);
    editor::TextView area;
    area.setBytes(bytes, rowNamed(label.toLatin1()));
    area.show();
    area.setFocus();
    press(area, "Ctrl+End");
    if (key == "Enter")
        QTest::keyClick(&area, Qt::Key_Enter, Qt::KeypadModifier);
    else
        press(area, key);
    QCOMPARE(area.bytes(), bytes + written);
    checkShownAsBytes(area, rowNamed(label.toLatin1()));
    QTest::keyClicks(&area, "z");
    QCOMPARE(area.bytes(), bytes + written + (label == "UTF16" ? QByteArray("\0z", 2) : QByteArray("z")));
    area.undo();
    QCOMPARE(area.bytes(), bytes);
}

void TestTextArea::linesCommandsWriteTheTextsLineEnd_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QByteArray>("after");
    const QStringList duplicateFirst = {"Ctrl+Home", "Ctrl+D"};
    const QStringList duplicateLast = {"Ctrl+End", "Ctrl+D"};
    QTest::newRow("Ctrl+D, CR LF") << QByteArray("ab\r\ncd\r\n") << "UTF8" << duplicateFirst
                                   << QByteArray("ab\r\nab\r\ncd\r\n");
    QTest::newRow("Ctrl+D on the last line, CR")
        << QByteArray("ab\rcd") << "UTF8" << duplicateLast << QByteArray("ab\rcd\rcd");
    QTest::newRow("Ctrl+D, the first line end rules")
        << QByteArray("ab\r\ncd\nef") << "UTF8" << duplicateLast << QByteArray("ab\r\ncd\nef\r\nef");
    QTest::newRow("Ctrl+D, CR LF, UTF-16")
        << QByteArray("\0a\0\r\0\n\0b", 8) << "UTF16" << duplicateLast << QByteArray("\0a\0\r\0\n\0b\0\r\0\n\0b", 14);
    QTest::newRow("Ctrl+D, CR LF after a mark") << QByteArray(
                                                       "\xEF\xBB\xBF"
                                                       "ab\r\ncd\n")
                                                << "UTF8" << duplicateFirst
                                                << QByteArray(
                                                       "\xEF\xBB\xBF"
                                                       "ab\r\nab\r\ncd\n");
    QTest::newRow("Ctrl+T on the last line, CR LF")
        << QByteArray("ab\r\ncd") << "UTF8" << QStringList{"Ctrl+End", "Ctrl+T"} << QByteArray("cd\r\nab");
    QTest::newRow("Ctrl+D, no line end: LF") << QByteArray("ab") << "UTF8" << duplicateFirst << QByteArray("ab\nab");
}

// Scintilla's own commands that write a line end (Ctrl+D, of those the area
// binds a key to) write the text's first, LF where it has none, and those
// that move lines keep the line ends where they are; undo gives the text
// back.
void TestTextArea::linesCommandsWriteTheTextsLineEnd() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, label);
    QFETCH(QStringList, keys);
    QFETCH(QByteArray, after);
    editor::TextView area;
    area.setBytes(bytes, rowNamed(label.toLatin1()));
    for (const QString& key : keys)
        press(area, key);
    QCOMPARE(area.bytes(), after);
    checkShownAsBytes(area, rowNamed(label.toLatin1()));
    while (area.isUndoAvailable())
        area.undo();
    QCOMPARE(area.bytes(), bytes);
}

void TestTextArea::aDropCarriesItsBytes_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("dropped");  // text/plain, UTF-8
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("NUL and CR LF") << "UTF8" << QByteArray("x\0y\r\n", 5) << QByteArray("ax\0y\r\nb", 7);
    QTest::newRow("CR and LF, Latin-1") << "ISOLatin1" << QByteArray("\xC3\xA9\rz\n") << QByteArray("a\xE9\rz\nb");
}

// Text dropped from elsewhere goes in where it lands with every line end
// and NUL it carries, selected, as one step of undo.
void TestTextArea::aDropCarriesItsBytes() {
    QFETCH(QString, label);
    QFETCH(QByteArray, dropped);
    QFETCH(QByteArray, after);
    editor::TextView area;
    area.setBytes("ab", rowNamed(label.toLatin1()));
    area.resize(200, 100);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QMimeData data;
    data.setData(QStringLiteral("text/plain"), dropped);
    const QPoint between(int(send(area, QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, 1)),
                         int(send(area, QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, 1)) + 4);
    QCOMPARE(sendDrop(area.viewport(), &data, between), Qt::CopyAction);
    QCOMPARE(area.bytes(), after);
    QCOMPARE(area.selectedBytes().offset, 1);
    QCOMPARE(area.selectedBytes().length, after.size() - 2);
    area.undo();
    QCOMPARE(area.bytes(), QByteArray("ab"));
}

// Recolouring makes Scintilla wrap the whole text again, so a hidden area
// (the main text while a task runs) takes the look of its state when shown.
void TestTextArea::enabledLookFollowsTheState_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("looksEnabled");
    QTest::newRow("disabled while shown") << "disable" << false;
    QTest::newRow("enabled again while shown") << "disable enable" << true;
    QTest::newRow("disabled and enabled while hidden") << "hide disable enable show" << true;
    QTest::newRow("disabled while hidden, then shown") << "hide disable show" << false;
    QTest::newRow("enabled while hidden, then shown") << "disable hide enable show" << true;
    QTest::newRow("disabled before it was ever shown") << "new disable show" << false;
}

void TestTextArea::enabledLookFollowsTheState() {
    QFETCH(QString, steps);
    QFETCH(bool, looksEnabled);
    const auto look = [](editor::TextView& area) {
        return std::pair(scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, 0UL),
                         scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, 0UL));
    };
    editor::TextView reference;
    reference.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reference));
    const auto enabledLook = look(reference);
    reference.setEnabled(false);
    const auto disabledLook = look(reference);
    QVERIFY(enabledLook != disabledLook);

    editor::TextView area;
    area.setBytes("some text\n", rowNamed("UTF8"));
    if (!steps.startsWith(QLatin1String("new"))) {
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
    }
    for (const QString& step : steps.split(' ')) {
        if (step == QLatin1String("disable") || step == QLatin1String("enable"))
            area.setEnabled(step == QLatin1String("enable"));
        else if (step == QLatin1String("hide"))
            area.hide();
        else if (step == QLatin1String("show"))
            area.show();
    }
    QCOMPARE(look(area), looksEnabled ? enabledLook : disabledLook);
}

QTEST_MAIN(TestTextArea)
#include "tst_textarea.moc"

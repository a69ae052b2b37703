// Caret moves and word or line deletions by key: where they take the caret
// and the selection is where Scintilla's own commands take them, and in a
// large text still being wrapped they, and large edits by key, wrap nothing
// beyond the view.

#include "editor/textarea_view.h"
#include "text/encodings.h"
#include "textarea_testing.h"

#include <Qsci/qsciscintilla.h>

#include <QSignalSpy>
#include <QTest>

namespace {

using Sci = QsciScintillaBase;

// Rows that wrap in a small area, an indented line, a blank line between
// paragraphs, a short line, characters of two, three and four bytes, and
// CR LF and LF line ends.
QByteArray wrappingText() {
    QByteArray text;
    for (int round = 0; round < 3; ++round) {
        text +=
            "    an indented line of words enough to wrap over two or three rows of this area\r\n"
            "second caf\xC3\xA9 line \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E with an emoji \xF0\x9F\x98\x80 and "
            "more words that wrap as well\r\n"
            "\r\n"
            "after a blank line <DT><A HREF=\"https://example.org/some/long/path\" ADD_DATE=\"1234567890\">\n"
            "short\n";
    }
    return text;
}

}  // namespace

class TestTextAreaMoves : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        SideBySide views(wrappingText());
        QVERIFY(QTest::qWaitForWindowExposed(&views.area));
    }
    void movesAsScintillaDoes_data();
    void movesAsScintillaDoes();
    void deletionsFollowTheBytes_data();
    void deletionsFollowTheBytes();
    void selectionsByKeyAreTold();
    void keysLayOutNothingBeyondTheView_data();
    void keysLayOutNothingBeyondTheView();
};

void TestTextAreaMoves::movesAsScintillaDoes_data() {
    QTest::addColumn<long>("anchor");
    QTest::addColumn<long>("caret");
    QTest::addColumn<QStringList>("keys");
    const QStringList eightDowns(8, QStringLiteral("Down"));
    QTest::newRow("rows down through wrapped lines") << 10L << 10L << eightDowns;
    QTest::newRow("rows up from the end") << 9999L << 9999L << QStringList(8, QStringLiteral("Up"));
    QTest::newRow("rows keep their x over a short line") << 160L << 160L << eightDowns;
    QTest::newRow("rows with a selection")
        << 30L << 40L << QStringList{"Shift+Down", "Shift+Down", "Shift+Up", "Down", "Up"};
    QTest::newRow("pages") << 5L << 5L << QStringList{"PgDown", "PgDown", "PgUp", "Shift+PgDown", "Shift+PgUp"};
    QTest::newRow("characters over CR LF and wide characters")
        << 95L << 95L << (QStringList(14, QStringLiteral("Right")) << QStringList(14, QStringLiteral("Left")));
    QTest::newRow("a selection collapses to its ends")
        << 100L << 100L << QStringList{"Shift+Right", "Shift+Right", "Left", "Shift+Left", "Shift+Left", "Right"};
    QTest::newRow("words and word parts")
        << 0L << 0L << QStringList{"Ctrl+Right", "Ctrl+Right", "Ctrl+Right", "Ctrl+Shift+Left",
                                   "Ctrl+Left",  "Ctrl+\\",    "Ctrl+\\",    "Ctrl+Shift+/"};
    QTest::newRow("home goes to the indent, then the line start")
        << 30L << 30L << QStringList{"Home", "Home", "Home", "End", "Shift+Home", "Shift+End"};
    QTest::newRow("to the ends of wrapped rows")
        << 30L << 30L
        << QStringList{"Alt+End", "Alt+Home", "Down", "Alt+End", "Right", "Alt+End", "Alt+Home", "Up", "Alt+Home"};
    QTest::newRow("paragraphs") << 0L << 0L << QStringList{"Ctrl+]", "Ctrl+]", "Ctrl+Shift+[", "Ctrl+["};
    QTest::newRow("the text's ends") << 50L << 50L
                                     << QStringList{"Ctrl+End", "Ctrl+Home", "Ctrl+Shift+End", "Ctrl+Shift+Home"};
    QTest::newRow("all selected, extended and collapsed")
        << 9999L << 9999L << QStringList{"Ctrl+A", "Shift+Right", "Shift+Down", "Left", "Ctrl+A", "Right"};
    QTest::newRow("all selected from a rectangle")
        << 5L << 5L << QStringList{"Alt+Shift+Down", "Alt+Shift+Right", "Ctrl+A", "Shift+Right", "Shift+Down"};
}

void TestTextAreaMoves::movesAsScintillaDoes() {
    QFETCH(long, anchor);
    QFETCH(long, caret);
    QFETCH(QStringList, keys);
    SideBySide views(wrappingText());
    const long length = send(views.area, Sci::SCI_GETLENGTH);
    for (QsciScintilla* view : {static_cast<QsciScintilla*>(&views.area), &views.scintilla}) {
        send(*view, Sci::SCI_SETSEL, std::min(anchor, length), std::min(caret, length));
        send(*view, Sci::SCI_CHOOSECARETX);  // as a click or typing leaves it
    }
    for (const QString& key : keys) {
        press(views.area, key);
        press(views.scintilla, key);
        // QScintilla keeps its own record of whether there is a selection.
        const auto where = [&](QsciScintilla& view) {
            return QStringLiteral("after %1: anchor %2, caret %3, top line %4, selected %5, rectangle %6")
                .arg(key)
                .arg(send(view, Sci::SCI_GETANCHOR))
                .arg(send(view, Sci::SCI_GETCURRENTPOS))
                .arg(send(view, Sci::SCI_GETFIRSTVISIBLELINE))
                .arg(view.hasSelectedText())
                .arg(send(view, Sci::SCI_SELECTIONISRECTANGLE));
        };
        QCOMPARE(where(views.area), where(views.scintilla));
    }
}

// A deletion goes through the area's edits: the bytes follow in the label's
// encoding, and undo puts them back.
void TestTextAreaMoves::deletionsFollowTheBytes_data() {
    // "caf\xC3\xA9 au lait\r\n..." is shown: "lait" from 9 to 13.
    QTest::addColumn<QString>("key");
    QTest::addColumn<long>("at");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("a word to the left") << "Ctrl+Backspace" << 13L << QByteArray("caf\xE9 au \r\nnext line");
    QTest::newRow("a word to the right") << "Ctrl+Del" << 9L << QByteArray("caf\xE9 au \r\nnext line");
    QTest::newRow("the line to the left") << "Ctrl+Shift+Backspace" << 13L << QByteArray("\r\nnext line");
    QTest::newRow("the line to the right") << "Ctrl+Shift+Del" << 5L << QByteArray("caf\xE9\r\nnext line");
}

void TestTextAreaMoves::deletionsFollowTheBytes() {
    QFETCH(QString, key);
    QFETCH(long, at);
    QFETCH(QByteArray, after);
    const QByteArray before("caf\xE9 au lait\r\nnext line");
    editor::TextView area;
    area.setBytes(before, rowNamed("ISOLatin1"));
    send(area, Sci::SCI_GOTOPOS, at);
    press(area, key);
    QCOMPARE(area.bytes(), after);
    QCOMPARE(area.byteLength(), after.size());
    area.undo();
    QCOMPARE(area.bytes(), before);
}

// A selection the area makes by key is told as Scintilla tells its own
// (SCN_UPDATEUI with SC_UPDATE_SELECTION), which is what has a screen
// reader told where the caret went.
void TestTextAreaMoves::selectionsByKeyAreTold() {
    SideBySide views(wrappingText());
    for (const QString& key : QStringList{"Ctrl+A", "Shift+Right", "Left", "Shift+Down", "Ctrl+End"}) {
        const auto told = [&](QsciScintillaBase& view) {
            QSignalSpy updates(&view, &QsciScintillaBase::SCN_UPDATEUI);
            press(view, key);
            view.viewport()->repaint();
            QCoreApplication::processEvents();
            return std::any_of(updates.begin(), updates.end(), [](const QList<QVariant>& update) {
                return update.at(0).toInt() & Sci::SC_UPDATE_SELECTION;
            });
        };
        QVERIFY2(told(views.scintilla), qPrintable(key));
        QVERIFY2(told(views.area), qPrintable(key));
    }
}

// Scintilla wraps every line not wrapped yet before it moves the caret for
// a key, and lays out every line an edit inserts while annotations may be
// shown; here no key in a large text that just came in lays out a line:
// each still takes one row.
void TestTextAreaMoves::keysLayOutNothingBeyondTheView_data() {
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("characters and rows") << QStringList{"Left", "Up", "Shift+Up", "Right", "Down"};
    QTest::newRow("pages") << QStringList{"PgUp", "PgUp", "Shift+PgDown"};
    QTest::newRow("words and lines") << QStringList{"Ctrl+Left", "Home", "End", "Ctrl+Shift+Left", "Ctrl+["};
    QTest::newRow("row ends") << QStringList{"Alt+Home", "Alt+End", "Up", "Alt+End"};
    QTest::newRow("deletions") << QStringList{"Ctrl+Backspace", "Ctrl+Shift+Backspace", "Ctrl+Del"};
    QTest::newRow("the start") << QStringList{"Ctrl+Home", "Ctrl+End", "Ctrl+Shift+Home"};
    QTest::newRow("the whole text removed and back") << QStringList{"Ctrl+A", "Del", "Ctrl+Z", "Ctrl+Y", "Ctrl+Z"};
    QTest::newRow("the whole text pasted after itself")
        << QStringList{"Ctrl+Shift+Home", "Ctrl+C", "Ctrl+End", "Ctrl+V"};
}

void TestTextAreaMoves::keysLayOutNothingBeyondTheView() {
    QFETCH(QStringList, keys);
    QByteArray text;
    for (int line = 0; line < 3000; ++line)
        text += "<DT><A HREF=\"https://example.org/a/long/path/" + QByteArray::number(line) +
                "\" ADD_DATE=\"1234567890\" LAST_MODIFIED=\"1234567890\">A title of some words</A>\n";
    editor::TextView area;
    area.resize(320, 160);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    // No event is handled from here on: the idle-time wrapping never runs.
    area.setBytes(text, rowNamed("UTF8"));
    area.showEnd();
    for (const QString& key : keys) {
        press(area, key);
        // Each of those lines wraps to more than one row once laid out.
        const long last = send(area, Sci::SCI_GETLINECOUNT) - 1;
        QVERIFY2(send(area, Sci::SCI_VISIBLEFROMDOCLINE, last) == last, qPrintable(key));
    }
}

QTEST_MAIN(TestTextAreaMoves)
#include "tst_textarea_moves.moc"

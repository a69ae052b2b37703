// A text too long to wrap all of it, or of lines so long that wrapping a
// slice of them would hold the window, is wrapped in view only: lines out
// of view stay one row each however long a user waits, keys Scintilla would
// wrap everything for wrap nothing beyond the view, and wrapping goes on
// once the text is short enough again.

#include "editor/textarea_view.h"
#include "textarea_testing.h"

#include <QTest>

namespace {

using Sci = QsciScintillaBase;

// Lines that take two rows or more in the area, numbered, up to a size.
QByteArray bookmarkLines(long bytes) {
    QByteArray text;
    text.reserve(bytes + 200);
    for (int line = 0; text.size() < bytes; ++line)
        text += "<DT><A HREF=\"https://example.org/a/long/path/" + QByteArray::number(line) +
                "\" ADD_DATE=\"1234567890\" LAST_MODIFIED=\"1234567890\">A title of some words</A>\n";
    return text;
}

// Lines of words of a given length, up to a size; one line where the
// length is the size (a text without line breaks, shown in display lines).
QByteArray linesOf(long length, long bytes) {
    QByteArray line;
    while (line.size() < length - 1)
        line += "word ";
    line.truncate(length - 1);
    line += '\n';
    QByteArray text;
    while (text.size() < bytes)
        text += line;
    return text;
}

struct ShownArea {
    editor::TextView area;

    explicit ShownArea(long bytes) : ShownArea(bookmarkLines(bytes)) {}
    explicit ShownArea(const QByteArray& text) {
        area.resize(320, 160);
        area.show();
        area.setBytes(text, rowNamed("UTF8"));
        area.showEnd();
    }
    // The rows a line takes in the view as wrapped so far (SCI_WRAPCOUNT
    // would lay it out).
    long rows(long line) {
        return send(area, Sci::SCI_VISIBLEFROMDOCLINE, line + 1) - send(area, Sci::SCI_VISIBLEFROMDOCLINE, line);
    }
    long lastLine() { return send(area, Sci::SCI_GETLINECOUNT) - 2; }
    // Waits for Scintilla to wrap the first line in idle time.
    bool firstLineWrapped(int ms) {
        return QTest::qWaitFor([&] { return rows(0) > 1; }, ms);
    }
};

constexpr long kOverTheLimit = editor::IdleWrapping::kWrapAllLimit + (long{1} << 20);

// Waits for a paint that leaves the caret in view. The rows a paint shows
// are wrapped as it paints them, which can push the caret out of view after
// it was put there: before the first paint, it is in view whether or not
// the area brings it back.
bool caretInViewAtAPaint(editor::TextView& area) {
    bool inView = false;
    const QMetaObject::Connection painted = QObject::connect(&area, &Sci::SCN_PAINTED, &area, [&] {
        const long y = send(area, Sci::SCI_POINTYFROMPOSITION, 0, send(area, Sci::SCI_GETCURRENTPOS));
        inView = y >= 0 && y < area.viewport()->height();
    });
    const bool shown = QTest::qWaitFor([&] { return inView; }, 10'000);
    QObject::disconnect(painted);
    return shown;
}

}  // namespace

class TestTextAreaWrapping : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        editor::TextView area;
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
    }

    // Scintilla wraps at least a hundred lines in a slice: a text is wrapped
    // whole where a hundred of its lines, or all of them, are few bytes.
    void wrapsAllWhereASliceIsShort_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("whole");
        QTest::newRow("lines of an export") << bookmarkLines(200'000) << true;
        QTest::newRow("one line, small") << linesOf(100'000, 100'000) << true;
        QTest::newRow("lines of 1 KiB") << linesOf(1'024, 300'000) << true;
        QTest::newRow("one line, larger") << linesOf(300'000, 300'000) << false;
        QTest::newRow("lines of 4 KiB") << linesOf(4'096, 300'000) << false;
    }
    void wrapsAllWhereASliceIsShort() {
        QFETCH(QByteArray, text);
        QFETCH(bool, whole);
        ShownArea shown(text);
        QCOMPARE(shown.firstLineWrapped(whole ? 10'000 : 500), whole);
        if (!whole)
            QVERIFY(shown.rows(shown.lastLine()) > 1);
    }

    void longTextsWrapTheRowsInView() {
        ShownArea shown(kOverTheLimit);
        QVERIFY(!shown.firstLineWrapped(500));
        QVERIFY(shown.rows(shown.lastLine()) > 1);
        // Scrolled to, a line is wrapped as it is shown.
        press(shown.area, "Ctrl+Home");
        QVERIFY(QTest::qWaitFor([&] { return shown.rows(0) > 1; }, 10'000));
        QCOMPARE(shown.rows(shown.lastLine() / 2), 1L);
    }

    // An opened text taken back and put back leaves the caret at its end,
    // in view, as Scintilla's own undo and redo would.
    void appendUndoneAndRedoneKeepsTheCaretInView() {
        editor::TextView area;
        area.resize(320, 160);
        area.show();
        area.appendBytes(bookmarkLines(kOverTheLimit));
        area.undo();
        QCOMPARE(area.byteLength(), 0);
        area.redo();
        QCOMPARE(send(area, Sci::SCI_GETCURRENTPOS), send(area, Sci::SCI_GETLENGTH));
        // The rows painted first are wrapped as they are, which pushes the
        // caret out of view; it is brought back over the next paints.
        QVERIFY(caretInViewAtAPaint(area));
    }

    void wrappingGoesOnOnceTheTextIsShortEnough() {
        ShownArea shown(kOverTheLimit);
        QVERIFY(!shown.firstLineWrapped(300));
        send(shown.area, Sci::SCI_SETSEL, 0, shown.area.byteLength() - 200'000);
        shown.area.removeSelectedText();
        send(shown.area, Sci::SCI_GOTOPOS, send(shown.area, Sci::SCI_GETLENGTH));
        QVERIFY(shown.firstLineWrapped(10'000));
    }

    // Rectangles and line swaps are Scintilla's own; it would wrap every
    // line first. The caret still ends on screen.
    void keysScintillaWrapsAllForWrapNothing_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("a rectangle by rows") << QStringList{"Alt+Shift+Up", "Alt+Shift+Up", "Alt+Shift+Left"};
        QTest::newRow("a rectangle to the line's start") << QStringList{"Up", "Alt+Shift+Home", "Alt+Shift+PgUp"};
        QTest::newRow("lines swapped") << QStringList{"Up", "Ctrl+T", "Ctrl+T"};
    }
    void keysScintillaWrapsAllForWrapNothing() {
        QFETCH(QStringList, keys);
        ShownArea shown(kOverTheLimit);
        // Keys pressed as a user presses them, on the end of the text as
        // painted.
        QVERIFY(caretInViewAtAPaint(shown.area));
        for (const QString& key : keys) {
            press(shown.area, key);
            QCOMPARE(shown.rows(0), 1L);
            QVERIFY2(caretInViewAtAPaint(shown.area), qPrintable(key));
        }
        QVERIFY(!shown.firstLineWrapped(200));
    }

    void aSwapKeepsTheBytes() {
        ShownArea shown(kOverTheLimit);
        const QByteArray before = shown.area.bytes();
        press(shown.area, "Up");
        press(shown.area, "Ctrl+T");
        const QByteArray after = shown.area.bytes();
        QCOMPARE(after.size(), before.size());
        const qsizetype lastTwo = before.lastIndexOf('\n', before.lastIndexOf('\n', before.size() - 2) - 1) + 1;
        const QList<QByteArray> swapped = after.mid(lastTwo).split('\n');
        const QList<QByteArray> original = before.mid(lastTwo).split('\n');
        QCOMPARE(swapped.value(0), original.value(1));
        QCOMPARE(swapped.value(1), original.value(0));
        QCOMPARE(after.left(lastTwo), before.left(lastTwo));
    }
};

QTEST_MAIN(TestTextAreaWrapping)
#include "tst_textarea_wrapping.moc"

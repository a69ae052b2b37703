// Edits of a text of 4 GiB and more, where QScintilla's int tells a
// position as its low 32 bits and more than one place of the text fits it,
// acted out with small texts whose notices are read modulo 64. The text
// area computes every change of a user's edit before Scintilla gets it,
// whichever way it comes (keys, an input method, the context menu, a drop,
// a reader), and a notice confirms it; a command whose changes it cannot
// compute is refused before Scintilla gets it, with one box, and so is an
// edit that passes the area by, by Scintilla's document, read-only to it;
// what is shown is always what would be saved.

#include "editor/textarea_accessible.h"
#include "failing_steps.h"
#include "platform/drop_events.h"
#include "platform/msgbox_capture.h"
#include "platform/real_input.h"
#include "textarea_testing.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <optional>
#include <utility>
#include <vector>

namespace {

using Sci = QsciScintillaBase;

// Lines that differ from each other: no stretch of them repeats.
QByteArray distinctLines(int count) {
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("line %1 of the quick brown fox\n").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
    return text;
}

// Lines that repeat themselves every 8 bytes, and so every 64.
QByteArray repeatingLines(int count) { return QByteArray("abcdefg\n").repeated(count); }

// Lines of 65 shown bytes, each starting with an e-acute (one byte under
// ISO-8859-1, two shown).
QByteArray accentedLines(int count) {
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += "\xE9" + QByteArray("line %1 ").replace("%1", QByteArray::number(i)).leftJustified(62, '.') + "\n";
    return text;
}

// The text shown, its notices read modulo 64, under a label whose bytes the
// area keeps apart from what it shows: a change followed at the wrong place
// would save other bytes than are shown.
void showWrapped(editor::TextView& area, const QByteArray& text) {
    area.resize(320, 160);
    area.show();
    TextAreaTesting::wrapToldPositions(area, 64);
    area.setBytes(text, rowNamed("ISOLatin1"));
}

// Whether what is shown is what would be saved: the bytes read as their
// ISO-8859-1 label reads them.
bool showsBytes(editor::TextView& area) {
    return area.shownText(0, send(area, Sci::SCI_GETLENGTH)) == QString::fromLatin1(area.bytes());
}

// What the user does, as a key ("Ctrl+V") or as words: "menu:Delete" (a
// command of the area's context menu), "commit:text" and "compose:text"
// (an input method's), "reader:from:to:text" (a reader's replacement, in
// its offsets), "drop:text" (dropped from elsewhere at the caret), "middle"
// (a click with the middle button, which pastes X11's primary selection),
// "slot:name" (QScintilla's own slot).
void act(editor::TextView& area, const QString& what) {
    const QString words = what.section(QLatin1Char(':'), 1);
    if (what.startsWith("menu:")) {
        // Asked in the selection, which a click elsewhere would end.
        const long middle = (send(area, Sci::SCI_GETSELECTIONSTART) + send(area, Sci::SCI_GETSELECTIONEND)) / 2;
        const QPoint at(int(send(area, Sci::SCI_POINTXFROMPOSITION, 0, middle)),
                        int(send(area, Sci::SCI_POINTYFROMPOSITION, 0, middle)) + 2);
        QContextMenuEvent asked(QContextMenuEvent::Keyboard, at, area.viewport()->mapToGlobal(at));
        QApplication::sendEvent(area.viewport(), &asked);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction* command = nullptr;
        for (QAction* action : menu->actions())
            if (action->text().remove(QLatin1Char('&')) == words)
                command = action;
        QVERIFY(command && command->isEnabled());
        command->trigger();
        menu->close();
    } else if (what.startsWith("commit:") || what.startsWith("compose:")) {
        QInputMethodEvent event(what.startsWith("compose:") ? words : QString(), {});
        if (what.startsWith("commit:"))
            event.setCommitString(words);
        QApplication::sendEvent(&area, &event);
    } else if (what.startsWith("reader:")) {
        editor::TextAreaAccessible reader(&area);
        reader.replaceText(words.section(QLatin1Char(':'), 0, 0).toInt(), words.section(QLatin1Char(':'), 1, 1).toInt(),
                           words.section(QLatin1Char(':'), 2));
    } else if (what.startsWith("drop:")) {
        // At the caret.
        const long caret = send(area, Sci::SCI_GETCURRENTPOS);
        const QPoint at(int(send(area, Sci::SCI_POINTXFROMPOSITION, 0, caret)) + 1,
                        int(send(area, Sci::SCI_POINTYFROMPOSITION, 0, caret)) + 2);
        QMimeData dropped;
        dropped.setText(words);
        QVERIFY(dragEnters(area.viewport(), &dropped, at));
        MoveProposed<QDragMoveEvent> moved(at, Qt::CopyAction | Qt::MoveAction, &dropped);
        QApplication::sendEvent(area.viewport(), &moved);
        QVERIFY(moved.isAccepted());
        MoveProposed<QDropEvent> drop(at, Qt::CopyAction | Qt::MoveAction, &dropped);
        QApplication::sendEvent(area.viewport(), &drop);
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
    } else if (what.startsWith(QLatin1String("drop at "))) {
        // Text from elsewhere, dropped at a shown position.
        const long at = what.sliced(8).toLong();
        QMimeData dropped;
        dropped.setData(QStringLiteral("text/plain"), QByteArray("x\0y\r\n", 5));
        sendDrop(area.viewport(), &dropped,
                 QPoint(int(send(area, Sci::SCI_POINTXFROMPOSITION, 0, at)),
                        int(send(area, Sci::SCI_POINTYFROMPOSITION, 0, at)) + 4));
    } else if (what == "middle") {
        QApplication::clipboard()->setText(QStringLiteral("pasted"), QClipboard::Selection);
        QTest::mouseClick(area.viewport(), Qt::MiddleButton, Qt::NoModifier, QPoint(5, 5));
    } else if (what.startsWith("slot:")) {
        QVERIFY(QMetaObject::invokeMethod(&area, words.toLatin1().constData()));
    } else {
        press(area, what);
    }
}

}  // namespace

class TestTextAreaWide : public QObject {
    Q_OBJECT
private slots:
    void editComputedOrRefused_data();
    void editComputedOrRefused();
    void changeOfNoOnesEdit_data();
    void changeOfNoOnesEdit();
    void selectionDraggedAway_data();
    void selectionDraggedAway();
};

void TestTextAreaWide::editComputedOrRefused_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("selections");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("refused");
    const QByteArray distinct = distinctLines(10);
    const QByteArray repeating = repeatingLines(40);
    const QByteArray mixed = distinctLines(5) + repeatingLines(40);
    // The texts come after a typed "Q".
    // clang-format off
    QTest::newRow("a typed key")
        << distinct  << "caret 100"     << QStringList{"x"}                << false;
    QTest::newRow("a typed key where the text repeats")
        << repeating << "caret 130"     << QStringList{"x"}                << false;
    QTest::newRow("typed over a selection")
        << distinct  << "select 40 45"  << QStringList{"x", "y"}           << false;
    QTest::newRow("typed in overtype")
        << distinct  << "caret 100"     << QStringList{"Ins", "x", "y", "Ins"} << false;
    QTest::newRow("Backspace")
        << accentedLines(4) << "caret 70" << QStringList{"Backspace", "Backspace"} << false;
    QTest::newRow("Backspace over a selection")
        << repeating << "select 200 130" << QStringList{"Backspace"}       << false;
    QTest::newRow("Delete")
        << accentedLines(4) << "caret 66" << QStringList{"Del", "Del"}     << false;
    QTest::newRow("Return")
        << repeating << "caret 130"     << QStringList{"Return"}           << false;
    QTest::newRow("Ctrl+V over a selection")
        << distinct  << "select 70 80"  << QStringList{"Ctrl+V"}           << false;
    QTest::newRow("Ctrl+V at a caret where the text repeats")
        << repeating << "caret 130"     << QStringList{"Ctrl+V"}           << false;
    QTest::newRow("Return where the lines end in CR LF")
        << QByteArray("abcdef\r\n").repeated(40) << "caret 130" << QStringList{"Return"} << false;
    QTest::newRow("a drop of CR LF and NUL where the text repeats")
        << repeating << "caret 0"       << QStringList{"drop at 130"}      << false;
    QTest::newRow("a word deleted back")
        << distinct  << "caret 100"     << QStringList{"Ctrl+Backspace"}   << false;
    QTest::newRow("a word deleted on")
        << distinct  << "caret 100"     << QStringList{"Ctrl+Delete"}      << false;
    QTest::newRow("the line's start deleted")
        << repeating << "caret 132"     << QStringList{"Ctrl+Shift+Backspace"} << false;
    QTest::newRow("the line's end deleted")
        << repeating << "caret 132"     << QStringList{"Ctrl+Shift+Delete"} << false;
    QTest::newRow("Ctrl+X")
        << distinct  << "select 70 80"  << QStringList{"Ctrl+X"}           << false;
    QTest::newRow("Alt with a letter")
        << distinct  << "caret 100"     << QStringList{"Alt+Q"}            << false;
    QTest::newRow("Alt with a letter over a selection")
        << distinct  << "select 70 80"  << QStringList{"Alt+Q"}            << false;
    QTest::newRow("Ctrl+Alt with a letter")
        << repeating << "caret 130"     << QStringList{"Ctrl+Alt+Q"}       << false;
    QTest::newRow("Meta with a letter")
        << repeating << "caret 130"     << QStringList{"Meta+Q"}           << false;
    // An input method's text goes in a character at a time.
    QTest::newRow("an input method's text of three characters")
        << distinct  << "select 70 80"  << QStringList{"commit:\u00e9a\u00e0"} << false;
    QTest::newRow("the menu's Delete")
        << distinct  << "caret 80"      << QStringList{"Shift+Home", "menu:Delete"} << false;
    QTest::newRow("the menu's Cut")
        << distinct  << "caret 80"      << QStringList{"Shift+Home", "menu:Cut"} << false;
    QTest::newRow("the menu's Paste")
        << repeating << "caret 140"     << QStringList{"Shift+Home", "menu:Paste"} << false;
    QTest::newRow("the menu's Undo and Redo")
        << repeating << "caret 130"     << QStringList{"x", "menu:Undo", "menu:Redo"} << false;
    QTest::newRow("a reader's insertion")
        << repeating << "caret 0"       << QStringList{"reader:130:130:new"} << false;
    QTest::newRow("a reader's replacement")
        << distinct  << "caret 0"       << QStringList{"reader:70:80:new"} << false;
    QTest::newRow("a drop at the caret")
        << repeating << "caret 130"     << QStringList{"drop:dropped"}     << false;
    QTest::newRow("a middle click")
        << distinct  << "caret 100"     << QStringList{"middle"}           << false;
    QTest::newRow("typed in a line over 8 KiB")
        << distinctLines(3) + QByteArray("long line ").repeated(1200) + "\n" << "caret 5000"
        << QStringList{"x", "Backspace", "Backspace"} << false;
    // Scintilla's own commands: refused before it gets them.
    QTest::newRow("a case change inside a selection")
        << distinct  << "select 40 75"  << QStringList{"Ctrl+Shift+U"}     << true;
    QTest::newRow("Tab over lines")
        << distinct  << "select 40 200" << QStringList{"Tab"}              << true;
    QTest::newRow("a line deleted")
        << distinct  << "caret 100"     << QStringList{"Ctrl+Shift+L"}     << true;
    QTest::newRow("a line duplicated")
        << distinct  << "caret 100"     << QStringList{"Ctrl+D"}           << true;
    QTest::newRow("lines swapped")
        << distinct  << "caret 100"     << QStringList{"Ctrl+T"}           << true;
    QTest::newRow("typed over two selections")
        << distinct  << "select 40 45 140 150" << QStringList{"x"}         << true;
    QTest::newRow("typed into a rectangle")
        << distinct  << "rectangle 33 240" << QStringList{"x"}             << true;
    QTest::newRow("Ctrl+V over two selections")
        << distinct  << "select 40 45 140 150" << QStringList{"Ctrl+V"}    << true;
    // Delete ends a character after each caret, which no notice tells:
    // the other caret, 64 bytes on, fits it too.
    QTest::newRow("Delete at two carets, one a line below")
        << accentedLines(4) << "caret 3" << QStringList{"Alt+Shift+Down", "Del"} << true;
    QTest::newRow("Delete at two carets made by the program")
        << accentedLines(4) << "select 3 3 68 68" << QStringList{"Del"}    << true;
    QTest::newRow("a case change over two selections, one where the text repeats")
        << mixed     << "select 10 20 301 309" << QStringList{"Ctrl+Shift+U"} << true;
    // A text under the wrap that the command could take past it: past it,
    // an insertion near the start fits two places.
    QTest::newRow("Tab over lines that could take the text past the wrap")
        << QByteArray("abc\n").repeated(15) << "select 0 40" << QStringList{"Tab"} << true;
    // Text being composed, which Scintilla shows in the text meanwhile and
    // takes out at the next event: each event's changes computed, then the
    // commit's. At two carets, refused with one box for the composition.
    QTest::newRow("an input method's composition")
        << distinct  << "select 70 80"  << QStringList{"compose:\u00e9", "compose:\u00e9\u00e8", "commit:\u00e9\u00e8"}
        << false;
    QTest::newRow("an input method's composition where the text repeats")
        << repeating << "caret 130"     << QStringList{"compose:\u00e9", "compose:\u00e9a", "commit:\u00e9a"} << false;
    QTest::newRow("an input method's composition at two carets")
        << distinct  << "select 40 45 140 150"
        << QStringList{"compose:\u00e9", "compose:\u00e9\u00e8", "commit:\u00e9\u00e8"} << true;
    // Scintilla's own deletion, as QScintilla's menu sends it, past the
    // area's edits: Scintilla's document, read-only to it, refuses it.
    QTest::newRow("Scintilla's own deletion")
        << distinct  << "caret 80"      << QStringList{"Shift+Home", "slot:delete_selection"} << true;
    // clang-format on
}

// Under a label whose bytes the area keeps apart from what it shows, a
// change followed at the wrong place would save other bytes than are
// shown. Each change of a command the area computes is followed where it
// computed it, and undo and redo take it back and make it again; any
// other command is refused before Scintilla gets it: one box, the text
// and the selections as they were, and nothing a redo could make. Neither
// needs room to make the text again.
void TestTextAreaWide::editComputedOrRefused() {
    QFETCH(QByteArray, text);
    QFETCH(QString, selections);
    QFETCH(QStringList, keys);
    QFETCH(bool, refused);
    if (keys.contains("middle") && !QApplication::clipboard()->supportsSelection())
        QSKIP("X11's primary selection: run on X11");
    MsgBoxCapture boxes;
    editor::TextView area;
    showWrapped(area, text);
    area.setFocus();
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    // An edit before, at the caret, which undo takes back after.
    send(area, Sci::SCI_GOTOPOS, 0);
    QTest::keyClicks(&area, "Q");
    const QByteArray before = area.bytes();
    QCOMPARE(before, "Q" + text);
    selectAs(area, selections);
    const FailingMakings noRoom(1);
    QList<std::pair<long, long>> selected;
    for (const QString& key : keys) {
        selected = selectionsOf(area);
        act(area, key);
        if (QTest::currentTestFailed())
            return;
    }
    QCoreApplication::sendPostedEvents();  // a box told once Scintilla was done
    QCOMPARE(FailingMakings::made(), 0);
    QVERIFY(showsBytes(area));
    QCOMPARE(boxes.texts.size(), refused ? 1 : 0);
    if (refused) {
        QVERIFY2(!boxes.texts.first().contains("Err."), qPrintable(boxes.texts.first()));
        QVERIFY(area.bytes() == before);
        // Scintilla's own deletion lets go of its selection, refused or not.
        if (!keys.last().startsWith("slot:"))
            QCOMPARE(selectionsOf(area), selected);
        // Nothing of it for a redo to make.
        press(area, "Ctrl+Y");
        QVERIFY(area.bytes() == before);
    } else {
        QVERIFY(area.bytes() != before);
        const QByteArray after = area.bytes();
        // Scintilla answers SCI_CANUNDO with false for a document read-only
        // to it, as one of 4 GiB or more is: the keys are pressed until the
        // text is back, a few times at most.
        const auto pressUntil = [&](const char* key, const QByteArray& text) {
            for (int i = 0; i < 8 && area.bytes() != text; ++i)
                press(area, key);
        };
        pressUntil("Ctrl+Z", before);
        QVERIFY(area.bytes() == before);
        QVERIFY(showsBytes(area));
        pressUntil("Ctrl+Y", after);
        QVERIFY(area.bytes() == after);
        QVERIFY(showsBytes(area));
        pressUntil("Ctrl+Z", before);
    }
    press(area, "Ctrl+Z");
    QVERIFY(area.bytes() == text);
    QVERIFY(showsBytes(area));
    QCOMPARE(boxes.texts.size(), refused ? 1 : 0);
}

void TestTextAreaWide::changeOfNoOnesEdit_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("followed");
    // Two lines are 62 bytes, under the wrap; three are past it.
    QTest::newRow("in a text under 4 GiB") << 2 << true;
    QTest::newRow("in a text of 4 GiB or more") << 3 << false;
}

// A change no user's edit makes (a text dragged out of the area loses its
// source so) is followed in a text under 4 GiB, where one place fits it.
// In a text of 4 GiB or more, where Scintilla's document is read-only but
// inside the area's edits, it is refused before anything changes: one box
// says so, in words, and the undo history stays.
void TestTextAreaWide::changeOfNoOnesEdit() {
    QFETCH(int, lines);
    QFETCH(bool, followed);
    MsgBoxCapture boxes;
    editor::TextView area;
    const QByteArray text = distinctLines(lines);
    showWrapped(area, text);
    area.setFocus();
    send(area, Sci::SCI_GOTOPOS, 0);
    QTest::keyClicks(&area, "Q");
    const FailingMakings counted(100);
    send(area, Sci::SCI_DELETERANGE, 41, 3);
    QCoreApplication::sendPostedEvents();
    QVERIFY(showsBytes(area));
    QVERIFY(area.bytes() == (followed ? QByteArray("Q" + text).remove(41, 3) : "Q" + text));
    QCOMPARE(FailingMakings::made(), 0);
    QCOMPARE(boxes.texts.size(), followed ? 0 : 1);
    if (!followed)
        QVERIFY(!boxes.texts.first().contains("Err."));
    for (int i = 0; i < 3 && area.bytes().startsWith('Q'); ++i)
        press(area, "Ctrl+Z");
    QVERIFY(!area.bytes().startsWith('Q'));
    QVERIFY(showsBytes(area));
}

void TestTextAreaWide::selectionDraggedAway_data() {
    QTest::addColumn<bool>("wide");
    QTest::addColumn<QString>("to");  // "field", "text", or "" for a click
    QTest::addColumn<bool>("refused");
    // clang-format off
    QTest::newRow("dragged out to a field")         << true  << "field" << true;
    QTest::newRow("dragged within the text")        << true  << "text"  << true;
    QTest::newRow("a click in the selection")       << true  << ""      << false;
    QTest::newRow("dragged out of a smaller text")  << false << "field" << false;
    // clang-format on
}

// Only with real input (X11): a drag runs a loop of its own with the X
// server. Dropped outside the area as a move, a selection is removed by
// Scintilla once the drop is made, at a place no notice tells in a text of
// 4 GiB or more; there the drag never starts: the press in the selection
// and the move away bring one box, nothing is dropped anywhere, and the
// text and the selection are as they were. A click there without a move
// leaves one caret at its point, as ever; a smaller text's selection moves
// out as ever.
void TestTextAreaWide::selectionDraggedAway() {
    if (const QString why = noRealInput(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QFETCH(bool, wide);
    QFETCH(QString, to);
    QFETCH(bool, refused);
    MsgBoxCapture boxes;
    editor::TextView area;
    area.move(20, 20);
    const QByteArray text = distinctLines(10);
    if (wide) {
        showWrapped(area, text);
    } else {
        area.resize(320, 160);
        area.show();
        area.setBytes(text, rowNamed("ISOLatin1"));
    }
    QLineEdit field;
    field.setGeometry(420, 20, 200, 30);
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area) && QTest::qWaitForWindowExposed(&field));
    send(area, Sci::SCI_SETSEL, 40, 75);
    const QList<std::pair<long, long>> selected = selectionsOf(area);
    const QString selectedText = area.selectedText();
    // The middle of the character at a position.
    const auto middleOf = [&](long position) {
        const long left = send(area, Sci::SCI_POINTXFROMPOSITION, 0, position);
        const long right = send(area, Sci::SCI_POINTXFROMPOSITION, 0, position + 1);
        const long top = send(area, Sci::SCI_POINTYFROMPOSITION, 0, position);
        return QPoint(int(left + right) / 2, int(top + send(area, Sci::SCI_TEXTHEIGHT, 0) / 2));
    };
    const QPoint grab = middleOf(50);
    const long clicked = send(area, Sci::SCI_POSITIONFROMPOINT, grab.x(), grab.y());
    QWidget* port = area.viewport();
    QWidget* target = to == "field" ? static_cast<QWidget*>(&field) : port;
    const QPoint at = to == "field" ? field.rect().center() : to == "text" ? middleOf(150) : grab;

    // xdotool waits for a move that would not come where the pointer is.
    const QPoint pressAt = port->mapToGlobal(grab);
    QVERIFY(QCursor::pos() == pressAt || xdotool(QStringList{"mousemove", "--sync"} + xdotoolPoint(pressAt)));
    QVERIFY(xdotool(QStringList{"mousedown", "1"}));
    QVERIFY(QTest::qWaitFor([] { return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton); }, 5000));
    // A drag shows itself where it begins, from inside its own loop, which
    // runs until the drop: the first timer there drops it.
    bool begun = false, done = false;
    const QObject timers;
    const DragEvents heard(port, [&](const QDragMoveEvent& drag) {
        if (drag.type() != QEvent::DragEnter || std::exchange(begun, true))
            return;
        QTimer::singleShot(0, &timers, [&] {
            dropWithTheMouse(target, at);
            done = true;
        });
    });
    if (!to.isEmpty()) {
        const QPoint away = grab + QPoint(2 * QGuiApplication::styleHints()->startDragDistance(), 0);
        QVERIFY(xdotool(QStringList{"mousemove", "--sync"} + xdotoolPoint(port->mapToGlobal(away))));
        QVERIFY(QTest::qWaitFor([&] { return done || !boxes.texts.isEmpty(); }, 5000));
    }
    if (!done) {
        if (!to.isEmpty())
            QVERIFY(xdotool(QStringList{"mousemove", "--sync"} + xdotoolPoint(target->mapToGlobal(at))));
        QVERIFY(xdotool(QStringList{"mouseup", "1"}));
        QVERIFY(QTest::qWaitFor([] { return !QGuiApplication::mouseButtons().testFlag(Qt::LeftButton); }, 5000));
    }
    QCoreApplication::sendPostedEvents();
    QVERIFY(showsBytes(area));
    QCOMPARE(boxes.texts.size(), refused ? 1 : 0);
    if (refused) {
        QVERIFY(!begun);
        QVERIFY(area.bytes() == text);
        QCOMPARE(selectionsOf(area), selected);
        QCOMPARE(field.text(), QString());
    } else if (to.isEmpty()) {
        QVERIFY(!begun);
        QVERIFY(area.bytes() == text);
        QCOMPARE(selectionsOf(area), (QList<std::pair<long, long>>{{clicked, clicked}}));
    } else {
        QVERIFY(begun);
        QCOMPARE(field.text(), selectedText);
        QVERIFY(area.bytes() == QByteArray(text).remove(40, 35));
    }
}

QTEST_MAIN(TestTextAreaWide)
#include "tst_textarea_wide.moc"

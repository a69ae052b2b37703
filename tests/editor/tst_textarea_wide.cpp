// Edits of a text of 4 GiB and more, where QScintilla's int tells a
// position as its low 32 bits and more than one place of the text fits it,
// acted out with small texts whose notices are read modulo 64. The text
// area computes every change of a user's edit before Scintilla gets it, and
// a notice only confirms it; a command whose changes it cannot compute is
// refused before Scintilla gets it, with one box, and what is shown is
// always what would be saved.

#include "failing_steps.h"
#include "platform/msgbox_capture.h"
#include "textarea_testing.h"

#include <QApplication>
#include <QClipboard>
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

// The selections an edit starts from: "caret 5", "select 2 7" (anchor,
// caret), "select 1 3 13 15" (two), "rectangle 1 25" (anchor, caret).
void select(Sci& area, const QString& selections) {
    const QStringList words = selections.split(QLatin1Char(' '));
    QList<long> at;
    for (qsizetype i = 1; i < words.size(); ++i)
        at.append(words[i].toLong());
    if (words[0] == QLatin1String("caret")) {
        send(area, Sci::SCI_GOTOPOS, at[0]);
    } else if (words[0] == QLatin1String("rectangle")) {
        send(area, Sci::SCI_SETRECTANGULARSELECTIONANCHOR, at[0]);
        send(area, Sci::SCI_SETRECTANGULARSELECTIONCARET, at[1]);
    } else {
        send(area, Sci::SCI_SETSELECTION, at[1], at[0]);
        for (qsizetype i = 2; i + 1 < at.size(); i += 2)
            send(area, Sci::SCI_ADDSELECTION, at[i + 1], at[i]);
    }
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

}  // namespace

class TestTextAreaWide : public QObject {
    Q_OBJECT
private slots:
    void editComputedOrRefused_data();
    void editComputedOrRefused();
    void changeOfNoOnesEdit_data();
    void changeOfNoOnesEdit();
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
    QTest::newRow("a word deleted back")
        << distinct  << "caret 100"     << QStringList{"Ctrl+Backspace"}   << false;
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
    select(area, selections);
    const FailingMakings noRoom(1);
    QList<std::pair<long, long>> selected;
    for (const QString& key : keys) {
        selected = selectionsOf(area);
        press(area, key);
    }
    QCoreApplication::sendPostedEvents();  // a box told once Scintilla was done
    QCOMPARE(FailingMakings::made(), 0);
    QVERIFY(showsBytes(area));
    QCOMPARE(boxes.texts.size(), refused ? 1 : 0);
    if (refused) {
        QVERIFY(area.bytes() == before);
        QCOMPARE(selectionsOf(area), selected);
        // Nothing of it for a redo to make.
        press(area, "Ctrl+Y");
        QVERIFY(area.bytes() == before);
    } else {
        QVERIFY(area.bytes() != before);
        const QByteArray after = area.bytes();
        while (area.bytes() != before && send(area, Sci::SCI_CANUNDO))
            press(area, "Ctrl+Z");
        QVERIFY(area.bytes() == before);
        QVERIFY(showsBytes(area));
        while (area.bytes() != after && send(area, Sci::SCI_CANREDO))
            press(area, "Ctrl+Y");
        QVERIFY(area.bytes() == after);
        QVERIFY(showsBytes(area));
        while (area.bytes() != before && send(area, Sci::SCI_CANUNDO))
            press(area, "Ctrl+Z");
    }
    press(area, "Ctrl+Z");
    QVERIFY(area.bytes() == text);
    QVERIFY(showsBytes(area));
    QCOMPARE(boxes.texts.size(), refused ? 1 : 0);
}

void TestTextAreaWide::changeOfNoOnesEdit_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("followed");
    // Three lines are 93 bytes: a removal of 3 at 40 fits only there, at 10
    // also at 74. At 28 it fits 92 before it is made, but only 28 after.
    // Ten lines fit a removal at 100 at 36, 164, 228 and 292 too.
    // clang-format off
    QTest::newRow("one place fits")       << 3  << 40  << 3  << true;
    QTest::newRow("one place fits after") << 3  << 28  << 3  << true;
    QTest::newRow("two places fit")       << 3  << 10  << 3  << false;
    QTest::newRow("five places fit")      << 10 << 100 << 3  << false;
    // Told as 6 bytes: as long as the text shrank.
    QTest::newRow("longer than the wrap") << 3  << 10  << 70 << true;
    // clang-format on
}

// A change no user's edit makes (a text dragged out of the area loses its
// source so) is followed where one place fits it, as long as the text
// grew or shrank; else the area shows its bytes again, once, and what is
// shown is what would be saved.
void TestTextAreaWide::changeOfNoOnesEdit() {
    QFETCH(int, lines);
    QFETCH(int, at);
    QFETCH(int, length);
    QFETCH(bool, followed);
    MsgBoxCapture boxes;
    editor::TextView area;
    const QByteArray text = distinctLines(lines);
    showWrapped(area, text);
    const FailingMakings counted(100);
    send(area, Sci::SCI_DELETERANGE, at, length);
    QCoreApplication::sendPostedEvents();
    QVERIFY(showsBytes(area));
    QVERIFY(area.bytes() == (followed ? QByteArray(text).remove(at, length) : text));
    QCOMPARE(FailingMakings::made(), followed ? 0 : 1);
    QCOMPARE(boxes.texts.size(), followed ? 0 : 1);
}

QTEST_MAIN(TestTextAreaWide)
#include "tst_textarea_wide.moc"

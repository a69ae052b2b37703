// Edits of a text of 4 GiB and more, where QScintilla's int tells a
// position as its low 32 bits and more than one place of the text fits it,
// acted out with small texts whose notices are read modulo 64. The text
// area follows a change only at the one place proven for it: where it knows
// the command changes the text, or where the bytes the change leaves show
// it; an edit with a change no place is proven for is taken back whole,
// with one box, and what is shown is always what would be saved.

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

QByteArray shownOf(editor::TextView& area) { return area.shownText(0, send(area, Sci::SCI_GETLENGTH)).toUtf8(); }

}  // namespace

class TestTextAreaWide : public QObject {
    Q_OBJECT
private slots:
    void placesHoldWhereCommandsChangeTheText_data();
    void placesHoldWhereCommandsChangeTheText();
    void changeFollowedOnlyWhereProven_data();
    void changeFollowedOnlyWhereProven();
    void changeOfNoOnesEdit_data();
    void changeOfNoOnesEdit();
};

void TestTextAreaWide::placesHoldWhereCommandsChangeTheText_data() {
    QTest::addColumn<QString>("selections");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("known");  // else: the view knows no place
    // clang-format off
    QTest::newRow("a typed key")                << "caret 3"          << QStringList{"x"}            << true;
    QTest::newRow("typed over two selections")  << "select 1 3 13 15" << QStringList{"x"}            << true;
    QTest::newRow("typed into a rectangle")     << "rectangle 1 25"   << QStringList{"x"}            << true;
    QTest::newRow("typed in overtype")          << "caret 4"          << QStringList{"Ins", "x"}     << true;
    QTest::newRow("Backspace")                  << "caret 5"          << QStringList{"Backspace"}    << true;
    QTest::newRow("Backspace over a selection") << "select 7 2"       << QStringList{"Backspace"}    << true;
    QTest::newRow("Delete")                     << "caret 5"          << QStringList{"Del"}          << true;
    QTest::newRow("Return")                     << "caret 5"          << QStringList{"Return"}       << true;
    QTest::newRow("Ctrl+V over a selection")    << "select 2 7"       << QStringList{"Ctrl+V"}       << true;
    QTest::newRow("Ctrl+V over two selections") << "select 1 3 13 15" << QStringList{"Ctrl+V"}       << true;
    QTest::newRow("Ctrl+Z and Ctrl+Y")          << "select 2 7"       << QStringList{"x", "Ctrl+Z", "Ctrl+Y"} << true;
    QTest::newRow("a case change")              << "select 0 11"      << QStringList{"Ctrl+Shift+U"} << false;
    QTest::newRow("Tab over lines")             << "select 0 20"      << QStringList{"Tab"}          << false;
    QTest::newRow("a line deleted")             << "caret 15"         << QStringList{"Ctrl+Shift+L"} << false;
    QTest::newRow("a line duplicated")          << "caret 15"         << QStringList{"Ctrl+D"}       << false;
    QTest::newRow("lines swapped")              << "caret 40"         << QStringList{"Ctrl+T"}       << false;
    QTest::newRow("a word deleted back")        << "caret 16"         << QStringList{"Ctrl+Backspace"} << true;
    QTest::newRow("a rectangle pasted")         << "caret 3"          << QStringList{"rectangle", "Ctrl+V"} << false;
    // clang-format on
}

// Where the view says a change of a command it knows starts, Scintilla
// changes the text: every change of a typed key, Backspace, Delete,
// Return, a paste, an undo or a redo starts at one of the places gathered
// for it. Scintilla's other commands change it where they work, and the
// view claims no place for them.
void TestTextAreaWide::placesHoldWhereCommandsChangeTheText() {
    QFETCH(QString, selections);
    QFETCH(QStringList, keys);
    QFETCH(bool, known);
    editor::TextView area;
    area.resize(320, 160);
    area.show();
    area.setBytes(distinctLines(4), rowNamed("UTF8"));
    area.setFocus();
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    select(area, selections);
    std::vector<std::pair<qint64, editor::KnownPlaces>> told;
    connect(&area, &Sci::SCN_MODIFIED, &area, [&](int position, int type) {
        if (type & (Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE))
            told.emplace_back(position, TextAreaTesting::editPlaces(area));
    });
    editor::TextView source;
    for (const QString& key : keys) {
        if (key != QLatin1String("rectangle")) {
            press(area, key);
            continue;
        }
        // Two rows of two bytes copied as a rectangle, to be pasted next.
        source.setBytes("abcd\nefgh\n", rowNamed("UTF8"));
        send(source, Sci::SCI_SETRECTANGULARSELECTIONANCHOR, 1);
        send(source, Sci::SCI_SETRECTANGULARSELECTIONCARET, 8);
        source.copy();
    }
    QVERIFY(!told.empty());
    for (const auto& [position, places] : told) {
        QCOMPARE(places.has_value(), known);
        if (places)
            QVERIFY2(std::find(places->begin(), places->end(), position) != places->end(),
                     qPrintable(QString::number(position)));
    }
}

void TestTextAreaWide::changeFollowedOnlyWhereProven_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("selections");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("takenBack");
    const QByteArray distinct = distinctLines(10);
    const QByteArray repeating = repeatingLines(40);
    const QByteArray mixed = distinctLines(5) + repeatingLines(40);
    // The texts come after a typed "Q": a case change of 8 bytes that
    // starts a byte into the 8 that repeat changes all of them, and the
    // text is as it was 8 bytes, and 64, on.
    // clang-format off
    QTest::newRow("a case change inside a selection")
        << distinct << "select 40 75"  << QStringList{"Ctrl+Shift+U"}     << false;
    QTest::newRow("Tab over lines")
        << distinct << "select 40 200" << QStringList{"Tab"}              << false;
    QTest::newRow("Tab twice and Shift+Tab over lines")
        << distinct << "select 40 200" << QStringList{"Tab", "Tab", "Shift+Tab"} << false;
    QTest::newRow("a line deleted")
        << distinct << "caret 100"     << QStringList{"Ctrl+Shift+L"}     << false;
    QTest::newRow("a line duplicated")
        << distinct << "caret 100"     << QStringList{"Ctrl+D"}           << false;
    QTest::newRow("lines swapped")
        << distinct << "caret 100"     << QStringList{"Ctrl+T"}           << false;
    QTest::newRow("typed over two selections")
        << distinct << "select 40 45 140 150" << QStringList{"x"}         << false;
    QTest::newRow("typed into a rectangle")
        << distinct << "rectangle 33 240" << QStringList{"x", "y"}        << false;
    QTest::newRow("Ctrl+V over a selection")
        << distinct << "select 70 80"  << QStringList{"Ctrl+V"}           << false;
    QTest::newRow("a typed key where the text repeats")
        << repeating << "caret 130"    << QStringList{"x"}                << false;
    QTest::newRow("Tab over lines where the text repeats")
        << repeating << "select 128 200" << QStringList{"Tab"}            << false;
    QTest::newRow("a case change where the text repeats")
        << repeating << "select 130 138" << QStringList{"Ctrl+Shift+U"}   << true;
    QTest::newRow("a line deleted where the text repeats")
        << repeating << "caret 130"    << QStringList{"Ctrl+Shift+L"}     << true;
    // The first selection's change is followed, the second's no place is
    // proven for: what was followed goes back too.
    QTest::newRow("a case change over two selections, one where the text repeats")
        << mixed     << "select 10 20 301 309" << QStringList{"Ctrl+Shift+U"} << true;
    // clang-format on
}

// Under a label whose bytes the area keeps apart from what it shows, a
// change followed at the wrong place would save other bytes than are
// shown. Each command's changes are followed where they are, or the edit
// is taken back whole, the selections as they were, and one box says so;
// either way the history stays in step: undo takes back what came before.
// Taking an edit back needs no room: no new text is made for it.
void TestTextAreaWide::changeFollowedOnlyWhereProven() {
    QFETCH(QByteArray, text);
    QFETCH(QString, selections);
    QFETCH(QStringList, keys);
    QFETCH(bool, takenBack);
    MsgBoxCapture boxes;
    editor::TextView area;
    showWrapped(area, text);
    area.setFocus();
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    // An edit before, placed at the caret, which undo takes back after.
    send(area, Sci::SCI_GOTOPOS, 0);
    QTest::keyClicks(&area, "Q");
    const QByteArray before = area.bytes();
    QCOMPARE(before, "Q" + text);
    select(area, selections);
    const QList<std::pair<long, long>> selected = selectionsOf(area);
    // No room to make the text again: taking an edit back must not need it.
    const FailingMakings noRoom(1);
    for (const QString& key : keys)
        press(area, key);
    QCoreApplication::sendPostedEvents();  // a box told once Scintilla was done
    QCOMPARE(FailingMakings::made(), 0);
    QVERIFY(area.bytes() == shownOf(area));
    QCOMPARE(boxes.texts.size(), takenBack ? 1 : 0);
    if (takenBack) {
        QVERIFY(area.bytes() == before);
        QCOMPARE(selectionsOf(area), selected);
    } else {
        QVERIFY(area.bytes() != before);
        const QByteArray after = area.bytes();
        for (qsizetype i = 0; i < keys.size(); ++i)
            press(area, "Ctrl+Z");
        QVERIFY(area.bytes() == before);
        for (qsizetype i = 0; i < keys.size(); ++i)
            press(area, "Ctrl+Y");
        QVERIFY(area.bytes() == after);
        for (qsizetype i = 0; i < keys.size(); ++i)
            press(area, "Ctrl+Z");
    }
    press(area, "Ctrl+Z");
    QVERIFY(area.bytes() == text);
    QVERIFY(area.bytes() == shownOf(area));
    QCOMPARE(boxes.texts.size(), takenBack ? 1 : 0);
}

void TestTextAreaWide::changeOfNoOnesEdit_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("at");
    QTest::addColumn<bool>("followed");
    // Three lines are 93 bytes: a removal of 3 at 40 fits only there, at 10
    // also at 74. At 28 it fits 92 before it is made, but only 28 after.
    // Ten lines fit a removal at 100 at 36, 164, 228 and 292 too.
    // clang-format off
    QTest::newRow("one place fits")       << 3  << 40  << true;
    QTest::newRow("one place fits after") << 3  << 28  << true;
    QTest::newRow("two places fit")       << 3  << 10  << false;
    QTest::newRow("five places fit")      << 10 << 100 << false;
    // clang-format on
}

// A change no user's edit makes (a text dragged out of the area loses its
// source so) is followed where one place fits it; else the area shows its
// bytes again, once, and what is shown is what would be saved.
void TestTextAreaWide::changeOfNoOnesEdit() {
    QFETCH(int, lines);
    QFETCH(int, at);
    QFETCH(bool, followed);
    MsgBoxCapture boxes;
    editor::TextView area;
    const QByteArray text = distinctLines(lines);
    showWrapped(area, text);
    const FailingMakings counted(100);
    send(area, Sci::SCI_DELETERANGE, at, 3);
    QCoreApplication::sendPostedEvents();
    QVERIFY(area.bytes() == shownOf(area));
    QVERIFY(area.bytes() == (followed ? QByteArray(text).remove(at, 3) : text));
    QCOMPARE(FailingMakings::made(), followed ? 0 : 1);
    QCOMPARE(boxes.texts.size(), followed ? 0 : 1);
}

QTEST_MAIN(TestTextAreaWide)
#include "tst_textarea_wide.moc"

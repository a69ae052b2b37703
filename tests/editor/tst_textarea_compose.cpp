// An input method's composition, driven with the events an input method
// sends: its commit is one edit, as typing is (in overtype it writes over
// as many characters as it types), undone and redone whole; an edit that
// comes while it is shown ends it first and is then made exactly; one
// refused for want of room ends there, and the next starts clean; and its
// room is counted once. Under labels shown as their bytes and not, in small
// texts and in texts of 4 GiB and more (acted out with small ones whose
// notices are read modulo 64).

#include "editor/scintilla_document.h"
#include "platform/msgbox_capture.h"
#include "textarea_testing.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QStringEncoder>
#include <QTest>

namespace {

using editor::ScintillaDocument;
using Sci = QsciScintillaBase;

// The text every row starts from: "Q" is typed at its start first, the
// edit the history holds before the composition. The lines after the
// first two make it longer than the 64 bytes a told position wraps at.
const QString kText = QStringLiteral("one two three\nfour five six\n");
const QString kLonger = QStringLiteral("line 00 of the quick brown fox\nline 01 of the quick brown fox\n");

QByteArray encoded(const QString& text, const QString& label) {
    if (label == "ISOLatin1")
        return text.toLatin1();
    if (label == "UTF16LE") {
        QStringEncoder encoder(QStringConverter::Utf16LE);
        return encoder(text);
    }
    return text.toUtf8();
}

// An input method's event: "compose:text", "commit:text", "cancel" (an
// event with nothing composed or committed, as an input method ends a
// composition it takes back).
void sendInput(QWidget& area, const QString& step) {
    const QString words = step.section(QLatin1Char(':'), 1);
    QInputMethodEvent event(step.startsWith("compose:") ? words : QString(), {});
    if (step.startsWith("commit:"))
        event.setCommitString(words);
    QApplication::sendEvent(&area, &event);
}

}  // namespace

class TestTextAreaCompose : public QObject {
    Q_OBJECT
private slots:
    void init() {
        ScintillaDocument::largeFrom = qint64{256} << 10;
        ScintillaDocument::smallHolds = qint64{1} << 20;
    }
    void cleanup() {
        ScintillaDocument::largeFrom = ScintillaDocument::kBounds.largeFrom;
        ScintillaDocument::smallHolds = ScintillaDocument::kBounds.smallHolds;
    }
    void compositionIsOneEdit_data();
    void compositionIsOneEdit();
};

void TestTextAreaCompose::compositionIsOneEdit_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("wide");           // a text of 4 GiB or more, acted out
    QTest::addColumn<QString>("selections");  // as selectAs() reads them, after "Q" was typed
    QTest::addColumn<QString>("steps");       // input method events and keys, in turn
    QTest::addColumn<qint64>("room");         // the room the text has once "Q" is typed; -1: plenty
    QTest::addColumn<QString>("expected");    // the first line after the steps
    QTest::addColumn<QStringList>("undone");  // the first line after each Ctrl+Z, the last the text before "Q"
    QTest::addColumn<int>("boxes");           // told for want of room
    struct Case {
        const char* name;
        const char* selections;
        const char* steps;
        qint64 room;
        const char* expected;
        QStringList undone;
        int boxes;
        bool wideToo;  // a single caret: also in a text of 4 GiB or more
    };
    const QStringList once = {"Qone two three", "one two three"};
    // clang-format off
    const Case cases[] = {
        // Committed, one step of undo, the "Q" typed before it another. In
        // overtype the commit writes over as many characters as it types,
        // within its line; over a selection it takes the selection's place.
        {"overtype, committed", "caret 5", "Ins compose:a compose:ab commit:ab", -1, "Qone abo three", once, 0, true},
        {"overtype, committed with nothing composed", "caret 5", "Ins commit:ab", -1, "Qone abo three", once, 0, true},
        {"overtype, committed as converted", "caret 5", "Ins compose:abc commit:\u00e9", -1, "Qone \u00e9wo three", once, 0, true},
        {"overtype, committed past the line's end", "caret 11", "Ins compose:\u00e9 commit:\u00e9\u00e8\u00ea\u00eb", -1, "Qone two th\u00e9\u00e8\u00ea\u00eb", once, 0, true},
        {"overtype, committed over a selection", "select 5 8", "Ins compose:a commit:ab", -1, "Qone ab three", once, 0, true},
        {"overtype, taken back", "caret 5", "Ins compose:ab cancel", -1, "Qone two three", {"one two three"}, 0, true},
        // An edit that comes while a composition is shown ends it, committed
        // as shown, then is made exactly: each its own step of undo.
        {"Ctrl+V while composing", "caret 5", "compose:a Ctrl+V", -1, "Qone aPtwo three", {"Qone atwo three", "Qone two three", "one two three"}, 0, true},
        {"Delete while composing", "caret 5", "compose:\u00e9 Del", -1, "Qone \u00e9wo three", {"Qone \u00e9two three", "Qone two three", "one two three"}, 0, true},
        {"a key typed while composing", "caret 5", "compose:a x", -1, "Qone axtwo three", {"Qone atwo three", "Qone two three", "one two three"}, 0, true},
        {"Backspace while composing, then a commit", "caret 5", "compose:\u00e9 Backspace commit:\u00e9", -1, "Qone \u00e9two three", {"Qone two three", "Qone \u00e9two three", "Qone two three", "one two three"}, 0, true},
        {"Ctrl+X of the line's start while composing", "caret 5", "compose:a Shift+Home Ctrl+X", -1, "two three", {"Qone atwo three", "Qone two three", "one two three"}, 0, true},
        {"Ctrl+V while composing in overtype", "caret 5", "Ins compose:a Ctrl+V", -1, "Qone aPwo three", {"Qone awo three", "Qone two three", "one two three"}, 0, true},
        // Refused for want of room: it ends there, one box told, and the next
        // composition goes in.
        {"refused, then the next composition", "caret 5", "compose:\u00e9 compose:\u00e9\u00e8 compose:x commit:x", 2, "Qone xtwo three", once, 1, true},
        // Its room counted once: what it composed makes room for its commit.
        // At several carets it goes where Scintilla types, at the main one,
        // its room bounded by what it puts in at each.
        {"committed in the room it takes", "caret 5", "compose:\u00e9 compose:\u00e9\u00e8 commit:\u00e9\u00e8", 4, "Qone \u00e9\u00e8two three", once, 0, true},
        {"overtype at two carets in the room it takes", "select 5 5 9 9", "Ins compose:\u00e9 commit:\u00e9", 10, "Qone two \u00e9hree", once, 0, false},
    };
    // clang-format on
    for (const char* label : {"UTF8", "ISOLatin1", "UTF16LE"}) {
        for (const Case& c : cases) {
            for (const bool wide : {false, true}) {
                if (wide && !c.wideToo)
                    continue;
                QTest::addRow("%s, %s%s", c.name, label, wide ? ", 4 GiB" : "")
                    << QString::fromLatin1(label) << wide << QString::fromLatin1(c.selections)
                    << QString::fromUtf8(c.steps) << c.room << QString::fromUtf8(c.expected) << c.undone << c.boxes;
            }
        }
    }
}

// The text, its undo and its redo after the steps, and the boxes told.
void TestTextAreaCompose::compositionIsOneEdit() {
    QFETCH(QString, label);
    QFETCH(bool, wide);
    QFETCH(QString, selections);
    QFETCH(QString, steps);
    QFETCH(qint64, room);
    QFETCH(QString, expected);
    QFETCH(QStringList, undone);
    QFETCH(int, boxes);
    MsgBoxCapture told;
    QApplication::clipboard()->setText(QStringLiteral("P"));
    editor::TextView area;
    area.resize(320, 160);
    area.show();
    if (wide)
        TextAreaTesting::wrapToldPositions(area, 64);
    // The lines a row's first line (or first two) comes before.
    const auto whole = [](const QString& lines) {
        return lines + QLatin1Char('\n') +
               (lines.contains(QLatin1Char('\n')) ? QString()
                                                  : kText.section(QLatin1Char('\n'), 1, 1) + QLatin1Char('\n')) +
               kLonger;
    };
    area.setBytes(encoded(kText + kLonger, label), rowNamed(label.toLatin1().constData()));
    area.setFocus();
    send(area, Sci::SCI_GOTOPOS, 0);
    QTest::keyClicks(&area, "Q");
    selectAs(area, selections);
    if (room >= 0)
        ScintillaDocument::smallHolds = send(area, Sci::SCI_GETLENGTH) + room;
    for (const QString& step : steps.split(QLatin1Char(' '))) {
        if (step.startsWith("compose:") || step.startsWith("commit:") || step == "cancel")
            sendInput(area, step);
        else
            press(area, step);
    }
    ScintillaDocument::smallHolds = qint64{1} << 20;
    QCoreApplication::sendPostedEvents();  // the boxes told once Scintilla was done
    const auto check = [&](const QString& after, const QString& lines) {
        const QString text = whole(lines);
        const QString shown = area.shownText(0, send(area, Sci::SCI_GETLENGTH));
        QVERIFY2(area.bytes() == encoded(text, label) && shown == text,
                 qPrintable(QStringLiteral("after %1: \"%2\", shown \"%3\"")
                                .arg(after, QString::fromUtf8(area.bytes().toHex(' ')), shown.section('\n', 0, 0))));
    };
    check(QStringLiteral("the steps"), expected);
    for (const QString& text : told.texts)
        QVERIFY2(!text.contains(QLatin1String("Err.")), qPrintable(text));
    QCOMPARE(told.texts.size(), boxes);
    for (qsizetype i = 0; i < undone.size(); ++i) {
        press(area, QStringLiteral("Ctrl+Z"));
        check(QStringLiteral("Ctrl+Z %1").arg(i + 1), undone[i]);
    }
    for (qsizetype i = undone.size() - 2; i >= -1; --i) {
        press(area, QStringLiteral("Ctrl+Y"));
        check(QStringLiteral("Ctrl+Y"), i >= 0 ? undone[i] : expected);
    }
    QCoreApplication::sendPostedEvents();
    QCOMPARE(told.texts.size(), boxes);
}

QTEST_MAIN(TestTextAreaCompose)
#include "tst_textarea_compose.moc"

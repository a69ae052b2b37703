// Selections made with the mouse: a drag, or a click with Shift, ends
// where Scintilla's own end, scrolls the view while the pointer is beyond
// it, holds the mouse until it ends, and offers its selection to X11's
// primary selection once, at its end, rather than at every step. A
// selection dragged within the text moves there. A middle click's paste and
// a drag carry every byte.

#include "editor/textarea.h"
#include "editor/textarea_view.h"
#include "platform/controls/events.h"
#include "platform/core/mime_text.h"
#include "platform/real_input.h"
#include "text/encodings.h"
#include "textarea_testing.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

using Sci = QsciScintillaBase;

// Rows that wrap, characters of two, three and four bytes, CR LF and LF
// line ends.
QByteArray wrappingText(int rounds) {
    QByteArray text;
    for (int round = 0; round < rounds; ++round) {
        text +=
            "a line of words enough to wrap over two or three rows of this area\r\n"
            "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xF0\x9F\x98\x80 and more words\r\n"
            "\r\n"
            "<DT><A HREF=\"https://example.org/some/long/path\" ADD_DATE=\"1234567890\">\n";
    }
    return text;
}

// Scintilla's autoscroll ticker fires every 100 ms, and its drags take
// every other tick; the area's own autoscroll steps as often, every 200 ms.
constexpr int kTickerMs = 100;
constexpr int kAutoscrollMs = 200;

// Waits until a timer of the kind of Scintilla's ticker and the area's
// autoscroll (a coarse QTimer, repeating), started now with `period`, has
// fired `times` times: true. By then one of that kind and period started
// before it has fired as often, had it been running; so a test shows what
// such a timer does not do, however busy the machine is.
bool timerStartedNowFired(int period, int times) {
    QTimer later;
    later.setInterval(period);
    QSignalSpy fired(&later, &QTimer::timeout);
    later.start();
    while (fired.size() < times)
        if (!fired.wait(10'000))
            return false;
    return true;
}

// One mouse event as the view gets it; the left button is down after a
// press and during moves. A wheel turn comes with its angle, and a pause
// (QEvent::None), the mouse held still, with the ticks of Scintilla's
// ticker it lasts, as `amount`.
struct Mouse {
    QEvent::Type type;
    QPoint at;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    int amount = 0;
};

void send(Sci& view, const Mouse& mouse) {
    QWidget* port = view.viewport();
    if (mouse.type == QEvent::None) {
        // The drag has taken its ticks meanwhile, however busy the machine.
        if (!timerStartedNowFired(kTickerMs, mouse.amount))
            QFAIL("the ticker's kind of timer never fired");
        return;
    }
    if (mouse.type == QEvent::Wheel) {
        QWheelEvent wheel(QPointF(mouse.at), QPointF(port->mapToGlobal(mouse.at)), QPoint(), QPoint(0, mouse.amount),
                          Qt::LeftButton, mouse.modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(port, &wheel);
        return;
    }
    const bool down = mouse.type == QEvent::MouseButtonPress || mouse.type == QEvent::MouseButtonDblClick ||
                      mouse.type == QEvent::MouseMove;
    const Qt::MouseButton button = mouse.type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(mouse.type, QPointF(mouse.at), QPointF(port->mapTo(port->window(), mouse.at)),
                      QPointF(port->mapToGlobal(mouse.at)), button, down ? Qt::LeftButton : Qt::NoButton,
                      mouse.modifiers);
    QApplication::sendEvent(port, &event);
}

// A move with no button down: the release went elsewhere.
void hover(Sci& view, QPoint at) {
    QWidget* port = view.viewport();
    QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(port->mapTo(port->window(), at)),
                      QPointF(port->mapToGlobal(at)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(port, &event);
}

Mouse press(int x, int y, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return {QEvent::MouseButtonPress, {x, y}, modifiers};
}
Mouse doubleClick(int x, int y, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return {QEvent::MouseButtonDblClick, {x, y}, modifiers};
}
Mouse move(int x, int y) { return {QEvent::MouseMove, {x, y}}; }
Mouse release(int x, int y) { return {QEvent::MouseButtonRelease, {x, y}}; }
Mouse wheel(int x, int y, int angle) { return {QEvent::Wheel, {x, y}, Qt::NoModifier, angle}; }
Mouse heldFor(int ticks) { return {QEvent::None, {}, Qt::NoModifier, ticks}; }
Mouse press(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return {QEvent::MouseButtonPress, at, modifiers};
}
Mouse doubleClick(QPoint at) { return {QEvent::MouseButtonDblClick, at}; }
Mouse move(QPoint at) { return {QEvent::MouseMove, at}; }
Mouse release(QPoint at) { return {QEvent::MouseButtonRelease, at}; }

// Where a character of the text shows, a little inside it.
QPoint pointAt(Sci& view, const QByteArray& text, const char* word, int into = 0) {
    const long position = text.indexOf(word) + into;
    return {int(send(view, Sci::SCI_POINTXFROMPOSITION, 0, position)) + 2,
            int(send(view, Sci::SCI_POINTYFROMPOSITION, 0, position)) + 4};
}

// Mouse events made for a view, whose points can depend on its layout.
using Events = std::function<QList<Mouse>(Sci& view, const QByteArray& text)>;

struct Selection {
    long anchor, caret, count;
    bool rectangle;
    bool operator==(const Selection&) const = default;
};

Selection selectionOf(Sci& view) {
    return {send(view, Sci::SCI_GETANCHOR), send(view, Sci::SCI_GETCURRENTPOS), send(view, Sci::SCI_GETSELECTIONS),
            send(view, Sci::SCI_SELECTIONISRECTANGLE) != 0};
}

QByteArray describe(const Selection& s) {
    return QByteArray::number(s.anchor) + ".." + QByteArray::number(s.caret) + " in " + QByteArray::number(s.count) +
           (s.rectangle ? " (rectangle)" : "");
}

// The same events in the area and in Scintilla; they end with the same
// selection and the same line at the top of the view.
void playSideBySide(SideBySide& views, const std::function<QList<Mouse>(Sci& view)>& events) {
    for (Sci* view : {static_cast<Sci*>(&views.area), static_cast<Sci*>(&views.scintilla)}) {
        for (const Mouse& mouse : events(*view))
            send(*view, mouse);
        // Nothing holds the mouse after the release: the pointer moving on
        // selects nothing.
        hover(*view, QPoint(200, 90));
    }
    const Selection area = selectionOf(views.area);
    const Selection scintilla = selectionOf(views.scintilla);
    QVERIFY2(area == scintilla, describe(area) + " where Scintilla has " + describe(scintilla));
    QCOMPARE(send(views.area, Sci::SCI_GETFIRSTVISIBLELINE), send(views.scintilla, Sci::SCI_GETFIRSTVISIBLELINE));
}

}  // namespace

Q_DECLARE_METATYPE(Events)

class TestTextAreaMouse : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        SideBySide views(wrappingText(3));
        QVERIFY(QTest::qWaitForWindowExposed(&views.area));
    }
    void endsAsScintillasDragsEnd_data();
    void endsAsScintillasDragsEnd();
    void endsAsScintillasDragsEndIn_data();
    void endsAsScintillasDragsEndIn();
    void stepsAreShownAndTold();
    void scrollsWhileBeyondTheView();
    void editsDuringADragMoveItsAnchor_data();
    void editsDuringADragMoveItsAnchor();
    void editsDuringADragByWordsOrLines_data();
    void editsDuringADragByWordsOrLines();
    void holdsTheMouseAsScintillaDoes();
    void endsWhereItsReleaseWentElsewhere();
    void offeredOnceAtItsEnd();
    void aWordDraggedWithinMoves_data();
    void aWordDraggedWithinMoves();
    void aMiddleClickPastesEveryByte_data();
    void aMiddleClickPastesEveryByte();
    void aDragCarriesEveryByte_data();
    void aDragCarriesEveryByte();
};

void TestTextAreaMouse::endsAsScintillasDragsEnd_data() {
    QTest::addColumn<QList<Mouse>>("events");
    QTest::addColumn<bool>("fromTheEnd");  // the view scrolled to the text's end first
    QTest::newRow("a click") << QList<Mouse>{press(60, 8), release(60, 8)} << false;
    QTest::newRow("along a row") << QList<Mouse>{press(40, 8), move(80, 8), move(120, 8), release(120, 8)} << false;
    QTest::newRow("down over rows and wide characters")
        << QList<Mouse>{press(40, 8), move(100, 40), move(30, 60), move(200, 90), release(200, 90)} << false;
    QTest::newRow("back up") << QList<Mouse>{press(200, 90), move(100, 40), move(20, 8), release(20, 8)} << false;
    QTest::newRow("released away from the last move")
        << QList<Mouse>{press(40, 8), move(100, 40), release(150, 60)} << false;
    QTest::newRow("past the end of a line") << QList<Mouse>{press(10, 40), move(310, 52), release(310, 52)} << false;
    QTest::newRow("a click after a drag")
        << QList<Mouse>{press(40, 8), move(100, 40), release(100, 40), press(60, 90), release(60, 90)} << false;
    QTest::newRow("a click in the selection")
        << QList<Mouse>{press(10, 8), move(200, 90), release(200, 90), press(60, 40), release(60, 40)} << false;
    QTest::newRow("extended with Shift") << QList<Mouse>{press(40, 8), release(40, 8),
                                                         press(200, 90, Qt::ShiftModifier), move(150, 60),
                                                         release(150, 60)}
                                         << false;
    QTest::newRow("extended with Shift after a drag")
        << QList<Mouse>{press(40, 8), move(100, 40), release(100, 40), press(200, 90, Qt::ShiftModifier),
                        release(200, 90)}
        << false;
    QTest::newRow("extended with Shift back past the anchor")
        << QList<Mouse>{press(150, 60), release(150, 60), press(40, 8, Qt::ShiftModifier), move(30, 20),
                        release(30, 20)}
        << false;
    QTest::newRow("a rectangle with Ctrl")
        << QList<Mouse>{press(40, 8, Qt::ControlModifier), move(200, 90), release(200, 90)} << false;
    QTest::newRow("below the view, released there")
        << QList<Mouse>{press(40, 8), move(100, 200), release(100, 200)} << false;
    QTest::newRow("above the view, released there")
        << QList<Mouse>{press(40, 120), move(100, -30), release(100, -30)} << true;
    QTest::newRow("a double click with Shift") << QList<Mouse>{press(40, 8),
                                                               release(40, 8),
                                                               press(200, 90, Qt::ShiftModifier),
                                                               release(200, 90),
                                                               doubleClick(200, 90, Qt::ShiftModifier),
                                                               release(200, 90)}
                                               << false;
    QTest::newRow("a triple click on the empty last line")
        << QList<Mouse>{press(20, 150), release(20, 150), doubleClick(20, 150), release(20, 150),
                        press(20, 150), move(40, 100),    release(40, 100)}
        << true;
    // Scintilla takes every other step of a drag; moves come twice where
    // the selection it would lag by one would be another.
    const auto twice = [](int x, int y) { return QList<Mouse>{move(x, y), move(x, y)}; };
    const auto doubleClickAt = [](int x, int y) { return QList<Mouse>{press(x, y), release(x, y), doubleClick(x, y)}; };
    const auto tripleClickAt = [](int x, int y) {
        return QList<Mouse>{press(x, y), release(x, y), doubleClick(x, y), release(x, y), press(x, y)};
    };
    QTest::newRow("by words after a double click")
        << QList<Mouse>{press(60, 8), release(60, 8), doubleClick(60, 8), move(150, 60), release(150, 60)} << false;
    QTest::newRow("by words back before the word")
        << doubleClickAt(150, 60) + twice(40, 8) + QList<Mouse>{release(40, 8)} << false;
    QTest::newRow("by words back into the word, before the first click")
        << doubleClickAt(13, 76) + twice(300, 100) + twice(2, 76) + QList<Mouse>{release(2, 76)} << false;
    QTest::newRow("by words back into the word, after the first click")
        << doubleClickAt(13, 76) + twice(40, 8) + twice(22, 76) + QList<Mouse>{release(22, 76)} << false;
    QTest::newRow("by words held on the second click")
        << doubleClickAt(13, 76) + twice(13, 76) + QList<Mouse>{release(13, 76)} << false;
    QTest::newRow("by words back to a line's end")
        << doubleClickAt(13, 76) + twice(200, 16) + QList<Mouse>{release(200, 16)} << false;
    QTest::newRow("by words on to a line's start")
        << doubleClickAt(40, 8) + twice(5, 52) + QList<Mouse>{release(5, 52)} << false;
    QTest::newRow("by words from past a line's end")
        << doubleClickAt(200, 16) + twice(30, 100) + QList<Mouse>{release(30, 100)} << false;
    QTest::newRow("by words over wide characters and an empty line")
        << doubleClickAt(40, 28) + twice(20, 8) + twice(5, 52) + twice(200, 90) + QList<Mouse>{release(200, 90)}
        << false;
    QTest::newRow("by words below the view, released there")
        << doubleClickAt(40, 8) + QList<Mouse>{move(100, 200), release(100, 200)} << false;
    QTest::newRow("by words above the view, released there")
        << doubleClickAt(40, 120) + QList<Mouse>{move(100, -30), release(100, -30)} << true;
    QTest::newRow("by words after a click in a selection")
        << QList<Mouse>{press(10, 8),  move(200, 90),   release(200, 90),
                        press(60, 40), release(60, 40), doubleClick(60, 40)} +
               twice(150, 60) + QList<Mouse>{release(150, 60)}
        << false;
    QTest::newRow("by words, the second click a character after the first")
        << QList<Mouse>{press(13, 76), release(13, 76), doubleClick(16, 76)} + twice(2, 76) +
               QList<Mouse>{release(2, 76)}
        << false;
    QTest::newRow("by words, the second click a character before the first")
        << QList<Mouse>{press(16, 76), release(16, 76), doubleClick(13, 76)} + twice(22, 76) +
               QList<Mouse>{release(22, 76)}
        << false;
    QTest::newRow("by words from a line's first character")
        << doubleClickAt(5, 66) + twice(150, 90) + QList<Mouse>{release(150, 90)} << false;
    QTest::newRow("by lines down") << tripleClickAt(40, 40) + twice(100, 90) + QList<Mouse>{release(100, 90)} << false;
    QTest::newRow("by lines up") << tripleClickAt(100, 90) + twice(40, 8) + QList<Mouse>{release(40, 8)} << false;
    QTest::newRow("by lines held on the triple click")
        << tripleClickAt(100, 90) + twice(100, 90) + QList<Mouse>{release(100, 90)} << false;
    QTest::newRow("by lines within the line, before the click")
        << tripleClickAt(100, 90) + twice(20, 90) + QList<Mouse>{release(20, 90)} << false;
    QTest::newRow("by lines below the view, released there")
        << tripleClickAt(40, 8) + QList<Mouse>{move(100, 200), release(100, 200)} << false;
    QTest::newRow("by lines above the view, released there")
        << tripleClickAt(40, 120) + QList<Mouse>{move(100, -30), release(100, -30)} << true;
}

void TestTextAreaMouse::endsAsScintillasDragsEnd() {
    QFETCH(QList<Mouse>, events);
    QFETCH(bool, fromTheEnd);
    SideBySide views(wrappingText(3));
    playSideBySide(views, [&](Sci& view) {
        if (fromTheEnd)
            send(view, Sci::SCI_SETFIRSTVISIBLELINE, send(view, Sci::SCI_GETLINECOUNT));
        return events;
    });
}

// The same, in texts of their own, with points found from the layout.
void TestTextAreaMouse::endsAsScintillasDragsEndIn_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Events>("events");
    const auto twice = [](QPoint at) { return QList<Mouse>{move(at), move(at)}; };
    QByteArray lines;
    for (int line = 1; line <= 40; ++line)
        lines += "line " + QByteArray::number(line) + " of forty\n";
    // Scintilla takes two clicks more than 3 pixels apart as two single
    // clicks, though Qt makes the second a double click; the press after
    // them is then a double click to Scintilla, which selects the word:
    // here the whole last line as well.
    QTest::newRow("a third press after two clicks too far apart, on a one-word last line")
        << QByteArray("one two three\nlastword") << Events([twice](Sci& view, const QByteArray& text) {
               const QPoint first = pointAt(view, text, "lastword", 2);
               const QPoint second = first + QPoint(4, 0);
               const QPoint to = pointAt(view, text, "three", 2);
               return QList<Mouse>{press(first), release(first), doubleClick(second), release(second), press(second)} +
                      twice(to) + QList<Mouse>{release(to)};
           });
    // A Shift+click is a plain click to Scintilla: a double click after it
    // has the word's caret end on the side of that click.
    QTest::newRow("by words after a Shift+click in the same word, back into it")
        << QByteArray("prefix abcdefghijklmnop suffix\nmore words\n")
        << Events([twice](Sci& view, const QByteArray& text) {
               const QPoint first = pointAt(view, text, "abc", 3);
               const QPoint second = pointAt(view, text, "abc", 10);
               const QPoint back = pointAt(view, text, "abc", 6);
               return QList<Mouse>{press(first), release(first), press(second, Qt::ShiftModifier), release(second),
                                   doubleClick(second)} +
                      twice(pointAt(view, text, "more", 2)) + twice(back) + QList<Mouse>{release(back)};
           });
    // An empty line is a word of its own, even among several.
    QTest::newRow("by words back onto a run of empty lines")
        << QByteArray("top words\n\n\n\n\nbottom words\n") << Events([twice](Sci& view, const QByteArray& text) {
               const QPoint at = pointAt(view, text, "bottom", 2);
               const QPoint blank = pointAt(view, text, "\n\n\n\n", 3);
               return QList<Mouse>{press(at), release(at), doubleClick(at)} + twice(blank) +
                      QList<Mouse>{release(blank)};
           });
    // Turned while the button is held, the wheel scrolls the text under a
    // pointer that stays: the drag goes on to what is under it now.
    for (const bool byLines : {false, true}) {
        QTest::newRow(byLines ? "by lines, the wheel turned while held" : "by words, the wheel turned while held")
            << wrappingText(10) << Events([twice, byLines](Sci&, const QByteArray&) {
                   const QPoint at(40, 8);
                   QList<Mouse> clicks{press(at), release(at), doubleClick(at)};
                   if (byLines)
                       clicks << release(at) << press(at);
                   return clicks + twice(QPoint(100, 80)) +
                          QList<Mouse>{wheel(100, 80, -360), heldFor(4), release(100, 80)};
               });
    }
    // Beside the view on its last row, the caret at the end of the line
    // (or word) there is beyond the view, and stays there.
    for (const bool byLines : {false, true}) {
        QTest::newRow(byLines ? "by lines, held beside the view on its last row"
                              : "by words, held beside the view on its last row")
            << lines << Events([twice, byLines](Sci& view, const QByteArray&) {
                   const QPoint at(20, 8);
                   QList<Mouse> clicks{press(at), release(at), doubleClick(at)};
                   if (byLines)
                       clicks << release(at) << press(at);
                   const QPoint beside(view.viewport()->width() + 20, view.viewport()->height() - 4);
                   return clicks + twice(beside) + QList<Mouse>{heldFor(10), release(beside)};
               });
    }
}

void TestTextAreaMouse::endsAsScintillasDragsEndIn() {
    QFETCH(QByteArray, text);
    QFETCH(Events, events);
    SideBySide views(text);
    playSideBySide(views, [&](Sci& view) { return events(view, text); });
}

// Each step of a drag shows the selection so far and has it told as
// Scintilla tells a selection (SCN_UPDATEUI), which is what a screen
// reader follows; QScintilla's record of a selection follows too.
void TestTextAreaMouse::stepsAreShownAndTold() {
    SideBySide views(wrappingText(3));
    editor::TextView& area = views.area;
    QSignalSpy copyAvailable(&area, &QsciScintilla::copyAvailable);
    send(area, press(40, 8));
    const long anchor = send(area, Sci::SCI_GETANCHOR);
    for (const QPoint at : {QPoint(100, 40), QPoint(200, 90), QPoint(20, 8)}) {
        QSignalSpy updates(&area, &Sci::SCN_UPDATEUI);
        send(area, move(at.x(), at.y()));
        QCoreApplication::processEvents();
        const Selection now = selectionOf(area);
        QCOMPARE(now.anchor, anchor);
        QCOMPARE(now.caret, send(area, Sci::SCI_POSITIONFROMPOINT, at.x(), at.y()));
        QVERIFY(std::any_of(updates.begin(), updates.end(), [](const QList<QVariant>& update) {
            return update.at(0).toInt() & Sci::SC_UPDATE_SELECTION;
        }));
    }
    QVERIFY(area.hasSelectedText());
    QVERIFY(!copyAvailable.isEmpty() && copyAvailable.last().at(0).toBool());
    send(area, release(20, 8));
}

// With the pointer beyond the view the view scrolls after it, and goes on
// scrolling while the pointer stays there; back in the view it stops.
void TestTextAreaMouse::scrollsWhileBeyondTheView() {
    editor::TextView area;
    area.resize(320, 160);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    area.setBytes(wrappingText(100), rowNamed("UTF8"));
    const auto top = [&] { return send(area, Sci::SCI_GETFIRSTVISIBLELINE); };

    send(area, press(40, 8));
    const long anchor = send(area, Sci::SCI_GETCURRENTPOS);
    send(area, move(40, 170));
    QVERIFY(top() > 0);
    const long afterMove = top();
    QTRY_VERIFY(top() >= afterMove + 2);
    QCOMPARE(send(area, Sci::SCI_GETANCHOR), anchor);
    // The caret on the row the pointer was over, now the view's last.
    QVERIFY(send(area, Sci::SCI_GETCURRENTPOS) > send(area, Sci::SCI_POSITIONFROMPOINT, 40, 120));
    send(area, move(40, 60));
    const long stopped = top();
    QVERIFY(timerStartedNowFired(kAutoscrollMs, 1));
    QCOMPARE(top(), stopped);
    send(area, release(40, 60));
    QCOMPARE(selectionOf(area), (Selection{anchor, send(area, Sci::SCI_POSITIONFROMPOINT, 40, 60), 1, false}));

    // And up, from the end.
    area.showEnd();
    QTRY_VERIFY(top() > 0);
    const long bottom = top();
    send(area, press(40, 150));
    send(area, move(40, -20));
    QVERIFY(top() < bottom);
    QTRY_VERIFY(top() <= bottom - 3);
    send(area, release(40, 60));
    QVERIFY(send(area, Sci::SCI_GETCURRENTPOS) < send(area, Sci::SCI_GETANCHOR));
}

// An edit while the button is held moves the drag's anchor as it moves
// Scintilla's: the drag goes on from where the text it began at went.
void TestTextAreaMouse::editsDuringADragMoveItsAnchor_data() {
    QTest::addColumn<QString>("key");
    QTest::newRow("the selection removed") << "Backspace";
    QTest::newRow("typed over") << "X";
    QTest::newRow("the start of the text removed") << "Ctrl+Home,Delete";
}

void TestTextAreaMouse::editsDuringADragMoveItsAnchor() {
    QFETCH(QString, key);
    SideBySide views(wrappingText(3));
    for (Sci* view : {static_cast<Sci*>(&views.area), static_cast<Sci*>(&views.scintilla)}) {
        view->setFocus();
        send(*view, press(200, 90));
        send(*view, move(20, 40));
        send(*view, move(20, 40));  // Scintilla takes every other step
        for (const QString& each : key.split(u','))
            press(*view, each);
        send(*view, move(150, 60));
        send(*view, release(150, 60));
    }
    const Selection area = selectionOf(views.area);
    const Selection scintilla = selectionOf(views.scintilla);
    QVERIFY2(area == scintilla, describe(area) + " where Scintilla has " + describe(scintilla));
    QCOMPARE(views.area.bytes(), QByteArray(views.scintilla.text().toUtf8()));
}

// A drag by words or lines goes on from the word or line it began with as
// Scintilla's does, at the positions it had; where an edit during the drag
// took the text from under them, from within the text as left, never
// inside a character.
void TestTextAreaMouse::editsDuringADragByWordsOrLines_data() {
    QTest::addColumn<QList<Mouse>>("clicks");
    QTest::addColumn<QString>("key");
    const QList<Mouse> word{press(40, 28), release(40, 28), doubleClick(40, 28)};
    const QList<Mouse> line{press(40, 28), release(40, 28), doubleClick(40, 28), release(40, 28), press(40, 28)};
    QTest::newRow("by words, typed over") << word << "X";
    QTest::newRow("by words, the start of the text removed") << word << "Ctrl+Home,Delete,Delete";
    QTest::newRow("by words, all removed") << word << "Ctrl+A,Delete";
    QTest::newRow("by lines, typed over") << line << "X";
    QTest::newRow("by lines, all removed") << line << "Ctrl+A,Delete";
}

void TestTextAreaMouse::editsDuringADragByWordsOrLines() {
    QFETCH(QList<Mouse>, clicks);
    QFETCH(QString, key);
    SideBySide views(wrappingText(3));
    for (Sci* view : {static_cast<Sci*>(&views.area), static_cast<Sci*>(&views.scintilla)}) {
        view->setFocus();
        for (const Mouse& click : clicks)
            send(*view, click);
        send(*view, move(200, 90));
        send(*view, move(200, 90));
        for (const QString& each : key.split(u','))
            press(*view, each);
        for (const Mouse& step : {move(20, 8), move(20, 8), move(150, 60), move(150, 60), release(150, 60)})
            send(*view, step);
    }
    // Scintilla's ends can be left inside a character; the area's are at
    // its start.
    Sci& scintillaView = views.scintilla;
    const auto characterStart = [&](long position) {
        const long after = send(scintillaView, Sci::SCI_POSITIONAFTER, position);
        return position == 0 || after == position ? position : send(scintillaView, Sci::SCI_POSITIONBEFORE, after);
    };
    const Selection area = selectionOf(views.area);
    Selection scintilla = selectionOf(views.scintilla);
    scintilla.anchor = characterStart(scintilla.anchor);
    scintilla.caret = characterStart(scintilla.caret);
    QVERIFY2(area == scintilla, describe(area) + " where Scintilla has " + describe(scintilla));
    QCOMPARE(views.area.bytes(), QByteArray(views.scintilla.text().toUtf8()));
}

// The view holds the mouse from the press to the release where Scintilla's
// own drags hold it (SCI_SETMOUSEDOWNCAPTURES), so that a drag beyond the
// window still reaches it: handing Scintilla the press's release lets go.
void TestTextAreaMouse::holdsTheMouseAsScintillaDoes() {
    const QList<Mouse> clicks[] = {
        {press(40, 8)},
        {press(40, 8), release(40, 8), doubleClick(40, 8)},
        {press(40, 8), release(40, 8), doubleClick(40, 8), release(40, 8), press(40, 8)},
    };
    for (const bool captures : {false, true})
        for (const QList<Mouse>& click : clicks) {
            SideBySide views(wrappingText(3));
            const auto grabs = [&](Sci& view) {
                send(view, Sci::SCI_SETMOUSEDOWNCAPTURES, captures);
                QList<bool> held;
                for (const Mouse& each : click)
                    send(view, each);
                held << (QWidget::mouseGrabber() == view.viewport());
                send(view, move(100, 40));
                held << (QWidget::mouseGrabber() == view.viewport());
                send(view, release(100, 40));
                held << (QWidget::mouseGrabber() == view.viewport());
                return held;
            };
            QCOMPARE(grabs(views.area), grabs(views.scintilla));
            QCOMPARE(QWidget::mouseGrabber(), nullptr);
        }
}

// A drag whose release went elsewhere ends at the next move without the
// button, or when the area loses the focus: the pointer moving on selects
// nothing more, and the mouse is let go.
void TestTextAreaMouse::endsWhereItsReleaseWentElsewhere() {
    SideBySide views(wrappingText(3));
    editor::TextView& area = views.area;
    const struct {
        const char* how;
        std::function<void()> lose;
    } ways[] = {
        {"a move without the button", [&] { hover(area, QPoint(100, 40)); }},
        {"the focus gone",
         [&] {
             QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
             QCoreApplication::sendEvent(&area, &focusOut);
         }},
        {"hidden",
         [&] {
             area.hide();
             area.show();
         }},
    };
    for (const auto& way : ways) {
        area.setFocus();
        send(area, Sci::SCI_SETEMPTYSELECTION, 0);  // a press in a selection would drag it away
        send(area, press(40, 8));
        send(area, move(100, 40));
        way.lose();
        QVERIFY2(QWidget::mouseGrabber() == nullptr, way.how);
        const Selection ended = selectionOf(area);
        // The pointer moving on, the button still down as far as the area
        // knows, selects nothing more.
        send(area, move(200, 90));
        // Scintilla's ticker, were the drag still on, would have taken the
        // move since.
        QVERIFY2(timerStartedNowFired(kTickerMs, 2), way.how);
        QVERIFY2(selectionOf(area) == ended, way.how);
        send(area, release(200, 90));
    }
}

// Only where the platform has a primary selection (X11). While a drag (by
// characters, words or lines) lasts, the area holds the primary selection
// with a text made only if another program asks for it, so that Scintilla
// shows the selection as offered (its colour for a selection it has not
// offered is a grey of its own); when the button comes up, the selection
// is offered with one copy.
void TestTextAreaMouse::offeredOnceAtItsEnd() {
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard->supportsSelection())
        QSKIP("this platform has no primary selection");
    SideBySide views(wrappingText(3));
    editor::TextView& area = views.area;
    QSignalSpy changed(clipboard, &QClipboard::changed);
    const auto offers = [&] {
        return std::count_if(changed.begin(), changed.end(), [](const QList<QVariant>& change) {
            return change.at(0).value<QClipboard::Mode>() == QClipboard::Selection;
        });
    };
    const auto held = [&] {
        return dynamic_cast<const platform::TextMime*>(clipboard->mimeData(QClipboard::Selection));
    };
    const auto unoffered = [&] {
        const QImage shown = area.viewport()->grab().toImage();
        qint64 grey = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                grey += shown.pixel(x, y) == qRgb(0xb0, 0xb0, 0xb0);
        return grey;
    };
    const struct {
        const char* how;
        QList<Mouse> clicks;
        QList<QPoint> steps;
    } drags[] = {
        {"a drag", {press(40, 8)}, {{100, 40}, {200, 90}, {150, 60}}},
        {"extended with Shift", {press(300, 120, Qt::ShiftModifier)}, {{310, 130}, {305, 125}}},
        {"by words", {press(13, 76), release(13, 76), doubleClick(13, 76)}, {{40, 8}, {200, 90}}},
        {"by lines",
         {press(100, 90), release(100, 90), doubleClick(100, 90), release(100, 90), press(100, 90)},
         {{40, 40}, {200, 130}}},
    };
    for (const auto& drag : drags) {
        for (const Mouse& click : drag.clicks)
            send(area, click);
        // What the clicks selected is Scintilla's, and offered as it is made;
        // from the drag's first step on, the area holds the primary selection.
        qint64 during = -1;
        for (const QPoint at : drag.steps) {
            send(area, move(at.x(), at.y()));
            // Scintilla's ticker, were its drag still on, would have offered
            // the selection since.
            QVERIFY2(timerStartedNowFired(kTickerMs, 2), drag.how);
            if (during < 0)
                during = offers();
            QVERIFY2(offers() == during, drag.how);
            const platform::TextMime* mime = held();
            QVERIFY2(mime && !mime->utf8(), drag.how);
            // Rows of the selection in that grey are thousands of pixels;
            // the edges of a few glyphs have it too.
            QVERIFY2(unoffered() < 100, drag.how);
        }
        // Another program asking mid-drag gets the selection so far.
        QCOMPARE(clipboard->text(QClipboard::Selection), area.selectedText());
        const QPoint last = drag.steps.last();
        send(area, release(last.x(), last.y()));
        QVERIFY2(offers() == during + 1, drag.how);
        QVERIFY2(held() && held()->utf8(), drag.how);
        QCOMPARE(clipboard->text(QClipboard::Selection), area.selectedText());
    }
}

void TestTextAreaMouse::aWordDraggedWithinMoves_data() {
    QTest::addColumn<bool>("takesDrops");  // a handler takes drops from elsewhere, as the main window's does
    QTest::newRow("an area") << false;
    QTest::newRow("an area taking drops") << true;
}

// Only with real input (X11): a drag runs a loop of its own with the X
// server. A word selected with a double click and dragged to the end of
// its line moves there, as in Scintilla: the drag is the view's own and
// left to it, whereas one from elsewhere is taken as a copy.
void TestTextAreaMouse::aWordDraggedWithinMoves() {
    if (const QString why = noRealInput(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QFETCH(bool, takesDrops);
    editor::TextArea area;
    area.resize(320, 160);
    const QByteArray text("hello world");
    area.setBytes(text, rowNamed("UTF8"));
    int handled = 0;
    if (takesDrops) {
        platform::onDrop(&area, [&](const QMimeData&) {
            ++handled;
            return true;
        });
    }
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    editor::TextView& view = viewOf(area);
    QVERIFY(dragWordWithTheMouse(view.viewport(), pointAt(view, text, "hello"), pointAt(view, text, "hello", 3),
                                 pointAt(view, text, "hello world", 11),
                                 [&] { return view.selectedText() == "hello"; }));
    QTRY_COMPARE(area.bytes(), QByteArray(" worldhello"));
    QCOMPARE(handled, 0);
}

namespace {

// Where the character at a shown position shows, a little inside it.
QPoint pointOf(Sci& view, long position) {
    return {int(send(view, Sci::SCI_POINTXFROMPOSITION, 0, position)) + 2,
            int(send(view, Sci::SCI_POINTYFROMPOSITION, 0, position)) + 4};
}

// A window that takes any drop as a copy and keeps the text it carries, as
// another program reads it.
class DropTaker : public QWidget {
public:
    DropTaker() { setAcceptDrops(true); }
    QByteArray taken;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { takeAsCopy(*event); }
    void dragMoveEvent(QDragMoveEvent* event) override { takeAsCopy(*event); }
    void dropEvent(QDropEvent* event) override {
        taken = event->mimeData()->data(QStringLiteral("text/plain;charset=utf-8"));
        takeAsCopy(*event);
    }

private:
    static void takeAsCopy(QDropEvent& event) {
        event.setDropAction(Qt::CopyAction);
        event.accept();
    }
};

}  // namespace

void TestTextAreaMouse::aMiddleClickPastesEveryByte_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("selection");  // another program's, UTF-8; empty: the area's own
    QTest::addColumn<QString>("key");           // the area's own made by this key from the start, or by the program
    QTest::addColumn<long>("at");               // the shown position the middle button is pressed at
    QTest::addColumn<bool>("rectangular");      // marked as a rectangle
    QTest::addColumn<QByteArray>("after");
    // clang-format off
    QTest::newRow("another program's NUL and CR LF")
        << QByteArray("ab") << "UTF8" << QByteArray("x\0y\r\n", 5) << "" << 1L << false << QByteArray("ax\0y\r\nb", 7);
    QTest::newRow("the area's own")
        << QByteArray("AAA\r\nx\0y\r\nend", 13) << "UTF8" << QByteArray() << "" << 12L << false
        << QByteArray("AAA\r\nx\0y\r\nenAAA\r\nx\0y\r\nd", 23);
    // Bytes the label reads as no character, selected by key: the
    // selection offered carries them beside its text.
    QTest::newRow("the area's own by key, Shift-JIS")
        << QByteArray("A\xFF" "B\n\n") << "ShiftJIS" << QByteArray() << "Shift+End" << 6L << false
        << QByteArray("A\xFF" "B\nA\xFF" "B\n");
    QTest::newRow("the area's own by key, UTF-16 with its mark")
        << QByteArray("\xFE\xFF\xD8\0\0\n\0\n", 8) << "UTF16" << QByteArray() << "Shift+End" << 4L << false
        << QByteArray("\xFE\xFF\xD8\0\0\n\xD8\0\0\n", 10);
    // Its rows each on a line of its own, at the x pressed.
    QTest::newRow("a rectangle's rows, NULs and all")
        << QByteArray("ab\r\nab\r\nab") << "UTF8" << QByteArray("x\0y\r\nz\0w\r\n", 10) << "" << 1L << true
        << QByteArray("ax\0yb\r\naz\0wb\r\nab", 16);
    // clang-format on
}

// Only with real input (X11): the middle button pastes X11's primary
// selection where it is pressed with every byte it carries, its line ends
// and NULs as they are, but those between a rectangle's rows.
void TestTextAreaMouse::aMiddleClickPastesEveryByte() {
    if (const QString why = noRealInput(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QFETCH(QByteArray, text);
    QFETCH(QString, label);
    QFETCH(QByteArray, selection);
    QFETCH(QString, key);
    QFETCH(long, at);
    QFETCH(bool, rectangular);
    QFETCH(QByteArray, after);
    editor::TextArea area;
    area.resize(320, 160);
    area.setBytes(text, rowNamed(label.toLatin1()));
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    editor::TextView& view = viewOf(area);
    QClipboard* clipboard = QApplication::clipboard();
    if (!key.isEmpty()) {
        view.setFocus();
        press(view, "Ctrl+Home");
        press(view, key);
        QTRY_VERIFY(clipboard->ownsSelection());
    } else if (selection.isEmpty()) {
        view.selectBytes({0, 10});
        QTRY_VERIFY(clipboard->ownsSelection());
    } else {
        auto* data = new QMimeData;
        data->setData(QStringLiteral("text/plain"), selection);
        if (rectangular)
            data->setData(QStringLiteral("text/x-qscintilla-rectangular"), QByteArray());
        clipboard->setMimeData(data, QClipboard::Selection);
    }
    const QPoint point = pointOf(view, at) - QPoint(2, 0);
    QVERIFY(xdotool(QStringList{"mousemove", "--sync"} + xdotoolPoint(view.viewport()->mapToGlobal(point)) +
                    QStringList{"click", "2"}));
    QTRY_COMPARE(area.bytes(), after);
    view.undo();
    QCOMPARE(area.bytes(), text);
}

void TestTextAreaMouse::aDragCarriesEveryByte_data() {
    QTest::addColumn<bool>("out");        // to another window, else within the text
    QTest::addColumn<bool>("rectangle");  // a rectangle's rows, within the text
    QTest::newRow("within the text") << false << false;
    QTest::newRow("out to another window") << true << false;
    QTest::newRow("a rectangle within the text") << false << true;
}

// Only with real input (X11). A selection dragged within the text moves
// there exactly, as one step of undo, a rectangle's rows each on its line;
// dragged out, the other window reads it exactly.
void TestTextAreaMouse::aDragCarriesEveryByte() {
    if (const QString why = noRealInput(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QFETCH(bool, out);
    QFETCH(bool, rectangle);
    const QByteArray text = rectangle ? QByteArray("\0a-\r\n\0a-", 8) : QByteArray("x\0y\r\nlast", 9);
    editor::TextArea area;
    area.setGeometry(0, 0, 320, 160);
    area.setBytes(text, rowNamed("UTF8"));
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    editor::TextView& view = viewOf(area);
    DropTaker other;
    if (out) {
        other.setGeometry(400, 0, 200, 100);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
    }
    if (rectangle) {
        // Each row moved after the dash on its line.
        send(view, Sci::SCI_SETRECTANGULARSELECTIONANCHOR, 0);
        send(view, Sci::SCI_SETRECTANGULARSELECTIONCARET, 7);
        QVERIFY(dragWithTheMouse(view.viewport(), pointOf(view, 1), pointOf(view, 3) - QPoint(2, 0)));
        QTRY_COMPARE(area.bytes(), QByteArray("-\0a\r\n-\0a", 8));
        view.undo();
        QCOMPARE(area.bytes(), text);
        return;
    }
    view.selectBytes({0, 5});
    QVERIFY(dragWithTheMouse(view.viewport(), pointOf(view, 0), out ? QPoint(50, 50) : pointOf(view, 9),
                             out ? &other : view.viewport()));
    if (out) {
        QCOMPARE(other.taken, QByteArray("x\0y\r\n", 5));
        QCOMPARE(area.bytes(), text);  // taken as a copy
    } else {
        QTRY_COMPARE(area.bytes(), QByteArray("lastx\0y\r\n", 9));
        QCOMPARE(view.selectedBytes().offset, 4);
        QCOMPARE(view.selectedBytes().length, 5);
        view.undo();  // the move as one step
        QCOMPARE(area.bytes(), text);
    }
}

QTEST_MAIN(TestTextAreaMouse)
#include "tst_textarea_mouse.moc"

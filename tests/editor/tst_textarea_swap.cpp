// Every whole new text comes into the area as a document made off the
// user-interface thread and swapped in: what the area shows and keeps is
// what the text set, appended or relabelled would give, whether the making
// is quick or long enough for the window to answer meanwhile, and nothing
// changes the text while it is being made.

#include "editor/textarea_accessible.h"
#include "editor/textarea_view.h"
#include "platform/drop_events.h"
#include "platform/gate.h"
#include "platform/while_answering.h"
#include "text/display_breaks.h"
#include "text/encodings.h"
#include "textarea_testing.h"

#include <QAccessible>
#include <QEventLoop>
#include <QMimeData>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

// What the test looks at while a new text is made, on the user-interface
// thread; none to just let the window answer.
std::function<void()> whileMade;

// The makings during which the window answered nothing, counted off the
// user-interface thread and checked after each test.
std::atomic<int> unanswered = 0;

// A making long enough for the window to answer meanwhile: it goes on only
// once the event loop has turned, and the test has looked (whileMade).
void slowMaking() {
    if (!runOnTheLoop([] {
            if (whileMade)
                whileMade();
        }))
        ++unanswered;
}

qint64 shownLength(editor::TextView& area) { return send(area, QsciScintillaBase::SCI_GETLENGTH); }

// What the area shows is what its bytes read as, display breaks left out,
// and no display line is much longer than one may grow.
void checkShownAsBytes(editor::TextView& area) {
    QCOMPARE(area.shownText(0, shownLength(area)), QString::fromUtf8(text::toDisplay(area.bytes(), area.label()).utf8));
    QCOMPARE(area.byteLength(), area.bytes().size());
    for (const QByteArray& line : area.text().toUtf8().split('\n'))
        QVERIFY2(line.size() <= text::BreakRule{}.limit + 64, qPrintable(QString::number(line.size())));
}

// A line of bookmarks without line ends, long enough for display breaks.
QByteArray flatLine(const QByteArray& accented) {
    QByteArray line;
    while (line.size() < 20000)
        line += "<DT><A HREF=\"https://example.org/\">caf" + accented + "</A> ";
    return line;
}

}  // namespace

class TestTextAreaSwap : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        editor::TextSwap::makingPause = nullptr;
        whileMade = nullptr;
        QCOMPARE(unanswered.exchange(0), 0);
    }
    void appendsKeepTheOldBytesAndUndoWhole_data();
    void appendsKeepTheOldBytesAndUndoWhole();
    void charactersGoInAsTheirText_data();
    void charactersGoInAsTheirText();
    void appendKeepsWhatTheUserHad();
    void appendAfterTheUsersEditsKeepsThem();
    void appendAfterTypingLetsTheWindowAnswer_data();
    void appendAfterTypingLetsTheWindowAnswer();
    void appendAfterTypingThatFailsChangesNothing_data();
    void appendAfterTypingThatFailsChangesNothing();
    void relabellingKeepsTheBytes_data();
    void relabellingKeepsTheBytes();
    void replacedInPiecesAsMade_data();
    void replacedInPiecesAsMade();
    void nothingChangesTheTextWhileItIsMade();
    void readerToldWhileTheTextIsReplaced_data();
    void readerToldWhileTheTextIsReplaced();
};

void TestTextAreaSwap::appendsKeepTheOldBytesAndUndoWhole_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("appended");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("slow");
    QTest::addColumn<bool>("typed");  // a key typed first: appended into the shown document
    // The first text ends inside a line, holds bytes its label reads as no
    // character, and CR LF, CR and LF line ends.
    const struct {
        const char* label;
        QByteArray first;
        QByteArray appended;
    } texts[] = {
        {"UTF8", QByteArray("caf\xC3\xA9 \xFF\r\nline\rlast "), QByteArray("d\xC3\xA9j\xC3\xA0\r\nmore\n")},
        {"UTF8", QByteArray("a\r\nshort line "), flatLine("\xC3\xA9")},
        {"ISOLatin1", QByteArray("caf\xE9 \x81\r\nlast "), QByteArray("d\xE9j\xE0\r\nmore\n")},
        {"ISOLatin1", QByteArray("caf\xE9\r\n"), flatLine("\xE9")},
        {"ShiftJIS", QByteArray("ab\x82\xA0\x82\r\nlast "), QByteArray("\x82\xA2x\r\n")},
    };
    for (const auto& text : texts) {
        for (const char* how : {"bytes", "text", "pieces"}) {
            for (const bool slow : {false, true}) {
                for (const bool typed : {false, true}) {
                    QTest::addRow("%s%s, %s%s%s", text.label, text.appended.size() > 8192 ? ", a long line" : "", how,
                                  slow ? ", long making" : "", typed ? ", after a key" : "")
                        << text.label << text.first << text.appended << how << slow << typed;
                }
            }
        }
    }
}

// Appended twice, each as a new document or, after a key, into the shown
// one, then undone and redone: the old text's bytes stay exactly as they
// were, and each append is one step.
void TestTextAreaSwap::appendsKeepTheOldBytesAndUndoWhole() {
    QFETCH(QString, label);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, appended);
    QFETCH(QString, how);
    QFETCH(bool, slow);
    QFETCH(bool, typed);
    const int row = rowNamed(label.toLatin1());
    editor::TextView area;
    area.resize(320, 160);
    area.show();
    area.setBytes(first, row);
    const QByteArray original = first;
    if (typed) {
        area.insertText(0, u"x");
        first.prepend('x');
    }
    if (slow)
        editor::TextSwap::makingPause = slowMaking;
    const auto append = [&](const QByteArray& bytes) {
        if (how == "bytes") {
            area.appendBytes(bytes);
        } else if (how == "text") {
            area.appendText(text::decode(bytes, row).toUtf8());
        } else {
            QVERIFY(area.appendInPieces([&](const auto& room, const auto& piece) {
                room(bytes.size());
                for (qsizetype at = 0; at < bytes.size(); at += 5)
                    piece(QByteArrayView(bytes).sliced(at, std::min<qsizetype>(5, bytes.size() - at)));
                return true;
            }));
        }
    };
    const QByteArray second = "<HR>\n";
    const QList<QByteArray> states{first, first + appended, first + appended + second};
    QSignalSpy changes(&area, &editor::TextView::TextChange);
    append(appended);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(area.bytes(), states[1]);
    checkShownAsBytes(area);
    append(second);
    QCOMPARE(area.bytes(), states[2]);
    checkShownAsBytes(area);
    for (int k = 1; k >= 0; --k) {
        QVERIFY(area.isUndoAvailable());
        area.undo();
        QCOMPARE(area.bytes(), states[k]);
        checkShownAsBytes(area);
    }
    if (typed) {
        area.undo();
        QCOMPARE(area.bytes(), original);
        area.redo();
        QCOMPARE(area.bytes(), first);
    }
    QCOMPARE(area.isUndoAvailable(), typed);
    for (int k = 1; k <= 2; ++k) {
        area.redo();
        QCOMPARE(area.bytes(), states[k]);
        checkShownAsBytes(area);
    }
    QVERIFY(!area.isRedoAvailable());
}

void TestTextAreaSwap::charactersGoInAsTheirText_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("slow");
    for (const char* label : {"UTF8", "ISOLatin1"})
        for (const bool slow : {false, true})
            QTest::addRow("%s%s", label, slow ? ", long making" : "") << label << slow;
}

// Characters (a paste's from the program's own controls) are appended as
// their text written in the label, a UTF-8 one converted in pieces: a pair
// of surrogates across two pieces, an accent and a lone surrogate
// included.
void TestTextAreaSwap::charactersGoInAsTheirText() {
    QFETCH(QString, label);
    QFETCH(bool, slow);
    const int row = rowNamed(label.toLatin1());
    QString characters = QStringLiteral("line\n").repeated((1 << 20) / 5);
    characters.truncate((1 << 20) - 1);
    characters += QString::fromUtf8("\xF0\x9F\x98\x80 caf\xC3\xA9\n") + QChar(0xD800) + QStringLiteral("end");
    editor::TextView area;
    area.setBytes("first\n", row);
    if (slow)
        editor::TextSwap::makingPause = slowMaking;
    area.appendCharacters(characters);
    // As the characters' UTF-8 goes in (appendText), a paste did before.
    QVERIFY(area.bytes() == "first\n" + text::encode(text::fromUtf8(characters.toUtf8()), row));
    checkShownAsBytes(area);
    area.undo();
    QCOMPARE(area.bytes(), QByteArray("first\n"));
}

// An append keeps the selection, the line at the top and the marks of the
// text before it.
void TestTextAreaSwap::appendKeepsWhatTheUserHad() {
    editor::TextView area;
    area.resize(320, 160);
    area.show();
    QByteArray lines;
    for (int line = 0; line < 500; ++line)
        lines += "line " + QByteArray::number(line) + "\n";
    area.setBytes(lines, rowNamed("UTF8"));
    area.colourBytes({5, 3}, Qt::red);
    area.colourBytes({100, 4}, Qt::red);
    area.selectBytes({20, 7});
    send(area, QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 40);
    editor::TextSwap::makingPause = slowMaking;
    area.appendBytes(lines);
    QCOMPARE(area.bytes(), lines + lines);
    QCOMPARE(area.selectedBytes().offset, 20);
    QCOMPARE(area.selectedBytes().length, 7);
    QCOMPARE(send(area, QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), 40L);
    for (qint64 at = 0; at < 120; ++at) {
        const bool marked = (at >= 5 && at < 8) || (at >= 100 && at < 104);
        QVERIFY2((area.colourAt(at) == Qt::red) == marked, qPrintable(QString::number(at)));
    }
    QCOMPARE(area.colourAt(lines.size() + 5), QColor(Qt::black));
}

// The user's edits can be undone past an append as before: a new document
// would not have them, so the text is appended where it is.
void TestTextAreaSwap::appendAfterTheUsersEditsKeepsThem() {
    editor::TextView area;
    area.setBytes("one\n", rowNamed("UTF8"));
    area.insertText(0, u"x");
    editor::TextSwap::makingPause = slowMaking;
    area.appendBytes("two\n");
    area.insertText(shownLength(area), u"y");
    const QList<QByteArray> states{"one\n", "xone\n", "xone\ntwo\n", "xone\ntwo\ny"};
    QCOMPARE(area.bytes(), states[3]);
    for (int k = 2; k >= 0; --k) {
        area.undo();
        QCOMPARE(area.bytes(), states[k]);
    }
    for (int k = 1; k <= 3; ++k) {
        area.redo();
        QCOMPARE(area.bytes(), states[k]);
    }
}

namespace {

// Several steps' worth of bookmark lines.
QByteArray manyLines() {
    return QByteArray("<DT><A HREF=\"https://example.org/\" ADD_DATE=\"1\">caf\xC3\xA9</A>\n").repeated(200'000);
}

// Hands `bytes` on in pieces of `piece` bytes, after telling their size;
// `between` runs after each piece.
bool handOn(const QByteArray& bytes, qsizetype piece, const editor::TextView::Room& room,
            const editor::TextView::Append& append, const std::function<void()>& between = {}) {
    room(bytes.size());
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        append(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
        if (between)
            between();
    }
    return true;
}

}  // namespace

void TestTextAreaSwap::appendAfterTypingLetsTheWindowAnswer_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("open a file") << "file";
    QTest::newRow("the paste button") << "characters";
    QTest::newRow("bytes") << "bytes";
    QTest::newRow("pieces read slowly") << "slow pieces";
}

namespace {

// Counts the calls a waiting command's event loop is handed from its work
// (each step of it, and its end), and the turns of the event loop: a call
// posted here at every turn, which posts itself again as it runs, so that
// one always waits in the queue. A call handed to the loop after the one
// before it ran finds that turn's call ahead of it: where the loop answers
// between steps, a turn runs between every two calls to it.
class LoopTurns : public QObject {
public:
    explicit LoopTurns(std::function<void()> atTurnAfterACall) : m_atTurn(std::move(atTurnAfterACall)) {
        qApp->installEventFilter(this);
        post();
    }
    ~LoopTurns() override {
        m_stopped = true;
        qApp->removeEventFilter(this);
    }
    // The turns run before each call to a waiting loop.
    const std::vector<int>& turnsAtCalls() const { return m_turnsAtCalls; }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::MetaCall && qobject_cast<QEventLoop*>(receiver) && platform::waiting())
            m_turnsAtCalls.push_back(m_turns);
        return false;
    }

private:
    void post() {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_stopped)
                    return;
                ++m_turns;
                if (m_checkedCalls < m_turnsAtCalls.size()) {
                    m_checkedCalls = m_turnsAtCalls.size();
                    m_atTurn();
                }
                post();
            },
            Qt::QueuedConnection);
    }
    std::function<void()> m_atTurn;
    int m_turns = 0;
    std::size_t m_checkedCalls = 0;
    std::vector<int> m_turnsAtCalls;
    bool m_stopped = false;
};

}  // namespace

// After a key typed into the text, a large append keeps the window
// answering throughout, the user's input refused meanwhile: its making is
// done off the user-interface thread and the text goes into the shown
// document in steps, the event loop turning between every two. Meanwhile
// the area reads empty and says it is busy, as while a replacement is
// made; after it, the append undoes as one step, then the typed key.
void TestTextAreaSwap::appendAfterTypingLetsTheWindowAnswer() {
    QFETCH(QString, how);
    const QByteArray appended = manyLines();
    const QString characters = QString::fromUtf8(appended);
    editor::TextArea area;
    editor::TextView& view = viewOf(area);
    area.resize(320, 160);
    area.show();
    area.setBytes("<DL>\n", rowNamed("UTF8"));
    QTest::keyClick(&view, Qt::Key_X);
    const QByteArray typed = area.bytes();
    QCOMPARE(typed, QByteArray("x<DL>\n"));
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(appended);
    file.close();
    editor::TextSwap::makingPause = slowMaking;

    int looks = 0;
    bool allRefused = true;
    bool allBusy = true;
    const auto look = [&] {
        ++looks;
        allRefused = allRefused && platform::waiting();
        QTest::keyClick(&view, Qt::Key_Q);
        allBusy = allBusy && shownLength(view) == 0 && editor::TextAreaAccessible(&view).state().busy;
    };
    whileMade = look;
    std::optional<LoopTurns> turns(std::in_place, look);
    if (how == "file") {
        QVERIFY(area.appendFile(file.fileName()));
    } else if (how == "characters") {
        area.appendCharacters(characters);
    } else if (how == "bytes") {
        area.appendBytes(appended);
    } else {
        QVERIFY(view.appendInPieces([&](const auto& room, const auto& append) {
            return handOn(appended, 1 << 20, room, append,
                          [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
        }));
    }
    const std::vector<int> turnsAtCalls = turns->turnsAtCalls();
    turns.reset();
    // Several steps, and the end.
    QVERIFY2(turnsAtCalls.size() >= 3, qPrintable(QString::number(turnsAtCalls.size())));
    QVERIFY2(std::adjacent_find(turnsAtCalls.begin(), turnsAtCalls.end(), std::greater_equal<>()) == turnsAtCalls.end(),
             "two steps ran with no turn of the event loop between them");
    QVERIFY(looks > 1);
    QVERIFY(allRefused);
    QVERIFY(allBusy);
    QVERIFY(area.bytes() == typed + appended);
    QCOMPARE(area.byteLength(), typed.size() + appended.size());
    checkShownAsBytes(view);
    area.perform(platform::EditCommand::Undo);
    QCOMPARE(area.bytes(), typed);
    area.perform(platform::EditCommand::Undo);
    QCOMPARE(area.bytes(), QByteArray("<DL>\n"));
    QVERIFY(!view.isUndoAvailable());
    view.redo();
    view.redo();
    QVERIFY(area.bytes() == typed + appended);
}

void TestTextAreaSwap::appendAfterTypingThatFailsChangesNothing_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("throws");  // else the source reads no further
    for (const char* label : {"UTF8", "ISOLatin1"}) {
        QTest::addRow("%s, a read fails partway", label) << label << false;
        QTest::addRow("%s, the source fails partway", label) << label << true;
    }
}

// An append after a typed key whose text fails partway, several steps of it
// in already: the text, the history, the byte count, the marks and the
// selection are as before.
void TestTextAreaSwap::appendAfterTypingThatFailsChangesNothing() {
    QFETCH(QString, label);
    QFETCH(bool, throws);
    const QByteArray appended = manyLines();
    editor::TextView area;
    area.resize(320, 160);
    area.show();
    area.setBytes("<DL>\n", rowNamed(label.toLatin1()));
    area.colourBytes({1, 2}, Qt::red);
    area.insertText(0, u"x");
    area.selectBytes({1, 3});
    const QByteArray typed = area.bytes();
    editor::TextSwap::makingPause = slowMaking;
    QSignalSpy changes(&area, &editor::TextView::TextChange);
    const auto failing = [&](const editor::TextView::Room& room, const editor::TextView::Append& append) {
        room(appended.size());
        const QByteArrayView part = QByteArrayView(appended).first(appended.size() * 3 / 4);
        for (qsizetype at = 0; at < part.size(); at += 1 << 20)
            append(part.sliced(at, std::min<qsizetype>(1 << 20, part.size() - at)));
        if (throws)
            throw std::bad_alloc();
        return false;
    };
    if (throws)
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, area.appendInPieces(failing));
    else
        QVERIFY(!area.appendInPieces(failing));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(area.bytes(), typed);
    QCOMPARE(area.byteLength(), typed.size());
    checkShownAsBytes(area);
    QCOMPARE(area.colourAt(2), QColor(Qt::red));
    QCOMPARE(area.selectedBytes().offset, 1);
    QCOMPARE(area.selectedBytes().length, 3);
    area.undo();
    QCOMPARE(area.bytes(), QByteArray("<DL>\n"));
    QVERIFY(!area.isUndoAvailable());
    // Taking appends again.
    area.redo();
    area.appendBytes("<HR>\n");
    QCOMPARE(area.bytes(), typed + "<HR>\n");
}

void TestTextAreaSwap::relabellingKeepsTheBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("labels");  // the first, then those given in turn
    QTest::addColumn<bool>("slow");
    const QStringList round{"UTF8", "ISOLatin1", "ShiftJIS", "UTF16LE", "UTF8"};
    for (const bool slow : {false, true}) {
        const char* making = slow ? ", long making" : "";
        QTest::addRow("lines%s", making) << QByteArray("caf\xC3\xA9\r\n\xFF\x82\xA0 end\n").repeated(40) << round
                                         << slow;
        QTest::addRow("a long line%s", making) << flatLine("\xC3\xA9") << round << slow;
        QTest::addRow("emptied%s", making) << QByteArray() << round << slow;
    }
}

// Relabelled round a few labels, the bytes stay exactly as they were and
// show as each label reads them.
void TestTextAreaSwap::relabellingKeepsTheBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, labels);
    QFETCH(bool, slow);
    editor::TextView area;
    area.resize(320, 160);
    area.show();
    area.setBytes(bytes, rowNamed(labels.first().toLatin1()));
    if (slow)
        editor::TextSwap::makingPause = slowMaking;
    for (const QString& label : labels.mid(1)) {
        QSignalSpy changes(&area, &editor::TextView::TextChange);
        area.setLabel(rowNamed(label.toLatin1()));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(area.label(), rowNamed(label.toLatin1()));
        QVERIFY(area.bytes() == bytes);
        checkShownAsBytes(area);
        QVERIFY(!area.isUndoAvailable());
    }
}

void TestTextAreaSwap::replacedInPiecesAsMade_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("made");
    QTest::addColumn<bool>("slow");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("stopped");  // the first making is told to hand on no more
    const QByteArray lines = QByteArray("<DT>caf\xC3\xA9 \xFF\r\n").repeated(5000);
    for (const bool slow : {false, true}) {
        const char* making = slow ? ", long making" : "";
        QTest::addRow("UTF-8, as it comes%s", making) << "UTF8" << lines << slow << false << false;
        QTest::addRow("UTF-8, a line too long: again, whole%s", making)
            << "UTF8" << flatLine("\xC3\xA9") << slow << false << true;
        QTest::addRow("Latin-1: gathered whole%s", making) << "ISOLatin1" << lines << slow << false << false;
        QTest::addRow("made nothing%s", making) << "UTF8" << lines << slow << true << false;
    }
}

// A new text made from the area's bytes in pieces comes in whole, under the
// label, shown as its bytes read; the work is handed the bytes as they
// were; where it fails, nothing changes.
void TestTextAreaSwap::replacedInPiecesAsMade() {
    QFETCH(QString, label);
    QFETCH(QByteArray, made);
    QFETCH(bool, slow);
    QFETCH(bool, fails);
    QFETCH(bool, stopped);
    const int row = rowNamed(label.toLatin1());
    const QByteArray old = "old text\n";
    editor::TextView area;
    area.resize(320, 160);
    area.show();
    area.setBytes(old, row);
    if (slow)
        editor::TextSwap::makingPause = slowMaking;
    QSignalSpy changes(&area, &editor::TextView::TextChange);
    int handed = 0;
    QList<bool> stops;             // whether each making was told to stop
    bool handedAsTheyWere = true;  // the bytes, valid during the call
    const bool done = area.replaceInPieces([&](const QByteArray& bytes, const auto& room, const auto& append) {
        ++handed;
        handedAsTheyWere = handedAsTheyWere && bytes == old;
        if (fails)
            return false;
        room(made.size());
        stops << false;
        for (qsizetype at = 0; at < made.size() && !stops.last(); at += 1000)
            stops.last() = !append(QByteArrayView(made).sliced(at, std::min<qsizetype>(1000, made.size() - at)));
        return true;
    });
    QCOMPARE(done, !fails);
    QVERIFY(handed > 0);
    // Told to stop at the line it cannot show as it comes, then handed on
    // whole.
    if (!fails)
        QCOMPARE(stops, (stopped ? QList<bool>{true, false} : QList<bool>{false}));
    QVERIFY(handedAsTheyWere);
    QCOMPARE(area.bytes(), fails ? old : made);
    QCOMPARE(area.label(), row);
    QCOMPARE(changes.count(), fails ? 0 : 1);
    checkShownAsBytes(area);
}

// While a new text is made, the area's text stays as it is: keys, the
// program's edits, undo and drops change nothing, and another whole-text
// change is refused; the new text then comes in as asked.
void TestTextAreaSwap::nothingChangesTheTextWhileItIsMade() {
    editor::TextView area;
    area.resize(320, 160);
    area.show();
    area.setAcceptDrops(true);
    area.setBytes("one\n", rowNamed("UTF8"));
    area.setFocus();
    editor::TextSwap::makingPause = slowMaking;
    bool tried = false;
    QByteArray meanwhile;
    bool refused = false;
    bool dropsTaken = true;
    whileMade = [&] {
        if (std::exchange(tried, true))
            return;
        QTest::keyClicks(&area, "z");
        press(area, "Return");
        area.insertText(0, u"q");
        area.undo();
        QMimeData dropped;
        dropped.setText(QStringLiteral("dropped"));
        dropsTaken = sendDrop(area.viewport(), &dropped) != Qt::IgnoreAction;
        meanwhile = area.bytes();
        try {
            area.setBytes("other\n", rowNamed("UTF8"));
        } catch (const std::logic_error&) {
            refused = true;
        }
    };
    area.appendBytes("two\n");
    QVERIFY(tried);
    QCOMPARE(meanwhile, QByteArray("one\n"));
    QVERIFY(!dropsTaken);
    QVERIFY(refused);
    QCOMPARE(area.bytes(), QByteArray("one\ntwo\n"));
    // Taking edits again.
    area.insertText(0, u"q");
    QCOMPARE(area.bytes(), QByteArray("qone\ntwo\n"));
}

namespace {

// The busy state changes, and the offsets of the insertions, told of an
// object while a reader listens.
std::vector<std::pair<QObject*, bool>> busyTold;
std::vector<int> insertionsTold;
void recordBusy(QAccessibleEvent* event) {
    if (event->type() == QAccessible::TextInserted)
        insertionsTold.push_back(static_cast<QAccessibleTextInsertEvent*>(event)->changePosition());
    if (event->type() != QAccessible::StateChanged)
        return;
    if (static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().busy)
        busyTold.emplace_back(event->object(), QAccessible::queryAccessibleInterface(event->object())->state().busy);
}

}  // namespace

void TestTextAreaSwap::readerToldWhileTheTextIsReplaced_data() {
    QTest::addColumn<QString>("label");   // of the old text
    QTest::addColumn<QString>("change");  // set, relabel or append
    QTest::addColumn<bool>("typed");      // a key typed into the old text first
    QTest::addColumn<bool>("busy");       // the area reads empty and busy until the new text is in
    QTest::newRow("replaced, shown as its bytes") << "UTF8"
                                                  << "set" << false << false;
    QTest::newRow("replaced, kept as bytes and map") << "ISOLatin1"
                                                     << "set" << false << true;
    QTest::newRow("relabelled") << "UTF8"
                                << "relabel" << false << true;
    QTest::newRow("appended") << "UTF8"
                              << "append" << false << false;
    QTest::newRow("appended after a key") << "UTF8"
                                          << "append" << true << true;
}

// A reader asking while a new text is made gets the truth: where the old
// text stays shown until the new one is in (an append; bytes shown as
// themselves replaced by others), it reads as it was; where its shown text
// goes first (a relabelling, a text kept as bytes and map) or is put aside
// to take an append (after the user's edits), the area reads empty and says
// it is busy until the new text is in, and a reader that listens is told
// as it starts and as it ends. A listening reader is told of an append
// once, as it comes in.
void TestTextAreaSwap::readerToldWhileTheTextIsReplaced() {
    QFETCH(QString, label);
    QFETCH(QString, change);
    QFETCH(bool, typed);
    QFETCH(bool, busy);
    editor::TextView area;
    area.setBytes(typed ? "ld text\n" : "old text\n", rowNamed(label.toLatin1()));
    if (typed)
        area.insertText(0, u"o");
    // The bridge to assistive technology comes up as the first event loop
    // runs, where a reader listens (tests/with_a11y_bus.sh).
    const bool listened = QAccessible::isActive() || (qEnvironmentVariableIsSet("VELORIN_A11Y_BUS") &&
                                                      QTest::qWaitFor([] { return QAccessible::isActive(); }, 10'000));
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(recordBusy);
    const auto restore = qScopeGuard([before] {
        QAccessible::installUpdateHandler(before);
        busyTold.clear();
        insertionsTold.clear();
    });
    editor::TextAreaAccessible reader(&area);
    QVERIFY(!reader.state().busy);
    editor::TextSwap::makingPause = slowMaking;
    bool busyMeanwhile = false;
    QString textMeanwhile;
    bool looked = false;
    whileMade = [&] {
        if (std::exchange(looked, true))
            return;
        busyMeanwhile = reader.state().busy;
        textMeanwhile = reader.text(0, reader.characterCount());
    };
    if (change == "append")
        area.appendBytes("new\n");
    else if (change == "relabel")
        area.setLabel(rowNamed("ISOLatin1"));
    else
        area.setBytes("new\n", rowNamed(label.toLatin1()));
    QVERIFY(looked);
    QCOMPARE(busyMeanwhile, busy);
    QCOMPARE(textMeanwhile, busy ? QString() : QString("old text\n"));
    QVERIFY(!reader.state().busy);
    const QString after = change == "append" ? "old " : change == "relabel" ? "old " : "new\n";
    QCOMPARE(reader.text(0, 4), after);
    if (!listened)
        QSKIP("no reader listens to be told: run on X11 under tests/with_a11y_bus.sh");
    using Told = std::vector<std::pair<QObject*, bool>>;
    const Told expected = busy ? Told{{&area, true}, {&area, false}} : Told{};
    QCOMPARE(busyTold, expected);
    QCOMPARE(insertionsTold, std::vector<int>{change == "append" ? 9 : 0});
}

QTEST_MAIN(TestTextAreaSwap)
#include "tst_textarea_swap.moc"

// Texts of 2 GiB and more: Scintilla indexes a document's lines by 32-bit
// positions unless it is made for large texts, and breaks on a line that
// starts past 2^31 (moving to the end of such a text ended the program).
// The 64-bit index costs time whenever a large text goes in, so a document
// is made for large texts only where its text can reach 2 GiB: where the
// size it is made for passes a bound, or is not known. A document made for
// a smaller text takes no text past what it holds, whichever way it comes:
// the text comes again in a document made for its size, or the growth is
// refused with the text as it was. The bounds are made small here, so that
// texts either side of them are quick to make.

#include "editor/scintilla_document.h"
#include "editor/textarea_view.h"
#include "platform/drop_events.h"
#include "platform/msgbox_capture.h"
#include "textarea_testing.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <utility>

namespace {

using editor::ScintillaDocument;

constexpr qint64 kLargeFrom = qint64{256} << 10;
constexpr qint64 kSmallHolds = qint64{1} << 20;
// The text a new text's document is made for beyond the text itself.
constexpr qint64 kSpare = editor::TextSwap::kRoomToSpare;

// Lines of bookmarks, `size` bytes.
QByteArray lines(qint64 size) {
    const QByteArray line = "<DT><A HREF=\"https://example.org/\">one</A>\n";
    QByteArray text;
    text.reserve(size + line.size());
    while (text.size() < size)
        text += line;
    text.truncate(size);
    return text;
}

// A line without line ends, long enough for display breaks.
QByteArray flatLine(qint64 size) {
    QByteArray line;
    while (line.size() < size)
        line += "<DT><A HREF=\"https://example.org/\">caf\xC3\xA9</A> ";
    return line;
}

// The rewrite's way: a document ordered here for `ordered` bytes, made and
// filled on another thread, then shown.
enum class Loaded { Shown, Refused, OutOfRoom };
Loaded showLoaded(editor::TextView& area, qint64 ordered, const QByteArray& text) {
    std::optional<editor::LoadingOrder> order = area.orderLoading(ordered);
    std::optional<editor::LoadingText> loading;
    std::thread([&] {
        loading = order ? order->make() : std::nullopt;
        if (loading)
            loading->append(text);
    }).join();
    if (!loading || loading->outOfRoom())
        return Loaded::OutOfRoom;  // the rewrite would not make it again whole
    return area.showLoaded(std::move(*loading)) ? Loaded::Shown : Loaded::Refused;
}

// Ends the test with a failure where what it watches has not ended within
// the time given: Scintilla refused part of a rectangle's paste by looping,
// its memory growing until the system ended it.
class Watchdog {
public:
    Watchdog(std::chrono::seconds limit, QString what)
        : m_thread([this, limit, what = std::move(what)] {
              std::unique_lock lock(m_mutex);
              if (!m_ended.wait_for(lock, limit, [this] { return m_done; }))
                  qFatal("%s did not end within %lld s", qPrintable(what), qlonglong(limit.count()));
          }) {}
    ~Watchdog() {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_ended.notify_one();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    std::thread m_thread;
};

}  // namespace

class TestTextAreaLarge : public QObject {
    Q_OBJECT
private slots:
    void init() {
        ScintillaDocument::largeFrom = kLargeFrom;
        ScintillaDocument::smallHolds = kSmallHolds;
    }
    void cleanup() {
        ScintillaDocument::largeFrom = ScintillaDocument::kBounds.largeFrom;
        ScintillaDocument::smallHolds = ScintillaDocument::kBounds.smallHolds;
    }
    void madeForLargeTextsWhereTheTextCanReachThem_data();
    void madeForLargeTextsWhereTheTextCanReachThem();
    void refusedEditChangesNothing_data();
    void refusedEditChangesNothing();
    void neverRefusedPartWay_data();
    void neverRefusedPartWay();
    void compositionLeavesHistoryWhole_data();
    void compositionLeavesHistoryWhole();
};

void TestTextAreaLarge::madeForLargeTextsWhereTheTextCanReachThem_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("large");
    QTest::addColumn<bool>("refused");
    const qint64 under = 100 << 10;
    const qint64 over = 300 << 10;
    const qint64 past = kSmallHolds + 1;
    // clang-format off
    const struct { const char* name; const char* how; qint64 size; bool large; bool refused; } rows[] = {
        {"a new area",                                "new",         0,                        true,  false},
        {"set, just under the bound",                 "set",         kLargeFrom - kSpare - 1,  false, false},
        {"set, at the bound",                         "set",         kLargeFrom - kSpare,      true,  false},
        {"set with display breaks, under",            "breaks",      under,                    false, false},
        {"set with display breaks, over",             "breaks",      over,                     true,  false},
        {"set under a converting label, under",       "converting",  under,                    false, false},
        {"set under a converting label, over",        "converting",  over,                     true,  false},
        {"relabelled, under",                         "relabel",     under,                    false, false},
        {"relabelled, over",                          "relabel",     over,                     true,  false},
        {"appended, under",                           "append",      50 << 10,                 false, false},
        {"appended past the bound",                   "append",      150 << 10,                true,  false},
        {"appended in pieces, under",                 "pieces",      50 << 10,                 false, false},
        {"appended in pieces past the bound",         "pieces",      150 << 10,                true,  false},
        {"replaced in pieces, under",                 "replace",     60 << 10,                 false, false},
        {"replaced in pieces, over",                  "replace",     under,                    true,  false},
        {"loaded, under",                             "load",        under,                    false, false},
        {"loaded, over",                              "load",        over,                     true,  false},
        {"loaded past what its order holds",          "load-past",   past,                     false, true},
        {"appended after a key, under",               "key-append",  50 << 10,                 false, false},
        {"appended after a key past what it holds",   "key-append",  past,                     false, true},
        {"appended after a key into a new area",      "new-key-append", past + over,           true,  false},
        {"pasted by key, under",                      "paste",       50 << 10,                 false, false},
        {"pasted by key past what it holds",          "paste",       past,                     false, true},
        {"pasted over a selection past what it holds","paste-over",  past - under + 65,        false, true},
        {"inserted past what it holds",               "insert",      past,                     false, true},
        {"pasted by key into a new area",             "new-paste",   past + over,              true,  false},
    };
    // clang-format on
    for (const auto& row : rows)
        QTest::newRow(row.name) << QString::fromLatin1(row.how) << row.size << row.large << row.refused;
}

void TestTextAreaLarge::madeForLargeTextsWhereTheTextCanReachThem() {
    QFETCH(QString, how);
    QFETCH(qint64, size);
    QFETCH(bool, large);
    QFETCH(bool, refused);
    MsgBoxCapture boxes;
    editor::TextView area;
    area.resize(320, 160);
    area.show();
    const int utf8 = rowNamed("UTF8");
    const qint64 under = 100 << 10;
    if (!how.startsWith("new") && how != "set" && how != "breaks" && how != "converting")
        area.setBytes(lines(how == "replace" ? size : under), utf8);
    QByteArray expected;
    const auto keep = [&] { expected = area.bytes(); };
    if (how == "set") {
        area.setBytes(lines(size), utf8);
        expected = lines(size);
    } else if (how == "breaks") {
        area.setBytes(flatLine(size), utf8);
        expected = flatLine(size);
    } else if (how == "converting") {
        area.setBytes(lines(size), rowNamed("ISOLatin1"));
        expected = lines(size);
    } else if (how == "relabel") {
        area.setBytes(lines(size), utf8);
        area.setLabel(rowNamed("ISOLatin1"));
        expected = lines(size);
    } else if (how == "append") {
        keep();
        area.appendBytes(lines(size));
        expected += lines(size);
    } else if (how == "pieces") {
        keep();
        const QByteArray text = lines(size);
        QVERIFY(area.appendInPieces([&](const editor::TextView::Room& room, const editor::TextView::Append& append) {
            room(text.size());
            append(text.first(text.size() / 2));
            append(text.sliced(text.size() / 2));
            return true;
        }));
        expected += text;
    } else if (how == "replace") {
        QVERIFY(area.replaceInPieces(
            [](const QByteArray& bytes, const editor::TextView::Room& room, const editor::TextView::Append& append) {
                room(bytes.size() * 2);
                append(bytes);
                append(bytes);
                return true;
            }));
        expected = lines(size) + lines(size);
    } else if (how == "load") {
        QCOMPARE(showLoaded(area, size, lines(size)), Loaded::Shown);
        expected = lines(size);
    } else if (how == "load-past") {
        keep();
        QCOMPARE(showLoaded(area, under, lines(size)), Loaded::Refused);
    } else if (how == "key-append" || how == "new-key-append") {
        area.setFocus();
        QTest::keyClicks(&area, "z");
        keep();
        if (refused) {
            QVERIFY_THROWS_EXCEPTION(std::bad_alloc, area.appendBytes(lines(size)));
        } else {
            area.appendBytes(lines(size));
            expected += lines(size);
        }
    } else if (how == "paste" || how == "paste-over" || how == "new-paste") {
        keep();
        QApplication::clipboard()->setText(QString::fromLatin1(lines(size)));
        area.setFocus();
        if (how == "paste-over") {
            send(area, QsciScintillaBase::SCI_SETSEL, 0, 64);
        } else {
            press(area, "Ctrl+End");
        }
        press(area, "Ctrl+V");
        if (!refused)
            expected = how == "paste-over" ? lines(size) + expected.sliced(64) : expected + lines(size);
    } else if (how == "insert") {
        keep();
        area.insertText(0, QString::fromLatin1(lines(size)));
    }
    QCOMPARE(area.bytes().size(), expected.size());
    QVERIFY(area.bytes() == expected);
    if (refused && (how == "paste" || how == "paste-over" || how == "insert"))
        QTRY_COMPARE(boxes.texts.size(), 1);
    const long options = send(area, QsciScintillaBase::SCI_GETDOCUMENTOPTIONS);
    QCOMPARE(bool(options & QsciScintillaBase::SC_DOCUMENTOPTION_TEXT_LARGE), large);
    // Still one style for the whole text, and no style buffer as large as it.
    QVERIFY(options & QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE);
}

void TestTextAreaLarge::refusedEditChangesNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<qint64>("room");  // what the document holds beyond its text
    QTest::addColumn<bool>("refused");
    // clang-format off
    QTest::newRow("typed over a one-byte selection")      << "type-over"   << qint64(0)  << true;
    QTest::newRow("typed in overtype")                    << "overtype"    << qint64(0)  << true;
    // Keys typed before the refused one stay: Scintilla joins their undo
    // actions to the refused insertion's.
    QTest::newRow("a third key past two that fit")        << "typing"      << qint64(2)  << true;
    QTest::newRow("Return past two keys that fit")        << "typing-return" << qint64(2) << true;
    QTest::newRow("a reader's replacement")               << "reader"      << qint64(5)  << true;
    QTest::newRow("Ctrl+V over two selections")           << "paste-two"   << qint64(5)  << true;
    QTest::newRow("a rectangle pasted, a row past it")    << "rectangle"   << qint64(2)  << true;
    QTest::newRow("dropped onto a selection")             << "drop"        << qint64(5)  << true;
    QTest::newRow("a middle click")                       << "middle"      << qint64(5)  << true;
    // Scintilla replaces the character after the caret: one byte more.
    QTest::newRow("typed in overtype to exactly what it holds") << "overtype" << qint64(1) << false;
    // Commands whose growth is bounded by what the text holds: a case change
    // of ASCII, Shift+Tab over lines without tabs, Tab over lines with an
    // indent's room for each line (and not one byte less).
    QTest::newRow("a case change over the whole text")    << "upper"       << qint64(0)  << false;
    QTest::newRow("Shift+Tab over the whole text")        << "backtab"     << qint64(0)  << false;
    QTest::newRow("Tab over the whole text")              << "tab"         << 8 * qint64(2382) << false;
    QTest::newRow("Tab over the whole text, a byte short") << "tab"        << 8 * qint64(2382) - 1 << true;
    QTest::newRow("Ctrl+V to exactly what it holds")      << "paste"       << qint64(20) << false;
    QTest::newRow("a CR LF drop to exactly what it holds") << "drop-crlf"  << qint64(17) << false;
    QTest::newRow("a long line to exactly what it holds") << "long-line"   << qint64(20'000) << false;
    // clang-format on
}

// An edit that could take the document past what it holds is refused
// before Scintilla gets it, its size known or, for Scintilla's own command,
// bounded: neither the text nor what is shown of it changes, the selections
// as they were, nothing of it for a redo to make; one box says so. An edit that fits shows none, even where the display
// breaks of its long line do not: they stand for no byte, and the line shows unbroken.
void TestTextAreaLarge::refusedEditChangesNothing() {
    QFETCH(QString, how);
    QFETCH(qint64, room);
    QFETCH(bool, refused);
    if (how == "middle" && !QApplication::clipboard()->supportsSelection())
        QSKIP("X11's primary selection: run on X11");
    MsgBoxCapture boxes;
    editor::TextView area;
    area.resize(320, 160);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    const QByteArray text = lines(100 << 10);
    area.setBytes(text, rowNamed("UTF8"));
    ScintillaDocument::smallHolds = text.size() + room;
    area.setFocus();
    const QByteArray pasted = lines(20);
    QByteArray expected = text;
    // The selections the edit starts from.
    if (how == "type-over" || how == "overtype") {
        send(area, QsciScintillaBase::SCI_SETSEL, 10, how == "overtype" ? 10 : 11);
        send(area, QsciScintillaBase::SCI_SETOVERTYPE, how == "overtype");
    } else if (how == "reader") {
        send(area, QsciScintillaBase::SCI_SETSEL, 30, 40);
    } else if (how == "paste-two") {
        send(area, QsciScintillaBase::SCI_SETSELECTION, 20, 10);
        send(area, QsciScintillaBase::SCI_ADDSELECTION, 60, 50);
    } else if (how == "rectangle") {
        send(area, QsciScintillaBase::SCI_GOTOPOS, 5);
    } else if (how == "drop" || how == "middle") {
        send(area, QsciScintillaBase::SCI_SETSEL, 0, 30);
    } else if (how == "drop-crlf") {
        send(area, QsciScintillaBase::SCI_GOTOPOS, 0);
    } else {
        press(area, "Ctrl+End");
    }
    if (how == "typing" || how == "typing-return") {
        QTest::keyClicks(&area, "ab");
        expected += "ab";
    } else if (how == "upper" || how == "tab" || how == "backtab") {
        press(area, "Ctrl+A");
    }
    const QList<std::pair<long, long>> selections = selectionsOf(area);
    if (how == "type-over" || how == "overtype") {
        // Two bytes in UTF-8, in place of one.
        QTest::sendKeyEvent(QTest::Click, &area, Qt::Key_Eacute, QStringLiteral("\u00e9"), Qt::NoModifier);
        if (!refused)
            expected = text.first(10) + "\xC3\xA9" + text.sliced(11);
    } else if (how == "upper") {
        press(area, "Ctrl+Shift+U");
        expected = text.toUpper();
    } else if (how == "tab" || how == "backtab") {
        press(area, how == "tab" ? "Tab" : "Shift+Tab");
        if (how == "tab" && !refused)
            expected = "\t" + QByteArray(text).replace("\n", "\n\t");
    } else if (how == "reader") {
        TextAreaTesting::replaceShown(area, 0, 10, pasted);
    } else if (how == "paste-two" || how == "paste") {
        QApplication::clipboard()->setText(QString::fromLatin1(pasted));
        press(area, "Ctrl+V");
        if (how == "paste")
            expected += pasted;
    } else if (how == "rectangle") {
        // Two rows of two bytes, copied as a rectangle from another area.
        editor::TextView source;
        source.setBytes("abcd\nefgh\n", rowNamed("UTF8"));
        send(source, QsciScintillaBase::SCI_SETRECTANGULARSELECTIONANCHOR, 1);
        send(source, QsciScintillaBase::SCI_SETRECTANGULARSELECTIONCARET, 8);
        source.copy();
        press(area, "Ctrl+V");
    } else if (how == "drop") {
        QMimeData dropped;
        dropped.setText(QString::fromLatin1(pasted));
        sendDrop(area.viewport(), &dropped, QPoint(5, 5));
    } else if (how == "drop-crlf") {
        // Dropped at the start of the second line, its line ends as they
        // are: 17 bytes, where they would be 14 as the document's.
        const QByteArray crlf("one\r\ntwo\r\nthree\r\n");
        const long at = send(area, QsciScintillaBase::SCI_POSITIONFROMLINE, 1);
        QMimeData dropped;
        dropped.setText(QString::fromLatin1(crlf));
        sendDrop(area.viewport(), &dropped,
                 QPoint(1, int(send(area, QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, at)) + 4));
        expected.insert(at, crlf);
    } else if (how == "middle") {
        QApplication::clipboard()->setText(QString::fromLatin1(pasted), QClipboard::Selection);
        QTest::mouseClick(area.viewport(), Qt::MiddleButton, Qt::NoModifier, QPoint(5, 5));
    } else if (how == "typing") {
        QTest::keyClicks(&area, "c");
    } else if (how == "typing-return") {
        press(area, "Return");
    } else if (how == "long-line") {
        const QByteArray line = lines(room).replace('\n', ' ');
        QApplication::clipboard()->setText(QString::fromLatin1(line));
        press(area, "Ctrl+V");
        expected += line;
    }
    QCoreApplication::sendPostedEvents();  // the boxes told once Scintilla was done
    QCOMPARE(area.byteLength(), expected.size());
    QVERIFY(area.bytes() == expected);
    QVERIFY(area.shownText(0, send(area, QsciScintillaBase::SCI_GETLENGTH)).toUtf8() == expected);
    QCOMPARE(boxes.texts.size(), refused ? 1 : 0);
    if (!refused)
        return;
    // Told in words.
    QVERIFY2(!boxes.texts.first().contains("Err."), qPrintable(boxes.texts.first()));
    QCOMPARE(selectionsOf(area), selections);
    // Nothing of a refused edit for a redo to make.
    press(area, "Ctrl+Y");
    QCoreApplication::sendPostedEvents();
    QVERIFY(area.bytes() == expected);
    QCOMPARE(boxes.texts.size(), 1);
}

void TestTextAreaLarge::neverRefusedPartWay_data() {
    QTest::addColumn<QString>("selections");  // "caret 5", "select 2 7" (anchor, caret, more pairs), "rectangle 1 25"
    QTest::addColumn<QString>("pasted");      // the clipboard: "text", "rectangle", or ""
    QTest::addColumn<QString>("key");
    // clang-format off
    QTest::newRow("Tab over lines")                 << "select 3 40"       << ""          << "Tab";
    QTest::newRow("Tab over lines without tabs")    << "select 3 34"       << ""          << "Tab";
    QTest::newRow("Tab at a caret")                 << "caret 5"           << ""          << "Tab";
    QTest::newRow("a line duplicated")              << "caret 15"          << ""          << "Ctrl+D";
    QTest::newRow("a selection duplicated")         << "select 13 30"      << ""          << "Ctrl+D";
    QTest::newRow("a rectangle pasted by short lines") << "caret 10"       << "rectangle" << "Ctrl+V";
    // Each row padded with blanks to the caret's x on screen, three tabs'
    // width, the last rows past the text's end.
    QTest::newRow("a rectangle pasted after tabs")  << "caret 38"          << "rectangle" << "Ctrl+V";
    // The rows go in at the drop's x, whatever the caret's.
    QTest::newRow("a rectangle dropped after tabs") << "caret 0"           << "rectangle" << "drop 38";
    QTest::newRow("Ctrl+V over two selections")     << "select 2 4 50 51"  << "text"      << "Ctrl+V";
    QTest::newRow("typed into a rectangle")         << "rectangle 12 34"   << ""          << "x";
    QTest::newRow("Return")                         << "caret 4"           << ""          << "Return";
    // An input method's events, each planned by all it writes: the
    // composition so far taken out, the text now composed put in.
    QTest::newRow("a composition")                  << "caret 5"           << ""
        << "compose:\u00e9 compose:\u00e9\u00e9 compose:\u00e9\u00e9\u00e9 commit:\u00e9\u00e9\u00e9";
    // Refused, it puts back the selection it took out as it started.
    QTest::newRow("a composition over a selection") << "select 3 5"        << ""
        << "compose:\u00e9 compose:\u00e9\u00e9 compose:\u00e9\u00e9\u00e9 commit:\u00e9\u00e9\u00e9";
    // clang-format on
}

// At the bound of a document made for a smaller text, each edit is checked
// by its size, or a bound on it, before Scintilla gets it: with any room,
// from none to what the edit takes, it is either made whole without a box,
// or refused before it starts with one; Scintilla's own check of each
// insertion never stops it part-way, nor holds it in a loop (a watchdog
// ends the test).
void TestTextAreaLarge::neverRefusedPartWay() {
    QFETCH(QString, selections);
    QFETCH(QString, pasted);
    QFETCH(QString, key);
    // Lines of several lengths and indents.
    const QByteArray text =
        "  one line\n"
        "a line of caf\xC3\xA9 words\n"
        "x\n"
        "\t\t\tthe last line, longer than the others\n";
    if (pasted == "rectangle") {
        // Three rows of two bytes, copied as a rectangle from another area.
        editor::TextView source;
        source.setBytes("abcd\nefgh\nijkl\n", rowNamed("UTF8"));
        send(source, QsciScintillaBase::SCI_SETRECTANGULARSELECTIONANCHOR, 1);
        send(source, QsciScintillaBase::SCI_SETRECTANGULARSELECTIONCARET, 13);
        source.copy();
    } else if (pasted == "text") {
        QApplication::clipboard()->setText(QStringLiteral("pasted\ntext"));
    }
    // The edit with the room it takes and less; the first, with room to
    // spare, gives what it makes.
    QByteArray made;
    for (qint64 room = -1; room < 0 || room <= made.size() - text.size(); ++room) {
        MsgBoxCapture boxes;
        editor::TextView area;
        area.resize(320, 160);
        area.show();
        area.setBytes(text, rowNamed("UTF8"));
        ScintillaDocument::smallHolds = room < 0 ? kSmallHolds : text.size() + room;
        area.setFocus();
        selectAs(area, selections);
        {
            const Watchdog watched(std::chrono::seconds(15), QStringLiteral("%1 with room %2").arg(key).arg(room));
            if (key.startsWith("compose:")) {
                // An input method's events, as "compose:text" and "commit:text";
                // one refused ends the composition, and the input method, reset,
                // sends nothing more of it.
                for (const QString& step : key.split(' ')) {
                    const QString words = step.section(':', 1);
                    QInputMethodEvent event(step.startsWith("compose:") ? words : QString(), {});
                    if (step.startsWith("commit:"))
                        event.setCommitString(words);
                    QApplication::sendEvent(&area, &event);
                    QCoreApplication::sendPostedEvents();  // its box, where it was refused
                    if (!boxes.texts.isEmpty())
                        break;
                }
            } else if (key.startsWith("drop")) {
                // On the character after the position.
                const long at = key.section(' ', 1).toLong();
                const QPoint point(int(send(area, QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, at)) + 2,
                                   int(send(area, QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, at)) + 2);
                sendDrop(area.viewport(), QApplication::clipboard()->mimeData(), point);
            } else {
                press(area, key);
            }
        }
        QCoreApplication::sendPostedEvents();  // the boxes told once Scintilla was done
        const QByteArray shown = area.shownText(0, send(area, QsciScintillaBase::SCI_GETLENGTH)).toUtf8();
        QVERIFY2(shown == area.bytes(), qPrintable(QStringLiteral("room %1").arg(room)));
        if (room < 0) {
            made = area.bytes();
            QVERIFY(made.size() > text.size());
            QCOMPARE(boxes.texts.size(), 0);
        } else if (area.bytes() == text) {
            QVERIFY2(boxes.texts.size() == 1, qPrintable(QStringLiteral("room %1").arg(room)));
            QVERIFY2(!boxes.texts.first().contains("Err."), qPrintable(boxes.texts.first()));
        } else {
            QVERIFY2(area.bytes() == made, qPrintable(QStringLiteral("room %1: part of it made").arg(room)));
            QCOMPARE(boxes.texts.size(), 0);
        }
    }
}

void TestTextAreaLarge::compositionLeavesHistoryWhole_data() {
    QTest::addColumn<QString>("selections");
    QTest::addColumn<QString>("steps");            // an input method's events: "compose:text", "commit:text", "cancel"
    QTest::addColumn<qint64>("room");              // the room the text has as the composition starts; -1: plenty
    QTest::addColumn<int>("refusedAt");            // the step refused for want of it; -1: none
    QTest::addColumn<QString>("keys");             // pressed after the composition
    QTest::addColumn<QByteArrayList>("expected");  // the bytes after the composition, then after each key
    // "x" typed at the start beforehand, the edit the history holds. The
    // composition goes in two bytes a character.
    const QByteArray base = "one two three\n";
    const QByteArray typed = "x" + base;
    const QString composed = QStringLiteral("compose:\u00e9 compose:\u00e9\u00e8 commit:\u00e9\u00e8\u00ea");
    const QString cancelled = QStringLiteral("compose:\u00e9 compose:\u00e9\u00e8 cancel");
    const QString turns = QStringLiteral("Ctrl+Z Ctrl+Y Ctrl+Y");
    const QByteArrayList asBefore = {typed, base, typed, typed};
    // clang-format off
    // Refused before anything changes, or once the text composed so far
    // shows: the text, the undo and the redo as they were before it.
    QTest::newRow("at a caret, refused at the first event")  << "caret 5"    << composed  << 0LL << 0 << turns << asBefore;
    QTest::newRow("at a caret, refused at a later event")    << "caret 5"    << composed  << 2LL << 1 << turns << asBefore;
    QTest::newRow("at a caret, refused at the commit")       << "caret 5"    << composed  << 4LL << 2 << turns << asBefore;
    QTest::newRow("over a selection, refused at the first event") << "select 5 6" << composed << 0LL << 0 << turns << asBefore;
    QTest::newRow("over a selection, refused at a later event")   << "select 5 6" << composed << 2LL << 1 << turns << asBefore;
    QTest::newRow("over a selection, refused at the commit")      << "select 5 6" << composed << 4LL << 2 << turns << asBefore;
    // Taken back by the input method: nothing of it stays.
    QTest::newRow("at a caret, cancelled")                   << "caret 5"    << cancelled << -1LL << -1 << turns << asBefore;
    QTest::newRow("over a selection, cancelled")             << "select 5 6" << cancelled << -1LL << -1 << turns << asBefore;
    // Committed: one step of undo, the edit before it another.
    const QByteArray atCaret = "xone \xC3\xA9\xC3\xA8\xC3\xAAtwo three\n";
    const QByteArray overSelection = "xone \xC3\xA9\xC3\xA8\xC3\xAAwo three\n";
    const QString both = QStringLiteral("Ctrl+Z Ctrl+Y Ctrl+Y Ctrl+Z Ctrl+Z Ctrl+Y Ctrl+Y");
    QTest::newRow("at a caret, committed")       << "caret 5"    << composed << -1LL << -1 << both
        << QByteArrayList{atCaret, typed, atCaret, atCaret, typed, base, typed, atCaret};
    QTest::newRow("over a selection, committed") << "select 5 6" << composed << -1LL << -1 << both
        << QByteArrayList{overSelection, typed, overSelection, overSelection, typed, base, typed, overSelection};
    // clang-format on
}

// An input method's composition is one edit of the history, or none: one
// refused for want of room, whenever it is refused, or taken back by the
// input method leaves the text, its undo and its redo as they were before
// it (a selection it replaced put back, selected); a commit is undone in
// one step, to the text before the composition, and redone whole.
void TestTextAreaLarge::compositionLeavesHistoryWhole() {
    QFETCH(QString, selections);
    QFETCH(QString, steps);
    QFETCH(qint64, room);
    QFETCH(int, refusedAt);
    QFETCH(QString, keys);
    QFETCH(QByteArrayList, expected);
    MsgBoxCapture boxes;
    editor::TextView area;
    area.resize(320, 160);
    area.show();
    area.setBytes("one two three\n", rowNamed("UTF8"));
    area.setFocus();
    send(area, QsciScintillaBase::SCI_GOTOPOS, 0);
    QTest::keyClicks(&area, "x");
    const QByteArray typed = area.bytes();
    selectAs(area, selections);
    const QList<std::pair<long, long>> before = selectionsOf(area);
    if (room >= 0)
        ScintillaDocument::smallHolds = typed.size() + room;
    const QStringList events = steps.split(' ');
    for (qsizetype i = 0; i < events.size(); ++i) {
        const QString words = events[i].section(':', 1);
        QInputMethodEvent event(events[i].startsWith("compose:") ? words : QString(), {});
        if (events[i].startsWith("commit:"))
            event.setCommitString(words);
        QApplication::sendEvent(&area, &event);
        // Shown up to the step refused.
        if (i <= refusedAt)
            QVERIFY2((area.bytes() == typed) == (i == refusedAt), qPrintable(QStringLiteral("step %1").arg(i)));
        // Refused, the composition ends there: the input method, reset,
        // sends nothing more of it.
        QCoreApplication::sendPostedEvents();
        if (!boxes.texts.isEmpty())
            break;
    }
    ScintillaDocument::smallHolds = kSmallHolds;
    QCoreApplication::sendPostedEvents();  // the boxes told once Scintilla was done
    const auto check = [&](const QString& after, const QByteArray& bytes) {
        const QByteArray shown = area.shownText(0, send(area, QsciScintillaBase::SCI_GETLENGTH)).toUtf8();
        QVERIFY2(area.bytes() == bytes && shown == bytes,
                 qPrintable(QStringLiteral("after %1: \"%2\"").arg(after, QString::fromUtf8(area.bytes()))));
    };
    check(QStringLiteral("the composition"), expected.first());
    if (QTest::currentTestFailed())
        return;
    const QList<std::pair<long, long>> after = selectionsOf(area);
    const QStringList pressed = keys.split(' ');
    for (qsizetype i = 0; i < pressed.size(); ++i) {
        press(area, pressed[i]);
        check(QStringLiteral("%1 key(s), the last %2").arg(i + 1).arg(pressed[i]), expected[i + 1]);
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(boxes.texts.size(), refusedAt >= 0 ? 1 : 0);
    if (expected.first() == typed)
        QCOMPARE(after, before);
}

QTEST_MAIN(TestTextAreaLarge)
#include "tst_textarea_large.moc"

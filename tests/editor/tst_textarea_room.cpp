// The room the main text area has Scintilla make for a large text: a text
// set, appended or loaded goes in whole; one whose room cannot be had is
// refused before Scintilla is asked, the text as it was; and a whole-text
// change that fails at any step loses nothing.

#include "editor/failing_steps.h"
#include "editor/textarea_loading.h"
#include "editor/textarea_view.h"
#include "platform/address_space_limit.h"
#include "platform/msgbox_capture.h"
#include "text/encodings.h"
#include "textarea_testing.h"

#include <QScopeGuard>
#include <QTest>

#include <limits>
#include <new>
#include <optional>

namespace {

// A large text, whose room is a block of several MiB.
const QByteArray kLarge = QByteArray(8 * 1024 * 1024, 'a') + '\n';
constexpr int kUtf8 = 78;

// Larger than glibc lets a thread's heap grow (64 MiB), whose reserve could
// hold it within an address-space limit.
const QByteArray kOverAThreadHeap =
    QByteArray("<DT><A HREF=\"https://example.org/\" ADD_DATE=\"1\">x</A>\n").repeated(3 << 19);

}  // namespace

class TestTextAreaRoom : public QObject {
    Q_OBJECT
private slots:
    void goesInWhole_data();
    void goesInWhole();
    void refusedWholeWithoutRoom_data();
    void refusedWholeWithoutRoom();
    void replacedWhereOnlyItsGoingLeavesRoom_data();
    void replacedWhereOnlyItsGoingLeavesRoom();
    void whereALineIndexCannotBeHad_data();
    void whereALineIndexCannotBeHad();
    void relabelShowsTheBytesAgainWhereTheNewTextCannotBeMade();
    void failedChangeLosesNothing_data();
    void failedChangeLosesNothing();
    void editNotFollowedIsToldWithoutRoom();
    void documentAsideRefusesARoomItCannotHave();
    void appendAfterAKeyWithoutRoomToPutTheTextAside_data();
    void appendAfterAKeyWithoutRoomToPutTheTextAside();
    void anEditThatWouldWantAMarkIsRefusedWithoutRoom();
};

void TestTextAreaRoom::goesInWhole_data() {
    QTest::addColumn<QByteArray>("before");  // the area's text first
    QTest::addColumn<QString>("change");
    QTest::newRow("a text set in an empty area") << QByteArray() << "set";
    QTest::newRow("a text set over a text") << QByteArray("<DL>\n") << "set";
    QTest::newRow("an append to an empty area (open)") << QByteArray() << "append";
    QTest::newRow("an append under a text") << QByteArray("<DL>\n") << "append";
    QTest::newRow("a document made for loading") << QByteArray("<DL>\n") << "load";
}

void TestTextAreaRoom::goesInWhole() {
    QFETCH(QByteArray, before);
    QFETCH(QString, change);
    editor::TextView area;
    area.setBytes(before, kUtf8);
    if (change == "set") {
        area.setBytes(kLarge, kUtf8);
        QCOMPARE(area.bytes(), kLarge);
    } else if (change == "append") {
        area.appendBytes(kLarge);
        QCOMPARE(area.bytes(), before + kLarge);
    } else {
        std::optional<editor::LoadingOrder> order = area.orderLoading(kLarge.size());
        QVERIFY(order);
        QVERIFY(order->make());
    }
}

void TestTextAreaRoom::refusedWholeWithoutRoom_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("typed");  // a key typed into the text first
    QTest::newRow("a text set over a text") << QByteArray("<DL>\n") << "set" << false;
    QTest::newRow("a text set in an empty area") << QByteArray() << "set" << false;
    QTest::newRow("an append under a text (open, the paste button)") << QByteArray("<DL>\n") << "append" << false;
    QTest::newRow("an append to an empty area") << QByteArray() << "append" << false;
    QTest::newRow("an append after a key") << QByteArray("<DL>\n") << "append" << true;
    // Shown through their map, the mark kept apart.
    QTest::newRow("a marked text set in an empty area") << QByteArray() << "set marked" << false;
    QTest::newRow("a marked append to an empty area") << QByteArray() << "append marked" << false;
    QTest::newRow("a marked append in pieces to an empty area") << QByteArray() << "append marked in pieces" << false;
}

void TestTextAreaRoom::refusedWholeWithoutRoom() {
    if (const char* why = AddressSpaceLimit::whyNot())
        QSKIP(why);
    QFETCH(QByteArray, before);
    QFETCH(QString, change);
    QFETCH(bool, typed);
    editor::TextView area;
    area.setBytes(before, kUtf8);
    if (typed) {
        area.insertText(0, u"x");
        before.prepend('x');
    }
    const QByteArray coming = change.contains("marked") ? "\xEF\xBB\xBF" + kOverAThreadHeap : kOverAThreadHeap;
    {
        const AddressSpaceLimit limited(kOverAThreadHeap.size() / 2);
        if (change.startsWith("set"))
            QVERIFY_THROWS_EXCEPTION(std::bad_alloc, area.setBytes(coming, kUtf8));
        else if (change.endsWith("in pieces"))
            QVERIFY_THROWS_EXCEPTION(std::bad_alloc, area.appendInPieces([&](const auto& room, const auto& append) {
                room(coming.size());
                return append(coming);
            }));
        else
            QVERIFY_THROWS_EXCEPTION(std::bad_alloc, area.appendBytes(coming));
    }
    // The text as it was, its history with it, and the area as usable as
    // before.
    QCOMPARE(area.bytes(), before);
    QCOMPARE(area.byteLength(), before.size());
    QCOMPARE(area.isUndoAvailable(), typed);
    area.appendBytes("<HR>\n");
    QCOMPARE(area.bytes(), before + "<HR>\n");
    area.setBytes(kOverAThreadHeap, kUtf8);
    QCOMPARE(area.byteLength(), kOverAThreadHeap.size());
}

// Old and new together are beyond the limit, the new alone within it. The
// bytes of the old text stay until the new one is in: where they are the
// shown text itself, the replacement is refused, the old text whole; where
// they are kept apart from what is shown (bytes and map), the shown text's
// going leaves room for the new one.
void TestTextAreaRoom::replacedWhereOnlyItsGoingLeavesRoom_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("shown as its bytes: refused, kept whole") << "UTF8" << false;
    QTest::newRow("kept as bytes and map: replaced") << "ISOLatin1" << true;
}

void TestTextAreaRoom::replacedWhereOnlyItsGoingLeavesRoom() {
    QFETCH(QString, label);
    QFETCH(bool, replaced);
    if (const char* why = AddressSpaceLimit::whyNot())
        QSKIP(why);
    const int row = rowNamed(label.toLatin1());
    editor::TextView area;
    area.setBytes(kOverAThreadHeap, row);
    QByteArray replacing = kOverAThreadHeap;
    replacing.replace("ADD_DATE", "LAST_MOD");
    {
        const AddressSpaceLimit limited(kOverAThreadHeap.size() * 3 / 4);
        if (replaced)
            area.setBytes(replacing, row);
        else
            QVERIFY_THROWS_EXCEPTION(std::bad_alloc, area.setBytes(replacing, row));
    }
    const QByteArray& now = replaced ? replacing : kOverAThreadHeap;
    QCOMPARE(area.byteLength(), now.size());
    QVERIFY(area.bytes() == now);
    QCOMPARE(area.shownText(0, 60), QString::fromLatin1(now.left(60)));
}

// Line ends only: Scintilla's index of line starts, four bytes a line,
// outgrows the room the text was allowed as the new document is made. A
// replacement keeps the old text (shown all along where it is its own
// bytes, shown again from its bytes where they are kept apart); an append
// makes a document of the old text and the new one, and keeps the old text
// whole and shown. Either way the area takes changes again (a broken
// document ignored them).
void TestTextAreaRoom::whereALineIndexCannotBeHad_data() {
    QTest::addColumn<bool>("append");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("typed");  // a key typed into the text first
    QTest::newRow("replaced over its own bytes") << false << "UTF8" << false;
    QTest::newRow("replaced over bytes and map") << false << "ISOLatin1" << false;
    QTest::newRow("appended") << true << "UTF8" << false;
    QTest::newRow("appended after a key") << true << "UTF8" << true;
}

void TestTextAreaRoom::whereALineIndexCannotBeHad() {
    QFETCH(bool, append);
    QFETCH(QString, label);
    QFETCH(bool, typed);
    if (const char* why = AddressSpaceLimit::whyNot())
        QSKIP(why);
    const QByteArray left = typed ? "x<DL>\n" : "<DL>\n";
    const QByteArray lineEnds(48 << 20, '\n');
    editor::TextView area;
    area.setBytes("<DL>\n", rowNamed(label.toLatin1()));
    if (typed)
        area.insertText(0, u"x");
    {
        const AddressSpaceLimit limited(lineEnds.size() + (12 << 20));
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, append ? area.appendBytes(lineEnds) : area.setBytes(lineEnds, kUtf8));
    }
    QCOMPARE(area.byteLength(), left.size());
    QCOMPARE(area.bytes(), left);
    QCOMPARE(area.label(), rowNamed(label.toLatin1()));
    area.appendBytes("<HR>\n");
    QCOMPARE(area.bytes(), left + "<HR>\n");
    area.undo();
    QCOMPARE(area.bytes(), left);
    area.setBytes("<DL>\n", kUtf8);
    QCOMPARE(area.bytes(), QByteArray("<DL>\n"));
}

// A relabelling lets the old shown text go first, its bytes kept apart:
// where the text under the new label cannot be made (Latin-1 shows each of
// these bytes as two), they show again under the old label.
void TestTextAreaRoom::relabelShowsTheBytesAgainWhereTheNewTextCannotBeMade() {
    if (const char* why = AddressSpaceLimit::whyNot())
        QSKIP(why);
    const QByteArray accents = QByteArray("caf\xE9 ").repeated(8 << 20);  // 40 MiB
    editor::TextView area;
    area.setBytes(accents, kUtf8);
    {
        const AddressSpaceLimit limited(60 << 20);
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, area.setLabel(rowNamed("ISOLatin1")));
    }
    QCOMPARE(area.label(), kUtf8);
    QVERIFY(area.bytes() == accents);
    QCOMPARE(area.byteLength(), accents.size());
    area.setLabel(rowNamed("ISOLatin1"));
    QCOMPARE(area.shownText(0, 6), QString::fromUtf8("caf\xC3\xA9 "));
}

namespace {

// Lines of bookmarks of about `mib` MiB: from 66 on, each large block the
// area takes for them is beyond what a thread's heap holds in reserve.
QByteArray bookmarkLines(const QByteArray& title, qsizetype mib = 66) {
    const QByteArray line = "<DT><A HREF=\"https://example.org/\">" + title + "</A>\n";
    return line.repeated((mib << 20) / line.size());
}

qint64 shownLength(editor::TextView& area) { return send(area, QsciScintillaBase::SCI_GETLENGTH); }

}  // namespace

// Every whole-text change made to fail at each of its steps: before the old
// shown text goes (its making fails before it begins), with the address
// space limited over a range (wherever that makes it fail), after the old
// shown text went (the bytes are shown again), and while they are shown
// again (that making fails too: the bytes are kept as the document while
// nothing is shown, and shown again at the next edit). Whatever fails, the
// bytes, their count and their label are as before; without a limit the
// change is done whole.
void TestTextAreaRoom::failedChangeLosesNothing_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("title");  // of each bookmark of the text
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("to");            // the label a relabelling gives
    QTest::addColumn<QStringList>("steps");     // where it failed, at least, and "done"
    const QByteArray accented = "caf\xC3\xA9";  // Latin-1 shows its accent as two characters
    const QStringList beside{"refused", "done"};
    const QStringList afterShownWent{"refused", "shown again", "kept unshown", "done"};
    QTest::newRow("set over its own bytes") << "UTF8" << accented << "set"
                                            << "" << beside;
    QTest::newRow("set over bytes and map") << "ISOLatin1" << QByteArray("cafe") << "set"
                                            << "" << afterShownWent;
    QTest::newRow("replaced in pieces") << "UTF8" << accented << "pieces"
                                        << "" << beside;
    QTest::newRow("relabelled UTF-8 to Latin-1") << "UTF8" << accented << "relabel"
                                                 << "ISOLatin1" << afterShownWent;
    QTest::newRow("relabelled UTF-8 to UTF-16") << "UTF8" << accented << "relabel"
                                                << "UTF16LE" << afterShownWent;
    // The shown text's going leaves room for its bytes as UTF-8 always.
    QTest::newRow("relabelled Latin-1 to UTF-8") << "ISOLatin1" << accented << "relabel"
                                                 << "UTF8" << beside;
    QTest::newRow("appended") << "UTF8" << accented << "append"
                              << "" << beside;
}

void TestTextAreaRoom::failedChangeLosesNothing() {
    QFETCH(QString, label);
    QFETCH(QByteArray, title);
    QFETCH(QString, change);
    QFETCH(QString, to);
    QFETCH(QStringList, steps);
    // Where the address space cannot be limited, the failures are made by
    // the seams alone.
    const bool limits = AddressSpaceLimit::whyNot() == nullptr;
    const QByteArray first = bookmarkLines(title);
    // Short lines, whose index outgrows the room the text is allowed, so
    // that it can fail after the shown text went.
    const QByteArray other = QByteArray("<HR>\n").repeated((qsizetype(66) << 20) / 5);
    const QByteArray added = "<HR>\n";
    const int row = rowNamed(label.toLatin1());
    const QByteArray done = change == "set" || change == "pieces" ? other : change == "append" ? first + added : first;
    const int doneRow = change == "relabel" ? rowNamed(to.toLatin1()) : row;
    const qint64 size = first.size();
    const QByteArray firstLine = text::toDisplay(first.left(first.indexOf('\n') + 1), row).utf8;
    editor::TextView area;
    area.setObjectName(QStringLiteral("TextArea1"));
    area.setBytes(first, row);
    MsgBoxCapture capture;
    QStringList seen;  // how each attempt ended, in turn
    bool failAfterShownWent = false;
    const auto attempt = [&](std::optional<qint64> more, int failFrom) {
        bool failed = false;
        int made = 0;
        {
            const FailingMakings failing(failFrom);
            std::optional<FailingAfterShownWent> failingAfterWent;
            if (failAfterShownWent)
                failingAfterWent.emplace();
            std::optional<AddressSpaceLimit> limited;
            if (more)
                limited.emplace(static_cast<rlim_t>(*more));
            try {
                if (change == "set") {
                    area.setBytes(other, row);
                } else if (change == "pieces") {
                    area.replaceInPieces([&](const QByteArray&, const auto& room, const auto& append) {
                        room(other.size());
                        append(other);
                        return true;
                    });
                } else if (change == "relabel") {
                    area.setLabel(doneRow);
                } else {
                    area.appendBytes(added);
                }
            } catch (const std::bad_alloc&) {
                failed = true;
            }
            made = FailingMakings::made();
        }
        if (!failed) {
            QVERIFY(area.bytes() == done);
            QCOMPARE(area.label(), doneRow);
            seen << "done";
            area.setBytes(first, row);
            return;
        }
        // Nothing lost: what is saved, counted and read is the text as it
        // was.
        QVERIFY(area.bytes() == first);
        QCOMPARE(area.byteLength(), size);
        QCOMPARE(area.label(), row);
        QString step = made >= 2 ? "shown again" : "refused";
        if (shownLength(area) == 0) {
            step = "kept unshown";
            area.readAside([&](const QByteArray& bytes) { QVERIFY(bytes == first); });
            // An append shows them first, which fails too.
            {
                const FailingMakings failing(1);
                QVERIFY_THROWS_EXCEPTION(std::bad_alloc, area.appendBytes(added));
            }
            QVERIFY(area.bytes() == first);
            // The next key, which is not taken, shows them again, and says so.
            QTest::keyClick(&area, Qt::Key_Z);
            QTRY_COMPARE(capture.texts, QStringList{"Err. (TextArea1_TextChange)."});
            capture.texts.clear();
            QVERIFY(area.bytes() == first);
        }
        QCOMPARE(area.shownText(0, firstLine.size()), QString::fromUtf8(firstLine));
        QVERIFY(capture.texts.isEmpty());
        seen << step;
    };
    // Out of room for real, from a little room, which Qt and Scintilla's own
    // small blocks take, to twice the text: nothing is lost wherever it
    // strikes. Which step fails where depends on how much the process holds
    // beside the text (the C library's heaps for its threads among it), so
    // these show no step in particular.
    if (limits)
        attemptEachStep({qint64{2} << 20, size / 2, size, 2 * size}, seen, attempt);
    else
        attemptEachStep({}, seen, attempt);
    // Where the old shown text goes first, a failure after it went shows the
    // bytes again, or keeps them unshown where showing them fails too.
    if (steps.contains("shown again") && !QTest::currentTestFailed()) {
        failAfterShownWent = true;
        attempt(std::nullopt, std::numeric_limits<int>::max());
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(seen.constLast(), QString("shown again"));
        attempt(std::nullopt, 2);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(seen.constLast(), QString("kept unshown"));
    }
    for (const QString& step : steps)
        QVERIFY2(seen.contains(step), qPrintable(step + " not seen: " + seen.join(", ")));
}

// A key the bytes cannot follow for want of memory (a text read through a
// converter keeps them apart from what it shows) has the area show its
// bytes again once Scintilla is done with the key; where that cannot be
// had either, the failure is told in the area's box and the program goes
// on, rather than the failure going on into the event loop and ending it.
// The box names the text area as the window named it.
void TestTextAreaRoom::editNotFollowedIsToldWithoutRoom() {
    if (const char* why = AddressSpaceLimit::whyNot())
        QSKIP(why);
    // Not shown: Qt's painting starts threads, which the limit refuses.
    editor::TextArea named;
    named.setObjectName(QStringLiteral("TextArea1"));
    editor::TextView& area = viewOf(named);
    area.setBytes(kOverAThreadHeap, rowNamed("ISOLatin1"));
    MsgBoxCapture capture;
    {
        const AddressSpaceLimit limited(16 << 20);
        QTest::keyClick(&area, Qt::Key_Z);
        QTRY_COMPARE(capture.texts, QStringList{"Err. (TextArea1_TextChange)."});
    }
    // Nothing lost: the bytes are as they were before the key.
    QVERIFY(area.bytes() == kOverAThreadHeap);
    // The next key finds room: the bytes are shown again, the key that was
    // not followed gone, and edits are followed from then on.
    QTest::keyClick(&area, Qt::Key_Y);
    QTRY_COMPARE(capture.texts.size(), 2);
    QCOMPARE(area.shownText(0, 5), QStringLiteral("<DT><"));
    QTest::keyClick(&area, Qt::Key_X);
    QCOMPARE(area.bytes().left(6), QByteArray("x<DT><"));
}

// A document put aside refuses a room it cannot have, whole, and takes text
// as before.
void TestTextAreaRoom::documentAsideRefusesARoomItCannotHave() {
    if (const char* why = AddressSpaceLimit::whyNot())
        QSKIP(why);
    editor::DocumentAside aside;
    aside.append("<DL>\n");
    {
        const AddressSpaceLimit limited(kOverAThreadHeap.size() / 2);
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, aside.makeRoom(kOverAThreadHeap.size()));
    }
    QCOMPARE(aside.length(), 5);
    aside.append(kLarge);
    QCOMPARE(aside.length(), 5 + kLarge.size());
}

void TestTextAreaRoom::appendAfterAKeyWithoutRoomToPutTheTextAside_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("bytes (the paste button)") << "bytes";
    QTest::newRow("pieces (open)") << "pieces";
}

// An append after a key puts the shown document aside in a hidden view of
// its own: where that view cannot be made, the text stays in the area, with
// its history, what is saved and its byte count as they were.
void TestTextAreaRoom::appendAfterAKeyWithoutRoomToPutTheTextAside() {
    QFETCH(QString, how);
    editor::TextView area;
    area.setBytes("<DL>\n", kUtf8);
    area.insertText(0, u"x");
    const QByteArray typed = area.bytes();
    editor::DocumentAside::makingHolder = [] { throw std::bad_alloc(); };
    const auto noLonger = qScopeGuard([] { editor::DocumentAside::makingHolder = nullptr; });
    if (how == "bytes") {
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, area.appendBytes(kLarge));
    } else {
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, area.appendInPieces([](const auto& room, const auto& append) {
            room(kLarge.size());
            append(kLarge);
            return true;
        }));
    }
    editor::DocumentAside::makingHolder = nullptr;
    QCOMPARE(area.bytes(), typed);
    QCOMPARE(area.byteLength(), typed.size());
    QCOMPARE(send(area, QsciScintillaBase::SCI_GETLENGTH), typed.size());
    area.undo();
    QCOMPARE(area.bytes(), QByteArray("<DL>\n"));
    area.redo();
    QCOMPARE(area.bytes(), typed);
    area.appendBytes(kLarge);
    QCOMPARE(area.bytes(), typed + kLarge);
}

QTEST_MAIN(TestTextAreaRoom)
// An edit that may leave an unmarked "UTF16" text starting with the
// little-endian mark's bytes (here Delete takes the character before them)
// finds the room for the big-endian mark before it is made: without it,
// the edit is refused with a box, the bytes and what is shown as they were.
void TestTextAreaRoom::anEditThatWouldWantAMarkIsRefusedWithoutRoom() {
    if (const char* why = AddressSpaceLimit::whyNot())
        QSKIP(why);
    // Not shown: Qt's painting starts threads, which the limit refuses.
    editor::TextArea named;
    named.setObjectName(QStringLiteral("TextArea1"));
    editor::TextView& area = viewOf(named);
    const QByteArray bytes =
        text::encode(QStringLiteral(u"a\uFFFE") + QString::fromLatin1(kOverAThreadHeap), rowNamed("UTF16BE"));
    // The area's bytes its own, as a user's are (none of them held here),
    // in a block without room after them.
    area.setBytes(QByteArray(bytes.constData(), bytes.size()), rowNamed("UTF16"));
    MsgBoxCapture capture;
    {
        const AddressSpaceLimit limited(4 << 20);
        QTest::keyClick(&area, Qt::Key_Delete);
        QTRY_COMPARE(capture.texts.size(), 1);
    }
    QCOMPARE(capture.texts, QStringList{"There is not enough memory for this edit: it was not carried out, and the "
                                        "text is as it was."});
    QVERIFY(area.bytes() == bytes);
    QCOMPARE(area.shownText(0, 4), QStringLiteral(u"a\uFFFD"));  // U+FFFE, a noncharacter, shown so
    QVERIFY(!area.isUndoAvailable());
    // With room, the mark is kept apart and the text reads as shown.
    QTest::keyClick(&area, Qt::Key_Delete);
    QVERIFY(area.bytes() == "\xFE\xFF" + bytes.sliced(2));
    QCOMPARE(area.shownText(0, 4), QStringLiteral(u"\uFFFD<"));
}

#include "tst_textarea_room.moc"

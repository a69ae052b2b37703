// The room the main text area has Scintilla make for a large text: a text
// set, appended or loaded goes in whole; one whose room cannot be had is
// refused before Scintilla is asked, the text as it was.

#include "editor/textarea_loading.h"
#include "editor/textarea_view.h"
#include "platform/address_space_limit.h"
#include "platform/msgbox_capture.h"
#include "text/encodings.h"
#include "textarea_testing.h"

#include <QTest>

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
    void replacedWhereOnlyItsGoingLeavesRoom();
    void whereALineIndexCannotBeHad_data();
    void whereALineIndexCannotBeHad();
    void relabelShowsTheBytesAgainWhereTheNewTextCannotBeMade();
    void editNotFollowedIsToldWithoutRoom();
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
    {
        const AddressSpaceLimit limited(kOverAThreadHeap.size() / 2);
        if (change == "set")
            QVERIFY_THROWS_EXCEPTION(std::bad_alloc, area.setBytes(kOverAThreadHeap, kUtf8));
        else
            QVERIFY_THROWS_EXCEPTION(std::bad_alloc, area.appendBytes(kOverAThreadHeap));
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

void TestTextAreaRoom::replacedWhereOnlyItsGoingLeavesRoom() {
    if (const char* why = AddressSpaceLimit::whyNot())
        QSKIP(why);
    // Old and new together are beyond the limit, the new alone within it.
    editor::TextView area;
    area.setBytes(kOverAThreadHeap, kUtf8);
    QByteArray replacing = kOverAThreadHeap;
    replacing.replace("ADD_DATE", "LAST_MOD");
    {
        const AddressSpaceLimit limited(kOverAThreadHeap.size() * 3 / 4);
        area.setBytes(replacing, kUtf8);
    }
    QCOMPARE(area.byteLength(), replacing.size());
    QVERIFY(area.bytes() == replacing);
}

// Line ends only: Scintilla's index of line starts, four bytes a line,
// outgrows the room the text was allowed as the new document is made. A
// replacement has let the old text go by then and leaves the area empty; an
// append makes a document of the old text and the new one, and keeps the
// old text whole and shown. Either way the area takes changes again (a
// broken document ignored them).
void TestTextAreaRoom::whereALineIndexCannotBeHad_data() {
    QTest::addColumn<bool>("append");
    QTest::addColumn<bool>("typed");  // a key typed into the text first
    QTest::addColumn<QByteArray>("left");
    QTest::newRow("replaced: left empty") << false << false << QByteArray();
    QTest::newRow("appended: the old text kept") << true << false << QByteArray("<DL>\n");
    QTest::newRow("appended after a key: the old text kept") << true << true << QByteArray("x<DL>\n");
}

void TestTextAreaRoom::whereALineIndexCannotBeHad() {
    QFETCH(bool, append);
    QFETCH(bool, typed);
    QFETCH(QByteArray, left);
    if (const char* why = AddressSpaceLimit::whyNot())
        QSKIP(why);
    const QByteArray lineEnds(48 << 20, '\n');
    editor::TextView area;
    area.setBytes("<DL>\n", kUtf8);
    if (typed)
        area.insertText(0, u"x");
    {
        const AddressSpaceLimit limited(lineEnds.size() + (12 << 20));
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, append ? area.appendBytes(lineEnds) : area.setBytes(lineEnds, kUtf8));
    }
    QCOMPARE(area.byteLength(), left.size());
    QCOMPARE(area.bytes(), left);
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

// A key the bytes cannot follow for want of memory (a text read through a
// converter keeps them apart from what it shows) has the area show its
// bytes again once Scintilla is done with the key; where that cannot be
// had either, the failure is told in the area's box and the program goes
// on, rather than the failure going on into the event loop and ending it.
void TestTextAreaRoom::editNotFollowedIsToldWithoutRoom() {
    if (const char* why = AddressSpaceLimit::whyNot())
        QSKIP(why);
    // Not shown: Qt's painting starts threads, which the limit refuses.
    editor::TextView area;
    area.setObjectName(QStringLiteral("TextArea1"));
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

QTEST_MAIN(TestTextAreaRoom)
#include "tst_textarea_room.moc"

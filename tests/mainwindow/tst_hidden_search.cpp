// The hidden test row: find all, find next and the two resets, byte for
// byte over the main text.

#include "editor/textarea_testing.h"
#include "gui_test_main.h"
#include "mainwindow/search.h"
#include "platform/msgbox_capture.h"
#include "window1_fixture.h"

#include <QLineEdit>

#include <optional>

namespace {

using Ranges = QList<QPair<qint64, qint64>>;

// The red ranges of the main text, as (offset, length).
Ranges redRanges(editor::TextArea& area) {
    Ranges ranges;
    // The size is taken in bytes of the stored text, so offsets count a two-byte character such as
    // \xC3\xA9 as two.
    const qint64 size = area.bytes().size();
    for (qint64 i = 0; i < size; ++i) {
        if (viewOf(area).colourAt(i) != Qt::red)
            continue;
        // A red byte directly after the last range lengthens it; otherwise it opens a new one. Red
        // at 0-2 and 4-6 gives {0, 3} and {4, 3}. Matches that touch would merge into one range,
        // so a row that compares ranges with a count needs a gap between its matches.
        if (!ranges.isEmpty() && ranges.last().first + ranges.last().second == i)
            ++ranges.last().second;
        else
            ranges.append({i, 1});
    }
    return ranges;
}

}  // namespace

// One window serves all the cases: it is opened once, the task state is reset before each data
// row, and each case puts in its own texts through setTexts.
class TestHiddenSearch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void findAll_data();
    void findAll();
    void findNext_data();
    void findNext();
    void searchButtonRefuses_data();
    void searchButtonRefuses();
    void resets();

private:
    void setTexts(const QByteArray& text, int label, const QString& field);
    Window1* w = nullptr;
};

void TestHiddenSearch::initTestCase() {
    w = fixture::openMainWindow();
    for (QToolButton* b : {w->BevelButton10, w->BevelButton11, w->BevelButton12, w->BevelButton8})
        b->setVisible(true);  // the row is hidden by design; the test reaches it anyway
}

void TestHiddenSearch::init() { fixture::resetTaskState(); }

void TestHiddenSearch::cleanupTestCase() { w->close(); }

// Enables the four buttons as well, because find all leaves them disabled and click() does nothing
// on a disabled button.
void TestHiddenSearch::setTexts(const QByteArray& text, int label, const QString& field) {
    w->TextArea1->setBytes(text, label);
    w->TextField4->setText(field);
    for (QToolButton* b : {w->BevelButton10, w->BevelButton11, w->BevelButton12, w->BevelButton8})
        b->setEnabled(true);
}

void TestHiddenSearch::findAll_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("label");
    QTest::addColumn<QString>("field");
    QTest::addColumn<Ranges>("red");

    QTest::newRow("two, at both ends") << QByteArray("abc-abc") << 78 << "abc" << Ranges{{0, 3}, {4, 3}};
    // The match at 0 uses up bytes 0 and 1, leaving one "a", too short for another. Overlapping
    // matches would show as {0, 3}.
    QTest::newRow("no overlap") << QByteArray("aaa") << 78 << "aa" << Ranges{{0, 2}};
    QTest::newRow("case") << QByteArray("ABC abc") << 78 << "abc" << Ranges{{4, 3}};
    // The literal is split because "\x03c" would be read as the single hex escape 0x3C. With CR,
    // LF and ETX dropped, the field searches for "abc".
    QTest::newRow("line breaks removed") << QByteArray("x abc") << 78
                                         << "ab\r\n\x03"
                                            "c"
                                         << Ranges{{2, 3}};
    QTest::newRow("UTF-8 offsets") << QByteArray("\xC3\xA9-ab") << 78 << "ab" << Ranges{{3, 2}};
    // Under label 23 each \xE9 is one byte, so "ab" starts at 2 + 1 = 3, the same offset the UTF-8
    // row reaches with one two-byte character.
    QTest::newRow("Latin-1 offsets") << QByteArray("\xE9\xE9-ab") << 23 << "ab" << Ranges{{3, 2}};
    QTest::newRow("empty text") << QByteArray() << 78 << "ab" << Ranges{};
    // The field is not empty, but nothing is left of it once its line break is removed: no byte
    // turns red and the count is 0.
    QTest::newRow("empty search") << QByteArray("abc") << 78 << "\r\n" << Ranges{};
}

void TestHiddenSearch::findAll() {
    QFETCH(QByteArray, text);
    QFETCH(int, label);
    QFETCH(QString, field);
    QFETCH(Ranges, red);
    setTexts(text, label, field);
    // Disabled beforehand so that the check after the loop can tell that find all does not enable
    // it.
    w->PushButton6->setEnabled(false);
    MsgBoxCapture capture;

    for (int run = 0; run < 2; ++run) {  // a second run marks and counts the same
        // The first run left the button disabled; without this the second click would do nothing
        // and the checks would pass on the old marks.
        w->BevelButton8->setEnabled(true);
        w->BevelButton8->click();
        QCOMPARE(redRanges(*w->TextArea1), red);
        QCOMPARE(w->Label2->text(), QStringLiteral("find (%1) items.").arg(red.size()));
        // The caret ends behind the last byte, whether or not anything was found.
        QCOMPARE(viewOf(*w->TextArea1).selectedBytes().offset, text.size());
        QCOMPARE(fixture::windowState(*w), fixture::kEditing);
        for (QToolButton* b : {w->BevelButton10, w->BevelButton11, w->BevelButton12, w->BevelButton8})
            QVERIFY(!b->isEnabled());
    }
    QVERIFY(!w->PushButton6->isEnabled());
    QVERIFY(capture.texts.isEmpty());
    QCOMPARE(w->TextArea1->bytes(), text);
}

void TestHiddenSearch::findNext_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("field");
    QTest::addColumn<qint64>("start");
    // Per press: selection offset, length, and the stored position after it.
    QTest::addColumn<QList<std::array<qint64, 3>>>("presses");

    // The stored position is one more than the offset where the match ends: 2 + 2 + 1 = 5, then 6
    // + 2 + 1 = 9. A press that finds nothing puts an empty selection at the end, 8, and stores 0,
    // so the fourth press finds the first match again.
    QTest::newRow("steps and wraps") << QByteArray("xxabyyab") << "ab" << qint64(0)
                                     << QList<std::array<qint64, 3>>{{2, 2, 5}, {6, 2, 9}, {8, 0, 0}, {2, 2, 5}};
    QTest::newRow("no overlap") << QByteArray("aaaa") << "aa" << qint64(0)
                                << QList<std::array<qint64, 3>>{{0, 2, 3}, {2, 2, 5}, {4, 0, 0}};
    QTest::newRow("case, ETX") << QByteArray("ABC abc")
                               << "a\x03"
                                  "bc"
                               << qint64(0) << QList<std::array<qint64, 3>>{{4, 3, 8}};
    QTest::newRow("UTF-8") << QByteArray("\xC3\xA9-ab") << "ab" << qint64(0) << QList<std::array<qint64, 3>>{{3, 2, 6}};
    // A position of 40 lies beyond the two bytes, so the first press counts as a miss and stores
    // 0; the second finds the match at 0 and stores 3.
    QTest::newRow("stored past a shorter text")
        << QByteArray("ab") << "ab" << qint64(40) << QList<std::array<qint64, 3>>{{2, 0, 0}, {0, 2, 3}};
}

void TestHiddenSearch::findNext() {
    QFETCH(QByteArray, text);
    QFETCH(QString, field);
    QFETCH(qint64, start);
    using Presses = QList<std::array<qint64, 3>>;
    // The alias is needed because the comma inside std::array<qint64, 3> would split the macro's
    // argument.
    QFETCH(Presses, presses);
    setTexts(text, 78, field);
    Module1::tochuu = start;
    MsgBoxCapture capture;

    // The presses run on without a reset between them, since each one starts from the position the
    // last one stored.
    for (const auto& [offset, length, stored] : presses) {
        w->BevelButton12->click();
        const editor::ByteRange selected = viewOf(*w->TextArea1).selectedBytes();
        QCOMPARE(selected.offset, offset);
        QCOMPARE(selected.length, length);
        QCOMPARE(Module1::tochuu, stored);
        QVERIFY(w->BevelButton12->isEnabled());
        QVERIFY(!Module1::rrn);
    }
    QVERIFY(capture.texts.isEmpty());
}

void TestHiddenSearch::searchButtonRefuses_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("status");
    // An empty text or field clears the status to its bare prefix, while a busy program leaves the
    // earlier status standing.
    QTest::newRow("empty text") << QByteArray() << "ab" << false << "Status : ";
    QTest::newRow("empty field") << QByteArray("ab") << "" << false << "Status : ";
    QTest::newRow("busy") << QByteArray("ab") << "ab" << true << "Status : earlier";
}

void TestHiddenSearch::searchButtonRefuses() {
    QFETCH(QByteArray, text);
    QFETCH(QString, field);
    QFETCH(bool, busy);
    QFETCH(QString, status);
    setTexts(text, 78, field);
    w->Label2->setText("Status : earlier");
    // Neither 0 nor a value a search here would leave: a match in "ab" would store 3 and a miss 0,
    // so a refused press must leave the 1.
    Module1::tochuu = 1;
    // Kept in a local so that what take() returned is still alive during the click and the checks
    // after it.
    const auto task = busy ? Module1::rrn.take() : std::nullopt;

    w->BevelButton12->click();
    QCOMPARE(w->Label2->text(), status);
    QCOMPARE(Module1::tochuu, 1);
    QCOMPARE(bool(Module1::rrn), busy);
    QVERIFY(w->BevelButton12->isEnabled());
}

void TestHiddenSearch::resets() {
    setTexts("ab-ab", 78, "ab");
    w->BevelButton8->click();
    QCOMPARE(redRanges(*w->TextArea1), (Ranges{{0, 2}, {3, 2}}));
    // Set to a value other than 0, so that the checks can show the first reset leaving it alone
    // and the second one clearing it.
    Module1::tochuu = 3;

    // Find all disabled this button along with the rest of the row, so it must be enabled before
    // the click can have an effect.
    w->BevelButton10->setEnabled(true);
    w->BevelButton10->click();  // "Reset": all black, caret at the end
    QCOMPARE(redRanges(*w->TextArea1), Ranges{});
    QCOMPARE(viewOf(*w->TextArea1).selectedBytes().offset, 5);
    QCOMPARE(w->Label2->text(), "Status : Reset Completed TEST");
    QCOMPARE(Module1::tochuu, 3);

    w->BevelButton11->setEnabled(true);
    w->BevelButton11->click();  // "ichi reset"
    QCOMPARE(Module1::tochuu, 0);
    QCOMPARE(w->Label2->text(), "Status : Reset2 Completed TEST");
}

VELORIN_GUI_TEST_MAIN(TestHiddenSearch)
#include "tst_hidden_search.moc"

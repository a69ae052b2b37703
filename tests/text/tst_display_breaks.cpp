// Display breaks: where a very long line is broken for showing, and the
// shown text with its breaks.

#include "text/display_breaks.h"

#include <QTest>

#include <vector>

using namespace text;

using Offsets = std::vector<std::int64_t>;
Q_DECLARE_METATYPE(Offsets)

namespace {

// Small enough to write the cases out.
constexpr BreakRule kRule{.limit = 20, .target = 8, .hard = 12};

}  // namespace

class TestDisplayBreaks : public QObject {
    Q_OBJECT
private slots:
    void placesBreaks_data();
    void placesBreaks();
    void brokenTextMapsBreaksToNoBytes();
};

void TestDisplayBreaks::placesBreaks_data() {
    QTest::addColumn<QByteArray>("shown");
    QTest::addColumn<qint64>("column");
    QTest::addColumn<Offsets>("expected");
    QTest::newRow("short line") << QByteArray("aaa bbb ccc ddd eee") << qint64(0) << Offsets{};
    QTest::newRow("after the first blank from the target on")
        << QByteArray("aaa bbb ccc ddd eee fff ggg") << qint64(0) << Offsets{8, 16};
    QTest::newRow("after a run of blanks") << QByteArray("aaaaa   bbbbbbb   ccccccc") << qint64(0) << Offsets{8, 18};
    QTest::newRow("a short last piece stays on the one before")
        << QByteArray("aaaaaaaa bbbbbbbbbbbbb") << qint64(0) << Offsets{9};
    QTest::newRow("no blank: between characters")
        << QByteArray("0123456789").repeated(3) << qint64(0) << Offsets{12, 24};
    QTest::newRow("not before a combining mark")
        << QByteArray("0123456789").repeated(3).insert(12, "\xCC\x81") << qint64(0) << Offsets{14, 26};
    QTest::newRow("not after a joiner") << QByteArray("01234567890\xE2\x80\x8D") + QByteArray("0123456789").repeated(2)
                                        << qint64(0) << Offsets{15, 27};
    QTest::newRow("each line on its own, LF")
        << QByteArray("aaa bbb ccc ddd eee fff\nggg hhh") << qint64(0) << Offsets{8, 16};
    QTest::newRow("each line on its own, CR")
        << QByteArray("x\raaa bbb ccc ddd eee fff\rggg") << qint64(0) << Offsets{10, 18};
    QTest::newRow("each line on its own, CR LF")
        << QByteArray("aaa bbb ccc ddd eee fff\r\naaa bbb ccc ddd eee fff") << qint64(0) << Offsets{8, 16, 33, 41};
    QTest::newRow("the display line shown before counts") << QByteArray("aaaa bbbb cccc") << qint64(8) << Offsets{5};
    QTest::newRow("empty") << QByteArray() << qint64(0) << Offsets{};
}

void TestDisplayBreaks::placesBreaks() {
    QFETCH(QByteArray, shown);
    QFETCH(qint64, column);
    QFETCH(Offsets, expected);
    QCOMPARE(placeBreaks(shown, kRule, column), expected);
}

// The shown text gets a line feed for each break, standing for no byte: the
// bytes on either side of a break keep their offsets.
void TestDisplayBreaks::brokenTextMapsBreaksToNoBytes() {
    DisplayText shown{"caf\xC3\xA9 au lait", {}};
    shown.map.append(1, 1, 3);
    shown.map.append(2, 1);
    shown.map.append(1, 1, 8);  // as Latin-1 shows "caf\xE9 au lait"
    const BrokenText broken = withBreaks(shown, {6, 9});
    QCOMPARE(broken.utf8, QByteArray("caf\xC3\xA9 \nau \nlait"));
    QCOMPARE(broken.breaks, (Offsets{6, 10}));
    QCOMPARE(broken.map.sourceAt(6), 5);
    QCOMPARE(broken.map.sourceAt(7), 5);
    QCOMPARE(broken.map.sourceAt(11), 8);
    QCOMPARE(broken.map.shownAt(8), 10);  // the first boundary at the offset: before the break
    QCOMPARE(broken.map.sourceLength(), 12);
    QCOMPARE(withoutBreaks(broken.utf8, 0, DisplayBreaks(broken.breaks)), shown.utf8);
    QCOMPARE(withoutBreaks(QByteArrayView(broken.utf8).sliced(6, 5), 6, DisplayBreaks(broken.breaks)),
             QByteArray("au "));
}

QTEST_MAIN(TestDisplayBreaks)
#include "tst_display_breaks.moc"

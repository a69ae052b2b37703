// Display breaks: where a very long line is broken for showing, and the
// bytes, map and breaks of a shown text following its edits.

#include "platform/core/sanitized.h"
#include "text/display_breaks.h"
#include "text/mapped_text.h"

#include <QFile>
#include <QTest>

#include <vector>

#include <sys/resource.h>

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
    void editsCarryBreaksAndBytes_data();
    void editsCarryBreaksAndBytes();
    void growsWithoutCopyingPageByPage();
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

// Removing shown text gives what it stood for, breaks included; putting that
// back gives the text as it was.
void TestDisplayBreaks::editsCarryBreaksAndBytes_data() {
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QByteArray>("source");  // the bytes removed
    QTest::addColumn<Offsets>("breaks");     // the breaks removed
    // Shown "aaa \nbbb \nccc" for the bytes "aaa bbb ccc".
    QTest::newRow("a break alone") << qint64(4) << qint64(1) << QByteArray() << Offsets{0};
    QTest::newRow("across a break") << qint64(2) << qint64(5) << QByteArray("a bb") << Offsets{2};
    QTest::newRow("across both") << qint64(0) << qint64(13) << QByteArray("aaa bbb ccc") << Offsets{4, 9};
    QTest::newRow("between them") << qint64(5) << qint64(3) << QByteArray("bbb") << Offsets{};
}

void TestDisplayBreaks::editsCarryBreaksAndBytes() {
    QFETCH(qint64, from);
    QFETCH(qint64, length);
    QFETCH(QByteArray, source);
    QFETCH(Offsets, breaks);
    const QByteArray bytes("aaa bbb ccc");
    BrokenText broken = withBreaks({bytes, DisplayMap::identity(bytes.size())}, {4, 8});
    const MappedText original(bytes, broken.map, DisplayBreaks(broken.breaks));
    MappedText text = original;
    const MappedPiece removed = text.remove(from, length);
    QCOMPARE(removed.source, source);
    QCOMPARE(removed.breaks, breaks);
    QCOMPARE(removed.map.shownLength(), length);
    QCOMPARE(text.source(),
             bytes.left(text.map().sourceAt(from)) + bytes.mid(text.map().sourceAt(from) + source.size()));
    QCOMPARE(text.insert(from, removed), original.map().sourceAt(from));
    QCOMPARE(text.source(), original.source());
    QCOMPARE(text.map(), original.map());
    QCOMPARE(text.breaks(), original.breaks());
    // A break inserted where there was none stands for no byte.
    QCOMPARE(text.insert(2, displayBreak()), 2);
    QCOMPARE(text.source(), bytes);
    QCOMPARE(text.breaks().offsets(), (Offsets{2, 5, 10}));
}

// An insertion that outgrows the bytes' room must not copy the text into
// fresh pages 4 KiB at a time on the one thread: that froze the window for
// 0.3 s at one key of many in 100 MiB. Counted in the page faults of this
// thread, which such a copy of 64 MiB takes 16,384 of; the new room is
// advised as huge pages, which only a kernel that gives them on request
// tells apart from its other pages.
void TestDisplayBreaks::growsWithoutCopyingPageByPage() {
    if (VELORIN_SANITIZED)
        QSKIP("the sanitizer's shadow memory takes faults of its own");
    QFile thp(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (!thp.open(QIODevice::ReadOnly) || !thp.readAll().contains("[madvise]"))
        QSKIP("huge pages are not given on request here");
    constexpr qsizetype kSize = 64 * 1024 * 1024;
    MappedText text(QByteArray(kSize, 'a'), DisplayMap::identity(kSize));
    MappedPiece letter;
    letter.source = "b";
    letter.map.append(1, 1);
    const auto faults = [] {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_minflt;
    };
    const long before = faults();
    QCOMPARE(text.insert(1, letter), 1);
    const long taken = faults() - before;
    QVERIFY2(taken < 1000, qPrintable(QStringLiteral("%1 page faults").arg(taken)));
    QCOMPARE(text.source().size(), kSize + 1);
    QCOMPARE(text.source().left(3), QByteArray("aba"));
    QCOMPARE(text.source().count('a'), kSize);
}

QTEST_MAIN(TestDisplayBreaks)
#include "tst_display_breaks.moc"

// The bytes, map and display breaks of a shown text following its edits.

#include "editor/core/mapped_text.h"
#include "platform/core/sanitized.h"
#include "text/display_breaks.h"

#include <QFile>
#include <QTest>

#include <vector>

#include <sys/resource.h>

using namespace text;
using editor::displayBreak;
using editor::MappedPiece;
using editor::MappedText;

using Offsets = std::vector<std::int64_t>;
Q_DECLARE_METATYPE(Offsets)

class TestMappedText : public QObject {
    Q_OBJECT
private slots:
    void editsCarryBreaksAndBytes_data();
    void editsCarryBreaksAndBytes();
    void growsWithoutCopyingPageByPage();
};

// Removing shown text gives what it stood for, breaks included, as reading
// it does beforehand; putting that back gives the text as it was, and so
// does a piece made of its parts.
void TestMappedText::editsCarryBreaksAndBytes_data() {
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

void TestMappedText::editsCarryBreaksAndBytes() {
    QFETCH(qint64, from);
    QFETCH(qint64, length);
    QFETCH(QByteArray, source);
    QFETCH(Offsets, breaks);
    const QByteArray bytes("aaa bbb ccc");
    BrokenText broken = withBreaks({bytes, DisplayMap::identity(bytes.size())}, {4, 8});
    const MappedText original(bytes, broken.map, DisplayBreaks(broken.breaks));
    MappedText text = original;
    const MappedPiece read = text.pieceOf(from, length);
    const MappedPiece removed = text.remove(from, length);
    QCOMPARE(read.source, removed.source);
    QCOMPARE(read.map, removed.map);
    QCOMPARE(read.breaks, removed.breaks);
    QCOMPARE(removed.source, source);
    QCOMPARE(removed.breaks, breaks);
    QCOMPARE(removed.map.shownLength(), length);
    QCOMPARE(text.source(),
             bytes.left(text.map().sourceAt(from)) + bytes.mid(text.map().sourceAt(from) + source.size()));
    QCOMPARE(text.insert(from, removed), original.map().sourceAt(from));
    QCOMPARE(text.source(), original.source());
    QCOMPARE(text.map(), original.map());
    QCOMPARE(text.breaks(), original.breaks());
    MappedPiece joined = original.pieceOf(from, length / 2);
    appendPiece(joined, original.pieceOf(from + length / 2, length - length / 2));
    MappedText rejoined = original;
    rejoined.remove(from, length);
    rejoined.insert(from, joined);
    QCOMPARE(rejoined.source(), original.source());
    QCOMPARE(rejoined.map(), original.map());
    QCOMPARE(rejoined.breaks(), original.breaks());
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
void TestMappedText::growsWithoutCopyingPageByPage() {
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

QTEST_MAIN(TestMappedText)
#include "tst_mapped_text.moc"

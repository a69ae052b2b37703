// The hidden test row's find all and find next over bytes.

#include "text/find.h"

#include <QTest>

using namespace text;

using Occurrences = QList<QPair<qint64, qint64>>;

// Checks searches whose offsets and lengths count bytes. One table expects the complete list of
// hits; the other replays successive find-next calls, handing each returned position to the next
// call, so the steps in a row depend on their order. A last test covers the bytes dropped from a
// search string.
class TestFind : public QObject {
    Q_OBJECT
private slots:
    void findAll_data();
    void findAll();
    void findNextSteps_data();
    void findNextSteps();
    void searchTextDropsLineBreaksAndEtx();
};

void TestFind::findAll_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("needle");
    QTest::addColumn<Occurrences>("expected");
    QTest::newRow("two") << QByteArray("abcabc") << QByteArray("abc") << Occurrences{{0, 3}, {3, 3}};
    QTest::newRow("no overlap") << QByteArray("aaaa") << QByteArray("aa") << Occurrences{{0, 2}, {2, 2}};
    QTest::newRow("odd run") << QByteArray("aaa") << QByteArray("aa") << Occurrences{{0, 2}};
    QTest::newRow("case matters") << QByteArray("ABC abc") << QByteArray("abc") << Occurrences{{4, 3}};
    QTest::newRow("UTF-8 offsets in bytes") << QByteArray("\xC3\xA9-ab") << QByteArray("ab") << Occurrences{{3, 2}};
    QTest::newRow("empty text") << QByteArray() << QByteArray("a") << Occurrences{};
    QTest::newRow("empty search finds nothing") << QByteArray("abc") << QByteArray() << Occurrences{};
}

void TestFind::findAll() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, needle);
    QFETCH(Occurrences, expected);
    Occurrences found;
    // Unqualified, findAll would name this slot, not the function under test.
    for (const Occurrence& o : text::findAll(text, needle))
        found.append({o.offset, o.length});
    QCOMPARE(found, expected);
}

void TestFind::findNextSteps_data() {
    // Each step: hit, selection start, selection length, stored position.
    using Steps = QList<QList<qint64>>;
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("needle");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<Steps>("steps");
    // The stored position is one past the hit's end: the hit at 2, 2 long, stores 5, and the next
    // search starts at byte 4. After the hit at 6 stores 9, the miss puts an empty selection at
    // the text's end, 8, and stores 0, so the fourth step starts over.
    QTest::newRow("cycle") << QByteArray("xxabyyab") << QByteArray("ab") << 0LL
                           << Steps{{1, 2, 2, 5}, {1, 6, 2, 9}, {0, 8, 0, 0}, {1, 2, 2, 5}};
    QTest::newRow("no overlap") << QByteArray("aaaa") << QByteArray("aa") << 0LL
                                << Steps{{1, 0, 2, 3}, {1, 2, 2, 5}, {0, 4, 0, 0}};
    QTest::newRow("UTF-8") << QByteArray("\xC3\xA9-ab") << QByteArray("ab") << 0LL << Steps{{1, 3, 2, 6}};
    // 40 lies past both bytes: a miss that resets the position to 0, then a hit at 0.
    QTest::newRow("stored beyond a shorter text")
        << QByteArray("ab") << QByteArray("ab") << 40LL << Steps{{0, 2, 0, 0}, {1, 0, 2, 3}};
    // Unlike a miss with a needle, this leaves the selection at 0, not at the text's end.
    QTest::newRow("empty search finds nothing")
        << QByteArray("ab") << QByteArray() << 0LL << Steps{{0, 0, 0, 0}, {0, 0, 0, 0}};
}

void TestFind::findNextSteps() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, needle);
    QFETCH(qint64, start);
    QFETCH(QList<QList<qint64>>, steps);
    for (const QList<qint64>& step : steps) {
        const FindNext next = findNext(text, needle, start);
        QCOMPARE((QList<qint64>{next.hit, next.selStart, next.selLength, next.tochuu}), step);
        start = next.tochuu;
    }
}

void TestFind::searchTextDropsLineBreaksAndEtx() {
    QCOMPARE(searchText("ab\r\nc"), QByteArray("abc"));
    // The literal is split because b is a hex digit and would be read as part of the \x03 escape.
    QCOMPARE(searchText("a\x03"
                        "b \t"),
             QByteArray("ab \t"));
    QCOMPARE(searchText("\r\x03\n"), QByteArray());
}

QTEST_GUILESS_MAIN(TestFind)
#include "tst_find.moc"

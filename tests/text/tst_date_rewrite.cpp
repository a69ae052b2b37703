// The date rewrite: which values it rewrites, the count, Stop, and the
// worker's hand-back to the user-interface thread.

#include "text/date_rewrite.h"
#include "text/thread1.h"
#include "worker_ends.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

using namespace text;

namespace {

// The text with every ten-digit value of a rewritten attribute masked, and
// each such value checked to lie in the range.
QByteArray masked(const QByteArray& text, const char* attribute) {
    QString s = QString::fromLatin1(text);
    const QRegularExpression value(QStringLiteral("(%1=\")(\\d{10})\"").arg(QLatin1String(attribute)),
                                   QRegularExpression::CaseInsensitiveOption);
    for (auto it = value.globalMatch(s); it.hasNext();) {
        const qint64 n = it.next().captured(2).toLongLong();
        if (n < kNewDateLowest || n > kNewDateHighest)
            return "out of range";
    }
    s.replace(value, QStringLiteral("\\1##########\""));
    return s.toLatin1();
}

}  // namespace

class TestDateRewrite : public QObject {
    Q_OBJECT
private slots:
    void rewrites_data();
    void rewrites();
    void stopEndsTheScan();
    void partsJoinAsTheWholeRewrite_data();
    void partsJoinAsTheWholeRewrite();
    void refusedPartEndsTheScan();
    void drawsSpreadOverTheRange();
    void workerHandsBackOnTheUserInterfaceThread();
    void stopDropsTheResult_data();
    void stopDropsTheResult();
    void destroyingTheWorkerJoinsIt_data();
    void destroyingTheWorkerJoinsIt();
    void lentTextIsNeverWritten();
    void workerHandsOnParts_data();
    void workerHandsOnParts();
    void stopLetsGoOfALentText_data();
    void stopLetsGoOfALentText();
};

void TestDateRewrite::rewrites_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");  // with new values masked
    QTest::addColumn<qint64>("count");

    const int add = int(DateField::AddDate), last = int(DateField::LastModified);
    QTest::newRow("well-formed") << add << QByteArray("<A ADD_DATE=\"1234567890\" LAST_MODIFIED=\"1234567890\">")
                                 << QByteArray("<A ADD_DATE=\"##########\" LAST_MODIFIED=\"1234567890\">") << 1LL;
    QTest::newRow("last modified") << last << QByteArray("<A ADD_DATE=\"1234567890\" LAST_MODIFIED=\"1234567890\">")
                                   << QByteArray("<A ADD_DATE=\"1234567890\" LAST_MODIFIED=\"##########\">") << 1LL;
    QTest::newRow("mixed-case names") << add << QByteArray("add_date=\"1\" Add_Date=\"22\" aDD_dATE=\"333\"")
                                      << QByteArray(
                                             "add_date=\"##########\" Add_Date=\"##########\" aDD_dATE=\"##########\"")
                                      << 3LL;
    QTest::newRow("any number of digits")
        << add << QByteArray("ADD_DATE=\"12345678901234\"") << QByteArray("ADD_DATE=\"##########\"") << 1LL;
    QTest::newRow("malformed values skipped")
        << add << QByteArray("ADD_DATE=1234567890 ADD_DATE='1234567890' ADD_DATE=\"\" ADD_DATE=\"12a\" ADD_DATE= \"1\"")
        << QByteArray("ADD_DATE=1234567890 ADD_DATE='1234567890' ADD_DATE=\"\" ADD_DATE=\"12a\" ADD_DATE= \"1\"")
        << 0LL;
    QTest::newRow("value cut by the end")
        << add << QByteArray("x ADD_DATE=\"123") << QByteArray("x ADD_DATE=\"123") << 0LL;
    QTest::newRow("name at the end") << add << QByteArray("x ADD_DATE=") << QByteArray("x ADD_DATE=") << 0LL;
    QTest::newRow("value at the end") << last << QByteArray("LAST_MODIFIED=\"1\"")
                                      << QByteArray("LAST_MODIFIED=\"##########\"") << 1LL;
    QTest::newRow("skipped value hides no name")
        << add << QByteArray("ADD_DATE=ADD_DATE=\"5\"") << QByteArray("ADD_DATE=ADD_DATE=\"##########\"") << 1LL;
    // Rewritten in place up to the first shorter value, then rebuilt in a
    // room that a text of over 2 MiB outgrows on the way.
    QTest::newRow("values growing past the room")
        << add << QByteArray("ADD_DATE=\"1234567890\" ") + QByteArray("ADD_DATE=\"1\" ").repeated(200000)
        << QByteArray("ADD_DATE=\"##########\" ").repeated(200001) << 200001LL;
    QTest::newRow("zero matches") << add << QByteArray("<DT>no dates here</DT>") << QByteArray("<DT>no dates here</DT>")
                                  << 0LL;
    QTest::newRow("empty") << last << QByteArray() << QByteArray() << 0LL;
}

void TestDateRewrite::rewrites() {
    QFETCH(int, field);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QFETCH(qint64, count);
    std::mt19937_64 generator(1);
    const auto result = rewriteDates(text, DateField(field), {}, generator);
    QVERIFY(result);
    QCOMPARE(result->count, count);
    QCOMPARE(masked(result->text, field == int(DateField::AddDate) ? "ADD_DATE" : "LAST_MODIFIED"), expected);
    if (count == 0)
        QCOMPARE(result->text.constData(), text.constData());  // handed back unchanged, not copied
}

void TestDateRewrite::stopEndsTheScan() {
    std::stop_source source;
    source.request_stop();
    std::mt19937_64 generator(1);
    QVERIFY(!rewriteDates("ADD_DATE=\"1\"", DateField::AddDate, source.get_token(), generator));
    // Without a value to visit there is no check, and the text comes back.
    QVERIFY(rewriteDates("none", DateField::AddDate, source.get_token(), generator));
}

void TestDateRewrite::partsJoinAsTheWholeRewrite_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("partSize");
    const QByteArray bookmarks = QByteArray("<DT><A HREF=\"x\" ADD_DATE=\"1234567890\">t</A>\n").repeated(40);
    const QByteArray shortValues = QByteArray("<A ADD_DATE=\"7\">\r\n").repeated(40);
    for (const int size : {1, 7, 64, 1 << 20}) {
        QTest::addRow("bookmarks, parts of %d", size) << bookmarks << size;
        QTest::addRow("values growing, parts of %d", size) << shortValues << size;
        QTest::addRow("no line feed, parts of %d", size) << QByteArray("ADD_DATE=\"1\"\r").repeated(20) << size;
        QTest::addRow("line longer than parts, %d", size)
            << "a\n" + QByteArray("ADD_DATE=\"2\" ").repeated(30) + "\nb ADD_DATE=\"3\"" << size;
    }
    QTest::newRow("empty") << QByteArray() << 4;
}

// The parts, joined, are the whole text's rewrite with the same draws; each
// ends after a line feed unless it is the last, and is no longer than asked
// unless it is one longer line. Counted in such parts, the count is the
// rewrite's.
void TestDateRewrite::partsJoinAsTheWholeRewrite() {
    QFETCH(QByteArray, text);
    QFETCH(int, partSize);
    std::mt19937_64 wholeDraws(7), partDraws(7);
    const auto whole = rewriteDates(text, DateField::AddDate, {}, wholeDraws);
    QVERIFY(whole);
    QByteArrayList parts;
    const auto count = rewriteDatesInParts(
        text, DateField::AddDate, {}, partDraws,
        [&](QByteArrayView part) {
            parts.append(part.toByteArray());
            return true;
        },
        partSize);
    QVERIFY(count);
    QCOMPARE(*count, whole->count);
    QCOMPARE(parts.join(), whole->text);
    QCOMPARE(countDates(text, DateField::AddDate, {}, partSize), whole->count);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QVERIFY(!parts[i].isEmpty());
        if (i + 1 < parts.size())
            QVERIFY(parts[i].endsWith('\n'));
        // (Sizes are the text's own where no value changed its length.)
        const qsizetype firstLf = parts[i].indexOf('\n');
        if (parts[i].size() > partSize && whole->text.size() == text.size())
            QVERIFY(firstLf < 0 || firstLf == parts[i].size() - 1);
    }
}

void TestDateRewrite::refusedPartEndsTheScan() {
    const QByteArray text = QByteArray("ADD_DATE=\"1\"\n").repeated(10);
    std::mt19937_64 generator(1);
    int taken = 0;
    const auto count = rewriteDatesInParts(
        text, DateField::AddDate, {}, generator, [&](QByteArrayView) { return ++taken < 2; }, 20);
    QVERIFY(!count);
    QCOMPARE(taken, 2);
    std::stop_source source;
    source.request_stop();
    QVERIFY(!rewriteDatesInParts(text, DateField::AddDate, source.get_token(), generator,
                                 [&](QByteArrayView) { return ++taken > 0; }));
    QCOMPARE(taken, 2);
}

void TestDateRewrite::drawsSpreadOverTheRange() {
    QByteArray text;
    for (int i = 0; i < 2000; ++i)
        text += "ADD_DATE=\"0\" ";
    const auto result = rewriteDates(text, DateField::AddDate, {}, dateGenerator());
    QVERIFY(result);
    QCOMPARE(result->count, 2000);
    const QByteArrayList values = result->text.split('"');
    qint64 low = kNewDateHighest, high = kNewDateLowest;
    QSet<QByteArray> distinct;
    for (int i = 1; i < values.size(); i += 2) {
        const qint64 v = values[i].toLongLong();
        QVERIFY(v >= kNewDateLowest && v <= kNewDateHighest);
        low = std::min(low, v);
        high = std::max(high, v);
        distinct.insert(values[i]);
    }
    const qint64 span = kNewDateHighest - kNewDateLowest;
    QVERIFY(low < kNewDateLowest + span / 100 && high > kNewDateHighest - span / 100);
    QVERIFY(distinct.size() > 1990);
}

void TestDateRewrite::workerHandsBackOnTheUserInterfaceThread() {
    std::optional<Thread1::Result> received;
    Qt::HANDLE receivedOn = nullptr;
    Thread1 worker("A LAST_MODIFIED=\"1\" B last_modified=\"2\"", DateField::LastModified, [&](Thread1::Result r) {
        received = std::move(r);
        receivedOn = QThread::currentThreadId();
    });
    QTRY_VERIFY(received.has_value());
    QCOMPARE(receivedOn, QThread::currentThreadId());
    QCOMPARE(received->count, 2);
    QVERIFY(received->error.isEmpty());
    QCOMPARE(masked(received->text, "LAST_MODIFIED"),
             QByteArray("A LAST_MODIFIED=\"##########\" B last_modified=\"##########\""));
}

void TestDateRewrite::stopDropsTheResult_data() {
    QTest::addColumn<bool>("onItsWay");  // the scan has ended, its result posted, before Stop
    QTest::newRow("while scanning") << false;
    QTest::newRow("result on its way") << true;
}

void TestDateRewrite::stopDropsTheResult() {
    QFETCH(bool, onItsWay);
    QByteArray big;
    for (int i = 0; i < 200000; ++i)
        big += "<DT><A ADD_DATE=\"1234567890\">t</A>\n";
    const WorkerEnds ends;
    bool received = false;
    Thread1 worker(big, DateField::AddDate, [&](Thread1::Result) { received = true; });
    if (onItsWay)
        QVERIFY(ends.pass());  // the event loop has not run: the result waits in the queue
    worker.stop();
    // Whether the scan was still running or its result already on its way,
    // nothing arrives: once the worker has ended, all it sent is delivered.
    QTRY_VERIFY(ends.ended());
    QCoreApplication::sendPostedEvents();
    QVERIFY(!received);
}

void TestDateRewrite::destroyingTheWorkerJoinsIt_data() { stopDropsTheResult_data(); }

void TestDateRewrite::destroyingTheWorkerJoinsIt() {
    // A close during a run: the worker goes away with the window's state, and
    // its queued result never reaches anyone afterwards.
    QFETCH(bool, onItsWay);
    const WorkerEnds ends;
    bool received = false;
    {
        QByteArray big;
        for (int i = 0; i < 100000; ++i)
            big += "ADD_DATE=\"1\" ";
        Thread1 worker(big, DateField::AddDate, [&](Thread1::Result) { received = true; });
        if (onItsWay)
            QVERIFY(ends.pass());
    }
    QVERIFY(ends.ended());  // joined as it went
    QCoreApplication::sendPostedEvents();
    QVERIFY(!received);
}

void TestDateRewrite::lentTextIsNeverWritten() {
    const QByteArray kept = "<A ADD_DATE=\"1234567890\" LAST_MODIFIED=\"1\">";
    const QByteArray lender(kept.constData(), kept.size());
    std::optional<Thread1::Result> received;
    Thread1 worker(QByteArray::fromRawData(lender.constData(), lender.size()), DateField::AddDate,
                   [&](Thread1::Result r) { received = std::move(r); });
    QTRY_VERIFY(received.has_value());
    QCOMPARE(lender, kept);
    QCOMPARE(received->count, 1);
    QCOMPARE(masked(received->text, "ADD_DATE"), QByteArray("<A ADD_DATE=\"##########\" LAST_MODIFIED=\"1\">"));
}

void TestDateRewrite::workerHandsOnParts_data() {
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<int>("refuseFrom");  // the first part refused, or -1
    QTest::addColumn<bool>("inParts");
    QTest::newRow("taken") << "UTF8" << -1 << true;
    QTest::newRow("first part refused") << "UTF8" << 0 << false;
    QTest::newRow("a later part refused") << "UTF8" << 1 << false;
    QTest::newRow("read as characters") << "UTF16LE" << -1 << false;
}

// With a part taker the worker hands back the count first, then the
// rewritten text on in parts and back only the count again; refused, it
// rewrites the whole text as without one.
void TestDateRewrite::workerHandsOnParts() {
    QFETCH(QString, encoding);
    QFETCH(int, refuseFrom);
    QFETCH(bool, inParts);
    const EncodingRow* row = nullptr;
    for (int r = 1; r <= kEncodingRows && !row; ++r) {
        if (encoding == QLatin1String(encodingRow(r).name))
            row = &encodingRow(r);
    }
    QVERIFY(row);
    QByteArray text = QByteArray("<A ADD_DATE=\"1\">t</A>\n").repeated(150000);  // about 3 MiB: parts of 1 MiB
    if (!isAsciiTransparent(*row))
        text = Encoder(*row, {}).encode(QString::fromLatin1(text));
    QByteArray joined;
    int parts = 0;
    std::vector<Thread1::Result> received;
    Thread1 worker(
        text, DateField::AddDate, [&](Thread1::Result r) { received.push_back(std::move(r)); }, *row,
        [&](QByteArrayView part) {
            if (refuseFrom >= 0 && parts >= refuseFrom)
                return false;
            ++parts;
            joined += part;
            return true;
        });
    // Read as characters, the text takes seconds under the sanitizers.
    QTRY_VERIFY_WITH_TIMEOUT(!received.empty() && received.back().complete, 60'000);
    // Read in place, the count comes first, ahead of the parts.
    QCOMPARE(received.size(), isAsciiTransparent(*row) ? 2U : 1U);
    if (received.size() == 2) {
        QCOMPARE(received.front().count, 150000);
        QVERIFY(!received.front().complete);
    }
    const Thread1::Result& result = received.back();
    QVERIFY(result.error.isEmpty());
    QCOMPARE(result.inParts, inParts);
    QCOMPARE(result.count, 150000);
    const QByteArray expected = QByteArray("<A ADD_DATE=\"##########\">t</A>\n").repeated(150000);
    if (inParts) {
        QVERIFY(result.text.isEmpty());
        QCOMPARE(masked(joined, "ADD_DATE"), expected);
    } else if (isAsciiTransparent(*row)) {
        QCOMPARE(masked(result.text, "ADD_DATE"), expected);
    } else {
        QCOMPARE(parts, 0);
        QCOMPARE(result.text.size(), expected.size() * 2);
    }
}

void TestDateRewrite::stopLetsGoOfALentText_data() {
    QTest::addColumn<int>("stopAfterMs");
    QTest::addColumn<bool>("inParts");
    for (const bool inParts : {false, true}) {
        for (int ms : {0, 1, 3, 10, 30})
            QTest::addRow("%d ms%s", ms, inParts ? ", in parts" : "") << ms << inParts;
    }
}

void TestDateRewrite::stopLetsGoOfALentText() {
    // Whenever Stop comes, the lender may change or free its bytes the
    // moment stop() returns (the sanitizer suite sees a read after that).
    QFETCH(int, stopAfterMs);
    QFETCH(bool, inParts);
    const qsizetype size = qsizetype(48) << 20;
    auto lender = std::make_unique<char[]>(size);
    std::memset(lender.get(), 'x', size);
    for (qsizetype at = 100; at < size; at += 100)
        lender[at] = '\n';
    const WorkerEnds ends;
    bool received = false;
    Thread1 worker(
        QByteArray::fromRawData(lender.get(), size), DateField::AddDate, [&](Thread1::Result) { received = true; },
        encodingRow(kSystemDefaultRow), inParts ? DatePartTaker([](QByteArrayView) { return true; }) : nullptr);
    QThread::msleep(stopAfterMs);  // the moment Stop is pressed, not a wait for something to come
    worker.stop();
    lender.reset();
    // The worker runs to its end after the bytes are gone, and nothing it
    // sent arrives.
    QTRY_VERIFY(ends.ended());
    QCoreApplication::sendPostedEvents();
    QVERIFY(!received);
}

QTEST_GUILESS_MAIN(TestDateRewrite)
#include "tst_date_rewrite.moc"

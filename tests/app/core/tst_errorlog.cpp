/*
 * Checks how log_errw adds an entry to the System log and empties the log once it outgrows its
 * limit. Module1 has two stores for it: the page given to setSystemLogPage while newc is false,
 * and Log_hozE while newc is true. The data rows run the same cases against both, with a fake page
 * standing for the open window. Since all of this is global state, each test sets the flag, the
 * stored text and the page itself before it logs.
 */
#include "app/core/errorlog.h"
#include "app/core/module1.h"
#include "platform/msgbox_capture.h"

#include <QTest>

namespace {
// A System page as the open log window holds it.
class FakePage : public Module1::SystemLogPage {
public:
    QByteArray text() const override { return m_text; }
    void append(const QByteArray& entry) override { m_text += entry; }
    void clear() override { m_text.clear(); }
    QByteArray m_text;
};
}  // namespace

class TestErrorLog : public QObject {
    Q_OBJECT
private slots:
    void append_data();
    void append();
    void openFlagWithoutPage();
};

void TestErrorLog::append_data() {
    QTest::addColumn<bool>("windowOpen");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArrayList>("messages");
    QTest::addColumn<QByteArray>("after");

    for (const bool open : {false, true}) {
        const char* where = open ? "page" : "stored text";
        QTest::addRow("%s: entry ends with CR", where)
            << open << qint64(20000) << QByteArray() << QByteArrayList{"abc"} << QByteArray("abc\r");
        QTest::addRow("%s: entries in call order", where)
            << open << qint64(20000) << QByteArray("old\r") << QByteArrayList{"x", "y"} << QByteArray("old\rx\ry\r");
        // Each message takes 4 bytes with its CR, so the two make 8 and just fit. The next row has
        // the same text under a limit of 7 and loses all of it, not only the oldest entry.
        QTest::addRow("%s: exactly the limit stays", where)
            << open << qint64(8) << QByteArray() << QByteArrayList{"abc", "def"} << QByteArray("abc\rdef\r");
        QTest::addRow("%s: one byte past the limit empties all", where)
            << open << qint64(7) << QByteArray() << QByteArrayList{"abc", "def"} << QByteArray();
        QTest::addRow("%s: one long message leaves it empty", where)
            << open << qint64(5) << QByteArray() << QByteArrayList{"longer than five"} << QByteArray();
        QTest::addRow("%s: logging goes on after emptying", where)
            << open << qint64(7) << QByteArray() << QByteArrayList{"abc", "def", "gh"} << QByteArray("gh\r");
        QTest::addRow("%s: limit 0 empties at once", where)
            << open << qint64(0) << QByteArray() << QByteArrayList{"a"} << QByteArray();
        // Two characters of two bytes each and the CR make 5 bytes, which is exactly the limit.
        QTest::addRow("%s: sizes count bytes", where)
            << open << qint64(5) << QByteArray() << QByteArrayList{"\xc3\xa9\xc3\xa9"}
            << QByteArray("\xc3\xa9\xc3\xa9\r");
    }
}

void TestErrorLog::append() {
    QFETCH(bool, windowOpen);
    QFETCH(qint64, limit);
    QFETCH(QByteArray, before);
    QFETCH(QByteArrayList, messages);
    QFETCH(QByteArray, after);

    Module1::zlsz = limit;
    Module1::log_kaig = "\r";
    Module1::newc = !windowOpen;
    FakePage page;
    // The store not in use holds this marker, so an entry that goes to the wrong store, or to
    // both, fails the last comparison.
    const QByteArray untouched = "kept while the other store is in use";
    (windowOpen ? page.m_text : Module1::Log_hozE) = before;
    (windowOpen ? Module1::Log_hozE : page.m_text) = untouched;
    Module1::setSystemLogPage(windowOpen ? &page : nullptr);

    MsgBoxCapture boxes;
    for (const QByteArray& message : messages)
        Module1::log_errw(message);

    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(windowOpen ? page.m_text : Module1::Log_hozE, after);
    QCOMPARE(windowOpen ? Module1::Log_hozE : page.m_text, untouched);
    Module1::setSystemLogPage(nullptr);
}

void TestErrorLog::openFlagWithoutPage() {
    // The flag says a page is open but none is registered: the entry must not slip into Log_hozE
    // instead, and a box reports the error.
    Module1::newc = false;
    Module1::Log_hozE = "stored";
    Module1::setSystemLogPage(nullptr);
    MsgBoxCapture boxes;
    Module1::log_errw("lost?");
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("Err. logerr (modl1).")});
    QCOMPARE(Module1::Log_hozE, QByteArray("stored"));
}

QTEST_APPLESS_MAIN(TestErrorLog)
#include "tst_errorlog.moc"

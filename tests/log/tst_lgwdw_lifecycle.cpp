// Opening and closing the log window: the stored texts move into the pages
// and back, the stored bounds, the shown page, entries logged while the
// window is open, and failures of single steps, which lose no entry.

#include "app/app.h"
#include "app/core/errorlog.h"
#include "gui_test_main.h"
#include "log_window_fixture.h"
#include "platform/controls/listbox.h"
#include "platform/msgbox_capture.h"

#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>

#include <stdexcept>

using namespace log_fixture;

class TestLgwdwLifecycle : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void openTakesStoredTexts_data();
    void openTakesStoredTexts();
    void closeHandsTextsBack();
    void closeKeepsWhatAStoreHolds();
    void shownPageOutlivesTheWindow();
    void secondOpeningOpensNothing();
    void entryLoggedWhileOpen_data();
    void entryLoggedWhileOpen();
    void stepFails_data();
    void stepFails();

private:
    App m_app;
    std::unique_ptr<MsgBoxCapture> m_boxes;
};

void TestLgwdwLifecycle::init() {
    startState();
    setCheckedSizes({});
    m_boxes = std::make_unique<MsgBoxCapture>();
}

void TestLgwdwLifecycle::cleanup() {
    closeLog();
    QTRY_VERIFY(!lgwdw::existing());
    m_boxes.reset();
}

void TestLgwdwLifecycle::openTakesStoredTexts_data() {
    QTest::addColumn<int>("shown");
    QTest::addColumn<QByteArray>("network");
    QTest::addColumn<QByteArray>("system");
    const QByteArray entries(
        "Err.  (opendoc/w1textdrop) Unknown file types.(dossier caf\xC3\xA9)\r"
        "Err.  (Encode TEXT)  Another Task is running now.\r");
    QTest::newRow("Network page shown") << 0 << QByteArray("net\r") << entries;
    QTest::newRow("System page shown") << 1 << QByteArray() << entries;
    QTest::newRow("both empty") << 1 << QByteArray() << QByteArray();
    QTest::newRow("CR LF terminators") << 1 << QByteArray() << QByteArray("one\r\n\xE6\x97\xA5\xE6\x9C\xAC\r\n");
}

// The stored texts become the pages' texts, each caret at its end; the
// stores are emptied, the window counts as open, and the page named by
// fcs_lg is shown with its row chosen.
void TestLgwdwLifecycle::openTakesStoredTexts() {
    QFETCH(int, shown);
    QFETCH(QByteArray, network);
    QFETCH(QByteArray, system);
    Module1::fcs_lg = shown;
    Module1::Log_hozN = network;
    Module1::Log_hozE = system;

    lgwdw* w = openLog();
    QVERIFY(w);
    QCOMPARE(w->page(0).text(), network);
    QCOMPARE(w->page(1).text(), system);
    QCOMPARE(w->EditField1(0)->bytes(), network);
    QCOMPARE(w->EditField1(1)->bytes(), system);
    QCOMPARE(caretOf(w->EditField1(0)), network.size());
    QCOMPARE(caretOf(w->EditField1(1)), system.size());
    QVERIFY(Module1::Log_hozN.isEmpty());
    QVERIFY(Module1::Log_hozE.isEmpty());
    QVERIFY(!Module1::newc);
    QCOMPARE(w->ListBox1->listIndex(), shown);
    QCOMPARE(w->EditField1(shown)->isVisible(), true);
    QCOMPARE(w->EditField1(1 - shown)->isVisible(), false);
    QCOMPARE(w->TextField2->text(), shown == 1 ? QStringLiteral(" System") : QStringLiteral(" Network-Connect"));
    QVERIFY(m_boxes->texts.isEmpty());
}

// Closing hands both texts back unchanged and stores the window's bounds;
// the next opening shows the same texts at the same place.
void TestLgwdwLifecycle::closeHandsTextsBack() {
    Module1::Log_hozE = "first\r";
    lgwdw* w = openLog();
    QVERIFY(w);
    Module1::log_errw("second \xC3\xA9");
    w->setBounds(200, 300, 600, 320);
    const QList<qint64> bounds{w->Top(), w->Left(), w->Width(), w->Height()};
    w->close();

    QVERIFY(Module1::newc);
    QCOMPARE(Module1::Log_hozE, QByteArray("first\rsecond \xC3\xA9\r"));
    QVERIFY(Module1::Log_hozN.isEmpty());
    QCOMPARE((QList<qint64>{Module1::tplo1, Module1::lflo1, Module1::wdlo1, Module1::hglo1}), bounds);

    // With the window closed, entries go to the store.
    Module1::log_errw("third");
    QCOMPARE(Module1::Log_hozE, QByteArray("first\rsecond \xC3\xA9\rthird\r"));

    w = openLog();
    QVERIFY(w);
    QCOMPARE(w->page(1).text(), QByteArray("first\rsecond \xC3\xA9\rthird\r"));
    QCOMPARE((QList<qint64>{w->Top(), w->Left(), w->Width(), w->Height()}), bounds);
}

// A store that holds text when the window closes keeps it: the page's text
// is added after it, never put in its place.
void TestLgwdwLifecycle::closeKeepsWhatAStoreHolds() {
    lgwdw* w = openLog();
    QVERIFY(w);
    Module1::log_errw("on the page");
    Module1::Log_hozE = "in the store\r";
    Module1::Log_hozN = "network store\r";
    w->close();
    QCOMPARE(Module1::Log_hozE, QByteArray("in the store\ron the page\r"));
    QCOMPARE(Module1::Log_hozN, QByteArray("network store\r"));
}

// The first opening in a run shows the Network page; a reopening the page
// chosen last.
void TestLgwdwLifecycle::shownPageOutlivesTheWindow() {
    lgwdw* w = openLog();
    QVERIFY(w);
    QCOMPARE(w->ListBox1->listIndex(), 0);
    QTest::mouseClick(w->ListBox1->viewport(), Qt::LeftButton, {},
                      w->ListBox1->visualItemRect(w->ListBox1->item(1)).center());
    QCOMPARE(Module1::fcs_lg, 1);
    w->close();
    QTRY_VERIFY(!lgwdw::existing());

    w = openLog();
    QVERIFY(w);
    QCOMPARE(w->ListBox1->listIndex(), 1);
    QVERIFY(w->EditField1(1)->isVisible());
    QVERIFY(!w->EditField1(0)->isVisible());
    QCOMPARE(w->TextField2->text(), QStringLiteral(" System"));
}

// Window > "Log" with the window open only shows it: the window's Open does
// not run again, so a store written meanwhile stays as it is.
void TestLgwdwLifecycle::secondOpeningOpensNothing() {
    QPointer<lgwdw> first = openLog();
    QVERIFY(first);
    Module1::Log_hozN = "written meanwhile";
    QCOMPARE(openLog(), first.data());
    QCOMPARE(Module1::Log_hozN, QByteArray("written meanwhile"));
    QVERIFY(first->page(0).isEmpty());
}

void TestLgwdwLifecycle::entryLoggedWhileOpen_data() {
    QTest::addColumn<int>("shown");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("System page shown") << 1 << qint64(20000) << QByteArray("old\rnew \xC3\xA9\r");
    QTest::newRow("Network page shown") << 0 << qint64(20000) << QByteArray("old\rnew \xC3\xA9\r");
    QTest::newRow("past the limit") << 1 << qint64(8) << QByteArray();
}

// A new entry lands at the end of the System page, the caret after it,
// whichever page is shown; past the size limit the page is emptied.
void TestLgwdwLifecycle::entryLoggedWhileOpen() {
    QFETCH(int, shown);
    QFETCH(qint64, limit);
    QFETCH(QByteArray, expected);
    Module1::fcs_lg = shown;
    Module1::zlsz = limit;
    Module1::Log_hozE = "old\r";
    lgwdw* w = openLog();
    QVERIFY(w);
    w->page(1).setCaret(0);

    Module1::log_errw("new \xC3\xA9");
    QCOMPARE(w->page(1).text(), expected);
    QCOMPARE(w->EditField1(1)->bytes(), expected);
    QCOMPARE(caretOf(w->EditField1(1)), expected.size());
    QVERIFY(Module1::Log_hozE.isEmpty());
    QVERIFY(w->page(0).isEmpty());
    QCOMPARE(w->EditField1(shown)->isVisible(), true);
    QVERIFY(m_boxes->texts.isEmpty());
}

void TestLgwdwLifecycle::stepFails_data() {
    QTest::addColumn<bool>("openFails");
    QTest::addColumn<bool>("closeFails");
    QTest::addColumn<QStringList>("boxes");
    // The page that is not there also fails the window's activation.
    const QStringList openBoxes{"Err. (logwdw_opn).", "Err. (logwdw_activate)."};
    QTest::newRow("opening fails") << true << false << openBoxes;
    QTest::newRow("storing the bounds fails") << false << true << QStringList{"Err. (logwdw_close)."};
    QTest::newRow("both fail") << true << true << openBoxes + QStringList{"Err. (logwdw_close)."};
}

// A failing step of opening or closing is reported, and the texts still
// change hands: no entry is lost, the window counts as open exactly while it
// is, and no log window comes back by itself.
void TestLgwdwLifecycle::stepFails() {
    QFETCH(bool, openFails);
    QFETCH(bool, closeFails);
    QFETCH(QStringList, boxes);
    // A shown page that does not exist makes opening fail at the list row.
    Module1::fcs_lg = openFails ? 2 : 1;
    Module1::Log_hozN = "net\r";
    Module1::Log_hozE = "sys \xC3\xA9\r";
    Module1::tplo1 = 111;
    const auto restore = qScopeGuard([store = lgwdw::boundsStore] { lgwdw::boundsStore = store; });
    if (closeFails) {
        lgwdw::boundsStore = [](const platform::Window&, Module1::Integer&, Module1::Integer&, Module1::Integer&,
                                Module1::Integer&) { throw std::runtime_error("cannot store"); };
    }

    lgwdw* w = openLog();
    QVERIFY(w);
    QCOMPARE(w->page(0).text(), QByteArray("net\r"));
    QCOMPARE(w->page(1).text(), QByteArray("sys \xC3\xA9\r"));
    QVERIFY(Module1::Log_hozN.isEmpty() && Module1::Log_hozE.isEmpty());
    QVERIFY(!Module1::newc);
    Module1::log_errw("while open");
    QVERIFY(Module1::Log_hozE.isEmpty());

    w->setBounds(222, 333, 500, 300);
    w->close();
    QTRY_VERIFY(!lgwdw::existing());
    QCOMPARE(m_boxes->texts, boxes);
    QVERIFY(Module1::newc);
    QCOMPARE(Module1::Log_hozN, QByteArray("net\r"));
    QCOMPARE(Module1::Log_hozE, QByteArray("sys \xC3\xA9\rwhile open\r"));
    QCOMPARE(Module1::tplo1, closeFails ? 111 : 222);

    // The next entry goes to the store; no window opens for it.
    Module1::log_errw("after");
    QVERIFY(!lgwdw::existing());
    QCOMPARE(Module1::Log_hozE, QByteArray("sys \xC3\xA9\rwhile open\rafter\r"));
}

VELORIN_GUI_TEST_MAIN(TestLgwdwLifecycle)

#include "tst_lgwdw_lifecycle.moc"

// The log window's side of the menu bar: the Font Size commands and
// the check mark that follows the pages' size, the items it enables, and
// what its menu handlers answer.

#include "app/app.h"
#include "gui_test_main.h"
#include "log_window_fixture.h"
#include "platform/controls/fonts.h"
#include "platform/msgbox_capture.h"
#include "platform/window_checks.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPointer>

using namespace log_fixture;

class TestLgwdwMenus : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fontSize_data();
    void fontSize();
    void sizeLastsAsLongAsTheWindow();
    void openingMarks_data();
    void openingMarks();
    void activationMarks_data();
    void activationMarks();
    void enabledItems();
    void handlerResults_data();
    void handlerResults();
    void editCommandsOnFocusedControl_data();
    void editCommandsOnFocusedControl();

private:
    // Another window becomes the active one, then the log window again.
    void activateAgain(lgwdw* w, const QStringList& marksMeanwhile);

    App m_app;
    std::unique_ptr<MsgBoxCapture> m_boxes;
};

void TestLgwdwMenus::init() {
    startState();
    setCheckedSizes({});
    m_boxes = std::make_unique<MsgBoxCapture>();
}

void TestLgwdwMenus::cleanup() {
    closeLog();
    QTRY_VERIFY(!lgwdw::existing());
    QVERIFY(m_boxes->texts.isEmpty());
    m_boxes.reset();
}

void TestLgwdwMenus::activateAgain(lgwdw* w, const QStringList& marksMeanwhile) {
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    setCheckedSizes(marksMeanwhile);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

void TestLgwdwMenus::fontSize_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("shown");
    const std::pair<const char*, int> items[] = {{"fsize9", 9},   {"fsize10", 10}, {"fsize11", 11},
                                                 {"fsize12", 12}, {"fsize14", 14}, {"fsize18", 18}};
    for (const auto& [item, size] : items)
        QTest::addRow("%s", item) << item << size << 1;
    QTest::newRow("fsize14, Network page shown") << "fsize14" << 14 << 0;
}

// A size chosen in the log window sizes both pages and leaves its own item
// alone checked; the shown page stays shown, the stored choice unchanged.
void TestLgwdwMenus::fontSize() {
    QFETCH(QString, item);
    QFETCH(int, size);
    QFETCH(int, shown);
    Module1::fcs_lg = shown;
    Module1::Log_hozE = "entry\r";
    lgwdw* w = openLog();
    QVERIFY(w);
    setCheckedSizes({"fsize9", "fsize18"});
    w->EditField1(shown)->setFocus();
    QTRY_COMPARE(focusedControl(), w->EditField1(shown));

    menuItem(item.toLatin1())->trigger();
    QCOMPARE(focusedControl(), w->EditField1(shown));
    for (int page : {0, 1}) {
        QCOMPARE(platform::textSize(w->EditField1(page)), qreal(size));
        QCOMPARE(w->EditField1(page)->font().pixelSize(), size);
    }
    QCOMPARE(checkedSizes(), QStringList{item});
    QVERIFY(w->EditField1(shown)->isVisible());
    QVERIFY(!w->EditField1(1 - shown)->isVisible());
    QCOMPARE(w->page(1).text(), QByteArray("entry\r"));
    QCOMPARE(Module1::fn_dfsz, 3);

    // Choosing it again changes nothing.
    menuItem(item.toLatin1())->trigger();
    QCOMPARE(checkedSizes(), QStringList{item});
    QCOMPARE(platform::textSize(w->EditField1(1 - shown)), qreal(size));
}

// A size chosen in the window goes with it: the next window follows the
// stored choice again, pages and mark.
void TestLgwdwMenus::sizeLastsAsLongAsTheWindow() {
    lgwdw* w = openLog();
    QVERIFY(w);
    menuItem("fsize18")->trigger();
    QCOMPARE(checkedSizes(), QStringList{"fsize18"});
    w->close();
    QTRY_VERIFY(!lgwdw::existing());
    QCOMPARE(checkedSizes(), QStringList());  // the mark went with the window

    w = openLog();
    QVERIFY(w);
    QCOMPARE(platform::textSize(w->EditField1(0)), 12.0);
    QCOMPARE(checkedSizes(), QStringList{"fsize12"});
}

void TestLgwdwMenus::openingMarks_data() {
    QTest::addColumn<qint64>("choice");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("after");
    const QStringList two{"fsize11", "fsize14"};
    QTest::newRow("0") << qint64(0) << two << 9 << QStringList{"fsize9"};
    QTest::newRow("1") << qint64(1) << two << 9 << QStringList{"fsize9"};
    QTest::newRow("2") << qint64(2) << two << 10 << QStringList{"fsize10"};
    QTest::newRow("3") << qint64(3) << two << 12 << QStringList{"fsize12"};
    QTest::newRow("4") << qint64(4) << QStringList() << 14 << QStringList{"fsize14"};
    QTest::newRow("5") << qint64(5) << two << 18 << QStringList{"fsize18"};
    // No size of its own: the design size, which activation marks.
    QTest::newRow("6") << qint64(6) << two << 9 << QStringList{"fsize9"};
    QTest::newRow("-1") << qint64(-1) << two << 9 << QStringList{"fsize9"};
    // The item of the pages' size is checked already: no mark changes.
    QTest::newRow("3, its item checked") << qint64(3) << QStringList{"fsize12", "fsize14"} << 12
                                         << QStringList{"fsize12", "fsize14"};
}

// The pages open at the size of the stored choice, and the window, once
// open and active, marks that size.
void TestLgwdwMenus::openingMarks() {
    QFETCH(qint64, choice);
    QFETCH(QStringList, before);
    QFETCH(int, size);
    QFETCH(QStringList, after);
    Module1::fn_dfsz = choice;
    setCheckedSizes(before);
    lgwdw* w = openLog();
    QVERIFY(w);
    for (int page : {0, 1})
        QCOMPARE(platform::textSize(w->EditField1(page)), qreal(size));
    QCOMPARE(checkedSizes(), after);
    QCOMPARE(Module1::fn_dfsz, choice);
}

void TestLgwdwMenus::activationMarks_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("meanwhile");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("11 after its marks moved to 18") << "fsize11" << QStringList{"fsize18"} << QStringList{"fsize11"};
    QTest::newRow("12 after its marks moved to 14") << "fsize12" << QStringList{"fsize14"} << QStringList{"fsize12"};
    QTest::newRow("9 after no mark") << "fsize9" << QStringList() << QStringList{"fsize9"};
    QTest::newRow("18 already marked") << "fsize18" << QStringList{"fsize18", "fsize10"}
                                       << QStringList{"fsize10", "fsize18"};
}

// Each time the log window becomes active the mark returns to its pages'
// size, 11 included, unless that item is marked already.
void TestLgwdwMenus::activationMarks() {
    QFETCH(QString, chosen);
    QFETCH(QStringList, meanwhile);
    QFETCH(QStringList, after);
    lgwdw* w = openLog();
    QVERIFY(w);
    menuItem(chosen.toLatin1())->trigger();
    activateAgain(w, meanwhile);
    QCOMPARE(checkedSizes(), after);
}

// In front, the log window enables the ten items it handles and touches no
// other item and no mark; the application enables its own two.
void TestLgwdwMenus::enabledItems() {
    lgwdw* w = openLog();
    QVERIFY(w);
    setCheckedSizes({"fsize14"});
    const QStringList names = MainMenuBar::instance()->itemNames();
    for (const QString& name : names)
        MainMenuBar::instance()->item(name)->setEnabled(false);

    MainMenuBar::instance()->enableMenuItems();
    QStringList enabled;
    for (const QString& name : names) {
        if (menuItem(name.toLatin1())->isEnabled())
            enabled << name;
    }
    enabled.sort();
    QStringList expected{"FileClose", "FileSave", "EditSelectAll", "FontMenu",        "fsize9",     "fsize10",
                         "fsize11",   "fsize12",  "fsize14",       "FilePreferences", "about_menu", "fsize18"};
    expected.sort();
    QCOMPARE(enabled, expected);
    QCOMPARE(checkedSizes(), QStringList{"fsize14"});
    for (const QString& name : names)
        MainMenuBar::instance()->item(name)->setEnabled(true);
}

void TestLgwdwMenus::handlerResults_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<bool>("closes");
    // The window's own commands answer false, also after their work.
    for (const char* item :
         {"EditSelectAll", "FileSave", "fsize9", "fsize10", "fsize11", "fsize12", "fsize14", "fsize18"})
        QTest::addRow("%s", item) << item << 0 << false << false;
    QTest::newRow("FontSize") << "FontSize" << 1 << true << false;
    QTest::newRow("FontSize, another index") << "FontSize" << 7 << true << false;
    QTest::newRow("FontMenu") << "FontMenu" << 0 << true << false;
    QTest::newRow("FileClose") << "FileClose" << 0 << true << true;
    // Items the window leaves to the application or to no one.
    QTest::newRow("FileOpen") << "FileOpen" << 0 << false << false;
    QTest::newRow("WindowLog") << "WindowLog" << 1 << false << false;
}

void TestLgwdwMenus::handlerResults() {
    QFETCH(QString, item);
    QFETCH(int, index);
    QFETCH(bool, handled);
    QFETCH(bool, closes);
    QPointer<lgwdw> w = openLog();
    QVERIFY(w);
    QCOMPARE(w->handleMenu(item, index), handled);
    QCOMPARE(!w || w->isClosing(), closes);
    QCOMPARE(Module1::newc, closes);
}

void TestLgwdwMenus::editCommandsOnFocusedControl_data() {
    QTest::addColumn<bool>("onPage");  // else on the page heading
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("text");  // of the focused control afterwards
    // On the page, the first entry is selected; the page keeps its text.
    const QString page = QString::fromUtf8("first \xC3\xA9\rsecond\r");
    QTest::newRow("page: Ctrl+C") << true << "" << QString::fromUtf8("first \xC3\xA9") << page;
    QTest::newRow("page: Copy") << true << "EditCopy" << QString::fromUtf8("first \xC3\xA9") << page;
    QTest::newRow("page: Cut") << true << "EditCut"
                               << "before" << page;
    QTest::newRow("page: Paste") << true << "EditPaste"
                                 << "before" << page;
    QTest::newRow("page: Clear") << true << "EditClear"
                                 << "before" << page;
    // In the heading, all of " System" is selected.
    QTest::newRow("heading: Copy") << false << "EditCopy"
                                   << " System"
                                   << " System";
    QTest::newRow("heading: Cut") << false << "EditCut"
                                  << " System"
                                  << "";
    QTest::newRow("heading: Paste") << false << "EditPaste"
                                    << "before"
                                    << "before";
    QTest::newRow("heading: Clear") << false << "EditClear"
                                    << "before"
                                    << "";
}

// The Edit commands reach the focused text control as its own keys would:
// the read-only pages copy their selection and change nothing.
void TestLgwdwMenus::editCommandsOnFocusedControl() {
    QFETCH(bool, onPage);
    QFETCH(QString, item);
    QFETCH(QString, clipboard);
    QFETCH(QString, text);
    Module1::fcs_lg = 1;
    Module1::Log_hozE = "first \xC3\xA9\rsecond\r";
    lgwdw* w = openLog();
    QVERIFY(w);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QWidget* focus = onPage ? static_cast<QWidget*>(w->EditField1(1)) : w->TextField2;
    focus->setFocus();
    QTRY_COMPARE(focusedControl(), focus);
    if (onPage)
        w->page(1).select(0, 8);
    else
        w->TextField2->selectAll();

    if (item.isEmpty())
        QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);
    else
        menuItem(item.toLatin1())->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    if (onPage) {
        QCOMPARE(QString::fromUtf8(w->page(1).text()), text);
        QCOMPARE(QString::fromUtf8(w->EditField1(1)->bytes()), text);
    } else {
        QCOMPARE(w->TextField2->text(), text);
    }
}

VELORIN_GUI_TEST_MAIN(TestLgwdwMenus)

#include "tst_lgwdw_menus.moc"

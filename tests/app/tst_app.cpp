/*
 * Drives the program's App object through a run, from Event_Open() over menu commands to
 * Event_Close(), and checks the preferences file, the Module1 properties and the windows that
 * result. Module1 is global state shared by App and the windows: a window takes its place from
 * there when it opens and stores its real bounds there when it closes, and Event_Close() writes
 * the file from it. For that reason init() resets Module1, the configuration folder, the message
 * box capture and the screen size before a case, and cleanup() closes what the case left open. The
 * placement tests skip App, set the properties by hand and open one window directly through the
 * small BoundsCase table.
 */
#include "about/about_dialog.h"
#include "app/app.h"
#include "app/core/errorlog.h"
#include "app/core/module1.h"
#include "app/mainmenubar.h"
#include "app/prefs_fixture.h"
#include "gui_test_main.h"
#include "log/lgwdw.h"
#include "mainwindow/closealertwdw.h"
#include "mainwindow/window1.h"
#include "not_a_file.h"
#include "platform/msgbox_capture.h"
#include "platform/screen.h"
#include "viewer/windowbrwsr.h"

#include <QApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <limits>
#include <optional>

using namespace prefs_fixture;

// Records the addresses handed to the default browser.
class BrowserRecorder : public QObject {
    Q_OBJECT
public:
    QStringList opened;
public slots:
    // QDesktopServices calls this slot by its name through the meta-object system, so it has to
    // stay a slot called open that takes one QUrl.
    void open(const QUrl& url) { opened.append(url.toString()); }
};

// QTest runs the private slots in the order declared, with init() before and cleanup() after each
// data row, so a row cannot rely on state from the row before it.
class TestApp : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void firstRunAndSecondRunWriteSameFile();
    void settingsThatAreNoFile_data();
    void settingsThatAreNoFile();
    void halfScreenWidth_data();
    void halfScreenWidth();
    void zeroMainBoundRepair_data();
    void zeroMainBoundRepair();
    void startValues();
    void closeStoresOpenWindows();
    void zeroBoundsAtOpening_data();
    void zeroBoundsAtOpening();
    void placementOffEveryScreen_data();
    void placementOffEveryScreen();
    void hugeStoredSizesOpenWithinTheScreen_data();
    void hugeStoredSizesOpenWithinTheScreen();
    void logTextsChangeHands();
    void aboutOnlyOnce();
    void aboutDecidedByTheDialog_data();
    void aboutDecidedByTheDialog();
    void windowMenuReopensClosedWindow();
    void helpPages();
    void quitClosesEveryWindow_data();
    void quitClosesEveryWindow();

private:
    // The folder is deleted from disk together with this object, so it has to live as long as the
    // case that reads or writes the preferences file.
    std::unique_ptr<QTemporaryDir> m_config;
    // Collects the texts of message boxes while it exists. A test that expects a box must compare
    // and then clear the texts, since cleanup() fails on any that remain.
    std::unique_ptr<MsgBoxCapture> m_boxes;
};

void TestApp::init() {
    clearModule1();
    // The new folder is made and put into the environment before the assignment deletes the
    // previous one, so the variable does not point at a removed folder in between.
    m_config = freshConfigFolder();
    m_boxes = std::make_unique<MsgBoxCapture>();
    // A fixed screen size makes the expected numbers independent of the machine: kFirstRun1920
    // holds only for a width of 1920. Tests of other sizes set their own override before the start
    // or the opening they check.
    platform::setMainScreenSizeOverride(QSize(1920, 1080));
}

void TestApp::cleanup() {
    // A box the test did not account for is a failure, even where its other checks passed.
    QVERIFY(m_boxes->texts.isEmpty());
    m_boxes.reset();
    for (QWidget* window : QApplication::topLevelWidgets())
        window->close();
    // Closed windows are deleted through a posted event, and no event loop runs between cases to
    // deliver it. Without this call they would still be among the top-level widgets in the next
    // case.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The first run finds no file and writes the defaults. Module1 is cleared again before the second,
// so its values can only come from the file, and writing them back must give the same bytes.
void TestApp::firstRunAndSecondRunWriteSameFile() {
    for (int run = 1; run <= 2; ++run) {
        clearModule1();
        App app;
        app.Event_Open();
        app.Event_Close();
        QCOMPARE(readFile(), fileOf(kFirstRun1920));
        // 17 items with one length byte each and 51 bytes of text make 68.
        QCOMPARE(readFile().size(), 68);
    }
}

// A settings path that is no file neither holds up the start nor is
// changed by the run: the start says it cannot read it and opens the main
// window at its first-run place; the end of the run says it cannot write it.
void TestApp::settingsThatAreNoFile_data() {
    using namespace not_a_file;
    addRows({kFifo, kSocket, kFolder, kEmptyDevice});
}

void TestApp::settingsThatAreNoFile() {
    QFETCH(QString, kind);
    // Puts the thing at the very path App reads and writes; why() holds a reason if it could not
    // be made.
    const not_a_file::InPlaceOf thing(kind, Module1::preferencesFile());
    QVERIFY2(thing.why().isEmpty(), qPrintable(thing.why()));
    App app;
    // Opening a FIFO for reading normally blocks until something opens it for writing, so the
    // start runs under a check that notices such a wait instead of hanging the test.
    QVERIFY2(!thing.waitsForWriter([&app] { app.Event_Open(); }), "the start waited for a writer");
    QCOMPARE(m_boxes->texts, QStringList{"Err. (loadprefs)."});
    QCOMPARE((QList<qint64>{Module1::tpw1, Module1::lfw1, Module1::wdhw1, Module1::hgtw1}),
             (QList<qint64>{130, 690, 538, 576}));
    Window1* main = Window1::instance();
    QVERIFY(main->isVisible());
    // Closed before the end of the run, so that Event_Close() has only the failing write left to
    // report.
    main->close();
    app.Event_Close();
    QCOMPARE(m_boxes->texts, (QStringList{"Err. (loadprefs).", "Err. (saveprefs)."}));
    QVERIFY(thing.untouched());
    // Both boxes were expected; left in place they would fail the check in cleanup().
    m_boxes->texts.clear();
}

// Half the width is truncated and then raised to at least 320: 1367 gives 683, 641 gives 320, and
// 639 would give 319 but is raised.
void TestApp::halfScreenWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<qint64>("half");
    QTest::addRow("1920") << 1920 << qint64(960);
    QTest::addRow("1366") << 1366 << qint64(683);
    QTest::addRow("1367 truncated") << 1367 << qint64(683);
    QTest::addRow("641") << 641 << qint64(320);
    QTest::addRow("639 raised") << 639 << qint64(320);
    QTest::addRow("600 raised") << 600 << qint64(320);
}

void TestApp::halfScreenWidth() {
    QFETCH(int, width);
    QFETCH(qint64, half);
    platform::setMainScreenSizeOverride(QSize(width, 800));
    App app;
    app.Event_Open();
    // No file exists here, so the Lefts checked below are first-run ones. For 1920 the half is
    // 960, which gives 690, 670 and 660, the same Lefts as in kFirstRun1920.
    QCOMPARE(Module1::sc_wdd, half);
    // The first-run Lefts are counted from it.
    QCOMPARE(Module1::lfw1, half - 270);
    QCOMPARE(Module1::lflo1, half - 290);
    QCOMPARE(Module1::lfBRW1, half - 300);
}

// A single 0 among the four discards the other three as well. The repaired Left is half the width
// less 290 (960 - 290 = 670, 512 - 290 = 222). The Tops fit half the height less 290 with 47 as
// the least: 1080 gives 250, 673 gives 46 and is raised, 677 gives 48.
void TestApp::zeroMainBoundRepair_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QList<qint64>>("stored");  // main Top, Left, Width, Height
    QTest::addColumn<QList<qint64>>("started");

    const QList<qint64> repaired1920 = {250, 670, 538, 576};
    QTest::addRow("zero left replaces all four")
        << QSize(1920, 1080) << QList<qint64>{130, 0, 700, 600} << repaired1920;
    QTest::addRow("zero top replaces all four") << QSize(1920, 1080) << QList<qint64>{0, 100, 700, 600} << repaired1920;
    QTest::addRow("small screen raised to 47")
        << QSize(1024, 600) << QList<qint64>{0, 0, 538, 576} << QList<qint64>{47, 222, 538, 576};
    QTest::addRow("height 673 gives 47") << QSize(1024, 673) << QList<qint64>{0, 0, 538, 576}
                                         << QList<qint64>{47, 222, 538, 576};
    QTest::addRow("height 677 gives 48") << QSize(1024, 677) << QList<qint64>{0, 0, 538, 576}
                                         << QList<qint64>{48, 222, 538, 576};
    QTest::addRow("no zero: negative kept")
        << QSize(1920, 1080) << QList<qint64>{-50, -1200, 800, 600} << QList<qint64>{-50, -1200, 800, 600};
    // The start repairs zeros only. Whether a place lies on a screen is decided when the window
    // opens, which placementOffEveryScreen() covers.
    QTest::addRow("no zero: far off screen kept")
        << QSize(1920, 1080) << QList<qint64>{9000, 9000, 538, 450} << QList<qint64>{9000, 9000, 538, 450};
}

void TestApp::zeroMainBoundRepair() {
    QFETCH(QSize, screen);
    QFETCH(QList<qint64>, stored);
    QFETCH(QList<qint64>, started);
    // Has to come before Event_Open(), which works out the repaired bounds from the screen size.
    platform::setMainScreenSizeOverride(screen);
    QList<QByteArray> items = kFirstRun1920;
    // Items 12 to 15 of the file are the main window's Top, Left, Width and Height, in the same
    // order as the rows.
    for (int i = 0; i < 4; ++i)
        items[12 + i] = QByteArray::number(stored[i]);
    QVERIFY(writeFile(fileOf(items)));

    App app;
    app.Event_Open();
    QCOMPARE((QList<qint64>{Module1::tpw1, Module1::lfw1, Module1::wdhw1, Module1::hgtw1}), started);
}

// Start-up overwrites leftovers in Module1, and a different name in item 9 of the file does not
// reach fn_defs, which is "System" after the start.
void TestApp::startValues() {
    QList<QByteArray> items = kFirstRun1920;
    items[9] = "Consolas";
    QVERIFY(writeFile(fileOf(items)));
    Module1::Log_hozE = "left over";
    Module1::clowd_n = 5;

    App app;
    app.Event_Open();
    using namespace Module1;
    // These flags are true while their window is not open; newc, for one, turns false when the log
    // window opens. clearModule1() set them to false, so the start itself must have raised them.
    QVERIFY(neww && newc && brwserOPN && newabut);
    QCOMPARE(fn_defs, QByteArray("System"));
    QCOMPARE(log_kaig, QByteArray("\r"));
    QVERIFY(Log_hozE.isEmpty() && Log_hozN.isEmpty());
    QCOMPARE(clowd_n, 0);
    const QWidgetList windows = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible(); }));
}

// The log window is still open when the run ends, so its bounds have to get into the file without
// the user closing it first.
void TestApp::closeStoresOpenWindows() {
    App app;
    app.Event_Open();
    lgwdw* log = lgwdw::instance();
    QVERIFY(!Module1::newc);
    log->setBounds(111, 222, 444, 333);
    app.Event_Close();
    QList<QByteArray> expected = kFirstRun1920;
    // The expected bounds are read back from the window rather than taken from the setBounds()
    // call, because a window system may adjust what was asked for. Items 1 to 4 are the log
    // window's; the rest must stay at their first-run values. The window object is still read
    // after Event_Close(), which relies on its deletion being deferred.
    expected[1] = QByteArray::number(log->Top());
    expected[2] = QByteArray::number(log->Left());
    expected[3] = QByteArray::number(log->Width());
    expected[4] = QByteArray::number(log->Height());
    QCOMPARE(itemsOf(readFile()), expected);
}

namespace {
// The main, log or HTML viewer window, with the Module1 properties that keep
// its Top, Left, Width and Height.
struct BoundsCase {
    // Opens the window on first use; a plain function pointer is enough because the lambdas
    // capture nothing.
    platform::Window* (*open)();
    // Pointers to the live Module1 properties, in the order Top, Left, Width, Height. The rows'
    // lists use the same order, since the tests pair the two by index.
    QList<Module1::Integer*> stored;
};

// Any name other than "main" and "log" gives the viewer, so a misspelt row would test the viewer
// without notice.
BoundsCase boundsCase(const QString& window) {
    using namespace Module1;
    if (window == QLatin1String("main"))
        return {[]() -> platform::Window* { return Window1::instance(); }, {&tpw1, &lfw1, &wdhw1, &hgtw1}};
    if (window == QLatin1String("log"))
        return {[]() -> platform::Window* { return lgwdw::instance(); }, {&tplo1, &lflo1, &wdlo1, &hglo1}};
    return {[]() -> platform::Window* { return WindowBRWSR::instance(); }, {&tpBRW1, &lfBRW1, &wdBRW1, &hgBRW1}};
}

// Copies the current values, so they can be compared with a row after the window has changed the
// properties.
QList<qint64> valuesOf(const QList<Module1::Integer*>& properties) {
    QList<qint64> values;
    for (const Module1::Integer* property : properties)
        values.append(*property);
    return values;
}
}  // namespace

// A window that opens with a stored bound of 0 records default bounds for
// its next opening; closing it stores its real bounds over them.
void TestApp::zeroBoundsAtOpening_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QList<qint64>>("stored");
    QTest::addColumn<QList<qint64>>("recorded");

    // The main window uses the defaults at once: App's Open event would give
    // it the same ones at the next start.
    QTest::addRow("main: zero left replaces all four")
        << "main" << QSize(1920, 1080) << QList<qint64>{130, 0, 700, 600} << QList<qint64>{250, 670, 538, 576};
    QTest::addRow("main: no zero kept") << "main" << QSize(1920, 1080) << QList<qint64>{-40, 30, 600, 500}
                                        << QList<qint64>{-40, 30, 600, 500};
    QTest::addRow("log: zero left replaces all four")
        << "log" << QSize(1920, 1080) << QList<qint64>{180, 0, 541, 270} << QList<qint64>{270, 670, 541, 276};
    QTest::addRow("log: small screen raised to 47")
        << "log" << QSize(1024, 600) << QList<qint64>{0, 0, 0, 0} << QList<qint64>{47, 222, 541, 276};
    QTest::addRow("log: no zero kept") << "log" << QSize(1920, 1080) << QList<qint64>{-40, 30, 400, 200}
                                       << QList<qint64>{-40, 30, 400, 200};
    QTest::addRow("viewer: zero height replaces all four")
        << "viewer" << QSize(1920, 1080) << QList<qint64>{120, 660, 600, 0} << QList<qint64>{270, 660, 600, 600};
    QTest::addRow("viewer: small screen raised to 47")
        << "viewer" << QSize(1024, 600) << QList<qint64>{0, 5, 600, 600} << QList<qint64>{47, 212, 600, 600};
    QTest::addRow("viewer: no zero kept")
        << "viewer" << QSize(1920, 1080) << QList<qint64>{10, 20, 700, 500} << QList<qint64>{10, 20, 700, 500};
}

void TestApp::zeroBoundsAtOpening() {
    QFETCH(QString, window);
    QFETCH(QSize, screen);
    QFETCH(QList<qint64>, stored);
    QFETCH(QList<qint64>, recorded);
    platform::setMainScreenSizeOverride(screen);
    // Event_Open() normally sets this; no App runs here, so the window would otherwise count its
    // default Left from 0.
    Module1::sc_wdd = screen.width() / 2;
    const BoundsCase subject = boundsCase(window);
    for (int i = 0; i < 4; ++i)
        *subject.stored[i] = stored[i];

    platform::Window* opened = subject.open();
    // Checked before close(), which replaces the recorded defaults with the window's real bounds.
    QCOMPARE(valuesOf(subject.stored), recorded);
    opened->close();
    // The window is read after close(), which works because its deletion is a posted event that
    // cleanup() delivers.
    QCOMPARE(valuesOf(subject.stored),
             (QList<qint64>{opened->Top(), opened->Left(), opened->Width(), opened->Height()}));
}

// Stored bounds on no screen at all would open the window out of reach: it
// opens at its default place instead, and the stored bounds stay as they are.
void TestApp::placementOffEveryScreen_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QList<qint64>>("stored");
    QTest::addColumn<QPoint>("topLeft");  // x Left, y Top

    QTest::addRow("main right of every screen") << "main" << QList<qint64>{130, 9000, 538, 576} << QPoint(690, 130);
    QTest::addRow("log on the screen") << "log" << QList<qint64>{100, 150, 541, 270} << QPoint(150, 100);
    QTest::addRow("log partly on the screen") << "log" << QList<qint64>{-100, -200, 541, 270} << QPoint(-200, -100);
    QTest::addRow("log below every screen") << "log" << QList<qint64>{9000, 150, 541, 270} << QPoint(670, 180);
    QTest::addRow("viewer left of every screen") << "viewer" << QList<qint64>{120, -5000, 600, 600} << QPoint(660, 120);
}

void TestApp::placementOffEveryScreen() {
    QFETCH(QString, window);
    QFETCH(QList<qint64>, stored);
    QFETCH(QPoint, topLeft);
    Module1::sc_wdd = 960;
    const BoundsCase subject = boundsCase(window);
    for (int i = 0; i < 4; ++i)
        *subject.stored[i] = stored[i];

    const platform::Window* opened = subject.open();
    QCOMPARE(QPoint(opened->Left(), opened->Top()), topLeft);
    // The window is still open here; closing it would store the fallback place.
    QCOMPARE(valuesOf(subject.stored), stored);
}

// Stored sizes from a damaged or hand-made file stay as read, but no window
// opens larger than the available area of its screen, and none of the
// arithmetic on them overflows.
void TestApp::hugeStoredSizesOpenWithinTheScreen_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QList<qint64>>("stored");
    const qint64 intMax = std::numeric_limits<int>::max();
    const qint64 max = std::numeric_limits<qint64>::max();
    for (const char* window : {"main", "log", "viewer"}) {
        QTest::addRow("%s: 100000 square", window) << window << QList<qint64>{100, 100, 100000, 100000};
        QTest::addRow("%s: largest int", window) << window << QList<qint64>{intMax, intMax, intMax, intMax};
        QTest::addRow("%s: largest stored", window) << window << QList<qint64>{10, 10, max, max};
        // The sums are made in qint64, so they pass the range of int without overflowing here. The
        // smallest qint64 as Left has no positive counterpart, and in the row above 10 plus the
        // largest qint64 has no valid right edge, so placing code has to limit such values before
        // it calculates with them.
        QTest::addRow("%s: beyond int, negative place", window)
            << window << QList<qint64>{-max, std::numeric_limits<qint64>::min(), intMax + 700, intMax + 500};
    }
}

void TestApp::hugeStoredSizesOpenWithinTheScreen() {
    QFETCH(QString, window);
    QFETCH(QList<qint64>, stored);
    Module1::sc_wdd = 960;
    const BoundsCase subject = boundsCase(window);
    for (int i = 0; i < 4; ++i)
        *subject.stored[i] = stored[i];

    platform::Window* opened = subject.open();
    // The limit applies to the window alone; the properties keep the stored numbers until it
    // closes.
    QCOMPARE(valuesOf(subject.stored), stored);
    // The real screen as Qt reports it, not the size init() set as the override.
    const QRect room = opened->screen()->availableGeometry();
    QVERIFY2(opened->geometry().width() <= room.width() && opened->geometry().height() <= room.height(),
             qPrintable(QStringLiteral("%1x%2 on %3x%4")
                            .arg(opened->geometry().width())
                            .arg(opened->geometry().height())
                            .arg(room.width())
                            .arg(room.height())));
    QVERIFY(platform::onSomeScreen(opened->geometry()));
    opened->close();
}

// The log window takes the stored texts over when it opens, receives the
// entries while it is open, and hands everything back when it closes.
void TestApp::logTextsChangeHands() {
    App app;
    app.Event_Open();
    Module1::zlsz = 20000;
    Module1::log_errw("before");
    QVERIFY(app.handleMenu(QStringLiteral("WindowLog"), 1));
    // An empty Log_hozE proves the window took "before" over; the next entry must go to the window
    // and leave it empty.
    QVERIFY(Module1::Log_hozE.isEmpty());
    Module1::log_errw("while open");
    QVERIFY(Module1::Log_hozE.isEmpty());
    lgwdw::existing()->close();
    // Both entries come back in the order written, each ended by a carriage return.
    QCOMPARE(Module1::Log_hozE, QByteArray("before\rwhile open\r"));
    QVERIFY(Module1::Log_hozN.isEmpty());
}

void TestApp::aboutOnlyOnce() {
    App app;
    app.Event_Open();
    // Counts visible dialogs only, since a closed one can remain among the top-level widgets until
    // its deletion is delivered.
    const auto aboutDialogs = [] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::count_if(windows.begin(), windows.end(),
                             [](QWidget* w) { return qobject_cast<about_dialog*>(w) && w->isVisible(); });
    };

    QVERIFY(app._about_menu_Action());
    // The second call reports success too, although it opens nothing.
    QVERIFY(app._about_menu_Action());
    QCOMPARE(aboutDialogs(), 1);
    QVERIFY(!Module1::newabut);

    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<about_dialog*>(w))
            w->close();
    }
    QVERIFY(Module1::newabut);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(app._about_menu_Action());
    QCOMPARE(aboutDialogs(), 1);
}

// A flag left wrong (an Open or Close of the dialog that went wrong) neither
// locks the command out nor lets it open a second dialog.
void TestApp::aboutDecidedByTheDialog_data() {
    QTest::addColumn<bool>("dialogOpen");
    QTest::addColumn<bool>("newabut");
    QTest::addRow("none open, flag says open") << false << false;
    QTest::addRow("one open, flag says none") << true << true;
    QTest::addRow("none open, flag says none") << false << true;
}

void TestApp::aboutDecidedByTheDialog() {
    QFETCH(bool, dialogOpen);
    QFETCH(bool, newabut);
    App app;
    app.Event_Open();
    about_dialog* before = dialogOpen ? about_dialog::instance() : nullptr;
    // Set after the dialog was opened, because opening it writes the flag itself.
    Module1::newabut = newabut;

    QVERIFY(app.handleMenu(QStringLiteral("about_menu"), 0));
    about_dialog* after = about_dialog::existing();
    QVERIFY(after && after->isVisible());
    if (before)
        QCOMPARE(after, before);
    // A command that found a dialog open does nothing, the flag included.
    QCOMPARE(Module1::newabut, before ? newabut : false);
    after->close();
    // Closing sets the flag from either state, so a wrong value does not outlast the dialog.
    QVERIFY(Module1::newabut);
}

void TestApp::windowMenuReopensClosedWindow() {
    App app;
    app.Event_Open();
    QVERIFY(app.handleMenu(QStringLiteral("WindowHTMLView"), 1));
    WindowBRWSR* first = WindowBRWSR::existing();
    QVERIFY(first && first->isVisible());
    QVERIFY(!Module1::brwserOPN);
    QVERIFY(app.handleMenu(QStringLiteral("WindowHTMLView"), 7));  // the index is not read
    QCOMPARE(WindowBRWSR::existing(), first);

    first->close();
    QVERIFY(Module1::brwserOPN);
    // existing() forgets the window at close(), before the object is deleted; that is what lets
    // the menu open a new one straight away.
    QCOMPARE(WindowBRWSR::existing(), nullptr);
    QVERIFY(app.handleMenu(QStringLiteral("WindowHTMLView"), 1));
    QVERIFY(WindowBRWSR::existing() && WindowBRWSR::existing() != first);
    QVERIFY(!Module1::brwserOPN);

    QVERIFY(app.handleMenu(QStringLiteral("WindowMenu"), 0));
    // The result tells whether App handles the item: it accepts "WindowMenu" but leaves "EditCopy"
    // to others.
    QVERIFY(!app.handleMenu(QStringLiteral("EditCopy"), 0));
}

void TestApp::helpPages() {
    BrowserRecorder browser;
    // Only https addresses reach the recorder, so a page with another scheme would be missing from
    // the list compared below.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    App app;
    for (const char* item : {"HelpManualMenu", "HelpServiceMenu", "HelpSite"})
        QVERIFY(app.handleMenu(QString::fromLatin1(item), 1));
    // The handler is registered for the whole process, so it is taken out again before later cases
    // run.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(browser.opened, (QStringList{App::ManualPage, App::SupportPage, App::HomePage}));
}

void TestApp::quitClosesEveryWindow_data() {
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("answer");  // to the main window's close prompt
    QTest::addColumn<bool>("quits");
    QTest::newRow("idle") << false << "" << true;
    QTest::newRow("task running, Quit") << true << "Quit" << true;
    QTest::newRow("task running, Cancel") << true << "Cancel" << false;
}

// File > "Quit", whichever window is in front: the main window is asked
// first (it prompts while a task runs), then every window closes.
void TestApp::quitClosesEveryWindow() {
    QFETCH(bool, busy);
    QFETCH(QString, answer);
    QFETCH(bool, quits);
    App app;
    app.Event_Open();
    // A QPointer turns null when its window is deleted, which lets the end of the test tell a
    // deleted window from one still open.
    QPointer<Window1> main = Window1::instance();
    QPointer<WindowBRWSR> viewer = WindowBRWSR::instance();
    QPointer<lgwdw> log = lgwdw::instance();
    log->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(log));
    // Holding what take() returns makes the main window see a running task. It is released when
    // the test function returns, before cleanup() closes the windows, so in the Cancel row they
    // then close without a prompt.
    const auto task = busy ? Module1::rrn.take() : std::nullopt;
    QTimer poll;
    poll.setInterval(10);
    // The prompt appears while send() is still running, so only a timer firing in the prompt's own
    // event loop can answer it.
    connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<closealertwdw*>(top);
            // isClosing() keeps a later tick from clicking again on a dialog that has been
            // answered but is still visible.
            if (dialog && dialog->isVisible() && !dialog->isClosing())
                (answer == "Quit" ? dialog->PushButton1 : dialog->PushButton2)->click();
        }
    });
    poll.start();

    QVERIFY(MainMenuBar::instance()->send(nullptr, QStringLiteral("FileQuit")));
    // Deletes the closed windows now, so that the pointers below are null exactly for those that
    // closed. After Cancel all three must survive, which shows that the viewer and the log are not
    // closed before the main window has agreed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(!main, quits);
    QCOMPARE(!viewer, quits);
    QCOMPARE(!log, quits);
}

VELORIN_GUI_TEST_MAIN(TestApp)
#include "tst_app.moc"

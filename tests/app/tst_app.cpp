#include "about/about_dialog.h"
#include "app/app.h"
#include "app/module1.h"
#include "log/lgwdw.h"
#include "platform/msgbox_capture.h"
#include "platform/screen.h"
#include "prefs_fixture.h"
#include "viewer/windowbrwsr.h"

#include <QApplication>
#include <QDesktopServices>
#include <QTest>
#include <QUrl>

using namespace prefs_fixture;

// Records the addresses handed to the default browser.
class BrowserRecorder : public QObject {
    Q_OBJECT
public:
    QStringList opened;
public slots:
    void open(const QUrl& url) { opened.append(url.toString()); }
};

class TestApp : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void firstRunAndSecondRunWriteSameFile();
    void halfScreenWidth_data();
    void halfScreenWidth();
    void zeroMainBoundRepair_data();
    void zeroMainBoundRepair();
    void startValues();
    void closeStoresOpenWindows();
    void aboutOnlyOnce();
    void windowMenuReopensClosedWindow();
    void helpPages();

private:
    std::unique_ptr<QTemporaryDir> config_;
    std::unique_ptr<MsgBoxCapture> boxes_;
};

void TestApp::init() {
    clearModule1();
    config_ = freshConfigFolder();
    boxes_ = std::make_unique<MsgBoxCapture>();
    platform::setMainScreenSizeOverride(QSize(1920, 1080));
}

void TestApp::cleanup() {
    QVERIFY(boxes_->texts.isEmpty());
    boxes_.reset();
    for (QWidget* window : QApplication::topLevelWidgets())
        window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestApp::firstRunAndSecondRunWriteSameFile() {
    for (int run = 1; run <= 2; ++run) {
        clearModule1();
        App app;
        app.Event_Open();
        app.Event_Close();
        QCOMPARE(readFile(), fileOf(kFirstRun1920));
        QCOMPARE(readFile().size(), 68);
    }
}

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
    QCOMPARE(Module1::sc_wdd, half);
    // The first-run Lefts are counted from it.
    QCOMPARE(Module1::lfw1, half - 270);
    QCOMPARE(Module1::lflo1, half - 290);
    QCOMPARE(Module1::lfBRW1, half - 300);
}

void TestApp::zeroMainBoundRepair_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QList<qint64>>("stored");    // main Top, Left, Width, Height
    QTest::addColumn<QList<qint64>>("started");

    const QList<qint64> repaired1920 = {250, 670, 538, 576};
    QTest::addRow("zero left replaces all four")
        << QSize(1920, 1080) << QList<qint64>{130, 0, 700, 600} << repaired1920;
    QTest::addRow("zero top replaces all four")
        << QSize(1920, 1080) << QList<qint64>{0, 100, 700, 600} << repaired1920;
    QTest::addRow("small screen raised to 47")
        << QSize(1024, 600) << QList<qint64>{0, 0, 538, 576} << QList<qint64>{47, 222, 538, 576};
    QTest::addRow("height 673 gives 47")
        << QSize(1024, 673) << QList<qint64>{0, 0, 538, 576} << QList<qint64>{47, 222, 538, 576};
    QTest::addRow("height 677 gives 48")
        << QSize(1024, 677) << QList<qint64>{0, 0, 538, 576} << QList<qint64>{48, 222, 538, 576};
    QTest::addRow("no zero: negative kept")
        << QSize(1920, 1080) << QList<qint64>{-50, -1200, 800, 600} << QList<qint64>{-50, -1200, 800, 600};
    QTest::addRow("no zero: far off screen kept")
        << QSize(1920, 1080) << QList<qint64>{9000, 9000, 538, 450} << QList<qint64>{9000, 9000, 538, 450};
}

void TestApp::zeroMainBoundRepair() {
    QFETCH(QSize, screen);
    QFETCH(QList<qint64>, stored);
    QFETCH(QList<qint64>, started);
    platform::setMainScreenSizeOverride(screen);
    QList<QByteArray> items = kFirstRun1920;
    for (int i = 0; i < 4; ++i)
        items[12 + i] = QByteArray::number(stored[i]);
    QVERIFY(writeFile(fileOf(items)));

    App app;
    app.Event_Open();
    QCOMPARE((QList<qint64>{Module1::tpw1, Module1::lfw1, Module1::wdhw1, Module1::hgtw1}), started);
}

void TestApp::startValues() {
    QList<QByteArray> items = kFirstRun1920;
    items[9] = "Consolas";
    QVERIFY(writeFile(fileOf(items)));
    Module1::Log_hozE = "left over";
    Module1::clowd_n = 5;

    App app;
    app.Event_Open();
    using namespace Module1;
    QVERIFY(neww && newc && brwserOPN && newabut);
    QCOMPARE(fn_defs, QByteArray("System"));
    QCOMPARE(log_kaig, QByteArray("\r"));
    QVERIFY(Log_hozE.isEmpty() && Log_hozN.isEmpty());
    QCOMPARE(clowd_n, 0);
    const QWidgetList windows = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible(); }));
}

void TestApp::closeStoresOpenWindows() {
    App app;
    app.Event_Open();
    lgwdw* log = lgwdw::instance();
    QVERIFY(!Module1::newc);
    log->setBounds(111, 222, 444, 333);
    app.Event_Close();
    QList<QByteArray> expected = kFirstRun1920;
    expected[1] = QByteArray::number(log->Top());
    expected[2] = QByteArray::number(log->Left());
    expected[3] = QByteArray::number(log->Width());
    expected[4] = QByteArray::number(log->Height());
    QCOMPARE(itemsOf(readFile()), expected);
}

void TestApp::aboutOnlyOnce() {
    App app;
    app.Event_Open();
    const auto aboutDialogs = [] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::count_if(windows.begin(), windows.end(),
                             [](QWidget* w) { return qobject_cast<about_dialog*>(w) && w->isVisible(); });
    };

    QVERIFY(app._about_menu_Action());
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
    QCOMPARE(WindowBRWSR::existing(), nullptr);
    QVERIFY(app.handleMenu(QStringLiteral("WindowHTMLView"), 1));
    QVERIFY(WindowBRWSR::existing() && WindowBRWSR::existing() != first);
    QVERIFY(!Module1::brwserOPN);

    QVERIFY(app.handleMenu(QStringLiteral("WindowMenu"), 0));
    QVERIFY(!app.handleMenu(QStringLiteral("EditCopy"), 0));
}

void TestApp::helpPages() {
    BrowserRecorder browser;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    App app;
    for (const char* item : {"HelpManualMenu", "HelpServiceMenu", "HelpSite"})
        QVERIFY(app.handleMenu(QString::fromLatin1(item), 1));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(browser.opened, (QStringList{App::ManualPage, App::SupportPage, App::HomePage}));
}

QTEST_MAIN(TestApp)
#include "tst_app.moc"

// The HTML viewer window as designed: its 15 controls at the design size,
// the smallest size and a larger one; colours, start values and tab order;
// one window at most, reopened in its design state at the stored bounds;
// the main window's button that opens it; the menu states it sets.

#include "app/accessible_press.h"
#include "gui_test_main.h"
#include "platform/window_checks.h"
#include "viewer_fixture.h"

#include "app/mainmenubar.h"
#include "app/windows.h"
#include "platform/controls/fonts.h"
#include "platform/screen.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>

namespace {

constexpr QSize kDesign(600, 600);

struct Expected {
    const char* name;
    const char* kind;     // class name
    const char* parent;   // containing control; "" = the window
    QRect design;         // window coordinates at the design size
    const char* follows;  // x: moves right as the window widens, w: widens; y, h likewise downwards
    bool visible, enabled;
    const char* announced;  // accessible name
    const char* font;       // "" = no text
    int size;               // 0 = the default size
    bool bold;
};

// Each control as designed, in the order of creation.
// clang-format off
const Expected kControls[] = {
    {"HTMLViewer1", "platform::HtmlViewer", "", {3, 31, 593, 502}, "wh", true, true, "Page", "", 0, false},
    {"ProgressWheel1", "platform::ProgressWheel", "", {537, 7, 16, 16}, "x", false, true, "Busy", "", 0, false},
    {"TextField1", "QLineEdit", "", {139, 5, 389, 20}, "w", true, true, "Address", "Consolas", 11, false},
    {"BevelButton1", "QToolButton", "", {465, 546, 125, 24}, "xy", true, true, "Open HTML File", "Helvetica", 12, false},
    {"ComboBox1", "QComboBox", "", {70, 547, 80, 22}, "y", true, true, "Renderer", "Consolas", 12, false},
    {"Label1", "QLabel", "", {7, 548, 61, 20}, "y", true, true, "Renderer", "Helvetica", 11, true},
    {"BevelButton2", "QToolButton", "", {557, 1, 40, 29}, "x", true, true, "Connect", "Consolas", 0, false},
    {"TextField2", "QLineEdit", "", {-2, 579, 603, 22}, "wy", true, true, "Status", "Consolas", 11, false},
    {"ProgressBar1", "QProgressBar", "TextField2", {520, 579, 80, 22}, "xy", false, true, "Progress", "", 0, false},
    {"TextField3", "QLineEdit", "", {4, 5, 74, 20}, "", true, false, "Byte size", "Consolas", 11, false},
    {"BevelButton3", "QToolButton", "", {330, 546, 125, 24}, "xy", true, true, "BLANK PAGE", "Helvetica", 12, false},
    {"BevelButton4", "QToolButton", "", {83, 3, 24, 24}, "", true, false, "Back", "Consolas", 0, false},
    {"BevelButton5", "QToolButton", "", {110, 3, 24, 24}, "", true, false, "Forward", "Consolas", 0, false},
    {"BevelButton6", "QToolButton", "", {170, 546, 26, 24}, "y", true, true, "Page text smaller", "Consolas", 0, false},
    {"BevelButton7", "QToolButton", "", {201, 546, 26, 24}, "y", true, true, "Page text larger", "Consolas", 0, false},
};
// clang-format on

QWidget* control(WindowBRWSR* w, const char* name) {
    return w->centralWidget()->findChild<QWidget*>(QLatin1String(name));
}

// The item in the window's own menus.
QAction* menuItem(const QMainWindow* window, const char* name) { return &MainMenuBar::itemIn(*window, name); }

// The main window, opened with the application's start values.
platform::Window* mainWindow() {
    Module1::encode_numbr = 78;
    Module1::fn_defs = "System";
    Module1::fn_dfsz = 3;
    Module1::tpw1 = Module1::lfw1 = 100;
    Module1::wdhw1 = 538;
    Module1::hgtw1 = 576;
    return app::instance(app::WindowKind::Main);
}

// The viewer windows there are, open or closing.
int viewerCount() {
    int count = 0;
    for (const QWidget* w : QApplication::topLevelWidgets())
        count += qobject_cast<const WindowBRWSR*>(w) != nullptr;
    return count;
}

}  // namespace

class TestWindowBRWSR : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void controls_data();
    void controls();
    void colours_data();
    void colours();
    void startValues();
    void largestSize();
    void tabOrder();
    void returnInTheAddressLoadsNothing();
    void menuStates();
    void oneWindowReopenedInItsDesignState();
    void mainWindowButton();
    void openingBounds_data();
    void openingBounds();

private:
    QPointer<WindowBRWSR> m_window;
};

void TestWindowBRWSR::initTestCase() { m_window = fixture::openViewer(); }

// The page goes before the web engine's profile does.
void TestWindowBRWSR::cleanupTestCase() {
    for (auto kind : {app::WindowKind::Viewer, app::WindowKind::Main}) {
        if (platform::Window* w = app::existing(kind))
            w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestWindowBRWSR::controls_data() {
    QTest::addColumn<QSize>("delta");
    QTest::addColumn<int>("index");
    const std::pair<const char*, QSize> sizes[] = {
        {"design", {0, 0}}, {"smallest", {-85, -420}}, {"larger", {200, 100}}};
    for (const auto& [label, delta] : sizes) {
        for (int i = 0; i < int(std::size(kControls)); ++i)
            QTest::addRow("%s %s", label, kControls[i].name) << delta << i;
    }
}

void TestWindowBRWSR::controls() {
    QFETCH(QSize, delta);
    QFETCH(int, index);
    const Expected& e = kControls[index];
    QVERIFY(setContentSize(m_window, kDesign + delta));
    QWidget* content = m_window->centralWidget();
    QWidget* w = control(m_window, e.name);
    QVERIFY(w);
    QCOMPARE(w->metaObject()->className(), e.kind);
    QCOMPARE(w->parentWidget() == content ? QString() : w->parentWidget()->objectName(), QLatin1String(e.parent));

    const QString follows = QLatin1String(e.follows);
    QRect expected =
        e.design.translated(follows.contains('x') ? delta.width() : 0, follows.contains('y') ? delta.height() : 0);
    expected.setSize(expected.size() +
                     QSize(follows.contains('w') ? delta.width() : 0, follows.contains('h') ? delta.height() : 0));
    QCOMPARE(QRect(w->mapTo(content, QPoint()), w->size()), expected);

    QCOMPARE(!w->isHidden(), e.visible);
    QCOMPARE(!w->testAttribute(Qt::WA_ForceDisabled), e.enabled);
    QCOMPARE(w->accessibleName(), QString::fromUtf8(e.announced));
    QCOMPARE(platform::textFont(w), QString::fromUtf8(e.font));
    if (*e.font) {
        QCOMPARE(platform::textSize(w), qreal(e.size));
        QCOMPARE(platform::isBold(w), e.bold);
        const QFontInfo info(w->font());
        QCOMPARE(info.fixedPitch(), QLatin1String(e.font) == QLatin1String("Consolas"));
        if (e.size)
            QCOMPARE(w->font().pixelSize(), e.size);
        QCOMPARE(w->font().bold(), e.bold);
    }
}

void TestWindowBRWSR::colours_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("colour");
    const struct {
        const char* name;
        QPalette::ColorRole role;
        QRgb colour;
        // clang-format off
    } rows[] = {
        {"TextField3", QPalette::Text, 0x525252},    {"TextField3", QPalette::Base, 0xFFFFFF},
        {"TextField1", QPalette::Text, 0x000000},    {"TextField1", QPalette::Base, 0xE8E8E8},
        {"TextField2", QPalette::Text, 0x4C4C4C},    {"TextField2", QPalette::Base, 0xFFFAEA},
        {"BevelButton4", QPalette::Button, 0xE8E8E8}, {"BevelButton5", QPalette::Button, 0xE8E8E8},
        {"BevelButton6", QPalette::Button, 0xE7E7E7}, {"BevelButton7", QPalette::Button, 0xE7E7E7},
        {"BevelButton3", QPalette::Button, 0xE8E8E8}, {"BevelButton1", QPalette::Button, 0xE9E9E9},
    };
    // clang-format on
    for (const auto& row : rows)
        QTest::addRow("%s %d", row.name, int(row.role)) << row.name << int(row.role) << QColor(row.colour);
}

// The design colours hold in every state: the disabled byte size keeps its
// grey on white.
void TestWindowBRWSR::colours() {
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(QColor, colour);
    QWidget* w = control(m_window, qPrintable(name));
    QVERIFY(w);
    QCOMPARE(shownColour(w, QPalette::ColorRole(role)), colour);
}

void TestWindowBRWSR::startValues() {
    QVERIFY(setContentSize(m_window, kDesign));
    QCOMPARE(m_window->windowTitle(), QString("HTML Viewer"));
    QCOMPARE(m_window->centralWidget()->minimumSize(), QSize(515, 180));
    QCOMPARE(m_window->centralWidget()->maximumSize(), QSize(32000, 32000));
    // The program's menus, in menus of the window's own.
    QCOMPARE(m_window->menuBar()->actions().first()->objectName(), QString("FileMenu"));
    QVERIFY(!m_window->rrnW2);
    QCOMPARE(m_window->TextField1->text(), QString());
    QCOMPARE(m_window->TextField2->text(), QString("Status :"));
    QCOMPARE(m_window->TextField3->text(), QString("0"));
    QCOMPARE(m_window->ComboBox1->count(), 2);
    QCOMPARE(m_window->ComboBox1->itemText(0), QString("Native"));
    QCOMPARE(m_window->ComboBox1->itemText(1), QString("WebKit"));
    QCOMPARE(m_window->ComboBox1->currentIndex(), 0);
    QCOMPARE(m_window->ProgressBar1->maximum(), 100);
    QCOMPARE(m_window->ProgressBar1->value(), 0);
    QCOMPARE(m_window->HTMLViewer1->renderer(), 0);
    QCOMPARE(m_window->Label1->text(), QString("Renderer"));
    for (const QToolButton* b :
         {m_window->BevelButton1, m_window->BevelButton2, m_window->BevelButton3, m_window->BevelButton4,
          m_window->BevelButton5, m_window->BevelButton6, m_window->BevelButton7})
        QVERIFY2(!b->icon().isNull(), qPrintable(b->objectName()));
    QCOMPARE(m_window->BevelButton2->text(), QString());
}

// Tab visits the controls in their design order; the disabled ones (byte
// size, Back, Forward at the start) and those that take no focus are
// passed over.
// The window itself stops at its largest size, not only its content.
void TestWindowBRWSR::largestSize() { QCOMPARE(largestContentSize(m_window), QSize(32000, 32000)); }

void TestWindowBRWSR::tabOrder() {
    const QStringList expected{"HTMLViewer1",  "TextField1",   "BevelButton1", "ComboBox1",
                               "BevelButton2", "TextField2",   "TextField3",   "BevelButton3",
                               "BevelButton4", "BevelButton5", "BevelButton6", "BevelButton7"};
    QWidget* first = m_window->HTMLViewer1;
    QStringList visited;
    QWidget* w = first;
    do {
        if (w->parentWidget() == m_window->centralWidget() && expected.contains(w->objectName()))
            visited << w->objectName();
        w = w->nextInFocusChain();
    } while (w != first);
    QCOMPARE(visited, expected);
    for (const QWidget* none :
         {static_cast<QWidget*>(m_window->Label1), static_cast<QWidget*>(m_window->ProgressWheel1),
          static_cast<QWidget*>(m_window->ProgressBar1)})
        QCOMPARE(none->focusPolicy(), Qt::NoFocus);
}

// Only Connect loads what the address field holds.
void TestWindowBRWSR::returnInTheAddressLoadsNothing() {
    fixture::idle(m_window);
    m_window->TextField1->setText("about:blank");
    m_window->TextField1->setFocus();
    QSignalSpy started(m_window->HTMLViewer1, &QWebEngineView::loadStarted);
    QTest::keyClick(m_window->TextField1, Qt::Key_Return);
    QVERIFY(!started.wait(300));
    QCOMPARE(m_window->TextField2->text(), QString("Status : before"));
}

// In the viewer's own menus "Open File..." and "Close Window" are on and
// the Font menu off; the main window's Font menu stays on, whichever window
// is in front, also once the viewer has closed.
// The viewer handles the File commands it has and leaves "Quit" to the
// application.
void TestWindowBRWSR::menuStates() {
    platform::Window* main = mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    main->activateWindow();
    // The widgets' activation, which brings the states up to date, follows
    // the platform window's.
    QTRY_VERIFY(main->isActiveWindow());
    for (const char* name : {"FileOpen", "FileClose", "FontMenu"})
        menuItem(m_window, name)->setEnabled(!qstrcmp(name, "FontMenu"));

    m_window->Show();
    QTRY_VERIFY(m_window->isActiveWindow());
    QVERIFY(menuItem(m_window, "FileOpen")->isEnabled());
    QVERIFY(menuItem(m_window, "FileClose")->isEnabled());
    QVERIFY(!menuItem(m_window, "FontMenu")->isEnabled());
    QVERIFY(menuItem(main, "FontMenu")->isEnabled());
    QVERIFY(!m_window->handleMenu("FileQuit", 0));
    QVERIFY(m_window->handleMenu("FontMenu", 0));

    main->Show();
    QVERIFY(QTest::qWaitForWindowActive(main));
    QVERIFY(menuItem(main, "FontMenu")->isEnabled());
    QVERIFY(!menuItem(m_window, "FontMenu")->isEnabled());
    m_window->Show();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QVERIFY(menuItem(main, "FontMenu")->isEnabled());

    m_window->close();
    QTRY_VERIFY(!m_window);
    main->activateWindow();  // as the window manager does
    QVERIFY(QTest::qWaitForWindowActive(main));
    QVERIFY(menuItem(main, "FontMenu")->isEnabled());
    m_window = fixture::openViewer();
}

// Asking again finds the open viewer; File > "Close Window" closes it and
// stores its bounds; the next one opens there, in its design state.
void TestWindowBRWSR::oneWindowReopenedInItsDesignState() {
    QCOMPARE(WindowBRWSR::instance(), m_window.data());
    QCOMPARE(app::instance(app::WindowKind::Viewer), m_window.data());
    QVERIFY(!Module1::brwserOPN);
    m_window->setBounds(150, 210, 640, 480);
    m_window->TextField1->setText("typed");
    m_window->TextField2->setText("Status : typed over");
    m_window->TextField3->setText("123");
    m_window->ComboBox1->setCurrentIndex(1);
    m_window->rrnW2 = true;

    QVERIFY(m_window->handleMenu("FileClose", 0));
    QTRY_VERIFY(!m_window);
    QVERIFY(Module1::brwserOPN);
    QCOMPARE((QList<qint64>{Module1::tpBRW1, Module1::lfBRW1, Module1::wdBRW1, Module1::hgBRW1}),
             (QList<qint64>{150, 210, 640, 480}));

    m_window = WindowBRWSR::instance();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QVERIFY(!Module1::brwserOPN);
    QCOMPARE((QList<int>{m_window->Top(), m_window->Left(), m_window->Width(), m_window->Height()}),
             (QList<int>{150, 210, 640, 480}));
    QVERIFY(!m_window->rrnW2);
    QCOMPARE(m_window->TextField1->text(), QString());
    QCOMPARE(m_window->TextField2->text(), QString("Status :"));
    QCOMPARE(m_window->TextField3->text(), QString("0"));
    QCOMPARE(m_window->ComboBox1->currentIndex(), 0);
    QVERIFY(!m_window->BevelButton4->isEnabled());
}

// The main window's viewer button, pressed as the user presses it, opens
// the viewer while none is open. While one is, a press does nothing: no
// second window, and the open one stays open behind the main window. Once
// the viewer's own File > "Close Window" has closed it, a press opens one
// again.
void TestWindowBRWSR::mainWindowButton() {
    platform::Window* main = mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    auto* button = main->findChild<QToolButton*>(QStringLiteral("BevelButton6"));
    QVERIFY(button);
    QSignalSpy pressed(button, &QToolButton::clicked);
    // Pressed in the main window, in front.
    const auto press = [&] {
        main->activateWindow();
        if (!QTest::qWaitForWindowActive(main))
            return false;
        const qsizetype before = pressed.size();
        pressAccessibly(button);
        return QTest::qWaitFor([&] { return pressed.size() == before + 1; });
    };
    // A press that opens the one viewer, in front, and records it open.
    const auto pressOpens = [&] {
        if (!press())
            return false;
        m_window = WindowBRWSR::existing();
        return m_window && QTest::qWaitForWindowActive(m_window) && !Module1::brwserOPN && viewerCount() == 1;
    };
    m_window->close();
    QTRY_VERIFY(!m_window);
    QTRY_COMPARE(viewerCount(), 0);

    QVERIFY(pressOpens());

    QVERIFY(press());
    // The press has been handled; what it asked of the window system (a
    // window shown, raised or activated) is in once the events queued are.
    QCoreApplication::processEvents();
    QCOMPARE(WindowBRWSR::existing(), m_window.data());
    QVERIFY(m_window && m_window->isVisible());
    QCOMPARE(viewerCount(), 1);
    QCOMPARE(QApplication::activeWindow(), main);
    QVERIFY(!Module1::brwserOPN);

    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    pressMenuItem(QStringLiteral("FileClose"));
    QTRY_VERIFY(!m_window);
    QVERIFY(Module1::brwserOPN);
    QTRY_COMPARE(viewerCount(), 0);

    QVERIFY(pressOpens());
}

void TestWindowBRWSR::openingBounds_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QList<qint64>>("stored");
    QTest::addColumn<QList<int>>("opened");  // Top, Left, Width, Height; -1: where the platform puts it
    QTest::addColumn<QList<qint64>>("recorded");
    const QSize hd(1920, 1080);
    QTest::newRow("stored bounds") << hd << QList<qint64>{120, 660, 700, 500} << QList<int>{120, 660, 700, 500}
                                   << QList<qint64>{120, 660, 700, 500};
    QTest::newRow("top 0: opens there, defaults for next time")
        << hd << QList<qint64>{0, 100, 700, 500} << QList<int>{-1, 100, 700, 500} << QList<qint64>{270, 660, 600, 600};
    QTest::newRow("defaults of a smaller screen") << QSize(1366, 768) << QList<qint64>{130, 0, 700, 500}
                                                  << QList<int>{130, -1, 700, 500} << QList<qint64>{114, 383, 600, 600};
    QTest::newRow("defaults truncated") << QSize(1601, 1081) << QList<qint64>{130, 200, 0, 500}
                                        << QList<int>{130, 200, 515, 500} << QList<qint64>{270, 500, 600, 600};
    QTest::newRow("defaults kept 47 from the edge")
        << QSize(800, 541) << QList<qint64>{130, 200, 700, 0} << QList<int>{130, 200, 700, 180}
        << QList<qint64>{47, 100, 600, 600};
}

// The stored bounds apply as they are (a Top or Left of 0 where the platform
// lets the window be); where one is 0, all four are replaced by the defaults
// for the next opening. The window never goes below its smallest size.
void TestWindowBRWSR::openingBounds() {
    QFETCH(QSize, screen);
    QFETCH(QList<qint64>, stored);
    QFETCH(QList<int>, opened);
    QFETCH(QList<qint64>, recorded);
    m_window->close();
    QTRY_VERIFY(!m_window);
    platform::setMainScreenSizeOverride(screen);
    Module1::tpBRW1 = stored[0];
    Module1::lfBRW1 = stored[1];
    Module1::wdBRW1 = stored[2];
    Module1::hgBRW1 = stored[3];

    m_window = WindowBRWSR::instance();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    platform::setMainScreenSizeOverride(std::nullopt);
    const QList<int> bounds{m_window->Top(), m_window->Left(), m_window->Width(), m_window->Height()};
    for (int i = 0; i < 4; ++i) {
        if (opened[i] >= 0)
            QCOMPARE(bounds[i], opened[i]);
    }
    QCOMPARE((QList<qint64>{Module1::tpBRW1, Module1::lfBRW1, Module1::wdBRW1, Module1::hgBRW1}), recorded);
}

VELORIN_GUI_TEST_MAIN(TestWindowBRWSR)
#include "tst_windowbrwsr.moc"

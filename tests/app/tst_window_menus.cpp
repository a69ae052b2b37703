// A menu item acts on the window whose menus hold it, whichever window has
// the focus, and each window's items show that window's states. The items
// are chosen as assistive technology chooses them; under
// tests/with_a11y_bus.sh over the bus, as a screen reader does.

#include "accessible_press.h"
#include "app/app.h"
#include "app/core/module1.h"
#include "app/mainmenubar.h"
#include "app/windows.h"
#include "atspi_reader.h"
#include "editor/textarea.h"
#include "gui_test_main.h"
#include "mainwindow/window1.h"
#include "platform/window.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

#include <optional>

namespace {

const QHash<QString, app::WindowKind> kKinds{
    {"main", app::WindowKind::Main}, {"viewer", app::WindowKind::Viewer}, {"log", app::WindowKind::Log}};

// Opens the window, which comes to the front.
platform::Window* open(const QString& name) {
    platform::Window* window = app::instance(kKinds.value(name));
    window->Show();
    return QTest::qWaitForWindowActive(window) ? window : nullptr;
}

// Gives the window the focus, as a click on it does.
bool focus(platform::Window* window) {
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

QStringList checkedSizes(const QMainWindow& window) {
    QStringList checked;
    for (const char* name : {"fsize9", "fsize10", "fsize11", "fsize12", "fsize14", "fsize18"}) {
        if (MainMenuBar::itemIn(window, name).isChecked())
            checked << QLatin1String(name);
    }
    return checked;
}

}  // namespace

class TestWindowMenus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void itemActsOnItsOwnWindow_data();
    void itemActsOnItsOwnWindow();
    void statesPerWindow_data();
    void statesPerWindow();

private:
    // Chooses the item in the window's menus as assistive technology does.
    void press(platform::Window* window, const char* name);

    App m_app;
    std::optional<AtspiReader> m_reader;
};

void TestWindowMenus::initTestCase() {
    Module1::sc_wdd = 400;
    Module1::fn_defs = "System";
    Module1::fn_dfsz = 3;
    Module1::encode_numbr = 78;
    if (qEnvironmentVariableIsSet("VELORIN_A11Y_BUS")) {
        QVERIFY2(QTest::qWaitFor([] { return QAccessible::isActive(); }, 10'000),
                 "no accessibility bridge came up although the accessibility bus says a reader listens");
        m_reader.emplace();
        QVERIFY2(m_reader->found(), "the program is not on the accessibility bus");
    }
}

// Each case starts with no window open.
void TestWindowMenus::cleanup() {
    for (QWidget* window : QApplication::topLevelWidgets())
        window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestWindowMenus::press(platform::Window* window, const char* name) {
    QAccessibleInterface* item = accessibleMenuItem(&MainMenuBar::itemIn(*window, name));
    QVERIFY(item);
    if (m_reader)
        QVERIFY(m_reader->press(AtspiReader::pathOf(item)));
    else
        pressMenuItem(window, QLatin1String(name));
}

void TestWindowMenus::itemActsOnItsOwnWindow_data() {
    QTest::addColumn<QStringList>("windows");  // opened in this order
    QTest::addColumn<QString>("holder");       // whose File > "Close Window" is chosen
    QTest::addColumn<QString>("front");        // which has the focus meanwhile
    QTest::newRow("log's, the main window in front") << QStringList{"main", "log"} << "log"
                                                     << "main";
    QTest::newRow("viewer's, the log in front") << QStringList{"main", "viewer", "log"} << "viewer"
                                                << "log";
    QTest::newRow("viewer's, the main window in front") << QStringList{"main", "log", "viewer"} << "viewer"
                                                        << "main";
    QTest::newRow("log's, the viewer in front") << QStringList{"main", "viewer", "log"} << "log"
                                                << "viewer";
}

// File > "Close Window" closes the window whose menu holds it; the others
// stay open as they were, the main text with them.
void TestWindowMenus::itemActsOnItsOwnWindow() {
    QFETCH(QStringList, windows);
    QFETCH(QString, holder);
    QFETCH(QString, front);
    QHash<QString, QPointer<platform::Window>> opened;
    for (const QString& name : windows) {
        opened.insert(name, open(name));
        QVERIFY(opened.value(name));
    }
    auto* main = qobject_cast<Window1*>(opened.value("main"));
    QVERIFY(main);
    main->TextArea1->setBytes("keep me\n", 78);
    QVERIFY(focus(opened.value(front)));

    press(opened.value(holder), "FileClose");
    QTRY_VERIFY(!opened.value(holder));
    for (const QString& name : windows) {
        if (name != holder)
            QVERIFY2(opened.value(name) && opened.value(name)->isVisible(), qPrintable(name + " closed"));
    }
    QCOMPARE(main->TextArea1->bytes(), QByteArray("keep me\n"));
}

void TestWindowMenus::statesPerWindow_data() {
    QTest::addColumn<QString>("chooser");  // the window in front
    QTest::addColumn<QString>("item");     // the size item chosen in it; "": none
    QTest::addColumn<QString>("other");    // another window, opened before it
    QTest::newRow("viewer in front, main") << "viewer"
                                           << ""
                                           << "main";
    QTest::newRow("viewer in front, log") << "viewer"
                                          << ""
                                          << "log";
    QTest::newRow("log chose 18, main") << "log"
                                        << "fsize18"
                                        << "main";
    QTest::newRow("main chose 9, log") << "main"
                                       << "fsize9"
                                       << "log";
}

// A window in front that sets its items' states (the viewer turns its Font
// menu off as its menus open) or chooses a size (which it marks) changes
// the items of its own menus only: another window's items read as that
// window set them, its Font menu on and its own size marked.
void TestWindowMenus::statesPerWindow() {
    QFETCH(QString, chooser);
    QFETCH(QString, item);
    QFETCH(QString, other);
    platform::Window* theOther = open(other);
    QVERIFY(theOther);
    QCOMPARE(checkedSizes(*theOther), QStringList{"fsize12"});
    platform::Window* window = open(chooser);
    QVERIFY(window);
    emit MainMenuBar::itemIn(*window, "FontMenu").menu()->aboutToShow();
    if (!item.isEmpty()) {
        press(window, item.toLatin1());
        QTRY_COMPARE(checkedSizes(*window), QStringList{item});
    }
    QCOMPARE(MainMenuBar::itemIn(*window, "FontMenu").isEnabled(), chooser != "viewer");
    QVERIFY(MainMenuBar::itemIn(*theOther, "FontMenu").isEnabled());
    QCOMPARE(checkedSizes(*theOther), QStringList{"fsize12"});
}

VELORIN_GUI_TEST_MAIN(TestWindowMenus)
#include "tst_window_menus.moc"

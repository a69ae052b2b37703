/*
 * Checks the menu tree that MainMenuBar puts on a window, the states its items show in several
 * windows, and who is asked when an item is chosen. installedTree() and walk() flatten the
 * installed menus into Entry values, which tree() compares row by row and counts() adds up.
 * HandlingWindow and RecordingApplication log the calls they get, so the routing test can tell who
 * received an item. The tests share one MainMenuBar::instance(), so item states and the
 * application set on it last beyond a test function unless that function puts them back.
 */
#include "accessible_press.h"
#include "app/mainmenubar.h"
#include "platform/window.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace {

// Holds copies of an action's values, not the action, so entries stay usable after their window is
// gone. The parent is empty for a menu on the bar itself.
struct Entry {
    QString name, parent, caption, shortcut;
    bool separator;
};

// The tree as a window's menu bar shows it, depth first.
QList<Entry> walk(const QList<QAction*>& actions, const QString& parent) {
    QList<Entry> entries;
    for (QAction* action : actions) {
        // Portable text reads "Ctrl+Z" in every locale, so the expected shortcuts can be plain
        // strings.
        entries.append({action->objectName(), parent, action->text(),
                        action->shortcut().toString(QKeySequence::PortableText), action->isSeparator()});
        // A menu's own entry goes in before those of its items: FontSize, then fsize9 to fsize18,
        // and only then UntitledSeparator2. The name passed down as parent is the action's, not
        // the QMenu's.
        if (action->menu())
            entries += walk(action->menu()->actions(), action->objectName());
    }
    return entries;
}

// A window with menu handlers of its own.
class HandlingWindow : public platform::Window {
public:
    bool handleMenu(const QString& itemName, int itemIndex) override {
        // Built once and shared by all objects of the class: it holds member pointers, and
        // dispatch() is given the object to call them on.
        static const platform::MenuHandlers<HandlingWindow> handlers{
            {"FileOpen", &HandlingWindow::_FileOpen_Action},
            {"FontSize", &HandlingWindow::_FontSize_Action},
        };
        return handlers.dispatch(*this, itemName, itemIndex);
    }
    bool _FileOpen_Action() {
        calls.append(QStringLiteral("FileOpen"));
        return true;
    }
    // Takes the item's index, which _FileOpen_Action does without; the table accepts both forms.
    // The routing test triggers FontSize and expects no entry from here.
    bool _FontSize_Action(int index) {
        calls.append(QStringLiteral("FontSize %1").arg(index));
        return true;
    }
    void Event_EnableMenuItems() override { ++enableEvents; }
    QStringList calls;
    int enableEvents = 0;
};

class RecordingApplication : public platform::MenuTarget {
public:
    bool handleMenu(const QString& itemName, int itemIndex) override {
        // Logged before the answer is given, so a refused item shows in the list as well.
        calls.append(QStringLiteral("%1 %2").arg(itemName).arg(itemIndex));
        // Refusing EditUndo gives the routing test an item that neither the window nor the
        // application takes.
        return itemName != QLatin1String("EditUndo");
    }
    void Event_EnableMenuItems() override { ++enableEvents; }
    QStringList calls;
    int enableEvents = 0;
};

}  // namespace

class TestMainMenuBar : public QObject {
    Q_OBJECT
private slots:
    void tree_data();
    void tree();
    void counts();
    void statesOfTheApplicationAndOfEachWindow();
    void ownWindowFirstThenApplication();
    void sizeMarksChangeOnlyByCommands();

private:
    QList<Entry> installedTree();
};

// The window dies on return, and its menus with it; the result stays valid because entries hold
// copies.
QList<Entry> TestMainMenuBar::installedTree() {
    QMainWindow window;
    MainMenuBar::instance()->installOn(&window);
    return walk(window.menuBar()->actions(), QString());
}

// The order of the rows is part of what is expected: tree() takes the next entry of the walk for
// each row and looks nothing up by name. A new item needs its row at the same place in the walk,
// and the totals in counts() raised.
void TestMainMenuBar::tree_data() {
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");

    struct Row {
        const char *name, *parent, *caption, *shortcut;
    };
    // clang-format off
    const Row rows[] = {
        {"FileMenu", "", "File", ""},
        {"FileOpen", "FileMenu", "Open File...", ""},
        {"UntitledSeparator0", "FileMenu", "-", ""},
        {"FileClose", "FileMenu", "Close Window", ""},
        {"UntitledSeparator4", "FileMenu", "-", ""},
        {"FileSave", "FileMenu", "Save as...", ""},
        {"UntitledSeparator3", "FileMenu", "-", ""},
        {"FilePreferences", "FileMenu", "Preferences", ""},
        {"UntitledSeparator1", "FileMenu", "-", ""},
        {"FileQuit", "FileMenu", "Quit", ""},
        {"EditMenu", "", "Edit", ""},
        {"EditUndo", "EditMenu", "Undo", "Ctrl+Z"},
        {"EditSeparator1", "EditMenu", "-", ""},
        {"EditCut", "EditMenu", "Cut", "Ctrl+X"},
        {"EditCopy", "EditMenu", "Copy", "Ctrl+C"},
        {"EditPaste", "EditMenu", "Paste", "Ctrl+V"},
        {"EditClear", "EditMenu", "Clear", ""},
        {"EditSeparator2", "EditMenu", "-", ""},
        {"EditSelectAll", "EditMenu", "Select All", "Ctrl+A"},
        {"WindowMenu", "", "Window", ""},
        {"WindowMainWindow", "WindowMenu", "Velorin Window", ""},
        {"WindowHTMLView", "WindowMenu", "HTML Viewer", ""},
        {"UntitledSeparator5", "WindowMenu", "-", ""},
        {"WindowLog", "WindowMenu", "Log", ""},
        {"FontMenu", "", "Font", ""},
        {"FontSize", "FontMenu", "Font Size", ""},
        {"fsize9", "FontSize", "9", ""},
        {"fsize10", "FontSize", "10", ""},
        {"fsize11", "FontSize", "11", ""},
        {"fsize12", "FontSize", "12", ""},
        {"fsize14", "FontSize", "14", ""},
        {"fsize18", "FontSize", "18", ""},
        {"UntitledSeparator2", "FontMenu", "-", ""},
        {"HelpMenu", "", "Help", ""},
        {"HelpManualMenu", "HelpMenu", "Help", ""},
        {"UntitledSeparator", "HelpMenu", "-", ""},
        {"HelpServiceMenu", "HelpMenu", "Astrevale Service and Support", ""},
        {"about_menu", "HelpMenu", "Version Information", ""},
        {"UntitledSeparator6", "HelpMenu", "-", ""},
        {"HelpSite", "HelpMenu", "Astrevale HomePage", ""},
    };
    // clang-format on
    for (const Row& row : rows) {
        // The item's name is the row's tag, which tree() reads back with currentDataTag(), so it
        // has no column.
        QTest::newRow(row.name) << QString::fromLatin1(row.parent) << QString::fromLatin1(row.caption)
                                << QString::fromLatin1(row.shortcut);
    }
}

// Each item sits at its row's place: the walk visits the rows in order.
void TestMainMenuBar::tree() {
    QFETCH(QString, parent);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    // Static because tree() runs once for each row: the menus are installed and walked on the
    // first run only.
    static const QList<Entry> entries = installedTree();
    // Carries the place from one run to the next, so the rows must run from the first on. The row
    // FileQuit run by itself would be compared with entry 0, FileMenu. The step forward comes
    // before the comparisons, so a row that fails does not shift the ones after it.
    static int position = 0;
    QVERIFY(position < entries.size());
    const Entry& entry = entries.at(position++);
    QCOMPARE(entry.name, QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(entry.parent, parent);
    // The caption "-" is only the table's mark for a separator; the action itself must have no
    // text.
    QCOMPARE(entry.separator, caption == QLatin1String("-"));
    // A separator carries no text, which some styles would draw.
    QCOMPARE(entry.caption, entry.separator ? QString() : caption);
    QCOMPARE(entry.shortcut, shortcut);
}

// Catches what tree() cannot: items after its last row. The 40 entries include the five menus on
// the bar, the FontSize submenu and the 10 separators.
void TestMainMenuBar::counts() {
    const QList<Entry> entries = installedTree();
    QCOMPARE(entries.size(), 40);
    QCOMPARE(std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return e.separator; }), 10);
    QCOMPARE(MainMenuBar::instance()->itemNames().size(), 40);
    // The item's data is the index its handlers receive: the 1 here arrives as "WindowLog 1" in
    // the routing test.
    QCOMPARE(MainMenuBar::instance()->item(QStringLiteral("WindowLog"))->data().toInt(), 1);
    QCOMPARE(MainMenuBar::instance()->item(QStringLiteral("nothing")), nullptr);
}

// Each window shows the items in menus of its own. A state the application
// sets on its item shows in every window at once; one a window sets on its
// own item shows there alone. A window that goes takes nothing another one
// shows.
void TestMainMenuBar::statesOfTheApplicationAndOfEachWindow() {
    MainMenuBar* bar = MainMenuBar::instance();
    // On the heap so that it can go before the other two windows get their menus. Had it taken
    // shared items with it, the walk of the second window would find fewer than 40.
    auto gone = std::make_unique<QMainWindow>();
    bar->installOn(gone.get());
    gone.reset();
    QMainWindow first, second;
    bar->installOn(&first);
    bar->installOn(&second);
    QCOMPARE(walk(second.menuBar()->actions(), QString()).size(), 40);

    QAction* save = bar->item(QStringLiteral("FileSave"));
    QAction* size = bar->item(QStringLiteral("fsize12"));
    save->setEnabled(false);
    size->setCheckable(true);
    size->setChecked(true);
    for (QMainWindow* window : {&first, &second}) {
        QVERIFY(!MainMenuBar::itemIn(*window, "FileSave").isEnabled());
        QVERIFY(MainMenuBar::itemIn(*window, "fsize12").isChecked());
    }
    // The way back must reach the windows too. It also leaves the shared items enabled and
    // unmarked for later tests.
    save->setEnabled(true);
    size->setChecked(false);
    QVERIFY(MainMenuBar::itemIn(first, "FileSave").isEnabled());
    QVERIFY(!MainMenuBar::itemIn(second, "fsize12").isChecked());

    // Now the other direction, on items not touched above, so that no earlier state can pass for a
    // result.
    MainMenuBar::itemIn(first, "FontMenu").setEnabled(false);
    MainMenuBar::itemIn(first, "fsize14").setCheckable(true);
    MainMenuBar::itemIn(first, "fsize14").setChecked(true);
    QVERIFY(MainMenuBar::itemIn(second, "FontMenu").isEnabled());
    QVERIFY(!MainMenuBar::itemIn(second, "fsize14").isChecked());
    QVERIFY(bar->item(QStringLiteral("FontMenu"))->isEnabled());
    QVERIFY(!bar->item(QStringLiteral("fsize14"))->isChecked());
    // itemIn() throws for an unknown name, where item() returns null.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, MainMenuBar::itemIn(first, "nothing"));
}

// An item chosen in a window's menus, by a click, a key or assistive
// technology, goes to that window, whichever window is in front, then to
// the application; the application's own item goes to the application
// alone. A window's menus, opening, bring that window's states up to date.
void TestMainMenuBar::ownWindowFirstThenApplication() {
    RecordingApplication application;
    MainMenuBar* bar = MainMenuBar::instance();
    bar->setApplication(&application);
    HandlingWindow window, front;
    bar->installOn(&window);
    bar->installOn(&front);
    window.show();
    front.show();
    front.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&front));

    QVERIFY(bar->send(&window, QStringLiteral("FileOpen")));                       // the window's
    QVERIFY(bar->send(&window, QStringLiteral("WindowLog")));                      // the application's
    QVERIFY(!bar->send(&window, QStringLiteral("EditUndo")));                      // nobody's
    window.menuBar()->findChild<QAction*>(QStringLiteral("FontSize"))->trigger();  // a menu is no command
    window.menuBar()->findChild<QAction*>(QStringLiteral("FileOpen"))->trigger();  // chosen by the user
    pressMenuItem(&window, QStringLiteral("FileOpen"));                            // by a screen reader
    bar->item(QStringLiteral("FileOpen"))->trigger();                              // no window's
    // One entry each from send(), trigger() and pressMenuItem(); triggering FontSize adds none.
    QCOMPARE(window.calls, (QStringList{"FileOpen", "FileOpen", "FileOpen"}));
    QCOMPARE(front.calls, QStringList());
    // The window's three FileOpen calls are absent, as an item the window takes goes no further.
    // The one listed came from the shared item.
    QCOMPARE(application.calls, (QStringList{"WindowLog 1", "EditUndo 0", "FileOpen 0"}));

    // Taken just before the signal, so that only the events it causes are counted.
    const int windowEvents = window.enableEvents;
    const int frontEvents = front.enableEvents;
    emit window.menuBar()->findChild<QMenu*>()->aboutToShow();
    QCOMPARE(window.enableEvents, windowEvents + 1);
    QCOMPARE(front.enableEvents, frontEvents);
    QCOMPARE(application.enableEvents, 1);
    // The bar outlives this function's local application and must not keep a pointer to it.
    bar->setApplication(nullptr);
}

// Choosing a size item that nobody handles leaves the marks as they were,
// whether the item is chosen itself or in a window's menu: only a window's
// size command moves the one check mark.
void TestMainMenuBar::sizeMarksChangeOnlyByCommands() {
    MainMenuBar* bar = MainMenuBar::instance();
    const QStringList sizes{"fsize9", "fsize10", "fsize11", "fsize12", "fsize14", "fsize18"};
    // Sets all six, since earlier tests may have left states on the shared items.
    for (const QString& name : sizes) {
        bar->item(name)->setCheckable(true);
        bar->item(name)->setChecked(name == "fsize12");
    }
    QMainWindow window;
    bar->installOn(&window);
    // Triggering a checkable action flips its mark: left at that, fsize18 would gain one and
    // fsize12 lose its own. Both cases are tried on the shared items, then in the window, whose
    // plain QMainWindow has no handlers.
    bar->item(QStringLiteral("fsize18"))->trigger();
    bar->item(QStringLiteral("fsize12"))->trigger();
    window.menuBar()->findChild<QAction*>(QStringLiteral("fsize14"))->trigger();
    window.menuBar()->findChild<QAction*>(QStringLiteral("fsize12"))->trigger();
    QStringList checked, shownChecked;
    for (const QString& name : sizes) {
        if (bar->item(name)->isChecked())
            checked << name;
        if (window.menuBar()->findChild<QAction*>(name)->isChecked())
            shownChecked << name;
    }
    QCOMPARE(checked, QStringList{"fsize12"});
    QCOMPARE(shownChecked, QStringList{"fsize12"});
}

QTEST_MAIN(TestMainMenuBar)
#include "tst_mainmenubar.moc"

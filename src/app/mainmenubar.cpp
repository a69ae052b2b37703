#include "app/mainmenubar.h"

#include "app/windows.h"
#include "platform/guards.h"
#include "platform/while_answering.h"

#include "platform/window.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

#include <stdexcept>
#include <string>
#include <utility>

namespace {

// Item kinds. The platform's menu roles carry them: application items belong
// to the program as a whole; the quit item ends the program when no handler
// takes its command.
enum class Kind { Plain, Application, Preferences, Quit };

struct ItemRow {
    const char* name;
    const char* caption;  // "-" makes a separator
    const char* parent;   // "" for the top menus
    Kind kind;
    int index;  // -1: the item has no index
    const char* shortcut;
};

constexpr int kNoIndex = -1;

// The whole tree in building order: each top menu, then its items.
// clang-format off
constexpr ItemRow kItems[] = {
    {"FileMenu", "File", "", Kind::Plain, kNoIndex, ""},
    {"FileOpen", "Open File...", "FileMenu", Kind::Plain, kNoIndex, ""},
    {"UntitledSeparator0", "-", "FileMenu", Kind::Plain, kNoIndex, ""},
    {"FileClose", "Close Window", "FileMenu", Kind::Plain, kNoIndex, ""},
    {"UntitledSeparator4", "-", "FileMenu", Kind::Plain, kNoIndex, ""},
    {"FileSave", "Save as...", "FileMenu", Kind::Plain, kNoIndex, ""},
    {"UntitledSeparator3", "-", "FileMenu", Kind::Plain, kNoIndex, ""},
    {"FilePreferences", "Preferences", "FileMenu", Kind::Preferences, kNoIndex, ""},
    {"UntitledSeparator1", "-", "FileMenu", Kind::Plain, kNoIndex, ""},
    {"FileQuit", "Quit", "FileMenu", Kind::Quit, kNoIndex, ""},

    {"EditMenu", "Edit", "", Kind::Plain, kNoIndex, ""},
    {"EditUndo", "Undo", "EditMenu", Kind::Plain, kNoIndex, "Ctrl+Z"},
    {"EditSeparator1", "-", "EditMenu", Kind::Plain, kNoIndex, ""},
    {"EditCut", "Cut", "EditMenu", Kind::Plain, kNoIndex, "Ctrl+X"},
    {"EditCopy", "Copy", "EditMenu", Kind::Plain, kNoIndex, "Ctrl+C"},
    {"EditPaste", "Paste", "EditMenu", Kind::Plain, kNoIndex, "Ctrl+V"},
    {"EditClear", "Clear", "EditMenu", Kind::Plain, kNoIndex, ""},
    {"EditSeparator2", "-", "EditMenu", Kind::Plain, kNoIndex, ""},
    {"EditSelectAll", "Select All", "EditMenu", Kind::Application, kNoIndex, "Ctrl+A"},

    {"WindowMenu", "Window", "", Kind::Application, 0, ""},
    {"WindowMainWindow", "Velorin Window", "WindowMenu", Kind::Plain, 1, ""},
    {"WindowHTMLView", "HTML Viewer", "WindowMenu", Kind::Plain, 1, ""},
    {"UntitledSeparator5", "-", "WindowMenu", Kind::Plain, kNoIndex, ""},
    {"WindowLog", "Log", "WindowMenu", Kind::Plain, 1, ""},

    {"FontMenu", "Font", "", Kind::Application, kNoIndex, ""},
    {"FontSize", "Font Size", "FontMenu", Kind::Plain, 1, ""},
    {"fsize9", "9", "FontSize", Kind::Application, kNoIndex, ""},
    {"fsize10", "10", "FontSize", Kind::Application, kNoIndex, ""},
    {"fsize11", "11", "FontSize", Kind::Application, kNoIndex, ""},
    {"fsize12", "12", "FontSize", Kind::Application, kNoIndex, ""},
    {"fsize14", "14", "FontSize", Kind::Application, kNoIndex, ""},
    {"fsize18", "18", "FontSize", Kind::Application, kNoIndex, ""},
    {"UntitledSeparator2", "-", "FontMenu", Kind::Plain, kNoIndex, ""},

    {"HelpMenu", "Help", "", Kind::Application, 0, ""},
    {"HelpManualMenu", "Help", "HelpMenu", Kind::Plain, 1, ""},
    {"UntitledSeparator", "-", "HelpMenu", Kind::Application, kNoIndex, ""},
    {"HelpServiceMenu", "Astrevale Service and Support", "HelpMenu", Kind::Plain, kNoIndex, ""},
    {"about_menu", "Version Information", "HelpMenu", Kind::Application, kNoIndex, ""},
    {"UntitledSeparator6", "-", "HelpMenu", Kind::Plain, kNoIndex, ""},
    {"HelpSite", "Astrevale HomePage", "HelpMenu", Kind::Application, kNoIndex, ""},
};
// clang-format on

QAction::MenuRole roleOf(Kind kind) {
    switch (kind) {
    case Kind::Plain:
        return QAction::NoRole;
    case Kind::Application:
        return QAction::ApplicationSpecificRole;
    case Kind::Preferences:
        return QAction::PreferencesRole;
    case Kind::Quit:
        return QAction::QuitRole;
    }
    return QAction::NoRole;
}

bool isSeparator(const ItemRow& row) { return QLatin1String(row.caption) == QLatin1String("-"); }

// The items that hold others: the top menus and the Font Size submenu.
const QSet<QString>& menuNames() {
    static const QSet<QString> names = [] {
        QSet<QString> parents;
        for (const ItemRow& row : kItems) {
            if (*row.parent)
                parents.insert(QString::fromLatin1(row.parent));
        }
        return parents;
    }();
    return names;
}

// What every action of the row's item carries for good: its name, role,
// index and shortcut. A separator shows no text: some styles draw a
// separator's text beside its line.
void describe(QAction& action, const ItemRow& row) {
    action.setObjectName(QString::fromLatin1(row.name));
    action.setMenuRole(roleOf(row.kind));
    if (row.index != kNoIndex)
        action.setData(row.index);
    action.setSeparator(isSeparator(row));
    action.setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
}

// Gives an action in a window's menu the item's states: those it starts
// with.
void showStates(const QAction& item, QAction& shown) {
    shown.setText(item.text());
    shown.setEnabled(item.isEnabled());
    shown.setVisible(item.isVisible());
    shown.setCheckable(item.isCheckable());
    shown.setChecked(item.isChecked());
}

QAction* shownIn(const QMainWindow& window, const QString& name) {
    QWidget* bar = window.menuWidget();
    return bar ? bar->findChild<QAction*>(name) : nullptr;
}

MainMenuBar* theBar = nullptr;

}  // namespace

MainMenuBar* MainMenuBar::instance() {
    if (!theBar) {
        theBar = new MainMenuBar;
        // Actions with shortcuts leave the application's shortcut map when
        // deleted: release them while the application still exists.
        qAddPostRoutine([] {
            delete theBar;
            theBar = nullptr;
        });
    }
    return theBar;
}

MainMenuBar::MainMenuBar() { build(); }

MainMenuBar::~MainMenuBar() = default;

void MainMenuBar::build() {
    for (const ItemRow& row : kItems) {
        const QString name = QString::fromLatin1(row.name);
        auto* action = new QAction(isSeparator(row) ? QString() : QString::fromLatin1(row.caption), this);
        describe(*action, row);
        action->setVisible(true);
        if (!menuNames().contains(name)) {
            connect(action, &QAction::triggered, this, [this, action, name](bool checked) {
                // Qt toggles a checkable item by itself; the marks are the
                // windows' to set, through their commands.
                if (action->isCheckable())
                    action->setChecked(!checked);
                sendFrom(*action, nullptr, name);
            });
        }
        m_items.insert(name, action);
        m_names.append(name);
        m_itemStates.insert(name, statesOf(*action));
        connect(action, &QAction::changed, this, [this, name] { showChange(name); });
    }
}

MainMenuBar::States MainMenuBar::statesOf(const QAction& action) {
    return {action.text(), action.isEnabled(), action.isVisible(), action.isCheckable(), action.isChecked()};
}

// Only what changed on the application's item goes to the windows: the
// states a window set on its own action stay as it set them.
void MainMenuBar::showChange(const QString& name) {
    const States now = statesOf(*m_items.value(name));
    const States before = std::exchange(m_itemStates[name], now);
    m_windows.removeAll(nullptr);
    for (const QPointer<QMainWindow>& window : std::as_const(m_windows)) {
        QAction* shown = shownIn(*window, name);
        if (!shown)
            continue;
        if (now.text != before.text)
            shown->setText(now.text);
        if (now.enabled != before.enabled)
            shown->setEnabled(now.enabled);
        if (now.visible != before.visible)
            shown->setVisible(now.visible);
        if (now.checkable != before.checkable)
            shown->setCheckable(now.checkable);
        if (now.checked != before.checked)
            shown->setChecked(now.checked);
    }
}

void MainMenuBar::installOn(QMainWindow* window) {
    m_windows.removeAll(nullptr);
    m_windows.append(window);
    QHash<QString, QWidget*> holders{{QString(), window->menuBar()}};
    for (const ItemRow& row : kItems) {
        const QString name = QString::fromLatin1(row.name);
        QWidget* holder = holders.value(QString::fromLatin1(row.parent));
        QAction* item = m_items.value(name);
        QAction* shown = nullptr;
        if (menuNames().contains(name)) {
            auto* menu = new QMenu(holder);
            connect(menu, &QMenu::aboutToShow, this, [this, window] { enableMenuItems(window); });
            holders.insert(name, menu);
            shown = menu->menuAction();
        } else {
            shown = new QAction(holder);
            connect(shown, &QAction::triggered, this, [this, window, shown, name](bool checked) {
                // Qt toggles a checkable action by itself; the marks are
                // the window's to set, through its commands.
                if (shown->isCheckable())
                    shown->setChecked(!checked);
                sendFrom(*shown, window, name);
            });
        }
        describe(*shown, row);
        showStates(*item, *shown);
        holder->addAction(shown);
    }
}

QAction* MainMenuBar::item(const QString& name) const { return m_items.value(name); }

void MainMenuBar::setApplication(platform::MenuTarget* application) { m_application = application; }

QAction& MainMenuBar::itemIn(const QMainWindow& window, const char* name) {
    if (QAction* shown = shownIn(window, QLatin1String(name)))
        return *shown;
    throw std::logic_error(std::string("no menu item ") + name);
}

bool MainMenuBar::send(QMainWindow* window, const QString& itemName) {
    const QAction* action = item(itemName);
    return action && sendFrom(*action, window, itemName);
}

bool MainMenuBar::sendFrom(const QAction& chosen, QMainWindow* window, const QString& itemName) {
    // While a command waits for its work, no other command runs, however
    // its item was chosen (an accessibility action chooses one without a
    // key or a click): the menus are in the waiting windows.
    if (!platform::takesUserInput(chosen))
        return true;
    // A command's handler reports its own failures; one that still escapes
    // is told here rather than passed into Qt.
    try {
        return dispatch(window, itemName);
    } catch (...) {
        platform::reportUnexpected(QStringLiteral("_%1_Action").arg(itemName));
        return true;
    }
}

bool MainMenuBar::dispatch(QMainWindow* window, const QString& itemName) {
    const QAction* action = item(itemName);
    if (!action)
        return false;
    const int index = action->data().toInt();
    // A window on its way out handles nothing: the command goes on to the
    // application. One closed while its command runs is deleted once the
    // command is done with it, as for a bound handler. Qt defers it so for
    // a command chosen from the event loop; one sent from none would lose
    // its window in the next event loop it runs (its box's, after a wait).
    if (auto* holder = qobject_cast<platform::Window*>(window); holder && !holder->isClosing()) {
        const platform::Window::DeletionHeld held(*holder);
        if (holder->handleMenu(itemName, index))
            return true;
    }
    if (m_application && m_application->handleMenu(itemName, index))
        return true;
    if (action->menuRole() == QAction::QuitRole) {
        app::quitProgram();
        return true;
    }
    return false;
}

void MainMenuBar::enableMenuItems(QMainWindow* window) {
    try {
        if (auto* holder = qobject_cast<platform::Window*>(window); holder && !holder->isClosing())
            holder->Event_EnableMenuItems();
        if (m_application)
            m_application->Event_EnableMenuItems();
    } catch (...) {
        platform::reportUnexpected(QStringLiteral("Event_EnableMenuItems"));
    }
}

void MainMenuBar::enableMenuItems() {
    m_windows.removeAll(nullptr);
    const QList<QPointer<QMainWindow>> windows = m_windows;
    for (const QPointer<QMainWindow>& window : windows) {
        if (window)
            enableMenuItems(window);
    }
}

#pragma once
// The program's one menu bar: File, Edit, Window, Font and Help.
//
// There is one QAction per menu item, named after the item: the
// application's. Each window shows the items with menus and actions of its
// own, built when the bar is installed on it and deleted with it. A window's
// action is the item in that window: it starts with the item's states and
// then holds the window's own (its enabled state, its check mark), which
// the window sets on it and no other window changes; only a state the
// application sets on its item shows in every window. Choosing an item in a
// window offers its command to that window, whichever window is in front,
// then to the application. Each of those actions sits in one menu only, so
// the accessible item a screen reader reaches it by belongs to that menu
// alone, and no window that goes takes with it what another one shows.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QAction;
class QMainWindow;

namespace platform {
class MenuTarget;
}

class MainMenuBar : public QObject {
    Q_OBJECT
public:
    // The shared menu bar, built on first use.
    static MainMenuBar* instance();

    ~MainMenuBar() override;

    // Builds the five top menus in the window's menu bar, owned by the
    // window: each of their actions is the item of its name in that window
    // (text, enabled, visible, checkable and checked as the item's until the
    // window sets its own) and chooses it for that window.
    void installOn(QMainWindow* window);

    // The application's item of that name, or nullptr. A state set on it
    // shows in every window; it is in no menu itself, and choosing it
    // chooses it for no window.
    QAction* item(const QString& name) const;

    // The item of that name in the window's menus, whose states are the
    // window's own. Throws when the window shows no such item.
    static QAction& itemIn(const QMainWindow& window, const char* name);

    // Item names in building order, separators and menus included.
    const QStringList& itemNames() const { return m_names; }

    // Where commands go that the window leaves unhandled.
    void setApplication(platform::MenuTarget* application);

    // Offers the item's command to the window (none: to no window), then
    // to the application; the quit item quits when neither handles it. True
    // when someone handled it. Choosing the item in the window's menus does
    // the same.
    bool send(QMainWindow* window, const QString& itemName);

    // Has the window, then the application, bring the states of the
    // window's items up to date, as before one of its menus opens.
    void enableMenuItems(QMainWindow* window);

    // The same for every window that shows the items.
    void enableMenuItems();

private:
    MainMenuBar();
    void build();
    // Runs the item's command as send() does when the user's input reaches
    // `chosen`, the action it was chosen through; true without running it
    // when not.
    bool sendFrom(const QAction& chosen, QMainWindow* window, const QString& itemName);
    bool dispatch(QMainWindow* window, const QString& itemName);

    // What an action shows that can change.
    struct States {
        QString text;
        bool enabled = true, visible = true, checkable = false, checked = false;
    };
    static States statesOf(const QAction& action);
    // Shows in every window what changed on the application's item.
    void showChange(const QString& name);

    QHash<QString, QAction*> m_items;
    QStringList m_names;
    QList<QPointer<QMainWindow>> m_windows;  // that show the items
    QHash<QString, States> m_itemStates;     // of the application's items, as last shown
    platform::MenuTarget* m_application = nullptr;
};

#pragma once
// The program's one menu bar: File, Edit, Window, Font and Help.
//
// There is one QAction per menu item, named after the item, and its enabled,
// checked and visible states are the item's in every window. Each window
// shows the items with menus and actions of its own, built when the bar is
// installed on it and deleted with it. Each of those actions sits in one
// menu only, so the accessible item a screen reader reaches it by belongs to
// that menu alone, and no window that goes takes with it what another one
// shows. Choosing an item in any window offers its command to the front
// window first, then to the application.

#include <QHash>
#include <QObject>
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
    // window: each of their actions shows the item of its name (text,
    // enabled, visible, checkable and checked as the item's) and chooses it.
    void installOn(QMainWindow* window);

    // The item of that name, or nullptr. Its states are what every window
    // shows; it is in no menu itself.
    QAction* item(const QString& name) const;

    // Item names in building order, separators and menus included.
    const QStringList& itemNames() const { return m_names; }

    // Where commands go that the front window leaves unhandled.
    void setApplication(platform::MenuTarget* application);

    // Offers the item's command to the front window, then to the
    // application; the quit item quits when neither handles it. True when
    // someone handled it.
    bool send(const QString& itemName);

    // Has the front window and the application bring the items' enabled
    // states up to date.
    void enableMenuItems();

private:
    MainMenuBar();
    void build();
    // Runs the item's command as send() does when the user's input reaches
    // `chosen`, the action it was chosen through; true without running it
    // when not.
    bool sendFrom(const QAction& chosen, const QString& itemName);
    bool dispatch(const QString& itemName);

    QHash<QString, QAction*> m_items;
    QStringList m_names;
    platform::MenuTarget* m_application = nullptr;
};

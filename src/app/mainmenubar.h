#pragma once
// The program's one menu bar: File, Edit, Window, Font and Help.
//
// There is one QAction per menu item, named after the item, so a window that
// installs the bar shows the very same actions: enabled, checked and visible
// states are shared by every window. Choosing an item offers its command to
// the front window first, then to the application.

#include <QHash>
#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;

namespace platform {
class MenuTarget;
}

class MainMenuBar : public QObject {
    Q_OBJECT
public:
    // The shared menu bar, built on first use.
    static MainMenuBar* instance();

    ~MainMenuBar() override;

    // Puts the five top menus into the window's menu bar.
    void installOn(QMainWindow* window);

    // The item of that name, or nullptr.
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
    bool dispatch(const QString& itemName);

    QHash<QString, QAction*> m_items;
    QStringList m_names;
    std::vector<std::unique_ptr<QMenu>> m_menus;  // top menus and the Font Size submenu
    QList<QAction*> m_topMenus;
    platform::MenuTarget* m_application = nullptr;
};

#pragma once
// A control or a menu item pressed as assistive technology presses it (a
// screen reader, voice control): through its accessibility action, past the
// mouse and the keys.

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

inline void pressAccessibly(QObject* object) {
    QAccessibleInterface* control = QAccessible::queryAccessibleInterface(object);
    QVERIFY(control && control->actionInterface());
    control->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// The accessible item of a menu's action, as the menu that holds it shows
// it; nullptr when it is in no menu.
inline QAccessibleInterface* accessibleMenuItem(QAction* action) {
    for (QObject* holder : action->associatedObjects()) {
        auto* menu = qobject_cast<QMenu*>(holder);
        QAccessibleInterface* list = menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
        for (int i = 0; list && i < list->childCount(); ++i) {
            if (list->child(i)->object() == action)
                return list->child(i);
        }
    }
    return nullptr;
}

// The item of that name in the window's menus, chosen in its menu.
inline void pressMenuItem(QMainWindow* window, const QString& name) {
    QVERIFY(window);
    auto* action = window->menuBar()->findChild<QAction*>(name);
    QVERIFY(action);
    QAccessibleInterface* item = accessibleMenuItem(action);
    QVERIFY2(item, "the item is in no menu");
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// The same in the front window's menus.
inline void pressMenuItem(const QString& name) {
    pressMenuItem(qobject_cast<QMainWindow*>(QApplication::activeWindow()), name);
}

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

// The item of that name in the front window's menus, chosen in its menu.
inline void pressMenuItem(const QString& name) {
    auto* front = qobject_cast<QMainWindow*>(QApplication::activeWindow());
    QVERIFY(front);
    auto* action = front->menuBar()->findChild<QAction*>(name);
    QVERIFY(action);
    for (QObject* holder : action->associatedObjects()) {
        auto* menu = qobject_cast<QMenu*>(holder);
        QAccessibleInterface* list = menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
        for (int i = 0; list && i < list->childCount(); ++i) {
            if (list->child(i)->object() == action) {
                list->child(i)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                return;
            }
        }
    }
    QFAIL("the item is in no menu");
}

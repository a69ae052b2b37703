#pragma once
// A control or a menu item pressed as assistive technology presses it (a
// screen reader, voice control): through its accessibility action, past the
// mouse and the keys.

#include "app/mainmenubar.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QMenu>
#include <QTest>

inline void pressAccessibly(QObject* object) {
    QAccessibleInterface* control = QAccessible::queryAccessibleInterface(object);
    QVERIFY(control && control->actionInterface());
    control->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// The item of the program's menu bar by its name, chosen in its menu.
inline void pressMenuItem(const QString& name) {
    QAction* action = MainMenuBar::instance()->item(name);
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

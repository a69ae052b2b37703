/*
 * Answers Qt's request for an accessible reading of a combo box with one that takes its children,
 * text and state from the live widget at each query. Nothing is cached, so a list that turns
 * editable later reads correctly. The factory is installed once, and Qt then calls it whenever a
 * widget's reading is first needed; requests not handled here go to QAccessibleWidget.
 */
#include "platform/controls/list_accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace platform {

namespace {

// What Qt's own reading of a list offers (the list of rows and, for an
// editable list, its field as children; the press that opens or closes the
// rows), with the list's accessible name as its name.
class NamedList : public QAccessibleWidget {
public:
    explicit NamedList(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    // Must agree with child(): index 0 is the rows, index 1 the field, which exists only while the
    // list is editable.
    int childCount() const override { return list()->isEditable() ? 2 : 1; }

    QAccessibleInterface* child(int index) const override {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(list()->view());
        if (index == 1 && list()->isEditable())
            return QAccessible::queryAccessibleInterface(list()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int index = 0; index < childCount(); ++index) {
            // Compares the objects behind the interfaces, so another interface to the same widget
            // still matches.
            if (QAccessibleInterface* own = this->child(index); own && own->object() == child->object())
                return index;
        }
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        const QLineEdit* field = list()->isEditable() ? list()->lineEdit() : nullptr;
        // The point is in screen coordinates. Null outside the field means that no child is hit,
        // only the list itself.
        return field && field->rect().contains(field->mapFromGlobal(QPoint(x, y))) ? child(1) : nullptr;
    }

    // The field of an editable list has the keyboard in it.
    QAccessibleInterface* focusChild() const override { return list()->isEditable() ? child(1) : nullptr; }

    QString text(QAccessible::Text kind) const override {
        const QString value = list()->isEditable() ? list()->lineEdit()->text() : list()->currentText();
        // Without an accessible name, a list showing "WebKit" gives "WebKit" as both name and
        // value.
        if (kind == QAccessible::Name)
            return list()->accessibleName().isEmpty() ? value : list()->accessibleName();
        if (kind == QAccessible::Value)
            return value;
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = list()->isEditable();
        state.expandable = true;
        // The rows live in the popup, so they are visible only while it is open; doAction() relies
        // on the same test to toggle.
        state.expanded = list()->view()->isVisible();
        return state;
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override {
        if (name != showMenuAction() && name != pressAction())
            return QAccessibleWidget::doAction(name);
        if (list()->view()->isVisible())
            list()->hidePopup();
        else
            list()->showPopup();
    }

private:
    QComboBox* list() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* namedListOf(const QString& className, QObject* object) {
    // Qt asks with the object's own class name first, then its base classes', so subclasses arrive
    // here too unless another factory answers earlier. Null passes the request on.
    if (className != QLatin1String("QComboBox"))
        return nullptr;
    auto* list = qobject_cast<QComboBox*>(object);
    return list ? new NamedList(list) : nullptr;
}

}  // namespace

void nameListsByTheirNames() { QAccessible::installFactory(namedListOf); }

}  // namespace platform

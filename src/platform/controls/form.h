#pragma once
// Builds a window's controls from its design table.
//
// Each row becomes a real Qt widget of its kind, named after the control
// (objectName) and announced under its caption (accessibleName), placed on
// the control its row names as parent (on the given page of a tab panel),
// and kept at its design distances by the anchor layout.

#include "platform/controls/anchorlayout.h"
#include "platform/controls/design.h"

#include <QHash>
#include <QString>

#include <span>
#include <stdexcept>
#include <string>
#include <vector>

class QWidget;

namespace platform {

class Form {
public:
    // content: the window's content area, designed at designSize.
    Form(QWidget* content, QSize designSize);

    // Creates the rows' controls in order; a parent must come before the
    // controls it holds.
    void create(std::span<const DesignRow> rows);

    // The control created under name, as its kind. Throws when there is
    // none of that kind: a table and its window disagree.
    template <class T>
    T* get(const char* name) const {
        return get<T>(name, -1);
    }

    // The member of the control set name with that index, as its kind;
    // index -1 stands for a control that belongs to no set.
    template <class T>
    T* get(const char* name, int index) const {
        if (T* control = qobject_cast<T*>(m_controls.value(keyOf(name, index))))
            return control;
        throw std::logic_error(std::string("no control of the expected kind: ") + name +
                               (index < 0 ? std::string() : "(" + std::to_string(index) + ")"));
    }

    QWidget* content() const { return m_content; }

private:
    static QString keyOf(const char* name, int index);
    QObject* make(const DesignRow& row, QWidget* parent) const;
    void setTabOrder() const;

    struct TabStop {
        QWidget* control;
        int tabIndex;
    };

    QWidget* m_content;
    QRect m_contentDesign;
    QHash<QString, QObject*> m_controls;
    QHash<QString, QRect> m_designRects;  // of the containers, in window coordinates
    std::vector<TabStop> m_tabStops;      // of every control created, in creation order
    AnchorLayout* m_layout;
};

}  // namespace platform

#pragma once
// Keeps controls at their design distances to the edges of their container
// that they are locked to, as the container is resized.
//
// A control locked left and right widens with its container, one locked
// right only moves with the right edge, one locked to neither keeps its
// place; the same for top and bottom. The container is the control the design
// names as parent (the window, a tab panel, a group box, a frame); a control
// on a tab page is placed relative to its tab panel, so it stays on its page
// however small the window gets.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <vector>

namespace platform {

class AnchorLayout : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Places control (a child of container, or of one of container's tab
    // pages) now and on every later resize. design: the control's rectangle
    // in window coordinates; containerDesign: the container's.
    void add(QWidget* control, QWidget* container, const QRect& design, const QRect& containerDesign, unsigned locks);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Item {
        QPointer<QWidget> control;
        QWidget* container;
        QWidget* watched;  // whose resize or move calls for a new place
        QRect design;      // relative to the container at its design size
        QSize containerDesignSize;
        unsigned locks;
    };
    void place(const Item& item) const;

    std::vector<Item> m_items;
};

}  // namespace platform

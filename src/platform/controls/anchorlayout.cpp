#include "platform/controls/anchorlayout.h"

#include "platform/controls/design.h"

#include <QEvent>

namespace platform {

namespace {

// One axis: the design span [pos, pos + len) in a container designed
// designExtent long and now extent long.
std::pair<int, int> anchor(int pos, int len, int designExtent, int extent, bool lockNear, bool lockFar) {
    const int grow = extent - designExtent;
    if (lockNear && lockFar)
        return {pos, len + grow};
    if (lockFar)
        return {pos + grow, len};
    return {pos, len};
}

}  // namespace

void AnchorLayout::add(QWidget* control, QWidget* container, const QRect& design, const QRect& containerDesign,
                       unsigned locks) {
    QWidget* host = control->parentWidget();
    // A tab page fills its panel's page stack: the stack moves when the tab
    // bar changes its height, and is resized with the panel.
    QWidget* watched = host == container ? host : host->parentWidget();
    watched->installEventFilter(this);
    m_items.push_back(
        {control, container, watched, design.translated(-containerDesign.topLeft()), containerDesign.size(), locks});
    place(m_items.back());
}

bool AnchorLayout::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
        for (const Item& item : m_items) {
            if (item.watched == watched)
                place(item);
        }
    }
    return QObject::eventFilter(watched, event);
}

void AnchorLayout::place(const Item& item) const {
    if (!item.control)
        return;
    const QSize now = item.container->size();
    const auto [x, w] = anchor(item.design.x(), item.design.width(), item.containerDesignSize.width(), now.width(),
                               item.locks & Left, item.locks & Right);
    const auto [y, h] = anchor(item.design.y(), item.design.height(), item.containerDesignSize.height(), now.height(),
                               item.locks & Top, item.locks & Bottom);
    QPoint origin;  // of the control's Qt parent, in container coordinates
    if (item.watched != item.container)
        origin = item.watched->mapTo(item.container, QPoint());
    item.control->setGeometry(QRect(x, y, w, h).translated(-origin));
}

}  // namespace platform

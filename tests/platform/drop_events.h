#pragma once
// A drop as Qt delivers it to the widget under the pointer: the drag's entry,
// then, if the widget takes it, the drop.

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

// True when the widget took the drop.
inline bool sendDrop(QWidget* target, const QMimeData* data, QPoint at = QPoint(5, 5)) {
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &dropped);
    return dropped.isAccepted();
}

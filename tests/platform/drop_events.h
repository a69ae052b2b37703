#pragma once
// A drop as Qt delivers it to the widget under the pointer: the drag's entry,
// then, if the widget takes it, the drop. The drag offers a copy or a move
// and proposes the move, as Qt's own drags and those of most editors and
// file managers do.

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

// A drag event whose source proposes a move where it offers one.
template <class Event>
struct MoveProposed : Event {
    MoveProposed(QPoint at, Qt::DropActions offered, const QMimeData* data)
        : Event(at, offered, data, Qt::LeftButton, Qt::NoModifier) {
        if (offered.testFlag(Qt::MoveAction))
            this->m_defaultAction = this->m_dropAction = Qt::MoveAction;
    }
};

// Whether the widget takes the drag as it enters, so that a drop may come.
inline bool dragEnters(QWidget* target, const QMimeData* data, QPoint at = QPoint(5, 5),
                       Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction) {
    MoveProposed<QDragEnterEvent> enter(at, offered, data);
    QCoreApplication::sendEvent(target, &enter);
    return enter.isAccepted();
}

// What the drag's source is told of the drop: the action the widget took
// it with, or Qt::IgnoreAction where it refused it, as the drag entered or
// at the drop.
inline Qt::DropAction sendDrop(QWidget* target, const QMimeData* data, QPoint at = QPoint(5, 5),
                               Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction) {
    if (!dragEnters(target, data, at, offered))
        return Qt::IgnoreAction;
    MoveProposed<QDropEvent> dropped(at, offered, data);
    QCoreApplication::sendEvent(target, &dropped);
    return dropped.isAccepted() ? dropped.dropAction() : Qt::IgnoreAction;
}

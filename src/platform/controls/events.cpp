#include "platform/controls/events.h"

#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace platform {

namespace {

class FocusWatch : public QObject {
public:
    FocusWatch(QWidget* control, std::function<void()> handler) : QObject(control), m_handler(std::move(handler)) {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn)
            m_handler();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_handler;
};

class DropWatch : public QObject {
public:
    DropWatch(QWidget* control, std::function<void(const QMimeData&)> handler)
        : QObject(control), m_control(control), m_handler(std::move(handler)) {
        // A scroll area takes its drops on its viewport.
        auto* area = qobject_cast<QAbstractScrollArea*>(control);
        QWidget* target = area ? area->viewport() : control;
        control->setAcceptDrops(true);
        target->setAcceptDrops(true);
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
            return QObject::eventFilter(watched, event);
        auto* drop = static_cast<QDropEvent*>(event);
        if (ownDrag(drop))
            return false;
        const QMimeData* data = drop->mimeData();
        if (!data || !(data->hasUrls() || data->hasText())) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        if (type == QEvent::Drop)
            m_handler(*data);
        return true;
    }

private:
    bool ownDrag(const QDropEvent* drop) const {
        auto* source = qobject_cast<QWidget*>(drop->source());
        return source && (source == m_control || m_control->isAncestorOf(source));
    }

    QWidget* m_control;
    std::function<void(const QMimeData&)> m_handler;
};

}  // namespace

void onFocusIn(QWidget* control, std::function<void()> handler) { new FocusWatch(control, std::move(handler)); }

void onDrop(QWidget* control, std::function<void(const QMimeData&)> handler) {
    new DropWatch(control, std::move(handler));
}

}  // namespace platform

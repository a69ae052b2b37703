#include "platform/controls/events.h"

#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {

// A control that takes the focus through a focus proxy (a text area
// through its view) takes it, and drops, there.
QWidget* focusTaker(QWidget* control) { return control->focusProxy() ? control->focusProxy() : control; }

class FocusWatch : public QObject {
public:
    FocusWatch(QWidget* control, std::function<void()> handler) : QObject(control), m_handler(std::move(handler)) {
        focusTaker(control)->installEventFilter(this);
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

// Whether a drop carries something of the kinds.
bool carries(const QMimeData& data, const DropKinds& kinds) {
    if (kinds.text && data.hasFormat(QStringLiteral("text/plain")))
        return true;
    const QList<QUrl> items = data.urls();
    return std::any_of(items.begin(), items.end(), [&](const QUrl& item) {
        return item.isLocalFile() && (!kinds.file || kinds.file(item.toLocalFile()));
    });
}

// A drop is taken as a copy, never as a move: the source keeps what was
// dragged. A drag whose source does not offer a copy is refused.
bool offersCopy(const QDropEvent& drop) { return drop.possibleActions().testFlag(Qt::CopyAction); }

bool isDragEvent(QEvent::Type type) {
    return type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop;
}

// Whether the drag started in the control itself: its source the control,
// a widget inside it, or, for a scroll area's viewport, the scroll area,
// which makes its drags as itself (QScintilla's text view does) while its
// viewport takes the drops.
bool ownDrag(const QDropEvent& drop, const QWidget& control) {
    auto* source = qobject_cast<QWidget*>(drop.source());
    if (!source)
        return false;
    const QWidget* owner = &control;
    if (auto* area = qobject_cast<const QAbstractScrollArea*>(control.parentWidget());
        area && area->viewport() == &control)
        owner = area;
    return source == owner || owner->isAncestorOf(source);
}

// Qt lets the receiver of a drag event choose the action it takes, not
// narrow what the drag offers, and a copy of the event cannot stand in for
// it (QApplication sends a drag's moves and drop to the target it keeps, and
// forgets it at the drop). Only a class of the event's own may write its
// protected fields: these. The drop tests (tst_drops, the page's and the text
// view's) fail loudly should a Qt release stop honouring them.
struct DragOffer : QDropEvent {
    // The drag shown as one that offers a copy only, which is what it
    // proposes and what a receiver that takes it takes.
    static void copyOnly(QDropEvent& drag) {
        drag.*(&DragOffer::m_actions) = Qt::CopyAction;
        drag.*(&DragOffer::m_defaultAction) = Qt::CopyAction;
        drag.*(&DragOffer::m_dropAction) = Qt::CopyAction;
    }
};

// Shows a control that takes drops by itself a drag from elsewhere as one
// that offers a copy only, so that the source is told what the control
// made of it as a copy, or a refusal.
class CopiesOnly : public QObject {
public:
    explicit CopiesOnly(QWidget* control) : QObject(control) { control->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!isDragEvent(event->type()) || !watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        auto* drag = static_cast<QDropEvent*>(event);
        if (ownDrag(*drag, *static_cast<QWidget*>(watched)))
            return false;
        if (!offersCopy(*drag)) {
            drag->ignore();
            return true;
        }
        DragOffer::copyOnly(*drag);
        return false;
    }
};

class DropWatch : public QObject {
public:
    DropWatch(QWidget* control, std::function<bool(const QMimeData&)> takes,
              std::function<bool(const QMimeData&)> handler)
        : QObject(control), m_control(control), m_takes(std::move(takes)), m_handler(std::move(handler)) {
        // A scroll area takes its drops on its viewport.
        QWidget* taker = focusTaker(control);
        auto* area = qobject_cast<QAbstractScrollArea*>(taker);
        QWidget* target = area ? area->viewport() : taker;
        control->setAcceptDrops(true);
        taker->setAcceptDrops(true);
        target->setAcceptDrops(true);
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (!isDragEvent(type))
            return QObject::eventFilter(watched, event);
        auto* drop = static_cast<QDropEvent*>(event);
        if (ownDrag(*drop, *m_control))
            return false;
        const QMimeData* data = drop->mimeData();
        // Told as refused, the source keeps its data as it is; told as a
        // copy, it keeps it too. A move (which Qt proposes for a source
        // that offers one) would have it deleted there.
        if (data && offersCopy(*drop) && m_takes(*data) && (type != QEvent::Drop || m_handler(*data))) {
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
        } else {
            drop->ignore();
        }
        return true;
    }

private:
    QWidget* m_control;
    std::function<bool(const QMimeData&)> m_takes;
    std::function<bool(const QMimeData&)> m_handler;
};

}  // namespace

void onFocusIn(QWidget* control, std::function<void()> handler) { new FocusWatch(control, std::move(handler)); }

void takeDropsAsCopies(QWidget* control) { new CopiesOnly(control); }

void onDrop(QWidget* control, std::function<bool(const QMimeData&)> handler) {
    new DropWatch(
        control, [](const QMimeData& data) { return data.hasUrls() || data.hasText(); }, std::move(handler));
}

void onDrop(QWidget* control, DropKinds kinds, std::function<bool(const QMimeData&)> handler) {
    new DropWatch(
        control, [kinds = std::move(kinds)](const QMimeData& data) { return carries(data, kinds); },
        std::move(handler));
}

}  // namespace platform

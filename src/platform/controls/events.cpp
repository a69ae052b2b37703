#include "platform/controls/events.h"

#include <QEvent>
#include <QWidget>

namespace platform {

namespace {

class FocusWatch : public QObject {
public:
    FocusWatch(QWidget* control, std::function<void()> handler) : QObject(control), handler_(std::move(handler)) {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn)
            handler_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> handler_;
};

}  // namespace

void onFocusIn(QWidget* control, std::function<void()> handler) { new FocusWatch(control, std::move(handler)); }

}  // namespace platform

#pragma once
// Records the texts of message boxes shown while it lives, instead of
// showing them; given what a box waits for while it is shown, each box
// runs it, as a real box runs the event loop until it is answered.

#include "platform/core/msgbox.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QStringList>

#include <functional>
#include <utility>

class MsgBoxCapture {
public:
    explicit MsgBoxCapture(std::function<void()> whileShown = {})
        : m_previous(platform::setMsgBoxHandler([this, whileShown = std::move(whileShown)](const QString& text) {
              texts.append(text);
              if (whileShown)
                  whileShown();
          })) {}
    ~MsgBoxCapture() { platform::setMsgBoxHandler(m_previous); }
    MsgBoxCapture(const MsgBoxCapture&) = delete;
    MsgBoxCapture& operator=(const MsgBoxCapture&) = delete;

    QStringList texts;

    // What a box answered at once waits for: one turn of an event loop of
    // its own, as a real box runs.
    static void answeredAtOnce() {
        QEventLoop loop;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        loop.exec();
    }

private:
    platform::MsgBoxHandler m_previous;
};

#pragma once
// Records the texts of message boxes shown while it lives, instead of
// showing them; given a time, each box runs the event loop that long, as a
// real box does while it is shown.

#include "platform/core/msgbox.h"

#include <QStringList>
#include <QTest>

class MsgBoxCapture {
public:
    explicit MsgBoxCapture(int shownForMs = 0)
        : m_previous(platform::setMsgBoxHandler([this, shownForMs](const QString& text) {
              texts.append(text);
              if (shownForMs > 0)
                  QTest::qWait(shownForMs);
          })) {}
    ~MsgBoxCapture() { platform::setMsgBoxHandler(m_previous); }
    MsgBoxCapture(const MsgBoxCapture&) = delete;
    MsgBoxCapture& operator=(const MsgBoxCapture&) = delete;

    QStringList texts;

private:
    platform::MsgBoxHandler m_previous;
};

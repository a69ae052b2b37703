#pragma once
// Records the texts of message boxes shown while it lives, instead of
// showing them.

#include "platform/core/msgbox.h"

#include <QStringList>

class MsgBoxCapture {
public:
    MsgBoxCapture() : m_previous(platform::setMsgBoxHandler([this](const QString& text) { texts.append(text); })) {}
    ~MsgBoxCapture() { platform::setMsgBoxHandler(m_previous); }
    MsgBoxCapture(const MsgBoxCapture&) = delete;
    MsgBoxCapture& operator=(const MsgBoxCapture&) = delete;

    QStringList texts;

private:
    platform::MsgBoxHandler m_previous;
};

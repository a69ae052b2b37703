#include "platform/controls/timer.h"

#include <QThread>

namespace platform {

Timer::Timer(QObject* parent) : QObject(parent), m_timer(this) {
    m_timer.setTimerType(Qt::PreciseTimer);  // never sooner than Period
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_timer.isSingleShot())
            m_mode = 0;
        emit Action();
    });
}

void Timer::setMode(int mode) {
    m_mode = mode;
    if (QThread::currentThread() == thread())
        applyMode(mode);
    else  // the timer lives on the user-interface thread; a mode set there since wins
        QMetaObject::invokeMethod(
            this, [this] { applyMode(m_mode); }, Qt::QueuedConnection);
}

void Timer::applyMode(int mode) {
    if (mode == 0) {
        m_timer.stop();
        return;
    }
    m_timer.setSingleShot(mode == 1);
    m_timer.start();
}

}  // namespace platform

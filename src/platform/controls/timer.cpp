#include "platform/controls/timer.h"

#include <QThread>

namespace platform {

Timer::Timer(QObject* parent) : QObject(parent), timer_(this) {
    timer_.setTimerType(Qt::PreciseTimer);  // never sooner than Period
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (timer_.isSingleShot())
            mode_ = 0;
        emit Action();
    });
}

void Timer::setMode(int mode) {
    mode_ = mode;
    if (QThread::currentThread() == thread())
        applyMode(mode);
    else  // the timer lives on the user-interface thread; a mode set there since wins
        QMetaObject::invokeMethod(
            this, [this] { applyMode(mode_); }, Qt::QueuedConnection);
}

void Timer::applyMode(int mode) {
    if (mode == 0) {
        timer_.stop();
        return;
    }
    timer_.setSingleShot(mode == 1);
    timer_.start();
}

}  // namespace platform

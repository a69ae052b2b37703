#pragma once
// Shows that a timer of the program's does not fire, or fires no more,
// without waiting a time: a timer of its kind and period started after it
// fires after it.

#include "platform/controls/timer.h"

#include <QSignalSpy>

// Waits until a timer of the kind and period of `like`, started now, has
// fired: true. By then `like` has fired too, had it been running, as it
// was started before; so a test shows that it does not fire, however busy
// the machine is.
inline bool timerStartedNowFired(const platform::Timer& like) {
    platform::Timer later;
    later.setPeriod(like.period());
    QSignalSpy fired(&later, &platform::Timer::Action);
    later.setMode(1);
    return fired.wait(10'000);
}

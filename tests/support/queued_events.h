#pragma once
// Waiting for the program to have done what it queued, rather than for a
// while: repaints, refreshes and drawings asked for through the event loop
// (queued calls, posted events, timers already due) and what they queue in
// turn.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>

#include "support/time_bounds.h"

namespace lx::test {

// Runs the events until a pass of the event loop finds nothing to do; false
// when the loop never went quiet within ms.
inline bool RunQueuedEvents(int ms = kWaitMs)
{
    QElapsedTimer clock;
    clock.start();
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    while (clock.elapsed() < ms) {
        QCoreApplication::sendPostedEvents();
        if (!dispatcher || !dispatcher->processEvents(QEventLoop::AllEvents))
            return true;
    }
    return false;
}

} // namespace lx::test

/*
 * Counts, per thread, the timer handlers running now, and drives a QTimer from an enabled flag and
 * a 64-bit interval. Timer runs each timerEvent inside a TimerHandlerScope, so InTimerHandler() is
 * true during its handlers; SetEnabled and SetIntervalMs both end in Apply, which starts the timer
 * only when it is enabled and its interval is above 0.
 */
#include "timer.h"

#include <algorithm>

namespace platform {

namespace {

// A depth rather than a flag, so nested scopes leave it true until the outermost one ends.
int& TimerHandlerDepth() {
    thread_local int depth = 0;
    return depth;
}

}  // namespace

TimerHandlerScope::TimerHandlerScope() {
    ++TimerHandlerDepth();
}

TimerHandlerScope::~TimerHandlerScope() {
    --TimerHandlerDepth();
}

bool InTimerHandler() {
    return TimerHandlerDepth() > 0;
}

void Timer::timerEvent(QTimerEvent* event) {
    const TimerHandlerScope scope;
    QTimer::timerEvent(event);
}

void Timer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Apply();
}

void Timer::SetIntervalMs(qint64 ms) {
    intervalMs_ = std::max<qint64>(ms, 0);
    Apply();
}

void Timer::Apply() {
    // An interval of 0 never reaches Qt; the stop() below keeps such a timer from firing.
    if (intervalMs_ > 0) {
        // A QTimer takes an int.
        setInterval(static_cast<int>(std::min(intervalMs_, kLongestTimerIntervalMs)));
    }
    if (enabled_ && intervalMs_ > 0) {
        start();
    } else {
        stop();
    }
}

// For example, 30 in minutes gives 30 * 60000 = 1800000 ms.
qint64 TimerIntervalMs(qint64 value, qint64 unitMs) {
    if (value <= 0 || unitMs <= 0) {
        return 0;
    }
    // value and unit each fit in 32 bits: their product fits in 64.
    return std::min(value * unitMs, kLongestTimerIntervalMs);
}

}  // namespace platform

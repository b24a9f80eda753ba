#include "timer.h"

#include <algorithm>

namespace platform {

void Timer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Apply();
}

void Timer::SetIntervalMs(qint64 ms) {
    intervalMs_ = std::max<qint64>(ms, 0);
    Apply();
}

void Timer::Apply() {
    if (intervalMs_ > 0) {
        // A QTimer takes an int: a day is far below its limit.
        setInterval(static_cast<int>(std::min<qint64>(intervalMs_, 24LL * 3600 * 1000)));
    }
    if (enabled_ && intervalMs_ > 0) {
        start();
    } else {
        stop();
    }
}

qint64 TimerIntervalMs(qint64 value, qint64 unitMs, qint64 minValue, qint64 maxValue) {
    if (value <= 0) {
        return 0;
    }
    return std::clamp(value, minValue, maxValue) * unitMs;
}

}  // namespace platform

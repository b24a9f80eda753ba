#pragma once

#include <QTimer>

namespace platform {

// A timer with a switch and an interval of its own, like the class library's:
// it runs while it is enabled and its interval is above 0. An interval of 0
// (or less) keeps it from firing at all; Qt would fire a 0 ms timer on every
// pass of the event loop instead.
class Timer : public QTimer {
    Q_OBJECT
  public:
    explicit Timer(QObject* parent = nullptr) : QTimer(parent) {}

    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }
    // Milliseconds; 0 or less: the timer does not fire.
    void SetIntervalMs(qint64 ms);

  private:
    void Apply();

    bool enabled_ = false;
    qint64 intervalMs_ = 0;
};

// The interval in milliseconds of a timer set in steps of `unitMs` (60000 for
// minutes, 1000 for seconds): a value of 0 or less gives 0 (the timer does not
// fire); any other value is limited to minValue..maxValue, what the settings
// dialog offers. Computed in 64 bits, so no value overflows.
qint64 TimerIntervalMs(qint64 value, qint64 unitMs, qint64 minValue, qint64 maxValue);

}  // namespace platform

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
    // Milliseconds; 0 or less: the timer does not fire; beyond the longest
    // interval a timer can hold: that longest interval.
    void SetIntervalMs(qint64 ms);

  protected:
    // The timer's handlers run inside a TimerHandlerScope.
    void timerEvent(QTimerEvent* event) override;

  private:
    void Apply();

    bool enabled_ = false;
    qint64 intervalMs_ = 0;
};

// While one lives, the thread runs a timer's handler. Qt fires no timer
// again while that timer's handler runs, so nothing in it may wait for the
// user: a box opened there would stop the refreshes until it is closed.
class TimerHandlerScope {
  public:
    TimerHandlerScope();
    ~TimerHandlerScope();
    TimerHandlerScope(const TimerHandlerScope&) = delete;
    TimerHandlerScope& operator=(const TimerHandlerScope&) = delete;
};
// Whether the calling thread runs a timer's handler now.
bool InTimerHandler();

// The longest interval a timer can hold: about 24.8 days.
inline constexpr qint64 kLongestTimerIntervalMs = 2147483647;

// The interval in milliseconds of a timer set in steps of `unitMs` (60000 for
// minutes, 1000 for seconds), as the setting stands: a value of 0 or less
// gives 0 (the timer does not fire), a value beyond what a timer can hold is
// held at that longest interval. Computed in 64 bits, so no value overflows.
qint64 TimerIntervalMs(qint64 value, qint64 unitMs);

}  // namespace platform

#pragma once

#include <chrono>
#include <optional>

namespace monitor {

// How often the automatic refreshes (those a timer starts) may hold the
// screen while a database keeps failing. A refresh that could not read a
// window holds the screen for as long as it waited; the next automatic one
// then waits until the screen has been free nine times as long as that hold
// lasted beyond what the user does not notice, so that a fault that lasts
// takes a tenth of the time at most. A refresh that reads every window ends
// the wait at once; a refresh started by hand always runs.
class AutomaticRefreshes {
  public:
    using Clock = std::chrono::steady_clock;

    // A hold of the screen that the user does not notice.
    static constexpr std::chrono::milliseconds kUnnoticedHold{500};
    // The screen is free this many times as long as a failed refresh held it
    // beyond that.
    static constexpr int kFreeFactor = 9;

    // Whether an automatic refresh may start at `now`.
    bool MayStart(Clock::time_point now) const { return !notBefore_ || now >= *notBefore_; }

    // A refresh (automatic or by hand) that held the screen for `held` ended
    // at `end`; `failed`: a window could not be read.
    void Ended(bool failed, Clock::duration held, Clock::time_point end);

    // When the next automatic refresh may start, if it has to wait.
    std::optional<Clock::time_point> NotBefore() const { return notBefore_; }

  private:
    std::optional<Clock::time_point> notBefore_;
};

}  // namespace monitor

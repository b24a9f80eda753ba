#pragma once

#include <chrono>
#include <optional>

namespace monitor {

// What the automatic refreshes (those a timer starts) do while a database
// keeps failing, so that a fault that lasts neither holds the screen nor
// keeps the windows old once it has ended.
//
// After a refresh that could not read a window, the next automatic one first
// probes the databases (a moment at most, see TDM::Answering) and runs only
// when they answer: a lock, a server that does not answer or cannot be
// reached holds the screen for that moment per refresh, and the first
// refresh after the fault ends reads every window again.
//
// A fault that the probe cannot see (the databases answer, yet the refresh
// fails after holding the screen) makes the automatic refreshes wait: the
// next one runs when the screen has been free nine times as long as that
// hold lasted beyond what the user does not notice, so that such a fault
// takes a tenth of the time at most. A refresh that reads every window ends
// all this at once; a refresh started by hand always runs.
class AutomaticRefreshes {
  public:
    using Clock = std::chrono::steady_clock;

    // A hold of the screen that the user does not notice.
    static constexpr std::chrono::milliseconds kUnnoticedHold{500};
    // The screen is free this many times as long as a failed refresh held it
    // beyond that.
    static constexpr int kFreeFactor = 9;

    // What an automatic refresh does at `now`.
    enum class Turn {
        Run,    // it runs
        Probe,  // it runs when the databases answer a probe
        Wait,   // it waits for its turn
    };
    Turn TurnAt(Clock::time_point now) const;

    // The databases answered the probe: the refresh that follows runs.
    void Answered() { afterProbe_ = true; }

    // A refresh (automatic or by hand) that held the screen for `held` ended
    // at `end`; `failed`: a window could not be read.
    void Ended(bool failed, Clock::duration held, Clock::time_point end);

    // When the next automatic refresh may start, if it has to wait.
    std::optional<Clock::time_point> NotBefore() const { return notBefore_; }

  private:
    bool failing_ = false;     // the last refresh could not read a window
    bool afterProbe_ = false;  // the refresh running now followed a probe
    std::optional<Clock::time_point> notBefore_;
};

}  // namespace monitor

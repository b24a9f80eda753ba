/*
 * Turns each refresh's outcome into the next automatic refresh's turn: a failure makes it probe,
 * and a failure right after an answered probe sets a wait.
 */
#include "automatic_refresh.h"

#include <algorithm>

namespace monitor {

AutomaticRefreshes::Turn AutomaticRefreshes::TurnAt(Clock::time_point now) const {
    if (notBefore_ && now < *notBefore_) {
        return Turn::Wait;
    }
    return failing_ ? Turn::Probe : Turn::Run;
}

void AutomaticRefreshes::Ended(bool failed, Clock::duration held, Clock::time_point end) {
    const bool afterProbe = afterProbe_;
    afterProbe_ = false;
    failing_ = failed;
    notBefore_.reset();
    if (failed && afterProbe) {
        // The databases answered, and still the refresh failed.
        const Clock::duration noticed = std::max<Clock::duration>(held - kUnnoticedHold, {});
        // For example, a 2 s hold leaves 1.5 s noticed, so the next automatic refresh may start
        // 13.5 s after `end`; a hold within 500 ms sets no wait.
        if (noticed > Clock::duration::zero()) {
            notBefore_ = end + kFreeFactor * noticed;
        }
    }
}

}  // namespace monitor

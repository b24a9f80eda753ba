#include "automatic_refresh.h"

#include <algorithm>

namespace monitor {

void AutomaticRefreshes::Ended(bool failed, Clock::duration held, Clock::time_point end) {
    if (!failed) {
        notBefore_.reset();
        return;
    }
    const Clock::duration noticed = std::max<Clock::duration>(held - kUnnoticedHold, {});
    notBefore_ = end + kFreeFactor * noticed;
}

}  // namespace monitor

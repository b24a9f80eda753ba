/*
 * Turns the picked day, view and hour into the interval numbers of the rows, the shifted interval
 * range of the metering query and the time range of the plan query. ComputeBounds fills a Bounds
 * once; PlanBegin, PlanEnd, BegInt and EndInt then read it.
 */
#include "IntervalPeriod.h"

#include "platform/core/wall_clock.h"
#include "u_config.h"

namespace interval {

QDateTime Bounds::PlanBegin() const {
    if (!hourView) {
        return periodBegin;
    }
    // With T = 3 and hour 5: interval 98 gives 294 minutes, 04:54, and `lastInterval` 120 gives
    // 06:00.
    return periodBegin.addSecs(60LL * typeInterval * firstInterval);
}

QDateTime Bounds::PlanEnd() const {
    if (!hourView) {
        // The day view takes the plan of the whole day, up to the next midnight.
        return periodBegin.addDays(1);
    }
    return periodBegin.addSecs(60LL * typeInterval * lastInterval);
}

std::optional<Bounds> ComputeBounds(const QDate& day, bool hourView, int hour, int typeInterval) {
    if (!IsIntervalType(typeInterval)) {
        return std::nullopt;
    }
    Bounds b;
    b.periodBegin = platform::WallClock(day);
    b.periodEnd = b.periodBegin;
    b.typeInterval = typeInterval;
    b.hourView = hourView;
    b.hour = hour;
    const int perHour = 60 / typeInterval;
    if (!hourView) {
        b.firstInterval = 1;
        b.lastInterval = 1440 / typeInterval;
        b.intervalCount = 1440 / typeInterval;
    } else if (hour == 0) {
        b.firstInterval = 1;
        b.lastInterval = perHour;
        b.intervalCount = perHour;
    } else {
        // With T = 3 and hour 5: first 98, last 120, 22 rows, the first two of them ending at
        // 04:57 and 05:00.
        b.firstInterval = hour * perHour - 2;
        b.lastInterval = (hour + 1) * perHour;
        b.intervalCount = perHour + 2;
    }

    b.clockChangeKind = monitor::ClockChangeKindOf(day);
    if (b.clockChangeKind == kAutumnDay) {
        if (!hourView) {
            b.endShift = perHour;
        } else {
            // Hours 2 and 3 fetch both passes of the doubled hour; from 04:00
            // on every interval has its number plus an hour.
            if (b.firstInterval >= 240 / typeInterval - 2) {
                // With T = 3, 240/3 − 2 = 78 is the `firstInterval` of hour 4; the end test at 38
                // already matches hour 2.
                b.startShift = perHour;
            }
            if (b.firstInterval >= 120 / typeInterval - 2) {
                b.endShift = perHour;
            }
        }
    }
    if (b.clockChangeKind == kSpringDay) {
        if (!hourView) {
            b.endShift = -perHour;
        } else {
            // The missing hour has no intervals; from 03:00 on every interval
            // has its number less an hour.
            if (b.firstInterval == 120 / typeInterval - 2) {
                // Only the view of hour 2 ends in the missing hour, so only its end moves back.
                b.endShift = -perHour;
            }
            if (b.firstInterval >= 180 / typeInterval - 2) {
                b.startShift = -perHour;
                b.endShift = -perHour;
            }
        }
    }
    return b;
}

}  // namespace interval

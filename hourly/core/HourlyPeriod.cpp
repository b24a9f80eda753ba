/*
 * Computes the period: month view from the first of the month, day view from the selected day;
 * selected 15 March in month view gives 1 March to 16 March, 15 × 24 = 360 hours.
 */
#include "HourlyPeriod.h"

#include "platform/core/wall_clock.h"

namespace hourly {

Period ComputePeriod(const QDate& selected, bool monthView) {
    const QDate first = monthView ? QDate(selected.year(), selected.month(), 1) : selected;
    Period period;
    period.begin = platform::WallClock(first);
    period.end = platform::WallClock(selected.addDays(1));
    period.hourCount = static_cast<int>(first.daysTo(selected.addDays(1))) * 24;
    period.dayView = !monthView;
    period.selectedDay = selected;
    return period;
}

}  // namespace hourly

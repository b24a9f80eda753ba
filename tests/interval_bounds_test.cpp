/*
 * Checks ComputeBounds, which maps a date, a choice between day and hour view, an hour and an
 * interval length T in minutes to interval numbers, clock-change shifts and a plan time range. A
 * worked table gives exact bounds for ordinary, autumn and spring days. Further tests check the
 * general rules for every hour, the clock-change days of other years, the rejected interval
 * lengths and the plan range.
 */
#include <gtest/gtest.h>

#include "interval/core/IntervalPeriod.h"
#include "platform/core/wall_clock.h"

namespace {

using namespace interval;
using platform::WallClock;

const QDate kOrdinary(2026, 6, 15);
const QDate kAutumn(2026, 10, 25);  // last Sunday of October 2026
const QDate kSpring(2026, 3, 29);   // last Sunday of March 2026

// Any expands to all three days in DaysOf, for rows that must hold whatever the day.
enum class Day { Ordinary, Autumn, Spring, Any };

// With T = 3 an hour has 20 intervals, so hour 1 runs from 18, two intervals before its start, to
// 40: 22 in all. begint and endint are first and last moved by their shifts; on the spring day
// hour 3 moves back by 20, to 38..60.
struct WorkedRow {
    int hour;  // -1: the day view
    Day day;
    int t;
    int first;
    int last;
    int count;
    int startShift;
    int endShift;
    int begint;
    int endint;
};

// The bounds of every view kind, clock-change cases included.
const WorkedRow kWorkedTable[] = {
    {-1, Day::Ordinary, 3, 1, 480, 480, 0, 0, 1, 480},
    {-1, Day::Autumn, 3, 1, 480, 480, 0, 20, 1, 500},
    {-1, Day::Spring, 3, 1, 480, 480, 0, -20, 1, 460},
    {0, Day::Any, 3, 1, 20, 20, 0, 0, 1, 20},
    {1, Day::Any, 3, 18, 40, 22, 0, 0, 18, 40},
    {2, Day::Autumn, 3, 38, 60, 22, 0, 20, 38, 80},
    {2, Day::Spring, 3, 38, 60, 22, 0, -20, 38, 40},
    {3, Day::Autumn, 3, 58, 80, 22, 0, 20, 58, 100},
    {3, Day::Spring, 3, 58, 80, 22, -20, -20, 38, 60},
    {4, Day::Autumn, 3, 78, 100, 22, 20, 20, 98, 120},
    {5, Day::Ordinary, 3, 98, 120, 22, 0, 0, 98, 120},
    {23, Day::Spring, 3, 458, 480, 22, -20, -20, 438, 460},
    {-1, Day::Ordinary, 1, 1, 1440, 1440, 0, 0, 1, 1440},
    {-1, Day::Autumn, 1, 1, 1440, 1440, 0, 60, 1, 1500},
    {-1, Day::Spring, 1, 1, 1440, 1440, 0, -60, 1, 1380},
    {0, Day::Any, 1, 1, 60, 60, 0, 0, 1, 60},
    {1, Day::Any, 1, 58, 120, 62, 0, 0, 58, 120},
    {2, Day::Autumn, 1, 118, 180, 62, 0, 60, 118, 240},
    {3, Day::Autumn, 1, 178, 240, 62, 0, 60, 178, 300},
    {3, Day::Spring, 1, 178, 240, 62, -60, -60, 118, 180},
    {4, Day::Autumn, 1, 238, 300, 62, 60, 60, 298, 360},
    {23, Day::Autumn, 1, 1378, 1440, 62, 60, 60, 1438, 1500},
};

// Pairs each date with the clockChangeKind that ComputeBounds must report for it.
std::vector<std::pair<QDate, int>> DaysOf(Day day) {
    switch (day) {
        case Day::Ordinary:
            return {{kOrdinary, kOrdinaryDay}};
        case Day::Autumn:
            return {{kAutumn, kAutumnDay}};
        case Day::Spring:
            return {{kSpring, kSpringDay}};
        case Day::Any:
            break;
    }
    return {{kOrdinary, kOrdinaryDay}, {kAutumn, kAutumnDay}, {kSpring, kSpringDay}};
}

TEST(ComputeBounds, WorkedTable) {
    for (const WorkedRow& row : kWorkedTable) {
        for (const auto& [date, kind] : DaysOf(row.day)) {
            const std::string what =
                (row.hour < 0 ? std::string("day") : "hour " + std::to_string(row.hour)) +
                " T=" + std::to_string(row.t) + " " + date.toString(Qt::ISODate).toStdString();
            // A row's hour of -1 selects the day view, and std::max passes 0 as the unused hour.
            const std::optional<Bounds> b =
                ComputeBounds(date, row.hour >= 0, std::max(row.hour, 0), row.t);
            ASSERT_TRUE(b) << what;
            EXPECT_EQ(b->firstInterval, row.first) << what;
            EXPECT_EQ(b->lastInterval, row.last) << what;
            EXPECT_EQ(b->intervalCount, row.count) << what;
            EXPECT_EQ(b->startShift, row.startShift) << what;
            EXPECT_EQ(b->endShift, row.endShift) << what;
            EXPECT_EQ(b->BegInt(), row.begint) << what;
            EXPECT_EQ(b->EndInt(), row.endint) << what;
            EXPECT_EQ(b->clockChangeKind, kind) << what;
            // Both ends of the period are the shown day at midnight, in every view.
            EXPECT_EQ(b->periodBegin, WallClock(date)) << what;
            EXPECT_EQ(b->periodEnd, WallClock(date)) << what;
        }
    }
}

TEST(ComputeBounds, RowsCoverTheirIntervalsInClockNumbering) {
    for (int t : {1, 3}) {
        for (int hour = 0; hour < 24; ++hour) {
            const Bounds b = *ComputeBounds(kOrdinary, true, hour, t);
            EXPECT_EQ(b.intervalCount,
                      hour == 0 ? b.lastInterval : b.lastInterval - b.firstInterval);
            // The last interval of hour h is (h + 1) × 60 / T; for example, hour 5 with T = 3 ends
            // at 120. The count for hour 1 with T = 3 is 40 - 18 = 22.
            EXPECT_EQ(b.lastInterval, (hour + 1) * 60 / t);
            // The first two intervals of each hour after hour 0 belong to the hour before, so the
            // hour's own rows start at index 2.
            EXPECT_EQ(b.FirstOwnRow(), hour == 0 ? 0 : 2);
        }
        const Bounds day = *ComputeBounds(kOrdinary, false, 7, t);
        EXPECT_EQ(day.FirstOwnRow(), 0);
        // Hour 23 ends with the interval ending at 24:00, as the day does.
        EXPECT_EQ(day.lastInterval, ComputeBounds(kOrdinary, true, 23, t)->lastInterval);
    }
}

TEST(ComputeBounds, ClockChangeDaysOfTheShownDaysOwnYear) {
    // The change days are found in the date's own year: in 2030 the last Sundays are 27 October
    // and 31 March, and neighbouring days are ordinary.
    EXPECT_EQ(ComputeBounds({2030, 10, 27}, false, 0, 3)->clockChangeKind, kAutumnDay);
    EXPECT_EQ(ComputeBounds({2030, 3, 31}, false, 0, 3)->clockChangeKind, kSpringDay);
    EXPECT_EQ(ComputeBounds({2030, 10, 26}, false, 0, 3)->clockChangeKind, kOrdinaryDay);
    EXPECT_EQ(ComputeBounds({2030, 10, 25}, false, 0, 3)->clockChangeKind, kOrdinaryDay);
}

TEST(ComputeBounds, NoBoundsWithoutAnIntervalType) {
    // Only T of 1 and 3 minutes is accepted; any other T gives no bounds in either view.
    for (int t : {0, 2, 5, -3, 60}) {
        EXPECT_FALSE(ComputeBounds(kOrdinary, true, 5, t)) << t;
        EXPECT_FALSE(ComputeBounds(kOrdinary, false, 5, t)) << t;
    }
}

TEST(ComputeBounds, PlanRangeHoldsTheHourBeforeAndTheShownHour) {
    // Hour 5 with T = 3 starts its plan range at 4:54, two intervals before 5:00, and ends at
    // 6:00; with T = 1, hour 23 starts at 22:58 and ends at the next midnight.
    const Bounds hour5 = *ComputeBounds(kOrdinary, true, 5, 3);
    EXPECT_EQ(hour5.PlanBegin(), WallClock(kOrdinary, {4, 54}));
    EXPECT_EQ(hour5.PlanEnd(), WallClock(kOrdinary, {6, 0}));
    const Bounds hour23 = *ComputeBounds(kOrdinary, true, 23, 1);
    EXPECT_EQ(hour23.PlanBegin(), WallClock(kOrdinary, {22, 58}));
    EXPECT_EQ(hour23.PlanEnd(), WallClock(kOrdinary.addDays(1)));
    // The clock-change shifts do not move the plan: it is keyed by clock hours.
    const Bounds autumn4 = *ComputeBounds(kAutumn, true, 4, 3);
    EXPECT_EQ(autumn4.PlanBegin(), WallClock(kAutumn, {3, 54}));
    EXPECT_EQ(autumn4.PlanEnd(), WallClock(kAutumn, {5, 0}));
    // The day view covers midnight to midnight.
    const Bounds day = *ComputeBounds(kSpring, false, 4, 1);
    EXPECT_EQ(day.PlanBegin(), WallClock(kSpring));
    EXPECT_EQ(day.PlanEnd(), WallClock(kSpring.addDays(1)));
}

}  // namespace

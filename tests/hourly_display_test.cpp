/*
 * Unit tests pin down the hourly display's pure helpers: the wall-clock key for an hour-of-day
 * number and its read-back, the day or month period built from a selected date, the plan row for a
 * timestamp, how a consumption row becomes a plotted point with its colour, and the axis and
 * corner labels. Each test stands alone, except that the colour test writes global colour settings
 * and clears them before it ends.
 */
#include <gtest/gtest.h>

#include "common/core/hour_key.h"
#include "hourly/core/HourlyDisplay.h"
#include "hourly/core/u_config.h"
#include "platform/core/wall_clock.h"

using namespace common;

namespace {

using platform::WallClock;
using namespace hourly;

// Hour 24 is keyed one minute before midnight so it still falls inside its own day; read back it
// becomes midnight of the next day, e.g. 31 Dec hour 24 → 31 Dec 23:59 → 1 Jan 2027 00:00, while
// other hours read back unchanged.
TEST(HourKey, HourTwentyFourStaysInItsDayAndReadsBackAsMidnight) {
    EXPECT_EQ(HourKey({2026, 12, 31}, 1), WallClock({2026, 12, 31}, {1, 0}));
    EXPECT_EQ(HourKey({2026, 12, 31}, 23), WallClock({2026, 12, 31}, {23, 0}));
    EXPECT_EQ(HourKey({2026, 12, 31}, 24), WallClock({2026, 12, 31}, {23, 59}));
    EXPECT_EQ(HourKeyReadBack(HourKey({2026, 12, 31}, 24)), WallClock({2027, 1, 1}));
    EXPECT_EQ(HourKeyReadBack(HourKey({2026, 3, 29}, 3)), WallClock({2026, 3, 29}, {3, 0}));
}

// The period always ends at midnight after the selected day, so a month view covers the 1st
// through the selected day: 31 March gives 31 × 24 = 744 hours, and 29 Feb 2028 gives 29 × 24.
TEST(ComputePeriod, DayAndMonthViews) {
    struct Case {
        QDate selected;
        bool month;
        QDate first;
        int hours;
    };
    const Case cases[] = {
        {{2026, 3, 1}, true, {2026, 3, 1}, 24},
        {{2026, 3, 31}, true, {2026, 3, 1}, 744},
        {{2026, 3, 31}, false, {2026, 3, 31}, 24},
        {{2026, 10, 25}, false, {2026, 10, 25}, 24},  // clock-change days have 24 rows too
        {{2028, 2, 29}, true, {2028, 2, 1}, 29 * 24},
    };
    for (const Case& c : cases) {
        const Period p = ComputePeriod(c.selected, c.month);
        EXPECT_EQ(p.begin, WallClock(c.first));
        EXPECT_EQ(p.end, WallClock(c.selected.addDays(1)));
        EXPECT_EQ(p.hourCount, c.hours);
        EXPECT_EQ(p.dayView, !c.month);
        EXPECT_EQ(p.selectedDay, c.selected);
    }
}

// Rows count whole hours ending after begin: the hour ending 01:00 on 1 Dec is row 0 and midnight
// of 3 Dec is row 47. Begin itself, anything past the 48 rows, half hours and an invalid time all
// give no row.
TEST(PlanRowIndex, KeysOfWholeHoursInsideThePeriod) {
    const QDateTime begin = WallClock({2026, 12, 1});
    EXPECT_EQ(PlanRowIndex(begin, WallClock({2026, 12, 1}, {1, 0}), 48), 0);
    EXPECT_EQ(PlanRowIndex(begin, WallClock({2026, 12, 2}), 48), 23);  // hour 24 read back
    EXPECT_EQ(PlanRowIndex(begin, WallClock({2026, 12, 3}), 48), 47);
    EXPECT_EQ(PlanRowIndex(begin, WallClock({2026, 12, 3}, {1, 0}), 48), std::nullopt);
    EXPECT_EQ(PlanRowIndex(begin, WallClock({2026, 12, 1}), 48), std::nullopt);
    EXPECT_EQ(PlanRowIndex(begin, WallClock({2026, 12, 1}, {5, 30}), 48), std::nullopt);
    EXPECT_EQ(PlanRowIndex(begin, QDateTime(), 48), std::nullopt);
}

// The doubled flag is stored as 1 or 0, and the forecast is left empty unless one is given.
TVal Row(Variant fact, int count1, int count2, bool doubled = false, Variant prognoz = {}) {
    TVal r;
    r.fact = fact;
    r.count1 = count1;
    r.count2 = count2;
    r.doubled = doubled ? 1 : 0;
    r.prognoz = prognoz;
    return r;
}

// Counts equal to n, or twice n when doubled, make a complete point. A partial hour shows only
// when a full hour is drawn: on the last row it is projected from the forecast, otherwise it is
// drawn as incomplete with its partial fact.
TEST(ClassifyFact, KindOfEachConsumptionPoint) {
    struct Case {
        const char* what;
        TVal row;
        bool drawFullHour;
        bool last;
        bool shown;
        FactPoint point;
        double value;
    };
    const int n = 3;
    const Case cases[] = {
        {"no value", Row({}, 0, 0), true, false, false, FactPoint::Null, 0},
        {"complete", Row(10.0, 3, 3), false, false, true, FactPoint::Complete, 10},
        {"complete doubled", Row(20.0, 6, 6, true), false, false, true, FactPoint::Complete, 20},
        {"doubled with N only", Row(10.0, 3, 3, true), false, false, true, FactPoint::Null, 0},
        {"doubled with N, full hour", Row(10.0, 3, 3, true), true, false, true,
         FactPoint::Incomplete, 10},
        {"first halves, last", Row(5.0, 3, 0, false, 10.0), false, true, true, FactPoint::Null, 0},
        {"first halves, last, full hour", Row(5.0, 3, 0, false, 10.0), true, true, true,
         FactPoint::Projected, 10},
        {"first halves, not last", Row(5.0, 3, 0, false, 10.0), true, false, true,
         FactPoint::Incomplete, 5},
        {"some halves", Row(4.0, 2, 1), false, false, false, FactPoint::Null, 0},
        {"some halves, full hour", Row(4.0, 2, 1), true, true, true, FactPoint::Incomplete, 4},
    };
    for (const Case& c : cases) {
        const FactDisplay d = ClassifyFact(c.row, n, c.drawFullHour, c.last);
        EXPECT_EQ(d.shown, c.shown) << c.what;
        EXPECT_EQ(d.point, c.point) << c.what;
        // A Null point's value is left unchecked.
        if (c.point != FactPoint::Null) {
            EXPECT_EQ(d.value, c.value) << c.what;
        }
    }
}

// The settings are read with the lowest byte as red, so 0x8080FF becomes (0xFF, 0x80, 0x80); the
// projected point follows ColorHalfHour under the same order.
TEST(FactPointColor, EachKindHasItsColourSetting) {
    ColorFact = 0x008000;
    ColorHalfHour = 0x0000FF;
    ColorIncomplete = 0x8080FF;
    EXPECT_EQ(FactPointColor(FactPoint::Complete), QColor(0, 0x80, 0));
    EXPECT_EQ(FactPointColor(FactPoint::Projected), QColor(0xFF, 0, 0));
    EXPECT_EQ(FactPointColor(FactPoint::Incomplete), QColor(0xFF, 0x80, 0x80));
    EXPECT_FALSE(FactPointColor(FactPoint::Null).isValid());
    // The settings are reset so later tests do not inherit these colours.
    ClearSettings();
}

// The day view trims "HH:MM-HH:MM" to the hour numbers, the month label passes through unchanged,
// and a day-view corner shows the selected date.
TEST(AxisAndCorner, LabelsOfTheDayAndMonthViews) {
    EXPECT_EQ(AxisLabel(QStringLiteral("05:00-06:00"), true), QStringLiteral("05-06"));
    EXPECT_EQ(AxisLabel(QStringLiteral("01.12 05-06"), false), QStringLiteral("01.12 05-06"));
    EXPECT_EQ(CornerText(ComputePeriod({2026, 12, 31}, false)), QStringLiteral("31.12.2026"));
}

}  // namespace

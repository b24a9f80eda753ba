/*
 * Checks the hourly row model. InitHours lays out one TVal per hour of a day or month, and
 * AddFeeder sums the half-hour values of a FeederValues into those rows. LastDataIndex and
 * ProjectLastHour estimate the last unfinished hour, and CalcDeviations sets each row's deviation
 * and corridor and returns the value range. Tests call them in that order, since AddFeeder adds to
 * counters that InitHours resets and the projection reads those counters; the date passed to
 * AddFeeder marks the day with 50 half-hours.
 */
#include <gtest/gtest.h>

#include "hourly/core/HourlyRows.h"
#include "platform/core/wall_clock.h"

using namespace common;

namespace {

using platform::WallClock;
using namespace hourly;

// A row is keyed by the end of its hour: an end at midnight is hour 24 of the day before, and the
// month view shows that day's date, so 2027-01-01 00:00 reads as 31.12 23-00.
TEST(HourLabel, DayAndMonthViews) {
    struct Case {
        QDateTime end;
        bool day;
        const char* label;
        int number;
    };
    const Case cases[] = {
        {WallClock({2026, 12, 1}, {1, 0}), true, "00:00-01:00", 1},
        {WallClock({2026, 12, 2}, {0, 0}), true, "23:00-00:00", 24},
        {WallClock({2026, 12, 1}, {13, 0}), true, "12:00-13:00", 13},
        {WallClock({2026, 12, 1}, {1, 0}), false, "01.12 00-01", 1},
        {WallClock({2026, 12, 2}, {0, 0}), false, "01.12 23-00", 24},
        {WallClock({2027, 1, 1}, {0, 0}), false, "31.12 23-00", 24},
        {WallClock({2026, 3, 29}, {3, 0}), true, "02:00-03:00", 3},  // no hour lost in spring
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HourLabel(c.end, c.day), QString::fromLatin1(c.label));
        EXPECT_EQ(HourNumber(c.end), c.number);
    }
}

// InitHours resizes the vector to the hour count and clears earlier values: 31 days give 744 rows,
// fact and prognoz become empty, and upper, lower and count1 become zero.
TEST(InitHours, RowsOfTheWholePeriodAreReset) {
    std::vector<TVal> rows(3);
    rows[0].fact = 5.0;
    rows[0].upper = 7.0;
    rows[0].count1 = 3;
    InitHours(rows, WallClock({2026, 10, 1}), 31 * 24, false);
    ASSERT_EQ(rows.size(), 744u);
    // The first row ends at 01:00 of the start day and the last at midnight after the period.
    EXPECT_EQ(rows[0].iddate, WallClock({2026, 10, 1}, {1, 0}));
    EXPECT_EQ(rows[0].label, QStringLiteral("01.10 00-01"));
    EXPECT_EQ(rows[743].iddate, WallClock({2026, 11, 1}));
    EXPECT_FALSE(rows[0].fact);
    EXPECT_EQ(rows[0].upper, 0.0);
    EXPECT_EQ(rows[0].lower, 0.0);
    EXPECT_EQ(rows[0].count1, 0);
    EXPECT_FALSE(rows[0].prognoz);
    // The autumn day keeps 24 rows of clock time.
    EXPECT_EQ(rows[24 * 24 + 2].iddate, WallClock({2026, 10, 25}, {3, 0}));
}

// Values of one feeder for one day: half-hour t has the value t.
FeederValues NumberedDay(const QDate& day, int halfHours) {
    // Half-hour t gets value t, so hour h sums 2h - 1 and 2h.
    FeederValues values(day, 1);
    for (int t = 1; t <= halfHours; ++t) {
        values.Set(day, t, t);
    }
    return values;
}

// Each hour gets sign * (first + second half) / divisor as fact and sign * 2 * first half /
// divisor as prognoz: for hour 1 with sign -1 and divisor 1000 that is -0.003 and -0.002. count1
// and count2 count the first and second halves added.
TEST(AddFeeder, OrdinaryDaySignAndDivisor) {
    const QDate day(2026, 12, 10);
    std::vector<TVal> rows;
    InitHours(rows, WallClock(day), 24, true);
    AddFeeder(rows, NumberedDay(day, 48), -1, 1000, QDate(2026, 10, 25));
    for (int h = 1; h <= 24; ++h) {
        const TVal& r = rows[static_cast<size_t>(h - 1)];
        EXPECT_DOUBLE_EQ(*r.fact, -((2 * h - 1) + 2 * h) / 1000.0) << h;
        EXPECT_DOUBLE_EQ(*r.prognoz, -2.0 * (2 * h - 1) / 1000.0);
        EXPECT_EQ(r.count1, 1);
        EXPECT_EQ(r.count2, 1);
        EXPECT_EQ(r.doubled, 0);
    }
}

TEST(AddFeeder, SubtractedSecondHalfAloneGivesMinusItsValue) {
    const QDate day(2026, 12, 10);
    std::vector<TVal> rows;
    InitHours(rows, WallClock(day), 24, true);
    FeederValues values(day, 1);
    values.Set(day, 10, 250.0);  // second half of the hour ending 05:00
    // With only a second half present, fact is -250 and count2 is 1, but prognoz stays empty
    // because it comes from first halves; LastDataIndex still finds the row.
    AddFeeder(rows, values, -1, 1, QDate(2026, 10, 25));
    EXPECT_EQ(rows[4].fact, -250.0);
    EXPECT_EQ(rows[4].count1, 0);
    EXPECT_EQ(rows[4].count2, 1);
    EXPECT_FALSE(rows[4].prognoz);
    EXPECT_EQ(LastDataIndex(rows), 4);
}

// On the marked date, row 02:00-03:00 takes half-hours 5 to 8 and is flagged doubled; every later
// hour shifts by two, so hour 24 sums 49 and 50.
TEST(AddFeeder, AutumnClockChangeDayHasFiftyHalfHours) {
    const QDate autumn(2026, 10, 25);
    std::vector<TVal> rows;
    InitHours(rows, WallClock(autumn), 24, true);
    const FeederValues values = NumberedDay(autumn, 50);
    AddFeeder(rows, values, 1, 1, autumn);
    // Adding the same feeder twice doubles each sum; in the doubled hour each feeder brings two
    // first halves, 4 in all.
    AddFeeder(rows, values, 1, 1, autumn);   // two feeders: N = 2
    EXPECT_EQ(rows[1].fact, 2 * (3.0 + 4));  // 01:00-02:00
    EXPECT_EQ(rows[2].doubled, 1);           // 02:00-03:00 twice
    EXPECT_EQ(rows[2].fact, 2 * (5.0 + 6 + 7 + 8));
    EXPECT_EQ(rows[2].count1, 4);
    EXPECT_EQ(rows[2].count2, 4);
    EXPECT_EQ(rows[3].fact, 2 * (9.0 + 10));  // ending 04:00
    EXPECT_EQ(rows[23].fact, 2 * (49.0 + 50));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].doubled, i == 2 ? 1 : 0);
    }
}

// The spring day maps its 48 half-hours as on any other day: row index 2, the hour ending 03:00,
// takes 5 and 6.
TEST(AddFeeder, SpringClockChangeDayIsMappedAsAnyOther) {
    const QDate spring(2026, 3, 29);
    std::vector<TVal> rows;
    InitHours(rows, WallClock(spring), 24, true);
    AddFeeder(rows, NumberedDay(spring, 48), 1, 1, QDate(2026, 10, 25));
    EXPECT_EQ(rows[2].fact, 5.0 + 6);
    EXPECT_EQ(rows[3].fact, 7.0 + 8);
    EXPECT_EQ(rows[23].fact, 47.0 + 48);
}

TEST(AddFeeder, AutumnDayInsideAMonthView) {
    std::vector<TVal> rows;
    // Across 26 days of October, day 25 starts at row 24 * 24, and only that day, which matches
    // the date passed in, reads half-hours 49 and 50.
    InitHours(rows, WallClock({2026, 10, 1}), 26 * 24, false);
    FeederValues values(QDate(2026, 10, 1), 26);
    for (int t = 1; t <= 50; ++t) {
        values.Set(QDate(2026, 10, 25), t, t);
        values.Set(QDate(2026, 10, 24), t, 100 + t);  // 49, 50 do not exist there
    }
    AddFeeder(rows, values, 1, 1, QDate(2026, 10, 25));
    const size_t day24 = 23 * 24;
    const size_t day25 = 24 * 24;
    EXPECT_EQ(rows[day24 + 23].fact, 147.0 + 148);  // an ordinary day ignores 49 and 50
    EXPECT_EQ(rows[day25 + 2].fact, 5.0 + 6 + 7 + 8);
    EXPECT_EQ(rows[day25 + 23].fact, 49.0 + 50);
}

// ProjectLastHour changes only the row at last, and only when its count1 equals the feeder count;
// there fact becomes twice the sum of the first halves.
TEST(ProjectLastHour, OnlyTheLastHourWithAllFirstHalves) {
    const QDate day(2026, 12, 10);
    std::vector<TVal> rows;
    InitHours(rows, WallClock(day), 24, true);
    FeederValues a(day, 1), b(day, 1);
    for (int t = 1; t <= 9; ++t) {
        a.Set(day, t, 10);
    }
    for (int t = 1; t <= 9; ++t) {
        if (t != 4) {  // hour 2 stays incomplete
            b.Set(day, t, 1);
        }
    }
    AddFeeder(rows, a, 1, 1, QDate(2026, 10, 25));
    AddFeeder(rows, b, 1, 1, QDate(2026, 10, 25));
    const int last = LastDataIndex(rows);
    // Feeders a and b both gave half-hour 9, the first half of the hour ending 05:00, so the
    // projection is 2 * (10 + 1) = 22.
    ASSERT_EQ(last, 4);  // the hour ending 05:00 has its first halves only
    ProjectLastHour(rows, last, 2);
    EXPECT_EQ(rows[4].fact, 2 * (10.0 + 1));
    EXPECT_EQ(rows[1].fact, 10.0 + 10 + 1);  // earlier incomplete hour: partial sum
    EXPECT_EQ(rows[1].count2, 1);

    // Not all first halves in: no projection.
    std::vector<TVal> partial;
    InitHours(partial, WallClock(day), 24, true);
    FeederValues c(day, 1);
    c.Set(day, 1, 10);
    AddFeeder(partial, c, 1, 1, QDate(2026, 10, 25));
    ProjectLastHour(partial, LastDataIndex(partial), 2);
    EXPECT_EQ(partial[0].fact, 10.0);
    ProjectLastHour(partial, -1, 0);  // no data at all: nothing happens
}

// In the doubled hour each feeder has two first halves, 5 and 7, so count1 must reach 2 * 1; the
// projection is 2 * (3 + 3) = 12, and the second half 6 is not added.
TEST(ProjectLastHour, DoubledHourNeedsTwiceTheFeeders) {
    const QDate autumn(2026, 10, 25);
    std::vector<TVal> rows;
    InitHours(rows, WallClock(autumn), 24, true);
    FeederValues values(autumn, 1);
    for (int t : {1, 2, 3, 4, 5, 6, 7}) {  // 02:00-03:00: first passes 5 and 7, second 6
        values.Set(autumn, t, 3);
    }
    AddFeeder(rows, values, 1, 1, autumn);
    ASSERT_EQ(LastDataIndex(rows), 2);
    ProjectLastHour(rows, 2, 1);
    EXPECT_EQ(rows[2].fact, 12.0);  // twice the two first halves
}

// One row of the table: fact, ppp and allow as inputs, then the expected dev, upper and lower.
struct DeviationCase {
    Variant fact;
    Variant ppp;
    double allow;
    Variant dev;
    double upper;
    double lower;
};

// dev is (fact - ppp) / ppp in percent, rounded to two places: 105 against 100 gives 5, and 1
// against 3 gives -66.67. It is empty for ppp 0 or missing, for a missing fact, and at 1000 % in
// either direction, while 999 % stays; the corridor is ppp plus and minus allow percent, 102 and
// 98 at 2 %.
TEST(CalcDeviations, DeviationAndCorridorTable) {
    const DeviationCase cases[] = {
        {105.0, 100.0, 2, 5.0, 102.0, 98.0},
        {95.0, 100.0, 5, -5.0, 105.0, 95.0},
        {10.0, 0.0, 2, std::nullopt, 0.0, 0.0},           // plan 0
        {10.0, std::nullopt, 2, std::nullopt, 0.0, 0.0},  // no plan
        {std::nullopt, 100.0, 2, std::nullopt, 102.0, 98.0},
        {1.0, 0.4, 2, 150.0, 0.4, 0.4},            // |plan| < 0.5: s = 0
        {1.0, 0.5, 2, 100.0, 0.5, 0.5},            // Round(0.5) = 0
        {1.5, 1.5, 2, 0.0, 1.53, 1.47},            // Round(1.5) = 2
        {-0.6, -0.6, 2, 0.0, -0.59, -0.61},        // negative plan, s = -1
        {11.0, 1.0, 2, std::nullopt, 1.02, 0.98},  // exactly 1000 %
        {10.99, 1.0, 2, 999.0, 1.02, 0.98},
        {-9.0, 1.0, 2, std::nullopt, 1.02, 0.98},  // -1000 %
        {1.0, 3.0, 0, -66.67, 3.0, 3.0},
    };
    for (const DeviationCase& c : cases) {
        std::vector<TVal> rows(1);
        rows[0].fact = c.fact;
        rows[0].ppp = c.ppp;
        rows[0].upper = 0.0;
        rows[0].lower = 0.0;
        CalcDeviations(rows, c.allow, true, true);
        EXPECT_EQ(rows[0].dev.has_value(), c.dev.has_value());
        if (c.dev && rows[0].dev) {
            EXPECT_DOUBLE_EQ(*rows[0].dev, *c.dev);
        }
        EXPECT_DOUBLE_EQ(*rows[0].upper, c.upper);
        EXPECT_DOUBLE_EQ(*rows[0].lower, c.lower);
        // In every case upper must not fall below lower, negative ppp included.
        EXPECT_GE(*rows[0].upper, *rows[0].lower);
    }
}

// The returned range spans fact and ppp; it adds rd only when the last switch is on and the
// corridor bounds only when the third is, so with allow 50 the bound -40 * 1.5 = -60 becomes the
// minimum.
TEST(CalcDeviations, ValueRangeFollowsTheDisplaySwitches) {
    std::vector<TVal> rows(2);
    rows[0].fact = -50.0;
    rows[0].ppp = -40.0;
    rows[0].rd = -100.0;
    rows[1].fact = -20.0;
    rows[1].ppp = -30.0;
    rows[1].rd = -10.0;
    for (TVal& r : rows) {
        r.upper = 0.0;
        r.lower = 0.0;
    }
    ValueRange all = CalcDeviations(rows, 10, true, true);
    EXPECT_EQ(all.max, -10.0);   // rd
    EXPECT_EQ(all.min, -100.0);  // rd
    ValueRange noRd = CalcDeviations(rows, 10, true, false);
    EXPECT_EQ(noRd.max, -20.0);
    EXPECT_EQ(noRd.min, -50.0);  // lower bound -44, fact -50
    ValueRange noCorridor = CalcDeviations(rows, 50, false, false);
    EXPECT_EQ(noCorridor.max, -20.0);
    EXPECT_EQ(noCorridor.min, -50.0);
    ValueRange corridor = CalcDeviations(rows, 50, true, false);
    EXPECT_EQ(corridor.min, -60.0);  // -40 * 1.5

    std::vector<TVal> empty(3);
    // With no values the range keeps its starting values, max -1e10 and min 1e10, so max below min
    // marks an empty range.
    ValueRange none = CalcDeviations(empty, 2, true, true);
    EXPECT_EQ(none.max, -1e10);
    EXPECT_EQ(none.min, 1e10);
}

// FeederValues(start, days) keeps half-hours 1 to 50 of the days from start on; Set drops anything
// outside that, Find returns nullptr for an unset slot, and Clear empties every slot.
TEST(FeederValues, OutsideThePeriodIsDropped) {
    FeederValues values(QDate(2026, 12, 1), 2);
    values.Set(QDate(2026, 11, 30), 1, 1);
    values.Set(QDate(2026, 12, 3), 1, 1);
    values.Set(QDate(2026, 12, 1), 0, 1);
    values.Set(QDate(2026, 12, 1), 51, 1);
    values.Set(QDate(2026, 12, 2), 50, 7);
    EXPECT_EQ(values.Find(QDate(2026, 11, 30), 1), nullptr);
    EXPECT_EQ(values.Find(QDate(2026, 12, 1), 1), nullptr);
    ASSERT_NE(values.Find(QDate(2026, 12, 2), 50), nullptr);
    EXPECT_EQ(values.Find(QDate(2026, 12, 2), 50)->sum, 7.0);
    values.Clear();
    EXPECT_EQ(values.Find(QDate(2026, 12, 2), 50), nullptr);
}

}  // namespace

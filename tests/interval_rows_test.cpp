/*
 * Checks how the rows of an interval view are built and filled. InitHours lays out one row per
 * metering interval of an hour or a whole day, with its label and end time. PlanHourKey maps an
 * interval end to the hour its plan is keyed by. AddFeeder adds one feeder's values into the rows
 * through the clock-change lookups, and AttachPlan copies each row's hourly plan. Every test first
 * gets Bounds from ComputeBounds and rows from InitHours, then fills them, so the row layout is
 * fixed before any value arrives.
 */
#include <gtest/gtest.h>

#include "interval/core/IntervalData.h"
#include "interval/core/IntervalRows.h"
#include "platform/core/wall_clock.h"

using namespace common;

namespace {

using namespace interval;
using platform::WallClock;

// kOrdinary has no clock change; kAutumn and kSpring are the days the tests treat as having the
// hour 02:00-03:00 twice and not at all.
const QDate kOrdinary(2026, 6, 15);
const QDate kAutumn(2026, 10, 25);
const QDate kSpring(2026, 3, 29);

// Wraps InitHours so a test gets the fresh rows of a view in one call.
std::vector<TVal> RowsOf(const Bounds& b) {
    std::vector<TVal> rows;
    InitHours(rows, b);
    return rows;
}

// Hour 5 with T = 3 runs from interval 99 (04:54-04:57, since 98 × 3 = 294 minutes) to interval
// 120 (ending 06:00). That is the 20 intervals of the hour plus the two before it, 22 rows, and
// iddate holds the end of an interval, not its start.
TEST(InitHours, HourViewOfFiveWithThreeMinutes) {
    const std::vector<TVal> rows = RowsOf(*ComputeBounds(kOrdinary, true, 5, 3));
    ASSERT_EQ(rows.size(), 22u);
    EXPECT_EQ(rows.front().tint, 99);
    EXPECT_EQ(rows.back().tint, 120);
    EXPECT_EQ(rows.front().label, QStringLiteral("04:54-04:57"));
    EXPECT_EQ(rows[2].label, QStringLiteral("05:00-05:03"));
    EXPECT_EQ(rows.back().label, QStringLiteral("05:57-06:00"));
    EXPECT_EQ(rows.front().iddate, WallClock(kOrdinary, {4, 57}));
    EXPECT_EQ(rows.back().iddate, WallClock(kOrdinary, {6, 0}));
}

// Hour 0 has no intervals before midnight, so it holds only the hour's 20 or 60 rows. Hour 23
// keeps its two leading rows (22 or 62), and the interval ending at 24:00 is labelled and dated
// 23:59. A day view has 1440 / T rows.
TEST(InitHours, LabelsAtTheEdgesOfTheDay) {
    struct Case {
        bool hourView;
        int hour;
        int t;
        size_t rows;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {true, 0, 3, 20, "00:00-00:03", "00:57-01:00"},
        {true, 0, 1, 60, "00:00-00:01", "00:59-01:00"},
        {true, 23, 3, 22, "22:54-22:57", "23:57-23:59"},
        {true, 23, 1, 62, "22:58-22:59", "23:59-23:59"},
        {false, 0, 3, 480, "00:00-00:03", "23:57-23:59"},
        {false, 0, 1, 1440, "00:00-00:01", "23:59-23:59"},
    };
    for (const Case& c : cases) {
        const std::vector<TVal> rows = RowsOf(*ComputeBounds(kOrdinary, c.hourView, c.hour, c.t));
        ASSERT_EQ(rows.size(), c.rows);
        EXPECT_EQ(rows.front().label, QString::fromLatin1(c.first));
        EXPECT_EQ(rows.back().label, QString::fromLatin1(c.last));
        // The interval ending at 24:00 stays within its day.
        if (c.hour == 23 || !c.hourView) {
            EXPECT_EQ(rows.back().iddate, WallClock(kOrdinary, {23, 59}));
            // PlanHourKey leaves 23:59 unchanged, so the day's last row joins the plan keyed
            // 23:59.
            EXPECT_EQ(PlanHourKey(rows.back().iddate), WallClock(kOrdinary, {23, 59}));
        }
    }
}

// InitHours gets a vector of three used rows and must resize it to 480 and clear every value
// field, not keep the old ones. fact, avg and dev must be empty and the counters zero.
TEST(InitHours, EveryFieldIsResetForTheNewView) {
    std::vector<TVal> rows(3);
    rows[0].fact = 5.0;
    rows[0].upper = 7.0;
    rows[0].count = 3;
    rows[0].doubled = 1;
    rows[0].avg = 2.0;
    InitHours(rows, *ComputeBounds(kAutumn, false, 0, 3));
    ASSERT_EQ(rows.size(), 480u);
    EXPECT_FALSE(rows[0].fact);
    EXPECT_FALSE(rows[0].avg);
    EXPECT_FALSE(rows[0].dev);
    EXPECT_EQ(rows[0].upper, 0.0);
    EXPECT_EQ(rows[0].lower, 0.0);
    EXPECT_EQ(rows[0].count, 0);
    EXPECT_EQ(rows[0].doubled, 0);
    // Clock time on a clock-change day: 480 rows, 03:00-03:03 is the 61st.
    EXPECT_EQ(rows[60].label, QStringLiteral("03:00-03:03"));
}

// An end exactly on the hour keys to that hour and any later end to the next one, so 05:03 and
// 05:57 both go to 06:00 while 05:00 stays. The last hour is keyed 23:59 rather than 24:00, so
// 23:01 to 23:59 all map to 23:59 while 23:00 stays.
TEST(PlanHourKey, IntervalEndsToTheKeyOfTheirHour) {
    struct Case {
        QTime end;
        QDate keyDay;
        QTime key;
    };
    const Case cases[] = {
        {{5, 0}, kOrdinary, {5, 0}},     {{5, 3}, kOrdinary, {6, 0}},
        {{5, 57}, kOrdinary, {6, 0}},    {{6, 0}, kOrdinary, {6, 0}},
        {{0, 3}, kOrdinary, {1, 0}},     {{0, 1}, kOrdinary, {1, 0}},
        {{22, 59}, kOrdinary, {23, 0}},  {{23, 0}, kOrdinary, {23, 0}},
        {{23, 1}, kOrdinary, {23, 59}},  {{23, 57}, kOrdinary, {23, 59}},
        {{23, 59}, kOrdinary, {23, 59}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlanHourKey(WallClock(kOrdinary, c.end)), WallClock(c.keyDay, c.key))
            << c.end.toString().toStdString();
    }
    // Seconds are dropped.
    EXPECT_EQ(PlanHourKey(WallClock(kOrdinary, {5, 0, 30})), WallClock(kOrdinary, {5, 0}));
}

// One feeder whose interval n has the value n, for every number a day of the
// kind can have.
IntervalValues Numbered(const Bounds& b) {
    IntervalValues values;
    // Reset sizes the values to the view's interval numbers BegInt..EndInt before any Set.
    values.Reset(b.BegInt(), b.EndInt());
    for (int n = b.BegInt(); n <= b.EndInt(); ++n) {
        values.Set(n, n);
    }
    return values;
}

// A day and an interval length T whose whole-day view is checked.
struct LookupCase {
    QDate day;
    int t;
};

// Which metering intervals each row of a whole day sums: ordinary day n;
// autumn n below 02:00, n and n + 60/T in the doubled hour, n + 60/T after
// 03:00; spring n below 02:00, nothing in the missing hour, n − 60/T after.
TEST(LoadMeteringData, LookupTableOfTheDayView) {
    // For T = 3 perHour is 20. On the autumn day row 41 (02:00-02:03) sums 41 and 61, giving 102
    // with count 2, and row 61 (03:00-03:03) reads 81. On the spring day rows 41 to 60 read
    // nothing yet are marked doubled, and row 61 reads 41.
    for (const LookupCase& c :
         {LookupCase{kOrdinary, 3}, LookupCase{kAutumn, 3}, LookupCase{kSpring, 3},
          LookupCase{kOrdinary, 1}, LookupCase{kAutumn, 1}, LookupCase{kSpring, 1}}) {
        const Bounds b = *ComputeBounds(c.day, false, 0, c.t);
        std::vector<TVal> rows = RowsOf(b);
        AddFeeder(rows, Numbered(b), 1, 1, b);
        const int perHour = 60 / c.t;
        for (const TVal& row : rows) {
            const int n = row.tint;
            double expected = n;
            int count = 1;
            bool doubled = false;
            // Rows n in (2·perHour, 3·perHour] are the hour 02:00-03:00. On both clock-change days
            // they carry doubled = 1, even in spring where they get no value.
            if (b.clockChangeKind != kOrdinaryDay && n > 2 * perHour && n <= 3 * perHour) {
                doubled = true;
                expected = b.clockChangeKind == kAutumnDay ? n + n + perHour : 0;
                count = b.clockChangeKind == kAutumnDay ? 2 : 0;
            } else if (b.clockChangeKind == kAutumnDay && n > 3 * perHour) {
                expected = n + perHour;
            } else if (b.clockChangeKind == kSpringDay && n > 3 * perHour) {
                expected = n - perHour;
            }
            const std::string what = c.day.toString(Qt::ISODate).toStdString() +
                                     " T=" + std::to_string(c.t) + " row " + std::to_string(n);
            EXPECT_EQ(row.count, count) << what;
            EXPECT_EQ(row.doubled, doubled ? 1 : 0) << what;
            // A row that summed nothing must keep fact empty rather than hold 0.
            if (count == 0) {
                EXPECT_FALSE(row.fact) << what;
            } else {
                ASSERT_TRUE(row.fact) << what;
                EXPECT_EQ(*row.fact, expected) << what;
            }
        }
    }
}

// LookupsOf gives the interval numbers that row tint sums on a day kind, as a pointer and a count,
// and whether the row is of the doubled hour. The cases sit on the hour's edges: 40 is the last
// row before it, 41 and 60 its first and last, 61 the first after.
TEST(LoadMeteringData, LookupsOfTheRowsAroundTheClockChange) {
    struct Case {
        int tint;
        int kind;
        int t;
        std::vector<int> numbers;
        bool doubled;
    };
    const Case cases[] = {
        {40, kAutumnDay, 3, {40}, false},       {41, kAutumnDay, 3, {41, 61}, true},
        {60, kAutumnDay, 3, {60, 80}, true},    {61, kAutumnDay, 3, {81}, false},
        {480, kAutumnDay, 3, {500}, false},     {41, kSpringDay, 3, {}, true},
        {61, kSpringDay, 3, {41}, false},       {480, kSpringDay, 3, {460}, false},
        {121, kAutumnDay, 1, {121, 181}, true}, {181, kAutumnDay, 1, {241}, false},
        {181, kSpringDay, 1, {121}, false},     {1440, kSpringDay, 1, {1380}, false},
        {61, kOrdinaryDay, 3, {61}, false},
    };
    for (const Case& c : cases) {
        const Lookups l = LookupsOf(c.tint, c.kind, c.t);
        // Copies the count numbers into a vector so the whole list compares at once.
        std::vector<int> numbers(l.numbers, l.numbers + l.count);
        EXPECT_EQ(numbers, c.numbers) << c.tint << " " << c.kind << " " << c.t;
        EXPECT_EQ(l.doubled, c.doubled) << c.tint;
    }
}

// An hour view starts two intervals before its hour, so its first rows may fall in the doubled or
// missing hour while the rest do not. The lookups must follow each row's tint, not its position in
// the view.
TEST(LoadMeteringData, HourViewsOfTheClockChangeDays) {
    // Autumn, 02:00-03:00 (T = 3): both passes of the hour; the two rows of
    // the hour before are ordinary.
    Bounds b = *ComputeBounds(kAutumn, true, 2, 3);
    std::vector<TVal> rows = RowsOf(b);
    AddFeeder(rows, Numbered(b), 1, 1, b);
    EXPECT_EQ(rows[0].tint, 39);
    EXPECT_EQ(*rows[0].fact, 39);
    EXPECT_EQ(rows[0].doubled, 0);
    EXPECT_EQ(*rows[2].fact, 41 + 61);
    EXPECT_EQ(rows[2].doubled, 1);
    EXPECT_EQ(*rows.back().fact, 60 + 80);

    // Autumn, 03:00-04:00: the rows of the hour before are the doubled hour.
    b = *ComputeBounds(kAutumn, true, 3, 3);
    rows = RowsOf(b);
    AddFeeder(rows, Numbered(b), 1, 1, b);
    // Hour 3 starts at tint 59, inside the doubled hour, so rows 0 and 1 sum two passes each. Rows
    // from tint 61 on are shifted by 20.
    EXPECT_EQ(*rows[0].fact, 59 + 79);
    EXPECT_EQ(*rows[2].fact, 81);
    EXPECT_EQ(*rows.back().fact, 100);

    // Spring, 02:00-03:00: only the two intervals of the hour before exist.
    b = *ComputeBounds(kSpring, true, 2, 3);
    rows = RowsOf(b);
    AddFeeder(rows, Numbered(b), 1, 1, b);
    EXPECT_EQ(*rows[0].fact, 39);
    EXPECT_EQ(*rows[1].fact, 40);
    for (size_t i = 2; i < rows.size(); ++i) {
        EXPECT_FALSE(rows[i].fact);
        EXPECT_EQ(rows[i].count, 0);
        EXPECT_EQ(rows[i].doubled, 1);
    }

    // Spring, 03:00-04:00 (T = 1): the row 03:00-03:01 shows interval 121.
    b = *ComputeBounds(kSpring, true, 3, 1);
    // With T = 1 hour 3 starts at tint 179 (02:58), and tints 121 to 180 form the missing hour.
    // Row 2, tint 181, is shifted back by 60 to interval 121.
    rows = RowsOf(b);
    AddFeeder(rows, Numbered(b), 1, 1, b);
    EXPECT_EQ(rows[2].label, QStringLiteral("03:00-03:01"));
    EXPECT_EQ(*rows[2].fact, 121);
    EXPECT_EQ(rows[0].doubled, 1);  // 02:58-02:59 belongs to the missing hour
    EXPECT_FALSE(rows[0].fact);
}

// Hour 0 with T = 3 holds tints 1 to 20, so Set(21) lies outside like Set(0). AddFeeder applies
// the sign and divides by the divisor, so row 0 gets 30 / 1000 − 10 / 1000 = 0.02 with count 2,
// one per feeder that had a value. Row 2 had no value and stays empty with count 0.
TEST(LoadMeteringData, SignsDivisorAndCounts) {
    const Bounds b = *ComputeBounds(kOrdinary, true, 0, 3);
    std::vector<TVal> rows = RowsOf(b);
    IntervalValues first;
    first.Reset(b.BegInt(), b.EndInt());
    first.Set(1, 30.0);  // 1.5 kWh in three minutes is 30 kW
    first.Set(2, 40.0);
    first.Set(2, 99.0);  // a second record of the same interval does not count
    first.Set(0, 5.0);   // outside the view: dropped
    first.Set(21, 5.0);
    IntervalValues second;
    second.Reset(b.BegInt(), b.EndInt());
    second.Set(1, 10.0);
    AddFeeder(rows, first, 1, 1000, b);
    AddFeeder(rows, second, -1, 1000, b);
    EXPECT_DOUBLE_EQ(*rows[0].fact, 0.03 - 0.01);
    EXPECT_EQ(rows[0].count, 2);
    EXPECT_DOUBLE_EQ(*rows[1].fact, 0.04);
    EXPECT_EQ(rows[1].count, 1);
    EXPECT_FALSE(rows[2].fact);
    EXPECT_EQ(rows[2].count, 0);
    // A feeder whose first value is subtracted.
    std::vector<TVal> only = RowsOf(b);
    // With only a subtracted feeder the row ends at −10, so the sign applies to the first
    // contribution as well.
    AddFeeder(only, second, -1, 1, b);
    EXPECT_EQ(*only[0].fact, -10.0);
}

// A PlanRow is a key followed by the values expected in ppp and rd, each divided by the divisor; a
// row takes the plan row whose key equals PlanHourKey of its end. With hour 5 the two rows ending
// by 05:00 take 1000 / 1000 and 1100 / 1000, and the others take the 06:00 row, whose empty third
// value leaves rd empty.
TEST(LoadPlan, EveryRowTakesThePlanOfItsHour) {
    using monitor::PlanRow;
    const std::vector<PlanRow> plan = {
        {WallClock(kOrdinary, {5, 0}), 1000.0, 1100.0},
        {WallClock(kOrdinary, {6, 0}), 2000.0, Variant()},
        {WallClock(kOrdinary, {6, 0}), 9999.0, 9999.0},  // only the first row of a key counts
        {WallClock(kOrdinary, {23, 0}), 3000.0, 3300.0},
        {WallClock(kOrdinary, {23, 59}), Variant(), 4400.0},
    };
    Bounds b = *ComputeBounds(kOrdinary, true, 5, 3);
    std::vector<TVal> rows = RowsOf(b);
    AttachPlan(rows, plan, 1000);
    EXPECT_EQ(*rows[0].ppp, 1.0);
    EXPECT_EQ(*rows[1].rd, 1.1);
    for (size_t i = 2; i < rows.size(); ++i) {
        EXPECT_EQ(*rows[i].ppp, 2.0);
        EXPECT_FALSE(rows[i].rd);
    }

    // In hour 23 with divisor 1, the rows ending at 22:57 and 23:00 take the 23:00 plan row. The
    // rest are keyed 23:59, whose row has an empty second value, so ppp stays empty while rd is
    // 4400.
    b = *ComputeBounds(kOrdinary, true, 23, 3);
    rows = RowsOf(b);
    AttachPlan(rows, plan, 1);
    EXPECT_EQ(*rows[0].ppp, 3000.0);
    EXPECT_EQ(*rows[1].ppp, 3000.0);
    for (size_t i = 2; i < rows.size(); ++i) {
        EXPECT_FALSE(rows[i].ppp);
        EXPECT_EQ(*rows[i].rd, 4400.0);
    }

    // No plan row for the hour: Null.
    b = *ComputeBounds(kOrdinary, true, 10, 1);
    // Hour 10 with T = 1 is keyed 10:00 and 11:00, and the plan has neither, so both values stay
    // empty in every row.
    rows = RowsOf(b);
    AttachPlan(rows, plan, 1);
    for (const TVal& row : rows) {
        EXPECT_FALSE(row.ppp);
        EXPECT_FALSE(row.rd);
    }
}

}  // namespace

/*
 * Unit tests for the interval calculations. CalcDeviations fills each row's deviation and corridor
 * and returns the axis range. CalcAverageAndForecast turns rows and Bounds into a Summary of
 * running averages, status and end-of-hour forecasts. AveragePower averages a span of rows, and
 * FormatSummary turns a Summary into texts. Most tests build rows through View, which computes
 * bounds for a day, view kind, hour and interval length, puts one plan on every row, then runs
 * CalcDeviations and CalcAverageAndForecast in that order.
 */
#include <gtest/gtest.h>

#include "interval/core/IntervalForecast.h"
#include "platform/core/wall_clock.h"

using namespace common;

namespace {

using namespace interval;

const QDate kOrdinary(2026, 6, 15);
// A clock-change day with a missing hour; the tests mark that hour's rows with doubled themselves.
const QDate kSpring(2026, 3, 29);

// The rows of a view with `feeders` values in every row that has a fact, all
// under the plan `ppp`.
struct View {
    Bounds bounds;
    std::vector<TVal> rows;
    // The number of values a row needs to be complete; a row with fewer counts as missing unless
    // drawFullHour is set.
    int feeders = 1;
    bool drawFullHour = false;

    // The bounds are dereferenced unchecked, so every day, hour and T used here must give bounds.
    // currentHourPicked is forced true so the forecast stays possible unless a test clears it.
    View(const QDate& day, bool hourView, int hour, int t, double ppp) {
        bounds = *ComputeBounds(day, hourView, hour, t);
        bounds.currentHourPicked = true;
        InitHours(rows, bounds);
        for (TVal& row : rows) {
            row.ppp = ppp;
        }
    }
    void Fact(size_t row, double value, int count = 1) {
        rows[row].fact = value;
        rows[row].count = count;
    }
    // With allowPercent 2 the corridor of a plan of 100 runs from 98 to 102.
    Summary Compute(double allowPercent = 2) {
        CalcDeviations(rows, allowPercent, feeders, drawFullHour, true, true);
        return CalcAverageAndForecast(rows, bounds, feeders, drawFullHour);
    }
};

TEST(CalcDeviations, DeviationAndCorridorOfEachRow) {
    struct Case {
        Variant fact;
        double ppp;
        double allow;
        Variant dev;
        double upper;
        double lower;
    };
    // Worked numbers: 110 against 100 is +10 %, and 1099.994 gives 999.994 %, kept as 999.99.
    // Against 0.6 the deviation of 0.5 is -16.67 % and the corridor 0.588..0.612 is kept as
    // 0.59..0.61, both rounded to two decimals.
    const Case cases[] = {
        {110.0, 100.0, 2, 10.0, 102.0, 98.0},
        {1099.994, 100.0, 2, 999.99, 102.0, 98.0},   // 999.994 %
        {1100.0, 100.0, 2, Variant(), 102.0, 98.0},  // 1000 % or more: no deviation
        {Variant(), 100.0, 2, Variant(), 102.0, 98.0},
        {0.5, 0.4, 2, 25.0, 0.4, 0.4},  // a plan of 0.5 or less: bounds on the plan
        {0.5, 0.5, 2, 0.0, 0.5, 0.5},
        {0.5, 0.6, 2, -16.67, 0.61, 0.59},
        {-0.5, -0.6, 2, -16.67, -0.59, -0.61},  // a negative plan keeps upper above lower
        {10.0, 100.0, 2.5, -90.0, 102.5, 97.5},
    };
    for (const Case& c : cases) {
        std::vector<TVal> rows(1);
        rows[0].fact = c.fact;
        rows[0].count = 1;
        rows[0].ppp = c.ppp;
        CalcDeviations(rows, c.allow, 1, false, true, true);
        EXPECT_EQ(rows[0].dev.has_value(), c.dev.has_value()) << c.ppp;
        if (c.dev && rows[0].dev) {
            EXPECT_DOUBLE_EQ(*rows[0].dev, *c.dev) << c.ppp;
        }
        // Bounds are read for every case, so the corridor is set even when the fact is empty.
        EXPECT_DOUBLE_EQ(*rows[0].upper, c.upper) << c.ppp;
        EXPECT_DOUBLE_EQ(*rows[0].lower, c.lower) << c.ppp;
    }
}

// A plan of 0 or no plan leaves dev empty and both bounds at 0, even with a fact present.
TEST(CalcDeviations, PlanOfZeroOrNoneKeepsTheResetValues) {
    View v(kOrdinary, true, 5, 3, 0);
    v.Fact(2, 5.0);
    v.rows[3].ppp.reset();
    v.rows[3].fact = 7.0;
    v.Compute();
    for (int i : {2, 3}) {
        EXPECT_FALSE(v.rows[static_cast<size_t>(i)].dev);
        EXPECT_EQ(*v.rows[static_cast<size_t>(i)].upper, 0.0);
        EXPECT_EQ(*v.rows[static_cast<size_t>(i)].lower, 0.0);
    }
}

TEST(CalcDeviations, AxisRangeFromShownValuesCorridorAndContract) {
    std::vector<TVal> rows(4);
    rows[0].fact = 50.0;  // complete
    rows[0].count = 2;
    rows[1].fact = 500.0;  // one feeder of two: not shown unless incomplete data are
    rows[1].count = 1;
    rows[2].ppp = 100.0;
    rows[3].rd = -20.0;
    // Feeders 2 without drawFullHour leaves row 1 out, so max is row 2's upper bound 102 and min
    // is row 3's -20.
    ValueRange range = CalcDeviations(rows, 2, 2, false, true, true);
    EXPECT_EQ(range.max, 102.0);
    EXPECT_EQ(range.min, -20.0);
    // With drawFullHour and both flags off only facts count, giving 50..500.
    range = CalcDeviations(rows, 2, 2, true, false, false);
    EXPECT_EQ(range.max, 500.0);
    EXPECT_EQ(range.min, 50.0);
    // With nothing to show, the range keeps its start values: max -1e10, min 1e10.
    std::vector<TVal> empty(3);
    range = CalcDeviations(empty, 2, 1, false, true, true);
    EXPECT_EQ(range.max, -1e10);
    EXPECT_EQ(range.min, 1e10);
}

TEST(CalcAverageAndForecast, TheForecastEndsTheHourOnTheCorridorBounds) {
    for (int t : {3, 1}) {
        const int perHour = 60 / t;
        View v(kOrdinary, true, 10, t, 1000.0);
        v.Fact(0, 5000.0);  // the hour before takes no part
        v.Fact(1, 5000.0);
        for (int i = 2; i < 2 + perHour / 2; ++i) {
            v.Fact(static_cast<size_t>(i), 1000.0 + 13.0 * (i % 5));
        }
        const Summary s = v.Compute();
        EXPECT_EQ(s.missingCount, perHour - perHour / 2);
        EXPECT_EQ(s.lastIndex, 1 + perHour / 2);
        ASSERT_TRUE(s.forecastMax);
        ASSERT_TRUE(s.forecastMin);
        const TVal& last = v.rows.back();
        EXPECT_NEAR(s.sumPower + s.missingCount * *s.forecastMax / perHour, *last.upper, 1e-9);
        EXPECT_NEAR(s.sumPower + s.missingCount * *s.forecastMin / perHour, *last.lower, 1e-9);
        // The energy so far: the powers of the shown hour's usable rows over 60/T.
        double energy = 0;
        for (int i = 2; i < 2 + perHour / 2; ++i) {
            energy += *v.rows[static_cast<size_t>(i)].fact / perHour;
        }
        EXPECT_DOUBLE_EQ(s.sumPower, energy);
    }
}

// A plan of 0 turns any non-zero average into a status. Plans of 0.4 and 0.5 compare exactly. For
// 0.6 the rounded corridor 0.59..0.61 is inclusive, so 0.61 gets no status and 0.611 is over.
TEST(CalcAverageAndForecast, StatusAgainstSmallPlans) {
    struct Case {
        double ppp;
        double average;
        int status;
    };
    const Case cases[] = {
        {0, 0.1, kOver},        {0, -0.1, kUnder},       {0, 0.0, kNoStatus}, {0.4, 0.41, kOver},
        {0.4, 0.39, kUnder},    {0.4, 0.4, kNoStatus},   {0.5, 0.51, kOver},  {0.5, 0.49, kUnder},
        {0.5, 0.5, kNoStatus},  {0.6, 0.605, kNoStatus}, {0.6, 0.611, kOver}, {0.6, 0.589, kUnder},
        {0.6, 0.61, kNoStatus}, {0.6, 0.59, kNoStatus},
    };
    for (const Case& c : cases) {
        // One usable row: the average is its value to the last bit.
        View v(kOrdinary, true, 7, 3, c.ppp);
        v.Fact(2, c.average);
        EXPECT_EQ(v.Compute().status, c.status) << c.ppp << " " << c.average;
    }
}

// Rows 0 and 1 hold values and every row with tint above 40 is doubled, so no own row is usable.
// That gives lastIndex -1, missingCount 20, no average or forecast, and empty texts.
TEST(CalcAverageAndForecast, SpringHourViewHasNoUsableRow) {
    View v(kSpring, true, 2, 3, 100.0);
    v.Fact(0, 100.0);
    v.Fact(1, 100.0);
    for (TVal& row : v.rows) {
        row.doubled = row.tint > 40 ? 1 : 0;
    }
    // Even a value that reached a row of the missing hour does not count.
    v.Fact(5, 500.0);
    const Summary s = v.Compute();
    EXPECT_EQ(s.lastIndex, -1);
    EXPECT_EQ(s.missingCount, 20);
    EXPECT_EQ(s.status, kNoStatus);
    EXPECT_FALSE(s.avgPower);
    EXPECT_FALSE(s.forecastMax);
    EXPECT_FALSE(s.forecastMin);
    const SummaryTexts texts = FormatSummary(s, v.rows, 0, 0);
    EXPECT_TRUE(texts.avgPower.isEmpty());
    EXPECT_TRUE(texts.prognozMax.isEmpty());
    EXPECT_TRUE(texts.prognozMin.isEmpty());
}

// The average starts at row 2. Row 3 (one feeder of two) gets no average but its 40 enters later
// ones, and empty row 4 counts 0, so row 5 gets 270/4 = 67.5. sumPower takes only complete rows:
// 230/20 = 11.5.
TEST(CalcAverageAndForecast, RunningAverageFromTheFirstOwnRow) {
    View v(kOrdinary, true, 5, 3, 100.0);
    v.feeders = 2;
    v.Fact(0, 900.0, 2);
    v.Fact(1, 900.0, 2);
    v.Fact(2, 100.0, 2);
    v.Fact(3, 40.0, 1);   // one feeder of two: missing, yet its value counts later
    v.Fact(5, 130.0, 2);  // row 4 has no value: it counts as 0
    const Summary s = v.Compute();
    EXPECT_FALSE(v.rows[0].avg);
    EXPECT_EQ(*v.rows[2].avg, 100.0);
    EXPECT_FALSE(v.rows[3].avg);
    EXPECT_DOUBLE_EQ(*v.rows[5].avg, (100.0 + 40.0 + 0.0 + 130.0) / 4);
    EXPECT_EQ(s.lastIndex, 5);
    EXPECT_DOUBLE_EQ(*s.avgPower, *v.rows[5].avg);
    EXPECT_EQ(s.missingCount, 20 - 2);
    EXPECT_DOUBLE_EQ(s.sumPower, (100.0 + 130.0) / 20);
    for (int i = 2; i <= 5; ++i) {
        if (v.rows[static_cast<size_t>(i)].avg) {
            EXPECT_EQ(v.rows[static_cast<size_t>(i)].avg,
                      AveragePower(v.rows, 2, i, v.bounds.clockChangeKind));
        }
    }
    // Shown anyway, the partial row is usable.
    View full(kOrdinary, true, 5, 3, 100.0);
    full.feeders = 2;
    full.drawFullHour = true;
    full.Fact(2, 100.0, 2);
    full.Fact(3, 40.0, 1);
    // Once drawFullHour shows partial rows, row 3 becomes the last usable one.
    EXPECT_EQ(full.Compute().lastIndex, 3);
}

// In both views counting starts at row 0 for hour 0, but only the hour view gives a forecast.
TEST(CalcAverageAndForecast, DayViewAndFirstHourCountFromRowZero) {
    for (const bool hourView : {true, false}) {
        View v(kOrdinary, hourView, 0, 3, 100.0);
        v.Fact(0, 150.0);
        const Summary s = v.Compute();
        EXPECT_EQ(s.lastIndex, 0);
        EXPECT_EQ(s.status, kOver);
        EXPECT_EQ(s.missingCount, static_cast<int>(v.rows.size()) - 1);
        EXPECT_EQ(s.forecastMax.has_value(), hourView);
    }
}

// Rows with tint in (120, 180] are doubled and empty. kSpringDay divides the 140 tens by 140,
// giving 10. kOrdinaryDay divides by all 200, giving 7. A span made only of doubled rows gives no
// value.
TEST(AveragePower, RowsOfTheMissingSpringHourAreLeftOut) {
    View v(kSpring, false, 0, 1, 100.0);
    for (TVal& row : v.rows) {
        row.doubled = row.tint > 120 && row.tint <= 180 ? 1 : 0;
        row.fact = row.doubled ? Variant() : Variant(10.0);
        row.count = 1;
    }
    EXPECT_DOUBLE_EQ(*AveragePower(v.rows, 0, 199, kSpringDay), 10.0 * 140 / 140);
    EXPECT_DOUBLE_EQ(*AveragePower(v.rows, 0, 199, kOrdinaryDay), 10.0 * 140 / 200);
    EXPECT_FALSE(AveragePower(v.rows, 130, 140, kSpringDay));
}

// A forecast text appears only for the picked current hour in the hour view, with the last row
// empty and planned, and some own row not yet usable. Each later call breaks one of these
// conditions.
TEST(CalcAverageAndForecast, ForecastOnlyForTheRunningHourInTheHourView) {
    auto summary = [](auto change) {
        View v(kOrdinary, true, 9, 3, 100.0);
        for (size_t i = 2; i < 10; ++i) {
            v.Fact(i, 99.0);
        }
        change(v);
        const Summary s = v.Compute();
        return FormatSummary(s, v.rows, 1, 2);
    };
    const SummaryTexts shown = summary([](View&) {});
    EXPECT_FALSE(shown.prognozMax.isEmpty());
    EXPECT_FALSE(shown.prognozMin.isEmpty());
    EXPECT_EQ(shown.avgPower, QStringLiteral("99"));

    // Another hour than the current one is picked.
    EXPECT_TRUE(summary([](View& v) { v.bounds.currentHourPicked = false; }).prognozMax.isEmpty());
    // The last interval of the hour already has a value.
    EXPECT_TRUE(summary([](View& v) { v.Fact(v.rows.size() - 1, 99.0); }).prognozMax.isEmpty());
    // Every row is usable.
    EXPECT_TRUE(summary([](View& v) {
                    for (size_t i = 2; i < v.rows.size(); ++i)
                        v.Fact(i, 99.0);
                }).prognozMin.isEmpty());
    // The last row has no plan.
    EXPECT_TRUE(summary([](View& v) { v.rows.back().ppp.reset(); }).prognozMax.isEmpty());
    // The day view.
    EXPECT_TRUE(summary([](View& v) { v.bounds.hourView = false; }).prognozMax.isEmpty());
}

// The third argument sets the average's decimals and the fourth the forecast's. Too many decimals
// give the full value, negative ones give none, and a forecast of exactly 0 gives no text.
TEST(FormatSummary, DecimalsOfAverageAndForecast) {
    std::vector<TVal> rows(3);
    Summary s;
    s.avgPower = 12.3456;
    s.forecastMax = 7.891;
    s.forecastMin = 0.0;  // exactly 0: no text
    EXPECT_EQ(FormatSummary(s, rows, 2, 1).avgPower, QStringLiteral("12.35"));
    EXPECT_EQ(FormatSummary(s, rows, 2, 1).prognozMax, QStringLiteral("7.9"));
    EXPECT_TRUE(FormatSummary(s, rows, 2, 1).prognozMin.isEmpty());
    EXPECT_EQ(FormatSummary(s, rows, 0, 0).avgPower, QStringLiteral("12"));
    // Stored decimals beyond what a value holds, or below 0, still give a text.
    EXPECT_EQ(FormatSummary(s, rows, 60, 60).avgPower, QStringLiteral("12.3456"));
    EXPECT_EQ(FormatSummary(s, rows, 500, -4).avgPower, QStringLiteral("12.3456"));
    EXPECT_EQ(FormatSummary(s, rows, -4, 0).avgPower, QStringLiteral("12"));
}

// Empty rows with default Bounds give lastIndex -1, no status and an empty average text.
TEST(CalcAverageAndForecast, NoRowsNoTypeNothingRead) {
    std::vector<TVal> rows;
    Bounds b;
    const Summary s = CalcAverageAndForecast(rows, b, 1, false);
    EXPECT_EQ(s.lastIndex, -1);
    EXPECT_EQ(s.status, kNoStatus);
    EXPECT_TRUE(FormatSummary(s, rows, 0, 0).avgPower.isEmpty());
}

}  // namespace

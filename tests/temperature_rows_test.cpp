/*
 * Checks the hourly temperature table helpers: building the hour rows of one day or of two,
 * placing stored readings into them by the end of their hour, taking the range of the filled rows
 * onto a chart axis, and choosing where to scroll so the first hour without a temperature is
 * visible.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/core/hour_key.h"
#include "hourly/core/HourlyPeriod.h"
#include "hourly/core/TemperatureRows.h"
#include "platform/core/chart_model.h"
#include "platform/core/wall_clock.h"

using namespace common;

namespace {

using namespace hourly;
using platform::WallClock;

TEST(TemperatureRows, HoursOfTheDayAndMonthViews) {
    std::vector<TTemperature> temps;
    // Each row's iddate is the end of its hour: the first row, 00:00-01:00, carries 01:00, the
    // last carries midnight of the next day, and rows start with no temperature.
    InitTemperatureHours(temps, ComputePeriod({2026, 3, 2}, false));
    ASSERT_EQ(temps.size(), 24u);
    EXPECT_EQ(temps[0].iddate, WallClock({2026, 3, 2}, {1, 0}));
    EXPECT_EQ(temps[0].label, QStringLiteral("00:00-01:00"));
    EXPECT_EQ(temps[23].iddate, WallClock({2026, 3, 3}));
    EXPECT_EQ(temps[23].label, QStringLiteral("23:00-00:00"));
    EXPECT_FALSE(temps[5].temperature);

    // With the flag set the period has 48 rows and row 24 is the first hour of 2 March, so the
    // first 24 rows hold the day before, labelled with day and month.
    InitTemperatureHours(temps, ComputePeriod({2026, 3, 2}, true));
    ASSERT_EQ(temps.size(), 48u);
    EXPECT_EQ(temps[24].label, QStringLiteral("02.03 00-01"));
}

TEST(TemperatureRows, StoredHoursGoToTheHourTheyEnd) {
    std::vector<TTemperature> temps;
    const Period day = ComputePeriod({2026, 3, 2}, false);
    InitTemperatureHours(temps, day);
    // A reading lands only where its time equals a row's hour end: the 24 key fills the last row,
    // the null reading leaves its row empty, and the day-before key and 06:30 match no row, so two
    // rows are filled.
    PlaceTemperatures(temps, day.begin,
                      {{HourKeyReadBack(HourKey({2026, 3, 2}, 1)), -3.5},
                       {HourKeyReadBack(HourKey({2026, 3, 2}, 24)), 1.25},  // the 23:59 key
                       {HourKeyReadBack(HourKey({2026, 3, 2}, 5)), std::nullopt},
                       {HourKeyReadBack(HourKey({2026, 3, 1}, 24)), 9.0},  // the day before
                       {WallClock({2026, 3, 2}, {6, 30}), 8.0}});          // no hour's end
    EXPECT_EQ(temps[0].temperature, Variant(-3.5));
    EXPECT_EQ(temps[23].temperature, Variant(1.25));
    int shown = 0;
    for (const TTemperature& t : temps) {
        shown += t.temperature ? 1 : 0;
    }
    EXPECT_EQ(shown, 2);
}

TEST(TemperatureRows, ExtremesAndAxis) {
    struct Case {
        std::vector<Variant> values;
        double max;
        double min;
    };
    // Empty rows are skipped, and with no filled row both extremes are 0.
    const Case cases[] = {
        {{}, 0, 0},
        {{std::nullopt, std::nullopt}, 0, 0},
        {{-12.5, -3.0, std::nullopt, -20.0}, -3.0, -20.0},
        {{4.0, -2.0, 18.5}, 18.5, -2.0},
    };
    for (const Case& c : cases) {
        std::vector<TTemperature> temps(c.values.size());
        for (size_t i = 0; i < c.values.size(); ++i) {
            temps[i].temperature = c.values[i];
        }
        const TemperatureExtremes range = ExtremesOf(temps);
        EXPECT_EQ(range.max, c.max);
        EXPECT_EQ(range.min, c.min);

        // From any earlier range, the axis takes the new one without refusing.
        for (const std::pair<double, double>& earlier :
             {std::pair{0.0, 0.0}, std::pair{10.0, 40.0}, std::pair{-50.0, -30.0}}) {
            // The earlier ranges lie both above and below the new one, so the axis must take a new
            // minimum above its old maximum and the reverse.
            platform::ValueAxis axis;
            axis.SetRange(earlier.first, earlier.second);
            ApplyTemperatureAxisRange(axis, range);
            EXPECT_FALSE(axis.Automatic());
            EXPECT_EQ(axis.Maximum(), c.max);
            EXPECT_EQ(axis.Minimum(), c.min);
            EXPECT_EQ(axis.MaximumOffset(), 5);
            EXPECT_EQ(axis.MinimumOffset(), 5);
        }
    }
    platform::ValueAxis axis;
    // An infinite maximum is not applied: the axis stays automatic.
    ApplyTemperatureAxisRange(axis, {std::numeric_limits<double>::infinity(), 0});
    EXPECT_TRUE(axis.Automatic());
}

TEST(TemperatureRows, ScrollKeepsTheFirstHourWithoutATemperatureInView) {
    struct Case {
        int firstGap;
        int visible;
        int hourCount;
        std::optional<int> left;
    };
    // Once the gap lies beyond the view the left column is firstGap - visible + 1, e.g. gap 20
    // with 10 visible gives 11; a gap within the view needs no scroll, and with no visible column
    // gap 24 gives 24.
    const Case cases[] = {
        {1, 10, 24, std::nullopt},   // nothing stored: the table stays where it is
        {10, 10, 24, std::nullopt},  // the gap is the last column in view
        {11, 10, 24, 2},             // one column further: scrolled by one
        {20, 10, 24, 11},
        {24, 10, 24, 15},  // every hour filled: the last hour at the right
        {24, 0, 24, 24},
        {700, 10, 744, 691},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LeftColumnForFirstGap(c.firstGap, c.visible, c.hourCount), c.left)
            << c.firstGap << " " << c.visible;
    }
}

}  // namespace

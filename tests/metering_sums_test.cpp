// How the metering statements group an indicator's feeders.
#include "monitor_shared/core/metering_sums.h"

#include <gtest/gtest.h>

namespace {

// On PostgreSQL one array per object, channel and sign, unless the period's
// values are so many that parallel workers pay: then arrays of 250 feeders.
// A month of half-hours holds 31 × 50 values a feeder, a day 50, an hour of
// one-minute values 62.
TEST(PostgresGroupSize, OneArrayUntilHalfAMillionValuesThenArraysOf250) {
    struct Case {
        size_t feeders;
        int valuesPerFeeder;
        size_t groupSize;
    };
    const Case cases[] = {
        {0, 1550, 1},     {1, 1550, 1},      {20, 1550, 20},    {322, 1550, 322},
        {323, 1550, 250}, {1000, 1550, 250}, {4000, 1550, 250}, {1000, 50, 1000},
        {9999, 50, 9999}, {10000, 50, 250},  {200, 1440, 200},  {200, 62, 200},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(monitor::PostgresGroupSize(c.feeders, c.valuesPerFeeder), c.groupSize)
            << c.feeders << " feeders of " << c.valuesPerFeeder << " values";
    }
}

// Groups of one object, channel and sign, of at most the group size; a
// feeder listed twice goes into a second group, so that it counts twice.
TEST(GroupFeeders, ByObjectChannelAndSignWithinTheSize) {
    const std::vector<monitor::SummedFeeder> feeders = {
        {1, 10, 1, 1, 1}, {1, 10, 2, 1, 1},  {1, 10, 3, 1, 1}, {1, 10, 1, 1, 1},
        {1, 10, 4, 2, 1}, {1, 10, 5, 1, -1}, {1, 11, 6, 1, 1},
    };
    const std::vector<monitor::FeederGroup> groups = monitor::GroupFeeders(feeders, 2);
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups[0].nFids, (std::vector<int>{1, 2}));
    EXPECT_EQ(groups[1].nFids, (std::vector<int>{3, 1}));
    EXPECT_EQ(groups[2].nGrTy, 2);
    EXPECT_EQ(groups[3].z, -1);
    EXPECT_EQ(groups[4].nOb, 11);
}

}  // namespace

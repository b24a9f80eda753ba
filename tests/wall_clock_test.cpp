/*
 * Checks that ParseDbDateTime reads the date-time texts of both engines, trims surrounding spaces
 * and accepts a date alone. It gives an invalid QDateTime for impossible days or hours and for any
 * other layout.
 */
#include "platform/core/wall_clock.h"

#include <gtest/gtest.h>

namespace {

using platform::WallClock;

TEST(ParseDbDateTime, TextFormsOfBothEnginesAndWhatIsNoDate) {
    struct Case {
        const char* text;
        QDateTime expected;  // invalid: not a date
    };
    const Case cases[] = {
        {"2026-12-31 23:59:00", WallClock({2026, 12, 31}, {23, 59})},
        {"2026-03-29 02:30:00", WallClock({2026, 3, 29}, {2, 30})},  // no such local hour
        {"2026-10-25T02:30:00.000", WallClock({2026, 10, 25}, {2, 30})},
        {"2026-10-25", WallClock({2026, 10, 25})},
        {" 2026-10-25 01:00:00 ", WallClock({2026, 10, 25}, {1, 0})},
        {"2026-02-30 00:00:00", QDateTime()},
        {"2026-12-31 24:00:00", QDateTime()},
        {"2026-12-31 23:59", QDateTime()},
        {"2026/12/31 00:00:00", QDateTime()},
        {"2026-1a-31", QDateTime()},
        {"31.12.2026", QDateTime()},
        {"", QDateTime()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ParseDbDateTime(QString::fromLatin1(c.text)), c.expected) << c.text;
    }
    // A wall-clock time on the same day as the case marked as no such local hour comes back
    // unchanged through DbDateTimeText and ParseDbDateTime.
    EXPECT_EQ(platform::ParseDbDateTime(platform::DbDateTimeText(WallClock({2026, 3, 29}, {2, 0}))),
              WallClock({2026, 3, 29}, {2, 0}));
}

}  // namespace

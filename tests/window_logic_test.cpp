#include "monitor_shared/core/window_logic.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "monitor_shared/core/automatic_refresh.h"
#include "platform/core/chart_model.h"
#include "platform/core/timer.h"

namespace {

class RussianLocale : public ::testing::Test {
  protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

using WindowTexts = RussianLocale;

TEST(DeviationCellColors, AllowedPercentAndHalfOfIt) {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const monitor::CellColors normal{Qt::lightGray, Qt::black};
    const QColor perebor(Qt::red), half(Qt::blue);
    struct Case {
        int col;
        int row;
        const char* text;
        double allow;
        QColor background;
    };
    const Case cases[] = {
        {1, 3, "2", 2, Qt::blue},    // exactly the allowed percent: only half
        {1, 3, "2,01", 2, Qt::red},  // just above
        {1, 3, "-2,01", 2, Qt::red},
        {1, 3, "1", 2, Qt::lightGray},  // exactly half
        {1, 3, "1,01", 2, Qt::blue},
        {1, 3, "-1,5", 2, Qt::blue},
        {1, 3, "7", 7, Qt::blue},
        {1, 3, "3,5", 7, Qt::lightGray},
        {1, 3, "", 2, Qt::lightGray},     // no deviation
        {0, 3, "5", 2, Qt::lightGray},    // the label column
        {1, 1, "500", 2, Qt::lightGray},  // another row
        {1, 3, "0", 0, Qt::lightGray},
        {1, 3, "0,01", 0, Qt::red},
        // Percents whose hundredth part is not exact in doubles: the limit
        // itself is never beyond it, and exactly half is never highlighted.
        {1, 3, "29", 29, Qt::blue},
        {1, 3, "-57", 57, Qt::blue},
        {1, 3, "58", 58, Qt::blue},
        {1, 3, "29,01", 29, Qt::red},
        {1, 3, "14,5", 29, Qt::lightGray},
        {1, 3, "28,5", 57, Qt::lightGray},
        {1, 3, "2,5", 2.5, Qt::blue},
        {1, 3, "1,25", 2.5, Qt::lightGray},
    };
    for (const Case& c : cases) {
        const monitor::CellColors got = monitor::DeviationCellColors(
            c.col, c.row, QString::fromUtf8(c.text), c.allow, normal, perebor, half);
        EXPECT_EQ(got.background, c.background) << c.text << " allow " << c.allow;
        EXPECT_EQ(got.text, c.background == Qt::lightGray ? QColor(Qt::black) : QColor(Qt::white));
    }
    QLocale::setDefault(QLocale::c());
}

TEST(LeftColumnForLastData, LastColumnWithDataIsTheRightmostShown) {
    struct Case {
        int lastColumn;
        int visible;
        int left;
    };
    const Case cases[] = {
        {0, 10, 1},    // no data: from the start
        {10, 10, 1},   // all ten fit
        {11, 10, 2},   // one more: scrolled by one
        {24, 10, 15},  // column 24 rightmost: 15..24
        {24, 0, 24},   // nothing fits whole: the column itself first
        {3, 1, 3},     // one column fits
        {1, 0, 1},     // never before the first scrollable column
    };
    for (const Case& c : cases) {
        EXPECT_EQ(monitor::LeftColumnForLastData(c.lastColumn, c.visible), c.left)
            << c.lastColumn << " with " << c.visible << " visible";
    }
}

TEST(ApplyValueAxisRange, RangeFromTheDataInAnOrderTheAxisAccepts) {
    struct Case {
        double currentMin, currentMax;  // the axis before
        double maxValue, minValue;      // the data
        double min, max;                // the axis after
    };
    const Case cases[] = {
        {0, 10, 500, 100, 100, 500},    // positive data
        {-50, -10, -5, -40, -40, -5},   // negative data below a negative axis
        {-50, -10, 20, -40, -40, 20},   // data across zero
        {100, 200, -1e10, 1e10, 0, 0},  // no data at all: 0..0
        {100, 200, -1e10, -3, -3, 0},   // only a minimum gathered
        {-200, -100, 7, 1e10, 0, 7},    // only a maximum gathered
    };
    for (const Case& c : cases) {
        platform::ValueAxis axis;
        axis.SetRange(c.currentMin, c.currentMax);
        monitor::ApplyValueAxisRange(axis, c.maxValue, c.minValue);
        EXPECT_FALSE(axis.Automatic());
        EXPECT_EQ(axis.Minimum(), c.min);
        EXPECT_EQ(axis.Maximum(), c.max);
        EXPECT_EQ(axis.MinimumOffset(), 5);
        EXPECT_EQ(axis.MaximumOffset(), 5);
    }
}

TEST(ApplyValueAxisRange, ARefusedRangeLeavesTheAxisAutomatic) {
    platform::ValueAxis axis;
    axis.SetRange(0, 10);
    // A maximum below the minimum is refused by the axis.
    monitor::ApplyValueAxisRange(axis, 5, 8);
    EXPECT_TRUE(axis.Automatic());
}

TEST_F(WindowTexts, UnitsPercentsAndMonths) {
    EXPECT_EQ(monitor::UnitText(0), QStringLiteral("МВт"));
    EXPECT_EQ(monitor::UnitText(1), QStringLiteral("КВт"));
    EXPECT_EQ(monitor::UnitText(7), QStringLiteral("КВт"));
    EXPECT_EQ(monitor::FloatText(2.5), QStringLiteral("2,5"));
    EXPECT_EQ(monitor::FloatText(3), QStringLiteral("3"));
    EXPECT_EQ(monitor::MonthYearText({2026, 12, 31}), QStringLiteral("Декабрь 2026"));
}

TEST(TimerIntervalMs, ZeroStopsOtherValuesAsStoredUpToTheLongestATimerHolds) {
    struct Case {
        qint64 value;
        qint64 unitMs;
        qint64 ms;
    };
    const Case cases[] = {
        {5, 1000, 5000},
        {1, 1000, 1000},
        {60, 1000, 60000},
        {0, 1000, 0},
        {-7, 60000, 0},
        {61, 1000, 61000},
        {75, 60000, 4500000},
        {3, 60000, 180000},
        {35791, 60000, 2147460000},       // the last whole minute a timer holds
        {40000, 60000, 2147483647},       // held at the longest
        {2147483647, 60000, 2147483647},  // no overflow
        {2147483647, 1000, 2147483647},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::TimerIntervalMs(c.value, c.unitMs), c.ms) << c.value;
    }
}

}  // namespace

// After a failed refresh the next automatic one probes the databases first,
// so that a fault that lasts holds the screen for a probe's moment and the
// first refresh after it reads every window. A fault the probe does not see
// (the databases answered, the refresh failed all the same) keeps the screen
// free nine times as long as that refresh held it beyond half a second; a
// refresh that reads every window lets them run at once.
TEST(AutomaticRefreshes, ProbeAfterAFailureAndWaitOnlyForFaultsTheProbeDoesNotSee) {
    using monitor::AutomaticRefreshes;
    using Turn = AutomaticRefreshes::Turn;
    using Clock = AutomaticRefreshes::Clock;
    using std::chrono::milliseconds;
    struct Case {
        bool afterProbe;  // the failed refresh ran after the databases answered
        int heldMs;
        int waitMs;  // after the end of the refresh; 0: at once
    };
    const Case cases[] = {
        {false, 300, 0},     // a lock given up on soon
        {false, 4500, 0},    // the deadline of a round: probed next time
        {true, 500, 0},      // unnoticed
        {true, 600, 900},    //
        {true, 1000, 4500},  //
        {true, 4500, 36000},
    };
    const Clock::time_point end = Clock::now();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heldMs);
        AutomaticRefreshes pace;
        EXPECT_EQ(pace.TurnAt(end), Turn::Run);
        if (c.afterProbe) {
            pace.Answered();
        }
        pace.Ended(true, milliseconds(c.heldMs), end);
        EXPECT_EQ(pace.TurnAt(end + milliseconds(c.waitMs)), Turn::Probe);
        if (c.waitMs > 0) {
            EXPECT_EQ(pace.TurnAt(end + milliseconds(c.waitMs - 1)), Turn::Wait);
        }
        // A refresh that reads every window (by hand, say) ends it at once.
        pace.Ended(false, milliseconds(c.heldMs), end);
        EXPECT_EQ(pace.TurnAt(end), Turn::Run);
        EXPECT_FALSE(pace.NotBefore());
    }
}

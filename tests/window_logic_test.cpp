#include "monitor_shared/window_logic.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "platform/chart_model.h"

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
        {1, 3, "2", 0.02, Qt::blue},    // exactly the allowed percent: only half
        {1, 3, "2,01", 0.02, Qt::red},  // just above
        {1, 3, "-2,01", 0.02, Qt::red},     {1, 3, "1", 0.02, Qt::lightGray},  // exactly half
        {1, 3, "1,01", 0.02, Qt::blue},     {1, 3, "-1,5", 0.02, Qt::blue},
        {1, 3, "7", 0.07, Qt::blue},        {1, 3, "3,5", 0.07, Qt::lightGray},
        {1, 3, "", 0.02, Qt::lightGray},     // no deviation
        {0, 3, "5", 0.02, Qt::lightGray},    // the label column
        {1, 1, "500", 0.02, Qt::lightGray},  // another row
        {1, 3, "0", 0.0, Qt::lightGray},    {1, 3, "0,01", 0.0, Qt::red},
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
        int width;
        int colWidth;
        int left;
    };
    const Case cases[] = {
        {0, 650, 65, 1},    // no data: from the start
        {10, 650, 65, 1},   // all ten fit
        {11, 650, 65, 2},   // one more: scrolled by one
        {24, 650, 65, 15},  // column 24 rightmost: 15..24
        {24, 660, 65, 15},  // a part of a column does not count
        {24, 0, 65, 24},    // nothing fits: the column itself first
        {24, 650, 0, 1},    // no column width: not scrolled
        {3, 100, 65, 3},    // one column fits
        {2, 100, 65, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(monitor::LeftColumnForLastData(c.lastColumn, c.width, c.colWidth), c.left)
            << c.lastColumn << " in " << c.width << "/" << c.colWidth;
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

}  // namespace

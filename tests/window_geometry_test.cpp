// Where the frame's window commands put the windows, computed without
// widgets.

#include "monitor_shared/core/window_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TiledPlaces, TheAreaSharedInWholePixelsOrScrolledWhenTheWindowsDoNotFit) {
    struct Case {
        const char* what;
        int count;
        QSize whole;
        QSize minimum;
        bool sideBySide;
        std::vector<QRect> places;
    };
    // The scroll bar's thickness, which TiledPlaces leaves free across the flow when the windows
    // overflow: 600 high less 16 gives the 584 high rows below.
    const int bar = 16;
    // Worked cases: 1000 pixels over three windows gives 333 each, with the remainder on the last,
    // 334. Three windows of minimum 300 need 900 of 800, so they keep 300 and scroll. Four of
    // minimum 250 high need 1000 of 600, so the column narrows to 800 less 16.
    const Case cases[] = {
        {"three side by side",
         3,
         {900, 600},
         {100, 100},
         true,
         {{0, 0, 300, 600}, {300, 0, 300, 600}, {600, 0, 300, 600}}},
        {"the rest of the division to the later windows",
         3,
         {1000, 600},
         {100, 100},
         true,
         {{0, 0, 333, 600}, {333, 0, 333, 600}, {666, 0, 334, 600}}},
        {"a row wider than the area leaves room for the scroll bar",
         3,
         {800, 600},
         {300, 200},
         true,
         {{0, 0, 300, 584}, {300, 0, 300, 584}, {600, 0, 300, 584}}},
        {"never lower than the minimum",
         2,
         {400, 100},
         {300, 150},
         true,
         {{0, 0, 300, 150}, {300, 0, 300, 150}}},
        {"two one above the other",
         2,
         {800, 600},
         {100, 100},
         false,
         {{0, 0, 800, 300}, {0, 300, 800, 300}}},
        {"a column higher than the area leaves room for the scroll bar",
         4,
         {800, 600},
         {200, 250},
         false,
         {{0, 0, 784, 250}, {0, 250, 784, 250}, {0, 500, 784, 250}, {0, 750, 784, 250}}},
        {"never narrower than the minimum",
         3,
         {100, 300},
         {150, 50},
         false,
         {{0, 0, 150, 100}, {0, 100, 150, 100}, {0, 200, 150, 100}}},
        {"one window takes the area", 1, {640, 480}, {100, 100}, false, {{0, 0, 640, 480}}},
        {"no window", 0, {640, 480}, {100, 100}, true, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(monitor::TiledPlaces(c.count, c.whole, c.minimum, bar, c.sideBySide), c.places)
            << c.what;
    }
}

TEST(CascadedPlace, OneTitleBarFurtherEachAsLargeAsTheAreaLeavesThem) {
    const QSize whole(800, 600);
    // Three windows one title bar of 20 apart share 800 less 2×20 by 600 less 2×20, that is
    // 760×560. The third starts at 40,40, and a lone window gets the whole area.
    EXPECT_EQ(monitor::CascadedPlace(0, 3, whole, 20, {200, 200}), QRect(0, 0, 760, 560));
    EXPECT_EQ(monitor::CascadedPlace(2, 3, whole, 20, {200, 200}), QRect(40, 40, 760, 560));
    EXPECT_EQ(monitor::CascadedPlace(0, 1, whole, 20, {200, 200}), QRect(0, 0, 800, 600));
    // Never below what the window needs to show itself.
    EXPECT_EQ(monitor::CascadedPlace(1, 3, whole, 20, {780, 100}), QRect(20, 20, 780, 560));
}

TEST(IconPlaces, AlongTheBottomFromTheLeftAFurtherRowAboveWhenOneIsFull) {
    const QSize icon(160, 30);
    // Three icons of 160 fit in 500 pixels at y 400 less 30. The fourth starts a row one icon
    // height above, at 340.
    EXPECT_EQ(monitor::IconPlaces({icon, icon, icon, icon}, {500, 400}),
              (std::vector<QPoint>{{0, 370}, {160, 370}, {320, 370}, {0, 340}}));
    // A window wider than the area starts its row all the same.
    EXPECT_EQ(monitor::IconPlaces({{600, 30}, icon}, {500, 400}),
              (std::vector<QPoint>{{0, 370}, {0, 340}}));
    EXPECT_TRUE(monitor::IconPlaces({}, {500, 400}).empty());
}

TEST(NextSlideTag, TheFollowingTagWrappingAfterTheLast) {
    struct Case {
        int active;
        int count;
        int next;
    };
    // The expected tag is the one after the active tag, wrapping to 0 only after the last of
    // count. -1 gives the first, and a tag past the end still just gets the one after it.
    const Case cases[] = {
        {-1, 3, 0},                        // no active window: the first
        {0, 3, 1},  {1, 3, 2}, {2, 3, 0},  // the last wraps
        {0, 1, 0},  {4, 3, 5},  // a tag beyond the windows (one was closed): none has the next one
    };
    for (const Case& c : cases) {
        EXPECT_EQ(monitor::NextSlideTag(c.active, c.count), c.next)
            << c.active << " of " << c.count;
    }
}

}  // namespace

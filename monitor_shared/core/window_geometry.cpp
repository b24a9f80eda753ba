/*
 * Pure arithmetic for placing the child windows of an area. It tiles them into strips, cascades
 * them by a fixed step, stacks minimised icons in rows from the bottom left, and picks the slide
 * show's next tag. No function keeps state; each result comes only from its arguments.
 */
#include "window_geometry.h"

#include <algorithm>

namespace monitor {

// A count of 0 or less gives no places: the loop does not run, and the reserve is held at 0.
std::vector<QRect> TiledPlaces(int count, QSize whole, QSize minimum, int scrollBarExtent,
                               bool sideBySide) {
    const int n = count;
    int width = 0;
    int height = 0;
    if (sideBySide) {
        width = std::max(whole.width(), n * minimum.width());
        // A row wider than the area gets a scroll bar under it.
        height = std::max(whole.height() - (width > whole.width() ? scrollBarExtent : 0),
                          minimum.height());
    } else {
        height = std::max(whole.height(), n * minimum.height());
        width = std::max(whole.width() - (height > whole.height() ? scrollBarExtent : 0),
                         minimum.width());
    }
    std::vector<QRect> places;
    places.reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        if (sideBySide) {
            // The edges come from integer division, so strips meet exactly and differ by at most
            // one pixel. A width of 1000 over 3 windows gives edges 0, 333, 666 and 1000.
            const int left = width * i / n;
            const int right = width * (i + 1) / n;
            places.emplace_back(left, 0, right - left, height);
        } else {
            const int top = height * i / n;
            const int bottom = height * (i + 1) / n;
            places.emplace_back(0, top, width, bottom - top);
        }
    }
    return places;
}

QRect CascadedPlace(int index, int count, QSize whole, int step, QSize minimum) {
    // Each side shrinks by (count − 1) steps, so the last window ends at the area's corner. For
    // example, 800×600 with count 3 and step 20 gives 760×560, and window 2 at (40, 40) ends at
    // (800, 600).
    const QSize size =
        QSize(whole.width() - (count - 1) * step, whole.height() - (count - 1) * step)
            .expandedTo(minimum);
    return QRect(QPoint(index * step, index * step), size);
}

std::vector<QPoint> IconPlaces(const std::vector<QSize>& icons, QSize whole) {
    std::vector<QPoint> places;
    places.reserve(icons.size());
    int x = 0;
    int bottom = whole.height();
    for (const QSize& icon : icons) {
        // The x > 0 test keeps at least one icon in each row, even one wider than the area. A new
        // row rises by the height of the icon that starts it.
        if (x > 0 && x + icon.width() > whole.width()) {
            x = 0;
            bottom -= icon.height();
        }
        places.emplace_back(x, bottom - icon.height());
        x += icon.width();
    }
    return places;
}

int NextSlideTag(int activeTag, int count) {
    // An activeTag of -1 gives 0, and the last tag wraps to 0.
    return activeTag + 1 == count ? 0 : activeTag + 1;
}

}  // namespace monitor

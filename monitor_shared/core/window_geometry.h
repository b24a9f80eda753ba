#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

// Where the frame's window commands put the windows of its area, without
// widgets: tiling, cascading, the row of minimised windows and the slide
// show's next window.
namespace monitor {

// The places of `count` windows tiled over an area whose viewport is `whole`
// at its largest: side by side (`sideBySide`) or one above the other, from
// the left or the top, the area shared in whole pixels. No window is smaller
// than `minimum`: when they do not fit at that size the row (column) grows
// beyond the area, which then scrolls, and the height (width) leaves room for
// the scroll bar of `scrollBarExtent` pixels.
std::vector<QRect> TiledPlaces(int count, QSize whole, QSize minimum, int scrollBarExtent,
                               bool sideBySide);

// The place of window `index` (0 at the back) of `count` cascaded over a
// viewport of `whole`: each one `step` pixels (a title bar) further right and
// down than the one before, all as large as the area leaves them, none
// smaller than `minimum`.
QRect CascadedPlace(int index, int count, QSize whole, int step, QSize minimum);

// The top-left corners of minimised windows of the sizes `icons`, in that
// order, lined up along the bottom of a viewport of `whole` from the left; a
// further row above when one is full.
std::vector<QPoint> IconPlaces(const std::vector<QSize>& icons, QSize whole);

// The tag of the window the slide show brings to the front after the active
// window's tag `activeTag` (-1 without one) among `count` windows: the next
// one, wrapping to 0 after the last.
int NextSlideTag(int activeTag, int count);

}  // namespace monitor

#pragma once

class QMdiArea;

// How the frame arranges the windows of its area: the commands of the menu
// "&Окно" and the tiling of a rebuild, a resize and a refresh. Tiling and
// cascading arrange the shown windows that are not minimised, in creation
// order; a maximised one is shown normal first.
namespace monitor {

// Side by side (`sideBySide`) or one above the other, sharing the area. No
// window is made smaller than it can show itself: when the windows do not fit
// the area at their minimum size, the area scrolls.
void TileWindows(QMdiArea& area, bool sideBySide);

// The windows one behind the other, each most of the area large and one title
// bar further right and down, the active one in front.
void CascadeWindows(QMdiArea& area);

// Every window minimised.
void MinimizeWindows(QMdiArea& area);

// The minimised windows side by side along the bottom of the area.
void ArrangeMinimizedWindows(QMdiArea& area);

}  // namespace monitor

/*
 * Lays out the frame's subwindows inside a QMdiArea. Tiling and cascading act only on the shown,
 * non-minimised windows, taken in creation order. Rectangles from TiledPlaces or CascadedPlace are
 * applied, and maximised windows are first restored to normal so they take them. Minimising and
 * icon arrangement act on the minimised windows, whose positions come from IconPlaces. None of the
 * functions keeps state between calls, so they can run in any order and as often as wanted.
 */
#include "WindowArrangement.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include "monitor_shared/core/window_geometry.h"

namespace monitor {

namespace {

// The windows that tiling and cascading arrange: the shown, not minimised
// ones, in creation order.
QList<QMdiSubWindow*> ArrangedWindows(const QMdiArea& area) {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : area.subWindowList(QMdiArea::CreationOrder)) {
        if (sub->isVisible() && !sub->isMinimized()) {
            windows << sub;
        }
    }
    return windows;
}

void ShowNormalIfMaximized(QMdiSubWindow* sub) {
    if (sub->isMaximized()) {
        sub->showNormal();
    }
}

}  // namespace

void TileWindows(QMdiArea& area, bool sideBySide) {
    const QList<QMdiSubWindow*> windows = ArrangedWindows(area);
    if (windows.isEmpty()) {
        return;
    }
    // Tiles are sized from the largest minimum size hint among the arranged windows; the default
    // QSize is invalid and expandedTo grows it to the first real hint.
    QSize minimum;
    for (QMdiSubWindow* sub : windows) {
        minimum = minimum.expandedTo(sub->minimumSizeHint());
    }
    // TiledPlaces returns one rectangle per arranged window, indexed in the same creation order as
    // `windows`.
    const std::vector<QRect> places =
        TiledPlaces(static_cast<int>(windows.size()), area.maximumViewportSize(), minimum,
                    area.style()->pixelMetric(QStyle::PM_ScrollBarExtent), sideBySide);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        // A maximised window is restored first so it takes the tile rectangle instead of staying
        // maximised.
        ShowNormalIfMaximized(windows[i]);
        windows[i]->setGeometry(places[static_cast<std::size_t>(i)]);
    }
}

void CascadeWindows(QMdiArea& area) {
    QList<QMdiSubWindow*> windows = ArrangedWindows(area);
    if (windows.isEmpty()) {
        return;
    }
    QMdiSubWindow* active = area.activeSubWindow();
    // The active window is moved to the end so it is placed and raised last and ends up on top;
    // removeOne fails when the active window is null, hidden or minimised.
    if (windows.removeOne(active)) {
        windows << active;
    }
    // Each window is offset from the previous one by one title-bar height of the first window's
    // style.
    const int step =
        windows.first()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.first());
    const QSize whole = area.viewport()->size();
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* sub = windows[i];
        ShowNormalIfMaximized(sub);
        sub->setGeometry(CascadedPlace(i, n, whole, step,
                                       sub->minimumSizeHint().expandedTo(sub->minimumSize())));
        // Raising in list order stacks each later window above the earlier ones.
        sub->raise();
    }
    if (active != nullptr) {
        area.setActiveSubWindow(active);
    }
}

void MinimizeWindows(QMdiArea& area) {
    for (QMdiSubWindow* sub : area.subWindowList()) {
        sub->showMinimized();
    }
}

void ArrangeMinimizedWindows(QMdiArea& area) {
    QList<QMdiSubWindow*> icons;
    std::vector<QSize> sizes;
    for (QMdiSubWindow* sub : area.subWindowList(QMdiArea::CreationOrder)) {
        if (sub->isMinimized()) {
            icons << sub;
            sizes.push_back(sub->size());
        }
    }
    // IconPlaces gets the sizes in the same order as `icons` and returns one position per
    // minimised window.
    const std::vector<QPoint> places = IconPlaces(sizes, area.viewport()->size());
    for (qsizetype i = 0; i < icons.size(); ++i) {
        icons[i]->move(places[static_cast<std::size_t>(i)]);
    }
}

}  // namespace monitor

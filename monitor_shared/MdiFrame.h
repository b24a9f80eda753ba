#pragma once

#include <QList>
#include <QMainWindow>
#include <functional>

#include "platform/timer.h"
#include "window_logic.h"

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QAction;

namespace monitor {

class IndicatorWindow;
class InputBlocked;

// The MDI frame as both monitors have it: the window area with its tiling,
// the slide show, the rebuild and the refresh of all indicator windows.
class MdiFrame : public QMainWindow {
    Q_OBJECT
  public:
    MdiFrame();
    ~MdiFrame() override;

    // The indicator windows in the order of the child list.
    QList<IndicatorWindow*> Windows() const;
    IndicatorWindow* ActiveChild() const;
    QMdiSubWindow* SubWindowOf(IndicatorWindow* child) const;

    // Destroys every child window, input blocked meanwhile.
    virtual void CloseAllWindows();
    // Re-reads the workstation's indicators into the data module's list.
    void RequeryIndicators();
    // Calls `make` for every indicator of the list that is to be shown
    // (show_default 1), in the list's order.
    void ForEachShownIndicator(const std::function<void(const IndicatorInfo&)>& make);
    // Puts a new window into the frame, runs its loading (an error is shown
    // and the window stays), then gives it its caption and its tag: its
    // position among the children.
    void AddIndicatorWindow(IndicatorWindow* child, const QString& caption,
                            const std::function<void()>& load);
    // Refreshes every child window through `refresh`; one failing window does
    // not keep the others from being refreshed, and the errors are shown once
    // afterwards. Exactly three windows are tiled side by side again.
    void RefreshChildren(const std::function<void(IndicatorWindow*)>& refresh);

    void TileChildren();
    void TileVertical();    // side by side
    void TileHorizontal();  // one above the other
    // Brings the window whose tag follows the active window's to the front,
    // wrapping to tag 0; nothing when `flag` is off.
    void SlideShowStep(bool flag);

    QMdiArea* mdiArea = nullptr;
    QToolBar* ToolBar1 = nullptr;
    platform::Timer* Timer1 = nullptr;
    platform::Timer* Timer2 = nullptr;
    QAction* WindowCascade1 = nullptr;
    QAction* WindowTileHorizontal1 = nullptr;
    QAction* WindowTileVertical1 = nullptr;
    QAction* WindowMinimizeAll1 = nullptr;
    QAction* WindowArrangeAll1 = nullptr;

  protected:
    // The menu "&Окно" with the window actions; the tool bar with their
    // buttons. Called by the editions when they build their menus.
    QMenu* AddWindowMenu();
    void AddWindowButtons();

    // True while a rebuild or refresh keeps the user's input away.
    bool IsInputBlocked() const { return inputBlocks_ > 0; }

  private:
    friend class InputBlocked;
    void TileWindows(bool sideBySide);
    // The open windows listed in the window menu after `listStart`.
    void FillWindowList(QMenu* menu, QAction* listStart);

    int inputBlocks_ = 0;
    bool showingRefreshError_ = false;
};

}  // namespace monitor

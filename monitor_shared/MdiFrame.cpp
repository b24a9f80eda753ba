/*
 * Hosts the indicator windows in an MDI area and runs their refreshes and rebuilds, together with
 * tiling and the slide show. Every loading goes through a LoadPass on the shared passes_, so input
 * is blocked and errors are reported once per pass. BuildWindows holds one pass while it closes
 * the old windows, rereads the indicator list and creates a window for each shown indicator. The
 * window passes made during that build join the outer pass. A window's Tag is its position at
 * creation, and SlideShowStep uses Tag to move between windows. Hooks such as FormShow and
 * RefreshChild belong to the derived frame.
 */
#include "MdiFrame.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include "IndicatorWindow.h"
#include "WindowArrangement.h"
#include "common/connect_databases.h"
#include "common/core/program_state.h"
#include "common/u_dm.h"
#include "monitor_shared/core/window_geometry.h"
#include "platform/core/process.h"
#include "platform/core/timer.h"
#include "platform/date_edit.h"
#include "platform/handlers.h"
#include "platform/messages.h"

using namespace common;

namespace monitor {

MdiFrame::MdiFrame() {
    mdiArea = new QMdiArea(this);
    mdiArea->setBackground(palette().brush(QPalette::Dark));
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea);

    MakeWindowActions();

    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    statusBar();

    // The timers get their intervals later, from SetTimerIntervalsOf.
    Timer1 = new platform::Timer(this);
    Timer2 = new platform::Timer(this);
}

MdiFrame::~MdiFrame() {
    SetCurrentProgram(false);
}

// ---- the program around the frame ------------------------------------------

void MdiFrame::SetCurrentProgram(bool current) {
    if (current) {
        program::SetCurrent(this);
    } else if (program::Current() == this) {
        program::SetCurrent(nullptr);
    }
}

QDate MdiFrame::SelectedDate() const {
    // Without a date editor, this returns a null QDate.
    return DateEdit1 != nullptr ? DateEdit1->Date() : QDate();
}

bool MdiFrame::ConnectDatabasesOrStartTool(const QString& dbPath) {
    if (ConnectDatabases(DM->OS_vemta, DM->OL_vemta, DM->OS_kor_acs, dbPath)) {
        return true;
    }
    try {
        // Only a false return shows the message; an exception from starting the tool is swallowed,
        // and the result stays false.
        if (!platform::StartProgramFromOwnFolder(QStringLiteral("vemta_logon_acs"))) {
            platform::ShowMessage(QStringLiteral("Ошибка при вызове"));
        }
    } catch (...) {
        // Starting the tool is a courtesy; the program ends either way.
    }
    return false;
}

void MdiFrame::SetTimerIntervalsOf(int refreshTime, qint64 refreshUnitMs, int slideShowTime) {
    Timer1->SetIntervalMs(platform::TimerIntervalMs(refreshTime, refreshUnitMs));
    // The slide-show time is in seconds; the refresh time is in refreshUnitMs units.
    Timer2->SetIntervalMs(platform::TimerIntervalMs(slideShowTime, 1000));
}

void MdiFrame::ShowMaximizedOnScreen() {
    // Without a window manager "maximised" means nothing: take the screen.
    if (QScreen* shownOn = screen()) {
        // The geometry is set to the screen's available area before maximising, so the frame fills
        // the screen either way.
        setGeometry(shownOn->availableGeometry());
    }
    showMaximized();
}

void MdiFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // FormShow runs only on the first show, not when the frame is shown again later.
    if (!shown_) {
        shown_ = true;
        platform::RunHandler([this] { FormShow(); });
    }
}

void MdiFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    platform::RunHandler([this] { FormResize(); });
}

void MdiFrame::closeEvent(QCloseEvent* event) {
    platform::RunHandler([this] { FormClose(); });
    event->accept();
}

// ---- the indicator windows -------------------------------------------------

QList<IndicatorWindow*> MdiFrame::Windows() const {
    QList<IndicatorWindow*> children;
    // Creation order matches the order in which Tag values were given.
    for (QMdiSubWindow* sub : mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (auto* child = qobject_cast<IndicatorWindow*>(sub->widget())) {
            children << child;
        }
    }
    return children;
}

QMdiSubWindow* MdiFrame::SubWindowOf(IndicatorWindow* child) const {
    for (QMdiSubWindow* sub : mdiArea->subWindowList()) {
        if (sub->widget() == child) {
            return sub;
        }
    }
    return nullptr;
}

IndicatorWindow* MdiFrame::ActiveChild() const {
    // The current window, also while the frame itself is not the active one.
    QMdiSubWindow* sub = mdiArea->currentSubWindow();
    return sub ? qobject_cast<IndicatorWindow*>(sub->widget()) : nullptr;
}

void MdiFrame::CloseAllWindows() {
    // Input to the frame is blocked while the sub-windows are deleted.
    InputBlocked blocked(this);
    for (QMdiSubWindow* sub : mdiArea->subWindowList()) {
        mdiArea->removeSubWindow(sub);
        delete sub;
    }
}

void MdiFrame::RequeryIndicators() {
    DM->q_sp.Close();
    // The indicator list is read for this computer's name, CompName.
    DM->q_sp.SetParam(QStringLiteral("prm_comp_name"), CompName);
    DM->q_sp.Open();
}

void MdiFrame::ForEachShownIndicator(const std::function<void(const IndicatorInfo&)>& make) {
    platform::DataSet& q = DM->q_sp;
    // The loop moves q_sp's cursor and leaves it at the end. Only rows with show_default equal to
    // 1 get a window.
    for (q.First(); !q.Eof(); q.Next()) {
        if (q.Field(QStringLiteral("show_default")).toInt() == 1) {
            IndicatorInfo info;
            info.id = q.Field(QStringLiteral("id")).toInt();
            info.name = q.Field(QStringLiteral("idname")).toString();
            info.allowPercent = q.Field(QStringLiteral("allow_percent")).toDouble();
            make(info);
        }
    }
}

void MdiFrame::AddIndicatorWindow(IndicatorWindow* child, const QString& caption,
                                  const std::function<void()>& load) {
    QMdiSubWindow* sub = mdiArea->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The window is shown before its first loading, so a window that fails to load still exists,
    // greyed as stale.
    sub->show();
    // An indicator whose data cannot be loaded still gets its window.
    {
        // Inside BuildWindows this pass joins the outer one; on its own it reports when the block
        // ends, before the caption and minimum size are set.
        LoadPass pass(passes_);
        pass.Load(child, load);
    }
    child->setWindowTitle(caption);
    // The user cannot shrink a window below what it needs to show itself.
    sub->setMinimumSize(sub->minimumSizeHint());
    // The new window's position in the list becomes its Tag: the third window gives a size of 3
    // and a Tag of 2.
    child->Tag = static_cast<int>(mdiArea->subWindowList().size()) - 1;
}

// ---- refresh and rebuild ---------------------------------------------------

bool MdiFrame::DatabasesAnswer() const {
    // With no data module, the databases count as not answering.
    return DM != nullptr && DM->Answering({MeteringTable()});
}

void MdiFrame::RunAutomatically(const std::function<void()>& work) {
    passes_.RunAutomatically(work);
}

void MdiFrame::RefreshAll() {
    if (passes_.AutomaticRefreshWaits()) {
        // A database keeps failing: the screen stays free until its turn.
        for (IndicatorWindow* child : Windows()) {
            child->SetStale(true);
        }
        return;
    }
    LoadPass pass(passes_);
    // One failing window does not keep the others from being refreshed.
    for (IndicatorWindow* child : Windows()) {
        pass.Load(child, [this, child] { RefreshChild(child); });
    }
    // Exactly three windows are tiled again after each refresh.
    if (Windows().size() == 3) {
        TileVertical();
    }
}

void MdiFrame::RefreshOne(IndicatorWindow* child) {
    LoadPass pass(passes_);
    pass.Load(child, [this, child] { RefreshChild(child); });
}

void MdiFrame::BuildWindows() {
    // The pass spans the whole build, so the windows made inside it join it, and all their errors
    // are reported once when it ends.
    LoadPass pass(passes_);
    BeforeBuild();
    CloseAllWindows();
    RequeryIndicators();
    ForEachShownIndicator(
        [this](const IndicatorInfo& indicator) { MakeIndicatorWindow(indicator); });
    AfterIndicatorWindows();
    TileChildren();
    ApplyTitles();
    SetStairsAll();
    SetMarksAll();
}

// ---- arrangement -----------------------------------------------------------

void MdiFrame::TileVertical() {
    TileWindows(*mdiArea, true);
}

void MdiFrame::TileHorizontal() {
    TileWindows(*mdiArea, false);
}

void MdiFrame::Cascade() {
    CascadeWindows(*mdiArea);
}

void MdiFrame::ArrangeIcons() {
    ArrangeMinimizedWindows(*mdiArea);
}

void MdiFrame::TileChildren() {
    // Exactly three windows tile vertically; any other count tiles horizontally.
    if (Windows().size() == 3) {
        TileVertical();
    } else {
        TileHorizontal();
    }
}

void MdiFrame::TileAndScroll() {
    TileChildren();
    for (IndicatorWindow* child : Windows()) {
        // Scrolling follows the tiling, since each table's width has changed.
        child->ScrollToLastData();
    }
}

void MdiFrame::SlideShowStep(bool flag) {
    if (!flag) {
        return;
    }
    const QList<IndicatorWindow*> children = Windows();
    if (children.isEmpty()) {
        return;
    }
    IndicatorWindow* active = ActiveChild();
    // With no active window, -1 is passed in place of a Tag. If no window carries the wanted Tag,
    // nothing changes.
    const int wanted = NextSlideTag(active ? active->Tag : -1, static_cast<int>(children.size()));
    for (IndicatorWindow* child : children) {
        if (child->Tag == wanted) {
            if (QMdiSubWindow* sub = SubWindowOf(child)) {
                mdiArea->setActiveSubWindow(sub);
            }
            return;
        }
    }
}

}  // namespace monitor

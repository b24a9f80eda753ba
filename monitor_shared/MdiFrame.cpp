#include "MdiFrame.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "IndicatorWindow.h"
#include "common/u_dm.h"
#include "platform/errors.h"
#include "platform/messages.h"

namespace monitor {

namespace {

// Enables the main window again however the work in between ends.
class DisabledWhile {
  public:
    explicit DisabledWhile(QWidget* window) : window_(window) { window_->setEnabled(false); }
    ~DisabledWhile() { window_->setEnabled(true); }
    DisabledWhile(const DisabledWhile&) = delete;
    DisabledWhile& operator=(const DisabledWhile&) = delete;

  private:
    QWidget* window_;
};

}  // namespace

MdiFrame::MdiFrame() {
    mdiArea = new QMdiArea(this);
    mdiArea->setBackground(palette().brush(QPalette::Dark));
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea);

    WindowCascade1 = new QAction(QStringLiteral("&Каскадом"), this);
    WindowCascade1->setStatusTip(QStringLiteral("Cascade"));
    connect(WindowCascade1, &QAction::triggered, mdiArea, &QMdiArea::cascadeSubWindows);
    WindowTileHorizontal1 = new QAction(QStringLiteral("Расположить &горизонтально"), this);
    WindowTileHorizontal1->setStatusTip(QStringLiteral("Tile Horizontally"));
    connect(WindowTileHorizontal1, &QAction::triggered, this, [this] { TileHorizontal(); });
    WindowTileVertical1 = new QAction(QStringLiteral("Расположить &вертикально"), this);
    WindowTileVertical1->setStatusTip(QStringLiteral("Tile Vertically"));
    connect(WindowTileVertical1, &QAction::triggered, this, [this] { TileVertical(); });
    WindowMinimizeAll1 = new QAction(QStringLiteral("&Свернуть все"), this);
    WindowMinimizeAll1->setStatusTip(QStringLiteral("Minimize All"));
    connect(WindowMinimizeAll1, &QAction::triggered, this, [this] {
        for (QMdiSubWindow* sub : mdiArea->subWindowList()) {
            sub->showMinimized();
        }
    });
    WindowArrangeAll1 = new QAction(QStringLiteral("В&осстановить все"), this);
    WindowArrangeAll1->setStatusTip(QStringLiteral("Arrange All"));
    connect(WindowArrangeAll1, &QAction::triggered, this, [this] {
        for (QMdiSubWindow* sub : mdiArea->subWindowList()) {
            if (sub->isMinimized()) {
                sub->showNormal();
            }
        }
    });

    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    statusBar();

    Timer1 = new QTimer(this);
    Timer2 = new QTimer(this);
}

MdiFrame::~MdiFrame() = default;

QMenu* MdiFrame::AddWindowMenu() {
    QMenu* windowMenu = menuBar()->addMenu(QStringLiteral("&Окно"));
    for (QAction* action : {WindowCascade1, WindowTileHorizontal1, WindowTileVertical1,
                            WindowMinimizeAll1, WindowArrangeAll1}) {
        windowMenu->addAction(action);
    }
    return windowMenu;
}

void MdiFrame::AddWindowButtons() {
    auto addButton = [this](QAction* action, const QString& hint) {
        auto* button = new QToolButton(ToolBar1);
        button->setDefaultAction(action);
        button->setToolTip(hint);
        ToolBar1->addWidget(button);
    };
    addButton(WindowCascade1, QStringLiteral("Расположить окна каскадом"));
    addButton(WindowTileHorizontal1, QStringLiteral("Расположить окна горизонтально"));
    addButton(WindowTileVertical1, QStringLiteral("Расположить окна вертикально"));
}

QList<IndicatorWindow*> MdiFrame::Windows() const {
    QList<IndicatorWindow*> children;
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
    DisabledWhile disabled(this);
    for (QMdiSubWindow* sub : mdiArea->subWindowList()) {
        mdiArea->removeSubWindow(sub);
        delete sub;
    }
}

void MdiFrame::RequeryIndicators() {
    DM->q_sp.Close();
    DM->q_sp.SetParam(QStringLiteral("prm_comp_name"), CompName);
    DM->q_sp.Open();
}

void MdiFrame::ForEachShownIndicator(const std::function<void(const IndicatorInfo&)>& make) {
    platform::DataSet& q = DM->q_sp;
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
    sub->show();
    // An indicator whose data cannot be loaded still gets its window.
    platform::RunHandler(load);
    child->setWindowTitle(caption);
    child->Tag = static_cast<int>(mdiArea->subWindowList().size()) - 1;
}

void MdiFrame::RefreshChildren(const std::function<void(IndicatorWindow*)>& refresh) {
    QStringList errors;
    {
        DisabledWhile disabled(this);
        // One failing window must not keep the others from being refreshed.
        for (IndicatorWindow* child : Windows()) {
            try {
                refresh(child);
            } catch (const std::exception& e) {
                errors << platform::ErrorText(e);
            }
        }
        if (Windows().size() == 3) {
            TileVertical();
        }
    }
    // While one refresh's error box waits for the dispatcher, the refreshes
    // the timer starts meanwhile do not pile further boxes on top of it.
    if (!errors.isEmpty() && !showingRefreshError_) {
        errors.removeDuplicates();
        showingRefreshError_ = true;
        platform::ShowApplicationError(errors.join(QLatin1Char('\n')));
        showingRefreshError_ = false;
    }
}

void MdiFrame::TileWindows(bool sideBySide) {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (sub->isVisible() && !sub->isMinimized()) {
            windows << sub;
        }
    }
    if (windows.isEmpty()) {
        return;
    }
    const QRect area = mdiArea->viewport()->rect();
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* sub = windows[i];
        if (sub->isMaximized()) {
            sub->showNormal();
        }
        if (sideBySide) {
            const int left = area.width() * i / n;
            const int right = area.width() * (i + 1) / n;
            sub->setGeometry(left, 0, right - left, area.height());
        } else {
            const int top = area.height() * i / n;
            const int bottom = area.height() * (i + 1) / n;
            sub->setGeometry(0, top, area.width(), bottom - top);
        }
    }
}

void MdiFrame::TileVertical() {
    TileWindows(true);
}

void MdiFrame::TileHorizontal() {
    TileWindows(false);
}

void MdiFrame::TileChildren() {
    if (Windows().size() == 3) {
        TileVertical();
    } else {
        TileHorizontal();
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
    const int t = active ? active->Tag : -1;
    const int wanted = (t + 1 == children.size()) ? 0 : t + 1;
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

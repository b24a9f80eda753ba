#include "MdiFrame.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QStringList>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <exception>
#include <optional>

#include "IndicatorWindow.h"
#include "common/connect_databases.h"
#include "common/core/program_state.h"
#include "common/u_dm.h"
#include "platform/core/errors.h"
#include "platform/core/process.h"
#include "platform/core/timer.h"
#include "platform/date_edit.h"
#include "platform/handlers.h"
#include "platform/messages.h"

using namespace common;

namespace monitor {

namespace {

bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Keeps the user's input away from the frame and its windows while they are
// rebuilt or reloaded, without disabling the frame: a disabled window loses
// its keyboard focus and its activation and does not get them back, and a
// dialog open over it (a timer refresh may run meanwhile) would be disabled
// with it. Focus and activation are given back where they were.
class InputBlocked : public QObject {
  public:
    explicit InputBlocked(MdiFrame* frame)
        : frame_(frame),
          focus_(QApplication::focusWidget()),
          active_(QApplication::activeWindow()) {
        qApp->installEventFilter(this);
        ++frame_->inputBlocks_;
    }
    ~InputBlocked() override {
        qApp->removeEventFilter(this);
        --frame_->inputBlocks_;
        if (active_ && active_ != QApplication::activeWindow() && active_->isVisible()) {
            active_->activateWindow();
        }
        if (focus_ && focus_ != QApplication::focusWidget() && focus_->isVisible()) {
            focus_->setFocus(Qt::OtherFocusReason);
        }
    }
    InputBlocked(const InputBlocked&) = delete;
    InputBlocked& operator=(const InputBlocked&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override {
        return IsUserInput(event->type()) && BelongsToFrame(watched);
    }

  private:
    bool BelongsToFrame(QObject* object) const {
        if (auto* window = qobject_cast<QWindow*>(object)) {
            return window == frame_->windowHandle();
        }
        // Widgets, and actions whose shortcut fires, by their owner.
        for (QObject* o = object; o != nullptr; o = o->parent()) {
            if (auto* widget = qobject_cast<QWidget*>(o)) {
                return widget->window() == frame_;
            }
        }
        return false;
    }

    MdiFrame* frame_;
    QPointer<QWidget> focus_;
    QPointer<QWidget> active_;
};

MdiFrame::MdiFrame() {
    mdiArea = new QMdiArea(this);
    mdiArea->setBackground(palette().brush(QPalette::Dark));
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea);

    WindowCascade1 = new QAction(QStringLiteral("&Каскадом"), this);
    WindowCascade1->setStatusTip(QStringLiteral("Cascade"));
    connect(WindowCascade1, &QAction::triggered, this, [this] { Cascade(); });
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
    connect(WindowArrangeAll1, &QAction::triggered, this, [this] { ArrangeIcons(); });

    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    statusBar();

    Timer1 = new platform::Timer(this);
    Timer2 = new platform::Timer(this);
}

MdiFrame::~MdiFrame() {
    SetCurrentProgram(false);
}

void MdiFrame::SetCurrentProgram(bool current) {
    if (current) {
        program::SetCurrent(this);
    } else if (program::Current() == this) {
        program::SetCurrent(nullptr);
    }
}

QDate MdiFrame::SelectedDate() const {
    return DateEdit1 != nullptr ? DateEdit1->Date() : QDate();
}

void MdiFrame::FileNew1Execute() {
    BuildWindows();
}

void MdiFrame::btn_refreshClick() {
    RefreshAll();
}

void MdiFrame::DateEdit1CalendarChange() {
    ComputePeriod();
    RefreshAll();
}

bool MdiFrame::ConnectDatabasesOrStartTool(const QString& dbPath) {
    if (ConnectDatabases(DM->OS_vemta, DM->OL_vemta, DM->OS_kor_acs, dbPath)) {
        return true;
    }
    try {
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
    Timer2->SetIntervalMs(platform::TimerIntervalMs(slideShowTime, 1000));
}

void MdiFrame::ShowMaximizedOnScreen() {
    // Without a window manager "maximised" means nothing: take the screen.
    if (QScreen* shownOn = screen()) {
        setGeometry(shownOn->availableGeometry());
    }
    showMaximized();
}

QMenu* MdiFrame::AddFileMenu() {
    FileNew1 = new QAction(QStringLiteral("&Новый"), this);
    FileNew1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    FileNew1->setStatusTip(QStringLiteral("Create a new file"));
    platform::ConnectHandler(FileNew1, &QAction::triggered, this, &MdiFrame::FileNew1Execute);
    RefreshItem = new QAction(QStringLiteral("Обновить"), this);
    platform::ConnectHandler(RefreshItem, &QAction::triggered, this, &MdiFrame::RefreshAll);
    QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("&Файл"));
    fileMenu->addAction(FileNew1);
    fileMenu->addAction(RefreshItem);
    return fileMenu;
}

void MdiFrame::AddCalendar() {
    DateEdit1 = new platform::DateEdit(ToolBar1);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    ToolBar1->addWidget(DateEdit1);
    platform::ConnectHandler(DateEdit1, &platform::DateEdit::calendarChange, this,
                             &MdiFrame::DateEdit1CalendarChange);
}

void MdiFrame::AddViewButtons(const QString& dayText, const QString& monthText) {
    auto viewButton = [this](const QString& name, const QString& text, const QString& hint) {
        auto* button = new QToolButton(ToolBar1);
        button->setObjectName(name);
        button->setText(text);
        button->setToolTip(hint);
        button->setCheckable(true);
        button->setAutoRaise(true);
        ToolBar1->addWidget(button);
        return button;
    };
    rbDay =
        viewButton(QStringLiteral("rbDay"), dayText, QStringLiteral("Данные за выбранные сутки"));
    rbDay->setChecked(true);
    rbMonth = viewButton(QStringLiteral("rbMonth"), monthText,
                         QStringLiteral("Данные с начала месяца по выбранные сутки"));
    auto* viewGroup = new QButtonGroup(this);
    viewGroup->setExclusive(true);
    viewGroup->addButton(rbDay);
    viewGroup->addButton(rbMonth);
    platform::ConnectHandler(rbDay, &QToolButton::clicked, this, &MdiFrame::rbDayClick);
    platform::ConnectHandler(rbMonth, &QToolButton::clicked, this, &MdiFrame::rbMonthClick);
}

void MdiFrame::AddRefreshAndSlideShow() {
    btn_refresh = new QToolButton(ToolBar1);
    btn_refresh->setObjectName(QStringLiteral("btn_refresh"));
    btn_refresh->setText(QStringLiteral("Обновить"));
    btn_refresh->setToolTip(QStringLiteral("Обновить"));
    ToolBar1->addWidget(btn_refresh);
    platform::ConnectHandler(btn_refresh, &QToolButton::clicked, this, &MdiFrame::btn_refreshClick);

    cbSlideShow = new QToolButton(ToolBar1);
    cbSlideShow->setObjectName(QStringLiteral("cbSlideShow"));
    cbSlideShow->setText(QStringLiteral("Слайд-шоу"));
    cbSlideShow->setToolTip(QStringLiteral("Автоматическая смена активного окна"));
    cbSlideShow->setCheckable(true);
    ToolBar1->addWidget(cbSlideShow);
    platform::ConnectHandler(cbSlideShow, &QToolButton::clicked, this, &MdiFrame::cbSlideShowClick);
}

void MdiFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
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

QMenu* MdiFrame::AddWindowMenu() {
    QMenu* windowMenu = menuBar()->addMenu(QStringLiteral("&Окно"));
    windowMenu->menuAction()->setStatusTip(QStringLiteral("Window related commands"));
    for (QAction* action : {WindowCascade1, WindowTileHorizontal1, WindowTileVertical1,
                            WindowMinimizeAll1, WindowArrangeAll1}) {
        windowMenu->addAction(action);
    }
    // Below the actions, the open windows; the active one is checked.
    QAction* listStart = windowMenu->addSeparator();
    connect(windowMenu, &QMenu::aboutToShow, this,
            [this, windowMenu, listStart] { FillWindowList(windowMenu, listStart); });
    return windowMenu;
}

void MdiFrame::FillWindowList(QMenu* menu, QAction* listStart) {
    const QList<QAction*> actions = menu->actions();
    for (qsizetype i = actions.indexOf(listStart) + 1; i < actions.size(); ++i) {
        menu->removeAction(actions[i]);
        actions[i]->deleteLater();
    }
    const QList<QMdiSubWindow*> windows = mdiArea->subWindowList(QMdiArea::CreationOrder);
    listStart->setVisible(!windows.isEmpty());
    for (qsizetype i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* sub = windows[i];
        const QString number = i < 9 ? QStringLiteral("&%1 ").arg(i + 1) : QString();
        QAction* action = menu->addAction(number + sub->windowTitle());
        action->setCheckable(true);
        action->setChecked(sub == mdiArea->activeSubWindow());
        connect(action, &QAction::triggered, this, [this, sub] {
            if (mdiArea->subWindowList().contains(sub)) {
                if (sub->isMinimized()) {
                    sub->showNormal();  // a window picked from the list comes back
                }
                mdiArea->setActiveSubWindow(sub);
            }
        });
    }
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
    InputBlocked blocked(this);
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

// One pass of loading windows: a refresh of all windows, or a rebuild. It
// opens the data module's refresh round, keeps the user's input away and
// collects the windows' errors, which go to the error box when it ends (a box
// that does not wait: the pass never holds the screen for the user). A pass
// begun while another runs (a window made during a rebuild) joins it. How
// long the pass held the screen, and whether a window could not be read,
// set the pace of the automatic refreshes.
class MdiFrame::LoadPass {
  public:
    using Clock = AutomaticRefreshes::Clock;

    explicit LoadPass(MdiFrame& frame)
        : frame_(frame),
          outer_(frame.pass_),
          exceptions_(std::uncaught_exceptions()),
          byUser_(!frame.automaticRun_) {
        if (outer_ == nullptr) {
            started_ = Clock::now();
            round_.emplace(DM->BeginRefresh());
            blocked_.emplace(&frame);
            frame_.pass_ = this;
        }
    }
    ~LoadPass() {
        if (outer_ != nullptr) {
            return;
        }
        frame_.pass_ = nullptr;
        blocked_.reset();
        round_.reset();
        // An error that ends the pass itself (the indicator list cannot be
        // read) goes to the error box on its own way.
        const bool failed = !faults_.isEmpty() || std::uncaught_exceptions() > exceptions_;
        const Clock::time_point ended = Clock::now();
        frame_.automatic_.Ended(failed, ended - started_, ended);
        try {
            platform::ReportErrors(faults_, notices_, byUser_);
        } catch (...) {
            // Nothing leaves a destructor; the windows show what is stale.
        }
    }
    LoadPass(const LoadPass&) = delete;
    LoadPass& operator=(const LoadPass&) = delete;

    // Runs the loading of one window. What could not be read leaves the
    // window stale; single values left out do not.
    void Load(IndicatorWindow* child, const std::function<void()>& load) {
        LoadPass& pass = outer_ != nullptr ? *outer_ : *this;
        try {
            load();
            child->SetStale(false);
            frame_.ChildRefreshed(child);
        } catch (const ValueProblems& e) {
            child->SetStale(false);
            frame_.ChildRefreshed(child);
            pass.notices_ << platform::ErrorText(e);
        } catch (const std::exception& e) {
            child->SetStale(true);
            pass.faults_ << platform::ErrorText(e);
        }
    }

  private:
    MdiFrame& frame_;
    LoadPass* outer_;
    int exceptions_;
    bool byUser_;  // not a timer's refresh
    Clock::time_point started_;
    std::optional<platform::WaitRound> round_;
    std::optional<InputBlocked> blocked_;
    QStringList faults_;   // what could not be read
    QStringList notices_;  // values left out
};

void MdiFrame::AddIndicatorWindow(IndicatorWindow* child, const QString& caption,
                                  const std::function<void()>& load) {
    QMdiSubWindow* sub = mdiArea->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    // An indicator whose data cannot be loaded still gets its window.
    {
        LoadPass pass(*this);
        pass.Load(child, load);
    }
    child->setWindowTitle(caption);
    // The user cannot shrink a window below what it needs to show itself.
    sub->setMinimumSize(sub->minimumSizeHint());
    child->Tag = static_cast<int>(mdiArea->subWindowList().size()) - 1;
}

void MdiFrame::RunAutomatically(const std::function<void()>& work) {
    const bool outer = automaticRun_;
    automaticRun_ = true;
    try {
        work();
    } catch (...) {
        automaticRun_ = outer;
        throw;
    }
    automaticRun_ = outer;
}

void MdiFrame::RefreshAll() {
    if (automaticRun_ && !automatic_.MayStart(AutomaticRefreshes::Clock::now())) {
        // A database keeps failing: the screen stays free until its turn.
        for (IndicatorWindow* child : Windows()) {
            child->SetStale(true);
        }
        return;
    }
    {
        LoadPass pass(*this);
        // One failing window does not keep the others from being refreshed.
        for (IndicatorWindow* child : Windows()) {
            pass.Load(child, [this, child] { RefreshChild(child); });
        }
        if (Windows().size() == 3) {
            TileVertical();
        }
    }
}

void MdiFrame::RefreshOne(IndicatorWindow* child) {
    LoadPass pass(*this);
    pass.Load(child, [this, child] { RefreshChild(child); });
}

void MdiFrame::BuildWindows() {
    LoadPass pass(*this);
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

QList<QMdiSubWindow*> MdiFrame::ArrangedWindows() const {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (sub->isVisible() && !sub->isMinimized()) {
            windows << sub;
        }
    }
    return windows;
}

void MdiFrame::TileWindows(bool sideBySide) {
    const QList<QMdiSubWindow*> windows = ArrangedWindows();
    if (windows.isEmpty()) {
        return;
    }
    // No window is made smaller than it can show itself: when the windows
    // do not fit the area at their minimum size, the area scrolls.
    QSize minimum;
    for (QMdiSubWindow* sub : windows) {
        minimum = minimum.expandedTo(sub->minimumSizeHint());
    }
    const int n = static_cast<int>(windows.size());
    const QSize whole = mdiArea->maximumViewportSize();
    const int scrollBar = mdiArea->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    int width = 0;
    int height = 0;
    if (sideBySide) {
        width = std::max(whole.width(), n * minimum.width());
        // A row wider than the area gets a scroll bar under it.
        height =
            std::max(whole.height() - (width > whole.width() ? scrollBar : 0), minimum.height());
    } else {
        height = std::max(whole.height(), n * minimum.height());
        width =
            std::max(whole.width() - (height > whole.height() ? scrollBar : 0), minimum.width());
    }
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* sub = windows[i];
        if (sub->isMaximized()) {
            sub->showNormal();
        }
        if (sideBySide) {
            const int left = width * i / n;
            const int right = width * (i + 1) / n;
            sub->setGeometry(left, 0, right - left, height);
        } else {
            const int top = height * i / n;
            const int bottom = height * (i + 1) / n;
            sub->setGeometry(0, top, width, bottom - top);
        }
    }
}

void MdiFrame::Cascade() {
    QList<QMdiSubWindow*> windows = ArrangedWindows();
    if (windows.isEmpty()) {
        return;
    }
    // The active window ends up in front.
    QMdiSubWindow* active = mdiArea->activeSubWindow();
    if (windows.removeOne(active)) {
        windows << active;
    }
    // Each window one title bar further right and down than the one before,
    // all of them as large as the area leaves them, never below the size
    // they need to show themselves.
    const int step =
        windows.first()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.first());
    const QSize whole = mdiArea->viewport()->size();
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* sub = windows[i];
        if (sub->isMaximized()) {
            sub->showNormal();
        }
        const QSize size = QSize(whole.width() - (n - 1) * step, whole.height() - (n - 1) * step)
                               .expandedTo(sub->minimumSizeHint())
                               .expandedTo(sub->minimumSize());
        sub->setGeometry(QRect(QPoint(i * step, i * step), size));
        sub->raise();
    }
    if (active != nullptr) {
        mdiArea->setActiveSubWindow(active);
    }
}

void MdiFrame::ArrangeIcons() {
    // The minimised windows in a row along the bottom of the area, from the
    // left, a further row above when one is full.
    const QSize whole = mdiArea->viewport()->size();
    int x = 0;
    int bottom = whole.height();
    for (QMdiSubWindow* sub : mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isMinimized()) {
            continue;
        }
        const QSize icon = sub->size();
        if (x > 0 && x + icon.width() > whole.width()) {
            x = 0;
            bottom -= icon.height();
        }
        sub->move(x, bottom - icon.height());
        x += icon.width();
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

void MdiFrame::TileAndScroll() {
    TileChildren();
    for (IndicatorWindow* child : Windows()) {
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

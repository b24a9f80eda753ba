/*
 * Runs the hourly monitor's main window. It builds menus, a toolbar with a date picker, day and
 * month mode buttons, and refresh and slide-show toggles, plus an MDI area holding one indicator
 * window for each indicator row whose show_default is 1. ComputePeriod turns the chosen date and
 * mode into the globals PeriodBegin, PeriodEnd and HourCount, and RefreshAll then asks each child
 * window to reload. Timer1 drives automatic refresh and Timer2 cycles the active window. If
 * FormCreate cannot connect the databases, it sets StartupFailed and tries to start
 * vemta_logon_acs instead.
 */
#include "Main.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "Childwin.h"
#include "common/Kor_func.h"
#include "common/u_config.h"
#include "common/u_dm.h"
#include "dialogs/u_settings.h"
#include "platform/database.h"
#include "platform/date_edit.h"
#include "platform/errors.h"
#include "platform/handlers.h"
#include "platform/messages.h"
#include "platform/process.h"

// Set by FormCreate from the result of ConnectDatabases; the program start-up reads it through the
// lambda given to StartMonitor.
bool StartupFailed = false;
QDateTime PeriodBegin;
QDateTime PeriodEnd;
int HourCount = 0;
// Compared by rbDayClick and rbMonthClick, so clicking the mode that is already applied neither
// recomputes nor refreshes.
int ViewMode = 0;
// Raised by the destructor before the windows are closed, so FormResize does nothing while
// sub-windows are being deleted.
bool Destroying = false;
// BuildWindows sets these from each shown indicator row just before it creates that row's window;
// after the loop they hold the last shown row.
int CurrentId = 0;
QString CurrentCaption;
QString CurrentName;
double CurrentAllowPercent = 0.0;
// Cleared by CloseAllWindows, by UpdateTemperatureWindow and by the destroyed hook set in
// AddChild, so it is not left pointing at a deleted window.
TMDIChild* MDIChild_Temperature = nullptr;
TMainForm* MainForm = nullptr;

namespace {

// Enables the main window again however the work in between ends.
class DisabledWhile {
  public:
    // Disables the window on construction and enables it in the destructor, so an exception thrown
    // in between still leaves it usable; the destructor enables it whatever its state was before.
    explicit DisabledWhile(QWidget* window) : window_(window) { window_->setEnabled(false); }
    ~DisabledWhile() { window_->setEnabled(true); }
    // Copying is deleted so that one object alone re-enables the window.
    DisabledWhile(const DisabledWhile&) = delete;
    DisabledWhile& operator=(const DisabledWhile&) = delete;

  private:
    QWidget* window_;
};

}  // namespace

// MainForm is set before anything is built, so code running during FormCreate can already reach
// this window through the global; if FormCreate throws, the global is cleared before the rethrow
// so it does not point at the half-built window.
TMainForm::TMainForm() {
    MainForm = this;
    CreateComponents();
    try {
        FormCreate();
    } catch (...) {
        MainForm = nullptr;
        throw;
    }
}

// Destroying is raised before the sub-windows are deleted; the global is cleared only if it still
// points at this window.
TMainForm::~TMainForm() {
    Destroying = true;
    CloseAllWindows();
    if (MainForm == this) {
        MainForm = nullptr;
    }
}

// Builds every widget, action and timer and wires each one to its handler; FormCreate runs
// afterwards and relies on Timer1 and Timer2 already existing.
void TMainForm::CreateComponents() {
    setWindowTitle(QStringLiteral("Квадрол"));
    setObjectName(QStringLiteral("MainForm"));
    resize(1024, 700);

    mdiArea = new QMdiArea(this);
    mdiArea->setBackground(palette().brush(QPalette::Dark));
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea);

    FileNew1 = new QAction(QStringLiteral("&Новый"), this);
    FileNew1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    FileNew1->setStatusTip(QStringLiteral("Create a new file"));
    platform::ConnectHandler(FileNew1, &QAction::triggered, this, &TMainForm::FileNew1Execute);
    RefreshItem = new QAction(QStringLiteral("Обновить"), this);
    platform::ConnectHandler(RefreshItem, &QAction::triggered, this, &TMainForm::RefreshAll);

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
    // Minimises every sub-window; the Arrange All action below restores only minimised ones and
    // leaves maximised windows as they are.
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

    QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("&Файл"));
    fileMenu->addAction(FileNew1);
    fileMenu->addAction(RefreshItem);
    QMenu* windowMenu = menuBar()->addMenu(QStringLiteral("&Окно"));
    for (QAction* action : {WindowCascade1, WindowTileHorizontal1, WindowTileVertical1,
                            WindowMinimizeAll1, WindowArrangeAll1}) {
        windowMenu->addAction(action);
    }
    N4 = new QAction(QStringLiteral("Общие настройки"), this);
    N4->setObjectName(QStringLiteral("N4"));
    platform::ConnectHandler(N4, &QAction::triggered, this, &TMainForm::N4Click);
    QMenu* settingsMenu = menuBar()->addMenu(QStringLiteral("Настройки"));
    settingsMenu->addAction(N4);

    QToolBar* toolBar = addToolBar(QStringLiteral("ToolBar1"));
    toolBar->setMovable(false);
    // Each toolbar button reuses a menu action, so the button and the menu item trigger the same
    // slot; the hint replaces the tooltip on the button only.
    auto addButton = [&](QAction* action, const QString& hint) {
        auto* button = new QToolButton(toolBar);
        button->setDefaultAction(action);
        button->setToolTip(hint);
        toolBar->addWidget(button);
    };
    addButton(WindowCascade1, QStringLiteral("Расположить окна каскадом"));
    addButton(WindowTileHorizontal1, QStringLiteral("Расположить окна горизонтально"));
    addButton(WindowTileVertical1, QStringLiteral("Расположить окна вертикально"));
    toolBar->addSeparator();

    DateEdit1 = new platform::DateEdit(toolBar);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    toolBar->addWidget(DateEdit1);
    platform::ConnectHandler(DateEdit1, &platform::DateEdit::calendarChange, this,
                             &TMainForm::DateEdit1CalendarChange);

    rbDay = new QToolButton(toolBar);
    rbDay->setObjectName(QStringLiteral("rbDay"));
    rbDay->setText(QStringLiteral("Сутки"));
    rbDay->setToolTip(QStringLiteral("Данные за выбранные сутки"));
    rbDay->setCheckable(true);
    rbDay->setChecked(true);
    rbDay->setAutoRaise(true);
    rbMonth = new QToolButton(toolBar);
    rbMonth->setObjectName(QStringLiteral("rbMonth"));
    rbMonth->setText(QStringLiteral("Месяц"));
    rbMonth->setToolTip(QStringLiteral("Данные с начала месяца по выбранные сутки"));
    rbMonth->setCheckable(true);
    rbMonth->setAutoRaise(true);
    // The exclusive group keeps exactly one of day and month checked; rbDay starts checked, which
    // matches ViewMode 0.
    auto* modeGroup = new QButtonGroup(this);
    modeGroup->setExclusive(true);
    modeGroup->addButton(rbDay);
    modeGroup->addButton(rbMonth);
    toolBar->addWidget(rbDay);
    toolBar->addWidget(rbMonth);
    platform::ConnectHandler(rbDay, &QToolButton::clicked, this, &TMainForm::rbDayClick);
    platform::ConnectHandler(rbMonth, &QToolButton::clicked, this, &TMainForm::rbMonthClick);

    btn_refresh = new QToolButton(toolBar);
    btn_refresh->setObjectName(QStringLiteral("btn_refresh"));
    btn_refresh->setText(QStringLiteral("Обновить"));
    btn_refresh->setToolTip(QStringLiteral("Обновить"));
    toolBar->addWidget(btn_refresh);
    platform::ConnectHandler(btn_refresh, &QToolButton::clicked, this,
                             &TMainForm::btn_refreshClick);

    cbSlideShow = new QToolButton(toolBar);
    cbSlideShow->setObjectName(QStringLiteral("cbSlideShow"));
    cbSlideShow->setText(QStringLiteral("Слайд-шоу"));
    cbSlideShow->setToolTip(QStringLiteral("Автоматическая смена активного окна"));
    cbSlideShow->setCheckable(true);
    toolBar->addWidget(cbSlideShow);
    platform::ConnectHandler(cbSlideShow, &QToolButton::clicked, this,
                             &TMainForm::cbSlideShowClick);

    // Called only for its effect of creating the status bar, where the actions' status tips are
    // shown.
    statusBar();

    // The 60 s and 3 s intervals hold only until FormCreate applies the loaded settings; Timer1
    // starts here, while Timer2 is started only when slide show is on.
    Timer1 = new QTimer(this);
    Timer1->setInterval(60000);
    platform::ConnectHandler(Timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);
    Timer1->start();
    Timer2 = new QTimer(this);
    Timer2->setInterval(3000);
    platform::ConnectHandler(Timer2, &QTimer::timeout, this, &TMainForm::Timer2Timer);
}

// Settings are loaded first because the timer intervals come from them: RefreshTime is in minutes
// and SlideShowTime in seconds, so RefreshTime 5 gives 300000 ms and SlideShowTime 10 gives 10000
// ms.
void TMainForm::FormCreate() {
    LoadSettings();
    if (ConnectDatabases(DM->OS_vemta, DM->OL_vemta, DM->OS_kor_acs, DbPath)) {
        setWindowState(windowState() | Qt::WindowMaximized);
        StartupFailed = false;
        Timer1->setInterval(RefreshTime * 60000);
        Timer2->setInterval(SlideShowTime * 1000);
        if (SlideShow) {
            Timer2->start();
        } else {
            Timer2->stop();
        }
        return;
    }
    // On failure the window is not maximised and the intervals keep their defaults; if the logon
    // tool cannot be started from the program's folder, a message is shown.
    StartupFailed = true;
    try {
        if (!platform::StartProgramFromOwnFolder(QStringLiteral("vemta_logon_acs"))) {
            platform::ShowMessage(QStringLiteral("Ошибка при вызове"));
        }
    } catch (...) {
        // Starting the tool is a courtesy; the program ends either way.
    }
}

// shown_ makes FormShow run on the first show event only, not on each later show after the window
// has been hidden.
void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        platform::RunHandler([this] { FormShow(); });
    }
}

void TMainForm::FormShow() {
    DateEdit1->SetDate(platform::WallClockNow().date());
    // setChecked does not emit clicked, so this only makes the button match the setting; Timer2
    // was already started or stopped in FormCreate.
    cbSlideShow->setChecked(SlideShow);
    BuildWindows();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    platform::RunHandler([this] { FormResize(); });
}

// Tiling changes every window's size, so each child is scrolled back to its latest data
// afterwards.
void TMainForm::FormResize() {
    if (Destroying) {
        return;
    }
    TileChildren();
    for (TMDIChild* child : Children()) {
        child->ScrollToLastData();
    }
}

void TMainForm::closeEvent(QCloseEvent* event) {
    platform::RunHandler([this] { FormClose(); });
    event->accept();
}

void TMainForm::FormClose() {
    SaveSettings();
}

// The mode is read from rbMonth's check state. The end is midnight after the selected day and is
// exclusive. For example, in month mode with the 15th selected, first is the 1st, daysTo gives 15
// and HourCount is 360; in day mode the period is one day, or 24 hours.
void TMainForm::ComputePeriod() {
    const QDate selected = DateEdit1->Date();
    const QDate first =
        rbMonth->isChecked() ? QDate(selected.year(), selected.month(), 1) : selected;
    PeriodBegin = platform::WallClock(first);
    PeriodEnd = platform::WallClock(selected.addDays(1));
    HourCount = static_cast<int>(first.daysTo(selected.addDays(1))) * 24;
}

void TMainForm::DateEdit1CalendarChange() {
    ComputePeriod();
    RefreshAll();
}

// By the time this runs, the button group has already moved the check to rbDay, and ComputePeriod
// reads that state.
void TMainForm::rbDayClick() {
    if (ViewMode != 0) {
        ViewMode = 0;
        ComputePeriod();
        RefreshAll();
    }
}

void TMainForm::rbMonthClick() {
    if (ViewMode != 1) {
        ViewMode = 1;
        ComputePeriod();
        RefreshAll();
    }
}

void TMainForm::btn_refreshClick() {
    RefreshAll();
}

void TMainForm::cbSlideShowClick() {
    SlideShow = cbSlideShow->isChecked();
    if (SlideShow) {
        Timer2->start();
    } else {
        Timer2->stop();
    }
}

void TMainForm::FileNew1Execute() {
    BuildWindows();
}

// The timer intervals are reapplied even when the dialog is cancelled, and setInterval restarts a
// running timer; only an accepted dialog recomputes the period and rebuilds all windows.
void TMainForm::N4Click() {
    const int result = f_settings->exec();
    Timer1->setInterval(RefreshTime * 60000);
    Timer2->setInterval(SlideShowTime * 1000);
    if (result == QDialog::Accepted) {
        ComputePeriod();
        BuildWindows();
    }
}

// Refreshes only when the picker shows today's date and AutoRefresh is set; on any other tick
// nothing happens.
void TMainForm::Timer1Timer() {
    if (DateEdit1->Date() == platform::WallClockNow().date() && AutoRefresh) {
        RefreshAll();
    }
}

void TMainForm::Timer2Timer() {
    SlideShowStep(SlideShow);
}

// Returns only the sub-windows holding a TMDIChild, in creation order, which is the order in which
// CreateIndicatorWindow assigns Tag values.
QList<TMDIChild*> TMainForm::Children() const {
    QList<TMDIChild*> children;
    for (QMdiSubWindow* sub : mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (auto* child = qobject_cast<TMDIChild*>(sub->widget())) {
            children << child;
        }
    }
    return children;
}

// Returns null when the child has no frame in the area.
QMdiSubWindow* TMainForm::SubWindowOf(TMDIChild* child) const {
    for (QMdiSubWindow* sub : mdiArea->subWindowList()) {
        if (sub->widget() == child) {
            return sub;
        }
    }
    return nullptr;
}

TMDIChild* TMainForm::ActiveChild() const {
    // The current window, also while the frame itself is not the active one.
    QMdiSubWindow* sub = mdiArea->currentSubWindow();
    return sub ? qobject_cast<TMDIChild*>(sub->widget()) : nullptr;
}

// Removes and deletes every frame while the window is disabled; deleting a frame also fires the
// destroyed hook from AddChild.
void TMainForm::CloseAllWindows() {
    DisabledWhile disabled(this);
    for (QMdiSubWindow* sub : mdiArea->subWindowList()) {
        mdiArea->removeSubWindow(sub);
        delete sub;
    }
    MDIChild_Temperature = nullptr;
}

// The query is closed before the parameter is set, so reopening it reads the indicator list again
// for CompName.
void TMainForm::RequeryIndicators() {
    DM->q_sp.Close();
    DM->q_sp.SetParam(QStringLiteral("prm_comp_name"), CompName);
    DM->q_sp.Open();
}

// With WA_DeleteOnClose, closing a child deletes its frame. The destroyed hook then clears
// MDIChild_Temperature if it held this child. The hook only compares the captured pointer and does
// not dereference it.
void TMainForm::AddChild(TMDIChild* child) {
    QMdiSubWindow* sub = mdiArea->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    connect(sub, &QObject::destroyed, this, [child] {
        if (MDIChild_Temperature == child) {
            MDIChild_Temperature = nullptr;
        }
    });
    sub->show();
}

TMDIChild* TMainForm::NewIndicatorWindow() {
    return new TMDIChild();
}

TMDIChild* TMainForm::CreateIndicatorWindow(const QString& caption) {
    TMDIChild* child = NewIndicatorWindow();
    AddChild(child);
    // An indicator whose data cannot be loaded still gets its window.
    platform::RunHandler([child] { child->FormCreate(); });
    child->setWindowTitle(caption);
    // Tag is the window's index in the area at the moment it is created: the first window gets 0
    // and the third gets 2. SlideShowStep steps through these numbers.
    child->Tag = static_cast<int>(mdiArea->subWindowList().size()) - 1;
    return child;
}

// When DrawTemperature is off and a temperature window exists, its frame is deleted and the global
// cleared; in every other case nothing changes, and any exception stays inside this method.
void TMainForm::UpdateTemperatureWindow() {
    try {
        if (!DrawTemperature && MDIChild_Temperature != nullptr) {
            if (QMdiSubWindow* sub = SubWindowOf(MDIChild_Temperature)) {
                mdiArea->removeSubWindow(sub);
                delete sub;
            }
            MDIChild_Temperature = nullptr;
        }
    } catch (...) {
    }
}

// Rebuilds from scratch: it closes all windows, requeries the indicator list, creates one window
// for each row with show_default 1, and then applies layout, titles, stairs and marks to all of
// them.
void TMainForm::BuildWindows() {
    CloseAllWindows();
    RequeryIndicators();
    platform::DataSet& q = DM->q_sp;
    for (q.First(); !q.Eof(); q.Next()) {
        if (q.Field(QStringLiteral("show_default")).toInt() == 1) {
            CurrentId = q.Field(QStringLiteral("id")).toInt();
            CurrentCaption = q.Field(QStringLiteral("idname")).toString();
            CurrentName = CurrentCaption;
            CurrentAllowPercent = q.Field(QStringLiteral("allow_percent")).toDouble();
            CreateIndicatorWindow(CurrentCaption);
        }
    }
    UpdateTemperatureWindow();
    TileChildren();
    ApplyTitles();
    SetStairsAll();
    SetMarksAll();
}

void TMainForm::RefreshAll() {
    QStringList errors;
    {
        DisabledWhile disabled(this);
        // One failing window must not keep the others from being refreshed.
        for (TMDIChild* child : Children()) {
            try {
                child->RefreshData();
            } catch (const std::exception& e) {
                errors << platform::ErrorText(e);
            }
        }
        // With exactly three windows the column layout that TileChildren uses is restored after
        // the refresh.
        if (Children().size() == 3) {
            TileVertical();
        }
    }
    // While one refresh's error box waits for the dispatcher, the refreshes
    // the timer starts meanwhile do not pile further boxes on top of it.
    if (!errors.isEmpty() && !showingRefreshError_) {
        // Identical messages from windows that failed the same way collapse into a single line.
        errors.removeDuplicates();
        showingRefreshError_ = true;
        platform::ShowApplicationError(errors.join(QLatin1Char('\n')));
        showingRefreshError_ = false;
    }
}

// sideBySide true lays the windows out in columns, false stacks them in rows. Hidden and minimised
// frames are skipped, so the others share the whole viewport.
void TMainForm::TileWindows(bool sideBySide) {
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
        // A maximised frame is made normal first so the new geometry takes effect.
        if (sub->isMaximized()) {
            sub->showNormal();
        }
        if (sideBySide) {
            // Edges computed as width*i/n leave no gaps: a width of 1000 split among 3 windows
            // gives edges 0, 333, 666 and 1000, so the widths are 333, 333 and 334.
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

void TMainForm::TileVertical() {
    TileWindows(true);
}

void TMainForm::TileHorizontal() {
    TileWindows(false);
}

// Three windows are placed in columns; any other count is stacked in rows.
void TMainForm::TileChildren() {
    if (Children().size() == 3) {
        TileVertical();
    } else {
        TileHorizontal();
    }
}

void TMainForm::ApplyTitles() {
    for (TMDIChild* child : Children()) {
        child->SetTitleVisible(DrawTitle);
        // The temperature window gets its title visibility set but keeps its own legend.
        if (child != MDIChild_Temperature) {
            child->SetLegendTitles();
        }
    }
}

void TMainForm::SetStairsAll() {
    for (TMDIChild* child : Children()) {
        child->SetStairs(Stairs);
    }
}

void TMainForm::SetMarksAll() {
    for (TMDIChild* child : Children()) {
        child->SetMarks(Marks);
    }
}

// Activates the window whose Tag follows the active one's, wrapping to 0 after the last. For
// example, with 3 windows and active Tag 2, wanted is 0; with no active window, t is -1 and wanted
// is also 0. If no child has the wanted Tag, nothing changes.
void TMainForm::SlideShowStep(bool flag) {
    if (!flag) {
        return;
    }
    const QList<TMDIChild*> children = Children();
    if (children.isEmpty()) {
        return;
    }
    TMDIChild* active = ActiveChild();
    const int t = active ? active->Tag : -1;
    const int wanted = (t + 1 == children.size()) ? 0 : t + 1;
    for (TMDIChild* child : children) {
        if (child->Tag == wanted) {
            if (QMdiSubWindow* sub = SubWindowOf(child)) {
                mdiArea->setActiveSubWindow(sub);
            }
            return;
        }
    }
}

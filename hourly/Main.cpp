/*
 * Implements the hourly monitor's main MDI frame. It builds the menus, tool bar, calendar and two
 * timers, reads the settings and opens the databases at creation, and keeps the period globals
 * that each child window receives as a Period value. The day and month buttons and the settings
 * dialog recompute the period with ComputePeriod and then refresh or rebuild the windows; the
 * refresh timer refreshes them directly. Windows come from the overridable NewIndicatorWindow and
 * NewTemperatureWindow and are loaded through AddChildWindow. The temperature window is tracked in
 * MDIChild_Temperature, which is cleared when its subwindow is destroyed or all windows close.
 */
#include "Main.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "ChildWin_Temperature.h"
#include "Childwin.h"
#include "common/u_dm.h"
#include "dialogs/u_limits.h"
#include "hourly/core/u_config.h"
#include "hourly/u_lines_param.h"
#include "hourly/u_settings.h"
#include "monitor_shared/About.h"
#include "platform/core/timer.h"
#include "platform/core/wall_clock.h"
#include "platform/date_edit.h"
#include "platform/handlers.h"

using namespace dialogs;

namespace hourly {

bool StartupFailed = false;
QDateTime PeriodBegin;
QDateTime PeriodEnd;
int HourCount = 0;
int ViewMode = 0;
bool Destroying = false;
int CurrentId = 0;
QString CurrentCaption;
QString CurrentName;
double CurrentAllowPercent = 0.0;
TMDIChild* MDIChild_Temperature = nullptr;
TMainForm* MainForm = nullptr;

TMainForm::TMainForm() {
    // Widgets and timers are set up before the creation handler runs, because FormCreate sets the
    // timer intervals and enables Timer2.
    CreateComponents();
    RunCreation(this, MainForm, &TMainForm::FormCreate);
}

TMainForm::~TMainForm() {
    // Set first so that resize events raised while the frame is torn down no longer tile and
    // scroll the windows.
    Destroying = true;
    Release(this, MainForm);
}

void TMainForm::CreateComponents() {
    setWindowTitle(QStringLiteral("Квадрол"));
    setObjectName(QStringLiteral("MainForm"));
    resize(1024, 700);

    AddFileCommands(AddFileMenu());
    AddWindowMenu();
    AddSettingsMenu();
    AddHelpItem();

    QToolBar* toolBar = ToolBar1;
    AddWindowButtons();
    toolBar->addSeparator();

    AddCalendar();
    AddViewButtons(QStringLiteral("Сутки"), QStringLiteral("Месяц"));
    AddRefreshAndSlideShow();

    // Timer1 starts at once with a one-minute interval; Timer2 is only connected here, and
    // FormCreate enables it according to the SlideShow setting.
    Timer1->SetIntervalMs(60000);
    platform::ConnectHandler(Timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);
    Timer1->SetEnabled(true);
    Timer2->SetIntervalMs(3000);
    platform::ConnectHandler(Timer2, &QTimer::timeout, this, &TMainForm::Timer2Timer);

    CreateCommands();
    SetCommandDialogs(
        {[] { return f_limits; }, [] { return f_lines_param; }, [] { return AboutBox; }});
}

void TMainForm::FormCreate() {
    LoadSettings();
    // If the databases open, the window is maximised and the timers configured; otherwise
    // StartupFailed becomes true, and the start-up check in Program.cpp reads it.
    if (ConnectDatabasesOrStartTool(DbPath)) {
        setWindowState(windowState() | Qt::WindowMaximized);
        StartupFailed = false;
        SetTimerIntervals();
        Timer2->SetEnabled(SlideShow);
        return;
    }
    StartupFailed = true;
}

void TMainForm::FormShow() {
    // The calendar is reset to today each time the window is shown, before the windows are built.
    DateEdit1->SetDate(platform::WallClockNow().date());
    cbSlideShow->setChecked(SlideShow);
    BuildWindows();
}

void TMainForm::FormResize() {
    if (!Destroying) {
        TileAndScroll();
    }
}

void TMainForm::FormClose() {
    SaveSettings();
}

void TMainForm::ComputePeriod() {
    // The period is stored in the globals; CurrentPeriod later reads begin, end and hour count
    // back from them.
    const Period period = hourly::ComputePeriod(DateEdit1->Date(), rbMonth->isChecked());
    PeriodBegin = period.begin;
    PeriodEnd = period.end;
    HourCount = period.hourCount;
}

Period TMainForm::CurrentPeriod() const {
    // Begin, end and hour count are those of the last ComputePeriod, while dayView and selectedDay
    // are read from the widgets at call time, so ComputePeriod must run after the calendar or view
    // changes.
    Period period;
    period.begin = PeriodBegin;
    period.end = PeriodEnd;
    period.hourCount = HourCount;
    period.dayView = rbDay->isChecked();
    period.selectedDay = DateEdit1->Date();
    return period;
}

program::PlanInputSettings TMainForm::PlanSettings() {
    // Pointers to the settings fields let the shared dialogs read and write the settings in place.
    return {&LimitsDirectory, &OneFileLimit,          &LimitColumnNumber,
            &LimitRowNumber,  &Limit_RD_ColumnNumber, &Limit_RD_RowNumber};
}

void TMainForm::rbDayClick() {
    // The ViewMode guard makes a click on the mode already applied do nothing; 0 is day, 1 is
    // month.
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

void TMainForm::cbSlideShowClick() {
    SlideShow = cbSlideShow->isChecked();
    Timer2->SetEnabled(SlideShow);
}

void TMainForm::N4Click() {
    // Intervals are re-applied whether the dialog was accepted or cancelled; the period and
    // windows are rebuilt only on acceptance.
    const int result = f_settings->exec();
    SetTimerIntervals();
    if (result == QDialog::Accepted) {
        ComputePeriod();
        BuildWindows();
    }
}

void TMainForm::SetTimerIntervals() {
    // RefreshTime is in minutes and is scaled by 60000 ms per minute; SlideShowTime is in seconds.
    SetTimerIntervalsOf(RefreshTime, 60000, SlideShowTime);
}

void TMainForm::Timer1Timer() {
    // Automatic refresh happens only while the calendar shows today, so a past day stays as
    // loaded.
    if (DateEdit1->Date() == platform::WallClockNow().date() && AutoRefresh) {
        RunAutomatically([this] { RefreshAll(); });
    }
}

void TMainForm::Timer2Timer() {
    SlideShowStep(SlideShow);
}

QList<TMDIChild*> TMainForm::Children() const {
    return WindowsOf<TMDIChild>();
}

TMDIChild* TMainForm::ActiveChild() const {
    return qobject_cast<TMDIChild*>(MdiFrame::ActiveChild());
}

void TMainForm::CloseAllWindows() {
    MdiFrame::CloseAllWindows();
    // The tracked temperature window closed with the others, so the pointer is cleared and
    // UpdateTemperatureWindow can make a new one.
    MDIChild_Temperature = nullptr;
}

TMDIChild* TMainForm::NewIndicatorWindow(const monitor::IndicatorInfo& indicator) {
    return new TMDIChild(indicator);
}

TMDIChild* TMainForm::NewTemperatureWindow() {
    return new TMDIChild_Temperature();
}

TMDIChild* TMainForm::CreateIndicatorWindow(const monitor::IndicatorInfo& indicator) {
    return AddChildWindow(NewIndicatorWindow(indicator), indicator.name);
}

TMDIChild* TMainForm::AddChildWindow(TMDIChild* child, const QString& caption) {
    // The period is captured by value, so the window's FormCreate loads the period current when it
    // was added.
    const Period period = CurrentPeriod();
    AddIndicatorWindow(child, caption, [child, period] { child->FormCreate(period); });
    if (QMdiSubWindow* sub = SubWindowOf(child)) {
        // Clears the tracked pointer when the temperature window's subwindow goes away, however it
        // is closed.
        connect(sub, &QObject::destroyed, this, [child] {
            if (MDIChild_Temperature == child) {
                MDIChild_Temperature = nullptr;
            }
        });
    }
    return child;
}

void TMainForm::UpdateTemperatureWindow() {
    try {
        // Creates the window only when temperature is on and none exists, and removes it only when
        // temperature is off and one exists; in every other case nothing happens. Errors are
        // dropped here, so callers such as AfterIndicatorWindows carry on.
        if (DrawTemperature && MDIChild_Temperature == nullptr) {
            TMDIChild* child = NewTemperatureWindow();
            // The pointer is recorded before the window is added and loaded.
            MDIChild_Temperature = child;
            AddChildWindow(child, QStringLiteral("Температура"));
        } else if (!DrawTemperature && MDIChild_Temperature != nullptr) {
            if (QMdiSubWindow* sub = SubWindowOf(MDIChild_Temperature)) {
                mdiArea->removeSubWindow(sub);
                delete sub;
            }
            MDIChild_Temperature = nullptr;
        }
    } catch (...) {
    }
}

void TMainForm::MakeIndicatorWindow(const monitor::IndicatorInfo& indicator) {
    // The indicator is made current in the globals before its window is created.
    CurrentId = indicator.id;
    CurrentCaption = indicator.name;
    CurrentName = CurrentCaption;
    CurrentAllowPercent = indicator.allowPercent;
    CreateIndicatorWindow(indicator);
}

void TMainForm::AfterIndicatorWindows() {
    UpdateTemperatureWindow();
}

void TMainForm::RefreshChild(monitor::IndicatorWindow* window) {
    // The temperature cast is tried first: NewTemperatureWindow returns its window as a TMDIChild,
    // so the second cast would match it as well.
    if (auto* temperature = qobject_cast<TMDIChild_Temperature*>(window)) {
        temperature->RefreshTemperature(CurrentPeriod());
    } else if (auto* child = qobject_cast<TMDIChild*>(window)) {
        child->RefreshData(CurrentPeriod());
    }
}

void TMainForm::ApplyTitles() {
    for (TMDIChild* child : Children()) {
        child->SetTitleVisible(DrawTitle);
        // Legend titles apply only to indicator windows.
        if (!child->IsTemperatureWindow()) {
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

}  // namespace hourly

/*
 * The interval monitor's main window builds its menus, a toolbar and three timers. The toolbar
 * holds the calendar, the hour and day view buttons, the hour picker, refresh and two hidden
 * buttons. The view's interval bounds are kept in namespace globals: ComputePeriod writes them,
 * and CurrentBounds hands them to each indicator window as a value. Creation loads the settings
 * and opens the databases; showing the window presets the hour and date, computes the bounds and
 * builds the windows. Changing the hour or the view recomputes the bounds and refreshes every
 * window, while the bypass button only refreshes. t_Alarm blinks the status panels and plays a
 * sound while the current hour is picked and some window has a status.
 */
#include "Main.h"

#include <QComboBox>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "Childwin.h"
#include "common/u_dm.h"
#include "dialogs/u_limits.h"
#include "interval/core/TestData.h"
#include "interval/core/u_config.h"
#include "monitor_shared/About.h"
#include "monitor_shared/core/window_logic.h"
#include "platform/core/process.h"
#include "platform/core/timer.h"
#include "platform/core/wall_clock.h"
#include "platform/date_edit.h"
#include "platform/handlers.h"
#include "platform/messages.h"
#include "platform/sound.h"
#include "u_lines_param.h"
#include "u_sel_int.h"
#include "u_settings.h"

using namespace dialogs;

using namespace common;

namespace interval {

bool StartupFailed = false;
QDateTime PeriodBegin;
QDateTime PeriodEnd;
int FirstInterval = 0;
int LastInterval = 0;
int IntervalCount = 0;
int StartShift = 0;
int EndShift = 0;
int ClockChangeKind = kOrdinaryDay;
int ViewMode = 0;
bool Destroying = false;
int CurrentId = 0;
QString CurrentCaption;
QString CurrentName;
double CurrentAllowPercent = 0.0;
QString SoundFolder;
monitor::TAboutBox* AboutBox = nullptr;
TMainForm* MainForm = nullptr;

namespace {

const QString kOneMinuteCaption = QStringLiteral("Квадрол по одноминутным интервалам");
const QString kThreeMinuteCaption = QStringLiteral("Квадрол по трехминутным интервалам");

}  // namespace

// The widgets and timers must exist before the creation handler runs, because FormCreate enables
// Timer1 and Timer2.
TMainForm::TMainForm() {
    CreateComponents();
    RunCreation(this, MainForm, &TMainForm::FormCreate);
}

TMainForm::~TMainForm() {
    // Set first so that a resize during teardown does not tile windows that are being released.
    Destroying = true;
    Release(this, MainForm);
}

void TMainForm::CreateComponents() {
    setWindowTitle(kThreeMinuteCaption);
    setObjectName(QStringLiteral("MainForm"));
    resize(1024, 700);
    AddFileCommands(AddFileMenu());
    AddWindowMenu();
    AddSettingsMenu();
    N7->setVisible(false);  // no temperatures in this program
    AddHelpItem();
    SetCommandDialogs(
        {[] { return f_limits; }, [] { return f_lines_param; }, [] { return AboutBox; }});

    AddWindowButtons();
    ToolBar1->addSeparator();
    AddCalendar();
    AddViewButtons(QStringLiteral("Час"), QStringLiteral("Сутки"));
    AddHourPicker();
    AddRefreshAndSlideShow();
    btn_ov = new QToolButton(ToolBar1);
    btn_ov->setObjectName(QStringLiteral("btn_ov"));
    btn_ov->setToolTip(QStringLiteral("Данные с учетом обходных выключателей"));
    btn_ov->setCheckable(true);
    // A widget added to a toolbar is hidden through the action addWidget returns, not through the
    // widget itself.
    ToolBar1->addWidget(btn_ov)->setVisible(false);
    platform::ConnectHandler(btn_ov, &QToolButton::clicked, this, &TMainForm::btn_ovClick);
    // It writes into the metering database, which belongs to the outside
    // metering system: never shown.
    ToolButton9 = new QToolButton(ToolBar1);
    ToolButton9->setObjectName(QStringLiteral("ToolButton9"));
    ToolBar1->addWidget(ToolButton9)->setVisible(false);
    platform::ConnectHandler(ToolButton9, &QToolButton::clicked, this,
                             &TMainForm::ToolButton9Click);

    // Timer1 refreshes, Timer2 turns the slide show, t_Alarm blinks and sounds.
    platform::ConnectHandler(Timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);
    platform::ConnectHandler(Timer2, &QTimer::timeout, this, &TMainForm::Timer2Timer);
    // The alarm starts at one second; FormShow slows it to 1.5 seconds.
    t_Alarm = new platform::Timer(this);
    t_Alarm->setObjectName(QStringLiteral("t_Alarm"));
    platform::ConnectHandler(t_Alarm, &QTimer::timeout, this, &TMainForm::t_AlarmTimer);
    t_Alarm->SetIntervalMs(1000);
    t_Alarm->SetEnabled(true);
}

void TMainForm::AddHourPicker() {
    cb_interval = new QComboBox(ToolBar1);
    cb_interval->setObjectName(QStringLiteral("cb_interval"));
    // Items 0 to 23, so the combo index equals the hour: index 9 reads "09:00-10:00".
    for (int h = 0; h < 24; ++h) {
        cb_interval->addItem(QStringLiteral("%1:00-%2:00")
                                 .arg(h, 2, 10, QLatin1Char('0'))
                                 .arg(h + 1, 2, 10, QLatin1Char('0')));
    }
    // No hour is picked until PresetHourAndDate; ComputePeriod reads the resulting -1 as hour 0.
    cb_interval->setCurrentIndex(-1);
    ToolBar1->addWidget(cb_interval);
    // Only the user's choice changes the view; the picker set from code does not.
    platform::ConnectHandler(cb_interval, &QComboBox::activated, this,
                             &TMainForm::cb_intervalChange);
}

void TMainForm::FormCreate() {
    LoadSettings();
    // On failure the rest of the setup is skipped, and the program block reads StartupFailed to
    // end without a message loop.
    StartupFailed = !ConnectDatabasesOrStartTool(DbPath);
    if (StartupFailed) {
        return;
    }
    setWindowState(windowState() | Qt::WindowMaximized);
    SetTimerIntervals();
    Timer1->SetEnabled(AutoRefresh);
    Timer2->SetEnabled(SlideShow);
    SoundFolder = platform::ProgramFolder() + QStringLiteral("Sounds/");
}

void TMainForm::FormShow() {
    t_Alarm->SetIntervalMs(1500);
    cbSlideShow->setChecked(SlideShow);
    // Without a valid interval type the type dialog runs modally before any bounds are computed.
    if (!IsIntervalType(TypeInterval) && f_sel_int != nullptr) {
        f_sel_int->exec();
    }
    // The hour and date come first because the bounds depend on them. The bounds come before
    // BuildWindows because each new window loads with CurrentBounds.
    PresetHourAndDate();
    ComputePeriod();
    BuildWindows();
}

void TMainForm::SetTimerIntervals() {
    // RefreshTime counts seconds in this program.
    SetTimerIntervalsOf(RefreshTime, 1000, SlideShowTime);
}

void TMainForm::PresetHourAndDate() {
    const QDateTime now = Now();
    cb_interval->setCurrentIndex(now.time().hour());
    DateEdit1->SetDate(now.date());
}

QDateTime TMainForm::Now() const {
    return platform::WallClockNow();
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
    const QDate day = DateEdit1->Date();
    // Begin and end are both the day's start; the interval query treats equal bounds as a single
    // day.
    PeriodBegin = platform::WallClock(day);
    PeriodEnd = PeriodBegin;
    const std::optional<Bounds> bounds = ComputeBounds(
        day, rbDay->isChecked(), std::max(cb_interval->currentIndex(), 0), TypeInterval);
    // When no bounds can be computed, the interval globals keep their previous values.
    if (!bounds) {
        platform::ShowMessage(QStringLiteral("Не выбран тип интервала"));
        return;
    }
    FirstInterval = bounds->firstInterval;
    LastInterval = bounds->lastInterval;
    IntervalCount = bounds->intervalCount;
    StartShift = bounds->startShift;
    EndShift = bounds->endShift;
    ClockChangeKind = bounds->clockChangeKind;
}

Bounds TMainForm::CurrentBounds() const {
    Bounds b;
    b.periodBegin = PeriodBegin;
    b.periodEnd = PeriodEnd;
    b.firstInterval = FirstInterval;
    b.lastInterval = LastInterval;
    b.intervalCount = IntervalCount;
    b.startShift = StartShift;
    b.endShift = EndShift;
    b.clockChangeKind = ClockChangeKind;
    b.typeInterval = TypeInterval;
    b.hourView = rbDay->isChecked();
    b.hour = cb_interval->currentIndex();
    // At 14:25 with the picker on 14 this is true. The index is still compared in the day view,
    // where the picker is disabled.
    b.currentHourPicked = Now().time().hour() == cb_interval->currentIndex();
    return b;
}

program::PlanInputSettings TMainForm::PlanSettings() {
    // These are addresses of the setting variables, so the shared dialogs read and write them in
    // place.
    return {&LimitsDirectory, &OneFileLimit,          &LimitColumnNumber,
            &LimitRowNumber,  &Limit_RD_ColumnNumber, &Limit_RD_RowNumber};
}

void TMainForm::cb_intervalChange() {
    ComputePeriod();
    RefreshAll();
}

void TMainForm::SetView(int viewMode) {
    // ViewMode starts at 0, so clicking "Час" before any other view is chosen does nothing.
    if (ViewMode == viewMode) {
        return;
    }
    // The forecast range and the hour picker only apply to the hour view.
    const bool hourView = viewMode == 0;
    for (TMDIChild* child : Children()) {
        child->SetForecastVisible(hourView);
    }
    cb_interval->setEnabled(hourView);
    ViewMode = viewMode;
    ComputePeriod();
    RefreshAll();
}

void TMainForm::rbDayClick() {
    SetView(0);
}

void TMainForm::rbMonthClick() {
    SetView(1);
}

void TMainForm::cbSlideShowClick() {
    SlideShow = cbSlideShow->isChecked();
    Timer2->SetEnabled(SlideShow);
}

void TMainForm::N4Click() {
    const int result = f_settings->exec();
    Timer1->SetEnabled(AutoRefresh);
    SetTimerIntervals();
    if (result == QDialog::Accepted) {
        ComputePeriod();
        BuildWindows();
    }
}

void TMainForm::ToolButton9Click() {
    GenerateTestData();
}

unsigned TMainForm::TestDataSeed() const {
    return static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch());
}

void TMainForm::GenerateTestData() {
    // The clock's milliseconds are truncated to unsigned; TestDataSeed is virtual so that a fixed
    // seed can be supplied.
    std::mt19937 random(TestDataSeed());
    const QDate day = DateEdit1->Date();
    const TestDataResult result =
        WriteTestData(DM->OS_vemta.ConnectionName(), day, TestDataMinutes(day, Now()), random);
    if (!result.committed) {
        platform::ShowMessage(QStringLiteral("commit"));
    }
}

void TMainForm::btn_ovClick() {
    WithBypass = btn_ov->isChecked();
    RefreshAll();
}

void TMainForm::Timer1Timer() {
    // The calendar set to today refreshes every window, once.
    RunAutomatically([this] { PresetHourAndDate(); });
    // The auto-refresh stops the blinking; it restarts only through ChildRefreshed or a later
    // alarm tick.
    t_Alarm->SetEnabled(false);
}

void TMainForm::Timer2Timer() {
    SlideShowStep(SlideShow);
}

void TMainForm::t_AlarmTimer() {
    // Each tick first stops the timer and restarts it only when some window has a status, so the
    // blinking ends by itself once no status is left.
    t_Alarm->SetEnabled(false);
    // Status and sound only matter while the picked hour is the running hour.
    if (Now().time().hour() != cb_interval->currentIndex()) {
        return;
    }
    bool due = false;
    for (TMDIChild* child : Children()) {
        // The call comes before the ||, so every window's ShowStatus runs and blinks even after
        // one has already reported a status.
        due = child->ShowStatus() || due;
    }
    if (!due) {
        return;
    }
    // The file name is set even when sound is turned off.
    SoundFileName = QStringLiteral("Perebor.wav");
    if (UseSound) {
        platform::PlaySoundFile(SoundFolder + SoundFileName);
    }
    t_Alarm->SetEnabled(true);
}

void TMainForm::ChildRefreshed(monitor::IndicatorWindow* window) {
    if (auto* child = qobject_cast<TMDIChild*>(window)) {
        t_Alarm->SetEnabled(child->Status != kNoStatus);
    }
}

QList<TMDIChild*> TMainForm::Children() const {
    return WindowsOf<TMDIChild>();
}

TMDIChild* TMainForm::NewIndicatorWindow(const monitor::IndicatorInfo& indicator) {
    return new TMDIChild(indicator);
}

TMDIChild* TMainForm::CreateIndicatorWindow(const monitor::IndicatorInfo& indicator) {
    // NewIndicatorWindow is virtual, so another window type can be made here.
    TMDIChild* child = NewIndicatorWindow(indicator);
    // The bounds are copied now and captured by value, so the window's first load uses the view as
    // it stands at creation.
    const Bounds bounds = CurrentBounds();
    AddIndicatorWindow(child, indicator.name, [child, bounds] { child->FormCreate(bounds); });
    return child;
}

void TMainForm::BeforeBuild() {
    // TypeInterval 1 selects the one-minute caption; any other value gets the three-minute one.
    setWindowTitle(TypeInterval == 1 ? kOneMinuteCaption : kThreeMinuteCaption);
}

void TMainForm::MakeIndicatorWindow(const monitor::IndicatorInfo& indicator) {
    CurrentId = indicator.id;
    // These globals describe the indicator being built, and CurrentCaption and CurrentName both
    // get its name.
    CurrentCaption = CurrentName = indicator.name;
    CurrentAllowPercent = indicator.allowPercent;
    CreateIndicatorWindow(indicator);
}

void TMainForm::RefreshChild(monitor::IndicatorWindow* window) {
    if (auto* child = qobject_cast<TMDIChild*>(window)) {
        child->RefreshData(CurrentBounds());
    }
}

void TMainForm::ApplyTitles() {
    for (TMDIChild* child : Children()) {
        child->SetTitleVisible(DrawTitle);
        child->SetLegendTitles();
    }
}

void TMainForm::SetStairsAll() {
    for (TMDIChild* child : Children()) {
        child->SetStairs();
    }
}

void TMainForm::SetMarksAll() {
    for (TMDIChild* child : Children()) {
        child->SetMarks();
    }
}

}  // namespace interval

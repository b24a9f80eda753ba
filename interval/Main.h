#pragma once

#include <QDateTime>
#include <QList>
#include <functional>

#include "interval/core/IntervalData.h"
#include "interval/core/IntervalPeriod.h"
#include "monitor_shared/MdiFrame.h"

class QComboBox;
class QToolButton;

namespace monitor {
class TAboutBox;
}

namespace interval {

class TMDIChild;

// State of the main window; the main window is its only writer and hands the
// view to the windows as a value (CurrentBounds).
extern bool StartupFailed;
extern QDateTime PeriodBegin;  // the shown day, 00:00
extern QDateTime PeriodEnd;    // the same day
extern int FirstInterval;
extern int LastInterval;
extern int IntervalCount;
extern int StartShift;
extern int EndShift;
extern int ClockChangeKind;  // 0 ordinary day, 1 autumn, 2 spring clock change
extern int ViewMode;         // view last applied: 0 hour, 1 day
extern bool Destroying;
extern int CurrentId;
extern QString CurrentCaption;
extern QString CurrentName;
extern double CurrentAllowPercent;
extern QString SoundFolder;  // the program folder's "Sounds" folder
// The about box, created once with the dialogs.
extern monitor::TAboutBox* AboutBox;

class TMainForm : public monitor::MdiFrame {
    Q_OBJECT
  public:
    // Builds the window and runs its creation handler (settings, databases).
    TMainForm();
    ~TMainForm() override;

    void FormCreate();
    void FormShow() override;
    void FormResize() override;
    void FormClose() override;
    void cb_intervalChange();
    void rbDayClick() override;
    void rbMonthClick() override;
    void cbSlideShowClick() override;
    void btn_ovClick();
    // "Общие настройки": the timers follow the settings whatever the
    // result; OK rebuilds every window.
    void N4Click() override;
    // The hidden test-data button.
    void ToolButton9Click();
    // Random one- and three-minute values of the test feeder for the
    // calendar's day and the week before; "commit" when they cannot be
    // committed.
    void GenerateTestData();
    void Timer1Timer();
    void Timer2Timer();
    void t_AlarmTimer();

    // Timer intervals from RefreshTime and SlideShowTime, both in seconds.
    void SetTimerIntervals();
    // Interval bounds of the calendar's day, the view and the picked hour.
    void ComputePeriod() override;
    // The view as the windows get it.
    Bounds CurrentBounds() const;
    // The hour picker to the current hour and the calendar to today, which
    // computes the bounds and refreshes every window.
    void PresetHourAndDate();
    // The window of `indicator`, loaded at once, captioned with its name.
    TMDIChild* CreateIndicatorWindow(const monitor::IndicatorInfo& indicator);
    // Makes the window of an indicator.
    virtual TMDIChild* NewIndicatorWindow(const monitor::IndicatorInfo& indicator);
    void ApplyTitles() override;
    void SetStairsAll() override;
    void SetMarksAll() override;

    // The clock the hour picker, the alarm, the forecast and the test data
    // follow.
    virtual QDateTime Now() const;
    // Seed of the test data's random values: the clock.
    virtual unsigned TestDataSeed() const;

    // The indicator windows in the order of the child list.
    QList<TMDIChild*> Children() const;

    // What the shared dialogs ask of the program.
    program::PlanInputSettings PlanSettings() override;

    // rbDay is "Час", the hour view; rbMonth "Сутки", the day view.
    QComboBox* cb_interval = nullptr;  // the hour of the hour view
    QToolButton* btn_ov = nullptr;
    QToolButton* ToolButton9 = nullptr;  // the test data (hidden)
    platform::Timer* t_Alarm = nullptr;

  protected:
    // The refresh of all windows: RefreshData of each for the view.
    void RefreshChild(monitor::IndicatorWindow* child) override;
    // After a window's refresh (or its first loading): the alarm runs while
    // that window has a status, so the window refreshed last decides. A
    // refresh that failed, apart from single values left out, leaves the
    // alarm as it was.
    void ChildRefreshed(monitor::IndicatorWindow* child) override;
    // The rebuild: the caption by the interval type; the indicator made
    // current, then its window.
    void BeforeBuild() override;
    void MakeIndicatorWindow(const monitor::IndicatorInfo& indicator) override;
    QString MeteringTable() const override { return IntervalDataQuery::kTable; }

  private:
    void CreateComponents();
    void AddHourPicker();
    void SetView(int viewMode);
};

extern TMainForm* MainForm;

}  // namespace interval

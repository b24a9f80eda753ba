#pragma once

#include <QDateTime>
#include <QList>

#include "IntervalPeriod.h"
#include "monitor_shared/MdiFrame.h"

class QComboBox;
class QToolButton;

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
    // "Ввод плановых величин": the plan input; OK refreshes every window.
    void N5Click();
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
    void BuildWindows() override;
    TMDIChild* CreateIndicatorWindow(const QString& caption);
    // Makes the window of an indicator.
    virtual TMDIChild* NewIndicatorWindow(const monitor::IndicatorInfo& indicator);
    void RefreshAll() override;
    void ApplyTitles();
    void SetStairsAll();
    void SetMarksAll();

    // The clock the hour picker, the alarm and the forecast follow.
    virtual QDateTime Now() const;

    // The indicator windows in the order of the child list.
    QList<TMDIChild*> Children() const;

    // What the shared dialogs ask of the program.
    program::PlanInputSettings PlanSettings() override;

    // rbDay is "Час", the hour view; rbMonth "Сутки", the day view.
    QComboBox* cb_interval = nullptr;  // the hour of the hour view
    QToolButton* btn_ov = nullptr;
    platform::Timer* t_Alarm = nullptr;
    QAction* N5 = nullptr;  // "Ввод плановых величин"

  private:
    void CreateComponents();
    void AddHourPicker();
    // After a window's refresh: the alarm runs while that window has a status.
    void SwitchAlarm(const TMDIChild* child);
    void SetView(int viewMode);
};

extern TMainForm* MainForm;

}  // namespace interval

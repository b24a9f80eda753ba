#pragma once

#include <QDateTime>
#include <QList>

#include "HourlyPeriod.h"
#include "monitor_shared/MdiFrame.h"

class QAction;

namespace hourly {

class TMDIChild;

// State of the main window; the main window is its only writer and hands it
// to the windows as values.
extern bool StartupFailed;
extern QDateTime PeriodBegin;  // first day of the shown period, 00:00
extern QDateTime PeriodEnd;    // the day after the selected day, 00:00 (exclusive)
extern int HourCount;          // 24 per day of the period
extern int ViewMode;           // mode last applied: 0 day, 1 month
extern bool Destroying;
extern int CurrentId;
extern QString CurrentCaption;
extern QString CurrentName;
extern double CurrentAllowPercent;
// The temperature window while one exists.
extern TMDIChild* MDIChild_Temperature;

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
    void rbDayClick() override;
    void rbMonthClick() override;
    void Timer1Timer();
    void Timer2Timer();
    void cbSlideShowClick() override;
    void N4Click();
    void N5Click();

    // Timer intervals from RefreshTime (minutes) and SlideShowTime (seconds).
    void SetTimerIntervals();
    void ComputePeriod() override;
    // The period as the windows get it.
    Period CurrentPeriod() const;
    void BuildWindows() override;
    void CloseAllWindows() override;
    TMDIChild* CreateIndicatorWindow(const QString& caption);
    // Makes the window of an indicator.
    virtual TMDIChild* NewIndicatorWindow(const monitor::IndicatorInfo& indicator);
    void UpdateTemperatureWindow();
    void RefreshAll() override;
    void ApplyTitles();
    void SetStairsAll();
    void SetMarksAll();

    // The child windows in the order of the child list.
    QList<TMDIChild*> Children() const;
    TMDIChild* ActiveChild() const;

    // What the shared dialogs ask of the program.
    program::PlanInputSettings PlanSettings() override;

    QAction* N4 = nullptr;  // "Общие настройки"
    QAction* N5 = nullptr;  // "Ввод плановых величин"

  private:
    void CreateComponents();
};

extern TMainForm* MainForm;

}  // namespace hourly

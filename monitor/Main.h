#pragma once

#include <QDateTime>
#include <QList>

#include "HourlyPeriod.h"
#include "common/program_state.h"
#include "monitor_shared/MdiFrame.h"

class QToolButton;
class QAction;

namespace platform {
class DateEdit;
}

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

class TMainForm : public monitor::MdiFrame, public program::ProgramState {
    Q_OBJECT
  public:
    // Builds the window and runs its creation handler (settings, databases).
    TMainForm();
    ~TMainForm() override;

    void FormCreate();
    void FormShow();
    void FormResize();
    void FormClose();
    void DateEdit1CalendarChange();
    void rbDayClick();
    void rbMonthClick();
    void Timer1Timer();
    void Timer2Timer();
    void btn_refreshClick();
    void cbSlideShowClick();
    void FileNew1Execute();
    void N4Click();
    void N5Click();

    // Timer intervals from RefreshTime (minutes) and SlideShowTime (seconds).
    void SetTimerIntervals();
    void ComputePeriod();
    // The period as the windows get it.
    Period CurrentPeriod() const;
    void BuildWindows();
    void CloseAllWindows() override;
    TMDIChild* CreateIndicatorWindow(const QString& caption);
    // Makes the window of an indicator.
    virtual TMDIChild* NewIndicatorWindow(const monitor::IndicatorInfo& indicator);
    void UpdateTemperatureWindow();
    void RefreshAll();
    void ApplyTitles();
    void SetStairsAll();
    void SetMarksAll();

    // The child windows in the order of the child list.
    QList<TMDIChild*> Children() const;
    TMDIChild* ActiveChild() const;

    // What the shared dialogs ask of the program.
    QDate SelectedDate() const override;
    program::PlanInputSettings PlanSettings() override;

    platform::DateEdit* DateEdit1 = nullptr;
    QToolButton* rbDay = nullptr;
    QToolButton* rbMonth = nullptr;
    QToolButton* btn_refresh = nullptr;
    QToolButton* cbSlideShow = nullptr;
    QAction* FileNew1 = nullptr;
    QAction* RefreshItem = nullptr;
    QAction* N4 = nullptr;  // "Общие настройки"
    QAction* N5 = nullptr;  // "Ввод плановых величин"

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void CreateComponents();

    bool shown_ = false;
};

extern TMainForm* MainForm;

}  // namespace hourly

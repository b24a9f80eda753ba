#pragma once

#include <QDateTime>
#include <QList>

#include "common/core/u_excel.h"
#include "hourly/core/FeederData.h"
#include "hourly/core/HourlyPeriod.h"
#include "monitor_shared/MdiFrame.h"

class QAction;
class QMenu;
class QToolButton;

namespace monitor {
class TAboutBox;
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
    void rbDayClick() override;
    void rbMonthClick() override;
    void Timer1Timer();
    void Timer2Timer();
    void cbSlideShowClick() override;
    void N4Click() override;
    // The further commands of the menu and the tool bar.
    void N7Click() override;
    void ToolButton7Click();
    void btn_ovClick();
    // The report of the day of the active indicator window.
    void BuildExcelReport();

    // Timer intervals from RefreshTime (minutes) and SlideShowTime (seconds).
    void SetTimerIntervals();
    void ComputePeriod() override;
    // The period as the windows get it.
    Period CurrentPeriod() const;
    void CloseAllWindows() override;
    // The window of `indicator`, loaded at once, captioned with its name.
    TMDIChild* CreateIndicatorWindow(const monitor::IndicatorInfo& indicator);
    // Makes the window of an indicator.
    virtual TMDIChild* NewIndicatorWindow(const monitor::IndicatorInfo& indicator);
    // Makes the temperature window.
    virtual TMDIChild* NewTemperatureWindow();
    void UpdateTemperatureWindow();
    void ApplyTitles() override;
    void SetStairsAll() override;
    void SetMarksAll() override;

    // The child windows in the order of the child list.
    QList<TMDIChild*> Children() const;
    TMDIChild* ActiveChild() const;

    // What the shared dialogs ask of the program.
    program::PlanInputSettings PlanSettings() override;

    QToolButton* ToolButton7 = nullptr;  // the report of the day
    QToolButton* btn_ov = nullptr;       // bypass switches (hidden)
    // The spreadsheet server object of the report.
    common::TExcelApplication EA;

  protected:
    // The refresh of all windows: the temperature window with
    // RefreshTemperature, every other window with RefreshData.
    void RefreshChild(monitor::IndicatorWindow* child) override;
    // The rebuild: the indicator made current, then its window; after the
    // indicator windows the temperature window.
    void MakeIndicatorWindow(const monitor::IndicatorInfo& indicator) override;
    QString MeteringTable() const override { return FeederDataQuery::kTable; }
    void AfterIndicatorWindows() override;

  private:
    void CreateComponents();
    // The tool-bar commands beyond the frame's own.
    void CreateCommands();
    TMDIChild* AddChildWindow(TMDIChild* child, const QString& caption);
};

extern TMainForm* MainForm;

}  // namespace hourly

#pragma once

#include <QDateTime>
#include <QList>
#include <QMainWindow>

class QMdiArea;
class QMdiSubWindow;
class QTimer;
class QToolButton;
class QAction;
class TMDIChild;

namespace platform {
class DateEdit;
}

// State of the main window that the other windows read.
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

class TMainForm : public QMainWindow {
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

    void ComputePeriod();
    void BuildWindows();
    void CloseAllWindows();
    void RequeryIndicators();
    TMDIChild* CreateIndicatorWindow(const QString& caption);
    // Makes the window of the current indicator (CurrentId, CurrentName, ...).
    virtual TMDIChild* NewIndicatorWindow();
    void UpdateTemperatureWindow();
    void RefreshAll();
    void TileChildren();
    void TileVertical();    // side by side
    void TileHorizontal();  // one above the other
    void ApplyTitles();
    void SetStairsAll();
    void SetMarksAll();
    void SlideShowStep(bool flag);

    // Child windows in the order of the child list.
    QList<TMDIChild*> Children() const;
    TMDIChild* ActiveChild() const;
    QMdiSubWindow* SubWindowOf(TMDIChild* child) const;

    QMdiArea* mdiArea = nullptr;
    platform::DateEdit* DateEdit1 = nullptr;
    QToolButton* rbDay = nullptr;
    QToolButton* rbMonth = nullptr;
    QToolButton* btn_refresh = nullptr;
    QToolButton* cbSlideShow = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QAction* FileNew1 = nullptr;
    QAction* RefreshItem = nullptr;
    QAction* WindowCascade1 = nullptr;
    QAction* WindowTileHorizontal1 = nullptr;
    QAction* WindowTileVertical1 = nullptr;
    QAction* WindowMinimizeAll1 = nullptr;
    QAction* WindowArrangeAll1 = nullptr;
    QAction* N4 = nullptr;  // "Общие настройки"

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void CreateComponents();
    void TileWindows(bool sideBySide);
    void AddChild(TMDIChild* child);

    bool shown_ = false;
    bool showingRefreshError_ = false;
};

extern TMainForm* MainForm;

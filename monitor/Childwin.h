#pragma once

#include <QWidget>

class QTableWidget;
class QLabel;

// Window of one controlled indicator inside the main window.
class TMDIChild : public QWidget {
    Q_OBJECT
  public:
    // Takes the indicator made current by the main window (CurrentId,
    // CurrentName, CurrentAllowPercent). Loading its data is FormCreate's.
    explicit TMDIChild(QWidget* parent = nullptr);
    ~TMDIChild() override;

    // Creation handler: loads the data for the current period and applies the
    // stairs and marks settings. Errors pass to the caller.
    virtual void FormCreate();

    // One whole refresh for the current period.
    virtual void RefreshData();
    virtual void ScrollToLastData();
    virtual void SetStairs(bool on);
    virtual void SetMarks(bool on);
    virtual void SetLegendTitles();
    virtual void SetTitleVisible(bool visible);
    virtual bool IsTemperatureWindow() const { return false; }

    int Tag = 0;
    int IndicatorId = 0;
    QString IndicatorName;
    double AllowPercent = 0.0;
    int FeederCount = 0;

  protected:
    void OpenComposition();
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    QWidget* Panel1 = nullptr;
    QTableWidget* Grid = nullptr;
    QLabel* ChartTitle = nullptr;
};

#pragma once

#include <QColor>
#include <memory>
#include <vector>

#include "interval/core/IntervalForecast.h"
#include "interval/core/IntervalPeriod.h"
#include "interval/core/IntervalRows.h"
#include "interval/core/u_config.h"
#include "monitor_shared/IndicatorWindow.h"
#include "platform/core/colors.h"

class QLabel;
class QLineEdit;

namespace interval {

class IntervalDataQuery;

// Window of one controlled indicator: its intervals of the main window's view
// as a table and a chart, with the running average power, the forecast range
// of the running hour and the over/under status below. The chart's seventh
// series is the running average power.
class TMDIChild : public monitor::IndicatorWindow {
    Q_OBJECT
  public:
    static constexpr int kAverage = 6;

    explicit TMDIChild(const monitor::IndicatorInfo& indicator, QWidget* parent = nullptr);
    ~TMDIChild() override;

    // Creation handler: loads and shows the data of the view and applies the
    // stairs and marks settings. Errors pass to the caller.
    virtual void FormCreate(const Bounds& bounds);

    // One whole refresh for the view.
    virtual void RefreshData(const Bounds& bounds);
    // Shows "Перебор" or "Недобор" while the window has a status (hides the
    // panel otherwise) and swaps the panel's colours, so that it blinks;
    // true while there is a status.
    bool ShowStatus();
    void SetStairs();
    void SetMarks();
    void SetLegendTitles();
    // The forecast range and its caption, shown in the hour view only.
    void SetForecastVisible(bool visible);

    // Steps of RefreshData.
    void LoadMeteringData(const Bounds& bounds);
    void LoadPlan(const Bounds& bounds);
    void CalcDeviations();
    void CalcAverageAndForecast(const Bounds& bounds);
    void SetupGrid();
    void SetSeriesColors();
    void FillTableAndChart();

    std::vector<TVal> Rows;
    double SumPower = 0.0;
    common::Variant AvgPower;
    int MissingCount = 0;
    int Status = kNoStatus;
    common::Variant ForecastMax;
    common::Variant ForecastMin;

    QWidget* Panel4 = nullptr;
    QLabel* p_Status = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* e_avg_power = nullptr;
    QLineEdit* e_prognoz_min = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* e_prognoz_max = nullptr;

  protected:
    // The settings of this program that the shared steps use.
    QColor PereborColor() const override { return platform::ColorFromWin(ColorPerebor); }
    QColor HalfPereborColor() const override { return platform::ColorFromWin(ColorHalfPerebor); }
    bool TitleSetting() const override { return DrawTitle; }
    void ClearRows() override { Rows.clear(); }
    // In the hour view of hours 1 to 23 the first two columns, the end of
    // the hour before, are black on aqua in every data row.
    monitor::CellColors CellColorsOf(int col, int row, const QString& text,
                                     const monitor::CellColors& normal) const override;
    PlanColors PlanSeriesColors() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CreatePanel4();
    // The status, the average and the forecast range from the left in the
    // designed order; every figure stays in view in a narrow window.
    void PlacePanel4();
    void SetStatusColors(const QColor& background, const QColor& text);

    QColor statusColor_;
    int firstInterval_ = 1;  // of the last refresh's view
    // Prepared at the first refresh, kept for the next ones.
    std::unique_ptr<IntervalDataQuery> meteringQuery_;
};

}  // namespace interval

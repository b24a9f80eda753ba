#pragma once

#include <memory>
#include <vector>

#include "hourly/core/HourlyPeriod.h"
#include "hourly/core/HourlyRows.h"
#include "monitor_shared/IndicatorWindow.h"

namespace hourly {

class FeederDataQuery;

// Window of one controlled indicator: its hours for the main window's period
// as a table and a chart of consumption, plan, corridor and contract volume.
class TMDIChild : public monitor::IndicatorWindow {
    Q_OBJECT
  public:
    explicit TMDIChild(const monitor::IndicatorInfo& indicator, QWidget* parent = nullptr);
    ~TMDIChild() override;

    // Creation handler: loads and draws the data for the period and applies
    // the stairs and marks settings. Errors pass to the caller.
    virtual void FormCreate(const Period& period);

    // One whole refresh for the period.
    virtual void RefreshData(const Period& period);
    virtual void SetStairs(bool on);
    virtual void SetMarks(bool on);
    virtual void SetLegendTitles();

    // Steps of RefreshData.
    void LoadMeteringData(const Period& period);
    void LoadPlan(const Period& period);
    void CalcDeviations();
    void SetupGrid(const Period& period);
    void SetSeriesColors();
    void FillTableAndChart(const Period& period);

    std::vector<TVal> Rows;

  protected:
    QColor PereborColor() const override;
    QColor HalfPereborColor() const override;
    bool TitleSetting() const override;
    void ClearRows() override { Rows.clear(); }
    // The plan, corridor and contract volume colours of the settings.
    PlanColors PlanSeriesColors() const;

  private:
    // The metering statements, prepared once for the window's refreshes.
    std::unique_ptr<FeederDataQuery> meteringQuery_;
};

}  // namespace hourly

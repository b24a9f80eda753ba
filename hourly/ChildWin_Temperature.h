#pragma once

#include <vector>

#include "Childwin.h"
#include "hourly/core/TemperatureRows.h"

namespace hourly {

// The window of the hourly air temperature of the period, beside the
// indicator windows while the temperature display is on: a two-row table and
// the temperature line. It is an indicator window without an indicator; the
// main window tells it from the others by its class.
class TMDIChild_Temperature : public TMDIChild {
    Q_OBJECT
  public:
    explicit TMDIChild_Temperature(QWidget* parent = nullptr);
    ~TMDIChild_Temperature() override;

    // Creation handler: loads and draws the period's temperatures.
    void FormCreate(const Period& period) override;
    // The refresh of all windows refreshes it with RefreshTemperature.
    void RefreshData(const Period& period) override;
    // Its table is scrolled with ScrollToLastValue.
    void ScrollToLastData() override;
    bool IsTemperatureWindow() const override { return true; }
    QString ReportName() const override { return QStringLiteral("Температура"); }

    // One whole refresh for the period.
    virtual void RefreshTemperature(const Period& period);
    // Scrolls the table so that the first hour without a temperature is the
    // rightmost column fully shown; while that hour fits the table shows its
    // first hours, or stays where the user scrolled it.
    void ScrollToLastValue();

    std::vector<TTemperature> Temps;

  protected:
    void ClearRows() override;

  private:
    void FillTableAndChart(const Period& period);
};

}  // namespace hourly

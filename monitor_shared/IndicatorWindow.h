#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QWidget>

#include "common/core/Kor_func.h"
#include "monitor_shared/core/window_logic.h"
#include "platform/core/dataset.h"
#include "platform/core/errors.h"
#include "platform/string_grid.h"

class QMenu;
class QAction;
class QVBoxLayout;

namespace platform {
class Chart;
class ChartSeries;
}  // namespace platform

namespace monitor {

// Single values a refresh could not read (not numbers, sums too large): the
// refresh has left them out and drawn everything else.
class ValueProblems : public platform::DatabaseError {
  public:
    using DatabaseError::DatabaseError;
};

// The window of one controlled indicator, as both monitors have it: a table
// with one column per row of the period above a line chart. The chart's first
// six series are the same in both: consumption (coloured point by point, out
// of the legend), plan, lower and upper corridor bound, contract volume, and
// the consumption's legend entry carrying the labels.
class IndicatorWindow : public QWidget {
    Q_OBJECT
  public:
    enum SeriesIndex { kFact = 0, kPlan = 1, kLower = 2, kUpper = 3, kContract = 4, kLabels = 5 };

    IndicatorWindow(const IndicatorInfo& indicator, QWidget* parent = nullptr);
    ~IndicatorWindow() override;

    // Scrolls the table so that the column of the last row with data
    // (LastIndex) is the rightmost one fully shown.
    virtual void ScrollToLastData();
    // Prints the chart with the calendar date as a second title line; the
    // title is put back however printing ends.
    virtual void PrintChart();
    virtual void SetTitleVisible(bool visible);
    // After a failed refresh the numbers shown are old: their text is greyed
    // and the chart title says since when they are not updated, until the
    // next refresh succeeds.
    void SetStale(bool stale);
    bool Stale() const { return stale_; }
    virtual bool IsTemperatureWindow() const { return false; }
    // The name a report of the window names it by: its indicator's.
    virtual QString ReportName() const { return IndicatorName; }

    int Tag = 0;
    int IndicatorId = 0;
    QString IndicatorName;
    double AllowPercent = 0.0;

    // Working values of the last refresh.
    int Divisor = 1;
    double AllowFraction = 0.0;
    int FeederCount = 0;
    int LastIndex = -1;  // -1: no row with data
    double MaxValue = -1e10;
    double MinValue = 1e10;

    platform::StringGrid* Grid = nullptr;
    platform::Chart* Chart = nullptr;
    QWidget* Panel1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* N2 = nullptr;

  protected:
    // The program's settings the shared steps need.
    virtual QColor PereborColor() const = 0;
    virtual QColor HalfPereborColor() const = 0;
    virtual bool TitleSetting() const = 0;

    // The layout: Panel1 (the table) above the chart; an edition may add
    // panels below.
    QVBoxLayout* WindowLayout() const { return layout_; }

    // The caption and the chart title: the indicator's name, with the bypass
    // note when `withBypass` is on.
    void SetCaption(bool withBypass);
    // The chart title visible with the indicator's name as its one line, as a
    // new window shows it.
    void ShowNameAsTitle();
    // Columns for `rowCount` rows of data and the table rows (4, or 5 with the
    // contract row), sized to the screen font; every cell emptied.
    void SetupGridFrame(int rowCount, bool showRD);
    // Titles of the table rows and of the value axis in the display unit.
    void SetRowTitles(const QString& unit);
    // "-2%" and "+2%" for the corridor series.
    void SetCorridorTitles();
    // Every series emptied; the consumption series out of the legend.
    void ClearSeries();
    // Colours of the plan, corridor and contract volume series and points.
    struct PlanColors {
        QColor ppp;
        QColor cor;
        QColor rd;
    };
    void SetPlanSeriesColors(const PlanColors& colors);
    // The plan of table column `col` (text `pppText`) and its points on the
    // plan and corridor series; the corridor only when `showCorridor` is on.
    // A row without a plan gets null points labelled `xLabel`.
    void AddPlanPoints(int col, const common::Variant& ppp, const common::Variant& lower,
                       const common::Variant& upper, const QString& pppText, const QString& xLabel,
                       bool showCorridor, const PlanColors& colors);
    // The contract volume of table column `col` and its point; a null point
    // without a value or while `showRD` is off.
    void AddContractPoint(int col, const common::Variant& rd, const QString& rdText,
                          const QString& xLabel, bool showRD, const PlanColors& colors);
    // The manual value-axis range from MaxValue and MinValue.
    void SetValueAxis();
    // Full or short legend titles; the corridor in the legend or not.
    void SetLegendTitlesOf(bool fullNames, bool corridorInLegend);
    // Stairs on the consumption, plan and corridor series.
    void SetStairsOf(bool on);
    void SetFactMarks(bool on);
    // The colours of a cell: deviation cells (row 3) beyond the allowed
    // percentage or half of it are highlighted.
    virtual CellColors CellColorsOf(int col, int row, const QString& text,
                                    const CellColors& normal) const;
    void GridDrawCell(platform::StringGrid::CellContext& cell);

    // Problems with single values found during a refresh, reported once the
    // refresh has drawn what it could (ThrowProblems): those that the last
    // report did not hold yet, after the window's name.
    void ClearProblems() { problems_.clear(); }
    QStringList& Problems() { return problems_; }
    void ThrowProblems();

    // Reads the indicator's feeders into q_sostav.
    void OpenComposition();
    // The indicator's feeders. A query of the window's own: a refresh on a
    // timer may run while the indicator editor works on the shared one.
    platform::DataSet q_sostav;

    // The calendar date of the last refresh, for the printed title.
    QDate CalendarDate;

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Frees the rows when the user closes the window.
    virtual void ClearRows() {}

  private:
    QVBoxLayout* layout_ = nullptr;
    QStringList problems_;
    QStringList reported_;  // the problems of the last refresh that got so far
    bool stale_ = false;
    QDateTime lastRefresh_;  // of the last successful refresh
};

}  // namespace monitor

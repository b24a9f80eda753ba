#pragma once

#include <QColor>
#include <QWidget>
#include <vector>

#include "HourlyRows.h"
#include "platform/database.h"
#include "platform/string_grid.h"

class QMenu;
class QAction;

namespace platform {
class Chart;
}

// Colours of one table cell.
struct CellColors {
    QColor background;
    QColor text;
};

// Colours of a table cell: a deviation cell (row 3) beyond the allowed
// percentage is white on `perebor`, beyond half of it white on `halfPerebor`;
// every other cell keeps `normal`.
CellColors DeviationCellColors(int col, int row, const QString& text, double allowFraction,
                               const CellColors& normal, const QColor& perebor,
                               const QColor& halfPerebor);

// Window of one controlled indicator: its hours for the main window's period
// as a table and a chart of consumption, plan, corridor and contract volume.
class TMDIChild : public QWidget {
    Q_OBJECT
  public:
    // Takes the indicator made current by the main window (CurrentId,
    // CurrentName, CurrentAllowPercent). Loading its data is FormCreate's.
    explicit TMDIChild(QWidget* parent = nullptr);
    ~TMDIChild() override;

    // Creation handler: loads and draws the data for the current period and
    // applies the stairs and marks settings. Errors pass to the caller.
    virtual void FormCreate();

    // One whole refresh for the current period.
    virtual void RefreshData();
    virtual void ScrollToLastData();
    virtual void SetStairs(bool on);
    virtual void SetMarks(bool on);
    virtual void SetLegendTitles();
    virtual void SetTitleVisible(bool visible);
    virtual void PrintChart();
    virtual bool IsTemperatureWindow() const { return false; }

    // Steps of RefreshData.
    void OpenComposition();
    void LoadMeteringData();
    void LoadPlan();
    void CalcDeviations();
    void SetupGrid();
    void SetSeriesColors();
    void FillTableAndChart();
    void SetCorridorTitles();
    void SetValueAxis();
    void GridDrawCell(platform::StringGrid::CellContext& cell);

    int Tag = 0;
    int IndicatorId = 0;
    QString IndicatorName;
    double AllowPercent = 0.0;
    std::vector<TVal> Rows;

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
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // The indicator's feeders. A query of the window's own: a refresh on a
    // timer may run while the indicator editor works on the shared one.
    platform::DataSet q_sostav;

    // Problems with single values found during a refresh: reported when the
    // refresh has drawn what it could.
    QStringList problems_;
};

// Unit text of the display unit: "МВт" or "КВт".
QString UnitText(int dimention);

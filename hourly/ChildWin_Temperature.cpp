/*
 * Turns the indicator window into the temperature window: the constructor keeps only the fact
 * line, titled and coloured for temperature, and both creation and refresh run RefreshTemperature.
 * That loads the period's hours into Temps, builds a two-row table (hours in row 0, temperatures
 * in row 1, titles in column 0), fills the table and the line hour by hour, fits the value axis to
 * the extremes and scrolls to the first hour without a value. Problems are cleared at the start
 * and thrown at the end.
 */
#include "ChildWin_Temperature.h"

#include <QFontMetrics>

#include "common/u_dm.h"
#include "hourly/core/HourlyDisplay.h"
#include "hourly/core/u_config.h"
#include "platform/chart.h"
#include "platform/core/colors.h"

using namespace common;

namespace hourly {

namespace {

const QString kTemperatureTitle = QStringLiteral("Температура");
const QString kValueTitle = QStringLiteral("Температура, С");

}  // namespace

TMDIChild_Temperature::TMDIChild_Temperature(QWidget* parent)
    : TMDIChild(monitor::IndicatorInfo{}, parent) {
    setObjectName(QStringLiteral("MDIChild_Temperature"));
    setWindowTitle(kTemperatureTitle);
    Chart->Model().SetTitle(QStringList{kTemperatureTitle});
    Chart->LeftAxis().SetTitle(kValueTitle);
    platform::ChartSeries& line = Chart->Series(kFact);
    line.SetTitle(kTemperatureTitle);
    line.SetColorEachPoint(false);
    line.SetColor(Qt::blue);
    // The indicator windows' other lines stay empty and out of the legend.
    for (int i = kPlan; i < Chart->Model().SeriesCount(); ++i) {
        Chart->Series(i).SetShownInLegend(false);
    }
}

TMDIChild_Temperature::~TMDIChild_Temperature() = default;

// This replaces the base FormCreate, so the name title and the stairs and marks settings are not
// applied here.
void TMDIChild_Temperature::FormCreate(const Period& period) {
    RefreshTemperature(period);
}

void TMDIChild_Temperature::RefreshData(const Period& period) {
    RefreshTemperature(period);
}

void TMDIChild_Temperature::ClearRows() {
    // Temps is emptied before the base class empties its own rows.
    Temps.clear();
    TMDIChild::ClearRows();
}

void TMDIChild_Temperature::RefreshTemperature(const Period& period) {
    ClearProblems();
    CalendarDate = period.selectedDay;
    Chart->Series(kFact).Clear();
    InitTemperatureHours(Temps, period);
    PlaceTemperatures(
        Temps, period.begin,
        LoadTemperatureRows(DM->OS_kor_acs.ConnectionName(), period.begin, period.end, Problems()));

    // The table: the hours over one row of temperatures, as high as the
    // indicator windows' tables.
    SetupGridFrame(static_cast<int>(Temps.size()), ShowRD);
    // Two rows whatever SetupGridFrame laid out: the hours and the temperatures.
    Grid->SetRowCount(2);
    const QFontMetrics metrics(Grid->font());
    // Column 0 is at least 90 pixels, or the title's width plus 6 where that is more.
    Grid->SetColWidth(0, std::max(90, metrics.horizontalAdvance(kValueTitle) + 6));
    Grid->SetCell(0, 1, kValueTitle);
    Grid->SetCell(0, 0, CornerText(period));

    Chart->Series(kFact).SetColor(platform::ColorFromWin(ColorTemperature));
    FillTableAndChart(period);
    ApplyTemperatureAxisRange(Chart->LeftAxis(), ExtremesOf(Temps));
    ScrollToLastValue();
    ThrowProblems();
}

void TMDIChild_Temperature::FillTableAndChart(const Period& period) {
    const QColor color = platform::ColorFromWin(ColorTemperature);
    platform::ChartSeries& line = Chart->Series(kFact);
    for (size_t i = 0; i < Temps.size(); ++i) {
        const TTemperature& t = Temps[i];
        const int c = static_cast<int>(i) + 1;
        Grid->SetCell(c, 0, t.label);
        const QString xLabel = AxisLabel(t.label, period.dayView);
        // An hour without a temperature leaves its cell empty and a null point, a gap in the line;
        // ScrollToLastValue finds the first gap by that empty cell.
        if (t.temperature) {
            Grid->SetCell(c, 1, monitor::FloatText(*t.temperature));
            line.AddPoint(*t.temperature, xLabel, color);
        } else {
            line.AddNull(xLabel, color);
        }
    }
}

void TMDIChild_Temperature::ScrollToLastData() {
    ScrollToLastValue();
}

void TMDIChild_Temperature::ScrollToLastValue() {
    const int hourCount = static_cast<int>(Temps.size());
    // With every hour filled firstGap stays hourCount, the last hour's column; with 24 hours and
    // an empty cell in column 6, firstGap is 6.
    int firstGap = hourCount;
    for (int c = 1; c <= hourCount; ++c) {
        if (Grid->Cell(c, 1).isEmpty()) {
            firstGap = c;
            break;
        }
    }
    // A zero-width temperature column leaves nothing to scroll by.
    if (Grid->ColWidth(1) == 0) {
        return;
    }
    // A left column comes back only when the first gap does not fit among the fully shown columns.
    if (const std::optional<int> left =
            LeftColumnForFirstGap(firstGap, Grid->FullyVisibleColumns(), hourCount)) {
        Grid->SetLeftCol(*left);
    } else if (!Grid->ScrolledByUser()) {
        // The first gap fits: a scroll of the window's own, made while it was
        // narrower (a new window before it is tiled, a frame before the
        // window manager maximised it), is no longer needed. Where the user
        // scrolled to stays.
        Grid->SetLeftCol(1);
    }
}

}  // namespace hourly

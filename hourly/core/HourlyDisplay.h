#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>
#include <optional>

#include "HourlyPeriod.h"
#include "HourlyRows.h"

// How an hour row appears in the indicator window, without the widgets.
namespace hourly {

// The consumption point of an hour on the chart.
enum class FactPoint {
    Null,        // a gap
    Complete,    // all half-hours of all feeders: the consumption, ColorFact
    Projected,   // the last hour drawn from its first half: ColorHalfHour
    Incomplete,  // some half-hours missing: the partial sum, ColorIncomplete
};

struct FactDisplay {
    bool shown = false;  // the consumption and deviation cells are filled
    FactPoint point = FactPoint::Null;
    double value = 0.0;  // the point's value unless it is Null
};

// The consumption of row `row` (the last row with data when `isLast`) of a
// window over `feederCount` feeders.
FactDisplay ClassifyFact(const TVal& row, int feederCount, bool drawFullHour, bool isLast);

// Colour of a consumption point from the colour settings (invalid for Null).
QColor FactPointColor(FactPoint point);

// Index of the row a plan key (read back as the end of its hour) belongs to in
// a period starting at `periodBegin` with `rowCount` rows; none for keys that
// are not the end of one of its hours.
std::optional<int> PlanRowIndex(const QDateTime& periodBegin, const QDateTime& key, int rowCount);

// Label of a row on the chart's axis: "00-01" in the day view, the table's
// label in the month view.
QString AxisLabel(const QString& rowLabel, bool dayView);

// The table's corner: the selected day in the day view, its month and year in
// the month view.
QString CornerText(const Period& period);

}  // namespace hourly

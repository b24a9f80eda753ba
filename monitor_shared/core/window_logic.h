#pragma once

#include <QColor>
#include <QDate>
#include <QString>
#include <vector>

namespace platform {
class ValueAxis;
}

// What the indicator windows of both monitors compute alike, without widgets.
namespace monitor {

// The indicator a window shows, as the main window hands it over when it
// makes the window.
struct IndicatorInfo {
    int id = 0;
    QString name;
    double allowPercent = 0.0;
};

// Unit text of the display unit: "МВт" for 0, "КВт" for anything else.
QString UnitText(int dimention);

// General text of a number with the locale's decimal separator (the form of
// the allowed percent in row titles and corridor titles).
QString FloatText(double value);

// "Декабрь 2026": the month and year of the table's corner in the month view.
QString MonthYearText(const QDate& day);

// How a deviation cell is highlighted.
enum class DeviationLevel {
    Normal,  // within half of the allowed percentage
    Half,    // beyond half of it
    Beyond,  // beyond the allowed percentage
};

// Level of the deviation shown as `text` (a number in the locale's form) for
// an allowed deviation in percent; Normal for an empty text or one that is no
// number. The allowed percentage itself, and exactly half of it, are not
// exceeded.
DeviationLevel DeviationLevelOf(const QString& text, double allowPercent);

// Colours of one table cell.
struct CellColors {
    QColor background;
    QColor text;
};

// Colours of a table cell of a window allowed `allowPercent`: a deviation
// cell (row 3, a column above 0) is white on `perebor` beyond the allowed
// percentage, white on `halfPerebor` beyond half of it; every other cell keeps
// `normal`.
CellColors DeviationCellColors(int col, int row, const QString& text, double allowPercent,
                               const CellColors& normal, const QColor& perebor,
                               const QColor& halfPerebor);

// First scrollable column to show so that column `lastColumn` (the last with
// data; 0 when there is none) is the rightmost one fully shown when `visible`
// columns fit whole; 1 when it is in view from the start.
int LeftColumnForLastData(int lastColumn, int visible);

// Sets the manual range of the value axis from the data's extremes. A maximum
// still at -1e10 or a minimum still at 1e10 (no value gathered) counts as 0.
// The axis is first brought to 0..0, then to the new range, in an order that
// never puts its maximum below its minimum; both offsets become 5 pixels. Any
// refusal of the axis switches it to automatic scaling instead.
void ApplyValueAxisRange(platform::ValueAxis& axis, double maxValue, double minValue);

}  // namespace monitor

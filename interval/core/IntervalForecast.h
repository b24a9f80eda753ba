#pragma once

#include <QString>
#include <vector>

#include "IntervalPeriod.h"
#include "IntervalRows.h"

// What an indicator window derives from its loaded rows: deviation and
// corridor, running average power, the energy so far, the missing intervals,
// the over/under status and the forecast range of the running hour.
namespace interval {

// A row holds all its values: one per feeder, two on the doubled autumn hour.
bool IsComplete(const TVal& row, int feederCount);

// A row that counts for the average: it has a value, complete or shown
// anyway (`drawFullHour`), and is not a row of the missing spring hour.
bool IsUsable(const TVal& row, int feederCount, bool drawFullHour, int clockChangeKind);

struct ValueRange {
    double max = -1e10;
    double min = 1e10;
};

// Deviation and corridor of every row with a plan other than 0, and the
// value range of the chart's axis: the shown powers, the corridor (when
// shown) and the contract volumes (when shown).
ValueRange CalcDeviations(std::vector<TVal>& rows, double allowPercent, int feederCount,
                          bool drawFullHour, bool showCorridor, bool showRD);

// Average power of rows first..last: the sum of the values (a row without a
// value counts 0) over the rows, the rows of the missing spring hour left
// out; Null when no row of the range has a value.
common::Variant AveragePower(const std::vector<TVal>& rows, int first, int last,
                             int clockChangeKind);

// Status of a window: over the corridor, under it, or neither.
enum Status : int { kUnder = -1, kNoStatus = 0, kOver = 1 };

struct Summary {
    int lastIndex = -1;        // last usable row; -1 when there is none
    double sumPower = 0.0;     // energy of the usable rows: power / (60/T) each
    common::Variant avgPower;  // running average up to the last usable row
    int missingCount = 0;      // rows from the first own row that are not usable
    int status = kNoStatus;
    common::Variant forecastMax;  // average power the missing intervals may keep so that
    common::Variant forecastMin;  // the hour ends on the upper or the lower bound
};

// Sets `avg` of every usable row and computes the summary. The forecast is
// computed only in the hour view of the current hour while intervals are
// missing and the last row has a plan.
Summary CalcAverageAndForecast(std::vector<TVal>& rows, const Bounds& bounds, int feederCount,
                               bool drawFullHour);

// Texts of the bottom panel.
struct SummaryTexts {
    QString avgPower;    // with `dimAvg` decimals
    QString prognozMin;  // with `dimPrognoz` decimals; empty while the hour
    QString prognozMax;  // is finished or the forecast is 0
};
SummaryTexts FormatSummary(const Summary& summary, const std::vector<TVal>& rows, int dimAvg,
                           int dimPrognoz);

// Decimal places of a stored setting as FormatValue's rounding exponent:
// 0 to 60 places.
int DecimalsExponent(int storedDecimals);

}  // namespace interval

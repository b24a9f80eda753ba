#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include "common/Kor_func.h"

// Values of the rows both monitors compute alike, without widgets.
namespace monitor {

// A metering or plan value as either engine hands it out: a finite number, or
// text that reads as one. False for anything else, infinities and NaN
// included (SQLite keeps 'inf' as a number, PostgreSQL has a numeric NaN).
bool ToNumber(const QVariant& value, double& out);

// What a refresh reports for a value that is not a number.
QString NotANumberText(const QVariant& value);

// Null stays Null; a value that is not a number reads as Null and is
// described in `problems`.
Variant NumberOrNull(const QVariant& value, QStringList& problems);

// The largest magnitude a metering value may have, so that sums of many of
// them stay finite; a value beyond it is not taken.
inline constexpr double kLargestMeteringValue = 1e300;

// What a refresh reports for a value beyond that magnitude.
QString OutOfRangeText(double value);

// Deviation of a row's consumption from its plan and the corridor around the
// plan.
struct Deviation {
    Variant dev;  // percent, to hundredths; Null without consumption or at 1000 % or more
    double upper = 0.0;
    double lower = 0.0;
};

// For a plan other than 0: the deviation of `fact` in percent and the bounds
// plan × (1 ± s × allowed percent / 100), all rounded to hundredths with halves
// to even, where s is the sign of the plan rounded to a whole number (so a
// plan of 0.5 or less either way has both bounds on the plan, and a negative
// plan keeps its upper bound above the lower one).
Deviation DeviationFromPlan(const Variant& fact, double ppp, double allowPercent);

// Gives a row with a plan other than 0 its deviation and corridor; a row
// without a plan, or with a plan of 0, keeps what it has (Null, 0, 0 after
// the reset of every refresh).
template <class Row>
void SetDeviation(Row& row, double allowPercent) {
    if (row.ppp && *row.ppp != 0) {
        const Deviation d = DeviationFromPlan(row.fact, *row.ppp, allowPercent);
        row.dev = d.dev;
        row.upper = d.upper;
        row.lower = d.lower;
    }
}

}  // namespace monitor

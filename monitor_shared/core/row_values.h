#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "common/core/Kor_func.h"
#include "platform/core/numbers.h"

class QDate;
class QDateTime;

// Values of the rows both monitors compute alike, without widgets.
namespace monitor {

// A metering or plan value as either engine hands it out: a finite number, or
// text that reads as one. False for anything else, infinities and NaN
// included (SQLite keeps 'inf' as a number, PostgreSQL has a numeric NaN).
bool ToNumber(const QVariant& value, double& out);

// The largest magnitude a metering, plan, contract or temperature value may
// have, so that sums of many of them and what is derived from them stay
// finite; a value at or beyond it is not taken.
inline constexpr double kLargestMeteringValue = platform::kLargestNumber;

// What a refresh says of a value it leaves out (no number, or beyond the
// largest magnitude): the value as stored (text in quotes, a number in its
// shortest exact form, infinities and NaN as inf, -inf, NaN), that it was
// left out and why. "значение «abc» не учтено, так как это не число.",
// "значение -1e+301 не учтено, так как по модулю оно не меньше 1e+300."
QString ValueProblemText(const QVariant& value);

// Where a value stands, for a report. The metering tables number the
// half-hours and intervals of a day in real time; the report names the hour
// or interval of the row that shows the value. Hour `hour` (1..24, the hour
// ending at hour:00) of `day`, "25.10.2026, 04:00-05:00"; the hour
// 02:00-03:00 that the day of the autumn clock change lives twice says which
// time (`pass` 1 or 2), "25.10.2026, 02:00-03:00 (второй раз)".
QString HourPlace(const QDate& day, int hour, int pass);
// Interval `number` of `minutes` minutes by the clock span of its row,
// "25.10.2026, 09:51-09:54", the doubled hour's with its pass.
QString IntervalPlace(const QDate& day, int number, int minutes);
// A slot number that no row takes, named as it stands with the numbers the
// day has: "29.03.2026, получас № 49 (в этих сутках № 1–46)" for half-hours
// (`slotMinutes` 30), "… интервал № 461 (в этих сутках № 1–460)".
QString NoSuchSlotPlace(const QDate& day, int number, int slotMinutes);
// The hour of a stored hour key (plan, contract volume, temperature), named
// as the input dialogs name it, "15.06.2026, 02:00-03:00".
QString HourKeyText(const QDateTime& key);
// The report of a problem with the value at `where`.
QString ProblemAt(const QString& where, const QString& problem);

// Null stays Null; a value that is not a usable number (no number, or at or
// beyond the largest magnitude) reads as Null and is described in
// `problems`, naming where it stands: `where` gives the text, asked only
// then (a table has thousands of values and seldom a bad one).
common::Variant UsableOrNull(const QVariant& value, const std::function<QString()>& where,
                             QStringList& problems);

// The largest corridor bound: that of an allowed percentage so large that
// the product would be beyond every number. Far above every value, yet the
// chart's axis can still span from its negative to it.
inline constexpr double kWidestCorridor = 1e306;

// Deviation of a row's consumption from its plan and the corridor around the
// plan.
struct Deviation {
    common::Variant dev;  // percent, to hundredths; Null without consumption or at 1000 % or more
    double upper = 0.0;
    double lower = 0.0;
};

// For a plan other than 0: the deviation of `fact` in percent and the bounds
// plan × (1 ± s × allowed percent / 100), all rounded to hundredths with halves
// to even, where s is the sign of the plan rounded to a whole number (so a
// plan of 0.5 or less either way has both bounds on the plan, and a negative
// plan keeps its upper bound above the lower one).
Deviation DeviationFromPlan(const common::Variant& fact, double ppp, double allowPercent);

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

/*
 * Derives from an indicator window's loaded rows the chart's value range, each usable row's
 * running average power, and the bottom panel's summary and its texts. CalcAverageAndForecast
 * walks the rows from the first own row, feeding every row into a RunningAverage, while only
 * usable rows get `avg` and add to the energy; the Summary it returns is what FormatSummary turns
 * into text. AveragePower uses the same running sum over any clamped row range.
 */
#include "IntervalForecast.h"

#include <algorithm>
#include <cmath>

#include "monitor_shared/core/row_values.h"
#include "u_config.h"

using namespace common;

namespace interval {

bool IsComplete(const TVal& row, int feederCount) {
    // With 3 feeders an ordinary row is complete at count 3 and a doubled row at count 6; a
    // doubled row holding only 3 values is not complete.
    return (row.count == feederCount && row.doubled == 0) ||
           (row.count == 2 * feederCount && row.doubled != 0);
}

bool IsUsable(const TVal& row, int feederCount, bool drawFullHour, int clockChangeKind) {
    // A row of the missing spring hour is never usable, even when `drawFullHour` shows incomplete
    // rows.
    const bool missingSpringHour = row.doubled != 0 && clockChangeKind == kSpringDay;
    return row.fact && (IsComplete(row, feederCount) || drawFullHour) && !missingSpringHour;
}

ValueRange CalcDeviations(std::vector<TVal>& rows, double allowPercent, int feederCount,
                          bool drawFullHour, bool showCorridor, bool showRD) {
    // When no row adds a value, the range stays at max −1e10 and min 1e10.
    ValueRange range;
    for (TVal& row : rows) {
        monitor::SetDeviation(row, allowPercent);
        if (row.fact && (IsComplete(row, feederCount) || drawFullHour)) {
            range.max = std::max(range.max, *row.fact);
            range.min = std::min(range.min, *row.fact);
        }
        if (showCorridor && row.ppp) {
            // A missing corridor bound counts as 0, so it can widen the range to 0.
            range.max = std::max(range.max, row.upper.value_or(0));
            range.min = std::min(range.min, row.lower.value_or(0));
        }
        if (showRD && row.rd) {
            range.max = std::max(range.max, *row.rd);
            range.min = std::min(range.min, *row.rd);
        }
    }
    return range;
}

namespace {

// The running sum of AveragePower, row by row from the first own row. The
// sum is kept scaled down by a power of two: that changes no digit of a sum
// of ordinary values, and a day of values near the largest magnitude still
// has a finite sum.
class RunningAverage {
  public:
    RunningAverage(const std::vector<TVal>& rows, int clockChangeKind)
        : rows_(rows), clockChangeKind_(clockChangeKind) {}

    void Add(int index) {
        const TVal& row = rows_[static_cast<size_t>(index)];
        if (row.fact) {
            // Scaling by 2^−64 only shifts the exponent, so the digits of the sum stay as they
            // are; Value scales back after dividing.
            sum_ += std::ldexp(*row.fact, -kScale);
            found_ = true;
        }
        // A spring missing-hour row is still counted in `rows_added_` and taken out of the divisor
        // through `skipped_`.
        if (row.doubled != 0 && clockChangeKind_ == kSpringDay) {
            ++skipped_;
        }
        ++rows_added_;
    }

    Variant Value() const {
        // Rows without a value stay in the divisor as 0: values 2, 4 and one empty row give 6 / 3
        // = 2.
        const int n = rows_added_ - skipped_;
        if (!found_ || n <= 0) {
            return Variant();
        }
        return std::ldexp(sum_ / n, kScale);
    }

  private:
    static constexpr int kScale = 64;

    const std::vector<TVal>& rows_;
    int clockChangeKind_;
    double sum_ = 0.0;
    bool found_ = false;
    int skipped_ = 0;
    int rows_added_ = 0;
};

}  // namespace

Variant AveragePower(const std::vector<TVal>& rows, int first, int last, int clockChangeKind) {
    RunningAverage average(rows, clockChangeKind);
    // The range is clamped to the vector; a negative `first` starts at row 0, and `first > last`
    // gives Null.
    for (int r = std::max(first, 0); r <= last && r < static_cast<int>(rows.size()); ++r) {
        average.Add(r);
    }
    return average.Value();
}

Summary CalcAverageAndForecast(std::vector<TVal>& rows, const Bounds& bounds, int feederCount,
                               bool drawFullHour) {
    Summary s;
    if (rows.empty() || !IsIntervalType(bounds.typeInterval)) {
        return s;
    }
    const int perHour = bounds.IntervalsPerHour();
    // Clamped so that a vector shorter than the first own row runs no iteration.
    const int start = std::min(bounds.FirstOwnRow(), static_cast<int>(rows.size()));
    RunningAverage average(rows, bounds.clockChangeKind);
    for (int i = start; i < static_cast<int>(rows.size()); ++i) {
        TVal& row = rows[static_cast<size_t>(i)];
        // Added before the usability check, so an incomplete row still adds its value and counts
        // in the divisor, though it gets no `avg`.
        average.Add(i);
        if (!IsUsable(row, feederCount, drawFullHour, bounds.clockChangeKind)) {
            ++s.missingCount;
            continue;
        }
        s.lastIndex = i;
        row.avg = average.Value();
        s.avgPower = row.avg;
        // The energy of one interval. With T = 3 (20 per hour), 5 kW adds 0.25.
        s.sumPower += *row.fact / perHour;
    }

    // The status compares the average with the corridor of the last usable row; a missing bound
    // counts as 0.
    if (s.lastIndex >= 0) {
        const TVal& last = rows[static_cast<size_t>(s.lastIndex)];
        if (last.ppp && s.avgPower) {
            if (*s.avgPower > last.upper.value_or(0)) {
                s.status = kOver;
            } else if (*s.avgPower < last.lower.value_or(0)) {
                s.status = kUnder;
            }
        }
    }

    const TVal& l = rows.back();
    // `rows.back()` is the last row of the view, not the last usable one; `missingCount != 0`
    // keeps the division below from being by zero.
    if (l.ppp && s.missingCount != 0 && bounds.hourView && s.avgPower && bounds.currentHourPicked) {
        // A range beyond every number is no forecast.
        auto forecast = [&](double bound) -> Variant {
            // The average power the missing intervals must keep for the hour to end on the bound.
            // With 20 per hour, bound 100, energy 60 and 8 intervals missing: (100 − 60) / 8 × 20
            // = 100.
            const double value =
                (bound - s.sumPower) / s.missingCount * static_cast<double>(perHour);
            return std::isfinite(value) ? Variant(value) : Variant();
        };
        s.forecastMax = forecast(l.upper.value_or(0));
        s.forecastMin = forecast(l.lower.value_or(0));
    }
    return s;
}

int DecimalsExponent(int storedDecimals) {
    // For example 2 gives −2, 75 gives −60 and −3 gives 0.
    return -std::clamp(storedDecimals, 0, 60);
}

SummaryTexts FormatSummary(const Summary& summary, const std::vector<TVal>& rows, int dimAvg,
                           int dimPrognoz) {
    SummaryTexts texts;
    texts.avgPower = FormatValue(summary.avgPower, DecimalsExponent(dimAvg));
    // The hour still runs while the view's last row has no value yet.
    const bool hourRunning = !rows.empty() && !rows.back().fact;
    auto forecastText = [&](const Variant& v) {
        return v && *v != 0 && hourRunning ? FormatValue(v, DecimalsExponent(dimPrognoz))
                                           : QString();
    };
    texts.prognozMax = forecastText(summary.forecastMax);
    texts.prognozMin = forecastText(summary.forecastMin);
    return texts;
}

}  // namespace interval

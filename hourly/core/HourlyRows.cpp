/*
 * Builds the hour rows of an indicator window from half-hour meter values. InitHours lays out one
 * row per hour, ending at begin + 1 h, begin + 2 h, and so on. FeederValues holds a group's
 * half-hours in a flat day × 51 array. AddFeeder is called once per feeder or group and adds those
 * values into each row's fact, projection and counts, renumbering the autumn clock-change day.
 * ProjectLastHour then lets an incomplete last hour show its projection, and CalcDeviations gives
 * the chart range.
 */
#include "HourlyRows.h"

#include <cmath>

#include "monitor_shared/core/row_values.h"

using namespace common;

namespace hourly {

namespace {

// Two digits of a number 0..99.
void AppendTwoDigits(QString& text, int n) {
    // Valid only for n in 0..99.
    text += QLatin1Char(static_cast<char>('0' + n / 10));
    text += QLatin1Char(static_cast<char>('0' + n % 10));
}

}  // namespace

QString HourLabel(const QDateTime& t, bool dayView) {
    // Written digit by digit: a month view has 744 of them per refresh.
    const QDateTime s = t.addSecs(-3600);
    QString text;
    // 11 is the length of "HH:MM-HH:MM", the longer of the two forms.
    text.reserve(11);
    if (dayView) {
        AppendTwoDigits(text, s.time().hour());
        text += QLatin1Char(':');
        AppendTwoDigits(text, s.time().minute());
        text += QLatin1Char('-');
        AppendTwoDigits(text, t.time().hour());
        text += QLatin1Char(':');
        AppendTwoDigits(text, t.time().minute());
        return text;
    }
    AppendTwoDigits(text, s.date().day());
    text += QLatin1Char('.');
    AppendTwoDigits(text, s.date().month());
    text += QLatin1Char(' ');
    AppendTwoDigits(text, s.time().hour());
    text += QLatin1Char('-');
    AppendTwoDigits(text, t.time().hour());
    return text;
}

int HourNumber(const QDateTime& t) {
    const QTime time = t.time();
    // Only exactly 00:00 counts as 24. This puts the hour ending at midnight last in AddFeeder's
    // numbering, taking half-hours 47 and 48.
    if (time.hour() == 0 && time.minute() == 0) {
        return 24;
    }
    return time.hour();
}

void InitHours(std::vector<TVal>& rows, const QDateTime& periodBegin, int hourCount, bool dayView) {
    // assign drops every old value, so counts, Variants and doubled all start fresh. A negative
    // hourCount gives no rows.
    rows.assign(static_cast<size_t>(std::max(hourCount, 0)), TVal());
    for (int i = 0; i < hourCount; ++i) {
        TVal& row = rows[static_cast<size_t>(i)];
        // Row i ends i + 1 hours after periodBegin. Row 0 of a day is the hour ending 01:00, and
        // row 23 is the one ending 00:00 of the next day.
        row.iddate = periodBegin.addSecs(3600LL * (i + 1));
        row.label = HourLabel(row.iddate, dayView);
        row.upper = 0.0;
        row.lower = 0.0;
    }
}

// values_ is sized from dayCount_, which is declared before it and so is already clamped when this
// initializer runs. Slot 0 of each day is never used; for example, day 2, half-hour 5 is slot 2 ×
// 51 + 5 = 107.
FeederValues::FeederValues(const QDate& firstDay, int dayCount)
    : firstDay_(firstDay),
      dayCount_(std::max(dayCount, 0)),
      values_(static_cast<size_t>(dayCount_) * (kMaxHalfHour + 1)) {}

void FeederValues::Clear() {
    std::fill(values_.begin(), values_.end(), HalfHour());
}

namespace {

bool InPeriod(int dayOffset, int dayCount, int halfHour) {
    return dayOffset >= 0 && dayOffset < dayCount && halfHour >= 1 &&
           halfHour <= FeederValues::kMaxHalfHour;
}

}  // namespace

void FeederValues::SetAtOffset(int dayOffset, int halfHour, double value) {
    if (InPeriod(dayOffset, dayCount_, halfHour)) {
        HalfHour& h = values_[static_cast<size_t>(Slot(dayOffset, halfHour))];
        // Only the first value of a slot is kept, so a repeated Set for the same day and half-hour
        // is ignored.
        if (h.count == 0) {
            h = {value, 1};
        }
    }
}

void FeederValues::AddSumAtOffset(int dayOffset, int halfHour, double sum, int count) {
    if (InPeriod(dayOffset, dayCount_, halfHour)) {
        HalfHour& h = values_[static_cast<size_t>(Slot(dayOffset, halfHour))];
        // Unlike SetAtOffset, this adds on every call.
        h.sum += sum;
        h.count += count;
    }
}

void FeederValues::Set(const QDate& day, int halfHour, double value) {
    // Days before the period give a negative offset, which InPeriod then drops.
    SetAtOffset(static_cast<int>(firstDay_.daysTo(day)), halfHour, value);
}

const FeederValues::HalfHour* FeederValues::Find(const QDate& day, int halfHour) const {
    const auto dayOffset = firstDay_.daysTo(day);
    if (dayOffset < 0 || dayOffset >= dayCount_ || halfHour < 1 || halfHour > kMaxHalfHour) {
        return nullptr;
    }
    const HalfHour& h = values_[static_cast<size_t>(Slot(static_cast<int>(dayOffset), halfHour))];
    // An unwritten slot (count 0) reads as not found, so AddFeeder leaves the row untouched
    // instead of adding 0.
    return h.count > 0 ? &h : nullptr;
}

namespace {

// Variant arithmetic: a Null operand gives Null.
Variant Plus(const Variant& a, double b) {
    return a ? Variant(*a + b) : Variant();
}

void AddFirstHalf(TVal& row, const FeederValues::HalfHour& v, int z, int divisor) {
    // z gives the sign and divisor the unit. For example, sum 120, z = -1 and divisor 1000 give c
    // = -0.12 and p = -0.24.
    const double c = z * v.sum / divisor;
    const double p = 2 * z * v.sum / divisor;
    // While fact is Null, this value starts both fact and prognoz. After that, Plus keeps prognoz
    // Null if a second half set fact first.
    if (!row.fact) {
        row.fact = c;
        row.prognoz = p;
    } else {
        row.fact = *row.fact + c;
        row.prognoz = Plus(row.prognoz, p);
    }
    row.count1 += v.count;
}

void AddSecondHalf(TVal& row, const FeederValues::HalfHour& v, int z, int divisor) {
    const double c = z * v.sum / divisor;
    // The second half adds only to fact, so prognoz stays twice the first halves.
    row.fact = row.fact ? Variant(*row.fact + c) : Variant(c);
    row.count2 += v.count;
}

void AddHalfHour(TVal& row, const FeederValues& values, const QDate& day, int halfHour,
                 bool firstHalf, int z, int divisor) {
    const FeederValues::HalfHour* v = values.Find(day, halfHour);
    if (v == nullptr) {
        return;
    }
    if (firstHalf) {
        AddFirstHalf(row, *v, z, divisor);
    } else {
        AddSecondHalf(row, *v, z, divisor);
    }
}

QDate DayOfHour(const TVal& row) {
    // Stepping back one minute puts the hour ending at 00:00 on the day it belongs to.
    return row.iddate.addSecs(-60).date();
}

}  // namespace

void AddFeeder(std::vector<TVal>& rows, const FeederValues& values, int z, int divisor,
               const QDate& autumnDay) {
    for (size_t d = 0; d < rows.size(); ++d) {
        TVal& row = rows[d];
        // s is the hour's second half-hour: the hour ending 01:00 takes half-hours 1 and 2.
        const int s = 2 * HourNumber(row.iddate);
        const QDate day = DayOfHour(row);
        if (day != autumnDay || s <= 6) {
            AddHalfHour(row, values, day, s - 1, true, z, divisor);
            AddHalfHour(row, values, day, s, false, z, divisor);
            continue;
        }
        // At the hour ending 04:00, the previous row already holds half-hours 5 and 6. It is
        // marked doubled and also takes 7 and 8, so its counts reach twice the feeder count. This
        // happens only when that row is in rows.
        if (s == 8 && d > 0) {
            TVal& doubledHour = rows[d - 1];
            doubledHour.doubled = 1;
            const QDate previousDay = DayOfHour(doubledHour);
            AddHalfHour(doubledHour, values, previousDay, 7, true, z, divisor);
            AddHalfHour(doubledHour, values, previousDay, 8, false, z, divisor);
        }
        // Each later hour h takes 2h + 1 and 2h + 2; for example, the hour ending 00:00 takes 49
        // and 50.
        AddHalfHour(row, values, day, s + 1, true, z, divisor);
        AddHalfHour(row, values, day, s + 2, false, z, divisor);
    }
}

HalfHourRow RowOfHalfHour(int halfHour, monitor::ClockChangeKind kind) {
    const bool autumn = kind == monitor::kAutumnDay;
    // Only the autumn day has half-hours 49 and 50. Any out-of-range half-hour gives hour 0.
    if (halfHour < 1 || halfHour > (autumn ? FeederValues::kMaxHalfHour : 48)) {
        return {};
    }
    if (!autumn || halfHour <= 4) {
        return {(halfHour + 1) / 2, 0};
    }
    if (halfHour <= 8) {
        return {3, halfHour <= 6 ? 1 : 2};
    }
    // Half-hour 9 or 10 gives hour 4, and half-hour 50 gives hour 24, matching AddFeeder.
    return {(halfHour - 1) / 2, 0};
}

QString HalfHourPlace(const QDate& day, int halfHour) {
    const HalfHourRow row = RowOfHalfHour(halfHour, monitor::ClockChangeKindOf(day));
    if (row.hour == 0) {
        return monitor::NoSuchSlotPlace(day, halfHour, 30);
    }
    return monitor::HourPlace(day, row.hour, row.pass);
}

int LastDataIndex(const std::vector<TVal>& rows) {
    for (int i = static_cast<int>(rows.size()) - 1; i >= 0; --i) {
        if (rows[static_cast<size_t>(i)].fact) {
            return i;
        }
    }
    return -1;
}

void ProjectLastHour(std::vector<TVal>& rows, int lastIndex, int feederCount) {
    if (lastIndex < 0) {
        return;
    }
    TVal& r = rows[static_cast<size_t>(lastIndex)];
    const int n = feederCount;
    // With 3 feeders, an ordinary last hour with count1 3 and count2 1 shows its projection, while
    // the doubled hour needs count1 6. Once all its second halves are in, the measured fact stays.
    if ((r.count1 == n && r.count2 != n && r.doubled == 0) ||
        (r.count1 == 2 * n && r.count2 != 2 * n && r.doubled != 0)) {
        r.fact = r.prognoz;
    }
}

ValueRange CalcDeviations(std::vector<TVal>& rows, double allowPercent, bool showCorridor,
                          bool showRD) {
    // The range starts at max -1e10 and min 1e10, and stays there when no row adds a value.
    ValueRange range;
    for (TVal& row : rows) {
        monitor::SetDeviation(row, allowPercent);
        if (row.fact && *row.fact > range.max) {
            range.max = *row.fact;
        }
        if (row.fact && *row.fact < range.min) {
            range.min = *row.fact;
        }
        // Corridor bounds widen the range only for rows that have a plan, and only while the
        // corridor is shown. rd widens it only when showRD is set.
        if (row.ppp && showCorridor && row.upper && *row.upper > range.max) {
            range.max = *row.upper;
        }
        if (row.ppp && showCorridor && row.lower && *row.lower < range.min) {
            range.min = *row.lower;
        }
        if (row.rd && showRD && *row.rd > range.max) {
            range.max = *row.rd;
        }
        if (row.rd && showRD && *row.rd < range.min) {
            range.min = *row.rd;
        }
    }
    return range;
}

}  // namespace hourly

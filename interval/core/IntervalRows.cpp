/*
 * Builds the rows of a view and fills them with metering values. InitHours lays out each row's
 * interval number, end and label; IntervalValues holds the values found per real-time interval
 * number. AddFeeder, called per feeder or group, maps each row through LookupsOf onto those
 * numbers and adds them into `fact` and `count`. PlanHourKey maps an interval's end to its plan
 * hour.
 */
#include "IntervalRows.h"

#include <algorithm>

#include "platform/core/wall_clock.h"

using namespace common;

namespace interval {

namespace {

QString ClockText(const QDateTime& t) {
    return t.toString(QStringLiteral("HH:mm"));
}

}  // namespace

void InitHours(std::vector<TVal>& rows, const Bounds& bounds) {
    const int count = std::max(bounds.intervalCount, 0);
    rows.assign(static_cast<size_t>(count), TVal());
    const qint64 minutes = bounds.typeInterval;
    for (int i = 0; i < count; ++i) {
        TVal& row = rows[static_cast<size_t>(i)];
        // `firstInterval` is the number before the first row: with T = 3 and hour 5 the rows are
        // 99..120. Hour 0 and the day view start at 1.
        row.tint = bounds.firstInterval == 1 ? i + 1 : bounds.firstInterval + i + 1;
        row.iddate = bounds.periodBegin.addSecs(60 * minutes * row.tint);
        const QString end = ClockText(row.iddate);
        // The interval ending at midnight gets the end 23:59 and the label "23:57-23:59" with T =
        // 3.
        if (end == QLatin1String("00:00")) {
            // The interval ending at 24:00 is kept within its day.
            const QDateTime start = row.iddate.addSecs(-60 * minutes);
            row.iddate = row.iddate.addSecs(-60);
            row.label = ClockText(start) + QLatin1Char('-') + ClockText(row.iddate);
        } else {
            row.label = ClockText(row.iddate.addSecs(-60 * minutes)) + QLatin1Char('-') + end;
        }
        // The corridor starts at 0 until a plan sets it.
        row.upper = 0.0;
        row.lower = 0.0;
    }
}

QDateTime PlanHourKey(const QDateTime& t) {
    const QTime time = t.time();
    int hour = time.hour();
    int minute = time.minute();
    // 05:03 becomes 06:00. A QTime cannot hold 24:00, so any end after 23:00 becomes 23:59.
    if (minute != 0) {
        if (hour == 23) {
            minute = 59;
        } else {
            ++hour;
            minute = 0;
        }
    }
    return platform::WallClock(t.date(), QTime(hour, minute));
}

Lookups LookupsOf(int tint, int clockChangeKind, int typeInterval) {
    const int perHour = 60 / typeInterval;
    Lookups l;
    // The first two hours keep their number on every day.
    if (clockChangeKind == kOrdinaryDay || tint <= 2 * perHour) {
        l.count = 1;
        l.numbers[0] = tint;
    } else if (tint <= 3 * perHour) {
        l.doubled = true;
        if (clockChangeKind == kAutumnDay) {
            l.count = 2;
            l.numbers[0] = tint;
            // With T = 3 on the autumn day, row 45 takes real-time intervals 45 and 65; on the
            // spring day the row takes none.
            l.numbers[1] = tint + perHour;
        }
    } else {
        l.count = 1;
        // With T = 3, row 70 takes 90 on the autumn day and 50 on the spring day.
        l.numbers[0] = clockChangeKind == kAutumnDay ? tint + perHour : tint - perHour;
    }
    return l;
}

void IntervalValues::Reset(int firstNumber, int lastNumber) {
    first_ = firstNumber;
    const size_t size =
        lastNumber >= firstNumber ? static_cast<size_t>(lastNumber - firstNumber + 1) : 0;
    slots_.assign(size, Slot());
}

IntervalValues::Slot* IntervalValues::At(int number) {
    // Subtracting in `long long` keeps a far-off number from overflowing `int`.
    const long long slot = static_cast<long long>(number) - first_;
    if (slot < 0 || slot >= static_cast<long long>(slots_.size())) {
        return nullptr;
    }
    return &slots_[static_cast<size_t>(slot)];
}

void IntervalValues::Set(int number, double value) {
    Slot* slot = At(number);
    // Only the first value counts: a second Set for the same number is ignored, while AddSum
    // always adds.
    if (slot != nullptr && slot->count == 0) {
        *slot = {value, 1};
    }
}

void IntervalValues::AddSum(int number, double sum, int count) {
    Slot* slot = At(number);
    if (slot != nullptr) {
        slot->sum += sum;
        slot->count += count;
    }
}

const IntervalValues::Slot* IntervalValues::Find(int number) const {
    const long long slot = static_cast<long long>(number) - first_;
    if (slot < 0 || slot >= static_cast<long long>(slots_.size())) {
        return nullptr;
    }
    const Slot& s = slots_[static_cast<size_t>(slot)];
    return s.count > 0 ? &s : nullptr;
}

void AddFeeder(std::vector<TVal>& rows, const IntervalValues& values, int sign, int divisor,
               const Bounds& bounds) {
    for (TVal& row : rows) {
        const Lookups lookups = LookupsOf(row.tint, bounds.clockChangeKind, bounds.typeInterval);
        if (lookups.doubled) {
            // Marked even when no value is found, so the rows of the missing spring hour are
            // marked too.
            row.doubled = 1;
        }
        for (int k = 0; k < lookups.count; ++k) {
            const IntervalValues::Slot* v = values.Find(lookups.numbers[k]);
            if (v == nullptr) {
                continue;
            }
            const double c = sign * v->sum / divisor;
            row.fact = row.fact ? Variant(*row.fact + c) : Variant(c);
            // A group sum of 3 feeders adds 3, and both passes of the autumn hour add their
            // counts, which is what IsComplete compares with twice the feeder count.
            row.count += v->count;
        }
    }
}

}  // namespace interval

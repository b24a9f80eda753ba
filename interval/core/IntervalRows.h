#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

#include "IntervalPeriod.h"
#include "common/core/Kor_func.h"

namespace interval {

// One interval of an indicator window's view.
struct TVal {
    QDateTime iddate;       // end of the interval; 23:59 for the one ending at 24:00
    common::Variant fact;   // power in the display unit, summed over the feeders
    common::Variant ppp;    // plan of the hour the interval's end belongs to
    common::Variant rd;     // contract volume of that hour
    common::Variant avg;    // running average power (usable rows only)
    common::Variant dev;    // deviation of fact from ppp, percent
    common::Variant upper;  // corridor bounds: 0 where the plan is 0 or missing
    common::Variant lower;
    std::uint8_t doubled = 0;  // 1: 02:00-03:00 of a clock-change day
    QString label;             // "05:57-06:00"
    int count = 0;             // feeder values added into fact
    int tint = 0;              // interval number in clock numbering
};

// Every row of the view reset: interval number, end, label; no values.
void InitHours(std::vector<TVal>& rows, const Bounds& bounds);

// Key of the plan hour an interval ending at `t` belongs to: an end on a full
// hour keeps it (05:00), any other end moves to the next full hour (05:03 ->
// 06:00), and ends after 23:00 take 23:59, the key of hour 24.
QDateTime PlanHourKey(const QDateTime& t);

// The intervals of the metering database (numbered in real time) whose values
// make up the row of clock interval `tint`: one on an ordinary day; on the
// autumn day the doubled hour takes both of its passes and every later
// interval is an hour further on; on the spring day the missing hour takes
// none and every later interval is an hour back.
struct Lookups {
    int count = 0;
    int numbers[2] = {0, 0};
    bool doubled = false;  // the row belongs to the hour 02:00-03:00 of the day
};
Lookups LookupsOf(int tint, int clockChangeKind, int typeInterval);

// Interval values of the view, looked up by interval number: the sum of the
// values found for a number and how many there were (one feeder: its value
// and 1). Numbers outside the range are dropped.
class IntervalValues {
  public:
    struct Slot {
        double sum = 0;
        int count = 0;
    };

    void Reset(int firstNumber, int lastNumber);
    // One feeder's value: the first value of a number counts.
    void Set(int number, double value);
    // Adds a sum of `count` values (of several feeders) to those of the number.
    void AddSum(int number, double sum, int count);
    // Null when no value was found.
    const Slot* Find(int number) const;

  private:
    Slot* At(int number);

    int first_ = 1;
    std::vector<Slot> slots_;
};

// Adds the values of a feeder, or the sums of a group of feeders, into the
// rows with the sign, divided by the unit divisor; every value found counts
// for its row. Marks the rows of the changed hour of a clock-change day.
void AddFeeder(std::vector<TVal>& rows, const IntervalValues& values, int sign, int divisor,
               const Bounds& bounds);

}  // namespace interval

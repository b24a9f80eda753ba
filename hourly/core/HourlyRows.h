#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "common/core/Kor_func.h"
#include "monitor_shared/core/clock_slots.h"

namespace hourly {

// One hour of an indicator window's period.
struct TVal {
    QDateTime iddate;       // end of the hour (wall clock)
    common::Variant fact;   // consumption in the display unit
    common::Variant ppp;    // planned hourly volume
    common::Variant rd;     // regulated-contract volume
    common::Variant dev;    // deviation of fact from ppp, percent
    common::Variant upper;  // corridor bounds: 0 where the plan is 0 or missing
    common::Variant lower;
    QString label;
    int count1 = 0;            // first half-hour values found, over all feeders
    int count2 = 0;            // second half-hour values found
    common::Variant prognoz;   // the hour projected from its first half
    std::uint8_t doubled = 0;  // 1: 02:00-03:00 of the autumn clock-change day
};

// "00:00-01:00" in the day view, "01.12 00-01" in the month view, for the hour
// ending at `t`.
QString HourLabel(const QDateTime& t, bool dayView);

// Hour of `t` (0..23), 24 for midnight: the hour ending at 01:00 is 1.
int HourNumber(const QDateTime& t);

// Every field of every row reset for the period starting at `periodBegin`.
void InitHours(std::vector<TVal>& rows, const QDateTime& periodBegin, int hourCount, bool dayView);

// Half-hour values of a group of feeders over a period, looked up by day and
// half-hour number (1..50) in constant time: the sum of the values found and
// how many there were (one feeder: its value and 1).
class FeederValues {
  public:
    static constexpr int kMaxHalfHour = 50;

    struct HalfHour {
        double sum = 0;
        int count = 0;
    };

    FeederValues(const QDate& firstDay, int dayCount);
    void Clear();
    // One feeder's value: the first value of a half-hour counts. Values of
    // days outside the period or half-hours outside 1..50 are dropped.
    void Set(const QDate& day, int halfHour, double value);
    void SetAtOffset(int dayOffset, int halfHour, double value);
    // Adds a sum of `count` values (of several feeders) to those of the slot.
    void AddSumAtOffset(int dayOffset, int halfHour, double sum, int count);
    // Null when no value was found.
    const HalfHour* Find(const QDate& day, int halfHour) const;
    QDate FirstDay() const { return firstDay_; }
    int DayCount() const { return dayCount_; }

  private:
    int Slot(int dayOffset, int halfHour) const {
        return dayOffset * (kMaxHalfHour + 1) + halfHour;
    }

    QDate firstDay_;
    int dayCount_;
    std::vector<HalfHour> values_;
};

// Adds the half-hours of a feeder, or of a group of feeders with the same sign
// `z` (+1/-1), to the rows, in the display unit (`divisor`), with the autumn
// clock-change day `autumnDay` renumbered (half-hours 5..8 to the hour ending
// 03:00, 2h+1 and 2h+2 to every later hour h). Every value found counts for
// its half of the hour.
void AddFeeder(std::vector<TVal>& rows, const FeederValues& values, int z, int divisor,
               const QDate& autumnDay);

// The row that AddFeeder gives half-hour `halfHour` (of the metering
// numbering) of a day of kind `kind`.
struct HalfHourRow {
    int hour = 0;  // 1..24: the hour ending at hour:00 (24 at midnight); 0: no row takes it
    int pass = 0;  // of 02:00-03:00 of the autumn day: 1 half-hours 5 and 6, 2 half-hours 7 and 8
};
// On the autumn day half-hours 5 to 8 go to 02:00-03:00 and every later one
// an hour earlier than its number says; every other day, the spring day
// included, has half-hours 2h - 1 and 2h in hour h.
HalfHourRow RowOfHalfHour(int halfHour, monitor::ClockChangeKind kind);

// Where a half-hour value of `day` stands, for a report: the hour of the row
// that shows it ("29.03.2026, 02:00-03:00" for half-hour 5 of the spring
// day), or the half-hour's number where no row takes it.
QString HalfHourPlace(const QDate& day, int halfHour);

// Index of the last row with a consumption value; -1 when there is none.
int LastDataIndex(const std::vector<TVal>& rows);

// A last hour that has all its first half-hours but not all second ones shows
// its projection (twice the first half).
void ProjectLastHour(std::vector<TVal>& rows, int lastIndex, int feederCount);

struct ValueRange {
    double max = -1e10;
    double min = 1e10;
};

// Deviation in percent and corridor of every row with a plan other than 0,
// and the value range for the chart axis.
ValueRange CalcDeviations(std::vector<TVal>& rows, double allowPercent, bool showCorridor,
                          bool showRD);

}  // namespace hourly

#pragma once

#include <QDate>
#include <QDateTime>
#include <optional>

#include "monitor_shared/core/clock_slots.h"

namespace interval {

// What the shown day is as to the clock changes of its year: an ordinary day
// has 1440/T intervals, the autumn day 1500/T, the spring day 1380/T.
using monitor::kAutumnDay;
using monitor::kOrdinaryDay;
using monitor::kSpringDay;

// The intervals every indicator window shows, as the main window computes
// them from the calendar, the view and the hour picker and hands them over
// with each refresh. Intervals of T minutes are numbered from 1 in clock
// time: interval n ends n×T minutes after midnight.
struct Bounds {
    QDateTime periodBegin;  // the shown day, 00:00
    QDateTime periodEnd;    // the same day: the upper date of the metering query
    int firstInterval = 0;  // day view and hour 0: 1; hour h: h×(60/T) − 2
    int lastInterval = 0;   // interval number of the last row
    int intervalCount = 0;  // rows of every window
    int startShift = 0;     // 0 or ±60/T, added to firstInterval for the query
    int endShift = 0;       // 0 or ±60/T, added to lastInterval for the query
    int clockChangeKind = kOrdinaryDay;
    int typeInterval = 0;  // T, minutes
    bool hourView = true;  // the hour button is down (else the day view)
    int hour = 0;          // hour of the hour picker
    // Set by the main window when it hands the bounds over: the picked hour
    // is the hour of the current time (the day is not compared).
    bool currentHourPicked = false;

    int IntervalsPerHour() const { return 60 / typeInterval; }
    // Row of the first interval of the shown hour: the hour view from hour 1
    // on begins with the last two intervals of the hour before.
    int FirstOwnRow() const { return firstInterval == 1 ? 0 : 2; }
    // Interval range of the metering query, in the metering database's
    // real-time numbering.
    int BegInt() const { return firstInterval + startShift; }
    int EndInt() const { return lastInterval + endShift; }
    // Key range of the plan query: the hours of the view in clock time.
    QDateTime PlanBegin() const;
    QDateTime PlanEnd() const;
};

// The bounds of the view of `day`: the whole day, or hour `hour` (0..23) with
// the last two intervals of the hour before. None when `typeInterval` is not
// an interval length the program works with.
std::optional<Bounds> ComputeBounds(const QDate& day, bool hourView, int hour, int typeInterval);

}  // namespace interval

#pragma once

#include <QDate>

// The metering tables number the slots of a day (half-hours, one- and
// three-minute intervals) in real time; the windows show the clock. The two
// differ on the days of the clock changes, whose hour 02:00-03:00 is lived
// twice (autumn: the day has an hour of slots more) or skipped (spring: an
// hour less).

namespace monitor {

// What a day is as to the clock changes of its year.
enum ClockChangeKind : int {
    kOrdinaryDay = 0,
    kAutumnDay = 1,  // 02:00-03:00 is lived twice
    kSpringDay = 2,  // 02:00-03:00 does not exist
};

// The kind of `day`, from the clock-change dates of its own year.
ClockChangeKind ClockChangeKindOf(const QDate& day);

// The minutes a day of that kind really lasts: 1440, 1500 or 1380.
int RealMinutesOf(ClockChangeKind kind);

// Where a slot of the metering numbering stands on the clock.
struct ClockSlot {
    bool inDay = false;  // false: a day of that kind has no slot of that number
    int from = 0;        // clock minutes after midnight: the slot's start
    int to = 0;          // and its end (1440 for the one ending at midnight)
    int pass = 0;        // in the hour lived twice: 1 the first pass, 2 the second; else 0
};

// The clock place of slot `number` (from 1, in real time) of `slotMinutes`
// minutes (a divisor of 60) of a day of kind `kind`. On the autumn day the
// slots of the second pass of 02:00-03:00 and all later ones stand an hour
// earlier on the clock than their number says; on the spring day those from
// 02:00 on stand an hour later, so no number falls into the skipped hour.
ClockSlot ClockSlotOf(int number, int slotMinutes, ClockChangeKind kind);

}  // namespace monitor

/*
 * Places the real-time slot numbers of the metering tables on the clock, telling the clock-change
 * days from the change dates of the day's own year.
 */
#include "clock_slots.h"

#include "common/core/Kor_func.h"

namespace monitor {

namespace {

// The hour that the clock changes live twice or skip, in minutes after
// midnight.
constexpr int kChangedHourBegin = 120;
constexpr int kChangedHourEnd = 180;

}  // namespace

ClockChangeKind ClockChangeKindOf(const QDate& day) {
    if (common::DstSwitchDate(2, day).date() == day) {
        return kAutumnDay;
    }
    return common::DstSwitchDate(1, day).date() == day ? kSpringDay : kOrdinaryDay;
}

int RealMinutesOf(ClockChangeKind kind) {
    switch (kind) {
        case kAutumnDay:
            return 1440 + 60;
        case kSpringDay:
            return 1440 - 60;
        default:
            return 1440;
    }
}

ClockSlot ClockSlotOf(int number, int slotMinutes, ClockChangeKind kind) {
    ClockSlot slot;
    // A slot must end within the day's real length, with the product widened so it cannot
    // overflow; on the spring day with 30-minute slots, 46 is the last and 47 returns a slot with
    // `inDay` false.
    if (slotMinutes <= 0 || number < 1 ||
        static_cast<long long>(number) * slotMinutes > RealMinutesOf(kind)) {
        return slot;
    }
    const int real = (number - 1) * slotMinutes;  // real minutes after midnight
    int clock = real;
    // With 30-minute slots on the autumn day, slot 5 (real 120) is 02:00 on the first pass, slot 7
    // (real 180) is clock 120 on the second pass, and slot 9 (real 240) is clock 180 with no pass.
    if (kind == kAutumnDay && real >= kChangedHourBegin) {
        if (real < kChangedHourEnd) {
            slot.pass = 1;
        } else {
            clock = real - 60;
            slot.pass = clock < kChangedHourEnd ? 2 : 0;
        }
    } else if (kind == kSpringDay && real >= kChangedHourBegin) {
        clock = real + 60;
    }
    slot.inDay = true;
    slot.from = clock;
    slot.to = clock + slotMinutes;
    return slot;
}

}  // namespace monitor

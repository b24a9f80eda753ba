/*
 * Hour 24 is keyed as 23:59 of the same day; reading back any key with minute 59 adds a minute, so
 * 23:59 becomes the next day's 00:00.
 */
#include "hour_key.h"

#include "platform/wall_clock.h"

QDateTime HourKey(const QDate& day, int hour) {
    return platform::WallClock(day, hour < 24 ? QTime(hour, 0) : QTime(23, 59));
}

QDateTime HourKeyReadBack(const QDateTime& key) {
    return key.time().minute() == 59 ? key.addSecs(60) : key;
}

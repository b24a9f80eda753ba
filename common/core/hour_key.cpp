/*
 * Converts between hour numbers 1..24 and the stored end-of-hour keys, and renders their labels.
 * HourKey maps 24 and anything above it to 23:59. HourKeyLabel undoes that by special-casing 23:59
 * and otherwise labels hour h as h-1 to h; e.g. key 03:00 gives "02:00-03:00".
 */
#include "hour_key.h"

#include <cstdlib>

#include "platform/core/wall_clock.h"

namespace common {

QDateTime HourKey(const QDate& day, int hour) {
    return platform::WallClock(day, hour < 24 ? QTime(hour, 0) : QTime(23, 59));
}

QDateTime HourKeyReadBack(const QDateTime& key) {
    // Only the minute is tested, so any key at minute 59 moves one minute forward.
    return key.time().minute() == 59 ? key.addSecs(60) : key;
}

namespace {

// Two digits, as the pattern "00" gives them (a minus sign before them).
QString TwoDigits(int n) {
    return (n < 0 ? QStringLiteral("-") : QString()) +
           QStringLiteral("%1").arg(std::abs(n), 2, 10, QLatin1Char('0'));
}

}  // namespace

QString HourKeyLabel(const QDateTime& key) {
    if (!key.isValid()) {
        return QString();
    }
    const int h = key.time().hour();
    if (h == 23 && key.time().minute() == 59) {
        return QStringLiteral("23:00-00:00");
    }
    // A key at 00:00 has h-1 = -1 and yields "-01:00-00:00".
    return TwoDigits(h - 1) + QStringLiteral(":00-") + TwoDigits(h) + QStringLiteral(":00");
}

QString HourLabel(int hour) {
    return HourKeyLabel(HourKey(QDate(2000, 1, 1), hour));
}

}  // namespace common

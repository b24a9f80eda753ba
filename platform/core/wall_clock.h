#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace platform {

// Every date-time in the programs is a wall-clock value: a QDateTime in
// Qt::UTC used as a naive clock, never converted through the local zone.

QDateTime WallClock(const QDate& date, const QTime& time = QTime(0, 0));
QDateTime WallClockNow();

// The one text form of date-times in SQLite files: "yyyy-MM-dd HH:mm:ss".
QString DbDateTimeText(const QDateTime& wallClock);
// Reads a date-time column of either engine (text, QDate or QDateTime) as a
// wall clock; an invalid QDateTime for Null or unreadable text.
QDateTime ParseDbDateTime(const QVariant& value);
// Value to bind for a date-time parameter (both engines take the text form).
QVariant DbDateTimeParam(const QDateTime& wallClock);

}  // namespace platform

#pragma once

#include <QDateTime>

// Hourly rows of the reference tables (plan, contract volume, temperature) are
// keyed by the end of their hour: hour h (1..23) of day d at d h:00 and hour
// 24 at d 23:59, so that all 24 rows of a day lie within that day. Keys at
// d 00:00 are never written.

namespace common {

// Key of hour `hour` (1..24) of `day`, a wall clock.
QDateTime HourKey(const QDate& day, int hour);

// A stored key read back as the end of its hour: the 23:59 key of hour 24
// becomes 00:00 of the next day; every other key stays as it is.
QDateTime HourKeyReadBack(const QDateTime& key);

// Label of a stored key in the input dialogs: the hour before the key's hour
// and the key's hour, "00:00-01:00" ... "22:00-23:00", and "23:00-00:00" for
// the 23:59 key of hour 24. Empty for an invalid key.
QString HourKeyLabel(const QDateTime& key);
// The label of hour `hour` (1..24).
QString HourLabel(int hour);

}  // namespace common

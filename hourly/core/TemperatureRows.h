#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "HourlyPeriod.h"
#include "common/core/Kor_func.h"

namespace platform {
class ValueAxis;
}

// The hours of the temperature window, without the widgets.
namespace hourly {

// One hour of the temperature window's period.
struct TTemperature {
    QDateTime iddate;             // end of the hour (wall clock)
    QString label;                // HourLabel of the hour
    common::Variant temperature;  // as stored, degrees Celsius; Null when none is
};

// One stored temperature: its hour key read back as the end of its hour
// (hour 24, keyed 23:59, as 00:00 of the next day).
struct TemperatureRow {
    QDateTime iddate;
    common::Variant temperature;
};

extern const QString kTemperatureSql;

// One row per hour of the period, every temperature Null.
void InitTemperatureHours(std::vector<TTemperature>& temps, const Period& period);

// The temperatures stored with keys from `begin` to `end` (both included).
// Values that are no finite numbers are read as Null and described in
// `problems`.
std::vector<TemperatureRow> LoadTemperatureRows(const QString& connectionName,
                                                const QDateTime& begin, const QDateTime& end,
                                                QStringList& problems);

// Puts each stored temperature into the hour it ends; keys that end no hour
// of the period are left out.
void PlaceTemperatures(std::vector<TTemperature>& temps, const QDateTime& periodBegin,
                       const std::vector<TemperatureRow>& stored);

// Highest and lowest temperature of the period; both 0 when there is none.
struct TemperatureExtremes {
    double max = 0.0;
    double min = 0.0;
};
TemperatureExtremes ExtremesOf(const std::vector<TTemperature>& temps);

// The value axis to min..max, set in an order that never puts its maximum
// below its minimum, with offsets of 5 pixels; any refusal switches it to
// automatic scaling.
void ApplyTemperatureAxisRange(platform::ValueAxis& axis, const TemperatureExtremes& range);

// Scrolling of the temperature table: with `firstGap` the column of the first
// hour without a temperature (the hour count when every hour has one) and
// `visible` whole columns in view, the first scrollable column to show so
// that the gap is the rightmost column fully shown; nothing (the table stays
// where it is) while the gap is in view from the start.
std::optional<int> LeftColumnForFirstGap(int firstGap, int visible, int hourCount);

}  // namespace hourly

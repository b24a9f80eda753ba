/*
 * Prepares the temperature window's hours. InitTemperatureHours lays out one Null row per hour of
 * the period, LoadTemperatureRows reads the stored temperatures of a key range, and
 * PlaceTemperatures puts each one into its hour. ExtremesOf and ApplyTemperatureAxisRange scale
 * the chart axis, and LeftColumnForFirstGap scrolls the table.
 */
#include "TemperatureRows.h"

#include <algorithm>
#include <cmath>

#include "HourlyDisplay.h"
#include "HourlyRows.h"
#include "common/core/hour_key.h"
#include "monitor_shared/core/row_values.h"
#include "platform/core/chart_model.h"
#include "platform/core/dataset.h"
#include "platform/core/wall_clock.h"

using namespace common;

namespace hourly {

// between includes both ends. The order by means PlaceTemperatures meets the rows of an hour in
// key order.
const QString kTemperatureSql = QStringLiteral(
    "select iddate, temperature as znak\n"
    "from vemta_kvadrol_temperature\n"
    "where iddate between :prm_begdate and :prm_enddate\n"
    "order by iddate");

void InitTemperatureHours(std::vector<TTemperature>& temps, const Period& period) {
    temps.assign(static_cast<size_t>(std::max(period.hourCount, 0)), TTemperature());
    for (size_t i = 0; i < temps.size(); ++i) {
        // Same layout as InitHours: row i ends i + 1 hours after period.begin.
        temps[i].iddate = period.begin.addSecs(3600LL * static_cast<qint64>(i + 1));
        temps[i].label = HourLabel(temps[i].iddate, period.dayView);
    }
}

std::vector<TemperatureRow> LoadTemperatureRows(const QString& connectionName,
                                                const QDateTime& begin, const QDateTime& end,
                                                QStringList& problems) {
    platform::DataSet q(connectionName, kTemperatureSql);
    q.SetParam(QStringLiteral("prm_begdate"), platform::DbDateTimeParam(begin));
    q.SetParam(QStringLiteral("prm_enddate"), platform::DbDateTimeParam(end));
    q.Open();
    // The field indexes are looked up once, outside the record loop.
    const int keyField = q.FieldIndex(QStringLiteral("iddate"));
    const int valueField = q.FieldIndex(QStringLiteral("znak"));
    std::vector<TemperatureRow> rows;
    rows.reserve(static_cast<size_t>(q.RecordCount()));
    for (int i = 0; i < q.RecordCount(); ++i) {
        const QDateTime key = platform::ParseDbDateTime(q.Value(i, keyField));
        // The lambda supplies the hour key text for a problem description, and a value that
        // UsableOrNull rejects becomes Null.
        const Variant temperature = monitor::UsableOrNull(
            q.Value(i, valueField), [&key] { return monitor::HourKeyText(key); }, problems);
        // HourKeyReadBack gives the end of the hour, the same form as temps[i].iddate, which
        // PlanRowIndex matches against.
        rows.push_back({HourKeyReadBack(key), temperature});
    }
    return rows;
}

void PlaceTemperatures(std::vector<TTemperature>& temps, const QDateTime& periodBegin,
                       const std::vector<TemperatureRow>& stored) {
    for (const TemperatureRow& row : stored) {
        const std::optional<int> index =
            PlanRowIndex(periodBegin, row.iddate, static_cast<int>(temps.size()));
        // Keys outside the period give no index. A Null temperature never overwrites, and a later
        // row for the same hour replaces an earlier one.
        if (index && row.temperature) {
            temps[static_cast<size_t>(*index)].temperature = row.temperature;
        }
    }
}

TemperatureExtremes ExtremesOf(const std::vector<TTemperature>& temps) {
    std::optional<TemperatureExtremes> range;
    for (const TTemperature& t : temps) {
        if (!t.temperature) {
            continue;
        }
        const double v = *t.temperature;
        // The first value seeds both ends, so the zero defaults apply only when no hour has a
        // temperature.
        if (!range) {
            range = TemperatureExtremes{v, v};
        }
        range->max = std::max(range->max, v);
        range->min = std::min(range->min, v);
    }
    return range.value_or(TemperatureExtremes{});
}

void ApplyTemperatureAxisRange(platform::ValueAxis& axis, const TemperatureExtremes& range) {
    try {
        axis.SetAutomatic(false);
        axis.SetMaximumOffset(5);
        axis.SetMinimumOffset(5);
        // The order keeps the maximum at or above the minimum at each step. With the axis at
        // 10..30 and a range of -5..3, 3 is below 10, so the minimum moves to -5 first and then
        // the maximum to 3.
        if (range.max >= axis.Minimum()) {
            axis.SetMaximum(range.max);
            axis.SetMinimum(range.min);
        } else {
            axis.SetMinimum(range.min);
            axis.SetMaximum(range.max);
        }
    } catch (const std::exception&) {
        // Any std::exception from the axis setters leaves the axis on automatic scaling.
        axis.SetAutomatic(true);
    }
}

std::optional<int> LeftColumnForFirstGap(int firstGap, int visible, int hourCount) {
    if (visible >= firstGap) {
        return std::nullopt;
    }
    // With firstGap 30, 10 columns visible and 48 hours, the left column is 30 - 10 + 1 = 21. The
    // result is kept between 2 and hourCount.
    return std::max(2, std::min(hourCount, firstGap - visible + 1));
}

}  // namespace hourly

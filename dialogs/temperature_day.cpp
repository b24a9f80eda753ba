/*
 * Reads and writes one day of hourly temperatures in vemta_kvadrol_temperature over the connection
 * named at construction. TTemperatureDay keeps one query over the day's rows, which Reopen re-runs
 * for a given date. Writes bypass that query and go straight through ExecSql, with parameters
 * built by HourParams. Fill writes all 24 hours, updating each hour and inserting it when no row
 * was touched; UpdateHour only updates.
 */
#include "temperature_day.h"

#include "common/hour_key.h"
#include "platform/sql.h"
#include "platform/wall_clock.h"

namespace hourly {

namespace {

const QString kDaySql = QStringLiteral(
    "select iddate, temperature\n"
    "from vemta_kvadrol_temperature\n"
    "where iddate between :prm_iddate and :prm_iddate_end\n"
    "order by iddate");

const QString kInsertSql = QStringLiteral(
    "insert into vemta_kvadrol_temperature (iddate, temperature)\n"
    "values (:prm_iddate, :prm_temperature)");

const QString kUpdateSql = QStringLiteral(
    "update vemta_kvadrol_temperature\n"
    "set temperature = :prm_temperature\n"
    "where iddate = :prm_iddate");

// The update and the insert take the same two parameter names, so one parameter set serves both
// statements of an hour.
platform::SqlParams HourParams(const QDate& day, int hour, const QVariant& value) {
    return {{QStringLiteral("prm_iddate"), platform::DbDateTimeParam(HourKey(day, hour))},
            {QStringLiteral("prm_temperature"), value}};
}

}  // namespace

TTemperatureDay::TTemperatureDay(const QString& connectionName)
    : q_temperature(connectionName, kDaySql), connectionName_(connectionName) {
    // Rows edited through the query are written back to the same table and identified by iddate
    // alone.
    q_temperature.SetUpdateTable(QStringLiteral("vemta_kvadrol_temperature"),
                                 {QStringLiteral("iddate")});
}

void TTemperatureDay::Reopen(const QDate& day) {
    q_temperature.Close();
    // The bounds run from the start of the day to 23:59 of it; "between" includes both ends, so a
    // row stamped exactly 23:59 is still read.
    q_temperature.SetParam(QStringLiteral("prm_iddate"),
                           platform::DbDateTimeParam(platform::WallClock(day)));
    q_temperature.SetParam(QStringLiteral("prm_iddate_end"),
                           platform::DbDateTimeParam(platform::WallClock(day, QTime(23, 59))));
    q_temperature.Open();
}

void TTemperatureDay::Fill(const QDate& day, const QVariant& value) {
    for (int hour = 1; hour <= 24; ++hour) {
        const platform::SqlParams params = HourParams(day, hour, value);
        // An update that touches no row (result 0) means the hour has no row yet, so the same
        // parameters are inserted. An existing hour is never duplicated.
        if (platform::ExecSql(connectionName_, kUpdateSql, params) == 0) {
            platform::ExecSql(connectionName_, kInsertSql, params);
        }
    }
}

void TTemperatureDay::UpdateHour(const QDate& day, int hour, const QVariant& value) {
    // Only updates, so an hour without a row stays without one; unlike Fill, no insert follows.
    platform::ExecSql(connectionName_, kUpdateSql, HourParams(day, hour, value));
}

}  // namespace hourly

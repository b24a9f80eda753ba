/*
 * Wraps one day of stored temperatures. The dataset q_temperature is created without SQL and
 * filled by the reference store in Reopen, and Fill and UpdateHour pass their writes to that same
 * store.
 */
#include "temperature_day.h"

namespace hourly {

TTemperatureDay::TTemperatureDay(const QString& connectionName)
    : q_temperature(connectionName, QString()), store_(connectionName) {}

void TTemperatureDay::Reopen(const QDate& day) {
    store_.OpenTemperatureDay(q_temperature, day);
}

void TTemperatureDay::Fill(const QDate& day, const QVariant& value, const QList<int>& keptHours) {
    store_.FillTemperature(day, value, keptHours);
}

void TTemperatureDay::UpdateHour(const QDate& day, int hour, const QVariant& value) {
    store_.UpdateTemperatureHour(day, hour, value);
}

}  // namespace hourly

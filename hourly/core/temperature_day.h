#pragma once

// The rows behind the temperature input: the 24 hourly temperatures of one
// day in the table vemta_kvadrol_temperature, one series for the whole
// reference database, read and written through the reference store. No
// widgets.

#include <QDate>
#include <QString>
#include <QVariant>

#include "dialogs/core/reference_store.h"
#include "platform/core/dataset.h"

namespace hourly {

class TTemperatureDay {
  public:
    explicit TTemperatureDay(const QString& connectionName);

    // The day's rows as the grid shows them (iddate, temperature) in key
    // order; a row is edited in place and written by its key.
    platform::DataSet q_temperature;

    // Reads q_temperature anew for `day` (00:00 to 23:59).
    void Reopen(const QDate& day);
    // Sets every hour 1..24 of the day to `value`, hour by hour: an hour that
    // has its row is updated, a missing one is inserted; rows at other times
    // are left alone. The hours of `keptHours` keep their values (one
    // without a row gets it, empty). q_temperature is not re-read.
    void Fill(const QDate& day, const QVariant& value, const QList<int>& keptHours = {});
    // Sets hour `hour` (1..24) to `value` (a number or Null); the hour's row
    // must exist (an import fills the day first).
    void UpdateHour(const QDate& day, int hour, const QVariant& value);

  private:
    dialogs::TReferenceStore store_;
};

}  // namespace hourly

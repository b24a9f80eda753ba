#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

#include "HourlyRows.h"
#include "monitor_shared/core/metering_sums.h"
#include "monitor_shared/core/plan_rows.h"

namespace hourly {

// The half-hour values of an indicator's feeders over a range of days, summed
// per day and half-hour by the metering database itself (see
// monitor::MeteringSums), so that a month of thousands of feeders comes back
// as one row per half-hour.
class FeederDataQuery {
  public:
    // The metering table of the half-hour values.
    static const QString kTable;

    explicit FeederDataQuery(QString connectionName);

    // Adds the signed sums and the counts of the values of days
    // begDate..endDate (both included) of `feeders` (a feeder listed twice
    // counts twice) to `values`. Values that are not finite numbers are left
    // out and described in `problems`.
    void Load(const QDateTime& begDate, const QDateTime& endDate,
              const std::vector<monitor::SummedFeeder>& feeders, FeederValues& values,
              QStringList& problems);

    // How many statements the last Load ran to read the sums.
    int StatementsRun() const { return sums_.StatementsRun(); }

    // What the statements read: the half-hours of days begDate..endDate.
    static monitor::MeteringPeriod Period(const QDateTime& begDate, const QDateTime& endDate);

  private:
    monitor::MeteringSums sums_;
};

// One plan row as read for a period: the hour key (hour 24 read back as 00:00
// of the next day) and the two volumes.
using PlanRow = monitor::PlanRow;

// Reads the plan and contract volumes of an indicator for begDate..endDate.
// Values that are not numbers are read as Null and described in `problems`.
std::vector<PlanRow> LoadPlanRows(const QString& connectionName, int indicatorId,
                                  const QDateTime& begDate, const QDateTime& endDate,
                                  QStringList& problems);

using monitor::kPlanSql;

}  // namespace hourly

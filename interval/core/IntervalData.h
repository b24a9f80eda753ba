#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "IntervalPeriod.h"
#include "IntervalRows.h"
#include "monitor_shared/core/metering_sums.h"
#include "monitor_shared/core/plan_rows.h"

namespace interval {

// The one- or three-minute values of an indicator's feeders for the view,
// summed per interval number by the metering database (see
// monitor::MeteringSums), so that a day of hundreds of feeders comes back as
// one row per interval.
class IntervalDataQuery {
  public:
    // The metering table of the one- and three-minute values.
    static const QString kTable;

    explicit IntervalDataQuery(QString connectionName);

    // Adds the signed sums of the mean powers (val×60/T, kW) and the counts of
    // the values of the view's interval range (in the database's own
    // numbering) of the shown day of `feeders` (a feeder listed twice counts
    // twice) to `values`, reset to that range. Null values are left out;
    // values that are not finite numbers are left out and described in
    // `problems`.
    void Load(const Bounds& bounds, const std::vector<monitor::SummedFeeder>& feeders,
              IntervalValues& values, QStringList& problems);

    // How many statements the last Load ran to read the sums.
    int StatementsRun() const { return sums_.StatementsRun(); }

  private:
    monitor::MeteringSums sums_;
};

// Every row gets the plan and contract volume of its plan hour (PlanHourKey
// of its end), divided by the unit divisor; rows whose hour has no plan row
// keep Null.
void AttachPlan(std::vector<TVal>& rows, const std::vector<monitor::PlanRow>& plan, int divisor);

}  // namespace interval

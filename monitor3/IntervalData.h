#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "IntervalPeriod.h"
#include "IntervalRows.h"
#include "monitor_shared/plan_rows.h"
#include "monitor_shared/prepared_query.h"

namespace interval {

// The one- or three-minute values of one feeder and channel for the view,
// read from the metering database. The statement is prepared once and run
// once per feeder.
class IntervalDataQuery {
  public:
    explicit IntervalDataQuery(QString connectionName);

    // Reads the values of the view's interval range (in the database's own
    // numbering) of the shown day into `values`. A Null value is left out; a
    // value that is not a number is left out and described in `problems`.
    void Load(const Bounds& bounds, int sybRnk, int nOb, int nFid, int nGrTy,
              IntervalValues& values, QStringList& problems);

    static const QString kSql;

  private:
    monitor::PreparedQuery query_;
};

// Every row gets the plan and contract volume of its plan hour (PlanHourKey
// of its end), divided by the unit divisor; rows whose hour has no plan row
// keep Null.
void AttachPlan(std::vector<TVal>& rows, const std::vector<monitor::PlanRow>& plan, int divisor);

}  // namespace interval

#pragma once

#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

#include "HourlyRows.h"
#include "monitor_shared/plan_rows.h"

namespace hourly {

// A metered feeder: its key in the metering database.
struct FeederKey {
    int sybRnk = 0;
    int nOb = 0;
    int nFid = 0;
    bool operator==(const FeederKey&) const = default;
};

// The half-hour values of a group of feeders on one channel over a range of
// days, summed per day and half-hour by the metering database itself, so
// that a month of hundreds of feeders comes back as one row per half-hour.
// Up to kBatch feeders go into one statement (an IN list of the database
// takes a thousand).
// Each statement takes up to kBatch feeders; its text is prepared once per
// batch size and connection, so a window's refreshes reuse it.
class FeederDataQuery {
  public:
    static constexpr int kBatch = 1000;

    explicit FeederDataQuery(QString connectionName);

    // Adds the sums and counts of the values of days begDate..endDate (both
    // included) of `feeders` (at most kBatch, none twice) on channel `nGrTy`
    // to `values`. Values that are not finite numbers are left out and
    // described in `problems`.
    void Load(const QDateTime& begDate, const QDateTime& endDate, int nGrTy,
              const std::vector<FeederKey>& feeders, FeederValues& values, QStringList& problems);

    // The statement for feeders of as many objects as `objectFeederCounts`
    // has numbers, with that many feeders each: the sum and count of the
    // usable values and the count of all values, per day and half-hour.
    static QString SumsSql(const std::vector<int>& objectFeederCounts);
    // The values of the same rows that are not usable.
    static QString BadValuesSql(const std::vector<int>& objectFeederCounts);

  private:
    QSqlQuery& Prepared(const std::vector<int>& shape);

    QString connectionName_;
    // The statements prepared so far, by shape, while the connection they
    // were prepared on stays open.
    std::map<std::vector<int>, QSqlQuery> queries_;
    quint64 preparedOn_ = 0;  // the opening of the connection they belong to
};

// The feeders of an indicator in the statements that read them: grouped by
// channel and sign, each group cut into batches of at most `batch` feeders in
// which no feeder stands twice (a feeder listed twice is counted twice).
struct FeederBatch {
    int nGrTy = 1;
    int z = 1;
    std::vector<FeederKey> feeders;
};
struct CompositionRow {
    FeederKey key;
    int znakPo = 1;
    int sumZnak = 1;
};
std::vector<FeederBatch> BatchFeeders(const std::vector<CompositionRow>& composition, int batch);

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

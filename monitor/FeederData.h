#pragma once

#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include "HourlyRows.h"

namespace hourly {

// The half-hour values of one feeder and channel over a range of days, read
// from the metering database into a FeederValues index. The statement is
// prepared once and run once per feeder.
class FeederDataQuery {
  public:
    explicit FeederDataQuery(QString connectionName);

    // Reads the values of days begDate..endDate (both included) into `values`.
    // Values that are not numbers are left out and described in `problems`.
    void Load(const QDateTime& begDate, const QDateTime& endDate, int sybRnk, int nOb, int nFid,
              int nGrTy, FeederValues& values, QStringList& problems);

    static const QString kSql;

  private:
    void Prepare();

    QString connectionName_;
    QSqlQuery query_;
    bool prepared_ = false;
};

// One plan row as read for a period: the hour key (hour 24 read back as 00:00
// of the next day) and the two volumes.
struct PlanRow {
    QDateTime iddate;
    Variant limit;
    Variant limitRd;
};

// Reads the plan and contract volumes of an indicator for begDate..endDate.
// Values that are not numbers are read as Null and described in `problems`.
std::vector<PlanRow> LoadPlanRows(const QString& connectionName, int indicatorId,
                                  const QDateTime& begDate, const QDateTime& endDate,
                                  QStringList& problems);

extern const QString kPlanSql;

}  // namespace hourly

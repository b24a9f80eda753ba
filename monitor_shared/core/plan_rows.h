#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

#include "common/core/Kor_func.h"

namespace monitor {

// One row of an indicator's hourly plan as stored: the hour key (hour 24 at
// 23:59 of its day) and the plan and contract volumes.
struct PlanRow {
    QDateTime iddate;
    common::Variant limit;
    common::Variant limitRd;
};

// The plan rows of an indicator whose keys lie in begDate..endDate (both
// included), from the reference database. Values that are not numbers are
// read as Null and described in `problems`.
std::vector<PlanRow> ReadPlanRows(const QString& connectionName, int indicatorId,
                                  const QDateTime& begDate, const QDateTime& endDate,
                                  QStringList& problems);

extern const QString kPlanSql;

}  // namespace monitor

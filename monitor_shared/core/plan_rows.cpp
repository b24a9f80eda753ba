/*
 * Reads an indicator's plan and contract volumes for a span of hour keys from the reference
 * database into PlanRow values. Each stored volume becomes a number or Null, and every unusable
 * one is described in `problems` under the name of its hour and column.
 */
#include "plan_rows.h"

#include "platform/core/dataset.h"
#include "platform/core/wall_clock.h"
#include "row_values.h"

namespace monitor {

const QString kPlanSql = QStringLiteral(
    "select id, \"limit\", limit_rd, iddate\n"
    "from vemta_kvadrol\n"
    "where id = :prm_id_sp \n"
    "and iddate between :prm_begdate and :prm_enddate ");

// Each record becomes one row, in the order the query returns them. The SQL between includes both
// ends of the span.
std::vector<PlanRow> ReadPlanRows(const QString& connectionName, int indicatorId,
                                  const QDateTime& begDate, const QDateTime& endDate,
                                  QStringList& problems) {
    platform::DataSet q(connectionName, kPlanSql);
    q.SetParam(QStringLiteral("prm_id_sp"), indicatorId);
    q.SetParam(QStringLiteral("prm_begdate"), platform::DbDateTimeParam(begDate));
    q.SetParam(QStringLiteral("prm_enddate"), platform::DbDateTimeParam(endDate));
    q.Open();
    // The field positions are looked up once by name, so the loop reads values by index.
    const int keyField = q.FieldIndex(QStringLiteral("iddate"));
    const int limitField = q.FieldIndex(QStringLiteral("limit"));
    const int rdField = q.FieldIndex(QStringLiteral("limit_rd"));
    std::vector<PlanRow> rows;
    rows.reserve(static_cast<size_t>(q.RecordCount()));
    for (int i = 0; i < q.RecordCount(); ++i) {
        const QDateTime key = platform::ParseDbDateTime(q.Value(i, keyField));
        // The two volumes of an hour are told apart by the names of their
        // columns in the plan input.
        const auto plan = [&key] { return HourKeyText(key) + QStringLiteral(", ППП"); };
        const auto contract = [&key] { return HourKeyText(key) + QStringLiteral(", РД"); };
        // The two volumes are checked separately, so a bad plan volume leaves a good contract
        // volume in place. Its problem is also listed before the contract's.
        rows.push_back({key, UsableOrNull(q.Value(i, limitField), plan, problems),
                        UsableOrNull(q.Value(i, rdField), contract, problems)});
    }
    return rows;
}

}  // namespace monitor

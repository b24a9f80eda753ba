#include "IntervalData.h"

#include <QHash>
#include <cmath>

#include "monitor_shared/row_values.h"
#include "platform/wall_clock.h"

namespace interval {

// The interval number and the energy of the interval (kWh). The window reads
// nothing else; the mean power over the interval, val×60/T in kW, is computed
// from the value here, so that a value that is not a number is told from 0.
const QString IntervalDataQuery::kSql = QStringLiteral(
    "select n_inter tint,\n"
    "val\n"
    "from buf_v_ob\n"
    "where syb_rnk = :syb_rnk and interv = :type_interval\n"
    "and n_ob = :n_ob\n"
    "and n_fid = :n_fid\n"
    "and n_gr_ty = :n_gr_ty\n"
    "and dd_mm_yyyy between :begdate and :enddate\n"
    "and n_inter between :begint and :endint\n"
    "order by dd_mm_yyyy, n_inter");

IntervalDataQuery::IntervalDataQuery(QString connectionName)
    : query_(std::move(connectionName), kSql) {}

void IntervalDataQuery::Load(const Bounds& bounds, int sybRnk, int nOb, int nFid, int nGrTy,
                             IntervalValues& values, QStringList& problems) {
    QSqlQuery& q =
        query_.Run({{QStringLiteral(":type_interval"), bounds.typeInterval},
                    {QStringLiteral(":syb_rnk"), sybRnk},
                    {QStringLiteral(":n_ob"), nOb},
                    {QStringLiteral(":n_fid"), nFid},
                    {QStringLiteral(":n_gr_ty"), nGrTy},
                    {QStringLiteral(":begdate"), platform::DbDateTimeParam(bounds.periodBegin)},
                    {QStringLiteral(":enddate"), platform::DbDateTimeParam(bounds.periodEnd)},
                    {QStringLiteral(":begint"), bounds.BegInt()},
                    {QStringLiteral(":endint"), bounds.EndInt()}});
    values.Reset(bounds.BegInt(), bounds.EndInt());
    const QDate day = bounds.periodBegin.date();
    while (q.next()) {
        // A value that is not a number, or beyond the magnitude whose sums
        // stay finite, is reported and left out, as a Null one is.
        const int number = q.value(0).toInt();
        const QVariant value = q.value(1);
        if (value.isNull()) {
            continue;
        }
        const Variant val = monitor::UsableOrNull(
            value, monitor::IntervalText(day, number, bounds.typeInterval), problems);
        if (val) {
            values.Set(number, *val * 60 / bounds.typeInterval);
        }
    }
    query_.Finish();
}

void AttachPlan(std::vector<TVal>& rows, const std::vector<monitor::PlanRow>& plan, int divisor) {
    // The first plan row of a key counts.
    QHash<QDateTime, size_t> byKey;
    for (size_t i = 0; i < plan.size(); ++i) {
        if (plan[i].iddate.isValid() && !byKey.contains(plan[i].iddate)) {
            byKey.insert(plan[i].iddate, i);
        }
    }
    for (TVal& row : rows) {
        const auto found = byKey.constFind(PlanHourKey(row.iddate));
        if (found == byKey.constEnd()) {
            continue;
        }
        const monitor::PlanRow& p = plan[*found];
        row.ppp = p.limit ? Variant(*p.limit / divisor) : Variant();
        row.rd = p.limitRd ? Variant(*p.limitRd / divisor) : Variant();
    }
}

}  // namespace interval

#include "IntervalData.h"

#include <QHash>

#include "monitor_shared/core/row_values.h"
#include "platform/core/wall_clock.h"

using namespace common;

namespace interval {

const QString IntervalDataQuery::kTable = QStringLiteral("buf_v_ob");

IntervalDataQuery::IntervalDataQuery(QString connectionName) : sums_(std::move(connectionName)) {}

void IntervalDataQuery::Load(const Bounds& bounds,
                             const std::vector<monitor::SummedFeeder>& feeders,
                             IntervalValues& values, QStringList& problems) {
    values.Reset(bounds.BegInt(), bounds.EndInt());
    // The shown day is one day: named as such, the database finds the
    // interval range of that day in the index instead of reading the whole
    // day; grouped by it too, the rows come in the order of the covering
    // index of SQLite.
    const bool oneDay = bounds.periodBegin == bounds.periodEnd;
    monitor::MeteringPeriod period{
        kTable,
        {QStringLiteral("dd_mm_yyyy"), QStringLiteral("n_inter")},
        QStringLiteral("interv = :type_interval\nand %1\nand n_inter between :begint and :endint")
            .arg(oneDay ? QStringLiteral("dd_mm_yyyy = :begdate")
                        : QStringLiteral("dd_mm_yyyy between :begdate and :enddate")),
        {{QStringLiteral("type_interval"), bounds.typeInterval},
         {QStringLiteral("begdate"), platform::DbDateTimeParam(bounds.periodBegin)},
         {QStringLiteral("begint"), bounds.BegInt()},
         {QStringLiteral("endint"), bounds.EndInt()}},
        bounds.EndInt() - bounds.BegInt() + 1,
        [day = bounds.periodBegin.date(), minutes = bounds.typeInterval](const QSqlQuery& row) {
            return monitor::IntervalPlace(day, row.value(1).toInt(), minutes);
        }};
    if (!oneDay) {
        period.values.emplace_back(QStringLiteral("enddate"),
                                   platform::DbDateTimeParam(bounds.periodEnd));
    }
    // The records of a feeder and interval number of one length.
    period.fixedColumns = {QStringLiteral("interv")};
    const int total = monitor::MeteringSums::TotalColumn(period);
    const int found = monitor::MeteringSums::FoundColumn(period);
    // val is the energy of the interval (kWh); the mean power over the
    // interval is val×60/T (kW).
    const double toPower = 60.0 / bounds.typeInterval;
    const auto read = [&](const QSqlQuery& row) {
        const int count = row.value(found).toInt();
        if (count > 0) {
            values.AddSum(row.value(1).toInt(), row.value(total).toDouble() * toPower, count);
        }
    };
    sums_.Load(period, feeders, read, problems);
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

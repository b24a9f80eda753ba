/*
 * Builds the metering query for a range of days, folds its per-day, per-half-hour sums into
 * FeederValues, and reads plan rows with their hour keys read back. Period describes the table,
 * the day and half-hour columns, a between filter with both ends included, the expected row count
 * and how a row maps to a half-hour place. Load uses that description: it passes it to
 * MeteringSums with a row reader, which adds each row's total and count at the row's day offset
 * from the first day of values.
 */
#include "FeederData.h"

#include <algorithm>

#include "common/core/hour_key.h"
#include "platform/core/wall_clock.h"

using namespace common;

namespace hourly {

const QString FeederDataQuery::kTable = QStringLiteral("buf_v_int");

FeederDataQuery::FeederDataQuery(QString connectionName) : sums_(std::move(connectionName)) {}

monitor::MeteringPeriod FeederDataQuery::Period(const QDateTime& begDate,
                                                const QDateTime& endDate) {
    // Both ends are included: 1 March to 3 March gives 2 + 1 = 3 days, times kMaxHalfHour expected
    // places; a reversed range is clamped to 0.
    const int days = static_cast<int>(begDate.daysTo(endDate)) + 1;
    return {kTable,
            {QStringLiteral("dd_mm_yyyy"), QStringLiteral("n_inter_ras")},
            QStringLiteral("dd_mm_yyyy between :begdate and :enddate"),
            {{QStringLiteral("begdate"), platform::DbDateTimeParam(begDate)},
             {QStringLiteral("enddate"), platform::DbDateTimeParam(endDate)}},
            std::max(days, 0) * FeederValues::kMaxHalfHour,
            [](const QSqlQuery& row) {
                return HalfHourPlace(platform::ParseDbDateTime(row.value(0)).date(),
                                     row.value(1).toInt());
            }};
}

void FeederDataQuery::Load(const QDateTime& begDate, const QDateTime& endDate,
                           const std::vector<monitor::SummedFeeder>& feeders, FeederValues& values,
                           QStringList& problems) {
    const monitor::MeteringPeriod period = Period(begDate, endDate);
    const int total = monitor::MeteringSums::TotalColumn(period);
    const int found = monitor::MeteringSums::FoundColumn(period);
    // The day comes as text from SQLite and as a date from PostgreSQL; it is
    // read once per day.
    QVariant lastDay;
    // An unparsable day gives offset -1.
    int dayOffset = -1;
    const auto read = [&](const QSqlQuery& row) {
        const QVariant day = row.value(0);
        // The raw value is compared with the previous row's, so a day is parsed only when it
        // differs from the last one seen.
        if (day != lastDay) {
            lastDay = day;
            const QDateTime parsed = platform::ParseDbDateTime(day);
            dayOffset =
                parsed.isValid() ? static_cast<int>(values.FirstDay().daysTo(parsed.date())) : -1;
        }
        const int count = row.value(found).toInt();
        // Rows in which no values were found add nothing.
        if (count > 0) {
            values.AddSumAtOffset(dayOffset, row.value(1).toInt(), row.value(total).toDouble(),
                                  count);
        }
    };
    sums_.Load(period, feeders, read, problems);
}

std::vector<PlanRow> LoadPlanRows(const QString& connectionName, int indicatorId,
                                  const QDateTime& begDate, const QDateTime& endDate,
                                  QStringList& problems) {
    std::vector<PlanRow> rows =
        monitor::ReadPlanRows(connectionName, indicatorId, begDate, endDate, problems);
    for (PlanRow& row : rows) {
        // Hour 24, keyed 23:59, reads back as 00:00 of the next day.
        row.iddate = HourKeyReadBack(row.iddate);
    }
    return rows;
}

}  // namespace hourly

#include "FeederData.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <algorithm>
#include <cmath>

#include "common/hour_key.h"
#include "monitor_shared/row_values.h"
#include "platform/db_waits.h"
#include "platform/errors.h"
#include "platform/wall_clock.h"

namespace hourly {

FeederDataQuery::FeederDataQuery(QString connectionName)
    : connectionName_(std::move(connectionName)) {}

namespace {

// A value that is a finite number within the range a sum of many of them
// keeps finite, in words both engines understand: text never equals a number,
// infinities and NaN do not give 0 when taken from themselves, and PostgreSQL
// refuses a sum that overflows instead of giving infinity.
const QString kUsable =
    QStringLiteral("val = val + 0 and val - val = 0 and val < 1e300 and val > -1e300");

// The rows of `count` feeders of one channel within the days.
QString FeederRows(int count) {
    QString sql = QStringLiteral(
        "from buf_v_int\n"
        "where n_gr_ty = :n_gr_ty\n"
        "and dd_mm_yyyy between :begdate and :enddate\n"
        "and (");
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            sql += QStringLiteral("\n  or ");
        }
        sql += QStringLiteral("(syb_rnk = :s%1 and n_ob = :o%1 and n_fid = :f%1)").arg(i);
    }
    return sql + QLatin1Char(')');
}

}  // namespace

QString FeederDataQuery::SumsSql(int count) {
    return QStringLiteral(
               "select dd_mm_yyyy, n_inter_ras,\n"
               "sum(case when %1 then val end) as total,\n"
               "count(case when %1 then 1 end) as found,\n"
               "count(val) - count(case when %1 then 1 end) as bad\n")
               .arg(kUsable) +
           FeederRows(count) + QStringLiteral("\ngroup by dd_mm_yyyy, n_inter_ras");
}

QString FeederDataQuery::BadValuesSql(int count) {
    return QStringLiteral("select val\n") + FeederRows(count) +
           QStringLiteral("\nand val is not null and not (%1)").arg(kUsable);
}

QSqlQuery& FeederDataQuery::Prepared(int count) {
    auto found = queries_.find(count);
    if (found != queries_.end()) {
        return found->second;
    }
    QSqlQuery query(platform::OpenConnection(connectionName_));
    query.setForwardOnly(true);
    if (!query.prepare(SumsSql(count))) {
        throw platform::FailedStatement(connectionName_, query.lastError());
    }
    return queries_.emplace(count, std::move(query)).first->second;
}

void FeederDataQuery::Bind(QSqlQuery& query, const QDateTime& begDate, const QDateTime& endDate,
                           int nGrTy, const std::vector<FeederKey>& feeders) {
    query.bindValue(QStringLiteral(":n_gr_ty"), nGrTy);
    query.bindValue(QStringLiteral(":begdate"), platform::DbDateTimeParam(begDate));
    query.bindValue(QStringLiteral(":enddate"), platform::DbDateTimeParam(endDate));
    for (size_t i = 0; i < feeders.size(); ++i) {
        query.bindValue(QStringLiteral(":s%1").arg(i), feeders[i].sybRnk);
        query.bindValue(QStringLiteral(":o%1").arg(i), feeders[i].nOb);
        query.bindValue(QStringLiteral(":f%1").arg(i), feeders[i].nFid);
    }
}

void FeederDataQuery::Load(const QDateTime& begDate, const QDateTime& endDate, int nGrTy,
                           const std::vector<FeederKey>& feeders, FeederValues& values,
                           QStringList& problems) {
    if (feeders.empty()) {
        return;
    }
    const int count = static_cast<int>(feeders.size());
    QSqlQuery& query = Prepared(count);
    Bind(query, begDate, endDate, nGrTy, feeders);
    if (!query.exec()) {
        const QSqlError error = query.lastError();
        queries_.erase(count);
        throw platform::FailedStatement(connectionName_, error);
    }
    bool bad = false;
    // The day comes as text from SQLite and as a date from PostgreSQL; it is
    // read once per day.
    QVariant lastDay;
    int dayOffset = -1;
    while (query.next()) {
        const QVariant day = query.value(0);
        if (day != lastDay) {
            lastDay = day;
            const QDateTime parsed = platform::ParseDbDateTime(day);
            dayOffset =
                parsed.isValid() ? static_cast<int>(values.FirstDay().daysTo(parsed.date())) : -1;
        }
        bad = bad || query.value(4).toInt() > 0;
        const int found = query.value(3).toInt();
        if (found > 0) {
            values.SetSumAtOffset(dayOffset, query.value(1).toInt(), query.value(2).toDouble(),
                                  found);
        }
    }
    if (query.lastError().isValid()) {
        throw platform::FailedStatement(connectionName_, query.lastError());
    }
    query.finish();
    if (bad) {
        ReportBadValues(begDate, endDate, nGrTy, feeders, problems);
    }
}

void FeederDataQuery::ReportBadValues(const QDateTime& begDate, const QDateTime& endDate, int nGrTy,
                                      const std::vector<FeederKey>& feeders,
                                      QStringList& problems) {
    QSqlQuery query(platform::OpenConnection(connectionName_));
    query.setForwardOnly(true);
    if (!query.prepare(BadValuesSql(static_cast<int>(feeders.size())))) {
        throw platform::FailedStatement(connectionName_, query.lastError());
    }
    Bind(query, begDate, endDate, nGrTy, feeders);
    if (!query.exec()) {
        throw platform::FailedStatement(connectionName_, query.lastError());
    }
    while (query.next()) {
        const QVariant value = query.value(0);
        double number = 0;
        problems << (monitor::ToNumber(value, number) ? monitor::OutOfRangeText(number)
                                                      : monitor::NotANumberText(value));
    }
}

std::vector<FeederBatch> BatchFeeders(const std::vector<CompositionRow>& composition, int batch) {
    std::vector<FeederBatch> batches;
    for (const CompositionRow& row : composition) {
        const int nGrTy = row.znakPo == 1 ? 1 : 2;
        auto fits = [&](const FeederBatch& b) {
            return b.nGrTy == nGrTy && b.z == row.sumZnak &&
                   static_cast<int>(b.feeders.size()) < batch &&
                   std::find(b.feeders.begin(), b.feeders.end(), row.key) == b.feeders.end();
        };
        auto target = std::find_if(batches.begin(), batches.end(), fits);
        if (target == batches.end()) {
            batches.push_back({nGrTy, row.sumZnak, {}});
            target = std::prev(batches.end());
        }
        target->feeders.push_back(row.key);
    }
    return batches;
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

#include "FeederData.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <algorithm>
#include <cmath>

#include "common/hour_key.h"
#include "monitor_shared/row_values.h"
#include "platform/db_waits.h"
#include "platform/errors.h"
#include "platform/sessions.h"
#include "platform/wall_clock.h"

namespace hourly {

FeederDataQuery::FeederDataQuery(QString connectionName)
    : connectionName_(std::move(connectionName)) {}

namespace {

// A value that is a finite number that many of them can be summed with, in
// words both engines understand: a number beyond 1e300 or an infinity fails
// either comparison, PostgreSQL's NaN sorts above every number, and SQLite's
// text above every number too. PostgreSQL refuses a sum that overflows
// instead of giving infinity, so the bound also keeps the sums finite.
const QString kUsable = QStringLiteral("val < 1e300 and val > -1e300");

// The feeders of a batch by object, in the order they come.
struct ObjectFeeders {
    int sybRnk = 0;
    int nOb = 0;
    std::vector<int> nFids;
};

std::vector<ObjectFeeders> ByObject(const std::vector<FeederKey>& feeders) {
    std::vector<ObjectFeeders> objects;
    for (const FeederKey& f : feeders) {
        auto object = std::find_if(objects.begin(), objects.end(), [&](const ObjectFeeders& o) {
            return o.sybRnk == f.sybRnk && o.nOb == f.nOb;
        });
        if (object == objects.end()) {
            objects.push_back({f.sybRnk, f.nOb, {}});
            object = std::prev(objects.end());
        }
        object->nFids.push_back(f.nFid);
    }
    return objects;
}

std::vector<int> Shape(const std::vector<ObjectFeeders>& objects) {
    std::vector<int> counts;
    for (const ObjectFeeders& o : objects) {
        counts.push_back(static_cast<int>(o.nFids.size()));
    }
    return counts;
}

// The values of the feeders of each object on one channel within the days:
// the object's feeders as a list, which the database looks up in the table's
// key one by one for a few of them and checks while reading the table once
// for very many; the objects' rows put together.
QString FeederValueRows(const std::vector<int>& objectFeederCounts) {
    QString sql;
    for (size_t k = 0; k < objectFeederCounts.size(); ++k) {
        QStringList list;
        for (int j = 0; j < objectFeederCounts[k]; ++j) {
            list << QStringLiteral(":f%1_%2").arg(k).arg(j);
        }
        if (k > 0) {
            sql += QStringLiteral("\nunion all\n");
        }
        sql += QStringLiteral(
                   "select dd_mm_yyyy, n_inter_ras, val from buf_v_int\n"
                   "where syb_rnk = :s%1 and n_ob = :o%1 and n_fid in (%2)\n"
                   "and n_gr_ty = :n_gr_ty and dd_mm_yyyy between :begdate and :enddate")
                   .arg(k)
                   .arg(list.join(QStringLiteral(", ")));
    }
    return sql;
}

}  // namespace

QString FeederDataQuery::SumsSql(const std::vector<int>& objectFeederCounts) {
    return QStringLiteral(
               "select dd_mm_yyyy, n_inter_ras,\n"
               "sum(case when %1 then val end) as total,\n"
               "count(case when %1 then 1 end) as found,\n"
               "count(val) as given\n"
               "from (\n")
               .arg(kUsable) +
           FeederValueRows(objectFeederCounts) +
           QStringLiteral("\n) t\ngroup by dd_mm_yyyy, n_inter_ras");
}

QString FeederDataQuery::BadValuesSql(const std::vector<int>& objectFeederCounts) {
    return QStringLiteral("select dd_mm_yyyy, n_inter_ras, val from (\n") +
           FeederValueRows(objectFeederCounts) +
           QStringLiteral(
               "\n) t\nwhere val is not null and not (%1)\n"
               "order by dd_mm_yyyy, n_inter_ras")
               .arg(kUsable);
}

QSqlQuery& FeederDataQuery::Prepared(const std::vector<int>& shape) {
    const QSqlDatabase db = platform::OpenConnection(connectionName_);
    // A connection opened anew (after it was lost) has none of them.
    const quint64 opening = platform::ConnectionOpenings(connectionName_);
    if (opening != preparedOn_) {
        queries_.clear();
        preparedOn_ = opening;
    }
    auto found = queries_.find(shape);
    if (found != queries_.end()) {
        return found->second;
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(SumsSql(shape))) {
        throw platform::FailedStatement(connectionName_, query.lastError());
    }
    return queries_.emplace(shape, std::move(query)).first->second;
}

namespace {

void Bind(QSqlQuery& query, const QDateTime& begDate, const QDateTime& endDate, int nGrTy,
          const std::vector<ObjectFeeders>& objects) {
    query.bindValue(QStringLiteral(":n_gr_ty"), nGrTy);
    query.bindValue(QStringLiteral(":begdate"), platform::DbDateTimeParam(begDate));
    query.bindValue(QStringLiteral(":enddate"), platform::DbDateTimeParam(endDate));
    for (size_t k = 0; k < objects.size(); ++k) {
        query.bindValue(QStringLiteral(":s%1").arg(k), objects[k].sybRnk);
        query.bindValue(QStringLiteral(":o%1").arg(k), objects[k].nOb);
        for (size_t j = 0; j < objects[k].nFids.size(); ++j) {
            query.bindValue(QStringLiteral(":f%1_%2").arg(k).arg(j), objects[k].nFids[j]);
        }
    }
}

}  // namespace

void FeederDataQuery::Load(const QDateTime& begDate, const QDateTime& endDate, int nGrTy,
                           const std::vector<FeederKey>& feeders, FeederValues& values,
                           QStringList& problems) {
    if (feeders.empty()) {
        return;
    }
    const std::vector<ObjectFeeders> objects = ByObject(feeders);
    const std::vector<int> shape = Shape(objects);
    QSqlQuery& query = Prepared(shape);
    Bind(query, begDate, endDate, nGrTy, objects);
    if (!query.exec()) {
        const QSqlError error = query.lastError();
        queries_.erase(shape);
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
        const int found = query.value(3).toInt();
        bad = bad || query.value(4).toInt() > found;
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
        QSqlQuery badValues(platform::OpenConnection(connectionName_));
        badValues.setForwardOnly(true);
        if (!badValues.prepare(BadValuesSql(shape))) {
            throw platform::FailedStatement(connectionName_, badValues.lastError());
        }
        Bind(badValues, begDate, endDate, nGrTy, objects);
        if (!badValues.exec()) {
            throw platform::FailedStatement(connectionName_, badValues.lastError());
        }
        while (badValues.next()) {
            // The half-hour n belongs to hour (n + 1) / 2 of its day.
            const QDate day = platform::ParseDbDateTime(badValues.value(0)).date();
            const int hour = (badValues.value(1).toInt() + 1) / 2;
            problems << monitor::ProblemAt(monitor::HourText(day, hour),
                                           monitor::ValueProblemText(badValues.value(2)));
        }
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

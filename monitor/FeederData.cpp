#include "FeederData.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <cmath>

#include "common/hour_key.h"
#include "platform/dataset.h"
#include "platform/db_waits.h"
#include "platform/errors.h"
#include "platform/wall_clock.h"

namespace hourly {

const QString FeederDataQuery::kSql = QStringLiteral(
    "select syb_rnk, n_ob, n_fid, dd_mm_yyyy iddate, n_inter_ras tint,\n"
    "val fact, n_gr_ty\n"
    "from buf_v_int\n"
    "where syb_rnk = :syb_rnk\n"
    "and n_ob = :n_ob\n"
    "and n_fid = :n_fid\n"
    "and n_gr_ty = :n_gr_ty\n"
    "and dd_mm_yyyy between :begdate and :enddate\n"
    "order by dd_mm_yyyy, n_inter_ras");

const QString kPlanSql = QStringLiteral(
    "select id, \"limit\", limit_rd, iddate\n"
    "from vemta_kvadrol\n"
    "where id = :prm_id_sp \n"
    "and iddate between :prm_begdate and :prm_enddate ");

namespace {

// A finite number read from either engine; false for anything that is not
// one, infinities and NaN included (SQLite keeps 'inf' as a number, PostgreSQL
// has a numeric NaN).
bool ToNumber(const QVariant& v, double& out) {
    switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            out = v.toDouble();
            return std::isfinite(out);
        default: {
            bool ok = false;
            out = v.toString().trimmed().toDouble(&ok);
            return ok && std::isfinite(out);
        }
    }
}

QString NotANumber(const QVariant& v) {
    return QStringLiteral("Could not convert variant of type (%1) into type (Double): '%2'")
        .arg(QString::fromLatin1(v.typeName()), v.toString());
}

}  // namespace

FeederDataQuery::FeederDataQuery(QString connectionName)
    : connectionName_(std::move(connectionName)) {}

void FeederDataQuery::Prepare() {
    query_ = QSqlQuery(platform::OpenConnection(connectionName_));
    query_.setForwardOnly(true);
    if (!query_.prepare(kSql)) {
        throw platform::FailedStatement(connectionName_, query_.lastError());
    }
    prepared_ = true;
}

void FeederDataQuery::Load(const QDateTime& begDate, const QDateTime& endDate, int sybRnk, int nOb,
                           int nFid, int nGrTy, FeederValues& values, QStringList& problems) {
    if (!prepared_) {
        Prepare();
    }
    query_.bindValue(QStringLiteral(":syb_rnk"), sybRnk);
    query_.bindValue(QStringLiteral(":n_ob"), nOb);
    query_.bindValue(QStringLiteral(":n_fid"), nFid);
    query_.bindValue(QStringLiteral(":n_gr_ty"), nGrTy);
    query_.bindValue(QStringLiteral(":begdate"), platform::DbDateTimeParam(begDate));
    query_.bindValue(QStringLiteral(":enddate"), platform::DbDateTimeParam(endDate));
    if (!query_.exec()) {
        prepared_ = false;
        throw platform::FailedStatement(connectionName_, query_.lastError());
    }
    values.Clear();
    // Rows come ordered by day: the day text is parsed once per day.
    QVariant lastDay;
    int dayOffset = -1;
    while (query_.next()) {
        const QVariant day = query_.value(3);
        if (day != lastDay) {
            lastDay = day;
            const QDateTime parsed = platform::ParseDbDateTime(day);
            dayOffset =
                parsed.isValid() ? static_cast<int>(values.FirstDay().daysTo(parsed.date())) : -1;
        }
        const QVariant val = query_.value(5);
        if (val.isNull()) {
            continue;
        }
        double number = 0;
        if (!ToNumber(val, number)) {
            problems << NotANumber(val);
            continue;
        }
        values.SetAtOffset(dayOffset, query_.value(4).toInt(), number);
    }
    if (query_.lastError().isValid()) {
        throw platform::FailedStatement(connectionName_, query_.lastError());
    }
    query_.finish();
}

std::vector<PlanRow> LoadPlanRows(const QString& connectionName, int indicatorId,
                                  const QDateTime& begDate, const QDateTime& endDate,
                                  QStringList& problems) {
    platform::DataSet q(connectionName, kPlanSql);
    q.SetParam(QStringLiteral("prm_id_sp"), indicatorId);
    q.SetParam(QStringLiteral("prm_begdate"), platform::DbDateTimeParam(begDate));
    q.SetParam(QStringLiteral("prm_enddate"), platform::DbDateTimeParam(endDate));
    q.Open();
    const int keyField = q.FieldIndex(QStringLiteral("iddate"));
    const int limitField = q.FieldIndex(QStringLiteral("limit"));
    const int rdField = q.FieldIndex(QStringLiteral("limit_rd"));
    auto number = [&](const QVariant& v) -> Variant {
        if (v.isNull()) {
            return Variant();
        }
        double x = 0;
        if (!ToNumber(v, x)) {
            problems << NotANumber(v);
            return Variant();
        }
        return x;
    };
    std::vector<PlanRow> rows;
    rows.reserve(static_cast<size_t>(q.RecordCount()));
    for (int i = 0; i < q.RecordCount(); ++i) {
        // Hour 24, keyed 23:59, reads back as 00:00 of the next day.
        rows.push_back({HourKeyReadBack(platform::ParseDbDateTime(q.Value(i, keyField))),
                        number(q.Value(i, limitField)), number(q.Value(i, rdField))});
    }
    return rows;
}

}  // namespace hourly

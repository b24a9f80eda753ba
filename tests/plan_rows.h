#pragma once

// The hourly plan rows of a reference file (table vemta_kvadrol) as the
// tests of the plan input compare them.

#include <QDate>
#include <QMap>
#include <QString>
#include <QVariant>
#include <optional>
#include <ostream>
#include <string>

#include "common/core/hour_key.h"
#include "platform/core/dataset.h"
#include "platform/core/sql.h"
#include "platform/core/wall_clock.h"

namespace testing_support {

using PlanValue = std::optional<double>;  // nullopt: Null

struct PlanRow {
    PlanValue ppp;
    PlanValue rd;
    bool operator==(const PlanRow&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const PlanRow& r) {
    const auto v = [](const PlanValue& x) { return x ? std::to_string(*x) : std::string("Null"); };
    return os << "{" << v(r.ppp) << ", " << v(r.rd) << "}";
}

// The stored key of hour `hour` of `day`.
inline QString PlanKey(const QDate& day, int hour) {
    return platform::DbDateTimeText(common::HourKey(day, hour));
}

// An indicator's rows of one day by hour (1..24); hours without a row are
// missing from the map.
inline QMap<int, PlanRow> PlanDayRows(const QString& connection, int id, const QDate& day) {
    platform::DataSet q(connection,
                        QStringLiteral("select iddate, \"limit\", limit_rd from vemta_kvadrol "
                                       "where id = :id"));
    q.SetParam(QStringLiteral("id"), id);
    q.Open();
    const auto value = [](const QVariant& v) { return v.isNull() ? PlanValue() : v.toDouble(); };
    QMap<int, PlanRow> rows;
    for (int h = 1; h <= 24; ++h) {
        for (int r = 0; r < q.RecordCount(); ++r) {
            if (q.Value(r, 0).toString() == PlanKey(day, h)) {
                rows.insert(h, {value(q.Value(r, 1)), value(q.Value(r, 2))});
            }
        }
    }
    return rows;
}

inline void InsertPlanRow(const QString& connection, int id, const QString& key,
                          const QVariant& ppp, const QVariant& rd) {
    platform::ExecSql(connection,
                      QStringLiteral("insert into vemta_kvadrol values (:id, :d, :p, :r)"),
                      {{QStringLiteral("id"), id},
                       {QStringLiteral("d"), key},
                       {QStringLiteral("p"), ppp},
                       {QStringLiteral("r"), rd}});
}

}  // namespace testing_support

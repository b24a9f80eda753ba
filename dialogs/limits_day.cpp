/*
 * Reads and writes one id's hourly rows of vemta_kvadrol for a day. q_limits holds the day being
 * edited and q_limits_prev holds a source day; both run the same query over 00:00 to 23:59.
 * FillColumn and UpdateHour write a single value column straight through SQL, keyed by HourKey for
 * hours 1 to 24. CopyFromDay first clears both columns of the target day, then reopens it and
 * copies values from the source day by matching the time of day. NextIndicatorIndex picks the list
 * position after a chosen id.
 */
#include "limits_day.h"

#include <algorithm>

#include "common/hour_key.h"
#include "platform/sql.h"
#include "platform/wall_clock.h"

namespace {

// The day's rows: its keys lie from 00:00 to 23:59 of the day.
const QString kDaySql = QStringLiteral(
    "select id, iddate, \"limit\", limit_rd\n"
    "from vemta_kvadrol\n"
    "where id = :prm_id\n"
    "and iddate between :prm_iddate and :prm_iddate_end\n"
    "order by iddate");

// Each write statement sets one value column of the row keyed by :prm_id and :prm_iddate, with
// :prm_znak as the value; the insert does not name the other value column.
const QString kInsertPppSql = QStringLiteral(
    "insert into vemta_kvadrol (id, iddate, \"limit\")\n"
    "values (:prm_id, :prm_iddate, :prm_znak)");
const QString kUpdatePppSql = QStringLiteral(
    "update vemta_kvadrol\n"
    "set \"limit\" = :prm_znak\n"
    "where id = :prm_id\n"
    "and iddate = :prm_iddate");
const QString kInsertRdSql = QStringLiteral(
    "insert into vemta_kvadrol (id, iddate, limit_rd)\n"
    "values (:prm_id, :prm_iddate, :prm_znak)");
const QString kUpdateRdSql = QStringLiteral(
    "update vemta_kvadrol\n"
    "set limit_rd = :prm_znak\n"
    "where id = :prm_id\n"
    "and iddate = :prm_iddate");

// The insert and the update of a column.
struct ColumnStatements {
    // References to the namespace-scope statements above, which last for the whole program, so a
    // returned ColumnStatements can be kept as long as needed.
    const QString& insert;
    const QString& update;
};

// kPppColumn selects the "limit" statements; any other name, not only kRdColumn, selects the
// limit_rd ones.
ColumnStatements StatementsOf(const QString& column) {
    if (column == TLimitsDay::kPppColumn) {
        return {kInsertPppSql, kUpdatePppSql};
    }
    return {kInsertRdSql, kUpdateRdSql};
}

platform::SqlParams HourParams(int id, const QDate& day, int hour, const QVariant& value) {
    return {{QStringLiteral("prm_id"), id},
            {QStringLiteral("prm_iddate"), platform::DbDateTimeParam(HourKey(day, hour))},
            {QStringLiteral("prm_znak"), value}};
}

// The time of day of a key; callers test isValid before using it.
QTime KeyTime(const QVariant& iddate) {
    return platform::ParseDbDateTime(iddate).time();
}

}  // namespace

// Both data sets run kDaySql, but only q_limits gets an update table keyed by id and iddate, so
// Post on q_limits writes its edited rows back.
TLimitsDay::TLimitsDay(const QString& connectionName)
    : q_limits(connectionName, kDaySql),
      q_limits_prev(connectionName, kDaySql),
      connectionName_(connectionName) {
    q_limits.SetUpdateTable(QStringLiteral("vemta_kvadrol"),
                            {QStringLiteral("id"), QStringLiteral("iddate")});
}

// Closing first makes the later Open run the query with the new parameters; the range runs from
// the day's 00:00 up to 23:59.
void TLimitsDay::OpenDay(platform::DataSet& q, int id, const QDate& day) {
    q.Close();
    q.SetParam(QStringLiteral("prm_id"), id);
    q.SetParam(QStringLiteral("prm_iddate"), platform::DbDateTimeParam(platform::WallClock(day)));
    q.SetParam(QStringLiteral("prm_iddate_end"),
               platform::DbDateTimeParam(platform::WallClock(day, QTime(23, 59))));
    q.Open();
}

void TLimitsDay::Reopen(int id, const QDate& day) {
    OpenDay(q_limits, id, day);
}

// Writes value to every hour 1 to 24 as an upsert: a zero result from the update sends the same
// parameters to the insert. For hour 5 with a row this is one update; without a row it is an
// update then an insert.
void TLimitsDay::FillColumn(int id, const QDate& day, const QString& column,
                            const QVariant& value) {
    const ColumnStatements sql = StatementsOf(column);
    for (int hour = 1; hour <= 24; ++hour) {
        const platform::SqlParams params = HourParams(id, day, hour, value);
        if (platform::ExecSql(connectionName_, sql.update, params) == 0) {
            platform::ExecSql(connectionName_, sql.insert, params);
        }
    }
}

// Update only: an hour that has no row stays without one.
void TLimitsDay::UpdateHour(int id, const QDate& day, const QString& column, int hour,
                            const QVariant& value) {
    platform::ExecSql(connectionName_, StatementsOf(column).update,
                      HourParams(id, day, hour, value));
}

// Scans q_limits_prev from its first row and returns the first row whose key has this hour and
// minute, or -1 when none does or no key parses.
int TLimitsDay::SourceRow(int hour, int minute) const {
    const int field = q_limits_prev.FieldIndex(QStringLiteral("iddate"));
    for (int row = 0; row < q_limits_prev.RecordCount(); ++row) {
        const QTime time = KeyTime(q_limits_prev.Value(row, field));
        if (time.isValid() && time.hour() == hour && time.minute() == minute) {
            return row;
        }
    }
    return -1;
}

void TLimitsDay::CopyFromDay(int id, const QDate& day, const QDate& source) {
    // Clearing with null values also creates any missing hour rows, so the copy below has a target
    // row for each hour key.
    FillColumn(id, day, kPppColumn, QVariant());
    Reopen(id, day);
    FillColumn(id, day, kRdColumn, QVariant());
    // The source day is opened only after the clearing; q_limits is then reopened so it holds the
    // rows just written.
    OpenDay(q_limits_prev, id, source);
    Reopen(id, day);
    const int ppp = q_limits_prev.FieldIndex(kPppColumn);
    const int rd = q_limits_prev.FieldIndex(kRdColumn);
    // Each target row takes both values from the source row with the same hour and minute; a row
    // with no match or an unparsable key keeps the nulls written above.
    for (q_limits.First(); !q_limits.Eof(); q_limits.Next()) {
        const QTime time = KeyTime(q_limits.Field(QStringLiteral("iddate")));
        const int row = time.isValid() ? SourceRow(time.hour(), time.minute()) : -1;
        if (row >= 0) {
            q_limits.SetField(kPppColumn, q_limits_prev.Value(row, ppp));
            q_limits.SetField(kRdColumn, q_limits_prev.Value(row, rd));
            q_limits.Post();
        }
    }
    // Leaves the cursor on the first row.
    q_limits.First();
}

// Example with ids {10, 20, 30}: chosen 20 is at index 1 and gives 2; chosen 30 stays at the last
// index, 2; an absent or unknown id gives 0; an empty list gives -1.
int NextIndicatorIndex(const QList<int>& ids, std::optional<int> chosenId) {
    if (ids.isEmpty()) {
        return -1;
    }
    const qsizetype chosen = chosenId ? ids.indexOf(*chosenId) : -1;
    if (chosen < 0) {
        return 0;
    }
    return int(std::min(chosen + 1, ids.size() - 1));
}

/*
 * Copies and edits one indicator's plan columns for a day through a store on one connection:
 * q_limits holds the day being edited and q_limits_prev the day copied from. CopyFromDay clears
 * both columns, loads the source day, then fills each target row from the source row with the same
 * hour and minute of iddate.
 */
#include "limits_day.h"

#include <algorithm>

#include "platform/core/wall_clock.h"

namespace dialogs {

namespace {

QTime KeyTime(const QVariant& iddate) {
    return platform::ParseDbDateTime(iddate).time();
}

}  // namespace

TLimitsDay::TLimitsDay(const QString& connectionName)
    : q_limits(connectionName, QString()),
      q_limits_prev(connectionName, QString()),
      store_(connectionName) {}

void TLimitsDay::Reopen(int id, const QDate& day) {
    store_.OpenPlanDay(q_limits, id, day);
}

void TLimitsDay::FillColumn(int id, const QDate& day, const QString& column, const QVariant& value,
                            const QList<int>& keptHours) {
    store_.FillPlanColumn(id, day, column, value, keptHours);
}

void TLimitsDay::UpdateHour(int id, const QDate& day, const QString& column, int hour,
                            const QVariant& value) {
    store_.UpdatePlanHour(id, day, column, hour, value);
}

// A linear search of the source day, so CopyFromDay makes one scan per target row. Rows with an
// invalid time never match; -1 when none matches.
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
    // Each column is cleared first, so target rows without a matching source time end up empty.
    // The day is reopened after each fill, so q_limits shows the stored values.
    FillColumn(id, day, kPppColumn, QVariant());
    Reopen(id, day);
    FillColumn(id, day, kRdColumn, QVariant());
    store_.OpenPlanDay(q_limits_prev, id, source);
    Reopen(id, day);
    const int ppp = q_limits_prev.FieldIndex(kPppColumn);
    const int rd = q_limits_prev.FieldIndex(kRdColumn);
    for (q_limits.First(); !q_limits.Eof(); q_limits.Next()) {
        const QTime time = KeyTime(q_limits.Field(QStringLiteral("iddate")));
        const int row = time.isValid() ? SourceRow(time.hour(), time.minute()) : -1;
        if (row >= 0) {
            q_limits.SetField(kPppColumn, q_limits_prev.Value(row, ppp));
            q_limits.SetField(kRdColumn, q_limits_prev.Value(row, rd));
            q_limits.Post();
        }
    }
    q_limits.First();
}

int NextIndicatorIndex(const QList<int>& ids, std::optional<int> chosenId) {
    if (ids.isEmpty()) {
        return -1;
    }
    const qsizetype chosen = chosenId ? ids.indexOf(*chosenId) : -1;
    // An empty optional or an id not in the list gives the first index, and the last id stays on
    // itself: ids {5, 7, 9} give 2 for 7, 2 for 9 and 0 for 4.
    if (chosen < 0) {
        return 0;
    }
    return int(std::min(chosen + 1, ids.size() - 1));
}

}  // namespace dialogs

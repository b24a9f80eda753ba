#pragma once

// The rows behind the plan input: the hourly plan (ППП, column "limit") and
// contract volume (РД, column "limit_rd") of one indicator and one day in the
// table vemta_kvadrol, read and written through the reference store. No
// widgets.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

#include "platform/core/dataset.h"
#include "reference_store.h"

namespace dialogs {

class TLimitsDay {
  public:
    // The two value columns (constants, so that other units may use them
    // while they are initialised themselves).
    static constexpr QLatin1String kPppColumn = TReferenceStore::kPppColumn;
    static constexpr QLatin1String kRdColumn = TReferenceStore::kRdColumn;

    explicit TLimitsDay(const QString& connectionName);

    // The day's rows as the grid shows them (id, iddate, limit, limit_rd) in
    // key order; a row is edited in place and written by its key.
    platform::DataSet q_limits;
    // The rows of the source day of a copy.
    platform::DataSet q_limits_prev;

    // Reads q_limits anew for indicator `id` and `day` (00:00 to 23:59).
    void Reopen(int id, const QDate& day);

    // Sets `column` ("limit" for ППП, any other name for РД) of every hour
    // 1..24 of the day to `value` (a number or Null), hour by hour: an hour
    // that has its row is updated, a missing one is inserted with the other
    // column Null; rows at other times are left alone. The hours of
    // `keptHours` keep their values (one without a row gets it, empty).
    // q_limits is not re-read.
    void FillColumn(int id, const QDate& day, const QString& column, const QVariant& value,
                    const QList<int>& keptHours = {});
    // Sets `column` of hour `hour` (1..24) to `value`; the hour's row must
    // exist (an import fills the day first).
    void UpdateHour(int id, const QDate& day, const QString& column, int hour,
                    const QVariant& value);
    // Both columns of the day from the row of `source` with the same hour and
    // minute (hour 24 from the source's 23:59 row); hours without such a row
    // become Null. The day gets all 24 rows; q_limits is re-read and left at
    // its first row.
    void CopyFromDay(int id, const QDate& day, const QDate& source);

  private:
    // Row of q_limits_prev whose key has this hour and minute; -1 when none.
    int SourceRow(int hour, int minute) const;

    TReferenceStore store_;
};

// The indicator the plan input selects when it is shown, as one step down the
// list `ids` from the one chosen at the last showing: the first when none was
// chosen yet or the chosen one has left the list, the next one after it, the
// last one again at the end of the list; -1 for an empty list.
int NextIndicatorIndex(const QList<int>& ids, std::optional<int> chosenId);

}  // namespace dialogs

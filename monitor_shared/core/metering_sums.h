#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/core/sql.h"
#include "prepared_query.h"

namespace monitor {

// A feeder of an indicator as the metering statements read it: its key, the
// channel its direction selects (1 receipt, 2 delivery) and the sign with
// which it enters the indicator's sum.
struct SummedFeeder {
    int sybRnk = 0;
    int nOb = 0;
    int nFid = 0;
    int nGrTy = 1;
    int z = 1;
};

// What sets the metering statement of an edition apart: its table, the
// columns that name a slot of the period (day and half-hour, or day and
// interval number) and the condition of the period with its named values.
struct MeteringPeriod {
    QString table;
    QStringList slotColumns;
    QString condition;
    platform::SqlParams values;
    int valuesPerFeeder = 0;  // the most values a feeder can have in the period
    // Where a value stands, for a report, from a row that begins with the
    // slot columns ("15.06.2026, 02:00-03:00").
    std::function<QString(const QSqlQuery& row)> slotText;
    // Further columns of a record's key that the condition holds at one value
    // (the interval length): with the feeder's columns and the slot columns
    // they name the one record of a feeder and slot that counts.
    QStringList fixedColumns = {};
};

// The feeders of a statement grouped as the statement reads them: one group
// per object, channel and sign, in which no feeder number stands twice (a
// feeder listed twice goes into a second group, so that it counts twice),
// with at most `maxFeeders` feeders, in the order the feeders come.
struct FeederGroup {
    int sybRnk = 0;
    int nOb = 0;
    int nGrTy = 1;
    int z = 1;
    std::vector<int> nFids;
};
std::vector<FeederGroup> GroupFeeders(const std::vector<SummedFeeder>& feeders, size_t maxFeeders);

// How many feeders one group of a PostgreSQL statement lists at most, for
// `feeders` feeders of which each has up to `valuesPerFeeder` values in the
// period. The server looks the numbers of one array up in its key, in one
// process: a statement that reads half a million values or more lists at
// most 250 a group, so that parallel workers scan the groups side by side;
// one that reads fewer is quicker alone, all of an object in one group.
// The statement always names the feeders: an object read whole, without
// them, would be read through the key of feeder and day over all the days
// the table keeps, not the period's only.
size_t PostgresGroupSize(size_t feeders, int valuesPerFeeder);

// The values of an indicator's feeders in the slots of a period, summed per
// slot by the metering database. Of the records of one feeder and slot only
// the first one counts, also when it holds Null (the slot then has no value
// of that feeder) or a value that is not usable (left out and reported); the
// later copies are ignored: the metering tables belong to the outside system
// and may have no key and hold copies. The first record is the one stored
// first, SQLite's smallest rowid and PostgreSQL's smallest ctid. A feeder's
// own statement ordered by day and slot returns the copies of a slot in that
// order when it reads them from the table or through an index of the key
// columns, since both engines keep equal keys of an index in the order of the
// table; through an index that holds the value as a key column (SQLite's
// covering index below) it would return them by value, and after a sort of
// many rows (PostgreSQL) in no defined order. What counts does not depend on
// the indexes a server has. A table whose primary key or a unique index lies
// within the feeder's, the slot's and the fixed columns holds one record per
// feeder and slot at most and is summed as it is; another is read through
// the first records, which takes a few times as long.
//
// Each result row holds the slot columns,
// then `total` (the usable values times the sign of their feeder, summed),
// `found` (how many usable values there were) and `given` (how many values
// were not Null). A value is usable when it is a number between -1e300 and
// 1e300: sums of such values stay finite; the others are left out and
// described in the refresh's problems.
//
// On PostgreSQL one statement reads every feeder, the feeder numbers of each
// group as an array, and the server sums by hash (see the metering session's
// settings); a statement that reads half a million values or more has groups
// of at most 250 feeders, which the server's parallel workers scan side by
// side. Elsewhere one statement per group reads its rows in the order of
// the covering index of db/metering_sqlite.sql, so that the database sums
// them as they come, without sorting: the rows of a slot then come once per
// group and add up. On SQLite a statement first tells per slot only whether
// all its values are usable; the few slots where not are read once more with
// the test per value.
class MeteringSums {
  public:
    explicit MeteringSums(QString connectionName);

    using RowReader = std::function<void(const QSqlQuery& row)>;
    void Load(const MeteringPeriod& period, const std::vector<SummedFeeder>& feeders,
              const RowReader& read, QStringList& problems);

    // How a statement reads the records of the period's table.
    enum class Records {
        All,          // a key lets the table hold one record per feeder and slot
        FirstStored,  // copies possible: the first stored of each feeder and slot
        FirstRead,    // a view, whose records have no stored order: the first read
    };

    // The one statement that reads the sums of all groups on PostgreSQL, its
    // values put into `values`.
    static QString OneStatement(const MeteringPeriod& period,
                                const std::vector<FeederGroup>& groups, platform::SqlParams& values,
                                Records records = Records::All);

    // How the period's table is read, as the database's catalog tells it (its
    // keys, and whether it is a view); asked once per opening of the
    // connection.
    Records RecordsOf(const MeteringPeriod& period);
    // Whether the period's table holds one record per feeder and slot at most.
    bool OneRecordPerSlot(const MeteringPeriod& period) {
        return RecordsOf(period) == Records::All;
    }

    // How many statements the last Load ran to read the sums.
    int StatementsRun() const { return statementsRun_; }

    // Column numbers of a result row after the slot columns.
    static int TotalColumn(const MeteringPeriod& p) {
        return static_cast<int>(p.slotColumns.size());
    }
    static int FoundColumn(const MeteringPeriod& p) { return TotalColumn(p) + 1; }

  private:
    // Runs a statement, reads its rows and tells whether values that are not
    // usable were among them.
    bool Sum(const QString& sql, const platform::SqlParams& values, int givenColumn,
             const RowReader& read);
    // SQLite: runs `marked` (the sums with MarkedAggregates) and reads its
    // rows; the slots whose values are not all usable are read from `full`
    // (the statement with Aggregates) instead. Tells whether there were such.
    bool SumMarked(const MeteringPeriod& period, const QString& marked, const QString& full,
                   const platform::SqlParams& values, const RowReader& read);
    void ReportUnusable(const MeteringPeriod& period, const std::vector<FeederGroup>& groups,
                        Records records, QStringList& problems);
    // The names of the key columns of each unique key of `table` (a column
    // that is an expression counts as an empty name).
    std::vector<QStringList> UniqueKeys(const QString& table);
    // Whether the records of `table` have an order in which they were stored
    // (a table), rather than being made when read (a view).
    bool HasStoredOrder(const QString& table);

    PreparedQueries queries_;
    int statementsRun_ = 0;
};

}  // namespace monitor

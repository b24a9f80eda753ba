#include "metering_sums.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlIndex>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_set>

#include "platform/core/sessions.h"
#include "row_values.h"

namespace monitor {

namespace {

// A value that is a finite number that many of them can be summed with, in
// words both engines understand: a number beyond 1e300 or an infinity fails
// either comparison, PostgreSQL's NaN sorts above every number, and SQLite's
// text above every number too. PostgreSQL refuses a sum that overflows
// instead of giving infinity, so the bound also keeps the sums finite.
const QString kUsable = QStringLiteral("val < 1e300 and val > -1e300");

// Feeders of one group in a statement where they are listed one by one: an
// IN list of Oracle takes a thousand values.
constexpr size_t kListedFeeders = 1000;
// PostgresGroupSize: a statement that reads this many values is worth the
// start of parallel workers, which then scan the arrays of so many feeders
// each side by side.
constexpr long long kParallelValues = 500000;
constexpr size_t kParallelArrayFeeders = 250;

// How a statement lists the feeder numbers of a group.
enum class ListForm {
    Array,           // PostgreSQL: one array, looked up number by number in the key
    RangeOrNumbers,  // SQLite: numbers that follow each other without a gap as a
                     // range, checked with two comparisons on the rows of the
                     // covering index; others one by one
    Numbers,         // elsewhere: one by one
};

ListForm FormOf(const QString& driverName) {
    if (driverName == QLatin1String("QPSQL")) {
        return ListForm::Array;
    }
    return driverName == QLatin1String("QSQLITE") ? ListForm::RangeOrNumbers : ListForm::Numbers;
}

// The condition that selects the rows of group `k`, its values added to
// `values`.
QString GroupCondition(const FeederGroup& g, int k, ListForm form, platform::SqlParams& values) {
    const QString n = QString::number(k);
    values.emplace_back(QStringLiteral("s") + n, g.sybRnk);
    values.emplace_back(QStringLiteral("o") + n, g.nOb);
    values.emplace_back(QStringLiteral("g") + n, g.nGrTy);
    QString feeders;
    const auto [lowest, highest] = std::minmax_element(g.nFids.begin(), g.nFids.end());
    if (form == ListForm::Array) {
        QStringList numbers;
        for (int f : g.nFids) {
            numbers << QString::number(f);
        }
        feeders = QStringLiteral("n_fid = any(cast(:f%1 as integer[]))").arg(n);
        values.emplace_back(QStringLiteral("f") + n,
                            QLatin1Char('{') + numbers.join(QLatin1Char(',')) + QLatin1Char('}'));
    } else if (form == ListForm::RangeOrNumbers && static_cast<long long>(*highest) - *lowest + 1 ==
                                                       static_cast<long long>(g.nFids.size())) {
        feeders = QStringLiteral("n_fid between :lo%1 and :hi%1").arg(n);
        values.emplace_back(QStringLiteral("lo") + n, *lowest);
        values.emplace_back(QStringLiteral("hi") + n, *highest);
    } else {
        QStringList placeholders;
        for (size_t j = 0; j < g.nFids.size(); ++j) {
            const QString name = QStringLiteral("f%1_%2").arg(n).arg(j);
            placeholders << QLatin1Char(':') + name;
            values.emplace_back(name, g.nFids[j]);
        }
        feeders = QStringLiteral("n_fid in (%1)").arg(placeholders.join(QStringLiteral(", ")));
    }
    return QStringLiteral("syb_rnk = :s%1 and n_ob = :o%1 and n_gr_ty = :g%1 and ").arg(n) +
           feeders;
}

// What a statement reads: the records of a group within the period, and
// those only that meet `also` when it is given. Of a table that may hold
// copies only the first record of each feeder and slot: the one stored
// first, which PostgreSQL sorts the group's records for (by hash it could
// not tell which came first) and the others look up (SQLite in the order of
// the covering index, without sorting); of a view the first one read.
QString RecordsRead(const MeteringPeriod& period, const QString& groupCondition, ListForm form,
                    MeteringSums::Records records, const QString& also = QString()) {
    using Records = MeteringSums::Records;
    const QString where = QStringLiteral("where %1\nand %2").arg(groupCondition, period.condition);
    const QString slotList = period.slotColumns.join(QStringLiteral(", "));
    QString read;
    QString further = QStringLiteral("\nand ");
    if (records == Records::All) {
        read = QStringLiteral("from %1\n%2").arg(period.table, where);
    } else if (records == Records::FirstRead) {
        read = QStringLiteral(
                   "from (\nselect %1, val,\n"
                   "row_number() over (partition by n_fid, %1) as first_read\n"
                   "from %2\n%3\n) first_records\nwhere first_read = 1")
                   .arg(slotList, period.table, where);
    } else if (form == ListForm::Array) {
        read = QStringLiteral(
                   "from (\nselect distinct on (n_fid, %1) %1, val\nfrom %2\n%3\n"
                   "order by n_fid, %1, ctid\n) first_records")
                   .arg(slotList, period.table, where);
        further = QStringLiteral("\nwhere ");
    } else {
        read = QStringLiteral(
                   "from %1\n%2\nand rowid in (\nselect min(rowid) from %1\n%2\n"
                   "group by %3, n_fid)")
                   .arg(period.table, where, slotList);
    }
    return also.isEmpty() ? read : read + further + also;
}

// The sums per slot of the rows a statement reads, the sign given by
// `sign` (a column or a number).
QString Aggregates(const QString& sign) {
    return QStringLiteral(
               "sum(case when %1 then %2 * val end) as total,\n"
               "count(case when %1 then 1 end) as found,\n"
               "count(val) as given\n")
        .arg(kUsable, sign);
}

// SQLite: the sum of the values of a slot, a value that is not usable
// counted as an infinity (9e999 is one to SQLite), so that the sum is no
// finite number exactly when the slot holds such a value; the sign applied
// to the sum (a sum of negated values is the negated sum). Where every value
// is usable, all values found are the usable ones. It saves the engine the
// test and the count per value of the full form (Aggregates).
QString MarkedAggregates(int sign) {
    return QStringLiteral(
               "%2 * sum(case when %1 then val when val is not null then 9e999 end) as total,\n"
               "count(val) as found,\n"
               "count(val) as given\n")
        .arg(kUsable)
        .arg(sign);
}

QString SlotKey(const QSqlQuery& row, int slotColumns) {
    QString key;
    for (int i = 0; i < slotColumns; ++i) {
        key += row.value(i).toString() + QLatin1Char('\x1f');
    }
    return key;
}

}  // namespace

std::vector<FeederGroup> GroupFeeders(const std::vector<SummedFeeder>& feeders, size_t maxFeeders) {
    std::vector<FeederGroup> groups;
    std::vector<std::unordered_set<int>> members;
    std::map<std::tuple<int, int, int, int>, std::vector<size_t>> byKey;
    for (const SummedFeeder& f : feeders) {
        std::vector<size_t>& candidates = byKey[{f.sybRnk, f.nOb, f.nGrTy, f.z}];
        const auto fits = [&](size_t i) {
            return groups[i].nFids.size() < maxFeeders && !members[i].contains(f.nFid);
        };
        const auto found = std::find_if(candidates.begin(), candidates.end(), fits);
        size_t target = 0;
        if (found != candidates.end()) {
            target = *found;
        } else {
            target = groups.size();
            groups.push_back({f.sybRnk, f.nOb, f.nGrTy, f.z, {}});
            members.emplace_back();
            candidates.push_back(target);
        }
        groups[target].nFids.push_back(f.nFid);
        members[target].insert(f.nFid);
    }
    return groups;
}

size_t PostgresGroupSize(size_t feeders, int valuesPerFeeder) {
    const long long values =
        static_cast<long long>(valuesPerFeeder) * static_cast<long long>(feeders);
    return values >= kParallelValues ? kParallelArrayFeeders : std::max<size_t>(feeders, 1);
}

QString MeteringSums::OneStatement(const MeteringPeriod& period,
                                   const std::vector<FeederGroup>& groups,
                                   platform::SqlParams& values, Records records) {
    // Each group's rows carry the group's sign.
    const QString slotList = period.slotColumns.join(QStringLiteral(", "));
    values = period.values;
    QStringList parts;
    for (size_t k = 0; k < groups.size(); ++k) {
        const QString condition =
            GroupCondition(groups[k], static_cast<int>(k), ListForm::Array, values);
        parts << QStringLiteral("select %1, val, %2 as z\n").arg(slotList).arg(groups[k].z) +
                     RecordsRead(period, condition, ListForm::Array, records);
    }
    return QStringLiteral("select %1,\n").arg(slotList) + Aggregates(QStringLiteral("z")) +
           QStringLiteral("from (\n") + parts.join(QStringLiteral("\nunion all\n")) +
           QStringLiteral("\n) t\ngroup by %1").arg(slotList);
}

MeteringSums::MeteringSums(QString connectionName) : queries_(std::move(connectionName)) {}

void MeteringSums::Load(const MeteringPeriod& period, const std::vector<SummedFeeder>& feeders,
                        const RowReader& read, QStringList& problems) {
    statementsRun_ = 0;
    const ListForm form = FormOf(queries_.DriverName());
    const bool postgres = form == ListForm::Array;
    size_t groupSize = kListedFeeders;
    if (postgres) {
        groupSize = PostgresGroupSize(feeders.size(), period.valuesPerFeeder);
    }
    const std::vector<FeederGroup> groups = GroupFeeders(feeders, groupSize);
    if (groups.empty()) {
        return;
    }
    const Records records = RecordsOf(period);
    const QString slotList = period.slotColumns.join(QStringLiteral(", "));
    const int given = FoundColumn(period) + 1;
    bool unusable = false;
    if (postgres) {
        platform::SqlParams values;
        const QString sql = OneStatement(period, groups, values, records);
        unusable = Sum(sql, values, given, read);
    } else {
        for (const FeederGroup& g : groups) {
            platform::SqlParams values = period.values;
            const QString from =
                RecordsRead(period, GroupCondition(g, 0, form, values), form, records);
            const QString groupBy = QStringLiteral("\ngroup by %1").arg(slotList);
            const QString sql = QStringLiteral("select %1,\n").arg(slotList) +
                                Aggregates(QString::number(g.z)) + from + groupBy;
            if (form == ListForm::RangeOrNumbers) {
                const QString marked = QStringLiteral("select %1,\n").arg(slotList) +
                                       MarkedAggregates(g.z) + from + groupBy;
                unusable = SumMarked(period, marked, sql, values, read) || unusable;
            } else {
                unusable = Sum(sql, values, given, read) || unusable;
            }
        }
    }
    if (unusable) {
        ReportUnusable(period, groups, records, problems);
    }
}

bool MeteringSums::Sum(const QString& sql, const platform::SqlParams& values, int givenColumn,
                       const RowReader& read) {
    QSqlQuery& query = queries_.Run(sql, values);
    ++statementsRun_;
    bool unusable = false;
    while (platform::NextRow(query)) {
        read(query);
        unusable =
            unusable || query.value(givenColumn).toInt() > query.value(givenColumn - 1).toInt();
    }
    queries_.Finish(query);
    return unusable;
}

bool MeteringSums::SumMarked(const MeteringPeriod& period, const QString& marked,
                             const QString& full, const platform::SqlParams& values,
                             const RowReader& read) {
    const int slotColumns = static_cast<int>(period.slotColumns.size());
    const int total = TotalColumn(period);
    const int found = FoundColumn(period);
    std::unordered_set<QString> withUnusable;
    QSqlQuery& query = queries_.Run(marked, values);
    ++statementsRun_;
    while (platform::NextRow(query)) {
        const QVariant sum = query.value(total);
        if (query.value(found).toInt() > 0 && (sum.isNull() || !std::isfinite(sum.toDouble()))) {
            withUnusable.insert(SlotKey(query, slotColumns));
        } else {
            read(query);
        }
    }
    queries_.Finish(query);
    if (withUnusable.empty()) {
        return false;
    }
    // The slots with values that are not usable, in the full form.
    QSqlQuery& again = queries_.Run(full, values);
    ++statementsRun_;
    while (platform::NextRow(again)) {
        if (withUnusable.contains(SlotKey(again, slotColumns))) {
            read(again);
        }
    }
    queries_.Finish(again);
    return true;
}

void MeteringSums::ReportUnusable(const MeteringPeriod& period,
                                  const std::vector<FeederGroup>& groups, Records records,
                                  QStringList& problems) {
    const ListForm form = FormOf(queries_.DriverName());
    for (const FeederGroup& g : groups) {
        platform::SqlParams values = period.values;
        const QString slotList = period.slotColumns.join(QStringLiteral(", "));
        const QString sql =
            QStringLiteral("select %1, val\n").arg(slotList) +
            RecordsRead(period, GroupCondition(g, 0, form, values), form, records,
                        QStringLiteral("val is not null and not (%1)").arg(kUsable)) +
            QStringLiteral("\norder by %1").arg(slotList);
        QSqlQuery& query = queries_.Run(sql, values);
        const int valueColumn = static_cast<int>(period.slotColumns.size());
        while (platform::NextRow(query)) {
            const QString problem = ValueProblemText(query.value(valueColumn));
            problems << (period.slotText ? ProblemAt(period.slotText(query), problem) : problem);
        }
        queries_.Finish(query);
    }
}

namespace {

// How the table of a period is read, by connection, table and columns, with
// the opening of the connection it was found on.
struct KnownKeys {
    quint64 opening = 0;
    MeteringSums::Records records = MeteringSums::Records::All;
};
QHash<QString, KnownKeys>& Known() {
    static QHash<QString, KnownKeys> known;
    return known;
}

}  // namespace

MeteringSums::Records MeteringSums::RecordsOf(const MeteringPeriod& period) {
    QStringList columns = {QStringLiteral("syb_rnk"), QStringLiteral("n_ob"),
                           QStringLiteral("n_fid"), QStringLiteral("n_gr_ty")};
    columns << period.slotColumns << period.fixedColumns;
    const QString name = queries_.ConnectionName();
    const QString cacheKey = name + QLatin1Char('\x1f') + period.table + QLatin1Char('\x1f') +
                             columns.join(QLatin1Char(','));
    const quint64 opening = platform::ConnectionOpenings(name);
    const auto cached = Known().constFind(cacheKey);
    if (cached != Known().constEnd() && cached->opening == opening) {
        return cached->records;
    }
    const auto within = [&columns](const QStringList& key) {
        return !key.isEmpty() && std::all_of(key.begin(), key.end(), [&](const QString& c) {
            return columns.contains(c, Qt::CaseInsensitive);
        });
    };
    const std::vector<QStringList> keys = UniqueKeys(period.table);
    Records records = Records::All;
    if (!std::any_of(keys.begin(), keys.end(), within)) {
        records = HasStoredOrder(period.table) ? Records::FirstStored : Records::FirstRead;
    }
    Known().insert(cacheKey, {opening, records});
    return records;
}

std::vector<QStringList> MeteringSums::UniqueKeys(const QString& table) {
    const QString driver = queries_.DriverName();
    QString sql;
    if (driver == QLatin1String("QSQLITE")) {
        // The primary key of a table with a rowid and its unique indexes; an
        // index of part of the rows ("partial") does not hold for all.
        sql = QStringLiteral(
            "select il.name, ii.name\n"
            "from pragma_index_list(:t) il, pragma_index_info(il.name) ii\n"
            "where il.\"unique\" = 1 and il.partial = 0\n"
            "order by il.name, ii.seqno");
    } else if (driver == QLatin1String("QPSQL")) {
        // The key columns of the valid unique indexes without a condition
        // (those of a primary key or unique constraint among them), not the
        // included ones.
        sql = QStringLiteral(
            "select cast(cast(i.indexrelid as regclass) as text), a.attname\n"
            "from pg_index i\n"
            "cross join lateral unnest(cast(i.indkey as smallint[]))\n"
            "with ordinality as k(attnum, n)\n"
            "left join pg_attribute a\n"
            "on a.attrelid = i.indrelid and a.attnum = k.attnum\n"
            "where i.indrelid = to_regclass(cast(:t as text))\n"
            "and i.indisunique and i.indisvalid and i.indpred is null\n"
            "and k.n <= i.indnkeyatts\n"
            "order by i.indexrelid, k.n");
    } else {
        // Elsewhere the primary key as the driver tells it.
        const QSqlIndex primary =
            QSqlDatabase::database(queries_.ConnectionName(), false).primaryIndex(table);
        QStringList key;
        for (int i = 0; i < primary.count(); ++i) {
            key << primary.fieldName(i);
        }
        return {key};
    }
    std::vector<QStringList> keys;
    QString index;
    QSqlQuery& query = queries_.Run(sql, {{QStringLiteral("t"), table}});
    while (platform::NextRow(query)) {
        if (keys.empty() || query.value(0).toString() != index) {
            index = query.value(0).toString();
            keys.emplace_back();
        }
        // A column that is an expression has no name.
        keys.back() << query.value(1).toString();
    }
    queries_.Finish(query);
    return keys;
}

bool MeteringSums::HasStoredOrder(const QString& table) {
    const QString driver = queries_.DriverName();
    QString sql;
    if (driver == QLatin1String("QSQLITE")) {
        sql = QStringLiteral(
            "select count(*) from sqlite_master where type = 'view' and name = :t collate nocase");
    } else if (driver == QLatin1String("QPSQL")) {
        // Tables, their partitions' parent and materialised views are stored.
        sql = QStringLiteral(
            "select count(*) from pg_class\n"
            "where oid = to_regclass(cast(:t as text)) and relkind not in ('r', 'p', 'm')");
    } else {
        return true;
    }
    QSqlQuery& query = queries_.Run(sql, {{QStringLiteral("t"), table}});
    const bool view = query.next() && query.value(0).toInt() > 0;
    queries_.Finish(query);
    return !view;
}

}  // namespace monitor

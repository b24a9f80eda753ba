/*
 * Runs an SQL query on a named connection and keeps its rows in memory, with a current record
 * index. Open reads all rows, or only the first readAhead_ rows (with a "limit" on SQLite and
 * PostgreSQL). Later rows come in through ReadRows: from the open cursor, from a fresh run of the
 * whole statement (OpenRest), or from a BackgroundRows reader whose pieces arrive through
 * TakeArrivedRows and TakePiece. Edits are made in the row in memory, with a copy of the original
 * kept. Post writes changed fields as an update keyed by keyFields_, and Delete issues a delete.
 * Every cursor read first checks that the connection was not reopened.
 */
#include "dataset.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <atomic>
#include <functional>

#include "background_rows.h"
#include "db_waits.h"
#include "errors.h"
#include "sessions.h"
#include "sql.h"
#include "wall_clock.h"

namespace platform {

namespace {

[[noreturn]] void RaiseNoField(const QString& name) {
    throw DatabaseError(QStringLiteral("Поле «%1» не найдено в наборе данных").arg(name));
}

[[noreturn]] void RaiseReadOnly() {
    throw DatabaseError(
        QStringLiteral("Набор данных открыт только для чтения: изменить его нельзя"));
}

[[noreturn]] void RaiseNoCurrentRecord() {
    throw DatabaseError(QStringLiteral("В наборе данных нет текущей записи"));
}

}  // namespace

DataSet::DataSet(QString connectionName, QString sql)
    : connectionName_(std::move(connectionName)), sql_(std::move(sql)) {}

DataSet::~DataSet() = default;

void DataSet::SetSql(const QString& sql) {
    // Closes first, so rows of the old statement are never mixed with the new one.
    Close();
    sql_ = sql;
}

void DataSet::SetParam(const QString& name, const QVariant& value) {
    // Names match without regard to case. Setting an existing name replaces its value but keeps
    // its first spelling and position. Values take effect at the next Open.
    for (auto& [n, v] : params_) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    }
    params_.emplace_back(name, value);
}

QVariant DataSet::Param(const QString& name) const {
    for (const auto& [n, v] : params_) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            return v;
        }
    }
    return QVariant();
}

void DataSet::Close() {
    // Parameters, the update table, key fields and field checks survive Close. Only the result and
    // the position are reset.
    cursor_.reset();
    restPending_ = false;
    if (background_) {
        background_->Abandon();
    }
    backgroundReading_ = false;
    active_ = false;
    recNo_ = 0;
    fields_.clear();
    fieldNames_.clear();
    rows_.clear();
    editing_ = false;
}

DataSet::State DataSet::CurrentState() const {
    if (!active_) {
        return State::Inactive;
    }
    return editing_ ? State::Edit : State::Browse;
}

void DataSet::MoveTo(int index) {
    CheckBrowseMode();
    if (index >= RecordCount()) {
        ReadRows(index + 1);
    }
    // Rows are read up to index+1 first. The clamp puts an index past the end at one past the last
    // row: with 10 rows in all, MoveTo(50) gives 10.
    recNo_ = std::clamp(index, 0, RecordCount());
}

bool DataSet::Locate(const QString& field, const QVariant& value) {
    const int f = FieldIndex(field);
    if (f < 0) {
        RaiseNoField(field);
    }
    // All rows are read first. Values compare as text, so 5 matches "5", null cells never match,
    // and the first match wins.
    ReadRest();
    for (int i = 0; i < RecordCount(); ++i) {
        const QVariant& v = rows_[i][f];
        if (!v.isNull() && v.toString() == value.toString()) {
            MoveTo(i);
            return true;
        }
    }
    return false;
}

void DataSet::SetUpdateTable(const QString& table, const QStringList& keyFields) {
    updateTable_ = table;
    keyFields_ = keyFields;
}

void DataSet::SetFieldCheck(const QString& field, FieldCheck check) {
    // Stored under the lower-case name, which is how Post looks checks up.
    checks_.insert(field.toLower(), std::move(check));
}

void DataSet::Edit() {
    // A second Edit keeps the snapshot taken by the first.
    if (editing_) {
        return;
    }
    if (!CanModify()) {
        RaiseReadOnly();
    }
    if (Eof()) {
        RaiseNoCurrentRecord();
    }
    // The snapshot serves Cancel and supplies the key values of Post's where clause.
    original_ = rows_[recNo_];
    changed_.assign(static_cast<size_t>(FieldCount()), false);
    editing_ = true;
}

void DataSet::SetField(const QString& name, const QVariant& value) {
    const int f = FieldIndex(name);
    if (f < 0) {
        RaiseNoField(name);
    }
    // Enters edit mode itself, so it throws for a read-only set or a missing current record.
    Edit();
    rows_[recNo_][f] = value;
    changed_[static_cast<size_t>(f)] = true;
}

namespace {

QString QuotedName(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// A value read from or written to a row, as a parameter: a date-time goes as
// its wall-clock text, as every statement binds it. The drivers hand out
// local date-times, and PostgreSQL's would bind them as a moment in UTC that
// the server turns back by its own time zone, so that a key read from a
// server in another zone would match no row.
QVariant RowParam(const QVariant& value) {
    // Null date-times and all other types pass through unchanged.
    if (value.typeId() == QMetaType::QDateTime && !value.isNull()) {
        return DbDateTimeParam(ParseDbDateTime(value));
    }
    return value;
}

// "k1 = :k_0 and k2 = :k_1" with the key values of `row` as parameters.
QString KeyCondition(const QStringList& keys, const std::function<int(const QString&)>& index,
                     const QVector<QVariant>& row, SqlParams& params) {
    // Keys {"ID", "PART"} give "ID" = :k_0 and "PART" = :k_1, each name in double quotes, with
    // values from `row`.
    QStringList parts;
    for (int i = 0; i < keys.size(); ++i) {
        const QString param = QStringLiteral("k_%1").arg(i);
        parts << QuotedName(keys[i]) + QStringLiteral(" = :") + param;
        params.emplace_back(param, RowParam(row[index(keys[i])]));
    }
    return parts.join(QStringLiteral(" and "));
}

}  // namespace

void DataSet::Post() {
    if (!editing_) {
        return;
    }
    // Checks run only on changed fields, and their results replace the stored value before
    // anything is written.
    for (int f = 0; f < FieldCount(); ++f) {
        const auto check = checks_.constFind(fieldNames_[f].toLower());
        if (changed_[static_cast<size_t>(f)] && check != checks_.constEnd()) {
            rows_[recNo_][f] = (*check)(rows_[recNo_][f]);
        }
    }
    SqlParams params;
    QStringList assignments;
    for (int f = 0; f < FieldCount(); ++f) {
        if (changed_[static_cast<size_t>(f)]) {
            // Parameters are named by field index: a change to field 2, "NAME", gives "NAME" =
            // :v_2.
            const QString param = QStringLiteral("v_%1").arg(f);
            assignments << QuotedName(fieldNames_[f]) + QStringLiteral(" = :") + param;
            params.emplace_back(param, RowParam(rows_[recNo_][f]));
        }
    }
    if (!assignments.isEmpty()) {
        // Keys come from original_, so a row whose key fields were edited is still found by its
        // old key.
        const QString where = KeyCondition(
            keyFields_, [this](const QString& n) { return FieldIndex(n); }, original_, params);
        ExecSql(connectionName_,
                QStringLiteral("update %1 set %2 where %3")
                    .arg(updateTable_, assignments.join(QStringLiteral(", ")), where),
                params);
    }
    // Reached only if the update did not throw. A failed statement leaves the set in edit mode
    // with its changes. With no changed field, no statement runs.
    editing_ = false;
}

void DataSet::Cancel() {
    if (editing_) {
        rows_[recNo_] = original_;
        editing_ = false;
    }
}

void DataSet::Delete() {
    if (!CanModify()) {
        RaiseReadOnly();
    }
    if (Eof()) {
        RaiseNoCurrentRecord();
    }
    // Pending edits are reverted first, so the key condition uses the stored values.
    Cancel();
    SqlParams params;
    const QString where = KeyCondition(
        keyFields_, [this](const QString& n) { return FieldIndex(n); }, rows_[recNo_], params);
    ExecSql(connectionName_, QStringLiteral("delete from %1 where %2").arg(updateTable_, where),
            params);
    rows_.erase(rows_.begin() + recNo_);
    // The position stays on the row that followed. When the last row goes, it moves back one:
    // deleting index 2 of 3 rows leaves it at 1.
    if (recNo_ >= RecordCount() && recNo_ > 0) {
        --recNo_;
    }
}

namespace {

// Whether the engine of the connection takes "limit N" at the end of a query.
bool TakesRowLimit(const QSqlDatabase& db) {
    return db.driverName() == QLatin1String("QSQLITE") || db.driverName() == QLatin1String("QPSQL");
}

// Whether a scrollable result of the connection's driver is kept whole by
// the client, so that other statements may run on the connection before the
// rest is read; otherwise (SQLite) a result in parts is stepped forward.
bool KeepsResultsWhole(const QSqlDatabase& db) {
    return db.driver()->hasFeature(QSqlDriver::QuerySize);
}

}  // namespace

void DataSet::Open() {
    Close();
    // With readAhead_ 0, everything is read through a forward-only cursor. Otherwise paged engines
    // get a limit, and other engines keep a scrollable cursor open only when the driver keeps
    // whole results.
    bool forwardOnly = true;
    bool paged = false;
    if (readAhead_ > 0) {
        const QSqlDatabase db = OpenConnection(connectionName_);
        paged = TakesRowLimit(db);
        forwardOnly = paged || !KeepsResultsWhole(db);
    }
    // The newline keeps a trailing "--" comment in the statement from swallowing the limit.
    const QString sql = paged ? sql_ + QStringLiteral("\nlimit %1").arg(readAhead_) : sql_;
    QSqlQuery query = PrepareSql(connectionName_, sql, params_, forwardOnly);
    if (!query.exec()) {
        throw FailedStatement(connectionName_, query.lastError());
    }
    const QSqlRecord record = query.record();
    const int count = record.count();
    for (int i = 0; i < count; ++i) {
        // Field lookup is by lower-case name. fieldNames_ keeps the spelling the result gives.
        fields_.insert(record.fieldName(i).toLower(), i);
        fieldNames_ << record.fieldName(i);
    }
    cursor_ = std::make_unique<QSqlQuery>(std::move(query));
    // Remembers which opening of the connection the cursor belongs to, for CheckSameOpening.
    cursorOpenings_ = ConnectionOpenings(connectionName_);
    active_ = true;
    try {
        // The limited statement is read to its end.
        ReadRows(readAhead_ > 0 && !paged ? readAhead_ : INT_MAX);
    } catch (...) {
        // Clears the partly built state before the error goes on.
        Close();
        throw;
    }
    // A full page may have more behind it. With readAhead_ 100, a result of 100 rows sets this,
    // and a result of 40 does not.
    restPending_ = paged && RecordCount() == readAhead_;
}

void DataSet::OpenRest() {
    restPending_ = false;
    const QSqlDatabase db = OpenConnection(connectionName_);
    QSqlQuery query = PrepareSql(connectionName_, sql_, params_, !KeepsResultsWhole(db));
    if (!query.exec()) {
        throw FailedStatement(connectionName_, query.lastError());
    }
    cursor_ = std::make_unique<QSqlQuery>(std::move(query));
    cursorOpenings_ = ConnectionOpenings(connectionName_);
    std::vector<QVector<QVariant>> again;
    QVector<QVariant> row;
    // Re-reads at most as many rows as are already held. A shorter or changed result replaces the
    // list and bumps generation_, and the cursor then carries on after these rows.
    while (again.size() < rows_.size() && FetchRow(row)) {
        again.push_back(row);
    }
    if (again != rows_) {
        rows_ = std::move(again);
        recNo_ = std::min(recNo_, RecordCount());
        ++generation_;
    }
}

bool DataSet::FetchRow(QVector<QVariant>& row) {
    if (!NextRow(*cursor_)) {
        const QSqlError error = cursor_->lastError();
        // Dropping the cursor at its end makes later ReadRows calls return at once. lastError
        // tells a failure from a plain end.
        cursor_.reset();
        if (error.isValid()) {
            throw FailedStatement(connectionName_, error);
        }
        return false;
    }
    const int count = FieldCount();
    row.resize(count);
    for (int i = 0; i < count; ++i) {
        row[i] = cursor_->value(i);
    }
    return true;
}

void DataSet::CheckSameOpening() {
    if (ConnectionOpenings(connectionName_) != cursorOpenings_) {
        // The connection was opened anew (after a lost session): its old
        // results are gone, and the list is not continued from another
        // session.
        cursor_.reset();
        restPending_ = false;
        if (background_) {
            background_->Abandon();
        }
        backgroundReading_ = false;
        throw DatabaseError(
            QStringLiteral("Соединение с базой данных было открыто заново, прочитано строк: %1")
                .arg(RecordCount()));
    }
}

bool DataSet::ReadRestInBackground(std::function<void()> arrived) {
    // Returns false when there is nothing left to read, the connection was reopened, or the
    // connection has no session source.
    if (!restPending_ || ConnectionOpenings(connectionName_) != cursorOpenings_) {
        return false;
    }
    std::optional<SessionSource> source = SourceOf(connectionName_);
    if (!source) {
        return false;
    }
    if (!background_) {
        // An atomic counter shared by every DataSet gives each background reader a distinct
        // session name.
        static std::atomic<int> sessions{0};
        background_ = std::make_unique<BackgroundRows>(
            QStringLiteral("%1 (rest %2)").arg(connectionName_).arg(++sessions));
    }
    // Clearing restPending_ keeps ReadRows from running OpenRest while the background read goes
    // on.
    restPending_ = false;
    backgroundReading_ = true;
    background_->Start({.source = std::move(*source),
                        .sourceOpening = cursorOpenings_,
                        .sql = sql_,
                        .params = params_,
                        .known = rows_,
                        .serverDeadline = restDeadline_,
                        .arrived = std::move(arrived)});
    return true;
}

void DataSet::TakePiece(RowPiece& piece) {
    // A replacing piece works like the replacement in OpenRest. An error is thrown only after the
    // piece's rows are taken.
    if (piece.replaces) {
        rows_ = std::move(piece.rows);
        recNo_ = std::min(recNo_, RecordCount());
        ++generation_;
    } else {
        rows_.insert(rows_.end(), std::make_move_iterator(piece.rows.begin()),
                     std::make_move_iterator(piece.rows.end()));
    }
    if (piece.ended) {
        backgroundReading_ = false;
        if (!piece.error.isEmpty()) {
            throw DatabaseError(piece.error);
        }
    }
}

bool DataSet::TakeArrivedRows(int most) {
    if (!backgroundReading_) {
        return false;
    }
    CheckSameOpening();
    // `most` caps the rows taken in one call. The return value says whether more are waiting.
    RowPiece piece = background_->Take(most);
    TakePiece(piece);
    return piece.more;
}

void DataSet::StopArrivalNotices() {
    if (background_) {
        background_->StopNotifying();
    }
}

void DataSet::ReadRows(int upTo) {
    if (backgroundReading_) {
        // Blocks on the background reader for the missing count until enough rows arrive or the
        // read ends.
        while (backgroundReading_ && RecordCount() < upTo) {
            CheckSameOpening();
            RowPiece piece = background_->Wait(upTo - RecordCount());
            TakePiece(piece);
        }
        return;
    }
    // The whole statement is re-run only when rows beyond the held ones are wanted. An upTo of
    // INT_MAX reads everything.
    const bool rest = restPending_ && RecordCount() < upTo;
    if (!cursor_ && !rest) {
        return;
    }
    CheckSameOpening();
    if (rest) {
        OpenRest();
    }
    QVector<QVariant> row;
    while (cursor_ && RecordCount() < upTo && FetchRow(row)) {
        rows_.push_back(row);
    }
}

int DataSet::FieldIndex(const QString& name) const {
    // Returns -1 for a name the result does not have.
    return fields_.value(name.toLower(), -1);
}

QVariant DataSet::Field(const QString& name) const {
    const int index = FieldIndex(name);
    if (index < 0) {
        RaiseNoField(name);
    }
    if (Eof()) {
        RaiseNoCurrentRecord();
    }
    // Throws for an unknown field or when there is no current record.
    return rows_[recNo_][index];
}

}  // namespace platform

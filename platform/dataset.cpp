/*
 * Keeps the rows of one SQL query in memory and lets the caller browse them, edit the current row
 * and write edits and deletes back to a table. Open runs the statement and reads the first
 * readAhead_ rows, or all rows when readAhead_ is not positive; ReadRows reads more from the same
 * cursor on request, as long as the connection has not been reopened since Open. Edit takes a copy
 * of the current row, and SetField marks the fields it changes. Post turns the changed fields into
 * an update of updateTable_ keyed on keyFields_ taken from that copy. Cancel restores the copy,
 * and Delete removes the row by its key.
 */
#include "dataset.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <functional>

#include "db_waits.h"
#include "errors.h"
#include "sessions.h"

namespace platform {

DataSet::DataSet(QString connectionName, QString sql)
    : connectionName_(std::move(connectionName)), sql_(std::move(sql)) {}

DataSet::~DataSet() = default;

// Closing first drops the rows and cursor of the old statement; parameters, the update table and
// the field checks are kept.
void DataSet::SetSql(const QString& sql) {
    Close();
    sql_ = sql;
}

// Names match without regard to case; a repeated name replaces the value and keeps the first
// spelling and its place in the list.
void DataSet::SetParam(const QString& name, const QVariant& value) {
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
    // Clears the fields and rows as well as the cursor, so FieldIndex returns -1 for every name
    // until the next Open.
    cursor_.reset();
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

// The index is a position in all rows of the result: one not read yet makes ReadRows read up to
// it. An index beyond the end is clamped to RecordCount(), one past the last row; a negative one
// is clamped to 0.
void DataSet::MoveTo(int index) {
    CheckBrowseMode();
    if (index >= RecordCount()) {
        ReadRows(index + 1);
    }
    recNo_ = std::clamp(index, 0, RecordCount());
}

bool DataSet::Locate(const QString& field, const QVariant& value) {
    const int f = FieldIndex(field);
    if (f < 0) {
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(field));
    }
    // Reads every remaining row first, so the search covers the whole result and not only what has
    // been read so far.
    ReadRest();
    for (int i = 0; i < RecordCount(); ++i) {
        const QVariant& v = rows_[i][f];
        // Compares text forms, so an int 5 matches the string "5"; a Null value never matches,
        // even when the value sought is Null.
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
    checks_.insert(field.toLower(), std::move(check));
}

// A second call while editing keeps the first copy, so Cancel and the key condition of Post still
// use the row as it was before any change.
void DataSet::Edit() {
    if (editing_) {
        return;
    }
    if (!CanModify()) {
        throw DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    }
    if (Eof()) {
        throw DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    }
    original_ = rows_[recNo_];
    changed_.assign(static_cast<size_t>(FieldCount()), false);
    editing_ = true;
}

void DataSet::SetField(const QString& name, const QVariant& value) {
    // The field is looked up before Edit, so an unknown name throws without starting an edit.
    const int f = FieldIndex(name);
    if (f < 0) {
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    }
    Edit();
    rows_[recNo_][f] = value;
    changed_[static_cast<size_t>(f)] = true;
}

namespace {

QString QuotedName(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// "k1 = :k_0 and k2 = :k_1" with the key values of `row` as parameters.
QString KeyCondition(const QStringList& keys, const std::function<int(const QString&)>& index,
                     const QVector<QVariant>& row, SqlParams& params) {
    // Parameters are named k_0, k_1, … after the key's position, apart from the v_N names of Post.
    // For keys {"id","ver"} the result is "\"id\" = :k_0 and \"ver\" = :k_1", bound to the row's
    // id and ver.
    QStringList parts;
    for (int i = 0; i < keys.size(); ++i) {
        const QString param = QStringLiteral("k_%1").arg(i);
        parts << QuotedName(keys[i]) + QStringLiteral(" = :") + param;
        params.emplace_back(param, row[index(keys[i])]);
    }
    return parts.join(QStringLiteral(" and "));
}

}  // namespace

void DataSet::Post() {
    if (!editing_) {
        return;
    }
    // Each check runs only on a field changed in this edit and found by its lowercased name; its
    // result replaces the value that is written.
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
            // The parameter carries the field's index: a change to field 3 is bound as :v_3.
            const QString param = QStringLiteral("v_%1").arg(f);
            assignments << QuotedName(fieldNames_[f]) + QStringLiteral(" = :") + param;
            params.emplace_back(param, rows_[recNo_][f]);
        }
    }
    if (!assignments.isEmpty()) {
        // The key comes from the row as it was at Edit, so an edit that changes a key field still
        // finds its row in the table.
        const QString where = KeyCondition(
            keyFields_, [this](const QString& n) { return FieldIndex(n); }, original_, params);
        ExecSql(connectionName_,
                QStringLiteral("update %1 set %2 where %3")
                    .arg(updateTable_, assignments.join(QStringLiteral(", ")), where),
                params);
    }
    // When ExecSql throws, this is not reached: the edit stays pending with its changes. When
    // nothing was changed, the edit ends without a statement.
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
        throw DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    }
    if (Eof()) {
        throw DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    }
    // A pending edit is undone first, so the key condition uses the row's stored values.
    Cancel();
    SqlParams params;
    const QString where = KeyCondition(
        keyFields_, [this](const QString& n) { return FieldIndex(n); }, rows_[recNo_], params);
    ExecSql(connectionName_, QStringLiteral("delete from %1 where %2").arg(updateTable_, where),
            params);
    rows_.erase(rows_.begin() + recNo_);
    // Deleting the last row steps back to the new last one: with 3 rows and recNo_ 2, recNo_
    // becomes 1. Deleting the only row leaves recNo_ at 0 with no rows.
    if (recNo_ >= RecordCount() && recNo_ > 0) {
        --recNo_;
    }
}

void DataSet::Open() {
    Close();
    // A result read in parts is scrolled where the driver keeps it whole in
    // the client, so that other statements may run on the connection before
    // the rest is read; otherwise (SQLite) it is stepped forward.
    bool forwardOnly = true;
    if (readAhead_ > 0) {
        const QSqlDatabase db = OpenConnection(connectionName_);
        forwardOnly = !db.driver()->hasFeature(QSqlDriver::QuerySize);
    }
    QSqlQuery query = PrepareSql(connectionName_, sql_, params_, forwardOnly);
    if (!query.exec()) {
        throw FailedStatement(connectionName_, query.lastError());
    }
    const QSqlRecord record = query.record();
    const int count = record.count();
    for (int i = 0; i < count; ++i) {
        fields_.insert(record.fieldName(i).toLower(), i);
        fieldNames_ << record.fieldName(i);
    }
    cursor_ = std::make_unique<QSqlQuery>(std::move(query));
    // Remembers how often the connection was opened, so ReadRows can tell that the cursor belongs
    // to an earlier opening.
    cursorOpenings_ = ConnectionOpenings(connectionName_);
    active_ = true;
    try {
        // A failure while reading the first rows closes the data set again, so it is never left
        // active with a part of its rows.
        ReadRows(readAhead_ > 0 ? readAhead_ : INT_MAX);
    } catch (...) {
        Close();
        throw;
    }
}

// upTo is a total row count, not a number of rows to add. Without a cursor every row has already
// been read, so the call does nothing.
void DataSet::ReadRows(int upTo) {
    if (!cursor_) {
        return;
    }
    if (ConnectionOpenings(connectionName_) != cursorOpenings_) {
        // The connection was opened anew (after a lost session): its old
        // results are gone.
        cursor_.reset();
        throw DatabaseError(
            QStringLiteral("Соединение с базой данных было открыто заново, прочитано строк: %1")
                .arg(RecordCount()));
    }
    const int count = FieldCount();
    while (RecordCount() < upTo) {
        // At the end of the result, or on an error, the cursor is released and the rows read so
        // far are kept; only a valid error is thrown.
        if (!cursor_->next()) {
            const QSqlError error = cursor_->lastError();
            cursor_.reset();
            if (error.isValid()) {
                throw FailedStatement(connectionName_, error);
            }
            return;
        }
        QVector<QVariant> row(count);
        for (int i = 0; i < count; ++i) {
            row[i] = cursor_->value(i);
        }
        rows_.push_back(std::move(row));
    }
}

int DataSet::FieldIndex(const QString& name) const {
    return fields_.value(name.toLower(), -1);
}

QVariant DataSet::Field(const QString& name) const {
    const int index = FieldIndex(name);
    if (index < 0) {
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    }
    if (Eof()) {
        // recNo_ can be RecordCount(), one past the last row, and such a position has no values to
        // return.
        throw DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    }
    return rows_[recNo_][index];
}

}  // namespace platform

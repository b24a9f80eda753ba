/*
 * Opens named Qt SQL connections to SQLite, PostgreSQL or Oracle, runs statements with named
 * parameters, and keeps query results in memory. The classes and ExecSql hold only a connection
 * name and fetch the handle from Qt's registry on each use. Every local handle must therefore be
 * released before DropConnection removes the name. DataSet reads all rows on Open and writes edits
 * back through ExecSql as keyed UPDATE or DELETE statements.
 */
#include "database.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <algorithm>
#include <functional>

#include "errors.h"

namespace platform {

// ---- date-times ---------------------------------------------------------

namespace {
const QString kDbDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

// Labelling the reading as UTC keeps it out of the local zone, so no daylight-saving gap or
// overlap can shift or invalidate it.
QDateTime WallClock(const QDate& date, const QTime& time) {
    return QDateTime(date, time, Qt::UTC);
}

QDateTime WallClockNow() {
    // The local clock reading is relabelled as UTC without conversion, so the hour shown on the
    // machine is kept.
    const QDateTime local = QDateTime::currentDateTime();
    return WallClock(local.date(), local.time());
}

QString DbDateTimeText(const QDateTime& wallClock) {
    return wallClock.toString(kDbDateTimeFormat);
}

QDateTime ParseDbDateTime(const QVariant& value) {
    if (value.isNull() || !value.isValid()) {
        return QDateTime();
    }
    switch (value.typeId()) {
        case QMetaType::QDate:
            return WallClock(value.toDate());
        case QMetaType::QDateTime: {
            // Drivers hand out local date-times; keep the clock reading only.
            const QDateTime dt = value.toDateTime();
            return WallClock(dt.date(), dt.time());
        }
        default:
            break;
    }
    // Parsed field by field: QDateTime::fromString would go through the local
    // zone and lose the hour that does not exist on the spring clock change.
    const QString text = value.toString().trimmed();
    // Only the first 10 characters are read as the date; a shorter or malformed text gives an
    // invalid result.
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) {
        return QDateTime();
    }
    if (text.size() == 10) {
        return WallClock(date);
    }
    // Position 10 must hold a blank or "T"; any other character, or none, rejects the text.
    const QChar separator = text.size() > 10 ? text[10] : QChar();
    if (separator != QLatin1Char(' ') && separator != QLatin1Char('T')) {
        return QDateTime();
    }
    // Exactly 8 characters are read, so trailing text such as fractional seconds is ignored, while
    // "yyyy-MM-dd HH:mm" (16 characters) yields only 5 and fails.
    const QTime time = QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss"));
    return time.isValid() ? WallClock(date, time) : QDateTime();
}

QVariant DbDateTimeParam(const QDateTime& wallClock) {
    return DbDateTimeText(wallClock);
}

// ---- connections ---------------------------------------------------------

ConnectTarget ParseConnectString(const QString& connectString) {
    ConnectTarget target;
    const QString text = connectString.trimmed();
    if (text.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive)) {
        target.kind = ConnectTarget::Kind::Sqlite;
        // 7 is the length of "sqlite:", so "sqlite:/data/demo.db" gives the path "/data/demo.db";
        // the prefix match ignores case.
        target.path = text.mid(7);
        return target;
    }
    if (text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
        text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive)) {
        const QUrl url(text, QUrl::StrictMode);
        target.kind = ConnectTarget::Kind::Postgres;
        target.host = url.host();
        // Without an explicit port the URL yields -1, which LogOn takes as leaving the driver
        // default.
        target.port = url.port(-1);
        // The leading "/" of the URL path is dropped: ".../metering" names the database
        // "metering".
        target.database = url.path().mid(1);
        return target;
    }
    // Any text without a known prefix, an empty one included, is taken as an Oracle alias.
    target.kind = ConnectTarget::Kind::Oracle;
    target.database = text;
    return target;
}

namespace {

void UnicodeUpper(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // The text is fetched before the byte count so the count refers to the UTF-8 form just
    // produced.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int bytes = sqlite3_value_bytes(argv[0]);
    // QString applies full Unicode case mapping, whereas SQLite's built-in upper changes only
    // ASCII letters.
    const QByteArray upper = QString::fromUtf8(text, bytes).toUpper().toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, needed because `upper` is destroyed on return.
    sqlite3_result_text(context, upper.constData(), static_cast<int>(upper.size()),
                        SQLITE_TRANSIENT);
}

void RegisterUnicodeUpper(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    // Only the QSQLITE driver hands out an sqlite3 pointer; other drivers return here and keep
    // their own upper.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        return;
    }
    sqlite3* h = *static_cast<sqlite3* const*>(handle.data());
    if (h != nullptr) {
        // A one-argument "upper" registered on this connection overrides the built-in for its
        // statements; SQLITE_DETERMINISTIC lets SQLite treat equal inputs as giving equal results.
        sqlite3_create_function_v2(h, "upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   &UnicodeUpper, nullptr, nullptr, nullptr);
    }
}

QString DriverText(const QSqlError& error) {
    QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("Unknown database error") : text;
}

}  // namespace

void DropConnection(const QString& connectionName) {
    if (!QSqlDatabase::contains(connectionName)) {
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

QSqlDatabase OpenSqliteFile(const QString& connectionName, const QString& path) {
    // Any earlier connection under this name is dropped first, so addDatabase never replaces one
    // still registered.
    DropConnection(connectionName);
    if (path.trimmed().isEmpty()) {
        throw DatabaseError(QStringLiteral("Не задан путь к файлу базы данных"));
    }
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        throw DatabaseError(QStringLiteral("Файл базы данных не найден: %1").arg(path));
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    // mode=rw: SQLite opens the file only if it exists, it never creates one.
    QUrl uri = QUrl::fromLocalFile(info.absoluteFilePath());
    uri.setQuery(QStringLiteral("mode=rw"));
    db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
    // QSQLITE_OPEN_URI makes the driver honour the URI and its mode; the busy timeout lets a
    // statement wait up to 5000 ms on a locked file before failing.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        const QString text = DriverText(db.lastError());
        // The local handle is cleared before the name is dropped, for the reason given in
        // DropConnection.
        db = QSqlDatabase();
        DropConnection(connectionName);
        throw DatabaseError(text);
    }
    QSqlQuery pragma(db);
    // Foreign-key enforcement is a per-connection SQLite setting, so it is set on each open; if it
    // fails the connection is dropped rather than kept without it.
    if (!pragma.exec(QStringLiteral("PRAGMA foreign_keys = ON"))) {
        const QString text = DriverText(pragma.lastError());
        pragma = QSqlQuery();
        db = QSqlDatabase();
        DropConnection(connectionName);
        throw DatabaseError(text);
    }
    RegisterUnicodeUpper(db);
    return db;
}

MeteringSession::MeteringSession(QString connectionName)
    : connectionName_(std::move(connectionName)) {}

MeteringSession::~MeteringSession() {
    LogOff();
}

QSqlDatabase MeteringSession::Database() const {
    return QSqlDatabase::database(connectionName_, false);
}

bool MeteringSession::Connected() const {
    return QSqlDatabase::contains(connectionName_) && Database().isOpen();
}

void MeteringSession::LogOff() {
    DropConnection(connectionName_);
}

void MeteringSession::SetConnected(bool connected) {
    if (connected) {
        LogOn();
    } else {
        LogOff();
    }
}

void MeteringSession::LogOn() {
    // Each logon starts from a dropped connection, so calling LogOn again reconnects with the
    // current logon fields.
    LogOff();
    if (LogonDatabase.trimmed().isEmpty()) {
        throw DatabaseError(QStringLiteral("Не задана строка подключения к базе данных"));
    }
    const ConnectTarget target = ParseConnectString(LogonDatabase);
    switch (target.kind) {
        case ConnectTarget::Kind::Sqlite:
            // The embedded demo file has no users: name and password are not checked.
            OpenSqliteFile(connectionName_, target.path);
            return;
        case ConnectTarget::Kind::Postgres: {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName_);
            db.setHostName(target.host);
            if (target.port > 0) {
                db.setPort(target.port);
            }
            db.setDatabaseName(target.database);
            db.setUserName(LogonUsername);
            db.setPassword(LogonPassword);
            // The option goes to the PostgreSQL client library and bounds the wait for an
            // unreachable server to 10 seconds.
            db.setConnectOptions(QStringLiteral("connect_timeout=10"));
            if (!db.open()) {
                const QString text = DriverText(db.lastError());
                db = QSqlDatabase();
                LogOff();
                throw DatabaseError(text);
            }
            return;
        }
        case ConnectTarget::Kind::Oracle: {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QOCI"), connectionName_);
            db.setDatabaseName(target.database);
            db.setUserName(LogonUsername);
            db.setPassword(LogonPassword);
            if (!db.open()) {
                const QString text = DriverText(db.lastError());
                db = QSqlDatabase();
                LogOff();
                throw DatabaseError(text);
            }
            return;
        }
    }
}

ReferenceConnection::ReferenceConnection(QString connectionName)
    : connectionName_(std::move(connectionName)) {}

ReferenceConnection::~ReferenceConnection() {
    Close();
}

QSqlDatabase ReferenceConnection::Database() const {
    return QSqlDatabase::database(connectionName_, false);
}

bool ReferenceConnection::Connected() const {
    return QSqlDatabase::contains(connectionName_) && Database().isOpen();
}

void ReferenceConnection::Close() {
    DropConnection(connectionName_);
}

void ReferenceConnection::SetConnected(bool connected) {
    if (connected) {
        Open();
    } else {
        Close();
    }
}

void ReferenceConnection::Open() {
    QSqlDatabase db = OpenSqliteFile(connectionName_, DatabasePath);
    QSqlQuery check(db);
    // Counts how many of the four named tables exist; a file holding only 3 of them gives 3 and is
    // refused.
    const bool ok = check.exec(QStringLiteral(
        "select count(*) from sqlite_master where type = 'table' and name in "
        "('vemta_sp', 'vemta_sp_sostav', 'vemta_kvadrol', 'vemta_kvadrol_temperature')"));
    QString text;
    if (!ok) {
        text = DriverText(check.lastError());
    } else if (!check.next() || check.value(0).toInt() != 4) {
        text = QStringLiteral("Файл %1 не содержит таблиц показателей").arg(DatabasePath);
    }
    // Both handles are released before Close may remove the connection; on success the connection
    // stays open under its name.
    check = QSqlQuery();
    db = QSqlDatabase();
    if (!text.isEmpty()) {
        Close();
        throw DatabaseError(text);
    }
}

// ---- statements ------------------------------------------------------------

namespace {

// Finds ":name" as a whole placeholder, ignoring case: the next character must not be a letter,
// digit or underscore. With names v_1 and v_10, ":v_1" inside ":v_10" is followed by "0" and
// skipped, and the search goes on past it.
bool MentionsParam(const QString& sql, const QString& name) {
    const QString placeholder = QLatin1Char(':') + name;
    qsizetype from = 0;
    while ((from = sql.indexOf(placeholder, from, Qt::CaseInsensitive)) >= 0) {
        const qsizetype end = from + placeholder.size();
        if (end >= sql.size() || !(sql[end].isLetterOrNumber() || sql[end] == QLatin1Char('_'))) {
            return true;
        }
        from = end;
    }
    return false;
}

// Prepares the text forward-only on the named open connection and binds only the parameters the
// text mentions, so a list holding extra names can serve any statement.
QSqlQuery Prepare(const QString& connectionName, const QString& sql, const SqlParams& params) {
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen()) {
        throw DatabaseError(QStringLiteral("Нет подключения к базе данных"));
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        throw DatabaseError(DriverText(query.lastError()));
    }
    for (const auto& [name, value] : params) {
        if (!MentionsParam(sql, name)) {
            continue;
        }
        // An empty text is a text: Qt would bind a null QString as Null.
        if (value.typeId() == QMetaType::QString && value.toString().isNull()) {
            query.bindValue(QLatin1Char(':') + name, QStringLiteral(""));
        } else {
            query.bindValue(QLatin1Char(':') + name, value);
        }
    }
    return query;
}

}  // namespace

int ExecSql(const QString& connectionName, const QString& sql, const SqlParams& params) {
    if (params.empty()) {
        // Without parameters the text runs as it is (statements such as
        // CREATE DATABASE cannot be prepared).
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (!db.isOpen()) {
            throw DatabaseError(QStringLiteral("Нет подключения к базе данных"));
        }
        QSqlQuery query(db);
        if (!query.exec(sql)) {
            throw DatabaseError(DriverText(query.lastError()));
        }
        return query.numRowsAffected();
    }
    QSqlQuery query = Prepare(connectionName, sql, params);
    if (!query.exec()) {
        throw DatabaseError(DriverText(query.lastError()));
    }
    return query.numRowsAffected();
}

DataSet::DataSet(QString connectionName, QString sql)
    : connectionName_(std::move(connectionName)), sql_(std::move(sql)) {}

void DataSet::SetSql(const QString& sql) {
    // Changing the text closes the data set; parameters and the update table are kept.
    Close();
    sql_ = sql;
}

void DataSet::SetParam(const QString& name, const QVariant& value) {
    // Names match ignoring case: SetParam("ID") replaces a value set as "id" and keeps the first
    // spelling.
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

// Drops rows, fields and any pending edit without writing it and puts the cursor back at 0; text,
// parameters and update table stay for the next Open.
void DataSet::Close() {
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
    // A pending edit is posted first; if Post throws, the cursor stays where it was.
    CheckBrowseMode();
    // The upper bound is RecordCount, the Eof position: with 3 rows, MoveTo(5) lands on 3, and
    // Next there stays at 3.
    recNo_ = std::clamp(index, 0, RecordCount());
}

bool DataSet::Locate(const QString& field, const QVariant& value) {
    const int f = FieldIndex(field);
    if (f < 0) {
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(field));
    }
    for (int i = 0; i < RecordCount(); ++i) {
        const QVariant& v = rows_[i][f];
        // Values compare as text, so the integer 5 matches the string "5"; Null cells never match.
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
    // The row is copied to restore it on Cancel and to find it by its old keys on Post.
    original_ = rows_[recNo_];
    // One flag per field; only flagged fields go into the UPDATE.
    changed_.assign(static_cast<size_t>(FieldCount()), false);
    editing_ = true;
}

void DataSet::SetField(const QString& name, const QVariant& value) {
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
    QStringList parts;
    for (int i = 0; i < keys.size(); ++i) {
        const QString param = QStringLiteral("k_%1").arg(i);
        parts << QuotedName(keys[i]) + QStringLiteral(" = :") + param;
        // Keys ("id", "n") give "\"id\" = :k_0 and \"n\" = :k_1", each bound to that field's value
        // in `row`.
        params.emplace_back(param, row[index(keys[i])]);
    }
    return parts.join(QStringLiteral(" and "));
}

}  // namespace

void DataSet::Post() {
    if (!editing_) {
        return;
    }
    SqlParams params;
    QStringList assignments;
    for (int f = 0; f < FieldCount(); ++f) {
        if (changed_[static_cast<size_t>(f)]) {
            // The v_N and k_N names never clash, and MentionsParam keeps :v_1 from binding inside
            // :v_10.
            const QString param = QStringLiteral("v_%1").arg(f);
            assignments << QuotedName(fieldNames_[f]) + QStringLiteral(" = :") + param;
            params.emplace_back(param, rows_[recNo_][f]);
        }
    }
    // With no field changed no statement runs and the edit simply ends.
    if (!assignments.isEmpty()) {
        const QString where = KeyCondition(
            keyFields_, [this](const QString& n) { return FieldIndex(n); }, original_, params);
        ExecSql(connectionName_,
                QStringLiteral("update %1 set %2 where %3")
                    .arg(updateTable_, assignments.join(QStringLiteral(", ")), where),
                params);
    }
    // Reached only when ExecSql returned; a failed update throws first and leaves the row in edit
    // with its new values.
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
    // Cancelling a pending edit first makes the keys below the row's stored ones and drops its
    // unsaved values.
    Cancel();
    SqlParams params;
    const QString where = KeyCondition(
        keyFields_, [this](const QString& n) { return FieldIndex(n); }, rows_[recNo_], params);
    ExecSql(connectionName_, QStringLiteral("delete from %1 where %2").arg(updateTable_, where),
            params);
    // The row leaves memory only after the database delete succeeded.
    rows_.erase(rows_.begin() + recNo_);
    // Deleting the last row steps back: of 3 rows at index 2 the cursor lands on 1; deleting the
    // only row leaves index 0 at Eof.
    if (recNo_ >= RecordCount() && recNo_ > 0) {
        --recNo_;
    }
}

void DataSet::Open() {
    Close();
    QSqlQuery query = Prepare(connectionName_, sql_, params_);
    if (!query.exec()) {
        throw DatabaseError(DriverText(query.lastError()));
    }
    const QSqlRecord record = query.record();
    const int count = record.count();
    for (int i = 0; i < count; ++i) {
        // Names are stored lower-cased for case-insensitive lookup; of two columns with the same
        // name the later index wins in fields_, while fieldNames_ keeps both.
        fields_.insert(record.fieldName(i).toLower(), i);
        fieldNames_ << record.fieldName(i);
    }
    // All rows are read here, so RecordCount and moving back work although the query is
    // forward-only.
    while (query.next()) {
        QVector<QVariant> row(count);
        for (int i = 0; i < count; ++i) {
            row[i] = query.value(i);
        }
        rows_.push_back(std::move(row));
    }
    // next() is false both at the end and on a fetch error; this check tells them apart and drops
    // the rows read so far.
    if (query.lastError().isValid()) {
        const QString text = DriverText(query.lastError());
        Close();
        throw DatabaseError(text);
    }
    // Set only after every row was read, so a failed Open leaves the data set inactive.
    active_ = true;
}

int DataSet::FieldIndex(const QString& name) const {
    return fields_.value(name.toLower(), -1);
}

QVariant DataSet::Field(const QString& name) const {
    const int index = FieldIndex(name);
    if (index < 0) {
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    }
    // A closed data set has no rows and position 0, so it fails here too.
    if (Eof()) {
        throw DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    }
    return rows_[recNo_][index];
}

}  // namespace platform

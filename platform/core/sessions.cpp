#include "sessions.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>

#include "connect_string.h"
#include "db_waits.h"
#include "errors.h"
#include "server_watchdog.h"
#include "unicode_upper.h"
#include "vector_state.h"

namespace platform {

namespace {

// Where a file is on its file system.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityAtPath(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return std::nullopt;
    }
    return FileIdentity{static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino)};
}

// The file an SQLite connection has open.
struct OpenFile {
    QString path;
    std::optional<FileIdentity> identity;  // as it was when it was opened
};

// What is kept of every connection by its name, for all threads (each opens
// and closes its own connections).
struct ConnectionBook {
    std::mutex mutex;
    QHash<QString, quint64> openings;
    // The limits a metering session was opened with (statement, lock wait).
    QHash<QString, std::pair<int, int>> serverLimits;
    // The file each SQLite connection of OpenSqliteFile has open.
    QHash<QString, OpenFile> files;
};

ConnectionBook& Book() {
    static ConnectionBook book;
    return book;
}

// Every opening of a connection. One opened during a round of work with a
// deadline is watched with it.
void CountOpening(const QString& connectionName) {
    {
        const std::lock_guard lock(Book().mutex);
        ++Book().openings[connectionName];
    }
    ArmRoundDeadline(connectionName);
}

// Before a connection is closed: its socket is no longer watched.
void CountClosing(const QString& connectionName) {
    server_watchdog::Disarm(connectionName);
    const std::lock_guard lock(Book().mutex);
    ++Book().openings[connectionName];
    Book().serverLimits.remove(connectionName);
    Book().files.remove(connectionName);
}

}  // namespace

// ---- SQLite files and what stands at their paths ---------------------------

namespace {

std::optional<OpenFile> OpenFileOf(const QString& connectionName) {
    const std::lock_guard lock(Book().mutex);
    const auto file = Book().files.constFind(connectionName);
    if (file == Book().files.constEnd()) {
        return std::nullopt;
    }
    return *file;
}

void RememberOpenFile(const QString& connectionName, const OpenFile& file) {
    const std::lock_guard lock(Book().mutex);
    Book().files.insert(connectionName, file);
}

sqlite3* SqliteHandle(const QSqlDatabase& db);

// Whether SQLite finds the file it has open renamed or removed.
bool SqliteSaysMoved(const QSqlDatabase& db) {
    sqlite3* h = SqliteHandle(db);
    int moved = 0;
    return h != nullptr &&
           sqlite3_file_control(h, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
           moved != 0;
}

}  // namespace

void KeepSqliteFileCurrent(const QString& connectionName) {
    const std::optional<OpenFile> file = OpenFileOf(connectionName);
    if (!file) {
        return;
    }
    const std::optional<FileIdentity> now = IdentityAtPath(file->path);
    if (!now) {
        throw DatabaseError(
            QStringLiteral("Файл базы данных %1 не найден: он удалён или переименован")
                .arg(QDir::toNativeSeparators(file->path)),
            DbFault::FileMissing);
    }
    if (now == file->identity && !SqliteSaysMoved(QSqlDatabase::database(connectionName, false))) {
        return;
    }
    // Another file stands at the path now: it is the database.
    const QString path = file->path;
    try {
        OpenSqliteFile(connectionName, path);
    } catch (const DatabaseError&) {
        // Not a database (yet: a file still being written, say): tried again
        // at the next statement.
        RememberOpenFile(connectionName, {path, std::nullopt});
        throw;
    }
}

bool SessionLost(const QString& connectionName) {
    if (!QSqlDatabase::contains(connectionName)) {
        return true;
    }
    const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen()) {
        return true;
    }
    if (db.driverName() != QLatin1String("QPSQL")) {
        return false;
    }
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "PGconn*") != 0 &&
                              qstrcmp(handle.typeName(), "pg_conn*") != 0)) {
        return false;
    }
    PGconn* connection = *static_cast<PGconn* const*>(handle.data());
    return connection == nullptr || PQstatus(connection) == CONNECTION_BAD;
}

quint64 ConnectionOpenings(const QString& connectionName) {
    const std::lock_guard lock(Book().mutex);
    return Book().openings.value(connectionName);
}

namespace {

void UnicodeUpper(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int bytes = sqlite3_value_bytes(argv[0]);
    thread_local std::string upper;
    UpperUtf8(text, bytes, upper);
    sqlite3_result_text(context, upper.data(), static_cast<int>(upper.size()), SQLITE_TRANSIENT);
}

sqlite3* SqliteHandle(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        return nullptr;
    }
    return *static_cast<sqlite3* const*>(handle.data());
}

// Called by SQLite as a statement begins to run, after whatever the program
// did before: the statement runs with the vector registers cleared (see
// vector_state.h).
int ClearBeforeStatement(unsigned /*event*/, void* /*context*/, void* /*statement*/,
                         void* /*text*/) {
    ClearVectorState();
    return 0;
}

// What every opening of an SQLite file needs: upper() for all of Unicode,
// waits for a locked file that a round of work can bound, and statements
// that begin with the vector registers cleared.
void PrepareSqliteHandle(const QSqlDatabase& db) {
    sqlite3* h = SqliteHandle(db);
    if (h != nullptr) {
        sqlite3_create_function_v2(h, "upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   &UnicodeUpper, nullptr, nullptr, nullptr);
        sqlite3_busy_handler(h, &SqliteBusyWait, nullptr);
        sqlite3_trace_v2(h, SQLITE_TRACE_STMT, &ClearBeforeStatement, nullptr);
    }
}

// Connect options of a PostgreSQL session: give up connecting after 3 s (a
// refresh logs on again within its few seconds), probe an idle connection
// and notice a peer that stopped answering.
const QString kPostgresOptions = QStringLiteral(
    "connect_timeout=3;keepalives=1;keepalives_idle=30;keepalives_interval=10;"
    "keepalives_count=3;tcp_user_timeout=5000");

// How long a server may take to answer the probe of a session that looks
// alive: a healthy one answers at once.
constexpr std::chrono::milliseconds kProbeLimit{1000};

}  // namespace

QString DriverText(const QSqlError& error) {
    const QString database = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    const QString text = database == driver ? database : error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("Неизвестная ошибка базы данных") : text;
}

namespace {

QString EngineOfDriver(const QString& driver) {
    if (driver == QLatin1String("QOCI")) {
        return QStringLiteral("Oracle");
    }
    if (driver == QLatin1String("QPSQL")) {
        return QStringLiteral("PostgreSQL");
    }
    if (driver == QLatin1String("QSQLITE")) {
        return QStringLiteral("SQLite");
    }
    return driver;
}

}  // namespace

QSqlDatabase AddConnection(const QString& driver, const QString& connectionName) {
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        throw DatabaseError(
            QStringLiteral(
                "На этом компьютере не установлен драйвер для подключения к базам данных %1 (%2)")
                .arg(EngineOfDriver(driver), driver));
    }
    return QSqlDatabase::addDatabase(driver, connectionName);
}

void DropConnection(const QString& connectionName) {
    if (!QSqlDatabase::contains(connectionName)) {
        return;
    }
    CountClosing(connectionName);  // whatever ran on it is gone with it
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

namespace {

// An SQLite connection opened and prepared as every one of the programs.
QSqlDatabase OpenPreparedSqlite(const QString& connectionName, const QString& databaseName,
                                const QString& connectOptions) {
    QSqlDatabase db = AddConnection(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(databaseName);
    db.setConnectOptions(connectOptions);
    if (!db.open()) {
        const QString text = DriverText(db.lastError());
        db = QSqlDatabase();
        DropConnection(connectionName);
        throw DatabaseError(text);
    }
    CountOpening(connectionName);
    QSqlQuery pragma(db);
    if (!pragma.exec(QStringLiteral("PRAGMA foreign_keys = ON"))) {
        const QString text = DriverText(pragma.lastError());
        pragma = QSqlQuery();
        db = QSqlDatabase();
        DropConnection(connectionName);
        throw DatabaseError(text);
    }
    PrepareSqliteHandle(db);
    return db;
}

}  // namespace

QSqlDatabase OpenSqliteFile(const QString& connectionName, const QString& path) {
    DropConnection(connectionName);
    if (path.trimmed().isEmpty()) {
        throw DatabaseError(QStringLiteral("Не задан путь к файлу базы данных"));
    }
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        throw DatabaseError(QStringLiteral("Файл базы данных не найден: %1").arg(path));
    }
    // mode=rw: SQLite opens the file only if it exists, it never creates one.
    QUrl uri = QUrl::fromLocalFile(info.absoluteFilePath());
    uri.setQuery(QStringLiteral("mode=rw"));
    QSqlDatabase db = OpenPreparedSqlite(connectionName, uri.toString(QUrl::FullyEncoded),
                                         QStringLiteral("QSQLITE_OPEN_URI"));
    RememberOpenFile(connectionName,
                     {info.absoluteFilePath(), IdentityAtPath(info.absoluteFilePath())});
    return db;
}

namespace {

// What every metering session on a server sets up after it logged on.
void ApplyServerSettings(QSqlDatabase& db, int statementTimeoutMs, int lockTimeoutMs) {
    QSqlQuery set(db);
    // The monitors' statements read a few thousand rows each: compiling them
    // (the server's JIT, for statements it thinks large) takes far longer
    // than running them. A server without JIT does not know the setting.
    set.exec(QStringLiteral("SET jit = off"));
    // Each statement is planned for its own feeders and days: a plan made
    // once for any values reads a month of a thousand feeders key by key.
    set.exec(QStringLiteral("SET plan_cache_mode = force_custom_plan"));
    // The server cannot know how many values a feeder has in a period (it
    // takes the key columns for independent) and would sort the rows of the
    // period sums rather than sum them by hash: a few thousand slots, whose
    // sort spills to disk for large indicators. The only sort the monitors
    // need, the order of the feeder list, has no other way and stays.
    set.exec(QStringLiteral("SET enable_sort = off"));
    if (statementTimeoutMs > 0 &&
        !set.exec(QStringLiteral("SET statement_timeout = %1").arg(statementTimeoutMs))) {
        throw DatabaseError(DriverText(set.lastError()));
    }
    // A table locked elsewhere (for as long as another session pleases) is
    // given up on soon: the next refresh comes within seconds anyway, and
    // meanwhile the screen is not held.
    if (lockTimeoutMs > 0 &&
        !set.exec(QStringLiteral("SET lock_timeout = %1").arg(lockTimeoutMs))) {
        throw DatabaseError(DriverText(set.lastError()));
    }
}

}  // namespace

std::optional<SessionSource> SourceOf(const QString& connectionName) {
    if (!QSqlDatabase::contains(connectionName)) {
        return std::nullopt;
    }
    const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen() || (db.driverName() != QLatin1String("QSQLITE") &&
                         db.driverName() != QLatin1String("QPSQL"))) {
        return std::nullopt;
    }
    SessionSource source;
    source.driverName = db.driverName();
    source.databaseName = db.databaseName();
    source.hostName = db.hostName();
    source.port = db.port();
    source.userName = db.userName();
    source.password = db.password();
    source.connectOptions = db.connectOptions();
    const std::lock_guard lock(Book().mutex);
    const auto limits = Book().serverLimits.constFind(connectionName);
    if (limits != Book().serverLimits.constEnd()) {
        source.statementAndLockTimeoutMs = *limits;
    }
    return source;
}

void OpenSession(const SessionSource& source, const QString& connectionName) {
    DropConnection(connectionName);
    if (source.driverName == QLatin1String("QSQLITE")) {
        OpenPreparedSqlite(connectionName, source.databaseName, source.connectOptions);
        return;
    }
    QSqlDatabase db = AddConnection(source.driverName, connectionName);
    db.setDatabaseName(source.databaseName);
    db.setHostName(source.hostName);
    db.setPort(source.port);
    db.setUserName(source.userName);
    db.setPassword(source.password);
    db.setConnectOptions(source.connectOptions);
    try {
        if (!db.open()) {
            throw DatabaseError(DriverText(db.lastError()));
        }
        CountOpening(connectionName);
        if (source.statementAndLockTimeoutMs) {
            ApplyServerSettings(db, source.statementAndLockTimeoutMs->first,
                                source.statementAndLockTimeoutMs->second);
        }
    } catch (const DatabaseError&) {
        db = QSqlDatabase();
        DropConnection(connectionName);
        throw;
    }
}

QSqlDatabase NamedConnection::Database() const {
    return QSqlDatabase::database(connectionName_, false);
}

bool NamedConnection::Connected() const {
    return QSqlDatabase::contains(connectionName_) && Database().isOpen();
}

void NamedConnection::Drop() const {
    DropConnection(connectionName_);
}

MeteringSession::MeteringSession(QString connectionName)
    : NamedConnection(std::move(connectionName)) {}

MeteringSession::~MeteringSession() {
    LogOff();
}

void MeteringSession::LogOff() {
    Drop();
}

void MeteringSession::SetConnected(bool connected) {
    if (connected) {
        LogOn();
    } else {
        LogOff();
    }
}

void MeteringSession::LogOn() {
    LogOff();
    if (LogonDatabase.trimmed().isEmpty()) {
        throw DatabaseError(QStringLiteral("Не задана строка подключения к базе данных"));
    }
    const ConnectTarget target = ParseConnectString(LogonDatabase);
    switch (target.kind) {
        case ConnectTarget::Kind::Sqlite:
            // The embedded demo file has no users: name and password are not checked.
            OpenSqliteFile(ConnectionName(), target.path);
            return;
        case ConnectTarget::Kind::Postgres: {
            QSqlDatabase db = AddConnection(QStringLiteral("QPSQL"), ConnectionName());
            db.setHostName(target.host);
            if (target.port > 0) {
                db.setPort(target.port);
            }
            db.setDatabaseName(target.database);
            db.setUserName(LogonUsername);
            db.setPassword(LogonPassword);
            db.setConnectOptions(kPostgresOptions);
            try {
                if (!db.open()) {
                    throw DatabaseError(DriverText(db.lastError()));
                }
                CountOpening(ConnectionName());
                ApplySessionSettings(db);
            } catch (const DatabaseError&) {
                db = QSqlDatabase();
                LogOff();
                throw;
            }
            return;
        }
        case ConnectTarget::Kind::Oracle: {
            QSqlDatabase db = AddConnection(QStringLiteral("QOCI"), ConnectionName());
            db.setDatabaseName(target.database);
            db.setUserName(LogonUsername);
            db.setPassword(LogonPassword);
            if (!db.open()) {
                const QString text = DriverText(db.lastError());
                db = QSqlDatabase();
                LogOff();
                throw DatabaseError(text);
            }
            CountOpening(ConnectionName());
            return;
        }
    }
}

void MeteringSession::ApplySessionSettings(QSqlDatabase& db) {
    if (db.driverName() != QLatin1String("QPSQL")) {
        return;
    }
    ApplyServerSettings(db, StatementTimeoutMs, LockTimeoutMs);
    const std::lock_guard lock(Book().mutex);
    Book().serverLimits.insert(ConnectionName(), {StatementTimeoutMs, LockTimeoutMs});
}

bool MeteringSession::Alive() {
    if (!Connected()) {
        return false;
    }
    QSqlDatabase db = Database();
    QString probe;
    if (db.driverName() == QLatin1String("QPSQL")) {
        probe = QStringLiteral("select 1");
    } else if (db.driverName() == QLatin1String("QOCI")) {
        probe = QStringLiteral("select 1 from dual");
    } else {
        return true;  // a file does not go away with a server
    }
    QSqlError error;
    {
        const ShortDeadline limit(ConnectionName(), kProbeLimit);
        QSqlQuery query(db);
        if (query.exec(probe)) {
            return true;
        }
        error = query.lastError();
    }
    if (server_watchdog::WasCut(ConnectionName())) {
        return false;  // it did not answer in time: log on again
    }
    if (GaveUpWaiting(ConnectionName(), error)) {
        // Busy, not gone: the rest of the round goes without it.
        FailedStatement(ConnectionName(), error);
        return true;
    }
    return false;
}

void MeteringSession::Reopen() {
    if (!QSqlDatabase::contains(ConnectionName())) {
        throw DatabaseError(QStringLiteral("Нет подключения к базе данных"));
    }
    QSqlDatabase db = Database();
    if (db.driverName() == QLatin1String("QSQLITE")) {
        LogOn();  // the file is opened afresh with everything it needs
        return;
    }
    CountClosing(ConnectionName());
    db.close();
    if (!db.open()) {
        throw DatabaseError(DriverText(db.lastError()));
    }
    CountOpening(ConnectionName());
    try {
        ApplySessionSettings(db);
    } catch (const DatabaseError&) {
        CountClosing(ConnectionName());
        db.close();  // never a session without its limits
        throw;
    }
}

bool MeteringSession::Lost() const {
    return !Connected() || SessionLost(ConnectionName());
}

bool MeteringSession::Answers(const QStringList& tables, std::chrono::milliseconds limit) {
    if (Lost()) {
        return false;
    }
    QSqlDatabase db = Database();
    if (db.driverName() == QLatin1String("QSQLITE")) {
        return SqliteFileAnswers(ConnectionName(), limit);
    }
    const bool postgres = db.driverName() == QLatin1String("QPSQL");
    bool answered = true;
    {
        const ShortDeadline deadline(ConnectionName(), limit);
        QSqlQuery probe(db);
        // A table locked elsewhere is given up on after a part of the limit,
        // so that the session stays usable.
        if (postgres) {
            answered = probe.exec(QStringLiteral("SET lock_timeout = %1")
                                      .arg(std::max<qint64>(limit.count() / 2, 1)));
        }
        for (const QString& table : tables) {
            // The statement reads no row, but it takes the table's lock.
            answered =
                answered && probe.exec(QStringLiteral("select 1 from %1 where 1 = 0").arg(table));
        }
        if (tables.isEmpty() && !postgres) {
            answered = probe.exec(QStringLiteral("select 1 from dual"));
        }
        if (postgres && !SessionLost(ConnectionName())) {
            // Back to the session's own limit, whatever the probe met.
            probe.exec(QStringLiteral("SET lock_timeout = %1").arg(LockTimeoutMs));
        }
    }
    return answered;
}

bool SqliteFileAnswers(const QString& connectionName, std::chrono::milliseconds lockWait) {
    try {
        const WaitRound round(std::chrono::milliseconds(0), lockWait);
        QSqlQuery probe(OpenConnection(connectionName));
        // Reading the schema takes the file's read lock.
        return probe.exec(QStringLiteral("select count(*) from sqlite_master")) && probe.next();
    } catch (const std::exception&) {
        return false;
    }
}

ReferenceConnection::ReferenceConnection(QString connectionName)
    : NamedConnection(std::move(connectionName)) {}

ReferenceConnection::~ReferenceConnection() {
    Close();
}

void ReferenceConnection::Close() {
    Drop();
}

void ReferenceConnection::SetConnected(bool connected) {
    if (connected) {
        Open();
    } else {
        Close();
    }
}

void ReferenceConnection::Open() {
    QSqlDatabase db = OpenSqliteFile(ConnectionName(), DatabasePath);
    QSqlQuery check(db);
    const bool ok = check.exec(QStringLiteral(
        "select count(*) from sqlite_master where type = 'table' and name in "
        "('vemta_sp', 'vemta_sp_sostav', 'vemta_kvadrol', 'vemta_kvadrol_temperature')"));
    QString text;
    if (!ok) {
        text = DriverText(check.lastError());
    } else if (!check.next() || check.value(0).toInt() != 4) {
        text = QStringLiteral("Файл %1 не содержит таблиц показателей").arg(DatabasePath);
    }
    check = QSqlQuery();
    db = QSqlDatabase();
    if (!text.isEmpty()) {
        Close();
        throw DatabaseError(text);
    }
}

}  // namespace platform

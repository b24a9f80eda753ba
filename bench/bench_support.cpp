/*
 * Supports benchmarks that time the program's indicator refresh against the same data read
 * straight through SQLite and libpq. MakeEngines prepares a SQLite metering file and, when
 * KVADROL_TEST_PG is set, a PostgreSQL database, each with a reference file; ConnectDataModule
 * points the global DM at one of them. LibraryConnection and BareStatement run statements through
 * the C libraries, OwnStatements replays what a refresh ran on DM's metering connection, and Bare
 * keeps the fastest of several hand-written query forms per key. PaintWatch, fed by
 * Application::notify, times until the watched widgets paint, and Contest gathers each iteration's
 * times into SummaryLines for PrintSummary.
 */
#include "bench_support.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "common/u_dm.h"
#include "db/schema.h"
#include "monitor_shared/IndicatorWindow.h"
#include "monitor_shared/core/prepared_query.h"
#include "platform/chart.h"
#include "platform/core/connect_string.h"
#include "platform/core/errors.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/core/unicode_upper.h"
#include "platform/core/vector_state.h"
#include "platform/string_grid.h"
#include "tools/demo_data.h"

using namespace common;

namespace bench {

namespace {

// A non-empty KVADROL_BENCH_KEEP names a folder whose files outlive the run; it also makes
// PostgreSQL databases keep a name without the process id and skip the drop at exit.
QString KeepFolder() {
    return qEnvironmentVariable("KVADROL_BENCH_KEEP");
}

QString Folder() {
    // Created on the first call even when a keep folder is set; with Qt's default auto-removal its
    // files go away when the static is destroyed at exit.
    static QTemporaryDir temporary;
    const QString keep = KeepFolder();
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        return keep;
    }
    return temporary.path();
}

// A session of the PostgreSQL server's own database, for making and dropping
// the benchmark's databases.
std::unique_ptr<platform::MeteringSession> AdminSession(const QString& name) {
    // The KVADROL_TEST_PG alias itself is the database logged on to, so the admin session never
    // touches the benchmark's own databases.
    auto session = std::make_unique<platform::MeteringSession>(name);
    session->LogonDatabase = qEnvironmentVariable("KVADROL_TEST_PG");
    session->LogonUsername = qEnvironmentVariable("KVADROL_TEST_PG_USER");
    session->LogonPassword = qEnvironmentVariable("KVADROL_TEST_PG_PASSWORD");
    session->LogOn();
    return session;
}

// The PostgreSQL databases made here, dropped at exit unless kept.
std::vector<QString>& PgDatabases() {
    // A function-local static, so the list exists before the first push_back no matter the order
    // of static initialisation.
    static std::vector<QString> names;
    return names;
}

void DropPgDatabases() {
    // Runs from std::atexit, where an escaping exception would call std::terminate, so every
    // failure is swallowed.
    try {
        // DM is deleted first because ConnectDataModule may have logged its metering session on to
        // one of these databases, and PostgreSQL will not drop a database that still has
        // connections.
        delete DM;
        DM = nullptr;
        const auto admin = AdminSession(QStringLiteral("bench_pg_drop"));
        for (const QString& name : PgDatabases()) {
            platform::ExecSql(admin->ConnectionName(),
                              QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
        }
    } catch (...) {
    }
}

Engine MakeSqlite(const std::string& tag) {
    // Names come from the tag inside Folder(); for tag "refresh" the files are
    // "refresh-metering.db" and "refresh-reference-sqlite.db". Old files are removed first so each
    // run starts from empty tables.
    Engine e;
    e.name = "sqlite";
    const QString base = QString::fromStdString(tag);
    const QString path = QDir(Folder()).filePath(base + QStringLiteral("-metering.db"));
    QFile::remove(path);
    // The "sqlite:" prefix is what ParseConnectString later reads back into a path in
    // LibraryConnection.
    e.meteringAlias = QStringLiteral("sqlite:") + path;
    e.referencePath = QDir(Folder()).filePath(base + QStringLiteral("-reference-sqlite.db"));
    QFile::remove(e.referencePath);
    schema::CreateReferenceFile(e.referencePath);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "bench_create");
        db.setDatabaseName(path);
        if (!db.open()) {
            throw platform::DatabaseError(db.lastError().text());
        }
    }
    schema::CreateMeteringTables(QStringLiteral("bench_create"));
    platform::DropConnection(QStringLiteral("bench_create"));
    return e;
}

// Returns false without touching `e` when no server is configured. The tag goes unquoted into DROP
// and CREATE DATABASE, so it must form a valid identifier.
bool MakePostgres(const std::string& tag, Engine& e) {
    const QString admin = qEnvironmentVariable("KVADROL_TEST_PG");
    if (admin.isEmpty()) {
        std::printf("PostgreSQL skipped: KVADROL_TEST_PG is not set\n");
        return false;
    }
    e.name = "postgresql";
    e.postgres = true;
    e.user = qEnvironmentVariable("KVADROL_TEST_PG_USER");
    e.password = qEnvironmentVariable("KVADROL_TEST_PG_PASSWORD");
    const QString base = QString::fromStdString(tag);
    e.referencePath = QDir(Folder()).filePath(base + QStringLiteral("-reference-pg.db"));
    QFile::remove(e.referencePath);
    schema::CreateReferenceFile(e.referencePath);
    // Without a keep folder the process id keeps parallel runs apart: tag "refresh" with pid 4242
    // gives "kvbench_refresh_4242". With one, the fixed "kvbench_refresh" is dropped and made anew
    // on every run.
    const QString database =
        KeepFolder().isEmpty()
            ? QStringLiteral("kvbench_%1_%2").arg(base).arg(QCoreApplication::applicationPid())
            : QStringLiteral("kvbench_%1").arg(base);
    {
        // The admin session is a unique_ptr scoped to this block, so it is destroyed before the
        // metering session opens.
        const auto session = AdminSession(QStringLiteral("bench_pg_admin"));
        platform::ExecSql(session->ConnectionName(),
                          QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database));
        platform::ExecSql(session->ConnectionName(),
                          QStringLiteral("CREATE DATABASE %1").arg(database));
    }
    // The atexit handler is registered once, with the first database, and kept databases are never
    // listed, so they are never dropped.
    if (KeepFolder().isEmpty()) {
        if (PgDatabases().empty()) {
            std::atexit(DropPgDatabases);
        }
        PgDatabases().push_back(database);
    }
    const platform::ConnectTarget t = platform::ParseConnectString(admin);
    e.meteringAlias = QStringLiteral("postgresql://%1:%2/%3").arg(t.host).arg(t.port).arg(database);
    // This session lives only until the function returns, just long enough to create the metering
    // tables.
    const auto session = OpenMetering(e, QStringLiteral("bench_create"));
    schema::CreateMeteringTables(session->ConnectionName());
    return true;
}

}  // namespace

std::vector<Engine> MakeEngines(const std::string& tag) {
    // SQLite always comes first; PostgreSQL is added only when MakePostgres succeeds.
    std::vector<Engine> engines{MakeSqlite(tag)};
    Engine pg;
    if (MakePostgres(tag, pg)) {
        engines.push_back(pg);
    }
    if (!KeepFolder().isEmpty()) {
        for (const Engine& e : engines) {
            std::printf("kept: %s metering %s, reference %s\n", e.name.c_str(),
                        e.meteringAlias.toUtf8().constData(), e.referencePath.toUtf8().constData());
        }
    }
    return engines;
}

std::unique_ptr<platform::MeteringSession> OpenMetering(const Engine& engine,
                                                        const QString& connectionName) {
    // Engine's user and password come from the PostgreSQL variables; for SQLite they are whatever
    // Engine defaults them to.
    auto session = std::make_unique<platform::MeteringSession>(connectionName);
    session->LogonDatabase = engine.meteringAlias;
    session->LogonUsername = engine.user;
    session->LogonPassword = engine.password;
    session->LogOn();
    return session;
}

int AddIndicator(Setup& setup, const QString& referenceConnection,
                 const QString& meteringConnection, const demo::BenchIndicatorOptions& options) {
    // After adding the indicator, the highest syb_rnk and n_ob in obekt are stored, keyed by
    // feeder count, beside the indicator id; a second call with the same count overwrites both
    // entries.
    const int id = demo::AddBenchIndicator(referenceConnection, meteringConnection, options);
    QSqlQuery q(QSqlDatabase::database(meteringConnection));
    q.exec(QStringLiteral("select max(syb_rnk), max(n_ob) from obekt"));
    q.next();
    setup.indicatorByFeeders[options.feederCount] = id;
    setup.objectByFeeders[options.feederCount] = {q.value(0).toInt(), q.value(1).toInt()};
    return id;
}

void ConnectDataModule(const Engine& engine) {
    // DM is made on first use and reused, so later calls only switch its connections.
    if (DM == nullptr) {
        DM = new TDM();
    }
    // LogOff comes first so the new logon fields take effect at the LogOn below; the reference
    // store is closed and reopened on the new path the same way.
    DM->OS_vemta.LogOff();
    // A loaded machine may take longer than the program lets a statement
    // take; the benchmark measures, whatever it takes.
    DM->OS_vemta.StatementTimeoutMs = 0;
    DM->OS_vemta.LogonDatabase = engine.meteringAlias;
    DM->OS_vemta.LogonUsername = engine.user;
    DM->OS_vemta.LogonPassword = engine.password;
    DM->OS_vemta.LogOn();
    DM->OS_kor_acs.Close();
    DM->OS_kor_acs.DatabasePath = engine.referencePath;
    DM->OS_kor_acs.Open();
}

std::vector<int> FeederCounts(const std::vector<int>& defaults) {
    // The list is comma-separated with blanks trimmed and empty parts skipped: "10, 100,,1000"
    // gives {10, 100, 1000}. A part that is not a number becomes 0, as QString::toInt returns on
    // failure.
    const QString listed = qEnvironmentVariable("KVADROL_BENCH_FEEDERS");
    if (listed.isEmpty()) {
        return defaults;
    }
    std::vector<int> counts;
    for (const QString& part : listed.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        counts.push_back(part.trimmed().toInt());
    }
    return counts;
}

namespace {

// The PaintWatch that Application::notify reports to; the constructor sets it and the destructor
// clears it, so only the latest watch receives paints.
PaintWatch* g_watch = nullptr;

// Feeders per array in the "arrays" form: 600 feeders give arrays for 1–250, 251–500 and 501–600.
constexpr int kArrayChunk = 250;

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double MillisecondsOf(const std::function<void()>& step) {
    const Clock::time_point start = Clock::now();
    step();
    return MsSince(start);
}

}  // namespace

bool Application::notify(QObject* receiver, QEvent* event) {
    // The type is read before delivery, and Painted is told only after QApplication::notify
    // returns, so the time recorded includes the finished paint handler.
    const bool paint = event->type() == QEvent::Paint;
    const bool result = QApplication::notify(receiver, event);
    if (paint) {
        PaintWatch::Painted(receiver);
    }
    return result;
}

PaintWatch::PaintWatch(QWidget& window, std::vector<QWidget*> watched)
    : watched_(std::move(watched)), painted_(watched_.size(), false) {
    // The window is shown and Wait runs before any timed step, so the first paint after show is
    // never counted; it throws if that paint takes over 10 s.
    g_watch = this;
    window.resize(kWindowWidth, kWindowHeight);
    window.show();
    Arm();
    Wait();
}

PaintWatch::~PaintWatch() {
    g_watch = nullptr;
}

double PaintWatch::MsSinceArmed() const {
    return MsSince(armed_);
}

void PaintWatch::Painted(QObject* widget) {
    // Paints of unwatched widgets, or with no watch alive, are ignored.
    if (g_watch == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < g_watch->watched_.size(); ++i) {
        if (g_watch->watched_[i] == widget) {
            g_watch->painted_[i] = true;
        }
    }
    // The time since Arm is stored once every watched widget has painted since then.
    if (std::all_of(g_watch->painted_.begin(), g_watch->painted_.end(), [](bool p) { return p; })) {
        g_watch->paintedMs_ = g_watch->MsSinceArmed();
    }
}

void PaintWatch::Arm() {
    // Must come right before the step being timed: it clears the marks and restarts the clock that
    // Loaded, Painted and Wait measure from.
    std::fill(painted_.begin(), painted_.end(), false);
    armed_ = Clock::now();
    loadedMs_ = 0;
    paintedMs_ = 0;
}

void PaintWatch::Loaded() {
    loadedMs_ = MsSinceArmed();
}

double PaintWatch::Wait() {
    // Pumps the event loop so paint events get delivered through Application::notify; the 10 s
    // limit counts from Arm, and the return is the time at which the last watched widget painted.
    while (!std::all_of(painted_.begin(), painted_.end(), [](bool p) { return p; })) {
        if (MsSinceArmed() > 10000) {
            throw std::runtime_error("the window was not painted within 10 s");
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return paintedMs_;
}

namespace {

// A library connection that could not be made or a statement that failed.
[[noreturn]] void Fail(const std::string& what, const char* message) {
    // A null message from the library shows as "?".
    throw std::runtime_error(what + ": " + (message != nullptr ? message : "?"));
}

// SQLite's upper() as the program's connections have it (all of Unicode).
void UnicodeUpper(sqlite3_context* context, int argc, sqlite3_value** argv) {
    // A NULL argument gives NULL. SQLITE_TRANSIENT makes SQLite copy the result, since `upper` is
    // destroyed on return.
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    std::string upper;
    platform::UpperUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                        sqlite3_value_bytes(argv[0]), upper);
    sqlite3_result_text(context, upper.data(), static_cast<int>(upper.size()), SQLITE_TRANSIENT);
}

void PgExec(PGconn* pg, const QString& sql) {
    PGresult* r = PQexec(pg, sql.toUtf8().constData());
    // Both statuses count as success, since the set_config calls return a row while other commands
    // return none.
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    // The message is copied before PQclear because it lives in the result.
    const std::string error = PQresultErrorMessage(r);
    PQclear(r);
    if (!ok) {
        Fail(sql.toStdString(), error.c_str());
    }
}

// The settings that the program's session on `connection` has made its own
// (see platform::MeteringSession), applied to `pg`.
void CopySessionSettings(const QString& connection, PGconn* pg) {
    // `false` takes the existing connection without opening it. Settings with source 'session' are
    // those changed in that session, and set_config with false keeps each one for the whole
    // session, not just the current transaction.
    QSqlQuery q(QSqlDatabase::database(connection, false));
    if (!q.exec(QStringLiteral("select name, setting from pg_settings where source = 'session'"))) {
        Fail("the program's session settings", q.lastError().text().toUtf8().constData());
    }
    while (q.next()) {
        PgExec(pg, QStringLiteral("select set_config('%1', '%2', false)")
                       .arg(q.value(0).toString(), q.value(1).toString()));
    }
}

}  // namespace

LibraryConnection::LibraryConnection(const Engine& engine) {
    // SQLite files open read-only, as the benchmark only reads.
    const platform::ConnectTarget target = platform::ParseConnectString(engine.meteringAlias);
    if (!engine.postgres) {
        const QByteArray path = target.path.toUtf8();
        if (sqlite3_open_v2(path.constData(), &sqlite_, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK) {
            const std::string error = sqlite3_errmsg(sqlite_);
            // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed before
            // throwing.
            sqlite3_close_v2(sqlite_);
            Fail("opening " + path.toStdString(), error.c_str());
        }
        // What every opening of the program's does (platform::OpenSqliteFile).
        if (sqlite3_exec(sqlite_, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr) !=
                SQLITE_OK ||
            sqlite3_create_function_v2(sqlite_, "upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                       nullptr, &UnicodeUpper, nullptr, nullptr,
                                       nullptr) != SQLITE_OK) {
            const std::string error = sqlite3_errmsg(sqlite_);
            sqlite3_close_v2(sqlite_);
            Fail("preparing " + path.toStdString(), error.c_str());
        }
        return;
    }
    const QByteArray host = target.host.toUtf8();
    const QByteArray port = QByteArray::number(target.port);
    const QByteArray database = target.database.toUtf8();
    const QByteArray user = engine.user.toUtf8();
    const QByteArray password = engine.password.toUtf8();
    // Both arrays end with a null entry, as PQconnectdbParams needs; the final 0 keeps dbname from
    // being read as a connection string.
    const char* keywords[] = {"host", "port", "dbname", "user", "password", nullptr};
    const char* values[] = {host.constData(), port.constData(),     database.constData(),
                            user.constData(), password.constData(), nullptr};
    pg_ = PQconnectdbParams(keywords, values, 0);
    if (PQstatus(pg_) != CONNECTION_OK) {
        const std::string error = PQerrorMessage(pg_);
        PQfinish(pg_);
        pg_ = nullptr;
        Fail("connecting to " + database.toStdString(), error.c_str());
    }
    // Reads DM's metering session, so ConnectDataModule must have been called for the same engine
    // before this constructor.
    CopySessionSettings(DM->OS_vemta.ConnectionName(), pg_);
}

LibraryConnection::~LibraryConnection() {
    // The constructor opens only one of the two handles, according to the engine.
    sqlite3_close_v2(sqlite_);
    PQfinish(pg_);
}

namespace {

// The text with its named placeholders (":name") numbered as PostgreSQL
// takes them ("$1"), their names in `names` by number; quoted texts and
// names and "::" casts stay as they are.
QString Positional(const QString& sql, QStringList& names) {
    // Example: "select :a, :b, :a::text from t where s = ':x'" becomes "select $1, $2, $1::text
    // from t where s = ':x'" with names {a, b}; a repeated name reuses its number, and an unclosed
    // quote copies the rest of the text unchanged.
    QString out;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype close = sql.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? sql.size() : close + 1;
            out += sql.mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char(':') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char(':')) {
            out += QStringLiteral("::");
            i += 2;
        } else if (c == QLatin1Char(':') && i + 1 < sql.size() &&
                   (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            qsizetype end = i + 1;
            while (end < sql.size() &&
                   (sql[end].isLetterOrNumber() || sql[end] == QLatin1Char('_'))) {
                ++end;
            }
            const QString name = sql.mid(i + 1, end - i - 1);
            qsizetype number = names.indexOf(name);
            if (number < 0) {
                names << name;
                number = names.size() - 1;
            }
            out += QLatin1Char('$') + QString::number(number + 1);
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// The value named `name` (given with or without the colon).
QVariant ValueOf(const platform::SqlParams& values, const QString& name) {
    // The first entry that matches wins; a name with no value throws.
    for (const auto& [given, value] : values) {
        if (given == name || given == QLatin1Char(':') + name) {
            return value;
        }
    }
    throw std::runtime_error("no value for :" + name.toStdString());
}

bool IsWholeNumber(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        // Bool counts as a whole number, so true is bound as 1.
        case QMetaType::Bool:
            return true;
        default:
            return false;
    }
}

bool IsFraction(const QVariant& v) {
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// A value in PostgreSQL's text form.
QByteArray PgText(const QVariant& v) {
    if (IsWholeNumber(v)) {
        return QByteArray::number(v.toLongLong());
    }
    if (IsFraction(v)) {
        // Seventeen significant digits let a double round-trip exactly: 0.1 becomes
        // "0.10000000000000001".
        return QByteArray::number(v.toDouble(), 'g', 17);
    }
    return v.toString().toUtf8();
}

}  // namespace

// Held through a unique_ptr, so moving a BareStatement never moves this object; the SQLITE_STATIC
// bindings and pgValues point into `texts`, which is never resized after the constructor fills it.
struct BareStatement::Prepared {
    LibraryConnection* connection = nullptr;
    sqlite3_stmt* statement = nullptr;
    std::string pgName;
    // SQLite: the values by parameter number, from 1 (the text forms of the
    // texts beside them); PostgreSQL: the text forms by number, from $1.
    std::vector<QVariant> values;
    std::vector<QByteArray> texts;
    std::vector<const char*> pgValues;

    // sqlite3_finalize does nothing for a null statement, as with every PostgreSQL statement.
    ~Prepared() { sqlite3_finalize(statement); }

    void Bind() {
        // Each value is bound by its kind: null as NULL, whole numbers as int64, fractions as
        // double, anything else as its UTF-8 text.
        for (int i = 1; i <= static_cast<int>(values.size()); ++i) {
            const QVariant& v = values[static_cast<std::size_t>(i - 1)];
            const QByteArray& text = texts[static_cast<std::size_t>(i - 1)];
            if (v.isNull()) {
                sqlite3_bind_null(statement, i);
            } else if (IsWholeNumber(v)) {
                sqlite3_bind_int64(statement, i, v.toLongLong());
            } else if (IsFraction(v)) {
                sqlite3_bind_double(statement, i, v.toDouble());
            } else {
                sqlite3_bind_text(statement, i, text.constData(), static_cast<int>(text.size()),
                                  SQLITE_STATIC);
            }
        }
    }
};

BareStatement::BareStatement(LibraryConnection& connection, QString name, const QString& sql,
                             const platform::SqlParams& values)
    : name_(std::move(name)), prepared_(std::make_unique<Prepared>()) {
    Prepared& p = *prepared_;
    p.connection = &connection;
    if (!connection.Postgres()) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(connection.Sqlite(), text.constData(), static_cast<int>(text.size()),
                               &p.statement, nullptr) != SQLITE_OK) {
            Fail(text.toStdString(), sqlite3_errmsg(connection.Sqlite()));
        }
        // Parameters are walked in SQLite's own numbering, so values line up with the numbers Bind
        // uses; only ":name" parameters are accepted, and each name must have a value.
        const int count = sqlite3_bind_parameter_count(p.statement);
        for (int i = 1; i <= count; ++i) {
            const char* parameter = sqlite3_bind_parameter_name(p.statement, i);
            if (parameter == nullptr || parameter[0] != ':') {
                Fail(text.toStdString(), "a parameter without a name");
            }
            p.values.push_back(ValueOf(values, QString::fromUtf8(parameter + 1)));
            p.texts.push_back(p.values.back().toString().toUtf8());
        }
        return;
    }
    // Prepared statement names must be unique on a connection, so a process-wide counter gives
    // "kvbench_1", "kvbench_2" and so on.
    static int statementNumber = 0;
    p.pgName = "kvbench_" + std::to_string(++statementNumber);
    QStringList names;
    const QByteArray text = Positional(sql, names).toUtf8();
    // Null parameter types let the server infer each one from its use in the statement.
    PGresult* r = PQprepare(connection.Pg(), p.pgName.c_str(), text.constData(),
                            static_cast<int>(names.size()), nullptr);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const std::string error = PQresultErrorMessage(r);
    PQclear(r);
    if (!ok) {
        Fail(text.toStdString(), error.c_str());
    }
    for (const QString& n : names) {
        p.values.push_back(ValueOf(values, n));
        p.texts.push_back(PgText(p.values.back()));
    }
    for (std::size_t i = 0; i < p.values.size(); ++i) {
        // A null value is sent as a null pointer, which libpq passes as SQL NULL; the others point
        // into `texts`.
        p.pgValues.push_back(p.values[i].isNull() ? nullptr : p.texts[i].constData());
    }
}

BareStatement::~BareStatement() = default;
// Moving transfers only the pointer to Prepared, so a vector of statements can grow without
// breaking the pointers into it.
BareStatement::BareStatement(BareStatement&&) noexcept = default;
BareStatement& BareStatement::operator=(BareStatement&&) noexcept = default;

int BareStatement::Run() {
    Prepared& p = *prepared_;
    int rows = 0;
    long long sink = 0;
    if (p.statement != nullptr) {
        platform::ClearVectorState();
        p.Bind();
        const int columns = sqlite3_column_count(p.statement);
        int step = SQLITE_ROW;
        // Every column of every row is read and folded into `sink`, so the fetch is part of what
        // is timed.
        while ((step = sqlite3_step(p.statement)) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(p.statement, c)) {
                    case SQLITE_INTEGER:
                        sink += sqlite3_column_int64(p.statement, c);
                        break;
                    case SQLITE_FLOAT: {
                        double d = sqlite3_column_double(p.statement, c);
                        benchmark::DoNotOptimize(d);
                        break;
                    }
                    case SQLITE_TEXT: {
                        const unsigned char* t = sqlite3_column_text(p.statement, c);
                        benchmark::DoNotOptimize(t);
                        sink += sqlite3_column_bytes(p.statement, c);
                        break;
                    }
                    case SQLITE_BLOB: {
                        const void* b = sqlite3_column_blob(p.statement, c);
                        benchmark::DoNotOptimize(b);
                        sink += sqlite3_column_bytes(p.statement, c);
                        break;
                    }
                    default:
                        break;
                }
            }
            ++rows;
        }
        // The reset comes before the error check so the statement can run again; a run that ends
        // other than SQLITE_DONE throws.
        sqlite3_reset(p.statement);
        if (step != SQLITE_DONE) {
            Fail(name_.toStdString(), sqlite3_errmsg(p.connection->Sqlite()));
        }
    } else {
        // The final argument asks for all result columns in binary or in text, as SetBinaryResults
        // chose.
        PGresult* r = PQexecPrepared(p.connection->Pg(), p.pgName.c_str(),
                                     static_cast<int>(p.pgValues.size()), p.pgValues.data(),
                                     nullptr, nullptr, binary_ ? 1 : 0);
        // Anything but rows is an error, so every statement run here must be a query.
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            const std::string error = PQresultErrorMessage(r);
            PQclear(r);
            Fail(name_.toStdString(), error.c_str());
        }
        rows = PQntuples(r);
        const int columns = PQnfields(r);
        for (int row = 0; row < rows; ++row) {
            for (int c = 0; c < columns; ++c) {
                const char* v = PQgetvalue(r, row, c);
                // Touching the first byte of each non-empty value reads the result without
                // converting it.
                sink += PQgetlength(r, row, c) > 0 ? v[0] : 0;
            }
        }
        PQclear(r);
    }
    benchmark::DoNotOptimize(sink);
    return rows;
}

OwnStatements::OwnStatements(LibraryConnection& connection, const std::function<void()>& refresh) {
    std::vector<monitor::RanStatement> log;
    // The log is a local vector, so it is detached on both paths before the constructor leaves.
    monitor::SetRunLog(&log);
    try {
        refresh();
    } catch (...) {
        monitor::SetRunLog(nullptr);
        throw;
    }
    monitor::SetRunLog(nullptr);
    // Only statements run on DM's metering connection are kept; each is prepared anew on the
    // library connection with the values it ran with.
    for (const monitor::RanStatement& ran : log) {
        if (ran.connectionName == DM->OS_vemta.ConnectionName()) {
            statements_.emplace_back(connection, QStringLiteral("own"), ran.sql, ran.values);
        }
    }
    if (statements_.empty()) {
        throw std::runtime_error("the refresh ran no metering statement");
    }
    // A first run checks that the replayed statements find rows on this connection.
    if (Run() == 0) {
        throw std::runtime_error("the program's own statements read no rows here");
    }
}

int OwnStatements::Run() {
    int rows = 0;
    for (BareStatement& s : statements_) {
        rows += s.Run();
    }
    return rows;
}

namespace {

double Median(std::vector<double> v) {
    // Takes the upper middle for even sizes: {1, 2, 3, 4} gives 3; empty gives 0.
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Min(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// The smallest time of a few runs. A statement that reads no rows measures
// nothing (a value bound in a form that matches nothing) and stops the
// benchmark.
double FastestOf(BareStatement& statement) {
    std::vector<double> runs;
    for (int k = 0; k < 3; ++k) {
        int rows = 0;
        runs.push_back(MillisecondsOf([&] { rows = statement.Run(); }));
        if (rows == 0) {
            throw std::runtime_error(statement.Name().toStdString() + " read no rows");
        }
    }
    return Min(runs);
}

}  // namespace

Bare::Bare(const std::string& key, LibraryConnection& connection, const BareQuery& query) {
    const bool postgres = connection.Postgres();
    QStringList numbers;
    // The feeder numbers run 1 to query.feeders; with 3 feeders the list form adds " and n_fid in
    // (1,2,3)" and the range form " and n_fid between 1 and 3". The object form adds no feeder
    // condition, and PostgreSQL adds an array form.
    for (int i = 1; i <= query.feeders; ++i) {
        numbers << QString::number(i);
    }
    std::vector<std::pair<QString, QString>> selections = {
        {QStringLiteral("object"), QString()},
        {QStringLiteral("list"), QStringLiteral(" and n_fid in (%1)").arg(numbers.join(u','))},
        {QStringLiteral("range"), QStringLiteral(" and n_fid between 1 and %1").arg(query.feeders)},
    };
    if (postgres) {
        selections.emplace_back(
            QStringLiteral("array"),
            QStringLiteral(" and n_fid = any('{%1}'::integer[])").arg(numbers.join(u',')));
    }
    std::vector<std::pair<QString, QString>> forms;  // name, from-clause
    for (const auto& [selection, condition] : selections) {
        forms.emplace_back(
            selection, QStringLiteral("%1 where %2%3").arg(query.table, query.where, condition));
    }
    if (postgres && query.feeders > kArrayChunk) {
        // Arrays of a few hundred feeders each, which the server's parallel
        // workers scan side by side.
        QStringList parts;
        for (int first = 1; first <= query.feeders; first += kArrayChunk) {
            parts << QStringLiteral("select * from %1 where %2 and n_fid = any('{%3}'::integer[])")
                         .arg(query.table, query.where,
                              numbers.mid(first - 1, kArrayChunk).join(u','));
        }
        forms.emplace_back(QStringLiteral("arrays"),
                           QStringLiteral("(%1) t").arg(parts.join(QStringLiteral(" union all "))));
    }
    for (const auto& [form, from] : forms) {
        for (const auto& [grouping, expression] : query.groupings) {
            // Each form is crossed with each grouping, named "form/grouping". A count(val) floor
            // over the same rows is added beside each candidate so that floor_ and candidates_
            // share an index.
            candidates_.emplace_back(connection, form + QLatin1Char('/') + grouping,
                                     QStringLiteral("select %1, %2 from %3 group by %1")
                                         .arg(expression, query.sum, from),
                                     query.values);
            floor_.emplace_back(connection, QStringLiteral("floor"),
                                QStringLiteral("select count(val) from %1").arg(from),
                                query.values);
        }
    }
    // The choice of each key: the form, and whether its results come in binary.
    static std::map<std::string, std::pair<std::size_t, bool>> chosen;
    // The choice is measured only by the first Bare with a given key; later ones reuse it without
    // measuring, which assumes they build the same candidates in the same order.
    auto known = chosen.find(key);
    if (known == chosen.end()) {
        double bestMs = 0;
        // Each candidate runs three times and the one with the smallest time wins; a tie keeps the
        // earlier candidate.
        for (std::size_t i = 0; i < candidates_.size(); ++i) {
            const double ms = FastestOf(candidates_[i]);
            if (i == 0 || ms < bestMs) {
                best_ = i;
                bestMs = ms;
            }
        }
        bool binary = false;
        if (postgres) {
            BareStatement& best = candidates_[best_];
            // On PostgreSQL the winner is timed with text results and then with binary ones, and
            // binary is kept only if strictly faster.
            const double textMs = FastestOf(best);
            best.SetBinaryResults(true);
            binary = FastestOf(best) < textMs;
        }
        known = chosen.emplace(key, std::make_pair(best_, binary)).first;
    }
    // The cached choice is applied to both the chosen candidate and its floor, including turning
    // binary off again after the trial above.
    best_ = known->second.first;
    candidates_[best_].SetBinaryResults(known->second.second);
    floor_[best_].SetBinaryResults(known->second.second);
}

std::string Bare::BestName() const {
    const BareStatement& best = candidates_[best_];
    // The candidate's "form/grouping" name, with " bin" added when results come in binary.
    return best.Name().toStdString() + (best.BinaryResults() ? " bin" : "");
}

void Contest::Run(benchmark::State& state, const std::function<double()>& program,
                  const std::function<void()>& own, const std::function<void()>& bare,
                  const std::function<void()>& floor) {
    std::string error;
    double programMs = 0;
    double ownMs = 0;
    double bareMs = 0;
    double floorMs = 0;
    // Only the program's exceptions are caught and turned into a skipped iteration; the others
    // propagate.
    const auto runProgram = [&] {
        try {
            programMs = program();
        } catch (const std::exception& e) {
            error = e.what();
        }
    };
    const auto runOwn = [&] {
        if (own) {
            ownMs = MillisecondsOf(own);
        }
    };
    // The order flips on each call, so every side runs first in every other iteration.
    if (!reversed_) {
        runProgram();
        runOwn();
        bareMs = MillisecondsOf(bare);
        floorMs = MillisecondsOf(floor);
    } else {
        floorMs = MillisecondsOf(floor);
        bareMs = MillisecondsOf(bare);
        runOwn();
        runProgram();
    }
    reversed_ = !reversed_;
    // Bare and floor still ran, but an errored iteration records nothing.
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Google Benchmark takes manual iteration time in seconds, so the program's milliseconds are
    // divided by 1000.
    state.SetIterationTime(programMs / 1000);
    program_.push_back(programMs);
    bare_.push_back(bareMs);
    floor_.push_back(floorMs);
    ratios_.push_back(programMs / bareMs);
    if (own) {
        own_.push_back(ownMs);
        // The own ratio uses the latest entry of data_, which RunPainted's program step pushes;
        // calling Run with `own` set needs data_ to have an entry.
        ownRatios_.push_back(data_.back() / ownMs);
    }
}

void Contest::RunPainted(benchmark::State& state, PaintWatch& paint,
                         const std::function<void()>& settle, const std::function<void()>& step,
                         const std::function<void()>& own, const std::function<void()>& bare,
                         const std::function<void()>& floor,
                         const std::function<void()>& afterPainted) {
    for (auto _ : state) {
        // Runs outside the timed program step on every iteration.
        settle();
        Run(
            state,
            [&] {
                // The program's time runs from Arm to the last watched paint; afterPainted runs
                // after Wait has fixed that time.
                paint.Arm();
                step();
                paint.Loaded();
                const double ms = paint.Wait();
                data_.push_back(paint.DataMs());
                paint_.push_back(paint.PaintMs());
                if (afterPainted) {
                    afterPainted();
                }
                return ms;
            },
            own, bare, floor);
    }
}

void RefreshContest(benchmark::State& state, Contest& contest, monitor::IndicatorWindow& window,
                    const std::function<void()>& refresh, LibraryConnection& connection,
                    Bare& bare) {
    // A first refresh puts data in the window before OwnStatements runs a second one to capture
    // its statements.
    refresh();
    OwnStatements own(connection, refresh);
    state.counters["own_statements"] = static_cast<double>(own.Count());
    // Constructing the watch shows the window and waits for the grid and the chart to paint once
    // before the contest starts.
    PaintWatch paint(window, {window.Grid, window.Chart});
    contest.RunPainted(
        state, paint, [] {}, refresh, [&] { benchmark::DoNotOptimize(own.Run()); },
        [&] { benchmark::DoNotOptimize(bare.Best().Run()); }, [&] { bare.Floor().Run(); });
}

namespace {

// "median (min)" of `v`, or a dash where nothing was measured.
std::string MedianMin(const std::vector<double>& v, const char* format) {
    // The dash is returned when the column was never filled, such as the own columns of a contest
    // without `own`. Example: format "%7.1f (%7.1f)" with {12.3, 10.0, 11.5} gives "   11.5 (
    // 10.0)".
    if (v.empty()) {
        return "—";
    }
    char text[64];
    std::snprintf(text, sizeof text, format, Median(v), Min(v));
    return text;
}

// `text` left-aligned in `width` characters on the screen.
std::string Cell(const std::string& text, int width) {
    // Width is counted in QString characters, not bytes, so the three-byte "—" pads as one
    // character.
    const int shown = static_cast<int>(QString::fromStdString(text).size());
    return text + std::string(static_cast<std::size_t>(std::max(0, width - shown)), ' ');
}

const std::vector<std::pair<std::string, int>>& Columns() {
    // Names and widths of the summary table, in the order Report passes its cells.
    static const std::vector<std::pair<std::string, int>> columns = {
        {"what the user waits for", 48},
        {"program, painted", 17},
        {"data", 6},
        {"paint", 5},
        {"own, library", 17},
        {"data/own", 11},
        {"best bare SQL", 17},
        {"form", 21},
        {"floor", 17},
        {"program/bare", 13}};
    return columns;
}

std::string Row(const std::vector<std::string>& cells) {
    // Gives "| cell | cell |", each cell padded to its column's width.
    std::string line = "|";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        line.append(" ").append(Cell(cells[i], Columns()[i].second)).append(" |");
    }
    return line;
}

}  // namespace

void Contest::Report(benchmark::State& state, const std::string& key, const std::string& what,
                     const std::string& bareName) {
    // No measurements means every iteration errored, so neither counters nor a line are written.
    if (program_.empty()) {
        return;  // stopped with an error
    }
    state.counters["data_ms"] = Median(data_);
    state.counters["paint_ms"] = Median(paint_);
    state.counters["bare_ms"] = Median(bare_);
    state.counters["floor_ms"] = Median(floor_);
    state.counters["ratio_median"] = Median(ratios_);
    state.counters["ratio_min"] = Min(ratios_);
    if (!own_.empty()) {
        state.counters["own_ms"] = Median(own_);
        state.counters["own_ratio_median"] = Median(ownRatios_);
    }
    char data[32];
    char paint[32];
    std::snprintf(data, sizeof data, "%6.1f", Median(data_));
    std::snprintf(paint, sizeof paint, "%5.1f", Median(paint_));
    // Keyed by the benchmark's key, so a later run with the same key replaces its line; data and
    // paint show only the median.
    SummaryLines()[key] = Row(
        {what, MedianMin(program_, "%7.1f (%7.1f)"), data, paint, MedianMin(own_, "%7.1f (%7.1f)"),
         MedianMin(ownRatios_, "%4.2f (%4.2f)"), MedianMin(bare_, "%7.1f (%7.1f)"), bareName,
         MedianMin(floor_, "%7.1f (%7.1f)"), MedianMin(ratios_, "%5.2f (%5.2f)")});
}

std::map<std::string, std::string>& SummaryNotes() {
    // Printed after the table, in key order.
    static std::map<std::string, std::string> notes;
    return notes;
}

std::map<std::string, std::string>& SummaryLines() {
    static std::map<std::string, std::string> lines;
    return lines;
}

void PrintSummary(const char* title) {
    std::printf(
        "\n%s\n"
        "ms, median (min) over the iterations of the last run of each benchmark; see the README's "
        "\"Benchmarks\" for the columns\n",
        title);
    double load[3] = {0, 0, 0};
    // Printed only when all three averages are available.
    if (getloadavg(load, 3) == 3) {
        // Google Benchmark prints the load at the start; the medians hold for
        // a quiet machine only.
        std::printf("load average at the end: %.2f, %.2f, %.2f\n", load[0], load[1], load[2]);
    }
    std::vector<std::string> names;
    std::string rule = "|";
    // Each rule segment is two wider than its column, matching the space Row puts on each side of
    // a cell.
    for (const auto& [name, width] : Columns()) {
        names.push_back(name);
        rule += std::string(static_cast<std::size_t>(width + 2), '-') + "|";
    }
    std::printf("%s\n%s\n", Row(names).c_str(), rule.c_str());
    // Lines come out in key order, not in the order the benchmarks ran.
    for (const auto& [key, line] : SummaryLines()) {
        std::printf("%s\n", line.c_str());
    }
    if (!SummaryNotes().empty()) {
        std::printf("\n");
    }
    for (const auto& [key, note] : SummaryNotes()) {
        std::printf("%s\n", note.c_str());
    }
}

}  // namespace bench

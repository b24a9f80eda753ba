/*
 * Fixtures for the database tests. A Sandbox redirects both registry roots into its own folders
 * while it lives, and the Make functions create SQLite files or PostgreSQL tables and return the
 * connect string to use. The PostgreSQL server is checked once per process from environment
 * variables and given a database named after the process id, which is dropped at exit. The
 * remaining helpers open fixture connections, block new sessions, write connection settings, end a
 * server process and read the cut-off time out of a monitor message.
 */
#include "test_support_core.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <cstdlib>

#include "common/core/connection_settings.h"
#include "db/schema.h"
#include "logon/core/schema_script.h"
#include "platform/core/connect_string.h"
#include "platform/core/errors.h"
#include "platform/core/registry.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"

namespace testing_support {

// Registry reads and writes during a test go to the sandbox's config and machine folders.
Sandbox::Sandbox() {
    platform::Registry::SetRootFolder(platform::Registry::Root::CurrentUser,
                                      path(QStringLiteral("config")));
    platform::Registry::SetRootFolder(platform::Registry::Root::LocalMachine,
                                      path(QStringLiteral("machine")));
}

Sandbox::~Sandbox() {
    // An empty folder sets the roots back, so registry access after the Sandbox ends no longer
    // touches its files.
    platform::Registry::SetRootFolder(platform::Registry::Root::CurrentUser, QString());
    platform::Registry::SetRootFolder(platform::Registry::Root::LocalMachine, QString());
}

QString MakeReferenceFile(const Sandbox& box, const QString& name) {
    const QString file = box.path(name);
    schema::CreateReferenceFile(file);
    return file;
}

QString MakeSqliteMetering(const Sandbox& box, const QString& name) {
    const QString file = box.path(name);
    const QString connection = QStringLiteral("fixture_create");
    {
        // The handle lives only in this block, so no copy of it remains when the connection is
        // dropped below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        if (!db.open()) {
            // A file that cannot be opened throws, with the driver's error text.
            throw platform::DatabaseError(db.lastError().text());
        }
    }
    schema::CreateMeteringTables(connection);
    platform::DropConnection(connection);
    // The connect string is the file path with a sqlite: prefix.
    return QStringLiteral("sqlite:") + file;
}

namespace {

// Process-wide PostgreSQL state: checked says the environment was already read, available says the
// test database was created.
struct PgState {
    bool checked = false;
    bool available = false;
    PgServer server;
    QString adminConnectString;
};

PgState& State() {
    // Created on first use and shared by every function here for the rest of the process.
    static PgState state;
    return state;
}

void OpenPg(const QString& name, const QString& connectString) {
    const PgState& s = State();
    const platform::ConnectTarget t = platform::ParseConnectString(connectString);
    // Any connection of the same name is dropped first, so opening again replaces it.
    platform::DropConnection(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(t.host);
    db.setPort(t.port);
    db.setDatabaseName(t.database);
    // Host, port and database come from the connect string, but user and password always come from
    // the server settings.
    db.setUserName(s.server.user);
    db.setPassword(s.server.password);
    if (!db.open()) {
        const QString text = db.lastError().text();
        // The handle is emptied before the name is dropped, so no copy refers to the connection
        // being removed.
        db = QSqlDatabase();
        platform::DropConnection(name);
        throw platform::DatabaseError(text);
    }
}

void DropProcessDatabase() {
    PgState& s = State();
    if (!s.available) {
        return;
    }
    // Runs at process exit, so every error is swallowed; the drop goes through the admin connect
    // string, since PostgreSQL cannot drop the database a session is connected to.
    try {
        const QString admin = QStringLiteral("pg_admin_drop");
        OpenPg(admin, s.adminConnectString);
        platform::ExecSql(admin,
                          QStringLiteral("DROP DATABASE IF EXISTS %1")
                              .arg(platform::ParseConnectString(s.server.connectString).database));
        platform::DropConnection(admin);
    } catch (...) {
    }
}

}  // namespace

bool PgAvailable() {
    PgState& s = State();
    if (s.checked) {
        return s.available;
    }
    // The check runs once: a failure is remembered too, and later calls return false without
    // trying again.
    s.checked = true;
    s.adminConnectString = qEnvironmentVariable("KVADROL_TEST_PG");
    // Without KVADROL_TEST_PG no server is used.
    if (s.adminConnectString.isEmpty()) {
        return false;
    }
    s.server.user = qEnvironmentVariable("KVADROL_TEST_PG_USER");
    s.server.password = qEnvironmentVariable("KVADROL_TEST_PG_PASSWORD");
    // One database per process, e.g. pid 4242 gives kvtest_4242, so processes running side by side
    // do not share tables; a leftover of that name is dropped first.
    const QString dbName = QStringLiteral("kvtest_%1").arg(QCoreApplication::applicationPid());
    try {
        const QString admin = QStringLiteral("pg_admin");
        OpenPg(admin, s.adminConnectString);
        platform::ExecSql(admin, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(dbName));
        platform::ExecSql(admin, QStringLiteral("CREATE DATABASE %1").arg(dbName));
        platform::DropConnection(admin);
    } catch (const std::exception& e) {
        // A server that cannot be reached or refuses the admin statements counts as absent.
        qWarning("PostgreSQL test server not usable: %s", e.what());
        return false;
    }
    platform::ConnectTarget t = platform::ParseConnectString(s.adminConnectString);
    s.server.connectString =
        QStringLiteral("postgresql://%1:%2/%3").arg(t.host).arg(t.port).arg(dbName);
    s.available = true;
    // Registered only after success, and so only once, since later calls return early.
    std::atexit(DropProcessDatabase);
    return true;
}

const PgServer& Pg() {
    // Before a successful PgAvailable the fields are empty.
    return State().server;
}

QString MakePgMetering() {
    const QString connection = QStringLiteral("fixture_create_pg");
    // Needs PgAvailable to have returned true, since the connect string is empty otherwise.
    OpenPg(connection, Pg().connectString);
    schema::CreateMeteringTables(connection);
    platform::DropConnection(connection);
    return Pg().connectString;
}

QString MakeMeteringOf(const char* engine, const Sandbox& box) {
    if (QString::fromLatin1(engine) == QLatin1String("postgresql")) {
        // An empty string means the PostgreSQL server is unavailable; any other engine name falls
        // back to SQLite.
        return PgAvailable() ? MakePgMetering() : QString();
    }
    return MakeSqliteMetering(box);
}

QString MakePgReference() {
    const QString connection = QStringLiteral("fixture_reference_pg");
    OpenPg(connection, Pg().connectString);
    // Keeps notices, such as those of DROP ... IF EXISTS, from being reported.
    platform::ExecSql(connection, QStringLiteral("SET client_min_messages = warning"));
    // Every call in the process shares one database, so the four tables are dropped with CASCADE
    // first and the script then builds them anew.
    platform::ExecSql(connection,
                      QStringLiteral("DROP TABLE IF EXISTS vemta_kvadrol, vemta_sp_sostav, "
                                     "vemta_kvadrol_temperature, vemta_sp CASCADE"));
    for (const QString& statement :
         schema_admin::ScriptStatements(schema_admin::Engine::Postgres, QStringLiteral("public"))) {
        platform::ExecSql(connection, statement);
    }
    // The sum_znak column is added only after the script's statements have run.
    platform::ExecSql(connection,
                      QStringLiteral("ALTER TABLE vemta_sp_sostav ADD COLUMN sum_znak numeric(1)"));
    platform::DropConnection(connection);
    return Pg().connectString;
}

QString MakeReferenceOf(const char* engine, const Sandbox& box) {
    if (QString::fromLatin1(engine) == QLatin1String("postgresql")) {
        return PgAvailable() ? MakePgReference() : QString();
    }
    return MakeReferenceFile(box);
}

bool KeyringAvailable() {
    // Only the variable's presence counts, not its value.
    return qEnvironmentVariableIsSet("KVADROL_TEST_KEYRING");
}

void OpenFixtureConnection(const QString& name, const QString& connectString) {
    const platform::ConnectTarget t = platform::ParseConnectString(connectString);
    if (t.kind == platform::ConnectTarget::Kind::Postgres) {
        OpenPg(name, connectString);
    } else {
        // A parsed SQLite target opens its path; any other kind opens the whole connect string as
        // a file.
        platform::OpenSqliteFile(
            name, t.kind == platform::ConnectTarget::Kind::Sqlite ? t.path : connectString);
    }
}

void AllowNewSessions(const QString& connectString, const QString& connection, bool allow) {
    const platform::ConnectTarget target = platform::ParseConnectString(connectString);
    if (target.kind == platform::ConnectTarget::Kind::Sqlite) {
        // Moving the file to name.away makes opening it fail and moving it back allows it again; a
        // failed rename fails the test but does not throw.
        const QString away = target.path + QStringLiteral(".away");
        if (!(allow ? QFile::rename(away, target.path) : QFile::rename(target.path, away))) {
            ADD_FAILURE() << "could not move " << target.path.toStdString();
        }
        return;
    }
    // The search path set on the database applies to sessions started after it, which then find
    // none of the tables, while open sessions keep theirs; `connection` must be open and allowed
    // to alter the database.
    platform::ExecSql(
        connection, QStringLiteral("ALTER DATABASE %1 %2")
                        .arg(target.database, allow ? QStringLiteral("RESET search_path")
                                                    : QStringLiteral("SET search_path = nowhere")));
}

void WriteConnectionSettings(bool autoConnect, const QString& user, const QString& alias,
                             const QString& referencePath) {
    platform::Registry reg;
    reg.OpenKey(conn::kKey, true);
    reg.WriteBool(conn::kAutoConnectVemta, autoConnect);
    reg.WriteString(conn::kUsernameVemta, user);
    reg.WriteString(conn::kAliasVemta, alias);
    // An empty reference path leaves any stored value untouched.
    if (!referencePath.isEmpty()) {
        reg.WriteString(conn::kDbPathKorvane, referencePath);
    }
}

bool EndServerProcessOf(const QString& connectionName) {
    QSqlQuery pidQuery(QSqlDatabase::database(connectionName, false));
    // Without a result, e.g. on a dead connection, nothing is ended and false is returned.
    if (!pidQuery.exec(QStringLiteral("select pg_backend_pid()")) || !pidQuery.next()) {
        return false;
    }
    const int pid = pidQuery.value(0).toInt();
    // The query on the target connection is released before its server process is ended.
    pidQuery = QSqlQuery();
    const QString other = QStringLiteral("fixture_end_process");
    // A separate connection ends the process and then watches for it to go.
    OpenPg(other, Pg().connectString);
    bool gone = false;
    {
        QSqlQuery q(QSqlDatabase::database(other, false));
        q.exec(QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
        QElapsedTimer timer;
        timer.start();
        // Polls every 10 ms for up to 10 seconds until pg_stat_activity no longer lists the pid;
        // true only if it vanished in time.
        while (!gone && timer.elapsed() < 10000) {
            gone = q.exec(QStringLiteral("select count(*) from pg_stat_activity where pid = %1")
                              .arg(pid)) &&
                   q.next() && q.value(0).toInt() == 0;
            if (!gone) {
                QThread::msleep(10);
            }
        }
    }
    platform::DropConnection(other);
    return gone;
}

std::optional<double> CutOffAfterSeconds(const QString& message) {
    // MultilineOption lets ^ and $ match at line breaks, so the sentence may be one line of a
    // longer message.
    static const QRegularExpression cutOff(
        QStringLiteral(
            "^База данных занята или не отвечает: монитор прекратил ожидание ответа сервера "
            "через (\\d+)(,\\d)? с$"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = cutOff.match(message);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    const QString tenth = m.captured(2);
    // The optional group holds a comma and one digit: 12 with ",5" gives 12 + 5/10 = 12.5, and
    // without the group the whole seconds are returned.
    return m.captured(1).toDouble() + (tenth.isEmpty() ? 0.0 : tenth.mid(1).toDouble() / 10);
}

}  // namespace testing_support

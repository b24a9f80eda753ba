#pragma once

#include <QString>
#include <QTemporaryDir>
#include <optional>

namespace testing_support {

// A private registry (current user and local machine roots) and a scratch
// folder for database files, both removed afterwards.
class Sandbox {
  public:
    Sandbox();
    ~Sandbox();
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString configFolder() const { return path(QStringLiteral("config")); }

  private:
    QTemporaryDir dir_;
};

// Creates a reference database file with the schema.
QString MakeReferenceFile(const Sandbox& box, const QString& name = QStringLiteral("ref.db"));
// Creates an SQLite metering database file with the schema; returns its
// connect string ("sqlite:PATH").
QString MakeSqliteMetering(const Sandbox& box, const QString& name = QStringLiteral("meter.db"));

// The PostgreSQL server of the test run, when there is one: a database of this
// test process (created on first use, dropped at exit) with the schema.
struct PgServer {
    QString connectString;  // postgresql://HOST:PORT/DB of this process
    QString user;
    QString password;
};
bool PgAvailable();
const PgServer& Pg();
// Fresh metering tables in this process's PostgreSQL database.
QString MakePgMetering();

// The metering database of a test of one engine ("sqlite" or "postgresql"):
// its connect string; empty when the engine is PostgreSQL and there is no
// server here.
QString MakeMeteringOf(const char* engine, const Sandbox& box);

// Fresh reference tables in this process's PostgreSQL database, as the schema
// administration form creates them on a server, with the composition's sign
// column, which its script leaves out.
QString MakePgReference();
// The reference database of a test of one engine: the path of a new file for
// "sqlite", the connect string of MakePgReference for "postgresql"; empty
// when there is no server here.
QString MakeReferenceOf(const char* engine, const Sandbox& box);

// Whether a Secret Service is running for the credential-store tests.
bool KeyringAvailable();

// Skips the test when the engine is missing on this machine, fails when the
// test run promised it (KVADROL_REQUIRE_PG / KVADROL_REQUIRE_KEYRING).
#define REQUIRE_PG()                                                        \
    do {                                                                    \
        if (!::testing_support::PgAvailable()) {                            \
            if (qEnvironmentVariableIsSet("KVADROL_REQUIRE_PG"))            \
                FAIL() << "PostgreSQL promised but not reachable";          \
            GTEST_SKIP() << "no PostgreSQL server (KVADROL_TEST_PG unset)"; \
        }                                                                   \
    } while (0)

#define REQUIRE_KEYRING()                                                       \
    do {                                                                        \
        if (!::testing_support::KeyringAvailable()) {                           \
            if (qEnvironmentVariableIsSet("KVADROL_REQUIRE_KEYRING"))           \
                FAIL() << "credential store promised but not reachable";        \
            GTEST_SKIP() << "no credential store (KVADROL_TEST_KEYRING unset)"; \
        }                                                                       \
    } while (0)

// Opens a helper connection to an SQLite file or to this process's
// PostgreSQL database, for fixtures.
void OpenFixtureConnection(const QString& name, const QString& connectString);

// Whether new sessions of a metering database work. Not allowed, an SQLite
// file is moved away (it cannot be opened again, while the connections open
// on it go on reading it) and the sessions of a PostgreSQL database find no
// tables (their statements fail); allowed again, all is as before.
// `connection` is open on the database.
void AllowNewSessions(const QString& connectString, const QString& connection, bool allow);

// Connection settings as the connection tool leaves them (the path of the
// reference database only when one is given).
void WriteConnectionSettings(bool autoConnect, const QString& user, const QString& alias,
                             const QString& referencePath = QString());

// Ends the server process behind an open PostgreSQL connection of this
// process, as a restart of the server does, and waits until it is gone;
// false when it could not be ended.
bool EndServerProcessOf(const QString& connectionName);

// The seconds named by the line of a message that says the monitor cut a
// statement off at its deadline ("... монитор прекратил ожидание ответа сервера через
// 4,5 с"); nullopt for any other text.
std::optional<double> CutOffAfterSeconds(const QString& message);

}  // namespace testing_support

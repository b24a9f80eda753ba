#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <utility>

class QSqlError;

namespace platform {

// Opens an existing SQLite file read-write under `connectionName`; never
// creates a file. Foreign keys are on and upper() knows all of Unicode.
// Throws DatabaseError.
QSqlDatabase OpenSqliteFile(const QString& connectionName, const QString& path);

// Closes and forgets a named connection.
void DropConnection(const QString& connectionName);

// How a connection was opened: enough to open a second session of its
// database the same way, on another thread.
struct SessionSource {
    QString driverName;
    QString databaseName;
    QString hostName;
    int port = -1;
    QString userName;
    QString password;
    QString connectOptions;
    // The limits of a metering session on a server (MeteringSession), when
    // the connection was opened as one.
    std::optional<std::pair<int, int>> statementAndLockTimeoutMs;
};

// The source of the named connection, called on its thread; none when it is
// not open or is neither an SQLite file nor a PostgreSQL server.
std::optional<SessionSource> SourceOf(const QString& connectionName);

// Opens a session from `source` under `connectionName` on the calling thread,
// prepared as the program prepares its own (an SQLite file as
// OpenSqliteFile does, a server session with the settings of its metering
// session). Throws DatabaseError.
void OpenSession(const SessionSource& source, const QString& connectionName);

// A named Qt SQL connection that a session opens and closes.
class NamedConnection {
  public:
    explicit NamedConnection(QString connectionName) : connectionName_(std::move(connectionName)) {}
    bool Connected() const;
    QString ConnectionName() const { return connectionName_; }
    QSqlDatabase Database() const;

  protected:
    void Drop() const;

  private:
    QString connectionName_;
};

// Session of the metering database, reached through its connect string. A
// server is reached with a connect timeout and TCP keep-alives, so that a
// server or a network that went away is noticed.
class MeteringSession : public NamedConnection {
  public:
    explicit MeteringSession(QString connectionName);
    ~MeteringSession();

    QString LogonUsername;
    QString LogonPassword;
    QString LogonDatabase;
    // Longest time a statement may run or wait for a lock on a PostgreSQL
    // server; 0 sets no limit. Takes effect at the next logon.
    int StatementTimeoutMs = 0;
    // Longest wait of a statement for a lock on a PostgreSQL server (a table
    // that another session holds locked); 0 sets no limit of its own. Takes
    // effect at the next logon.
    int LockTimeoutMs = 0;

    void LogOn();  // throws DatabaseError with the driver's text
    void LogOff();
    void SetConnected(bool connected);  // false: log off

    // Whether the session still reaches its database: it is open and, on a
    // server, a trivial statement answers. A server that is there but does
    // not answer in time counts as reached (logging on again would not help).
    bool Alive();
    // Opens the session again with the user, password and database of its
    // last logon; throws DatabaseError.
    void Reopen();

  private:
    void ApplySessionSettings(QSqlDatabase& db);
};

// Connection of the reference database: an SQLite file that must already
// exist and hold the four reference tables.
class ReferenceConnection : public NamedConnection {
  public:
    explicit ReferenceConnection(QString connectionName);
    ~ReferenceConnection();

    QString DatabasePath;

    void Open();  // throws DatabaseError
    void Close();
    void SetConnected(bool connected);
};

// How many times the named connection was opened or dropped in this run:
// statements prepared and results read on one opening do not exist on the
// next (the server has a new session).
quint64 ConnectionOpenings(const QString& connectionName);

// The driver's text of an error, never empty.
QString DriverText(const QSqlError& error);

}  // namespace platform

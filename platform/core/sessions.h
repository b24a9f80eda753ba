#pragma once

#include <QSqlDatabase>
#include <QString>
#include <utility>

class QSqlError;

namespace platform {

// Opens an existing SQLite file read-write under `connectionName`; never
// creates a file. Foreign keys are on and upper() knows all of Unicode.
// Throws DatabaseError.
QSqlDatabase OpenSqliteFile(const QString& connectionName, const QString& path);

// Closes and forgets a named connection.
void DropConnection(const QString& connectionName);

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

// The driver's text of an error, never empty: the database's words and the
// driver's, once when both say the same.
QString DriverText(const QSqlError& error);

// A new connection through Qt's SQL driver `driver` (QSQLITE, QPSQL, QOCI).
// A driver that is not installed raises DatabaseError naming the engine it
// serves.
QSqlDatabase AddConnection(const QString& driver, const QString& connectionName);

}  // namespace platform

#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <chrono>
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

// Keeps an SQLite connection opened by OpenSqliteFile on the file that
// stands at its path now. A program that writes a new file and renames it
// over the old one (as exporters do) leaves the connection on the old,
// deleted file, which it would read for ever: the file at the path is
// compared with the one the connection has open (device and inode), and a
// replaced file is opened afresh. A file that is no longer at its path
// throws DatabaseError (DbFault::FileMissing) naming the path; nothing is
// created in its place, and once a file is back it is opened. Nothing for
// other connections. Throws DatabaseError when the new file cannot be opened.
void KeepSqliteFileCurrent(const QString& connectionName);

// Whether the named server session is gone: closed, or broken under the
// driver (the server ended it, the network failed, the watchdog cut it).
bool SessionLost(const QString& connectionName);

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

    // Whether the session answers at once, and `tables` can be read: a probe
    // within `limit` (a healthy database answers in a few milliseconds) that
    // neither waits for a lock nor holds the screen when the database does
    // not answer. False, the session left as it is, when a table is locked
    // or the database does not answer in time; a session lost (or cut off by
    // the probe) is not answered for: Lost() tells. Throws nothing.
    bool Answers(const QStringList& tables, std::chrono::milliseconds limit);
    // Whether the session is gone (closed, or broken under the driver) and
    // has to be logged on again.
    bool Lost() const;

  private:
    void ApplySessionSettings(QSqlDatabase& db);
};

// Whether the SQLite file of the named connection can be read at once: a
// probe that waits at most `lockWait` for a lock held elsewhere. A replaced
// file is opened afresh first; a missing one does not answer. Throws nothing.
bool SqliteFileAnswers(const QString& connectionName, std::chrono::milliseconds lockWait);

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

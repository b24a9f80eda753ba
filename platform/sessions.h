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

// Session of the metering database, reached through its connect string.
class MeteringSession : public NamedConnection {
  public:
    explicit MeteringSession(QString connectionName);
    ~MeteringSession();

    QString LogonUsername;
    QString LogonPassword;
    QString LogonDatabase;

    void LogOn();  // throws DatabaseError with the driver's text
    void LogOff();
    void SetConnected(bool connected);  // false: log off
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

// The driver's text of an error, never empty.
QString DriverText(const QSqlError& error);

}  // namespace platform

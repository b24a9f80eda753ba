#pragma once

#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>
#include <utility>
#include <vector>

namespace platform {

// ---- date-times ---------------------------------------------------------
// Every date-time in the programs is a wall-clock value: a QDateTime in
// Qt::UTC used as a naive clock, never converted through the local zone.

QDateTime WallClock(const QDate& date, const QTime& time = QTime(0, 0));
QDateTime WallClockNow();

// The one text form of date-times in SQLite files: "yyyy-MM-dd HH:mm:ss".
QString DbDateTimeText(const QDateTime& wallClock);
// Reads a date-time column of either engine (text, QDate or QDateTime) as a
// wall clock; an invalid QDateTime for Null or unreadable text.
QDateTime ParseDbDateTime(const QVariant& value);
// Value to bind for a date-time parameter (both engines take the text form).
QVariant DbDateTimeParam(const QDateTime& wallClock);

// ---- connections ---------------------------------------------------------

// Where a connect string leads:
//   sqlite:PATH                        an SQLite file (the embedded demo);
//   postgresql://HOST[:PORT]/DBNAME    a PostgreSQL server (postgres:// too);
//   anything else                      an Oracle net alias (Qt's QOCI driver).
struct ConnectTarget {
    enum class Kind { Sqlite, Postgres, Oracle };
    Kind kind = Kind::Oracle;
    QString path;  // Sqlite
    QString host;  // Postgres
    int port = -1;
    QString database;  // Postgres database name, Oracle alias
};
ConnectTarget ParseConnectString(const QString& connectString);

// Opens an existing SQLite file read-write under `connectionName`; never
// creates a file. Foreign keys are on and upper() knows all of Unicode.
// Throws DatabaseError.
QSqlDatabase OpenSqliteFile(const QString& connectionName, const QString& path);

// Closes and forgets a named connection.
void DropConnection(const QString& connectionName);

// Session of the metering database, reached through its connect string.
class MeteringSession {
  public:
    explicit MeteringSession(QString connectionName);
    ~MeteringSession();

    QString LogonUsername;
    QString LogonPassword;
    QString LogonDatabase;

    void LogOn();  // throws DatabaseError with the driver's text
    void LogOff();
    bool Connected() const;
    void SetConnected(bool connected);  // false: log off
    QString ConnectionName() const { return connectionName_; }
    QSqlDatabase Database() const;

  private:
    QString connectionName_;
};

// Connection of the reference database: an SQLite file that must already
// exist and hold the four reference tables.
class ReferenceConnection {
  public:
    explicit ReferenceConnection(QString connectionName);
    ~ReferenceConnection();

    QString DatabasePath;

    void Open();  // throws DatabaseError
    void Close();
    bool Connected() const;
    void SetConnected(bool connected);
    QString ConnectionName() const { return connectionName_; }
    QSqlDatabase Database() const;

  private:
    QString connectionName_;
};

// ---- statements ------------------------------------------------------------

using SqlParams = std::vector<std::pair<QString, QVariant>>;

// Runs one statement with named parameters (":name" in the text); throws
// DatabaseError. Returns the number of rows affected.
int ExecSql(const QString& connectionName, const QString& sql, const SqlParams& params = {});

// A query whose rows are read in full when it opens: record count, moving
// forth and back and field access by name (case-insensitive), like a static
// cursor. Parameters are bound by name, never spliced into the text.
//
// With an update table set, the current row can be edited in place: Edit,
// SetField, then Post writes the changed fields by the row's key. Moving to
// another row posts a pending edit first; closing the query discards it.
class DataSet {
  public:
    enum class State { Inactive, Browse, Edit };

    DataSet(QString connectionName, QString sql);

    void SetSql(const QString& sql);
    const QString& Sql() const { return sql_; }
    void SetParam(const QString& name, const QVariant& value);
    QVariant Param(const QString& name) const;
    const QString& ConnectionName() const { return connectionName_; }

    void Open();  // throws DatabaseError
    void Close();
    bool Active() const { return active_; }
    State CurrentState() const;

    int RecordCount() const { return static_cast<int>(rows_.size()); }
    // Moving posts a pending edit first (and throws when that fails).
    void First() { MoveTo(0); }
    void Next() { MoveTo(recNo_ + 1); }
    void MoveTo(int index);
    bool Eof() const { return recNo_ >= RecordCount(); }
    int RecNo() const { return recNo_; }
    // Moves to the first row whose field equals `value`; false (and no move)
    // when there is none.
    bool Locate(const QString& field, const QVariant& value);

    int FieldCount() const { return static_cast<int>(fieldNames_.size()); }
    QString FieldName(int index) const { return fieldNames_.value(index); }
    int FieldIndex(const QString& name) const;  // -1 when missing
    QVariant Field(const QString& name) const;  // current row; throws on a missing field
    QVariant Value(int row, int field) const { return rows_[row][field]; }

    // Editing. The key fields identify a row of `table` in the database.
    void SetUpdateTable(const QString& table, const QStringList& keyFields);
    bool CanModify() const { return active_ && !updateTable_.isEmpty(); }
    void Edit();  // current row; throws when it cannot be modified
    void SetField(const QString& name, const QVariant& value);  // puts the row into edit
    void Post();  // throws DatabaseError; the row stays in edit then
    void Cancel();
    void CheckBrowseMode() {
        if (editing_)
            Post();
    }
    // Deletes the current row in the database and from the rows.
    void Delete();

  private:
    QString connectionName_;
    QString sql_;
    SqlParams params_;
    bool active_ = false;
    int recNo_ = 0;
    QHash<QString, int> fields_;
    QStringList fieldNames_;
    std::vector<QVector<QVariant>> rows_;
    QString updateTable_;
    QStringList keyFields_;
    bool editing_ = false;
    QVector<QVariant> original_;
    std::vector<bool> changed_;
};

}  // namespace platform

#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <chrono>
#include <climits>
#include <functional>
#include <memory>
#include <vector>

#include "sql.h"

namespace platform {

// A query whose rows are read in full when it opens: record count, moving
// forth and back and field access by name (case-insensitive), like a static
// cursor. Parameters are bound by name, never spliced into the text.
//
// With an update table set, the current row can be edited in place: Edit,
// SetField, then Post writes the changed fields by the row's key. Moving to
// another row posts a pending edit first; closing the query discards it.
//
// With a read-ahead set, Open reads only that many rows and the rest of the
// result is read when asked for: by ReadRows, or by moving past the rows read.
// RecordCount counts the rows read. On SQLite and PostgreSQL the first rows
// come from the statement limited to them (it must be a query that takes a
// limit at its end), which the server answers without ordering or sending
// the rest; the rest comes from the whole statement, run when it is first
// asked for: its first rows replace those read before when they differ (the
// list changed meanwhile, or rows of equal order came in another order), and
// Generation counts such replacements. Until the last row is read the
// statement stays open (on SQLite it keeps the file's read lock), so a view
// reads the rest as soon as it has shown the first rows.
//
// The rest can also be read on a thread of its own, on a second session of
// the database (ReadRestInBackground): the thread that opened the data set
// then takes the rows as they arrive and waits for none, unless it moves past
// the rows it has.
class BackgroundRows;
struct RowPiece;

class DataSet {
  public:
    enum class State { Inactive, Browse, Edit };

    DataSet(QString connectionName, QString sql);
    ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    void SetReadAhead(int rows) { readAhead_ = rows; }  // 0: every row at Open
    bool HasUnreadRows() const { return cursor_ != nullptr || restPending_ || backgroundReading_; }
    quint64 Generation() const { return generation_; }
    // Reads until `upTo` rows are read or the result ends; throws
    // DatabaseError (the rows read so far stay).
    void ReadRows(int upTo);
    void ReadRest() { ReadRows(INT_MAX); }

    // Reads the rest of the result (the whole statement, after the first
    // rows of Open) on a thread of its own, on a second session of the
    // database opened the way the data set's connection was (SQLite and
    // PostgreSQL). `arrived` is called on that thread when rows arrive and
    // when the reading ends: it must only post (an event, say). False, and
    // nothing started, when there is no such rest or no second session can
    // be had: the rest is then read by ReadRows as before. Closing or
    // opening the data set abandons the reading at once.
    bool ReadRestInBackground(std::function<void()> arrived);
    // Takes at most `most` of the rows that arrived, never waiting; true when
    // more are waiting. Throws DatabaseError when the reading failed (the
    // rows before the failure stay) or the connection was opened anew.
    bool TakeArrivedRows(int most);
    bool ReadingInBackground() const { return backgroundReading_; }
    // From now on `arrived` is not called again.
    void StopArrivalNotices();
    // What the reading of the rest may take on a server in all, cut off by
    // the client (see WaitRound); zero (the default): no limit of its own.
    void SetRestServerDeadline(std::chrono::milliseconds deadline) { restDeadline_ = deadline; }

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
    // A check that a changed value of `field` passes before Post writes it:
    // it gives the value to write or throws (Post then writes nothing and
    // the row stays in edit).
    using FieldCheck = std::function<QVariant(const QVariant& value)>;
    void SetFieldCheck(const QString& field, FieldCheck check);
    bool CanModify() const { return active_ && !updateTable_.isEmpty(); }
    void Edit();  // current row; throws when it cannot be modified
    void SetField(const QString& name, const QVariant& value);  // puts the row into edit
    void Post();  // throws (DatabaseError, a check's error); the row stays in edit then
    void Cancel();
    void CheckBrowseMode() {
        if (editing_)
            Post();
    }
    // Deletes the current row in the database and from the rows.
    void Delete();

  private:
    void OpenRest();
    // The next row of the open result into `row`; false (and the result
    // closed) at its end; throws DatabaseError when reading failed.
    bool FetchRow(QVector<QVariant>& row);
    // Throws when the connection was opened anew since the first rows: the
    // list is not continued from another session.
    void CheckSameOpening();
    // Adds a piece of the rows read on the other thread.
    void TakePiece(RowPiece& piece);

    QString connectionName_;
    QString sql_;
    SqlParams params_;
    bool active_ = false;
    int recNo_ = 0;
    QHash<QString, int> fields_;
    QStringList fieldNames_;
    std::vector<QVector<QVariant>> rows_;
    int readAhead_ = 0;
    std::unique_ptr<QSqlQuery> cursor_;  // the open result while rows are unread
    bool restPending_ = false;           // the whole statement is still to be run
    quint64 generation_ = 0;
    quint64 cursorOpenings_ = 0;  // the connection's openings when it was run
    std::unique_ptr<BackgroundRows> background_;
    bool backgroundReading_ = false;  // rows of it have not all been taken
    std::chrono::milliseconds restDeadline_{0};
    QString updateTable_;
    QStringList keyFields_;
    QHash<QString, FieldCheck> checks_;  // by lower-case field name
    bool editing_ = false;
    QVector<QVariant> original_;
    std::vector<bool> changed_;
};

}  // namespace platform

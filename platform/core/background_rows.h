#pragma once

#include <QString>
#include <QVariant>
#include <QVector>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "sessions.h"
#include "sql.h"

namespace platform {

using Row = QVector<QVariant>;
using Rows = std::vector<Row>;

// Rows taken from a BackgroundRows.
struct RowPiece {
    bool replaces = false;  // the rows replace the known first rows
    Rows rows;
    bool ended = false;  // nothing comes after these rows
    QString error;       // the reading failed after these rows (ended)
    bool more = false;   // more rows are waiting to be taken
};

// Reads the rows of a statement on a thread of its own, on a second session
// of the database (opened the way the program's session was, and kept open
// for the next statement), and hands them over in pieces to the thread that
// asked, which never waits for the database unless it asks to.
//
// The rows the asking thread already has (the first ones, read by a
// statement limited to them) are read again and compared: when they are the
// same, only the rows after them are handed over; otherwise the first piece
// replaces them (the list changed in between, or rows of equal order came in
// another order).
//
// One statement at a time: starting another, or abandoning it, drops what
// was read and not yet taken at once; the thread stops reading it with the
// next rows.
class BackgroundRows {
  public:
    struct Request {
        SessionSource source;
        // Opened anew when this changes (another logon of the program's
        // session); the session is kept while it stays.
        quint64 sourceOpening = 0;
        QString sql;
        SqlParams params;
        Rows known;  // the first rows the asking thread has
        // What the reading thread's round of work may take on a server in
        // all (see WaitRound); zero: no limit of the client's own.
        std::chrono::milliseconds serverDeadline{0};
        // Called on the reading thread when rows arrive while none were
        // waiting to be taken, and when the reading ends; now and then for a
        // statement abandoned a moment before. It must only post (an event,
        // say): Abandon, Start and StopNotifying wait while it runs.
        std::function<void()> arrived;
    };

    // `sessionName`: the name of the second session's connection.
    explicit BackgroundRows(QString sessionName);
    // Abandons what it reads and ends its thread (after the statement being
    // run, if any, has returned).
    ~BackgroundRows();
    BackgroundRows(const BackgroundRows&) = delete;
    BackgroundRows& operator=(const BackgroundRows&) = delete;

    // Starts reading a statement, abandoning the one before.
    void Start(Request request);
    // Drops the statement being read and its rows not yet taken, and calls
    // `arrived` no more; the reading thread stops at its next rows.
    void Abandon();
    // At most `most` of the rows that arrived; never waits: while the reading
    // thread is handing rows over, none are taken and `more` is set.
    RowPiece Take(int most);
    // The same, waiting until a row arrived or the reading ended.
    RowPiece Wait(int most);
    // No more calls of `arrived` (from its return on).
    void StopNotifying();

  private:
    struct Shared;
    void Run();
    void Read(const Request& request, quint64 id);
    void EnsureSession(const Request& request);
    // Hands rows (and the end) over to the asking thread; false when the
    // statement was abandoned meanwhile.
    bool Deliver(quint64 id, Rows& rows, bool replaces, bool ended, const QString& error = {});
    bool Abandoned(quint64 id);
    RowPiece TakeLocked(int most);

    QString sessionName_;
    bool sessionOpen_ = false;  // reading thread only
    quint64 sessionOpening_ = 0;
    std::unique_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace platform

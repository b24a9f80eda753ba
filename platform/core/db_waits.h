#pragma once

#include <QSqlDatabase>
#include <QString>
#include <chrono>
#include <memory>

#include "errors.h"

class QSqlError;

namespace platform {

// Bounds the waits on busy or locked databases for one round of work, such
// as one refresh of all windows, so that a lock held elsewhere cannot freeze
// the screen once per window. While a round lasts, the waits for locked
// SQLite files share one budget in all (BusyWaitMs(), or less where the
// round asks for less); and once a statement
// of a connection has given up waiting (a lock, a statement timeout of the
// server), the connection's further statements fail at once with the same
// error until the round ends. Outside a round every statement waits on its
// own. A round begun while another lasts (a refresh from the event loop of
// an error box) starts afresh; the other one goes on when it ends, its time
// running on from where it stopped.
//
// A round with a deadline also bounds the server connections: whatever a
// server does, a statement still running when the round's time is up is cut
// off by the client (see server_watchdog.h), and the connection is lost for
// the rest of the round.
struct RoundState;

class WaitRound {
  public:
    // `serverDeadline`: the time the round's statements on servers may take
    // in all, counted from now; zero leaves them without a client-side limit.
    // `lockWait`: the time the round's statements may wait for locked SQLite
    // files in all, when shorter than BusyWaitMs(); zero leaves BusyWaitMs().
    explicit WaitRound(std::chrono::milliseconds serverDeadline = std::chrono::milliseconds(0),
                       std::chrono::milliseconds lockWait = std::chrono::milliseconds(0));
    ~WaitRound();
    WaitRound(WaitRound&& other) noexcept;
    WaitRound(const WaitRound&) = delete;
    WaitRound& operator=(const WaitRound&) = delete;
    WaitRound& operator=(WaitRound&&) = delete;

  private:
    std::unique_ptr<RoundState> outer_;  // the state this round replaced
};

// How long a statement outside a round, or all statements of a round
// together, may wait for a locked SQLite file.
int BusyWaitMs();
void SetBusyWaitMs(int ms);

// Within a round with a deadline: the named server connection gets the
// round's deadline (when it is opened, or at its first statement in the
// round). Nothing outside such a round.
void ArmRoundDeadline(const QString& connectionName);

// While it lives, the named server connection's statements have at most
// `limit` (and never more than the round leaves): for a probe that a healthy
// server answers at once.
class ShortDeadline {
  public:
    ShortDeadline(QString connectionName, std::chrono::milliseconds limit);
    ~ShortDeadline();
    ShortDeadline(const ShortDeadline&) = delete;
    ShortDeadline& operator=(const ShortDeadline&) = delete;

  private:
    QString connectionName_;
};

// The busy handler of the SQLite connections (sqlite3_busy_handler): waits
// within the budget above, then lets the statement fail as busy.
int SqliteBusyWait(void* unused, int count);

// The named connection, open. Throws DatabaseError when it is not open, or
// when one of its statements has given up waiting in the current round.
QSqlDatabase OpenConnection(const QString& connectionName);

// Whether a failed statement of the named connection gave up waiting (for a
// lock, or at the server's statement timeout).
bool GaveUpWaiting(const QString& connectionName, const QSqlError& error);

// The error of a failed statement of the named connection, to be thrown. A
// statement that gave up waiting, or that the round's deadline cut off, gets
// a Russian explanation before the driver's text, and closes the connection
// for the rest of the round.
DatabaseError FailedStatement(const QString& connectionName, const QSqlError& error);

}  // namespace platform

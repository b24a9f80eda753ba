#pragma once

#include <QSqlDatabase>
#include <QString>
#include <memory>

#include "errors.h"

class QSqlError;

namespace platform {

// Bounds the waits on busy or locked databases for one round of work, such
// as one refresh of all windows, so that a lock held elsewhere cannot freeze
// the screen once per window. While a round lasts, the waits for locked
// SQLite files share one budget of BusyWaitMs() in all; and once a statement
// of a connection has given up waiting (a lock, a statement timeout of the
// server), the connection's further statements fail at once with the same
// error until the round ends. Outside a round every statement waits on its
// own. A round begun while another lasts (a refresh from the event loop of
// an error box) starts afresh; the other one goes on when it ends.
struct RoundState;

class WaitRound {
  public:
    WaitRound();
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
// statement that gave up waiting gets a Russian explanation before the
// driver's text, and closes the connection for the rest of the round.
DatabaseError FailedStatement(const QString& connectionName, const QSqlError& error);

}  // namespace platform

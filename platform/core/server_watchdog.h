#pragma once

#include <QString>
#include <chrono>
#include <optional>

namespace platform {

// A deadline that the client keeps for the statements of a server
// connection. A server may keep a client waiting without end: a backend
// that was stopped still has a live socket whose kernel answers the
// keep-alives, and a statement timeout of the server never fires there; a
// network that drops packets leaves the client waiting for an answer. Past
// its deadline the watchdog shuts the connection's socket down from a thread
// of its own, so that the call blocked on it returns at once with an error.
// The connection is lost then and has to be opened again.
//
// The watchdog only ever reaches the socket a connection had when it was
// armed, never another socket or file that later got the same number.
//
// The functions are called on the thread that owns the connection.
namespace server_watchdog {

using Clock = std::chrono::steady_clock;

// Arms (or moves) the deadline of the named connection: the wait it bounds
// began at `since` and ends at `deadline`. Connections that are not open,
// not connections to a server, or whose socket is already closed are not
// watched: an earlier watch of them ends.
void Arm(const QString& connectionName, Clock::time_point since, Clock::time_point deadline);

// Forgets the named connection. Called before the connection is closed.
void Disarm(const QString& connectionName);

// Forgets the named connection when the socket it was armed with is no
// longer its socket: the driver closes the socket by itself when the server
// ends the session or the connection fails. Called after a failed statement.
void DisarmIfClosed(const QString& connectionName);

// When the watchdog shut the named connection down since it was last armed:
// how long the wait had lasted then (from the `since` of Arm).
std::optional<Clock::duration> CutAfter(const QString& connectionName);

// Whether the watchdog shut the named connection down since it was armed.
bool WasCut(const QString& connectionName);

}  // namespace server_watchdog

}  // namespace platform

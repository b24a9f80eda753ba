#pragma once

#include <QString>
#include <chrono>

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
// The functions are called on the thread that owns the connection.
namespace server_watchdog {

using Clock = std::chrono::steady_clock;

// Arms (or moves) the deadline of the named connection. Connections that are
// not open, or not connections to a server, are left alone.
void Arm(const QString& connectionName, Clock::time_point deadline);

// Forgets the named connection. Called before the connection is closed:
// its socket number may then be given to something else.
void Disarm(const QString& connectionName);

// Whether the watchdog shut the named connection down since it was armed.
bool WasCut(const QString& connectionName);

}  // namespace server_watchdog

}  // namespace platform

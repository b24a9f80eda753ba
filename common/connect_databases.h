#pragma once

#include <QString>

namespace platform {
class LogonDialog;
class MeteringSession;
class ReferenceConnection;
}  // namespace platform

namespace common {

// Logs on to the metering database and opens the reference database from the
// connection settings; shows the one failure message and returns false when
// either side is not connected. Registry errors pass to the caller.
bool ConnectDatabases(platform::MeteringSession& session, platform::LogonDialog& logon,
                      platform::ReferenceConnection& reference, const QString& dbPath);

// The message of a failed ConnectDatabases.
extern const QString kConnectFailedMessage;

// Makes sure the metering session still reaches its database. After a lost
// connection (a restarted server, a broken network) it logs on again as the
// start-up did: with the stored settings and password when automatic logon
// is set, else with the user, password and database given in the logon
// dialog then. False, without a message, when the session cannot be brought
// back; its statements then report the missing connection.
bool EnsureMeteringSession(platform::MeteringSession& session);

}  // namespace common

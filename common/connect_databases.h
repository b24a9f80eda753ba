#pragma once

#include <QString>

namespace platform {
class LogonDialog;
class MeteringSession;
class ReferenceConnection;
}  // namespace platform

// Logs on to the metering database and opens the reference database from the
// connection settings; shows the one failure message and returns false when
// either side is not connected. Registry errors pass to the caller.
bool ConnectDatabases(platform::MeteringSession& session, platform::LogonDialog& logon,
                      platform::ReferenceConnection& reference, const QString& dbPath);

// The message of a failed ConnectDatabases.
extern const QString kConnectFailedMessage;

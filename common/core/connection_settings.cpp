/*
 * Manages the metering password across the legacy hex registry value and the credential store, and
 * reads the reference database path. ReadMeteringPassword is the migrating read: it settles which
 * copy wins and deletes the registry value once the store holds a password. When two differing
 * copies meet, it logs a warning. PeekMeteringPassword gives the same answer without writing,
 * preferring the store and falling back to decoding the registry value. The remaining functions
 * each build a CredentialStore for the same service and entry on every call.
 */
#include "connection_settings.h"

#include <QLoggingCategory>

#include "Kor_func.h"
#include "platform/core/credentials.h"
#include "platform/core/registry.h"

using namespace common;

namespace conn {

namespace {
Q_LOGGING_CATEGORY(lcConnection, "kvadrol.connection")
}

QString ReadMeteringPassword(platform::Registry& connectionKey) {
    if (!connectionKey.ValueExists(kPasswordVemta)) {
        return ReadStoredPassword();
    }
    const platform::CredentialStore store(kCredentialService);
    const QString legacy = HexDecode(connectionKey.ReadString(kPasswordVemta));
    const auto stored = store.Read(kCredentialKey);
    // Checked before anything is deleted, so an unreachable store never costs the only copy.
    if (stored.status == platform::CredentialStore::Status::Unavailable) {
        // Nothing can be moved now: the old value serves this logon.
        return legacy;
    }
    // An Ok status with an empty secret counts as no stored password and falls through to the move
    // below.
    if (stored.status == platform::CredentialStore::Status::Ok && !stored.secret.isEmpty()) {
        // The store holds the password the tool saved since; the legacy
        // value is older and goes.
        if (!legacy.isEmpty() && legacy != stored.secret) {
            qCWarning(lcConnection,
                      "The legacy password in the connection settings differs from the one in "
                      "the credential store: the stored one is kept, the legacy value removed");
        }
        connectionKey.DeleteValue(kPasswordVemta);
        return stored.secret;
    }
    // An empty or damaged value holds no password to move.
    if (!legacy.isEmpty() && store.Write(kCredentialKey, legacy)) {
        connectionKey.DeleteValue(kPasswordVemta);
    }
    return legacy;
}

QString PeekMeteringPassword(const platform::Registry& connectionKey, bool* inStore) {
    const QString stored = ReadStoredPassword();
    if (inStore != nullptr) {
        *inStore = !stored.isEmpty();
    }
    // The store is read first; the registry value is consulted only when that read gives empty
    // text, including when the store is unreachable.
    if (stored.isEmpty() && connectionKey.ValueExists(kPasswordVemta)) {
        return HexDecode(connectionKey.ReadString(kPasswordVemta));
    }
    return stored;
}

QString ReadStoredPassword() {
    const auto result = platform::CredentialStore(kCredentialService).Read(kCredentialKey);
    return result.status == platform::CredentialStore::Status::Ok ? result.secret : QString();
}

bool WriteMeteringPassword(const QString& password, QString* error) {
    return platform::CredentialStore(kCredentialService).Write(kCredentialKey, password, error);
}

bool RemoveMeteringPassword() {
    return platform::CredentialStore(kCredentialService).Remove(kCredentialKey);
}

QString ReadDbPath() {
    platform::Registry reg;
    // Opened with creation, so a first call creates the key.
    reg.OpenKey(kKey, true);
    return reg.ReadString(kDbPathKorvane);
}

}  // namespace conn

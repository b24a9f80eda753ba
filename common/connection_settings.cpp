/*
 * Reads and writes the metering password through the credential store. On the first read, an old
 * hex-encoded registry value is moved into the store. When no legacy value exists, the read falls
 * back to ReadStoredPassword, which turns any status other than Ok into empty text.
 */
#include "connection_settings.h"

#include "Kor_func.h"
#include "platform/credentials.h"
#include "platform/registry.h"

namespace conn {

QString ReadMeteringPassword(platform::Registry& connectionKey) {
    const platform::CredentialStore store(kCredentialService);
    if (connectionKey.ValueExists(kPasswordVemta)) {
        const QString legacy = HexDecode(connectionKey.ReadString(kPasswordVemta));
        // The registry value is deleted only after the store accepted it; either way the decoded
        // value serves this logon.
        if (store.Write(kCredentialKey, legacy)) {
            connectionKey.DeleteValue(kPasswordVemta);
        }
        return legacy;
    }
    return ReadStoredPassword();
}

QString ReadStoredPassword() {
    const auto result = platform::CredentialStore(kCredentialService).Read(kCredentialKey);
    return result.status == platform::CredentialStore::Status::Ok ? result.secret : QString();
}

bool WriteMeteringPassword(const QString& password, QString* error) {
    return platform::CredentialStore(kCredentialService).Write(kCredentialKey, password, error);
}

}  // namespace conn

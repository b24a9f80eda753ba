#pragma once

#include <QString>

namespace platform {
class Registry;
}

// The connection settings shared by the monitors and the connection tool.
namespace conn {

inline const QString kKey = QStringLiteral("\\Software\\Korvane\\Vemta_acs");
inline const QString kAutoConnectVemta = QStringLiteral("AutoConnect_vemta");
inline const QString kAutoConnectKorvane = QStringLiteral("AutoConnect_korvane");
inline const QString kUsernameVemta = QStringLiteral("Username_vemta");
inline const QString kPasswordVemta = QStringLiteral("Password_vemta");
inline const QString kAliasVemta = QStringLiteral("Alias_vemta");
inline const QString kDbPathKorvane = QStringLiteral("DB_path_korvane");

// Service and entry of the metering password in the credential store.
inline const QString kCredentialService = QStringLiteral("Korvane/Vemta_acs");
inline const QString kCredentialKey = QStringLiteral("Password_vemta");

// The path of the reference database (DB_path_korvane; empty when missing).
// Opens the key with creation and writes nothing.
QString ReadDbPath();

// The stored metering password. A legacy hex value in the opened connection
// key is moved into the credential store and removed from the key, when it
// decodes to a password and the store holds none; when the store holds one,
// that one is kept and the (older) legacy value is removed. An empty or
// damaged legacy value never replaces anything. While the store cannot be
// reached the legacy value is used and stays.
QString ReadMeteringPassword(platform::Registry& connectionKey);

// The same password without moving anything, for showing in the tool;
// `inStore` tells whether it came from the credential store.
QString PeekMeteringPassword(const platform::Registry& connectionKey, bool* inStore = nullptr);

// The password in the credential store; empty text when there is none or the
// store cannot be reached.
QString ReadStoredPassword();

// Writes the password into the credential store; false with `error` set when
// the store cannot take it.
bool WriteMeteringPassword(const QString& password, QString* error);

// Removes the password from the credential store; false when the store
// cannot be reached.
bool RemoveMeteringPassword();

}  // namespace conn

/*
 * Brings up the two database connections at start-up and restores the metering session later.
 * ConnectDatabases seeds both automatic-logon flags when they are missing. It then logs the
 * metering session on, either with the stored user, alias and password or with the values returned
 * by the logon dialog, and opens the reference connection on the given path. Logon and open
 * exceptions become a disconnected state, so one check of both Connected() flags decides the
 * message and the result. EnsureMeteringSession checks Alive() first and reconnects only when that
 * fails. Both functions clear LogonPassword afterwards.
 */
#include "connect_databases.h"

#include "common/core/connection_settings.h"
#include "platform/core/registry.h"
#include "platform/core/sessions.h"
#include "platform/logon_dialog.h"
#include "platform/messages.h"

namespace common {

const QString kConnectFailedMessage = QStringLiteral(
    "Не удалось подключиться к базе данных\rПроверьте правильность настроек подключения к БД");

bool ConnectDatabases(platform::MeteringSession& session, platform::LogonDialog& logon,
                      platform::ReferenceConnection& reference, const QString& dbPath) {
    // Opened with creation so the defaults below can be written on a first run; a missing flag
    // therefore counts as automatic logon.
    platform::Registry reg;
    reg.OpenKey(conn::kKey, true);
    if (!reg.ValueExists(conn::kAutoConnectVemta)) {
        reg.WriteBool(conn::kAutoConnectVemta, true);
    }
    if (!reg.ValueExists(conn::kAutoConnectKorvane)) {
        reg.WriteBool(conn::kAutoConnectKorvane, true);
    }
    session.LogonUsername = reg.ReadString(conn::kUsernameVemta);
    session.LogonDatabase = reg.ReadString(conn::kAliasVemta);
    if (reg.ReadBool(conn::kAutoConnectVemta)) {
        session.LogonPassword = conn::ReadMeteringPassword(reg);
        try {
            session.LogOn();
        } catch (const std::exception&) {
            // A failed logon is recorded as a disconnected session instead of propagating, so the
            // reference database is still opened and one message covers both.
            session.SetConnected(false);
        }
    } else {
        // The dialog edits copies: a cancelled dialog leaves the session's values untouched and
        // skips the logon altogether.
        QString user = session.LogonUsername;
        QString password;
        QString database = session.LogonDatabase;
        if (logon.Execute(user, password, database)) {
            session.LogonUsername = user;
            session.LogonPassword = password;
            session.LogonDatabase = database;
            try {
                session.LogOn();
            } catch (const std::exception&) {
                session.SetConnected(false);
            }
        }
    }
    // The password is only needed while logging on.
    session.LogonPassword.clear();

    reference.DatabasePath = dbPath;
    try {
        reference.Open();
    } catch (const std::exception&) {
        reference.SetConnected(false);
    }

    // Either side failing gives the same message and false.
    const bool connected = session.Connected() && reference.Connected();
    if (!connected) {
        platform::ShowMessage(kConnectFailedMessage);
    }
    return connected;
}

bool EnsureMeteringSession(platform::MeteringSession& session) {
    if (session.Alive()) {
        return true;
    }
    try {
        platform::Registry reg;
        // The key is opened without creation; when it is missing or automatic logon is off, the
        // session reopens with the logon values it already holds.
        if (reg.OpenKey(conn::kKey, false) && reg.ReadBool(conn::kAutoConnectVemta)) {
            session.LogonUsername = reg.ReadString(conn::kUsernameVemta);
            session.LogonDatabase = reg.ReadString(conn::kAliasVemta);
            session.LogonPassword = conn::ReadMeteringPassword(reg);
            session.LogOn();
        } else {
            session.Reopen();
        }
    } catch (const std::exception&) {
        // Nothing to show here: the refresh reports the missing connection.
    }
    // Cleared on the failing path too, since the catch above swallows the error.
    session.LogonPassword.clear();
    return session.Connected();
}

}  // namespace common

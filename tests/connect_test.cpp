/*
 * Tests ConnectDatabases, which logs a metering session on and opens a reference file. The fixture
 * writes connection settings to the registry key and a password to the credential store, then
 * calls Connect with a reference path. Each test then checks the captured messages, the values
 * left under the connection key and whether each connection ended up open. Later tests check
 * connect-string parsing, that MeteringSession::LogOn fails with driver text, and a
 * credential-store round trip. Tests that need a PostgreSQL server or a keyring are guarded by
 * REQUIRE_PG and REQUIRE_KEYRING.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include "common/connect_databases.h"
#include "common/core/Kor_func.h"
#include "common/core/connection_settings.h"
#include "platform/core/connect_string.h"
#include "platform/core/credentials.h"
#include "platform/core/errors.h"
#include "platform/core/registry.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/logon_dialog.h"
#include "test_support.h"

using namespace common;

using namespace testing_support;
using platform::Registry;

namespace {

enum class Engine { Sqlite, Postgres };

// Each test gets its own Sandbox and MessageCapture. The session, dialog and reference object are
// passed by reference to ConnectDatabases, so a test reads their state after Connect returns.
class ConnectDatabasesTest : public ::testing::Test {
  protected:
    ConnectDatabasesTest()
        : session(QStringLiteral("t_vemta")),
          logon(QStringLiteral("Подключение к БД Вемта-Центр")),
          reference(QStringLiteral("t_kor_acs")) {}

    // The stored password is removed here so it does not reach the next test. Without a keyring no
    // test can have written one.
    void TearDown() override {
        if (KeyringAvailable()) {
            platform::CredentialStore(conn::kCredentialService).Remove(conn::kCredentialKey);
        }
    }

    // Connection settings as the tool leaves them.
    void Settings(bool autoConnect, const QString& user, const QString& alias) {
        WriteConnectionSettings(autoConnect, user, alias);
    }
    void StorePassword(const QString& password) {
        QString error;
        // An ASSERT in a helper only leaves the helper, so the calling test goes on after a failed
        // write.
        ASSERT_TRUE(conn::WriteMeteringPassword(password, &error)) << error.toStdString();
    }
    bool Connect(const QString& dbPath) {
        return ConnectDatabases(session, logon, reference, dbPath);
    }
    // The names of every value under the connection key. Tests use them to check what
    // ConnectDatabases wrote or removed.
    QStringList ConnectionValues() {
        Registry reg;
        reg.OpenKey(conn::kKey, true);
        return reg.ValueNames();
    }

    Sandbox box;
    MessageCapture messages;
    platform::MeteringSession session;
    platform::LogonDialog logon;
    platform::ReferenceConnection reference;
};

// With no settings and no reference path, exactly one failure message is shown. The only values
// written are the two automatic-logon flags, each set to 1.
TEST_F(ConnectDatabasesTest, FreshProfileFailsOnceAndWritesOnlyTheTwoDefaults) {
    EXPECT_FALSE(Connect(QString()));
    EXPECT_EQ(messages.texts(), QStringList{kConnectFailedMessage});
    QStringList names = ConnectionValues();
    // Sorted so the check does not depend on the order the registry returns names in.
    names.sort();
    EXPECT_EQ(names, (QStringList{conn::kAutoConnectKorvane, conn::kAutoConnectVemta}));
    Registry reg;
    reg.OpenKey(conn::kKey, false);
    EXPECT_EQ(reg.ReadInteger(conn::kAutoConnectVemta), 1);
    EXPECT_EQ(reg.ReadInteger(conn::kAutoConnectKorvane), 1);
}

// Automatic logon as "demo" on a SQLite metering file needs no password. It shows nothing and
// opens both connections.
TEST_F(ConnectDatabasesTest, AutomaticLogonOnSqliteDemo) {
    const QString ref = MakeReferenceFile(box);
    Settings(true, QStringLiteral("demo"), MakeSqliteMetering(box));
    EXPECT_TRUE(Connect(ref));
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_TRUE(session.Connected());
    EXPECT_TRUE(reference.Connected());
}

TEST_F(ConnectDatabasesTest, AutomaticLogonOnPostgresWithStoredPassword) {
    REQUIRE_PG();
    REQUIRE_KEYRING();
    const QString ref = MakeReferenceFile(box);
    Settings(true, Pg().user, MakePgMetering());
    StorePassword(Pg().password);
    EXPECT_TRUE(Connect(ref));
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_TRUE(session.Connected());
    EXPECT_EQ(session.Database().driverName(), QStringLiteral("QPSQL"));
}

// A rejected stored password fails the metering logon, yet the reference is still opened: the two
// connections succeed or fail independently.
TEST_F(ConnectDatabasesTest, WrongStoredPasswordFailsButOpensTheReference) {
    REQUIRE_PG();
    REQUIRE_KEYRING();
    const QString ref = MakeReferenceFile(box);
    Settings(true, Pg().user, MakePgMetering());
    StorePassword(QStringLiteral("not the password"));
    EXPECT_FALSE(Connect(ref));
    EXPECT_EQ(messages.texts(), QStringList{kConnectFailedMessage});
    EXPECT_FALSE(session.Connected());
    EXPECT_TRUE(reference.Connected());
}

// With automatic logon, a session the server lost is logged on again from
// the stored settings and password, as at the start.
TEST_F(ConnectDatabasesTest, LostSessionIsLoggedOnAgainWithTheStoredPassword) {
    REQUIRE_PG();
    REQUIRE_KEYRING();
    const QString ref = MakeReferenceFile(box);
    Settings(true, Pg().user, MakePgMetering());
    StorePassword(Pg().password);
    ASSERT_TRUE(Connect(ref));
    // The first check runs on a live session. The second runs after the server process is ended,
    // and must log on again using the stored password.
    EXPECT_TRUE(EnsureMeteringSession(session));  // alive: nothing to do

    ASSERT_TRUE(EndServerProcessOf(session.ConnectionName()));
    EXPECT_TRUE(EnsureMeteringSession(session));
    EXPECT_NO_THROW(platform::ExecSql(session.ConnectionName(),
                                      QStringLiteral("select count(*) from buf_v_int")));
    // The password read for the repeat logon is not kept in the session afterwards.
    EXPECT_TRUE(session.LogonPassword.isEmpty());

    // A password that no longer fits: not brought back, and nothing shown.
    StorePassword(QStringLiteral("not the password"));
    ASSERT_TRUE(EndServerProcessOf(session.ConnectionName()));
    // When the repeat logon fails, it returns false and shows no message box.
    EXPECT_FALSE(EnsureMeteringSession(session));
    EXPECT_FALSE(session.Connected());
    EXPECT_TRUE(messages.messages().empty());
}

// A legacy password under Password_vemta moves into the credential store on connect, and the
// registry value is then deleted.
TEST_F(ConnectDatabasesTest, LegacyHexPasswordMovesIntoTheCredentialStore) {
    REQUIRE_PG();
    REQUIRE_KEYRING();
    const QString ref = MakeReferenceFile(box);
    Settings(true, Pg().user, MakePgMetering());
    QString hex;
    // Each UTF-16 unit becomes at least two uppercase hex digits, so 'a' (0x61) gives "61" and
    // "abc" gives "616263".
    for (QChar c : Pg().password) {
        hex += QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
    }
    {
        Registry reg;
        reg.OpenKey(conn::kKey, true);
        reg.WriteString(conn::kPasswordVemta, hex);
    }
    EXPECT_TRUE(Connect(ref));
    EXPECT_FALSE(ConnectionValues().contains(conn::kPasswordVemta));
    const auto stored =
        platform::CredentialStore(conn::kCredentialService).Read(conn::kCredentialKey);
    EXPECT_EQ(stored.status, platform::CredentialStore::Status::Ok);
    EXPECT_EQ(stored.secret, Pg().password);
}

// A legacy value in the connection key against what the credential store
// holds: only a value that decodes to a password is taken over, and never
// over a password that the store holds already.
TEST_F(ConnectDatabasesTest, LegacyPasswordNeverWipesOrReplacesTheStoredOne) {
    REQUIRE_KEYRING();
    const platform::CredentialStore store(conn::kCredentialService);
    const QString stored = QStringLiteral("сохраненный-1");
    // One row per combination of store state and legacy value, with the password
    // ReadMeteringPassword must return and whether the legacy value survives.
    struct Case {
        bool inStore;      // the store holds `stored` beforehand
        QString legacy;    // Password_vemta of the key
        QString password;  // what the logon uses
        bool legacyKept;   // the value stays in the key
    };
    // If the store already holds a password, any legacy value is dropped and the stored one wins.
    // With an empty store, "616263" decodes to "abc" and is moved in. An empty legacy value or
    // "zz" (not hex) stays in the key, and nothing is stored.
    const Case cases[] = {
        {true, QString(), stored, false},
        {true, QStringLiteral("zz"), stored, false},
        {true, QStringLiteral("616263"), stored, false},  // an older "abc"
        {false, QStringLiteral("616263"), QStringLiteral("abc"), false},
        {false, QString(), QString(), true},
        {false, QStringLiteral("zz"), QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("store %1, legacy '%2'").arg(c.inStore).arg(c.legacy).toStdString());
        // Each case starts from an empty store, then adds `stored` only when the row asks for it.
        store.Remove(conn::kCredentialKey);
        if (c.inStore) {
            StorePassword(stored);
        }
        Registry reg;
        reg.OpenKey(conn::kKey, true);
        reg.WriteString(conn::kPasswordVemta, c.legacy);
        EXPECT_EQ(conn::ReadMeteringPassword(reg), c.password);
        EXPECT_EQ(reg.ValueExists(conn::kPasswordVemta), c.legacyKept);
        const auto after = store.Read(conn::kCredentialKey);
        // An empty expected password means nothing may have been written to the store.
        if (c.password.isEmpty()) {
            EXPECT_EQ(after.status, platform::CredentialStore::Status::NotFound);
        } else {
            EXPECT_EQ(after.status, platform::CredentialStore::Status::Ok);
            EXPECT_EQ(after.secret, c.password);
        }
        reg.DeleteValue(conn::kPasswordVemta);
    }
}

// With automatic logon off, the logon dialog appears. The callback reads what it was filled with
// and then cancels.
TEST_F(ConnectDatabasesTest, CancelledLogonDialogStillOpensTheReference) {
    const QString ref = MakeReferenceFile(box);
    const QString alias = MakeSqliteMetering(box);
    Settings(false, QStringLiteral("dispatcher"), alias);
    QString caption, user, database;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<platform::LogonDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle();
        user = dialog->userEdit()->text();
        database = dialog->databaseEdit()->text();
        dialog->reject();
    });
    EXPECT_FALSE(Connect(ref));
    // The caption comes from the dialog built in the fixture constructor. The user and database
    // come from the settings.
    EXPECT_EQ(caption, QStringLiteral("Подключение к БД Вемта-Центр"));
    EXPECT_EQ(user, QStringLiteral("dispatcher"));
    EXPECT_EQ(database, alias);
    EXPECT_EQ(messages.texts(), QStringList{kConnectFailedMessage});
    EXPECT_FALSE(session.Connected());
    EXPECT_TRUE(reference.Connected());
}

// Without automatic logon, the password comes only from the dialog. A damaged legacy value is
// neither used to fill the field nor removed.
TEST_F(ConnectDatabasesTest, LogonDialogWithoutAutomaticLogonIgnoresAStoredPassword) {
    REQUIRE_PG();
    const QString ref = MakeReferenceFile(box);
    Settings(false, Pg().user, MakePgMetering());
    {
        Registry reg;
        reg.OpenKey(conn::kKey, true);
        reg.WriteString(conn::kPasswordVemta, QStringLiteral("zz-damaged"));
    }
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<platform::LogonDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->passwordEdit()->text().isEmpty());
        dialog->passwordEdit()->setText(Pg().password);
        dialog->accept();
    });
    EXPECT_TRUE(Connect(ref));
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_TRUE(ConnectionValues().contains(conn::kPasswordVemta));  // never read
}

// Each path must fail with exactly one failure message and leave the reference closed. The paths
// are a file in a missing folder, a missing file, an empty file, a database without reference
// tables, and no path.
TEST_F(ConnectDatabasesTest, MissingOrForeignReferenceFileFailsWithoutLeavingAFile) {
    const QString alias = MakeSqliteMetering(box);
    Settings(true, QStringLiteral("demo"), alias);

    const QString missing = box.path(QStringLiteral("nowhere/ref.db"));
    const QString absent = box.path(QStringLiteral("absent.db"));
    QFile empty(box.path(QStringLiteral("empty.db")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // mid(7) strips the 7-character "sqlite:" prefix from the alias, leaving the metering file
    // path.
    const QString withoutTables = alias.mid(7);  // the metering file: other tables
    for (const QString& path : {missing, absent, empty.fileName(), withoutTables, QString()}) {
        MessageCapture local;
        EXPECT_FALSE(Connect(path)) << path.toStdString();
        EXPECT_EQ(local.count(kConnectFailedMessage), 1);
        EXPECT_FALSE(reference.Connected());
    }
    // A failed open creates no file and does not write to the empty one.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(QFileInfo::exists(absent));
    EXPECT_EQ(QFileInfo(empty.fileName()).size(), 0);
}

// A string stored where the automatic-logon flag is expected makes Connect throw RegistryError
// instead of reporting failure through a message.
TEST_F(ConnectDatabasesTest, SettingOfTheWrongKindRaisesTheRegistryError) {
    {
        Registry reg;
        reg.OpenKey(conn::kKey, true);
        reg.WriteString(conn::kAutoConnectVemta, QStringLiteral("yes"));
    }
    EXPECT_THROW(Connect(QString()), platform::RegistryError);
}

TEST(ConnectString, Forms) {
    using Kind = platform::ConnectTarget::Kind;
    auto t = platform::ParseConnectString(QStringLiteral("sqlite:/var/data/meter.db"));
    EXPECT_EQ(t.kind, Kind::Sqlite);
    EXPECT_EQ(t.path, QStringLiteral("/var/data/meter.db"));
    t = platform::ParseConnectString(QStringLiteral("postgresql://db.local:5433/vemta"));
    EXPECT_EQ(t.kind, Kind::Postgres);
    EXPECT_EQ(t.host, QStringLiteral("db.local"));
    EXPECT_EQ(t.port, 5433);
    EXPECT_EQ(t.database, QStringLiteral("vemta"));
    t = platform::ParseConnectString(QStringLiteral("postgresql://127.0.0.1/vemta"));
    EXPECT_EQ(t.port, -1);
    t = platform::ParseConnectString(QStringLiteral("VEMTA_PROD"));
    EXPECT_EQ(t.kind, Kind::Oracle);
    EXPECT_EQ(t.database, QStringLiteral("VEMTA_PROD"));
}

// Each unreachable target makes LogOn throw DatabaseError with non-empty text and leaves the
// session disconnected.
TEST(MeteringSession, UnreachableTargetsFailWithTheDriverText) {
    Sandbox box;
    platform::MeteringSession session(QStringLiteral("t_fail"));
    const QString file = box.path(QStringLiteral("none.db"));
    for (const QString& alias :
         {QStringLiteral("sqlite:") + file, QStringLiteral("postgresql://127.0.0.1:1/none"),
          QStringLiteral("SOME_ORACLE_ALIAS")}) {
        session.LogonDatabase = alias;
        try {
            session.LogOn();
            ADD_FAILURE() << alias.toStdString() << " connected";
        } catch (const platform::DatabaseError& e) {
            EXPECT_FALSE(e.text().isEmpty());
        }
        EXPECT_FALSE(session.Connected());
    }
    // A failed SQLite logon must not create the database file.
    EXPECT_FALSE(QFileInfo::exists(file));
}

// The entry is removed first, so one left by an earlier run does not affect the NotFound check.
TEST(CredentialStore, RoundTripAndMissingEntry) {
    REQUIRE_KEYRING();
    const platform::CredentialStore store(QStringLiteral("Korvane/test"));
    store.Remove(QStringLiteral("entry"));
    EXPECT_EQ(store.Read(QStringLiteral("entry")).status,
              platform::CredentialStore::Status::NotFound);
    QString error;
    ASSERT_TRUE(store.Write(QStringLiteral("entry"), QStringLiteral("пароль-1"), &error))
        << error.toStdString();
    const auto read = store.Read(QStringLiteral("entry"));
    EXPECT_EQ(read.status, platform::CredentialStore::Status::Ok);
    EXPECT_EQ(read.secret, QStringLiteral("пароль-1"));
    EXPECT_TRUE(store.Remove(QStringLiteral("entry")));
    EXPECT_EQ(store.Read(QStringLiteral("entry")).status,
              platform::CredentialStore::Status::NotFound);
}

}  // namespace

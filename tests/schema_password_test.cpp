/*
 * Tests how the form gets the schema user's password from the system credential store under
 * schema_admin::kPasswordKey. Without an entry it uses a built-in password; a stored entry is used
 * and never shown; an empty entry or one with double quotes is refused; an unreachable store stops
 * the create. The fixture uses a user name of its own for this process. Before and after each test
 * it drops that role and removes the store entry, and after the test it also logs the form off.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QToolButton>

#include "common/core/connection_settings.h"
#include "logon/core/schema_script.h"
#include "logon/u_db.h"
#include "platform/core/credentials.h"
#include "schema_fixture.h"
#include "test_support.h"

using namespace testing_support;
using namespace schema_fixture;

// The schema user's password in the credential store. These tests change the
// store's entry, so they run one at a time with the other credential tests.
namespace {

platform::CredentialStore Store() {
    // Each call makes a new store handle for the shared credential service name.
    return platform::CredentialStore(conn::kCredentialService);
}

class SchemaPassword : public ::testing::Test {
  protected:
    void SetUp() override {
        // The ZELMAR_PW prefix keeps this role apart from the ZELMAR_<pid> role of the form tests.
        user = ProcessName(QStringLiteral("ZELMAR_PW"));
        form.SetSchemaUser(user);
        if (PgAvailable()) {
            OpenFixtureConnection(kFixture, Pg().connectString);
            DropRole(user);
        }
        if (KeyringAvailable()) {
            Store().Remove(schema_admin::kPasswordKey);
        }
    }
    void TearDown() override {
        // The form's session is logged off before the role is dropped.
        form.OS_vemta.LogOff();
        if (PgAvailable()) {
            DropRole(user);
            platform::DropConnection(kFixture);
        }
        if (KeyringAvailable()) {
            Store().Remove(schema_admin::kPasswordKey);
        }
    }
    void SetPassword(const QString& password) {
        QString error;
        ASSERT_TRUE(Store().Write(schema_admin::kPasswordKey, password, &error))
            << error.toStdString();
    }
    // Every text shown, captions included.
    QString Shown() const {
        // Captions are included, so a secret that appears in either the caption or the text is
        // found.
        QString all;
        for (const Message& m : messages.messages()) {
            all += m.caption + QLatin1Char('\n') + m.text + QLatin1Char('\n');
        }
        return all;
    }

    Sandbox box;
    MessageCapture messages;
    Tf_db form;
    QString user;
};

TEST_F(SchemaPassword, WithoutAnEntryTheBuiltInPasswordApplies) {
    REQUIRE_PG();
    REQUIRE_KEYRING();
    form.show();
    LogOnAdministrator(&form);
    form.bnt_create_user->click();
    ASSERT_TRUE(messages.messages().empty()) << Shown().toStdString();
    // CanLogOn opens a session of its own, so this tests the password that the server actually
    // stored.
    EXPECT_TRUE(CanLogOn(user, QStringLiteral("qimbatu")));
    // Nothing was written to the store.
    EXPECT_EQ(Store().Read(schema_admin::kPasswordKey).status,
              platform::CredentialStore::Status::NotFound);
}

TEST_F(SchemaPassword, TheStoredPasswordIsUsedAndNeverShown) {
    REQUIRE_PG();
    REQUIRE_KEYRING();
    // The secret holds Cyrillic letters, single quotes, a space and "$1", so it checks that
    // quoting keeps the password intact.
    const QString secret = QStringLiteral("Тайна 'в' кавычках $1");
    SetPassword(secret);
    form.show();
    LogOnAdministrator(&form);
    form.bnt_create_user->click();
    form.btn_check->click();
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Структура объектов пользователя %1 верна").arg(user)});
    EXPECT_TRUE(CanLogOn(user, secret));
    EXPECT_FALSE(CanLogOn(user, QStringLiteral("qimbatu")));
    // The server got a verifier, not the password.
    EXPECT_EQ(Count(QStringLiteral("select count(*) as n from pg_authid where rolname = :name "
                                   "and rolpassword like 'SCRAM-SHA-256$%'"),
                    user),
              1);

    // The administrator changed the entry but not the user: the failed
    // logon of the check is reported without the password.
    const QString other = QStringLiteral("другой-пароль-42");
    // The store now disagrees with the server, so the check's logon as the schema user fails.
    SetPassword(other);
    form.btn_check->click();
    // One message is the first check's success and the other is the second check's error; neither
    // may contain either password.
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_EQ(messages.messages()[1].kind, platform::MessageKind::Error);
    EXPECT_FALSE(Shown().contains(secret));
    EXPECT_FALSE(Shown().contains(other));
    EXPECT_FALSE(form.OS_vemta.Connected());
}

TEST_F(SchemaPassword, AnUnusableEntryStopsBeforeAnythingChanges) {
    REQUIRE_PG();
    REQUIRE_KEYRING();
    const QString refused =
        QStringLiteral(
            "Пароль пользователя %1 в хранилище учетных данных системы пуст или "
            "содержит двойные кавычки")
            .arg(user);
    form.show();
    LogOnAdministrator(&form);
    // Both an empty entry and one with a double quote are refused before anything runs. The role
    // is not created and the administrator's session stays.
    for (const QString& entry : {QString(), QStringLiteral("a\"b")}) {
        SetPassword(entry);
        MessageCapture local;
        form.bnt_create_user->click();
        form.btn_check->click();
        // One refusal comes from create and one from check.
        EXPECT_EQ(local.texts(), (QStringList{refused, refused}));
        EXPECT_FALSE(RoleExists(user));
        EXPECT_EQ(form.Label5->text(), Pg().user.toUpper());
        EXPECT_TRUE(form.OS_vemta.Connected());
    }
}

// Without a reachable credential store (a child process without a session
// bus) the form says so and creates nothing.
TEST(SchemaPasswordWithoutStore, NothingIsCreated) {
    REQUIRE_PG();
    // The code below runs only when this helper returns false.
    if (RanInChildWithoutCredentialStore(QStringLiteral("SchemaPasswordWithoutStore.*"))) {
        return;
    }
    Sandbox box;
    MessageCapture messages;
    Tf_db form;
    const QString user = ProcessName(QStringLiteral("ZELMAR_NS"));
    form.SetSchemaUser(user);
    OpenFixtureConnection(kFixture, Pg().connectString);
    DropRole(user);
    form.show();
    LogOnAdministrator(&form);
    form.bnt_create_user->click();
    form.btn_check->click();
    const QString prefix =
        QStringLiteral(
            "Не удалось прочитать пароль пользователя %1 из хранилища учетных данных системы")
            .arg(user);
    // Both create and check report that the store could not be read; the details follow the
    // prefix.
    ASSERT_EQ(messages.texts().size(), 2);
    EXPECT_TRUE(messages.texts()[0].startsWith(prefix)) << messages.texts()[0].toStdString();
    EXPECT_TRUE(messages.texts()[1].startsWith(prefix));
    EXPECT_FALSE(RoleExists(user));
    EXPECT_EQ(form.Label6->text(), QStringLiteral("нет"));
    EXPECT_EQ(form.Label5->text(), Pg().user.toUpper());
    // This test has no fixture, so it logs off and drops the connection itself.
    form.OS_vemta.LogOff();
    platform::DropConnection(kFixture);
}

}  // namespace

/*
 * Tests the logon settings form Tf_vemta_logon by driving its widgets. Each test builds the form
 * inside a Sandbox, fills the fields and clicks the test or OK buttons. It then checks four
 * things: the captured message boxes, the global VemtaOk/KorvaneOk flags, the values under
 * conn::kKey read through Registry, and the credential store. The fixture removes the stored
 * credential before and after every test whenever a keyring is available, so no test sees
 * another's password. Tests that need PostgreSQL or a keyring skip themselves through REQUIRE_PG
 * and REQUIRE_KEYRING.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QTest>
#include <QToolButton>

#include "common/connect_databases.h"
#include "common/core/Kor_func.h"
#include "common/core/connection_settings.h"
#include "logon/u_logon.h"
#include "platform/core/connect_string.h"
#include "platform/core/credentials.h"
#include "platform/core/registry.h"
#include "platform/core/sessions.h"
#include "platform/file_edit.h"
#include "platform/logon_dialog.h"
#include "test_support.h"

using namespace common;

using namespace testing_support;
using platform::Registry;

namespace {

// Expected dialog texts, compared either exactly or as prefixes. The two failure texts end in two
// carriage returns, and the database's own error follows them. That is why failure checks use
// startsWith together with a length check.
const QString kUserEmpty = QStringLiteral("Введите имя пользователя БД Вемта-Центр");
const QString kPasswordEmpty = QStringLiteral("Введите пароль пользователя БД Вемта-Центр");
const QString kAliasEmpty = QStringLiteral("Введите строку подключения к БД Вемта-Центр");
const QString kVemtaOk = QStringLiteral("Подключение к БД Вемта-Центр прошло успешно");
const QString kVemtaFailed = QStringLiteral("Подключение к БД Вемта-Центр не установлено\r\r");
const QString kPathEmpty = QStringLiteral("Укажите путь к БД Корване");
const QString kKorvaneOk = QStringLiteral("Подключение к БД Корване прошло успешно");
const QString kKorvaneFailed = QStringLiteral("Подключение к БД Корване не установлено\r\r");

// The fixture owns at most one form at a time through the form pointer, and TearDown deletes it.
class LogonTool : public ::testing::Test {
  protected:
    void SetUp() override {
        // These flags are globals shared with the form, so they are reset here; otherwise a
        // success from an earlier test would make a later one pass.
        VemtaOk = KorvaneOk = ShowSuccess = false;
        if (KeyringAvailable()) {
            // Removing the metering credential means every test starts with nothing in the
            // keyring. Tests that want a stored password write it themselves.
            platform::CredentialStore(conn::kCredentialService).Remove(conn::kCredentialKey);
        }
    }
    void TearDown() override {
        // form may still be nullptr when a test never opened it or deleted it itself; deleting
        // nullptr does nothing.
        delete form;
        if (KeyringAvailable()) {
            platform::CredentialStore(conn::kCredentialService).Remove(conn::kCredentialKey);
        }
    }
    // FormCreate runs before show, so the tests see the fields as loaded from the settings. Open
    // overwrites the pointer, so a test that reopens must delete the old form first and reset it
    // to nullptr.
    void Open() {
        form = new Tf_vemta_logon();
        form->FormCreate();
        form->show();
    }
    // Sets all five inputs in one call; passing an empty path leaves the reference field empty.
    void Fill(bool autoLogon, const QString& user, const QString& password, const QString& alias,
              const QString& path) {
        form->cb_Autologon_vemta->setChecked(autoLogon);
        form->e_Username_vemta->setText(user);
        form->e_Password_vemta->setText(password);
        form->e_Alias_vemta->setText(alias);
        form->e_db_path->setText(path);
    }
    // Returns the value names under conn::kKey, sorted so they can be compared with a literal
    // alphabetical list. It returns an empty list when the key cannot be opened.
    QStringList Values() {
        Registry reg;
        if (!reg.OpenKey(conn::kKey, false)) {
            return {};
        }
        QStringList names = reg.ValueNames();
        names.sort();
        return names;
    }
    // The OpenKey result is ignored here, so a missing key simply yields whatever ReadString
    // returns for an unopened key.
    QString Stored(const QString& name) {
        Registry reg;
        reg.OpenKey(conn::kKey, false);
        return reg.ReadString(name);
    }

    // The settings file and the test databases live under box; test 155 expects the settings at
    // Korvane/Vemta_acs.conf under box.configFolder().
    Sandbox box;
    // Captures the message boxes shown during the whole test. Tests create a nested MessageCapture
    // when they need the messages of a single step.
    MessageCapture messages;
    Tf_vemta_logon* form = nullptr;
};

TEST_F(LogonTool, FirstStartOnAnEmptyProfile) {
    Open();
    // Opening alone writes the auto-connect value, so after the first start the key holds exactly
    // that one name.
    EXPECT_EQ(Values(), QStringList{conn::kAutoConnectVemta});
    EXPECT_TRUE(form->cb_Autologon_vemta->isChecked());
    EXPECT_TRUE(form->e_Username_vemta->text().isEmpty());
    EXPECT_TRUE(form->e_Password_vemta->text().isEmpty());
    EXPECT_TRUE(form->e_Alias_vemta->text().isEmpty());
    EXPECT_TRUE(form->e_db_path->text().isEmpty());
    EXPECT_EQ(form->e_Password_vemta->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(form->SpeedButton1->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Настройка подключения к БД"));
    EXPECT_TRUE(form->e_db_path->Filter().contains(QStringLiteral("*.db")));
    EXPECT_TRUE(messages.messages().empty());
}

// StartLogonTool creates the global f_vemta_logon, and FinishLogonTool must reset it to nullptr.
// The application name is saved first and restored at the end so later tests see the original
// name.
TEST_F(LogonTool, ProgramBlockMakesTheStandardDialogsSpeakRussian) {
    const QString name = QCoreApplication::applicationName();
    StartLogonTool();
    ASSERT_NE(f_vemta_logon, nullptr);
    EXPECT_TRUE(f_vemta_logon->isVisible());
    // Both lists are joined and converted to std::string so that a mismatch prints the full texts
    // side by side.
    EXPECT_EQ(StandardDialogTexts().join(" | ").toStdString(),
              StandardDialogTextsInRussian().join(" | ").toStdString());
    FinishLogonTool();
    EXPECT_EQ(f_vemta_logon, nullptr);
    QCoreApplication::setApplicationName(name);
}

// A password kept in the keyring must win over whatever legacy value sits in the settings file,
// and opening the form must not rewrite either one.
TEST_F(LogonTool, DamagedLegacyPasswordDoesNotHideTheStoredOne) {
    REQUIRE_KEYRING();
    QString error;
    ASSERT_TRUE(conn::WriteMeteringPassword(QStringLiteral("сохраненный"), &error))
        << error.toStdString();
    // Three legacy values are tried: empty, a string that is not hexadecimal, and a well-formed
    // hexadecimal one. In each case the keyring password is shown and the legacy value stays in
    // the settings.
    for (const QString& legacy : {QString(), QStringLiteral("zz"), QStringLiteral("616263")}) {
        {
            Registry reg;
            reg.OpenKey(conn::kKey, true);
            reg.WriteString(conn::kPasswordVemta, legacy);
        }
        Open();
        EXPECT_EQ(form->e_Password_vemta->text(), QStringLiteral("сохраненный"))
            << legacy.toStdString();
        EXPECT_EQ(conn::ReadStoredPassword(), QStringLiteral("сохраненный"));  // nothing moved
        EXPECT_TRUE(Values().contains(conn::kPasswordVemta));
        // The form is deleted here and the pointer reset, so the next Open starts clean and
        // TearDown does not delete the form twice.
        delete form;
        form = nullptr;
    }
}

TEST_F(LogonTool, FieldsHoldAConnectStringOrAPathAndGrowWithTheWindow) {
    Open();
    // Sample long inputs, a connect string and a file path. Every field, including the edit inside
    // e_db_path, must be wider than either text measured in its own font.
    const QString longest[] = {QStringLiteral("postgresql://metering.example.org:5432/vemta"),
                               QStringLiteral("/home/dispatcher/Квадрол/reference.sqlite3")};
    QLineEdit* edits[] = {form->e_Username_vemta, form->e_Password_vemta, form->e_Alias_vemta,
                          form->e_db_path->Edit()};
    for (QLineEdit* edit : edits) {
        for (const QString& text : longest) {
            EXPECT_GT(edit->width(), edit->fontMetrics().horizontalAdvance(text))
                << edit->objectName().toStdString() << " " << text.toStdString();
        }
    }
    // Widening the window by 200 must widen the alias field by at least 150. For example, if it
    // starts at 300 it must reach 450. qWaitFor polls because the layout is applied through queued
    // events.
    const int before = form->e_Alias_vemta->width();
    form->resize(form->width() + 200, form->height());
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->e_Alias_vemta->width() >= before + 150; }));
    // The path edit is checked after the wait without polling again, so it must grow in the same
    // layout pass as the alias field.
    EXPECT_GE(form->e_db_path->Edit()->width(), before + 150);
}

// Writes the text "yes" where a boolean is expected, next to a valid user name.
TEST_F(LogonTool, UnreadableSettingShowsTheRegistryErrorAndAnEmptyForm) {
    {
        Registry reg;
        reg.OpenKey(conn::kKey, true);
        reg.WriteString(conn::kAutoConnectVemta, QStringLiteral("yes"));
        reg.WriteString(conn::kUsernameVemta, QStringLiteral("dispatcher"));
    }
    Open();
    // Exactly one error is expected. It names the value, the native path of the settings file and
    // the stored text.
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].kind, platform::MessageKind::Error);
    EXPECT_TRUE(messages.messages()[0].text.startsWith(
        QStringLiteral("Значение «AutoConnect_vemta» в файле настроек ") +
        QDir::toNativeSeparators(box.configFolder() + QStringLiteral("/Korvane/Vemta_acs.conf")) +
        QStringLiteral(" имеет неверный тип: записано «yes»")))
        << messages.messages()[0].text.toStdString();
    // After that error the form shows nothing, not even the user name that was stored correctly.
    EXPECT_FALSE(form->cb_Autologon_vemta->isChecked());
    EXPECT_TRUE(form->e_Username_vemta->text().isEmpty());
}

TEST_F(LogonTool, EmptyFieldsAreCheckedInOrder) {
    Open();
    struct Case {
        const char* user;
        const char* password;
        const char* alias;
        QString message;
    };
    // The order of the checks is user, then password, then alias. The last case has an empty user
    // but a filled password and alias, and still gets the user prompt. Each click shows exactly
    // one message and leaves VemtaOk false.
    for (const Case& c : {Case{"", "", "", kUserEmpty}, Case{"u", "", "", kPasswordEmpty},
                          Case{"u", "p", "", kAliasEmpty}, Case{"", "p", "x", kUserEmpty}}) {
        MessageCapture local;
        Fill(true, QString::fromUtf8(c.user), QString::fromUtf8(c.password),
             QString::fromUtf8(c.alias), QString());
        form->btn_test_vemta->click();
        EXPECT_EQ(local.texts(), QStringList{c.message});
        EXPECT_FALSE(VemtaOk);
    }
    MessageCapture local;
    // Testing the reference database with an empty path shows only the path prompt.
    form->btn_test_korvane->click();
    EXPECT_EQ(local.texts(), QStringList{kPathEmpty});
    // Blanks are content.
    Fill(true, QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), QString());
    form->btn_test_vemta->click();
    // local already holds the path prompt from the earlier click, so this click brings it to two
    // messages.
    ASSERT_EQ(local.texts().size(), 2);
    EXPECT_TRUE(local.texts()[1].startsWith(kVemtaFailed));
}

TEST_F(LogonTool, MeteringTestsReportSuccessOrTheDatabasesOwnError) {
    const QString file = box.path(QStringLiteral("absent.db"));
    Open();
    // MakeSqliteMetering returns an alias of the form "sqlite:" plus a file path, the same form
    // that is built by hand below.
    Fill(true, QStringLiteral("demo"), QStringLiteral("x"), MakeSqliteMetering(box), QString());
    form->btn_test_vemta->click();
    EXPECT_EQ(messages.texts(), QStringList{kVemtaOk});
    EXPECT_TRUE(VemtaOk);
    EXPECT_FALSE(form->OS_vemta.Connected());  // closed again at once

    MessageCapture local;
    form->e_Alias_vemta->setText(QStringLiteral("sqlite:") + file);
    form->btn_test_vemta->click();
    ASSERT_EQ(local.texts().size(), 1);
    EXPECT_TRUE(local.texts()[0].startsWith(kVemtaFailed));
    EXPECT_GT(local.texts()[0].size(), kVemtaFailed.size());
    EXPECT_FALSE(VemtaOk);
    // A failed test against an absent SQLite file must not create that file as a side effect.
    EXPECT_FALSE(QFileInfo::exists(file));
}

// An Oracle alias where Qt's Oracle driver is missing: the tool says so in
// one sentence after its own words.
TEST_F(LogonTool, MeteringTestOfAnOracleAliasWithoutTheDriverSaysWhatIsMissing) {
    // The test only means something where QOCI cannot be loaded. The expected text is the failure
    // prefix followed by a single sentence naming the missing driver.
    if (QSqlDatabase::isDriverAvailable(QStringLiteral("QOCI"))) {
        GTEST_SKIP() << "the Oracle driver is installed here";
    }
    Open();
    Fill(true, QStringLiteral("dispatcher"), QStringLiteral("x"), QStringLiteral("VEMTA"),
         QString());
    form->btn_test_vemta->click();
    EXPECT_EQ(messages.texts(),
              QStringList{kVemtaFailed + QStringLiteral("На этом компьютере не установлен драйвер "
                                                        "для подключения к базам данных Oracle "
                                                        "(QOCI)")});
    EXPECT_FALSE(VemtaOk);
}

TEST_F(LogonTool, MeteringTestsOnPostgres) {
    REQUIRE_PG();
    Open();
    // Pg() supplies the server user, password and connect string for the reachable PostgreSQL
    // instance.
    Fill(true, Pg().user, Pg().password, Pg().connectString, QString());
    form->btn_test_vemta->click();
    EXPECT_EQ(messages.texts(), QStringList{kVemtaOk});
    EXPECT_TRUE(VemtaOk);

    // The parsed port and database are reused with a host under .invalid, a name that never
    // resolves, so only the host differs.
    const platform::ConnectTarget t = platform::ParseConnectString(Pg().connectString);
    const QString unknownHost =
        QStringLiteral("postgresql://no-such-host.invalid:%1/%2").arg(t.port).arg(t.database);
    // Two failing cases: a wrong password against the real server, and the right password against
    // the unknown host. Each must give exactly one message that carries the database's own error.
    for (const auto& [password, alias] : {std::pair{QStringLiteral("wrong"), Pg().connectString},
                                          std::pair{Pg().password, unknownHost}}) {
        MessageCapture local;
        form->e_Password_vemta->setText(password);
        form->e_Alias_vemta->setText(alias);
        form->btn_test_vemta->click();
        ASSERT_EQ(local.texts().size(), 1);
        EXPECT_TRUE(local.texts()[0].startsWith(kVemtaFailed)) << local.texts()[0].toStdString();
        EXPECT_GT(local.texts()[0].size(), kVemtaFailed.size());
        // The error text shown to the user must never echo the real password.
        EXPECT_FALSE(local.texts()[0].contains(Pg().password));
        EXPECT_FALSE(VemtaOk);
    }
}

TEST_F(LogonTool, ReferenceTestsNeverCreateAFile) {
    const QString good = MakeReferenceFile(box);
    const QString missing = box.path(QStringLiteral("missing.db"));
    // mid(7) drops the seven characters of "sqlite:", leaving the metering file path. That file is
    // a valid database with the wrong tables, so the reference test must reject it.
    const QString otherTables = MakeSqliteMetering(box).mid(7);
    Open();
    struct Case {
        QString path;
        bool ok;
    };
    // Four cases: the prepared reference file passes, while a missing file, the metering file and
    // a file inside a nonexistent folder fail. After each case KorvaneOk matches the outcome and
    // the connection is closed again.
    for (const Case& c : {Case{good, true}, Case{missing, false}, Case{otherTables, false},
                          Case{box.path(QStringLiteral("no/such/folder.db")), false}}) {
        MessageCapture local;
        form->e_db_path->setText(c.path);
        form->btn_test_korvane->click();
        ASSERT_EQ(local.texts().size(), 1);
        if (c.ok) {
            EXPECT_EQ(local.texts()[0], kKorvaneOk);
        } else {
            EXPECT_TRUE(local.texts()[0].startsWith(kKorvaneFailed));
            EXPECT_GT(local.texts()[0].size(), kKorvaneFailed.size());
        }
        EXPECT_EQ(KorvaneOk, c.ok);
        EXPECT_FALSE(form->OS_korvane.Connected());
    }
    // None of the failed tests may create the missing file or the folder "no".
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(QFileInfo::exists(box.path(QStringLiteral("no"))));
}

// With automatic logon off, OK saves even though the metering host cannot be reached. No test
// runs, so no message appears.
TEST_F(LogonTool, ApplyWithoutAutomaticLogonSkipsTheMeteringTest) {
    REQUIRE_KEYRING();
    const QString ref = MakeReferenceFile(box);
    {
        Registry reg;
        reg.OpenKey(conn::kKey, true);
        reg.WriteString(conn::kPasswordVemta, QStringLiteral("616263"));  // legacy "abc"
    }
    Open();
    // The legacy settings value is decoded and shown when the keyring holds nothing.
    EXPECT_EQ(form->e_Password_vemta->text(), QStringLiteral("abc"));
    Fill(false, QStringLiteral("dispatcher"), QStringLiteral("пароль"),
         QStringLiteral("postgresql://no-such-host.invalid/none"), ref);
    form->btn_ok->click();
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
    EXPECT_FALSE(form->isVisible());
    // Four names are saved. The legacy password value is gone, because it is absent from the
    // sorted list.
    EXPECT_EQ(Values(), (QStringList{conn::kAliasVemta, conn::kAutoConnectVemta,
                                     conn::kDbPathKorvane, conn::kUsernameVemta}));
    Registry reg;
    reg.OpenKey(conn::kKey, false);
    EXPECT_FALSE(reg.ReadBool(conn::kAutoConnectVemta));
    EXPECT_EQ(reg.ReadString(conn::kUsernameVemta), QStringLiteral("dispatcher"));
    EXPECT_EQ(reg.ReadString(conn::kDbPathKorvane), ref);
    // No monitor reads a password without automatic logon: none is stored.
    EXPECT_EQ(conn::ReadStoredPassword(), QString());
    // The password is nowhere in the settings file.
    QFile file(box.path(QStringLiteral("config/Korvane/Vemta_acs.conf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // Neither the typed password nor any value name containing "Password" appears in the raw
    // settings file.
    EXPECT_FALSE(content.contains(QStringLiteral("пароль").toUtf8()));
    EXPECT_FALSE(content.contains("Password"));
}

// Turning automatic logon off and applying must delete the credential that was stored earlier,
// leaving the store in the NotFound state.
TEST_F(LogonTool, SwitchingAutomaticLogonOffRemovesTheStoredPassword) {
    REQUIRE_KEYRING();
    const QString ref = MakeReferenceFile(box);
    QString error;
    ASSERT_TRUE(conn::WriteMeteringPassword(QStringLiteral("старый"), &error))
        << error.toStdString();
    {
        Registry reg;
        reg.OpenKey(conn::kKey, true);
        reg.WriteBool(conn::kAutoConnectVemta, true);
    }
    Open();
    EXPECT_EQ(form->e_Password_vemta->text(), QStringLiteral("старый"));
    form->cb_Autologon_vemta->setChecked(false);
    form->e_db_path->setText(ref);
    form->btn_ok->click();
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(platform::CredentialStore(conn::kCredentialService).Read(conn::kCredentialKey).status,
              platform::CredentialStore::Status::NotFound);
}

TEST_F(LogonTool, AnEmptiedPasswordReplacesTheStoredOne) {
    REQUIRE_KEYRING();
    const QString ref = MakeReferenceFile(box);
    QString error;
    ASSERT_TRUE(conn::WriteMeteringPassword(QStringLiteral("старый"), &error))
        << error.toStdString();
    Open();
    Fill(true, QStringLiteral("u"), QStringLiteral("старый"), MakeSqliteMetering(box), ref);
    // Both tests succeed (the SQLite metering file checks no password), so
    // Apply saves without testing the emptied field.
    form->btn_test_vemta->click();
    form->btn_test_korvane->click();
    EXPECT_EQ(messages.texts(), (QStringList{kVemtaOk, kKorvaneOk}));
    // The field is cleared after both tests succeeded, so Apply skips testing and saves the empty
    // password.
    form->e_Password_vemta->clear();
    form->btn_ok->click();
    // No message is added beyond the two success messages from the tests.
    EXPECT_EQ(messages.texts().size(), 2) << messages.texts().join(" | ").toStdString();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(platform::CredentialStore(conn::kCredentialService).Read(conn::kCredentialKey).status,
              platform::CredentialStore::Status::NotFound);
    // An empty password leaves no keyring entry and no legacy settings value.
    EXPECT_FALSE(Values().contains(conn::kPasswordVemta));
    // Opened again, the tool shows no password.
    delete form;
    form = nullptr;
    Open();
    EXPECT_TRUE(form->cb_Autologon_vemta->isChecked());
    EXPECT_EQ(form->e_Password_vemta->text(), QString());
}

// With automatic logon on and no password, OK shows only the password prompt. It then tests the
// reference database silently, which sets KorvaneOk, and saves nothing new.
TEST_F(LogonTool, ApplyWithAnEmptyPasswordSavesNothing) {
    const QString ref = MakeReferenceFile(box);
    Open();
    Fill(true, QStringLiteral("u"), QString(), QStringLiteral("sqlite:x"), ref);
    form->btn_ok->click();
    EXPECT_EQ(messages.texts(), QStringList{kPasswordEmpty});  // then the silent reference test
    EXPECT_TRUE(KorvaneOk);
    EXPECT_FALSE(VemtaOk);
    EXPECT_EQ(Values(), QStringList{conn::kAutoConnectVemta});
    EXPECT_TRUE(form->isVisible());
}

// When both tests fail, each OK click shows the metering error first and then the reference error.
// Failures are not remembered, so the second click tests both again.
TEST_F(LogonTool, BothFailingShowMeteringFirstAndApplyTestsAgain) {
    Open();
    Fill(true, QStringLiteral("u"), QStringLiteral("p"),
         QStringLiteral("sqlite:") + box.path(QStringLiteral("none.db")),
         box.path(QStringLiteral("none-ref.db")));
    for (int round = 1; round <= 2; ++round) {
        form->btn_ok->click();
        // In round 1 there are 2 messages, at indexes 0 and 1. In round 2 there are 4, and the new
        // ones are at indexes 2 and 3.
        ASSERT_EQ(messages.texts().size(), 2 * round);
        EXPECT_TRUE(messages.texts()[2 * round - 2].startsWith(kVemtaFailed));
        EXPECT_TRUE(messages.texts()[2 * round - 1].startsWith(kKorvaneFailed));
    }
    EXPECT_EQ(Values(), QStringList{conn::kAutoConnectVemta});
    EXPECT_TRUE(form->isVisible());
}

// Once both tests have passed, OK saves without testing again even after later edits. The
// never-tested path is stored but the file is not created.
TEST_F(LogonTool, SuccessfulTestsAreRememberedUntilApply) {
    REQUIRE_KEYRING();
    const QString ref = MakeReferenceFile(box);
    Open();
    Fill(true, QStringLiteral("u"), QStringLiteral("p"), MakeSqliteMetering(box), ref);
    form->btn_test_vemta->click();
    form->btn_test_korvane->click();
    EXPECT_EQ(messages.texts(), (QStringList{kVemtaOk, kKorvaneOk}));
    // Edited after the tests: Apply saves without testing again.
    form->e_Username_vemta->setText(QStringLiteral("other"));
    form->e_db_path->setText(box.path(QStringLiteral("never-tested.db")));
    form->btn_ok->click();
    EXPECT_EQ(messages.texts().size(), 2);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Stored(conn::kUsernameVemta), QStringLiteral("other"));
    EXPECT_FALSE(QFileInfo::exists(box.path(QStringLiteral("never-tested.db"))));
}

// A round trip: settings saved by OK must let ConnectDatabases open both databases without any
// message, using the path read back from the settings.
TEST_F(LogonTool, SettingsSavedByTheToolLetTheMonitorConnect) {
    REQUIRE_PG();
    REQUIRE_KEYRING();
    const QString ref = MakeReferenceFile(box);
    Open();
    Fill(true, Pg().user, Pg().password, MakePgMetering(), ref);
    form->btn_ok->click();
    ASSERT_FALSE(form->isVisible()) << messages.texts().join(" | ").toStdString();

    platform::MeteringSession session(QStringLiteral("roundtrip_vemta"));
    platform::LogonDialog logon(QStringLiteral("Подключение к БД Вемта-Центр"));
    platform::ReferenceConnection reference(QStringLiteral("roundtrip_ref"));
    Registry reg;
    reg.OpenKey(conn::kKey, false);
    EXPECT_TRUE(ConnectDatabases(session, logon, reference, reg.ReadString(conn::kDbPathKorvane)));
    EXPECT_TRUE(session.Connected());
    EXPECT_TRUE(reference.Connected());
    EXPECT_TRUE(messages.messages().empty());
}

// Without a reachable credential store (checked in a child process that has
// no session bus): settings that need no stored password are saved; when the
// password must be stored, nothing is half saved, the tool says in Russian
// what to do, and the monitor's logon fails as with a wrong password.
TEST(WithoutCredentialStore, SavesWhatNeedsNoStoreAndSaysWhatToDoOtherwise) {
    // The checks below run only when this call returns false. Per the comment above, that happens
    // in a child process that has no session bus.
    if (RanInChildWithoutCredentialStore(QStringLiteral("WithoutCredentialStore.*"))) {
        return;
    }
    Sandbox box;
    const QString ref = MakeReferenceFile(box);
    const QString metering = MakeSqliteMetering(box);
    // Same as the fixture's Values, except the OpenKey result is ignored.
    auto values = [] {
        Registry reg;
        reg.OpenKey(conn::kKey, false);
        QStringList names = reg.ValueNames();
        names.sort();
        return names;
    };
    // There is no fixture here, so the globals are reset inside the lambda and the form is filled
    // with a working metering alias and reference path.
    auto open = [&](Tf_vemta_logon& form, bool autoLogon, const QString& password) {
        VemtaOk = KorvaneOk = false;
        form.FormCreate();
        form.show();
        form.cb_Autologon_vemta->setChecked(autoLogon);
        form.e_Username_vemta->setText(QStringLiteral("u"));
        form.e_Password_vemta->setText(password);
        form.e_Alias_vemta->setText(metering);
        form.e_db_path->setText(ref);
    };
    const QStringList all{conn::kAliasVemta, conn::kAutoConnectVemta, conn::kDbPathKorvane,
                          conn::kUsernameVemta};

    // The password is needed: the store must take it.
    {
        MessageCapture messages;
        Tf_vemta_logon form;
        open(form, true, QStringLiteral("secret-1"));
        form.btn_ok->click();
        ASSERT_EQ(messages.texts().size(), 1);
        const QString text = messages.texts()[0];
        EXPECT_TRUE(text.startsWith(QStringLiteral("Не удалось сохранить пароль")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("войдите в графический сеанс")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Подключаться автоматически")))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("transport"), Qt::CaseInsensitive))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("secret-1")));
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(values(), QStringList{conn::kAutoConnectVemta});
    }
    // Without automatic logon no monitor reads the password: saved.
    {
        MessageCapture messages;
        Tf_vemta_logon form;
        open(form, false, QStringLiteral("secret-1"));
        form.btn_ok->click();
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(" | ").toStdString();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(values(), all);
    }
    // An empty password is not stored either (the tests succeeded before).
    {
        MessageCapture messages;
        Tf_vemta_logon form;
        open(form, true, QStringLiteral("x"));
        form.btn_test_vemta->click();
        form.btn_test_korvane->click();
        form.e_Password_vemta->clear();
        form.btn_ok->click();
        EXPECT_EQ(messages.texts().size(), 2) << messages.texts().join(" | ").toStdString();
        EXPECT_FALSE(form.isVisible());
        Registry reg;
        reg.OpenKey(conn::kKey, false);
        EXPECT_TRUE(reg.ReadBool(conn::kAutoConnectVemta));
    }
    // None of the three blocks may have left a password in the store.
    EXPECT_EQ(conn::ReadStoredPassword(), QString());

    // Points the saved settings at the PostgreSQL server. With no password stored, the monitor's
    // logon fails with kConnectFailedMessage, while the reference database still connects.
    if (PgAvailable()) {
        Registry reg;
        reg.OpenKey(conn::kKey, false);
        reg.WriteString(conn::kUsernameVemta, Pg().user);
        reg.WriteString(conn::kAliasVemta, MakePgMetering());
        reg.CloseKey();
        platform::MeteringSession session(QStringLiteral("nostore_vemta"));
        platform::LogonDialog logon(QStringLiteral("Подключение к БД Вемта-Центр"));
        platform::ReferenceConnection reference(QStringLiteral("nostore_ref"));
        MessageCapture local;
        EXPECT_FALSE(ConnectDatabases(session, logon, reference, ref));
        EXPECT_EQ(local.texts(), QStringList{kConnectFailedMessage});
        EXPECT_TRUE(reference.Connected());
    }
}

}  // namespace

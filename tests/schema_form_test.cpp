/*
 * Tests the schema administration code in two layers: the schema_admin statement builders, checked
 * as plain strings for Oracle and PostgreSQL, and the Tf_db form, driven through its widgets
 * against a live PostgreSQL server. Each SchemaForm test gets a fresh form and a schema user name
 * tied to this process. When PostgreSQL is reachable, the fixture opens the superuser connection
 * and clears leftover roles, schemas and event triggers before and after each test. Tests press
 * buttons and then check the messages captured by MessageCapture, the two labels, the GroupBox2
 * enablement and the server catalogs. Event triggers installed by OnDdl make the server fail
 * part-way through a script.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "logon/core/schema_script.h"
#include "logon/u_db.h"
#include "logon/u_logon.h"
#include "platform/core/sessions.h"
#include "schema_fixture.h"
#include "test_support.h"

using namespace testing_support;
using namespace schema_fixture;
using schema_admin::Engine;

namespace {

// Label6 shows one of these two texts once the user list has been read; Label5 also shows kMissing
// before any logon.
const QString kExists = QStringLiteral("есть");
const QString kMissing = QStringLiteral("нет");
const QString kNoRights =
    QStringLiteral("Подключенный пользователь не имеет прав на просмотр списка пользователей");
// A failed logon message starts with this prefix and must carry the server's reason after it, so a
// longer text is expected.
const QString kLogonFailed = QStringLiteral("Подключение к БД Вемта-Центр не установлено\r\r");
// A failed script or check statement is reported as this prefix followed by the first 50
// characters of that statement; Head builds the same text.
const QString kScriptFailed = QStringLiteral("Ошибка при выполнении скрипта\r");

// ---- statements -------------------------------------------------------------

TEST(SchemaScript, OracleStatementsAreSentAsWritten) {
    const QStringList script = schema_admin::ScriptStatements(Engine::Oracle, "ZELMAR");
    // Every Oracle statement is longer than 50 characters, so the 50-character head in an error
    // message never shows a whole statement.
    ASSERT_EQ(script.size(), 10);
    EXPECT_EQ(script[0].left(50),
              QStringLiteral("create table ZELMAR.vemta_sp  (id            numbe"));
    for (const QString& statement : script) {
        EXPECT_GT(statement.size(), 50) << statement.toStdString();
    }
    EXPECT_TRUE(script[9].endsWith(QStringLiteral("maxextents unlimited) ")));
    // A password that is a plain name is put in unquoted; the last check in this test shows that a
    // password with a space is quoted.
    EXPECT_EQ(schema_admin::CreateUserStatements(Engine::Oracle, "ZELMAR", "qimbatu"),
              QStringList{"create user ZELMAR identified by qimbatu default tablespace USERS"});
    EXPECT_EQ(schema_admin::GrantStatements(Engine::Oracle, "ZELMAR", QString()),
              (QStringList{"grant connect to ZELMAR", "grant resource to ZELMAR"}));
    EXPECT_EQ(schema_admin::DropUserStatements(Engine::Oracle, "ZELMAR"),
              QStringList{"drop user ZELMAR cascade"});
    EXPECT_EQ(schema_admin::UserListQuery(Engine::Oracle, "ZELMAR"),
              QStringLiteral("select * from dba_users where username = 'ZELMAR'"));
    // Index 2 of the check list is the query on VEMTA_KVADROL; CheckStopsAtTheFirstMissingTable
    // relies on this order of indices.
    EXPECT_EQ(schema_admin::CheckStatements(Engine::Oracle, "ZELMAR")[2],
              QStringLiteral("select id, IDDATE, LIMIT, LIMIT_RD from ZELMAR.VEMTA_KVADROL"));
    // A password that is no plain name is quoted.
    EXPECT_EQ(
        schema_admin::CreateUserStatements(Engine::Oracle, "ZELMAR", "два слова"),
        QStringList{"create user ZELMAR identified by \"два слова\" default tablespace USERS"});
}

TEST(SchemaScript, AnotherUserNameReplacesZelmarEverywhere) {
    for (Engine engine : {Engine::Oracle, Engine::Postgres}) {
        QStringList all = schema_admin::ScriptStatements(engine, "ZELMAR_7");
        all << schema_admin::CheckStatements(engine, "ZELMAR_7")
            << schema_admin::DropUserStatements(engine, "ZELMAR_7")
            << schema_admin::GrantStatements(engine, "ZELMAR_7", "\"db\"");
        // Every statement must mention the given name and none may keep the default name as a
        // qualifier: "ZELMAR_7.vemta_sp" contains "ZELMAR_7", but not "ZELMAR.", because an
        // underscore follows the name.
        for (const QString& statement : all) {
            EXPECT_TRUE(statement.contains(QStringLiteral("ZELMAR_7"))) << statement.toStdString();
            EXPECT_FALSE(statement.contains(QStringLiteral("ZELMAR."))) << statement.toStdString();
        }
    }
}

TEST(SchemaScript, OnlyPlainNamesAreAccepted) {
    struct Case {
        const char* name;
        bool valid;
    };
    // These cases show the rule: a Latin letter first, then only Latin letters, digits or
    // underscores, 1 to 30 characters. The 30-character name passes and the same name with one
    // more letter fails, as do a leading digit or underscore, a space, a quote and Cyrillic
    // letters.
    for (const Case& c :
         {Case{"ZELMAR", true}, Case{"zelmar_2", true}, Case{"Z", true}, Case{"", false},
          Case{"1zelmar", false}, Case{"_z", false}, Case{"zel mar", false},
          Case{"z;drop user system", false}, Case{"z\"x", false}, Case{"Зелмар", false},
          Case{"abcdefghijabcdefghijabcdefghij", true},
          Case{"abcdefghijabcdefghijabcdefghijk", false}}) {
        EXPECT_EQ(schema_admin::IsValidUserName(QString::fromUtf8(c.name)), c.valid) << c.name;
    }
    // An invalid name makes SetSchemaUser throw, and the form keeps its default user.
    Tf_db form;
    EXPECT_THROW(form.SetSchemaUser(QStringLiteral("x y")), platform::Error);
    EXPECT_EQ(form.SchemaUser(), QStringLiteral("ZELMAR"));
}

TEST(SchemaScript, SecretsAreMasked) {
    // The secret is replaced by five asterisks whatever its length: seven letters here become
    // "*****". An empty secret leaves the text as it is.
    EXPECT_EQ(schema_admin::HideSecret("create user Z identified by qimbatu default", "qimbatu"),
              QStringLiteral("create user Z identified by ***** default"));
    EXPECT_EQ(schema_admin::HideSecret("no secret here", QString()),
              QStringLiteral("no secret here"));
}

// ---- the form -----------------------------------------------------------------

class SchemaForm : public ::testing::Test {
  protected:
    void SetUp() override {
        // ScriptError is a global that the form sets when a script statement fails; it is reset
        // here so a flag left by an earlier test does not carry over.
        ScriptError = false;
        form = new Tf_db();
        user = ProcessName(QStringLiteral("ZELMAR"));
        form->SetSchemaUser(user);
        if (PgAvailable()) {
            OpenFixtureConnection(kFixture, Pg().connectString);
            // Clearing before the test as well means that objects left by an aborted earlier run
            // cannot make the user seem to exist already.
            CleanUp();
        }
    }
    void TearDown() override {
        delete form;
        if (PgAvailable()) {
            CleanUp();
            // The fixture connection is dropped last, because CleanUp still needs it.
            platform::DropConnection(kFixture);
        }
    }
    void CleanUp() {
        // The trigger is dropped before its function, because PostgreSQL refuses to drop a
        // function that an event trigger still uses unless the drop cascades.
        Exec(QStringLiteral("drop event trigger if exists kv_schema_test"));
        Exec(QStringLiteral("drop function if exists kv_schema_test()"));
        DropRole(user);
        // Unquoted names fold to lower case, so this drops the kv_plain_<pid> role created by
        // AdministratorWithoutRightsToListUsers.
        DropRole(ProcessName(QStringLiteral("KV_PLAIN")));
    }
    // An event trigger of this test's database that runs `body` (PL/pgSQL)
    // at the end of every statement with the tag.
    void OnDdl(const QString& tag, const QString& body) {
        // The body is wrapped in dollar quotes, so it may contain single quotes, as the body in
        // FailingScriptStatementSkipsTheRest does.
        Exec(QStringLiteral("create function kv_schema_test() returns event_trigger "
                            "language plpgsql as $body$ begin %1 end $body$")
                 .arg(body));
        // There is only one trigger, under a fixed name; CleanUp removes it together with its
        // function.
        Exec(QStringLiteral("create event trigger kv_schema_test on ddl_command_end "
                            "when tag in ('%1') execute function kv_schema_test()")
                 .arg(tag));
    }
    void Open() { form->show(); }
    // Opens the form, logs on as the administrator and creates the user.
    void CreateAsAdministrator() {
        Open();
        LogOnAdministrator(form);
        form->bnt_create_user->click();
    }
    QString Head(const QStringList& statements, int index) {
        return kScriptFailed + statements[index].left(50);
    }

    Sandbox box;
    MessageCapture messages;
    Tf_db* form = nullptr;
    QString user;
};

TEST_F(SchemaForm, EveryShowingStartsFromTheOpeningState) {
    Open();
    // The second pass checks that closing with OK and showing the form again restores every field
    // and label that the first pass changed.
    for (int showing = 1; showing <= 2; ++showing) {
        EXPECT_EQ(form->windowTitle(), QStringLiteral("БД"));
        EXPECT_EQ(form->GroupBox1->title(),
                  QStringLiteral("Пользователь c правами администратора "));
        EXPECT_EQ(form->e_Username_vemta->text(), QStringLiteral("system"));
        EXPECT_TRUE(form->e_Password_vemta->text().isEmpty());
        EXPECT_EQ(form->e_Password_vemta->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(form->e_Alias_vemta->text().isEmpty());
        EXPECT_EQ(form->Label5->text(), kMissing);
        EXPECT_TRUE(form->Label6->text().isEmpty());
        for (QToolButton* b : {form->bnt_create_user, form->btn_delete_user, form->btn_check}) {
            EXPECT_FALSE(b->isEnabled());
        }
        EXPECT_TRUE(form->btn_ok->isEnabled());
        // As a logon leaves it, then closed and shown again.
        form->e_Password_vemta->setText(QStringLiteral("p"));
        form->e_Alias_vemta->setText(QStringLiteral("x"));
        form->Label5->setText(QStringLiteral("SYSTEM"));
        form->Label6->setText(kExists);
        form->GroupBox2->setEnabled(true);
        // OK hides the form and sets the dialog result to Accepted.
        form->btn_ok->click();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->result(), QDialog::Accepted);
        form->show();
    }
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(SchemaForm, EmptyFieldsAreCheckedInOrder) {
    Open();
    struct Case {
        const char* user;
        const char* password;
        const char* alias;
        const char* message;
    };
    // The checks run in order: user name, then password, then connect string. Only the first empty
    // field is reported, so the second case still asks for the user name although the other two
    // fields are filled.
    for (const Case& c : {Case{"", "", "", "Введите имя пользователя"},
                          Case{"", "p", "x", "Введите имя пользователя"},
                          Case{"u", "", "x", "Введите пароль пользователя"},
                          Case{"u", "p", "", "Введите строку подключения"}}) {
        MessageCapture local;
        LogOn(form, c.user, c.password, c.alias);
        EXPECT_EQ(local.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_FALSE(form->OS_vemta.Connected());
        EXPECT_EQ(form->Label5->text(), kMissing);
    }
}

TEST_F(SchemaForm, SqliteHasNoSchemaUsers) {
    const QString noUsers = QStringLiteral(
                                "В БД SQLite нет пользователей схемы: пользователь %1 в ней не "
                                "создается, не проверяется и не удаляется")
                                .arg(user);
    Open();
    // A SQLite connect string is refused with one message that names the schema user; no session
    // is opened and GroupBox2 stays disabled.
    LogOn(form, QStringLiteral("system"), QStringLiteral("p"), MakeSqliteMetering(box));
    EXPECT_EQ(messages.texts(), QStringList{noUsers});
    EXPECT_FALSE(form->OS_vemta.Connected());
    EXPECT_EQ(form->Label5->text(), kMissing);
    EXPECT_TRUE(form->Label6->text().isEmpty());
    EXPECT_FALSE(form->GroupBox2->isEnabled());

    if (PgAvailable()) {
        // The check logs on with the connect string of the form, which now
        // leads to SQLite: nothing happens, the administrator stays logged on.
        MessageCapture local;
        LogOnAdministrator(form);
        // The administrator is logged on first, then the connect string is switched to SQLite, so
        // the check is refused but the earlier session stays.
        form->e_Alias_vemta->setText(QStringLiteral("sqlite:") + box.path("meter.db"));
        form->btn_check->click();
        EXPECT_EQ(local.texts(), QStringList{noUsers});
        EXPECT_TRUE(form->OS_vemta.Connected());
        // Label5 shows the logged-on user in upper case.
        EXPECT_EQ(form->Label5->text(), Pg().user.toUpper());
    }
}

TEST_F(SchemaForm, HiddenButtonOfTheToolOpensTheFormModally) {
    Tf_vemta_logon tool;
    // f_db is the global form that the tool opens; it is pointed at this form and reset
    // afterwards, so that no later code reaches a deleted form.
    f_db = form;
    bool shown = false;
    // The callback runs while the form is shown modally; it records whether this form came up with
    // the reset label, then clicks OK so that the modal call returns.
    WhenModal([&](QWidget* modal) {
        shown = modal == form && form->Label5->text() == kMissing;
        form->btn_ok->click();
    });
    tool.SpeedButton1->click();
    f_db = nullptr;
    EXPECT_TRUE(shown);
    EXPECT_FALSE(form->isVisible());
    // The button is hidden, yet click() still fires it, which is how the test reaches it.
    EXPECT_FALSE(tool.SpeedButton1->isVisible());
    EXPECT_EQ(tool.SpeedButton1->text(), QStringLiteral("Создание БД"));
}

TEST_F(SchemaForm, FailedLogonKeepsLabelsAndButtons) {
    REQUIRE_PG();
    Open();
    LogOnAdministrator(form);
    ASSERT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(form->Label5->text(), Pg().user.toUpper());
    EXPECT_EQ(form->Label6->text(), kMissing);
    EXPECT_TRUE(form->GroupBox2->isEnabled());

    // The wrong password closes the session, while the labels and GroupBox2 keep what the last
    // successful logon set.
    LogOn(form, Pg().user, QStringLiteral("wrong"), Pg().connectString);
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith(kLogonFailed));
    EXPECT_GT(messages.texts()[0].size(), kLogonFailed.size());
    EXPECT_FALSE(form->OS_vemta.Connected());
    EXPECT_EQ(form->Label5->text(), Pg().user.toUpper());
    EXPECT_EQ(form->Label6->text(), kMissing);
    EXPECT_TRUE(form->GroupBox2->isEnabled());
}

TEST_F(SchemaForm, CreateCheckDropAndCreateAgain) {
    REQUIRE_PG();
    REQUIRE_KEYRING();
    CreateAsAdministrator();
    ASSERT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(form->Label6->text(), kExists);
    // After creating the user, the form is logged on as the schema user, which matters for the
    // delete that follows.
    EXPECT_EQ(form->Label5->text(), user);  // logged on as the schema user
    EXPECT_TRUE(form->OS_vemta.Connected());
    EXPECT_TRUE(RoleExists(user));
    EXPECT_EQ(Tables(user), kAllTables);

    // Keys, default and cascading deletes of the tables.
    const QString s = user.toLower();
    // The inserts below test the table definitions. A row of vemta_sostav needs a vemta_sp id, and
    // an exact duplicate is refused. Deleting vemta_sp removes rows from vemta_sp_sostav and
    // vemta_kvadrol, but not from vemta_kvadrol_temperature.
    Exec(QStringLiteral("insert into %1.vemta_sp (id, idname, allow_percent, comp_name) "
                        "values (1, 'Фабрика', 2, 'PC1')")
             .arg(s));
    Exec(QStringLiteral("insert into %1.vemta_sp_sostav values (1, 10, 20, 30, 1)").arg(s));
    Exec(QStringLiteral("insert into %1.vemta_sp_sostav values (1, 10, 20, 30, -1)").arg(s));
    EXPECT_THROW(
        Exec(QStringLiteral("insert into %1.vemta_sp_sostav values (1, 10, 20, 30, 1)").arg(s)),
        platform::DatabaseError);
    EXPECT_THROW(
        Exec(QStringLiteral("insert into %1.vemta_sp_sostav values (9, 10, 20, 30, 1)").arg(s)),
        platform::DatabaseError);
    Exec(QStringLiteral("insert into %1.vemta_kvadrol values (1, '2024-12-31 23:59', 5.5, null)")
             .arg(s));
    Exec(QStringLiteral("insert into %1.vemta_kvadrol_temperature values ('2024-12-31 23:59', -3)")
             .arg(s));
    // show_default was not given in the insert, so the value 1 comes from the column default.
    EXPECT_EQ(Count(QStringLiteral("select show_default as n from %1.vemta_sp").arg(s), s), 1);
    Exec(QStringLiteral("delete from %1.vemta_sp").arg(s));
    EXPECT_EQ(Count(QStringLiteral("select count(*) as n from %1.vemta_sp_sostav").arg(s), s), 0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) as n from %1.vemta_kvadrol").arg(s), s), 0);
    EXPECT_EQ(
        Count(QStringLiteral("select count(*) as n from %1.vemta_kvadrol_temperature").arg(s), s),
        1);

    {
        MessageCapture local;
        form->bnt_create_user->click();
        EXPECT_EQ(local.texts(), QStringList{QStringLiteral("Пользователь уже существует")});
    }
    {
        MessageCapture local;
        form->btn_check->click();
        EXPECT_EQ(
            local.texts(),
            QStringList{QStringLiteral("Структура объектов пользователя %1 верна").arg(user)});
        EXPECT_EQ(form->Label5->text(), user);
    }
    {
        // Still logged on as the schema user, who may not drop itself: nothing
        // of it goes.
        MessageCapture local;
        // This runs as the schema user, which has no right to drop itself, so the role and every
        // table must survive.
        form->btn_delete_user->click();
        EXPECT_EQ(local.texts().last(), QStringLiteral("Не хватает прав на удаление пользователя"));
        EXPECT_EQ(form->Label6->text(), kExists);
        EXPECT_TRUE(RoleExists(user));
        EXPECT_EQ(Tables(user), kAllTables);
    }

    LogOnAdministrator(form);
    EXPECT_EQ(form->Label6->text(), kExists);
    {
        // MessageCapture(false) answers the confirmation question with no, so nothing may be
        // dropped.
        MessageCapture no(false);
        form->btn_delete_user->click();
        ASSERT_EQ(no.messages().size(), 1u);
        EXPECT_EQ(no.messages()[0].kind, platform::MessageKind::Question);
        EXPECT_EQ(no.messages()[0].caption, QStringLiteral("Внимание!!!"));
        EXPECT_EQ(no.messages()[0].text,
                  QStringLiteral("Удалить пользователя %1 с потерей всех данных?").arg(user));
        EXPECT_EQ(form->Label6->text(), kExists);
        EXPECT_TRUE(RoleExists(user));
        EXPECT_EQ(Tables(user), kAllTables);
    }
    {
        // Answering yes removes the role and its schema. A second delete then finds no user and
        // says so.
        MessageCapture yes(true);
        form->btn_delete_user->click();
        EXPECT_EQ(yes.messages().size(), 1u);
        EXPECT_EQ(form->Label6->text(), kMissing);
        EXPECT_FALSE(RoleExists(user));
        EXPECT_FALSE(SchemaExists(user));
        form->btn_delete_user->click();
        EXPECT_EQ(yes.texts().last(), QStringLiteral("Пользователь %1 не существует").arg(user));
    }

    // Creating again after the drop must work, with no messages and all four tables.
    form->bnt_create_user->click();
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(form->Label6->text(), kExists);
    EXPECT_EQ(Tables(user), kAllTables);
}

TEST_F(SchemaForm, AdministratorWithoutRightsToListUsers) {
    REQUIRE_PG();
    REQUIRE_KEYRING();
    const QString plain = ProcessName(QStringLiteral("kv_plain"));
    // This role can log on but cannot read the user list, so Label6 stays empty and the buttons
    // stay disabled.
    Exec(QStringLiteral("create role %1 login password 'plain-pw'").arg(plain));
    Open();
    LogOn(form, plain, QStringLiteral("plain-pw"), Pg().connectString);
    EXPECT_EQ(messages.texts(), QStringList{kNoRights});
    EXPECT_TRUE(form->OS_vemta.Connected());
    EXPECT_EQ(form->Label5->text(), plain.toUpper());
    EXPECT_TRUE(form->Label6->text().isEmpty());
    EXPECT_FALSE(form->GroupBox2->isEnabled());

    // After an administrator's logon the buttons stay enabled for this showing.
    LogOnAdministrator(form);
    // An administrator's logon reads the list and enables GroupBox2. A later logon as the plain
    // role keeps it enabled for this showing, so create can be pressed and fails for lack of
    // rights.
    EXPECT_EQ(form->Label6->text(), kMissing);
    MessageCapture local;
    LogOn(form, plain, QStringLiteral("plain-pw"), Pg().connectString);
    EXPECT_EQ(local.texts(), QStringList{kNoRights});
    EXPECT_EQ(form->Label6->text(), kMissing);
    EXPECT_TRUE(form->GroupBox2->isEnabled());
    form->bnt_create_user->click();
    EXPECT_EQ(local.texts().last(), QStringLiteral("Не хватает прав на создание пользователя"));
    EXPECT_EQ(form->Label6->text(), kMissing);
    EXPECT_FALSE(RoleExists(user));
    EXPECT_FALSE(SchemaExists(user));
}

// Another administrator made the role or a schema of its name since the
// list was read: nothing is created, and what was there stays as it was.
TEST_F(SchemaForm, CreateOverAnExistingRoleOrSchemaChangesNothing) {
    REQUIRE_PG();
    REQUIRE_KEYRING();
    Open();
    // One pass makes the role and the other makes a schema of that name, in each case after logon
    // has read the list as missing. The create must fail and leave exactly what the fixture made.
    for (const bool roleThere : {true, false}) {
        CleanUp();
        LogOnAdministrator(form);
        ASSERT_EQ(form->Label6->text(), kMissing);
        Exec(roleThere ? QStringLiteral("create role %1 login").arg(user)
                       : QStringLiteral("create schema %1").arg(user));
        MessageCapture local;
        form->bnt_create_user->click();
        EXPECT_EQ(
            local.texts(),
            QStringList{QStringLiteral("При создании пользователя %1 произошла ошибка").arg(user)});
        EXPECT_EQ(form->Label6->text(), kMissing);
        EXPECT_EQ(RoleExists(user), roleThere);
        EXPECT_EQ(SchemaExists(user), !roleThere);
        EXPECT_TRUE(Tables(user).isEmpty());
        EXPECT_EQ(form->Label5->text(), Pg().user.toUpper());
    }
}

TEST_F(SchemaForm, FailingScriptStatementSkipsTheRest) {
    REQUIRE_PG();
    REQUIRE_KEYRING();
    // A table of the script is there already when the schema is made.
    OnDdl(QStringLiteral("CREATE SCHEMA"),
          QStringLiteral("execute 'create table %1.vemta_sp (id integer)';").arg(user));
    // The trigger has already made vemta_sp when the script's first create runs, so statement 0
    // fails, the remaining statements are skipped and only the trigger's table exists.
    CreateAsAdministrator();
    const QString head = Head(schema_admin::ScriptStatements(Engine::Postgres, user), 0);
    EXPECT_TRUE(head.startsWith(kScriptFailed + "create table " + user + ".vemta_sp"));
    EXPECT_EQ(messages.texts(), QStringList{head});
    // The failing script statement sets the global flag.
    EXPECT_TRUE(ScriptError);
    EXPECT_EQ(form->Label6->text(), kExists);
    EXPECT_EQ(form->Label5->text(), user);
    EXPECT_TRUE(RoleExists(user));
    EXPECT_EQ(Tables(user), QStringList{QStringLiteral("vemta_sp")});
}

TEST_F(SchemaForm, ConnectionLostMidScriptKeepsWhatWasDone) {
    REQUIRE_PG();
    REQUIRE_KEYRING();
    // The server ends the session while it makes the third table.
    OnDdl(QStringLiteral("CREATE TABLE"),
          QStringLiteral("if exists (select 1 from pg_event_trigger_ddl_commands() "
                         "where object_identity = '%1.vemta_sp_sostav') then "
                         "perform pg_terminate_backend(pg_backend_pid()); "
                         "perform pg_sleep(30); end if;")
              .arg(user.toLower()));
    // The trigger ends the backend while statement 2 creates vemta_sp_sostav, so that statement's
    // head is reported. What ran before it remains: vemta_sp and one primary key.
    CreateAsAdministrator();
    EXPECT_EQ(messages.texts(),
              QStringList{Head(schema_admin::ScriptStatements(Engine::Postgres, user), 2)});
    EXPECT_EQ(Tables(user), QStringList{QStringLiteral("vemta_sp")});
    EXPECT_EQ(
        Count(QStringLiteral("select count(*) as n from information_schema.table_constraints "
                             "where table_schema = :name and constraint_type = 'PRIMARY KEY'"),
              user),
        1);
}

TEST_F(SchemaForm, CheckStopsAtTheFirstMissingTable) {
    REQUIRE_PG();
    REQUIRE_KEYRING();
    CreateAsAdministrator();
    ASSERT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
    const QStringList check = schema_admin::CheckStatements(Engine::Postgres, user);
    struct Case {
        const char* drop;
        int failing;
    };
    // Dropping the temperature table makes check statement 3 fail. Dropping vemta_sp with cascade
    // makes statement 0 fail, so the check reports only the first failure in its order.
    for (const Case& c : {Case{"vemta_kvadrol_temperature", 3}, Case{"vemta_sp cascade", 0}}) {
        Exec(QStringLiteral("drop table %1.%2").arg(user, c.drop));
        MessageCapture local;
        form->btn_check->click();
        EXPECT_EQ(local.texts(), QStringList{Head(check, c.failing)});
        EXPECT_EQ(form->Label5->text(), user);
    }
}

}  // namespace

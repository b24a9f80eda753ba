/*
 * Runs the administrator dialog for the program's schema user. btn_test_vemtaClick logs the shared
 * session OS_vemta on as the administrator, and CheckSchemaUser reads whether the schema user
 * exists. Only when that read succeeds does the dialog enable the group with create, delete and
 * check. Label6's text ("есть"/"нет") is the existence state that create and delete consult.
 * Create runs the create statements, the grants, then a logon as the schema user and the script.
 * Check logs on as the schema user and runs the check statements. ScriptError, reset before each
 * run, stops a run at its first failed statement.
 */
#include "u_db.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "platform/core/errors.h"
#include "platform/handlers.h"
#include "platform/messages.h"

using schema_admin::Engine;

bool ScriptError = false;
// Created by StartLogonTool and deleted by FinishLogonTool; SpeedButton1Click opens it only while
// it is non-null.
Tf_db* f_db = nullptr;

namespace {

// The one name given to the session, the user-list query and every Execute call below, so all of
// them address the same named connection.
const QString kConnectionName = QStringLiteral("db_vemta");
// Label6 shows these two constants, and the create and delete handlers compare its text with them,
// so the label works as the existence flag.
const QString kExists = QStringLiteral("есть");
const QString kMissing = QStringLiteral("нет");

// An error that ends an operation in the error box, with `secret` masked.
[[noreturn]] void Fail(const std::exception& e, const QString& secret) {
    // [[noreturn]] lets a catch block call this as its last step with nothing after it; the thrown
    // platform::Error leaves the click handler.
    throw platform::Error(schema_admin::HideSecret(platform::ErrorText(e), secret));
}

}  // namespace

Tf_db::Tf_db(QWidget* parent)
    : ModalForm(parent, true), OS_vemta(kConnectionName), q(kConnectionName, QString()) {
    CreateComponents();
}

Tf_db::~Tf_db() = default;

void Tf_db::CreateComponents() {
    setObjectName(QStringLiteral("f_db"));
    setWindowTitle(QStringLiteral("БД"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);

    GroupBox1 = new QGroupBox(QStringLiteral("Пользователь c правами администратора "), Panel1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto edit = [this](const QString& name) {
        auto* e = new QLineEdit(GroupBox1);
        e->setObjectName(name);
        return e;
    };
    e_Username_vemta = edit(QStringLiteral("e_Username_vemta"));
    e_Password_vemta = edit(QStringLiteral("e_Password_vemta"));
    e_Password_vemta->setEchoMode(QLineEdit::Password);
    e_Alias_vemta = edit(QStringLiteral("e_Alias_vemta"));
    btn_test_vemta = FlatButton(GroupBox1, QStringLiteral("btn_test_vemta"), QString(),
                                QStyle::SP_BrowserReload);
    btn_test_vemta->setToolTip(QStringLiteral("Подключиться"));
    auto* grid = new QGridLayout(GroupBox1);
    const QString labels[] = {QStringLiteral("Имя пользователя"), QStringLiteral("Пароль"),
                              QStringLiteral("Строка подключения")};
    QLineEdit* edits[] = {e_Username_vemta, e_Password_vemta, e_Alias_vemta};
    // Row i holds label i in column 0 and edit i in column 1, so the labels and edits arrays must
    // stay in the same order.
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(labels[i], GroupBox1);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        grid->addWidget(label, i, 0);
        grid->addWidget(edits[i], i, 1);
    }
    // The test button spans all three rows in column 2.
    grid->addWidget(btn_test_vemta, 0, 2, 3, 1);

    Label4 = new QLabel(QStringLiteral("Подключенный пользователь:"), Panel1);
    Label5 = new QLabel(kMissing, Panel1);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label7 = new QLabel(QStringLiteral("Пользователь:"), Panel1);
    Label6 = new QLabel(Panel1);
    Label6->setObjectName(QStringLiteral("Label6"));
    // Label6 gets a bold font two points larger than its default.
    QFont big = Label6->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() + 2);
    Label6->setFont(big);
    auto* state = new QGridLayout;
    state->addWidget(Label4, 0, 0);
    state->addWidget(Label5, 0, 1);
    state->addWidget(Label7, 1, 0);
    state->addWidget(Label6, 1, 1);
    state->setColumnStretch(1, 1);

    // Holds the three operations; FormShow disables it, and only a test whose user-list read
    // succeeds enables it.
    GroupBox2 = platform::BoldGroupBox(QString(), Panel1);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    bnt_create_user =
        FlatButton(GroupBox2, QStringLiteral("bnt_create_user"),
                   QStringLiteral("Создание пользователя"), QStyle::SP_FileDialogNewFolder);
    btn_delete_user = FlatButton(GroupBox2, QStringLiteral("btn_delete_user"),
                                 QStringLiteral("Удаление пользователя"), QStyle::SP_TrashIcon);
    btn_check = FlatButton(GroupBox2, QStringLiteral("btn_check"),
                           QStringLiteral("Проверка структуры БД"), QStyle::SP_DialogApplyButton);
    auto* operations = new QVBoxLayout(GroupBox2);
    // Each operation button stretches horizontally, so all three take the group's width.
    for (QToolButton* button : {bnt_create_user, btn_delete_user, btn_check}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        operations->addWidget(button);
    }

    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->addWidget(GroupBox1);
    panelLayout->addLayout(state);
    panelLayout->addWidget(GroupBox2);
    panelLayout->addStretch(1);

    btn_ok = FlatButton(this, QStringLiteral("btn_ok"), QStringLiteral("Закрыть"),
                        QStyle::SP_DialogCloseButton);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1, 1);
    layout->addLayout(buttons);

    platform::ConnectHandler(btn_test_vemta, &QToolButton::clicked, this,
                             &Tf_db::btn_test_vemtaClick);
    platform::ConnectHandler(bnt_create_user, &QToolButton::clicked, this,
                             &Tf_db::bnt_create_userClick);
    platform::ConnectHandler(btn_delete_user, &QToolButton::clicked, this,
                             &Tf_db::btn_delete_userClick);
    platform::ConnectHandler(btn_check, &QToolButton::clicked, this, &Tf_db::btn_checkClick);
    platform::ConnectHandler(btn_ok, &QToolButton::clicked, this, &Tf_db::btn_okClick);

    // At least 310×330, or the layout's size hint where that is larger.
    resize(qMax(310, sizeHint().width()), qMax(330, sizeHint().height()));
}

// The name is checked before it is stored; on a throw schemaUser_ keeps its previous value.
void Tf_db::SetSchemaUser(const QString& name) {
    if (!schema_admin::IsValidUserName(name)) {
        throw platform::Error(QStringLiteral("Недопустимое имя пользователя схемы: %1").arg(name));
    }
    schemaUser_ = name;
}

// After LogOnAsSchemaUser this is the engine of the form's connect string again, now for the
// schema user's session.
Engine Tf_db::SessionEngine() const {
    return schema_admin::EngineOf(OS_vemta.LogonDatabase);
}

// Every engine except SQLite returns true with no message. SQLite shows the message naming the
// schema user and returns false, so callers stop before any logon.
bool Tf_db::HasUsers(const QString& connectString) {
    if (schema_admin::EngineOf(connectString) != Engine::Sqlite) {
        return true;
    }
    platform::ShowMessage(
        QStringLiteral("В БД SQLite нет пользователей схемы: пользователь %1 в ней не создается, "
                       "не проверяется и не удаляется")
            .arg(schemaUser_));
    return false;
}

// Each opening starts over: the user is preset to "system", password and connect string are empty,
// and the operations stay disabled until a new test.
void Tf_db::FormShow() {
    Label5->setText(kMissing);
    Label6->clear();
    e_Username_vemta->setText(QStringLiteral("system"));
    e_Password_vemta->clear();
    e_Alias_vemta->clear();
    GroupBox2->setEnabled(false);
}

void Tf_db::btn_test_vemtaClick() {
    // Logged off first, so the early returns below for an empty field or SQLite leave no earlier
    // session connected.
    OS_vemta.LogOff();
    // Empty means no characters at all: blanks are content.
    const std::pair<QLineEdit*, QString> required[] = {
        {e_Username_vemta, QStringLiteral("Введите имя пользователя")},
        {e_Password_vemta, QStringLiteral("Введите пароль пользователя")},
        {e_Alias_vemta, QStringLiteral("Введите строку подключения")}};
    // Fields are checked in order and the first empty one stops the test. For example, a filled
    // user and connect string with an empty password show only the password message.
    for (const auto& [edit, message] : required) {
        if (edit->text().isEmpty()) {
            platform::ShowMessage(message);
            return;
        }
    }
    // A SQLite connect string ends the test here with HasUsers' message; no logon is tried.
    if (!HasUsers(e_Alias_vemta->text())) {
        return;
    }
    try {
        LogOnSession(e_Username_vemta->text(), e_Password_vemta->text(), e_Alias_vemta->text());
    } catch (const std::exception& e) {
        platform::ShowMessage(QStringLiteral("Подключение к БД Вемта-Центр не установлено\r\r") +
                              platform::ErrorText(e));
        // The session is off after a failed test, and the form stays as it was.
        OS_vemta.LogOff();
        return;
    }
    // Shown in upper case: logging on as "system" displays "SYSTEM".
    Label5->setText(OS_vemta.LogonUsername.toUpper());
    // CheckSchemaUser has set Label6 by the time it returns true; on false the operations stay as
    // they were.
    if (CheckSchemaUser()) {
        GroupBox2->setEnabled(true);
    }
}

// Every exception, from the PostgreSQL rights check or the user-list query, ends in the same
// catch: q is closed, the message is shown and Label6 keeps its previous text.
bool Tf_db::CheckSchemaUser() {
    const Engine engine = SessionEngine();
    try {
        if (engine == Engine::Postgres) {
            // Every role may read the role list there: what an administrator
            // needs is the right to manage roles.
            q.SetSql(schema_admin::kPgAdminRightsQuery);
            q.Open();
            // No row, or a false may_manage, is thrown into the catch below, so it is reported
            // like a failed query.
            if (q.RecordCount() == 0 || !q.Field(QStringLiteral("may_manage")).toBool()) {
                throw platform::DatabaseError(QStringLiteral("no right to manage roles"));
            }
            // Only PostgreSQL sets this parameter, with the role form of the schema user's name.
            q.SetParam(QStringLiteral("username"), schema_admin::PgRoleName(schemaUser_));
        }
        q.SetSql(schema_admin::UserListQuery(engine, schemaUser_));
        q.Open();
        // Any returned row counts as existing; none means missing.
        Label6->setText(q.RecordCount() > 0 ? kExists : kMissing);
        q.Close();
        return true;
    } catch (const std::exception&) {
        q.Close();
        platform::ShowMessage(QStringLiteral(
            "Подключенный пользователь не имеет прав на просмотр списка пользователей"));
        return false;
    }
}

// Creation stops with a message when Label6 already says the user exists or the schema password
// cannot be read. Otherwise the create statements run together and the grants run one by one. Then
// the dialog logs on as the schema user and runs the script statements.
void Tf_db::bnt_create_userClick() {
    if (Label6->text() == kExists) {
        platform::ShowMessage(QStringLiteral("Пользователь уже существует"));
        return;
    }
    const schema_admin::SchemaPassword password = schema_admin::ReadSchemaPassword(schemaUser_);
    if (!password.ok) {
        platform::ShowMessage(password.message);
        return;
    }
    const Engine engine = SessionEngine();
    try {
        // PostgreSQL gets the password's verifier, never the password itself.
        const QString secret =
            engine == Engine::Postgres
                ? schema_admin::PgPasswordVerifier(
                      kConnectionName, schema_admin::PgRoleName(schemaUser_), password.password)
                : password.password;
        schema_admin::ExecuteTogether(
            kConnectionName, schema_admin::CreateUserStatements(engine, schemaUser_, secret));
    } catch (const std::exception& e) {
        // Only a short message is shown; the exception's own text is not.
        platform::ShowMessage(
            schema_admin::IsPrivilegeError(e)
                ? QStringLiteral("Не хватает прав на создание пользователя")
                : QStringLiteral("При создании пользователя %1 произошла ошибка").arg(schemaUser_));
        return;
    }
    // Set right after creation and before the grants, so a failed grant still leaves the label
    // matching the server and a second create is refused.
    Label6->setText(kExists);

    try {
        // PostgreSQL grants need the current database's name; other engines get an empty string.
        const QString database = engine == Engine::Postgres
                                     ? schema_admin::PgCurrentDatabase(kConnectionName)
                                     : QString();
        for (const QString& grant : schema_admin::GrantStatements(engine, schemaUser_, database)) {
            schema_admin::Execute(kConnectionName, grant);
        }
    } catch (const std::exception& e) {
        // A failed grant leaves the handler through Fail; no logon or script follows.
        Fail(e, password.password);
    }

    // Reset before the script, or a failure from an earlier run would skip every statement.
    ScriptError = false;
    // False only for a SQLite connect string, with its message shown. A failed logon throws out of
    // the handler with the password masked.
    if (!LogOnAsSchemaUser(password.password)) {
        return;
    }
    // The statements run in the schema user's session just opened.
    RunScriptStatements(schema_admin::ScriptStatements(SessionEngine(), schemaUser_));
}

// The password is cleared from the session on success and on failure; the bare rethrow passes the
// original exception on to the caller.
void Tf_db::LogOnSession(const QString& user, const QString& password, const QString& database) {
    OS_vemta.LogOff();
    OS_vemta.LogonUsername = user;
    OS_vemta.LogonPassword = password;
    OS_vemta.LogonDatabase = database;
    try {
        OS_vemta.LogOn();
    } catch (...) {
        OS_vemta.LogonPassword.clear();
        throw;
    }
    OS_vemta.LogonPassword.clear();
}

// After success OS_vemta is the schema user's session, not the administrator's. The name is
// lower-cased for the logon and upper-cased for Label5, for example "ZELMAR" logs on as "zelmar"
// and shows "ZELMAR".
bool Tf_db::LogOnAsSchemaUser(const QString& password) {
    if (!HasUsers(e_Alias_vemta->text())) {
        return false;
    }
    try {
        LogOnSession(schemaUser_.toLower(), password, e_Alias_vemta->text());
    } catch (const std::exception& e) {
        Fail(e, password);
    }
    Label5->setText(schemaUser_.toUpper());
    return true;
}

// A failure is not rethrown: it sets ScriptError and shows the head, which is the whole statement
// when it is up to 50 characters and its first 50 characters otherwise.
void Tf_db::RunScriptStatement(const QString& statement) {
    const QString head = statement.left(50);
    try {
        schema_admin::Execute(kConnectionName, statement);
    } catch (const std::exception&) {
        ScriptError = true;
        platform::ShowMessage(QStringLiteral("Ошибка при выполнении скрипта\r") + head);
    }
}

// ScriptError is checked before each statement, so the failed one is the last to run; a run
// entered with the flag already set runs nothing.
void Tf_db::RunScriptStatements(const QStringList& statements) {
    for (const QString& statement : statements) {
        if (ScriptError) {
            break;
        }
        RunScriptStatement(statement);
    }
}

// Deletion stops with a message when Label6 says the user is missing or the administrator
// declines. The drop statements run together, and Label6 becomes kMissing only when they succeed.
void Tf_db::btn_delete_userClick() {
    if (Label6->text() == kMissing) {
        platform::ShowMessage(QStringLiteral("Пользователь %1 не существует").arg(schemaUser_));
        return;
    }
    if (!platform::AskYesNo(
            QStringLiteral("Удалить пользователя %1 с потерей всех данных?").arg(schemaUser_))) {
        return;
    }
    try {
        schema_admin::ExecuteTogether(
            kConnectionName, schema_admin::DropUserStatements(SessionEngine(), schemaUser_));
    } catch (const std::exception& e) {
        platform::ShowMessage(
            schema_admin::IsPrivilegeError(e)
                ? QStringLiteral("Не хватает прав на удаление пользователя")
                : QStringLiteral("При удалении пользователя %1 произошла ошибка").arg(schemaUser_));
        return;
    }
    Label6->setText(kMissing);
}

void Tf_db::btn_checkClick() {
    CheckStructure();
}

// Unlike creation, the check needs no administrator step. It reads the schema password, logs on as
// the schema user, resets ScriptError and runs the check statements, reporting success only when
// none failed.
void Tf_db::CheckStructure() {
    const schema_admin::SchemaPassword password = schema_admin::ReadSchemaPassword(schemaUser_);
    if (!password.ok) {
        platform::ShowMessage(password.message);
        return;
    }
    if (!LogOnAsSchemaUser(password.password)) {
        return;
    }
    ScriptError = false;
    RunScriptStatements(schema_admin::CheckStatements(SessionEngine(), schemaUser_));
    if (!ScriptError) {
        platform::ShowMessage(
            QStringLiteral("Структура объектов пользователя %1 верна").arg(schemaUser_));
    }
}

// Logged off before accept, so closing the dialog ends its session.
void Tf_db::btn_okClick() {
    OS_vemta.LogOff();
    accept();
}

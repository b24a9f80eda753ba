/*
 * Builds the SQL texts the administrator form uses to create, grant, fill, check and drop the
 * program's schema user on Oracle or PostgreSQL, and runs them on a named Qt connection that is
 * already open. Each table statement is written once with a placeholder name, and WithName puts
 * the chosen user in its place. On PostgreSQL, libpq turns the password into a verifier on that
 * same connection, and the current database name is read and quoted for the grant. Failures come
 * back as StatementError carrying the driver's code, which IsPrivilegeError inspects.
 * ExecuteTogether wraps several statements in one transaction.
 */
#include "schema_script.h"

#include <libpq-fe.h>

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include "common/core/connection_settings.h"
#include "platform/core/connect_string.h"
#include "platform/core/credentials.h"
#include "platform/core/sessions.h"

namespace schema_admin {

namespace {

// Placeholder of the user's name in the statement texts below.
const QString kNamePlaceholder = QStringLiteral("ZELMAR");

// The built-in password, used while the credential store has no entry.
const QString kBuiltInPassword = QStringLiteral("qimbatu");

// The Oracle script, sent exactly as it stands.
const QStringList kOracleScript = {
    QStringLiteral("create table ZELMAR.vemta_sp  (id            number,  idname        "
                   "varchar2(100),  allow_percent number,  comp_name     varchar2(100),  "
                   "SHOW_DEFAULT  number(1) default 1)  tablespace USERS  storage ( initial 64K "
                   "minextents 1 maxextents unlimited)"),
    QStringLiteral("alter table ZELMAR.VEMTA_SP  add constraint PK_VEMTA_SP primary key (ID)  "
                   "using index  tablespace USERS  pctfree 10  initrans 2  maxtrans 255  storage "
                   "(initial 64K minextents 1 maxextents unlimited)"),
    QStringLiteral(" create table ZELMAR.vemta_sp_sostav  (id_sp   number not null,           "
                   "syb_rnk number not null,        n_ob    number not null,      n_fid   number "
                   "not null,    znak_po number(1) not null)  tablespace USERS             "
                   "storage                 (initial 64K           minextents 1      maxextents "
                   "unlimited)"),
    QStringLiteral(" alter table ZELMAR.vemta_sp_sostav    add constraint pk_vemta_sp_sostav "
                   "primary key (ID_SP, SYB_RNK, N_OB, N_FID, ZNAK_PO)    using index              "
                   "     tablespace USERS          storage                (initial 64K          "
                   "minextents 1      maxextents unlimited)"),
    QStringLiteral(" alter table ZELMAR.VEMTA_SP_SOSTAV    add constraint FK_VEMTA_SP_SOSTAV "
                   "foreign key (ID_SP)    references ZELMAR.VEMTA_SP (ID) on delete cascade"),
    QStringLiteral(" create table ZELMAR.VEMTA_KVADROL      ( ID       NUMBER not null,        "
                   "IDDATE   DATE not null,       LIMIT    NUMBER,           LIMIT_RD NUMBER)      "
                   "tablespace USERS       pctfree 10        initrans 1     maxtrans 255     "
                   "storage          ( initial 10M      minextents 1      maxextents unlimited)"),
    QStringLiteral(
        " alter table ZELMAR.VEMTA_KVADROL    add constraint PK_VEMTA_KVADROL primary "
        "key (ID, IDDATE)    using index    tablespace USERS    pctfree 10    initrans "
        "2    maxtrans 255    storage    ( initial 10M      minextents 1      maxextents "
        "unlimited)"),
    QStringLiteral(" alter table ZELMAR.VEMTA_KVADROL    add constraint FK_VEMTA_KVADROL foreign "
                   "key (ID)    references ZELMAR.VEMTA_SP (ID) on delete cascade"),
    QStringLiteral(
        " create table ZELMAR.VEMTA_KVADROL_TEMPERATURE  ( IDDATE      DATE not null,  "
        "  TEMPERATURE NUMBER)  tablespace USERS    pctfree 10    initrans 1    maxtrans "
        "255    storage    ( initial 64K      minextents 1      maxextents unlimited)"),
    QStringLiteral(
        " alter table ZELMAR.VEMTA_KVADROL_TEMPERATURE    add constraint "
        "PK_VEMTA_KQ_TEMPERATURE primary key (IDDATE)    using index    tablespace USERS "
        "   pctfree 10    initrans 2    maxtrans 255    storage    (initial 64K      "
        "minextents 1     maxextents unlimited) "),
};

// The same tables on PostgreSQL: NUMBER is numeric, DATE (which carries the
// time of day) is timestamp(0), and the storage clauses have no counterpart.
// LIMIT is a reserved word there and is quoted in lower case, the case every
// other unquoted name is folded to.
const QStringList kPostgresScript = {
    QStringLiteral("create table ZELMAR.vemta_sp  (id            numeric,  idname        "
                   "varchar(100),  allow_percent numeric,  comp_name     varchar(100),  "
                   "SHOW_DEFAULT  numeric(1) default 1)"),
    QStringLiteral("alter table ZELMAR.VEMTA_SP  add constraint PK_VEMTA_SP primary key (ID)"),
    QStringLiteral(" create table ZELMAR.vemta_sp_sostav  (id_sp   numeric not null,           "
                   "syb_rnk numeric not null,        n_ob    numeric not null,      n_fid   "
                   "numeric not null,    znak_po numeric(1) not null)"),
    QStringLiteral(" alter table ZELMAR.vemta_sp_sostav    add constraint pk_vemta_sp_sostav "
                   "primary key (ID_SP, SYB_RNK, N_OB, N_FID, ZNAK_PO)"),
    QStringLiteral(" alter table ZELMAR.VEMTA_SP_SOSTAV    add constraint FK_VEMTA_SP_SOSTAV "
                   "foreign key (ID_SP)    references ZELMAR.VEMTA_SP (ID) on delete cascade"),
    QStringLiteral(" create table ZELMAR.VEMTA_KVADROL      ( ID       numeric not null,        "
                   "IDDATE   timestamp(0) not null,       \"limit\"  numeric,           LIMIT_RD "
                   "numeric)"),
    QStringLiteral(" alter table ZELMAR.VEMTA_KVADROL    add constraint PK_VEMTA_KVADROL primary "
                   "key (ID, IDDATE)"),
    QStringLiteral(" alter table ZELMAR.VEMTA_KVADROL    add constraint FK_VEMTA_KVADROL foreign "
                   "key (ID)    references ZELMAR.VEMTA_SP (ID) on delete cascade"),
    QStringLiteral(" create table ZELMAR.VEMTA_KVADROL_TEMPERATURE  ( IDDATE      timestamp(0) "
                   "not null,    TEMPERATURE numeric)"),
    QStringLiteral(" alter table ZELMAR.VEMTA_KVADROL_TEMPERATURE    add constraint "
                   "PK_VEMTA_KQ_TEMPERATURE primary key (IDDATE)"),
};

// Each select names every column of one of the four tables, so a missing table or column makes
// that statement fail. PostgreSQL uses the same texts once CheckStatements quotes the third one's
// LIMIT column.
const QStringList kOracleCheck = {
    QStringLiteral(
        "select id, idname, allow_percent, comp_name, SHOW_DEFAULT from ZELMAR.vemta_sp"),
    QStringLiteral("select id_sp, syb_rnk, n_ob, n_fid, znak_po from ZELMAR.vemta_sp_sostav"),
    QStringLiteral("select id, IDDATE, LIMIT, LIMIT_RD from ZELMAR.VEMTA_KVADROL"),
    QStringLiteral("select IDDATE, TEMPERATURE from ZELMAR.VEMTA_KVADROL_TEMPERATURE"),
};

// The list is taken by value and the changed copy is returned, so the shared constants stay
// untouched. Example: with user APP, "ZELMAR.vemta_sp" becomes "APP.vemta_sp".
QStringList WithName(QStringList statements, const QString& user) {
    for (QString& s : statements) {
        s.replace(kNamePlaceholder, user);
    }
    return statements;
}

// Oracle takes a password that looks like a name as it is and any other in
// double quotes (which it cannot hold; ReadSchemaPassword refuses them).
QString OraclePassword(const QString& password) {
    // Example: ABC1 passes unchanged, while 1abc comes back as "1abc" with the quotes added.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]*$"));
    return plain.match(password).hasMatch() ? password
                                            : QLatin1Char('"') + password + QLatin1Char('"');
}

// Doubles each single quote and wraps the result in single quotes, making a string literal.
// Example: it's becomes 'it''s'.
QString PgLiteral(QString text) {
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Looks up the named connection without opening it. A connection that is not already open counts
// as none, and the error carries an empty code.
QSqlDatabase OpenConnection(const QString& connectionName) {
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen()) {
        throw StatementError(QStringLiteral("Нет подключения к базе данных"), QString());
    }
    return db;
}

// The code is the driver's native error code, which IsPrivilegeError compares against 42501.
StatementError ErrorOf(const QSqlError& error) {
    return StatementError(platform::DriverText(error), error.nativeErrorCode());
}

// Forward-only, since nothing here scrolls back. A failed exec throws at once, so the later
// statements of a list never run.
void Run(QSqlDatabase& db, const QString& sql) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(sql)) {
        throw ErrorOf(query.lastError());
    }
}

}  // namespace

// Oracle is also the answer after the switch, so any kind outside the three listed maps to Oracle.
Engine EngineOf(const QString& connectString) {
    switch (platform::ParseConnectString(connectString).kind) {
        case platform::ConnectTarget::Kind::Sqlite:
            return Engine::Sqlite;
        case platform::ConnectTarget::Kind::Postgres:
            return Engine::Postgres;
        case platform::ConnectTarget::Kind::Oracle:
            break;
    }
    return Engine::Oracle;
}

bool IsValidUserName(const QString& name) {
    // {0,29} after the first letter gives the 30-character limit. Example: APP_1 passes, while
    // 1APP, APP-1 and any 31-character name fail.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,29}$"));
    return pattern.match(name).hasMatch();
}

// There are three outcomes. No entry gives the built-in password as usable. An unreadable store
// gives only a message, with the store's error text appended. An entry gives itself, unless it is
// empty or holds a double quote.
SchemaPassword ReadSchemaPassword(const QString& user) {
    const auto read = platform::CredentialStore(conn::kCredentialService).Read(kPasswordKey);
    SchemaPassword result;
    switch (read.status) {
        case platform::CredentialStore::Status::NotFound:
            result.ok = true;
            result.password = kBuiltInPassword;
            return result;
        case platform::CredentialStore::Status::Unavailable:
            result.message = QStringLiteral(
                                 "Не удалось прочитать пароль пользователя %1 из хранилища "
                                 "учетных данных системы\r\r")
                                 .arg(user) +
                             read.error;
            return result;
        case platform::CredentialStore::Status::Ok:
            break;
    }
    // A double quote is refused because OraclePassword may wrap the password in double quotes,
    // which cannot appear inside it.
    if (read.secret.isEmpty() || read.secret.contains(QLatin1Char('"'))) {
        result.message = QStringLiteral(
                             "Пароль пользователя %1 в хранилище учетных данных системы пуст "
                             "или содержит двойные кавычки")
                             .arg(user);
        return result;
    }
    result.ok = true;
    result.password = read.secret;
    return result;
}

// On PostgreSQL the name is not part of the text: the caller binds PgRoleName as :username.
QString UserListQuery(Engine engine, const QString& user) {
    if (engine == Engine::Postgres) {
        return QStringLiteral("select rolname from pg_roles where rolname = :username");
    }
    return QStringLiteral("select * from dba_users where username = '%1'").arg(user);
}

// PostgreSQL folds unquoted names to lower case, so pg_roles lists a user created as APP under
// app.
QString PgRoleName(const QString& user) {
    return user.toLower();
}

// On PostgreSQL the secret goes in as a literal made by PgLiteral, and a schema with the user's
// own name is created and owned by it. The table names prefixed with the user therefore resolve to
// that schema.
QStringList CreateUserStatements(Engine engine, const QString& user, const QString& secret) {
    if (engine == Engine::Postgres) {
        return {QStringLiteral("create user %1 password %2").arg(user, PgLiteral(secret)),
                QStringLiteral("create schema %1 authorization %1").arg(user)};
    }
    return {QStringLiteral("create user %1 identified by %2 default tablespace USERS")
                .arg(user, OraclePassword(secret))};
}

// Oracle grants the CONNECT and RESOURCE roles. PostgreSQL grants connection to the database and
// use of the user's own schema, whose name is the same text as the role's.
QStringList GrantStatements(Engine engine, const QString& user, const QString& database) {
    if (engine == Engine::Postgres) {
        return {QStringLiteral("grant connect on database %1 to %2").arg(database, user),
                QStringLiteral("grant usage, create on schema %1 to %1").arg(user)};
    }
    return {QStringLiteral("grant connect to %1").arg(user),
            QStringLiteral("grant resource to %1").arg(user)};
}

// PostgreSQL gets its own script, and every other engine gets the Oracle texts. In both cases the
// placeholder is replaced by the user.
QStringList ScriptStatements(Engine engine, const QString& user) {
    return WithName(engine == Engine::Postgres ? kPostgresScript : kOracleScript, user);
}

QStringList CheckStatements(Engine engine, const QString& user) {
    // Starts from the Oracle selects. On PostgreSQL only the third needs a change: LIMIT, becomes
    // "limit", to match the quoted column the script created.
    QStringList statements = WithName(kOracleCheck, user);
    if (engine == Engine::Postgres) {
        statements[2].replace(QStringLiteral("LIMIT,"), QStringLiteral("\"limit\","));
    }
    return statements;
}

// PostgreSQL does not drop a role that still owns objects, so the schema goes first, then anything
// else the role owns in the current database, then the role itself. On Oracle, one cascade drop
// covers all of it.
QStringList DropUserStatements(Engine engine, const QString& user) {
    if (engine == Engine::Postgres) {
        return {QStringLiteral("drop schema if exists %1 cascade").arg(user),
                QStringLiteral("drop owned by %1 cascade").arg(user),
                QStringLiteral("drop user %1").arg(user)};
    }
    return {QStringLiteral("drop user %1 cascade").arg(user)};
}

void Execute(const QString& connectionName, const QString& sql) {
    QSqlDatabase db = OpenConnection(connectionName);
    Run(db, sql);
}

void ExecuteTogether(const QString& connectionName, const QStringList& statements) {
    // A single statement runs on its own, without opening a transaction.
    if (statements.size() == 1) {
        Execute(connectionName, statements.front());
        return;
    }
    QSqlDatabase db = OpenConnection(connectionName);
    // Opening the transaction can fail by itself, before any statement has run.
    if (!db.transaction()) {
        throw ErrorOf(db.lastError());
    }
    try {
        for (const QString& sql : statements) {
            Run(db, sql);
        }
    } catch (...) {
        db.rollback();
        throw;
    }
    // The commit error is captured first, since the rollback that follows may change lastError.
    if (!db.commit()) {
        const StatementError error = ErrorOf(db.lastError());
        db.rollback();
        throw error;
    }
}

bool IsPrivilegeError(const std::exception& e) {
    // SQLSTATE 42501 is PostgreSQL's insufficient-privilege code. Oracle's refusal is recognised
    // by the ORA-01031 text, which also catches exceptions that are not StatementError.
    if (const auto* statement = dynamic_cast<const StatementError*>(&e)) {
        if (statement->code() == QLatin1String("42501")) {
            return true;
        }
    }
    return platform::ErrorText(e).contains(QLatin1String("ORA-01031"));
}

QString PgPasswordVerifier(const QString& connectionName, const QString& role,
                           const QString& password) {
    const QSqlDatabase db = OpenConnection(connectionName);
    // The driver's native connection, wrapped in a QVariant.
    const QVariant handle = db.driver()->handle();
    // The driver's handle is a PGconn*, named after the struct behind it.
    const char* type = handle.isValid() ? handle.typeName() : nullptr;
    if (type == nullptr || (qstrcmp(type, "PGconn*") != 0 && qstrcmp(type, "pg_conn*") != 0)) {
        throw platform::DatabaseError(QStringLiteral("Нет подключения к серверу PostgreSQL"));
    }
    // The QVariant holds the pointer itself, so its data is read as a pointer to a PGconn*.
    PGconn* connection = *static_cast<PGconn* const*>(handle.data());
    // No algorithm given: the library asks the server which one it uses.
    char* verifier = PQencryptPasswordConn(connection, password.toUtf8().constData(),
                                           role.toUtf8().constData(), nullptr);
    // A null result means libpq failed, and its reason is held on the connection.
    if (verifier == nullptr) {
        throw platform::DatabaseError(QString::fromUtf8(PQerrorMessage(connection)).trimmed());
    }
    // Copied before PQfreemem releases libpq's buffer. The verifier is plain ASCII text, so
    // Latin-1 decoding is enough.
    const QString result = QString::fromLatin1(verifier);
    PQfreemem(verifier);
    return result;
}

QString PgCurrentDatabase(const QString& connectionName) {
    QSqlDatabase db = OpenConnection(connectionName);
    QSqlQuery query(db);
    // Throws both when the query fails and when it returns no row. In the no-row case the error
    // text may be empty.
    if (!query.exec(QStringLiteral("select current_database()")) || !query.next()) {
        throw ErrorOf(query.lastError());
    }
    QString name = query.value(0).toString();
    // Doubling inner quotes and wrapping the name in quotes makes an identifier that keeps its
    // case. Example: my"db becomes "my""db".
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString HideSecret(const QString& text, const QString& secret) {
    if (secret.isEmpty()) {
        return text;
    }
    QString hidden = text;
    // Every case-sensitive occurrence gets the same five asterisks, so the mask does not show how
    // long the secret is.
    hidden.replace(secret, QStringLiteral("*****"));
    return hidden;
}

}  // namespace schema_admin

#pragma once

#include <QString>
#include <QStringList>

#include "platform/core/errors.h"

// Statements of the administrator form that creates, checks and drops the
// program's own schema user and its four tables, for the two server engines,
// and the running of them.
namespace schema_admin {

// Engine of a connect string (see platform::ParseConnectString).
enum class Engine { Oracle, Postgres, Sqlite };
Engine EngineOf(const QString& connectString);

// The schema user's name unless changed.
inline const QString kDefaultUser = QStringLiteral("ZELMAR");

// A name that can stand unquoted in a statement of both engines: a Latin
// letter, then Latin letters, digits or "_", at most 30 characters.
bool IsValidUserName(const QString& name);

// The schema user's password lives in the credential store under the
// connection settings' service; without an entry the built-in one applies.
inline const QString kPasswordKey = QStringLiteral("Password_zelmar");

struct SchemaPassword {
    bool ok = false;
    QString password;  // when ok
    QString message;   // when not: what to tell the administrator
};
// Reads the password of user `user` (for the message). Not usable: the store
// could not be read, or the entry is empty or holds a double quote.
SchemaPassword ReadSchemaPassword(const QString& user);

// The user-list query (Oracle). On PostgreSQL the list is readable by every
// role: the right to manage roles is checked first (kPgAdminRightsQuery gives
// one Boolean row) and the name is bound as :username.
QString UserListQuery(Engine engine, const QString& user);
inline const QString kPgAdminRightsQuery = QStringLiteral(
    "select rolsuper or rolcreaterole as may_manage from pg_roles where rolname = current_user");
// Value to bind as :username on PostgreSQL (names are folded to lower case).
QString PgRoleName(const QString& user);

// Creates the user with its own schema, in one transaction. `secret` is the
// password on Oracle and the password verifier on PostgreSQL.
QStringList CreateUserStatements(Engine engine, const QString& user, const QString& secret);
// `database` (PostgreSQL only): the quoted name of the current database.
QStringList GrantStatements(Engine engine, const QString& user, const QString& database);
// The ten statements that make the four tables with their keys and relations.
QStringList ScriptStatements(Engine engine, const QString& user);
// The four selects of the structure check.
QStringList CheckStatements(Engine engine, const QString& user);
// Drops the user with everything it owns, in one transaction.
QStringList DropUserStatements(Engine engine, const QString& user);

// A failed statement with the driver's text and error code (SQLSTATE on
// PostgreSQL, the ORA number on Oracle).
class StatementError : public platform::DatabaseError {
  public:
    StatementError(const QString& text, QString code)
        : DatabaseError(text), code_(std::move(code)) {}
    const QString& code() const { return code_; }

  private:
    QString code_;
};

// Runs one statement on an open connection; throws StatementError.
void Execute(const QString& connectionName, const QString& sql);
// Runs the statements in one transaction: all of them or none.
void ExecuteTogether(const QString& connectionName, const QStringList& statements);

// The refusal of a missing privilege (ORA-01031, SQLSTATE 42501).
bool IsPrivilegeError(const std::exception& e);

// PostgreSQL: the verifier of `password` for role `role` in the server's
// password encryption, made by the client library, so that the password
// itself never travels in a statement. Throws DatabaseError.
QString PgPasswordVerifier(const QString& connectionName, const QString& role,
                           const QString& password);
// PostgreSQL: the quoted name of the connection's current database.
QString PgCurrentDatabase(const QString& connectionName);

// `text` with every occurrence of `secret` masked.
QString HideSecret(const QString& text, const QString& secret);

}  // namespace schema_admin

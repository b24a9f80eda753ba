#pragma once

// Helpers of the schema administration form's tests: a superuser connection to
// this process's PostgreSQL database that looks at, and cleans up, the schema
// user the form makes. Roles belong to the whole server, so every test process
// uses a name of its own.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QToolButton>

#include "logon/core/schema_script.h"
#include "logon/u_db.h"
#include "platform/core/dataset.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "test_support.h"

namespace schema_fixture {

inline const QString kFixture = QStringLiteral("schema_fixture");

inline QString ProcessName(const QString& prefix) {
    return QStringLiteral("%1_%2").arg(prefix).arg(QCoreApplication::applicationPid());
}

inline void Exec(const QString& sql) {
    platform::ExecSql(kFixture, sql);
}

inline int Count(const QString& sql, const QString& name) {
    platform::DataSet q(kFixture, sql);
    q.SetParam(QStringLiteral("name"), name.toLower());
    q.Open();
    q.First();
    return q.Field(QStringLiteral("n")).toInt();
}

inline bool RoleExists(const QString& role) {
    return Count(QStringLiteral("select count(*) as n from pg_roles where rolname = :name"), role) >
           0;
}

inline bool SchemaExists(const QString& schema) {
    return Count(QStringLiteral("select count(*) as n from pg_namespace where nspname = :name"),
                 schema) > 0;
}

// Tables of the schema, in name order.
inline QStringList Tables(const QString& schema) {
    platform::DataSet q(kFixture, QStringLiteral("select table_name from information_schema.tables "
                                                 "where table_schema = :name order by table_name"));
    q.SetParam(QStringLiteral("name"), schema.toLower());
    q.Open();
    QStringList names;
    for (q.First(); !q.Eof(); q.Next()) {
        names << q.Field(QStringLiteral("table_name")).toString();
    }
    return names;
}

inline const QStringList kAllTables = {
    QStringLiteral("vemta_kvadrol"), QStringLiteral("vemta_kvadrol_temperature"),
    QStringLiteral("vemta_sp"), QStringLiteral("vemta_sp_sostav")};

// Removes a role with its schema and all it owns in this database.
inline void DropRole(const QString& role) {
    Exec(QStringLiteral("drop schema if exists %1 cascade").arg(role));
    if (RoleExists(role)) {
        Exec(QStringLiteral("drop owned by %1 cascade").arg(role));
        Exec(QStringLiteral("drop role %1").arg(role));
    }
}

// Whether `role` can log on to this process's database with `password`.
inline bool CanLogOn(const QString& role, const QString& password) {
    platform::MeteringSession session(QStringLiteral("schema_fixture_logon"));
    session.LogonUsername = role.toLower();
    session.LogonPassword = password;
    session.LogonDatabase = testing_support::Pg().connectString;
    try {
        session.LogOn();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

inline void LogOn(Tf_db* form, const QString& user, const QString& password, const QString& alias) {
    form->e_Username_vemta->setText(user);
    form->e_Password_vemta->setText(password);
    form->e_Alias_vemta->setText(alias);
    form->btn_test_vemta->click();
}

inline void LogOnAdministrator(Tf_db* form) {
    LogOn(form, testing_support::Pg().user, testing_support::Pg().password,
          testing_support::Pg().connectString);
}

}  // namespace schema_fixture

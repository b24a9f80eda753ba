/*
 * Builds database schemas from SQL files stored as Qt resources under :/db/. Statements cuts a
 * file into single statements, and the two creators run them in order, either on a new SQLite
 * reference file or on an existing metering connection.
 */
#include "schema.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>

#include "platform/core/errors.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"

namespace schema {

QStringList Statements(const QString& resourceName) {
    QFile file(QStringLiteral(":/db/") + resourceName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw platform::DatabaseError(QStringLiteral("Schema %1 not found").arg(resourceName));
    }
    QString text = QString::fromUtf8(file.readAll());
    // Everything from "--" to the line end is removed and every ";" splits, even inside a quoted
    // literal, so schema files must keep both out of their string values.
    text.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
    QStringList statements;
    for (const QString& part : text.split(QLatin1Char(';'))) {
        if (!part.trimmed().isEmpty()) {
            statements << part.trimmed();
        }
    }
    return statements;
}

void CreateReferenceFile(const QString& path) {
    if (QFileInfo::exists(path)) {
        throw platform::DatabaseError(QStringLiteral("File %1 exists already").arg(path));
    }
    const QString connection = QStringLiteral("schema_reference");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open()) {
            throw platform::DatabaseError(db.lastError().text());
        }
    }
    try {
        // Foreign keys are turned on for this connection before the schema runs.
        platform::ExecSql(connection, QStringLiteral("PRAGMA foreign_keys = ON"));
        for (const QString& statement : Statements(QStringLiteral("reference.sql"))) {
            platform::ExecSql(connection, statement);
        }
    } catch (...) {
        platform::DropConnection(connection);
        throw;
    }
    platform::DropConnection(connection);
}

void CreateMeteringTables(const QString& connectionName) {
    const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    const bool postgres = db.driverName() == QLatin1String("QPSQL");
    if (postgres) {
        // PostgreSQL sends a notice for each DROP TABLE IF EXISTS of a missing table; raising the
        // level to warning keeps those notices from the client.
        platform::ExecSql(connectionName, QStringLiteral("SET client_min_messages = warning"));
    }
    for (const char* table : {"buf_v_ob", "buf_v_int", "fid", "obekt", "syb_rnk"}) {
        platform::ExecSql(connectionName,
                          QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table)));
    }
    // Any driver other than QPSQL gets the SQLite form.
    const QString file = postgres ? QStringLiteral("metering_postgresql.sql")
                                  : QStringLiteral("metering_sqlite.sql");
    for (const QString& statement : Statements(file)) {
        platform::ExecSql(connectionName, statement);
    }
}

}  // namespace schema

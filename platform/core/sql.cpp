#include "sql.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "db_waits.h"
#include "errors.h"
#include "vector_state.h"

namespace platform {

namespace {

bool MentionsParam(const QString& sql, const QString& name) {
    const QString placeholder = QLatin1Char(':') + name;
    qsizetype from = 0;
    while ((from = sql.indexOf(placeholder, from, Qt::CaseInsensitive)) >= 0) {
        const qsizetype end = from + placeholder.size();
        if (end >= sql.size() || !(sql[end].isLetterOrNumber() || sql[end] == QLatin1Char('_'))) {
            return true;
        }
        from = end;
    }
    return false;
}

}  // namespace

QSqlQuery PrepareSql(const QString& connectionName, const QString& sql, const SqlParams& params,
                     bool forwardOnly) {
    QSqlQuery query(OpenConnection(connectionName));
    query.setForwardOnly(forwardOnly);
    if (!query.prepare(sql)) {
        throw FailedStatement(connectionName, query.lastError());
    }
    for (const auto& [name, value] : params) {
        if (!MentionsParam(sql, name)) {
            continue;
        }
        // An empty text is a text: Qt would bind a null QString as Null. A
        // null value of the text type (a Null read back) stays Null.
        if (value.typeId() == QMetaType::QString && !value.isNull() && value.toString().isNull()) {
            query.bindValue(QLatin1Char(':') + name, QStringLiteral(""));
        } else {
            query.bindValue(QLatin1Char(':') + name, value);
        }
    }
    return query;
}

int ExecSql(const QString& connectionName, const QString& sql, const SqlParams& params) {
    if (params.empty()) {
        // Without parameters the text runs as it is (statements such as
        // CREATE DATABASE cannot be prepared).
        QSqlQuery query(OpenConnection(connectionName));
        if (!query.exec(sql)) {
            throw FailedStatement(connectionName, query.lastError());
        }
        return query.numRowsAffected();
    }
    QSqlQuery query = PrepareSql(connectionName, sql, params);
    if (!query.exec()) {
        throw FailedStatement(connectionName, query.lastError());
    }
    return query.numRowsAffected();
}

bool NextRow(QSqlQuery& query) {
    ClearVectorState();
    return query.next();
}

}  // namespace platform

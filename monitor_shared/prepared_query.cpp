/*
 * Runs one SQL statement repeatedly on a named connection, opening the connection and preparing
 * the statement only when no prepared query is held. Run binds named values and executes, handing
 * back the query for reading rows. Finish follows once the rows have been read.
 */
#include "prepared_query.h"

#include <QSqlDatabase>
#include <QSqlError>

#include "platform/db_waits.h"
#include "platform/errors.h"

namespace monitor {

PreparedQuery::PreparedQuery(QString connectionName, QString sql)
    : connectionName_(std::move(connectionName)), sql_(std::move(sql)) {}

QSqlQuery& PreparedQuery::Run(const std::vector<std::pair<QString, QVariant>>& values) {
    if (!prepared_) {
        query_ = QSqlQuery(platform::OpenConnection(connectionName_));
        query_.setForwardOnly(true);
        if (!query_.prepare(sql_)) {
            throw platform::FailedStatement(connectionName_, query_.lastError());
        }
        prepared_ = true;
    }
    for (const auto& [name, value] : values) {
        query_.bindValue(name, value);
    }
    if (!query_.exec()) {
        const QSqlError error = query_.lastError();
        // Cleared so the next Run reopens the connection and prepares afresh rather than reusing
        // the query that just failed.
        prepared_ = false;
        throw platform::FailedStatement(connectionName_, error);
    }
    return query_;
}

void PreparedQuery::Finish() {
    // A failure while reading rows shows up as a valid lastError even though exec succeeded;
    // finish() is then not reached.
    if (query_.lastError().isValid()) {
        throw platform::FailedStatement(connectionName_, query_.lastError());
    }
    query_.finish();
}

}  // namespace monitor

/*
 * Caches prepared statements for one named connection, keyed by SQL text, and drops the whole
 * cache whenever the connection has been opened anew. Run opens or reuses the connection, finds or
 * prepares the statement, binds the values, records the statement in the process-wide log if one
 * is set, and executes it. Finish is called after the caller has read the rows.
 */
#include "prepared_query.h"

#include <QSqlDatabase>
#include <QSqlError>

#include "platform/core/db_waits.h"
#include "platform/core/errors.h"
#include "platform/core/sessions.h"

namespace monitor {

namespace {

// Shared by every PreparedQueries instance and not owned: the caller keeps the vector alive while
// it is set.
std::vector<RanStatement>* g_runLog = nullptr;

}  // namespace

void SetRunLog(std::vector<RanStatement>* log) {
    g_runLog = log;
}

PreparedQueries::PreparedQueries(QString connectionName)
    : connectionName_(std::move(connectionName)) {}

QString PreparedQueries::DriverName() const {
    return QSqlDatabase::database(connectionName_, false).driverName();
}

QSqlQuery& PreparedQueries::Run(const QString& sql, const platform::SqlParams& values) {
    const QSqlDatabase db = platform::OpenConnection(connectionName_);
    const quint64 opening = platform::ConnectionOpenings(connectionName_);
    // A changed opening count means the cached queries belong to an earlier handle, so they are
    // all discarded and prepared again on this one.
    if (opening != preparedOn_) {
        queries_.clear();
        preparedOn_ = opening;
    }
    auto found = queries_.find(sql);
    if (found == queries_.end()) {
        // A full cache is emptied all at once rather than one entry at a time. For example, the
        // 65th distinct text clears all 64 entries and starts over.
        if (queries_.size() >= kMaxPrepared) {
            queries_.clear();
        }
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.prepare(sql)) {
            throw platform::FailedStatement(connectionName_, query.lastError());
        }
        // The key is the exact text, so texts that differ only in spacing are prepared separately.
        found = queries_.emplace(sql, std::move(query)).first;
    }
    QSqlQuery& query = found->second;
    for (const auto& [name, value] : values) {
        query.bindValue(QLatin1Char(':') + name, value);
    }
    // Logged before execution, so a statement that then fails is recorded too.
    if (g_runLog != nullptr) {
        g_runLog->push_back({connectionName_, sql, values});
    }
    if (!query.exec()) {
        // The error is copied before the erase, because erasing destroys the query it came from.
        const QSqlError error = query.lastError();
        queries_.erase(found);  // prepared again at the next run
        throw platform::FailedStatement(connectionName_, error);
    }
    return query;
}

void PreparedQueries::Finish(QSqlQuery& query) {
    // A read error left on the query is raised before finish frees the result.
    if (query.lastError().isValid()) {
        throw platform::FailedStatement(connectionName_, query.lastError());
    }
    query.finish();
}

}  // namespace monitor

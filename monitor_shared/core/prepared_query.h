#pragma once

#include <QSqlQuery>
#include <QString>
#include <map>
#include <vector>

#include "platform/core/sql.h"

namespace monitor {

// A statement as PreparedQueries::Run ran it: the text and the values bound
// by name ("syb_rnk" for ":syb_rnk").
struct RanStatement {
    QString connectionName;
    QString sql;
    platform::SqlParams values;
};

// While a log is set, every PreparedQueries::Run adds to it the statement it
// is about to run, and nothing else changes: a benchmark runs the same
// statements outside the program with it. nullptr stops the log.
void SetRunLog(std::vector<RanStatement>* log);

// The metering statements of a window, prepared on their named connection
// once per text and kept while that connection stays open (a connection
// opened anew, after it was lost, prepares them again), forward only.
class PreparedQueries {
  public:
    explicit PreparedQueries(QString connectionName);

    const QString& ConnectionName() const { return connectionName_; }
    QString DriverName() const;

    // Binds the values by name ("syb_rnk" for ":syb_rnk") and runs the
    // statement; throws
    // platform::DatabaseError with the driver's text (a statement that gave
    // up waiting for a lock also closes the connection for the rest of the
    // round of work, see platform/db_waits.h).
    QSqlQuery& Run(const QString& sql, const platform::SqlParams& values);
    // After the rows have been read: throws when reading failed, then frees
    // the result.
    void Finish(QSqlQuery& query);

  private:
    // Statements of so many texts are dropped before more are prepared.
    static constexpr size_t kMaxPrepared = 64;

    QString connectionName_;
    std::map<QString, QSqlQuery> queries_;
    quint64 preparedOn_ = 0;  // the opening of the connection they belong to
};

}  // namespace monitor

#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace monitor {

// A metering statement that a refresh runs once per feeder: prepared on its
// named connection at the first run (again after a failed one), forward only.
class PreparedQuery {
  public:
    PreparedQuery(QString connectionName, QString sql);

    // Binds the values by name (":syb_rnk") and runs the statement; throws
    // platform::DatabaseError with the driver's text (a statement that gave
    // up waiting for a lock also closes the connection for the rest of the
    // round of work, see platform/db_waits.h).
    QSqlQuery& Run(const std::vector<std::pair<QString, QVariant>>& values);
    // After the rows have been read: throws when reading failed, then frees
    // the result.
    void Finish();

  private:
    QString connectionName_;
    QString sql_;
    QSqlQuery query_;
    bool prepared_ = false;
};

}  // namespace monitor

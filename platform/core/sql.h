#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace platform {

using SqlParams = std::vector<std::pair<QString, QVariant>>;

// Runs one statement with named parameters (":name" in the text); throws
// DatabaseError. Returns the number of rows affected.
int ExecSql(const QString& connectionName, const QString& sql, const SqlParams& params = {});

// A statement prepared on the named connection with the parameters that its
// text mentions bound; throws DatabaseError. Forward-only unless asked: a
// scrollable result of a driver that knows the result's size is kept whole
// by the client and its values are converted when they are read.
QSqlQuery PrepareSql(const QString& connectionName, const QString& sql, const SqlParams& params,
                     bool forwardOnly = true);

// The next row of a query that is read row by row, as QSqlQuery::next();
// each row is read with the vector registers cleared (vector_state.h), so
// that what the reader does between rows does not slow the database's
// library down.
bool NextRow(QSqlQuery& query);

}  // namespace platform

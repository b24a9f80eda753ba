#pragma once

#include <QString>

namespace schema {

// Creates a new reference database file at `path` from the schema file.
// Throws platform::DatabaseError (also when the file exists already).
void CreateReferenceFile(const QString& path);

// Creates the metering tables on an open connection: the SQLite or the
// PostgreSQL form, chosen by the connection's driver. Existing tables are
// dropped first.
void CreateMeteringTables(const QString& connectionName);

// The statements of a schema file (":/db/NAME").
QStringList Statements(const QString& resourceName);

}  // namespace schema

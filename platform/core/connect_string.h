#pragma once

#include <QString>

namespace platform {

// Where a connect string leads:
//   sqlite:PATH                        an SQLite file (the embedded demo);
//   postgresql://HOST[:PORT]/DBNAME    a PostgreSQL server (postgres:// too);
//   anything else                      an Oracle net alias (Qt's QOCI driver).
struct ConnectTarget {
    enum class Kind { Sqlite, Postgres, Oracle };
    Kind kind = Kind::Oracle;
    QString path;  // Sqlite
    QString host;  // Postgres
    int port = -1;
    QString database;  // Postgres database name, Oracle alias
};
ConnectTarget ParseConnectString(const QString& connectString);

}  // namespace platform

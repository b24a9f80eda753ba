/*
 * Sorts a trimmed connect string by its prefix, matched without regard to case, into an SQLite,
 * PostgreSQL or Oracle target. Only the fields of that kind are filled.
 */
#include "connect_string.h"

#include <QUrl>

namespace platform {

ConnectTarget ParseConnectString(const QString& connectString) {
    ConnectTarget target;
    const QString text = connectString.trimmed();
    if (text.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive)) {
        target.kind = ConnectTarget::Kind::Sqlite;
        // Drops the seven characters of the "sqlite:" prefix and keeps the rest as the path.
        target.path = text.mid(7);
        return target;
    }
    if (text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
        text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive)) {
        const QUrl url(text, QUrl::StrictMode);
        target.kind = ConnectTarget::Kind::Postgres;
        target.host = url.host();
        // The port is -1 when the URL gives none. The database is the path without its leading
        // slash: "/sales" becomes "sales".
        target.port = url.port(-1);
        target.database = url.path().mid(1);
        return target;
    }
    target.kind = ConnectTarget::Kind::Oracle;
    // Any other text is taken whole as the Oracle alias.
    target.database = text;
    return target;
}

}  // namespace platform

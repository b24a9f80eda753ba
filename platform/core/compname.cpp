/*
 * Reads the computer's name. Windows asks the system for it. Other systems take the host name and
 * reduce it with NetbiosName, for example "alpha.beta" becomes "ALPHA".
 */
#include "compname.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>

#include <climits>
#endif

namespace platform {

QString NetbiosName(const QString& hostName) {
    QString name = hostName.section(QLatin1Char('.'), 0, 0).trimmed();
    return name.left(15).toUpper();
}

QString ComputerName() {
#ifdef Q_OS_WIN
    wchar_t buffer[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(buffer, &size)) {
        return QString();
    }
    return QString::fromWCharArray(buffer, static_cast<int>(size));
#else
    char buffer[256] = {};
    // Passing one byte less than the buffer keeps its zeroed last byte as a terminator, even for a
    // truncated name.
    if (gethostname(buffer, sizeof(buffer) - 1) != 0) {
        return QString();
    }
    return NetbiosName(QString::fromLocal8Bit(buffer));
#endif
}

}  // namespace platform

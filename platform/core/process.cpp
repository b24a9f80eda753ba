/*
 * Finds the program's own folder, which SetProgramFolder can override, and starts sibling programs
 * from it detached, in the current working folder.
 */
#include "process.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace platform {

namespace {
QString& FolderOverride() {
    static QString folder;
    return folder;
}
}  // namespace

void SetProgramFolder(const QString& folder) {
    FolderOverride() = folder;
}

QString ProgramFolder() {
    // An empty override means the running executable's folder.
    QString folder = FolderOverride();
    if (folder.isEmpty()) {
        folder = QCoreApplication::applicationDirPath();
    }
    // The folder is cleaned, uses native separators and ends in exactly one separator, so callers
    // can append a file name directly.
    folder = QDir::toNativeSeparators(QDir::cleanPath(folder));
    if (!folder.endsWith(QDir::separator())) {
        folder += QDir::separator();
    }
    return folder;
}

bool StartProgramFromOwnFolder(const QString& baseName) {
#ifdef Q_OS_WIN
    const QString program = ProgramFolder() + baseName + QStringLiteral(".exe");
#else
    const QString program = ProgramFolder() + baseName;
#endif
    return QProcess::startDetached(program, QStringList(), QDir::currentPath());
}

}  // namespace platform

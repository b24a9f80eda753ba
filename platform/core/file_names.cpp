/*
 * Makes names and paths for the files written for the user, in a folder under the documents
 * location.
 */
#include "file_names.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {

bool IsForbiddenInFileName(QChar c) {
    // Characters below 0x20 and those Windows forbids in names are the ones replaced.
    return c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c);
}

}  // namespace

QString UserFilesFolder() {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) {
        documents = QDir::homePath();
    }
    return QDir(documents).filePath(QStringLiteral("Квадрол"));
}

QString FileNamePart(const QString& text, const QString& fallback) {
    QString name = text.left(120);
    for (QChar& c : name) {
        if (IsForbiddenInFileName(c)) {
            c = QLatin1Char('_');
        }
    }
    // Trimming comes after replacement, so a control character such as a tab has already become
    // "_" and is kept.
    name = name.trimmed();
    while (name.endsWith(QLatin1Char('.'))) {
        name.chop(1);
    }
    return name.isEmpty() ? fallback : name;
}

QString UniqueFilePath(const QString& folder, const QString& base, const QString& suffix) {
    const QDir dir(folder);
    QString path = dir.filePath(base + suffix);
    // Counting starts at 2: with "Report.csv" taken, the next path tried is "Report (2).csv", then
    // "Report (3).csv".
    for (int n = 2; QFileInfo::exists(path); ++n) {
        path = dir.filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
    }
    return path;
}

}  // namespace platform

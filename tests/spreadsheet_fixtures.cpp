/*
 * Builds the fixture workbooks once per test process and gives the tests paths and inspection
 * helpers for them. MakeFixtures either adopts a folder made beforehand, named by an environment
 * variable and marked finished by a .complete file, or runs the Python fixture script into a
 * private temporary folder. Either way, FixtureFolder then holds the folder that Fixture() joins
 * names onto. Scratch paths always lie under this process's own temporary folder, so saved
 * workbooks never land among the fixtures. The same script, run with --dump, gives the independent
 * reading that OtherReaderDump returns.
 */
#include "spreadsheet_fixtures.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace spreadsheet_fixtures {

namespace {

// Created on the first call and kept for the life of the process; QTemporaryDir removes the folder
// and its contents when it is destroyed at exit.
QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

// Runs the fixture script with the given arguments and returns its standard output. A run that
// crashes, exits non-zero or does not end within 300000 ms (five minutes) gives an empty string.
// In that case, when error is given, it gets the script's stderr followed by QProcess's own error
// text.
QString RunPython(const QStringList& arguments, QString* error) {
    QProcess process;
    process.start(QStringLiteral(KVADROL_FIXTURE_PYTHON),
                  QStringList{QStringLiteral(KVADROL_FIXTURE_SCRIPT)} + arguments);
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        if (error) {
            *error = QString::fromUtf8(process.readAllStandardError()) + process.errorString();
        }
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Empty until MakeFixtures sets it, so a Fixture() call made before then gives a path rooted at
// "/".
QString& FixtureFolder() {
    static QString folder;
    return folder;
}

}  // namespace

bool MakeFixtures(QString* error) {
    // Under ctest the workbooks are made once for all test processes (in the
    // folder of the test run when it has one).
    QString shared = qEnvironmentVariable("KVADROL_RUN_WORKBOOKS");
    if (shared.isEmpty()) {
        shared = qEnvironmentVariable("KVADROL_TEST_WORKBOOKS");
    }
    if (!Folder().isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    // Made on both paths, so scratch space stays private to this process even when the fixtures
    // are shared.
    QDir(Folder().path()).mkpath(QStringLiteral("scratch"));
    if (!shared.isEmpty()) {
        // Set before the marker check, so even a refused shared folder is where Fixture() points
        // afterwards.
        FixtureFolder() = shared;
        // Only a folder holding the .complete marker is accepted; an existing folder without it
        // counts as not made.
        if (!QFileInfo::exists(shared + QStringLiteral("/.complete"))) {
            *error = QStringLiteral("the workbooks of %1 were not made").arg(shared);
            return false;
        }
        return true;
    }
    QDir(Folder().path()).mkpath(QStringLiteral("fixtures"));
    FixtureFolder() = Folder().filePath(QStringLiteral("fixtures"));
    QString failure;
    // Failure is judged from the error text alone; the script's output is not used here.
    RunPython({Folder().filePath(QStringLiteral("fixtures"))}, &failure);
    if (!failure.isEmpty()) {
        *error = failure;
        return false;
    }
    return true;
}

bool EnsureFixtures(QString* error) {
    static QString failure;
    // A local static is initialized once, on the first call, so MakeFixtures runs a single time
    // per process and later calls repeat its result; failure is declared first, so it already
    // exists when MakeFixtures writes to it.
    static const bool made = MakeFixtures(&failure);
    if (!made && error != nullptr) {
        *error = failure;
    }
    return made;
}

QString Fixture(const QString& name) {
    return FixtureFolder() + QLatin1Char('/') + name;
}

QString Scratch(const QString& name) {
    return Folder().filePath(QStringLiteral("scratch/") + name);
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

QMap<QString, QByteArray> ZipEntries(const QString& path) {
    QMap<QString, QByteArray> entries;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip)) {
        return entries;
    }
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile file(&zip);
        if (file.open(QIODevice::ReadOnly)) {
            entries.insert(zip.getCurrentFileName(), file.readAll());
            file.close();
        }
    }
    return entries;
}

QStringList OtherReaderDump(const QString& path) {
    QString error;
    const QString out = RunPython({QStringLiteral("--dump"), path}, &error);
    if (!error.isEmpty()) {
        // A failed run becomes a single ERROR line, so tests that look for expected lines fail and
        // show the reason when they print the dump.
        return {QStringLiteral("ERROR: ") + error};
    }
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList FolderState(const QString& folder) {
    QStringList state;
    for (const QFileInfo& info :
         QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        // One "name size milliseconds" line per file, sorted by name; subfolders are left out, so
        // any new, resized or rewritten file changes the list.
        state.append(QStringLiteral("%1 %2 %3")
                         .arg(info.fileName())
                         .arg(info.size())
                         .arg(info.lastModified().toMSecsSinceEpoch()));
    }
    return state;
}

}  // namespace spreadsheet_fixtures

#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Fixture workbooks of the spreadsheet tests, made once per run by
// tools/make_test_workbooks.py into a temporary folder.
namespace spreadsheet_fixtures {

// Runs the fixture script; false (with the reason in `error`) when it fails.
bool MakeFixtures(QString* error);
// MakeFixtures once for the whole process; later calls give the first result.
bool EnsureFixtures(QString* error);
// Full path of a fixture file.
QString Fixture(const QString& name);
// A scratch folder of this run for saved workbooks.
QString Scratch(const QString& name);

QByteArray FileBytes(const QString& path);
// Every entry of a zip package, by name.
QMap<QString, QByteArray> ZipEntries(const QString& path);
// The cells of every sheet as openpyxl reads them ("sheet!A1<TAB>kind<TAB>value"
// lines), a reader other than ours.
QStringList OtherReaderDump(const QString& path);
// Names, sizes and change times of the fixture folder, to show nothing was
// written there.
QStringList FolderState(const QString& folder);

}  // namespace spreadsheet_fixtures

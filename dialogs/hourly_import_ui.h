#pragma once

// What the plan and temperature inputs share around the import of hourly
// values: the open-file dialog, opening the chosen workbook, telling the user
// of an import that stopped, and the coordinate fields of their settings page.

#include <QString>

#include "common/hourly_import.h"

class QFileDialog;
class QLineEdit;
class QWidget;

// The open-file dialog `OD` of an input dialog: existing workbooks, .xlsx and
// .xls.
QFileDialog* NewWorkbookFileDialog(QWidget* parent);

// Runs `od` in `folder` (the settings page's folder as it stands) and opens
// the chosen file for an import. False when the user cancelled (no instance
// is started) or ExcelAvailable failed. Throws platform::SpreadsheetError
// when the file is no workbook that can be read.
bool ChooseImportWorkbook(QFileDialog* od, const QString& folder, TExcelApplication& app, int lcid);

// Imports one block and tells the user, in a message box, where and why it
// stopped when it did not complete. `what` as for ImportStoppedMessage.
void ImportBlock(const QString& what, const HourlyImportSteps& steps, int column, int row);

// A coordinate field's change: a text that is no coordinate (CoordinateValue)
// is replaced by the last accepted value, any other becomes it.
void CoordinateFieldChange(QLineEdit* field, int& workingCopy);

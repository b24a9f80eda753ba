#pragma once

// What the plan and temperature inputs share around the import of hourly
// values: the open-file dialog, opening the chosen workbook, telling the user
// of an import that stopped, and the coordinate fields of their settings page.

#include <QString>
#include <QStringList>

#include "common/core/hourly_import.h"

class QFileDialog;
class QLabel;
class QLineEdit;
class QWidget;

namespace platform {
class DataSet;
}

namespace dialogs {

class TzvkColumn;
class TzvkDBGrid;

// The open-file dialog `OD` of an input dialog: existing workbooks, .xlsx and
// .xls.
QFileDialog* NewWorkbookFileDialog(QWidget* parent);

// Runs `od` in `folder` (the settings page's folder as it stands) and opens
// the chosen file for an import. False when the user cancelled (no instance
// is started) or ExcelAvailable failed. Throws platform::SpreadsheetError
// when the file is no workbook that can be read.
bool ChooseImportWorkbook(QFileDialog* od, const QString& folder, common::TExcelApplication& app,
                          int lcid);

// Imports one block and gives what the user is to be told of it
// (ImportMessage; empty when nothing). `what` as for ImportStoppedMessage.
QString ImportBlock(const QString& what, const common::HourlyImportSteps& steps, int column,
                    int row);
// Tells the user, in one message box, what the blocks of one import gave
// (ImportBlock's texts, the empty ones left out); no box when all are empty.
void ShowImportMessages(const QStringList& texts);

// A coordinate field's change: a text that is no coordinate (CoordinateValue)
// is replaced by the last accepted value, any other becomes it.
void CoordinateFieldChange(QLineEdit* field, int& workingCopy);

// A label in the regular (not bold) font of the dialogs.
QLabel* InputLabel(const QString& text, QWidget* parent);

// A coordinate field of the settings page: narrow, with the text "1".
QLineEdit* NewCoordinateField(QWidget* parent, const QString& name);

// The grid's column "Интервал": read-only, centred, the label of each row's
// hour key ("00:00-01:00" ... "23:00-00:00").
TzvkColumn HourIntervalColumn();

// The grid of a day: rows as high as their text needs; it asks for room for
// the 24 hours of the day whole, and is never narrower than its columns.
void FitDayGrid(TzvkDBGrid* grid);

// Enter in the grid of a day's rows `q`: the next row becomes current, which
// posts the row just typed; the 24th row stays where it is.
void EnterMovesDown(TzvkDBGrid* grid, platform::DataSet& q, int key);

// Quits the instance of an import when it goes out of scope, however the
// import ends (an error of the quit itself is shown).
class ImportWorkbookQuit {
  public:
    ImportWorkbookQuit(common::TExcelApplication& app, int lcid) : app_(app), lcid_(lcid) {}
    ~ImportWorkbookQuit();
    ImportWorkbookQuit(const ImportWorkbookQuit&) = delete;
    ImportWorkbookQuit& operator=(const ImportWorkbookQuit&) = delete;

  private:
    common::TExcelApplication& app_;
    int lcid_;
};

}  // namespace dialogs

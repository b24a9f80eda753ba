#pragma once

// The import of a day's 24 hourly values from a workbook, shared by the plan
// and the temperature inputs: 24 cells down one column of the first worksheet
// of a file the user picks, from a configured first cell, each written into
// one hour of the day. Also the rules of the dialogs' small fields (fill value,
// import coordinates). No widgets: the dialogs bring the file dialog and the
// message box.

#include <QList>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

#include "u_excel.h"

namespace common {

// A fill-value field's text as a number in the locale's form (its decimal
// separator, no grouping); nothing for a text that is no number the programs
// compute with (no number, not finite, or beyond platform::kLargestNumber).
std::optional<double> FillValue(const QString& text, const QLocale& locale = QLocale());
// The value of a fill-value field; a text that is no such number is refused
// with the message the grids give for a typed one (platform::Error), so that
// a typo never wipes the day's values.
double RequireFillValue(const QString& text, const QLocale& locale = QLocale());

// A coordinate field's text as a coordinate: any integer but -100 (0 and
// negative numbers included). Nothing for an empty text, a text that is no
// integer and the number -100: the field then gets its last accepted value
// back.
std::optional<int> CoordinateValue(const QString& text);

// The value an imported cell gives its hour, from the cell's text form: Null
// for an empty cell, for a text form that is no number in the locale's form
// (text, a date, a truth value, an error code) and for the number -100;
// otherwise the number.
QVariant ImportCellValue(const QVariant& cell, const QLocale& locale = QLocale());

// Opens the chosen file for an import: alerts off, a new instance, a new
// workbook made from the file into ExcelBook and its first worksheet into
// ExcelSheet, hidden. False when ExcelAvailable failed (it has reported).
// Throws platform::SpreadsheetError, with a text for the user, when the file
// is no workbook that can be read (damaged, protected, too large ...).
bool OpenImportWorkbook(TExcelApplication& app, const QString& file, int lcid = kExcelLcid);
// Alerts off, then Quit: ends the instance of an import without asking.
void CloseImportWorkbook(TExcelApplication& app, int lcid = kExcelLcid);

// How the values of one block reach the day's rows.
struct HourlyImportSteps {
    // Every hour of the day to 0, rows made where they are missing; the hours
    // in `kept` (1..24) keep their values, and a missing row of one of them
    // is made empty (Null).
    std::function<void(const QList<int>& kept)> fillZero;
    // Hour `hour` (1..24) to `value` (a number or Null).
    std::function<void(int hour, const QVariant& value)> writeHour;
    // After each hour: the grid re-read, so that it shows each hour arriving.
    std::function<void()> reread;
};

struct HourlyImportResult {
    bool complete = false;
    // The first hour (1..24) that did not get its value from the file: 0
    // when the fill failed, 25 when every hour was written.
    int firstMissingHour = 0;
    QString reason;  // the error's own text
    // The block's cells: its first cell, the name of the sheet and how many
    // cells were read from the first one down (24, unless a cell could not
    // be read).
    int column = 0;
    int row = 0;
    QString sheet;
    int cellsRead = 0;
    // No cell read held a number: nothing was written, the day's values are
    // as they were.
    bool nothingWritten = false;
    // Hours whose cell holds a formula without a stored result: they keep
    // their values.
    QList<int> uncalculatedHours;
};

// The block with first cell (column, row) of ExcelSheet. All its cells are
// read first, each by ImportCellValue; a cell that cannot be read ends the
// reading there. When no cell read holds a number, nothing is written.
// Otherwise the fill, then for each hour read its update and the re-read; an
// hour whose cell holds a formula without a stored result keeps its value.
// Any error ends the block; the result says where and why, and the hours
// from there on keep the 0 of the fill.
HourlyImportResult ImportHourlyBlock(const HourlyImportSteps& steps, int column, int row,
                                     const QLocale& locale = QLocale());

// What the user is told of a block that stopped after it wrote; empty for a
// complete one and for one that wrote nothing.
// `what` names the values after "Загрузка ": "ППП", "РД", "температуры".
QString ImportStoppedMessage(const QString& what, const HourlyImportResult& result);

// Everything the user is told of a block: where and why it stopped, that it
// wrote nothing since its cells hold no number (naming the cells), and which
// hours hold formulas without a stored result (with the advice to save the
// file in a spreadsheet application first). Empty when there is nothing to
// tell.
QString ImportMessage(const QString& what, const HourlyImportResult& result);

}  // namespace common

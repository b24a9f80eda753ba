#pragma once

// The import of a day's 24 hourly values from a workbook, shared by the plan
// and the temperature inputs: 24 cells down one column of the first worksheet
// of a file the user picks, from a configured first cell, each written into
// one hour of the day. Also the rules of the dialogs' small fields (fill value,
// import coordinates). No widgets: the dialogs bring the file dialog and the
// message box.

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
    // Every hour of the day to 0, rows made where they are missing.
    std::function<void()> fillZero;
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
};

// The block with first cell (column, row) of ExcelSheet: the fill, then for
// each hour its cell by ImportCellValue, its update and the re-read. Any error
// ends the block; the result says where and why, and the hours from there on
// keep the 0 of the fill.
HourlyImportResult ImportHourlyBlock(const HourlyImportSteps& steps, int column, int row,
                                     const QLocale& locale = QLocale());

// What the user is told of a block that stopped; empty for a complete one.
// `what` names the values after "Загрузка ": "ППП", "РД", "температуры".
QString ImportStoppedMessage(const QString& what, const HourlyImportResult& result);

}  // namespace common

#pragma once

// The monitors' routines for workbooks: an import reads 24 cells of a
// workbook's first worksheet, the report of the day fills a template and
// saves it as a new workbook. They work on the workbook layer of
// platform/spreadsheet/spreadsheet.h; no spreadsheet application is started.

#include <QString>
#include <QVariant>
#include <functional>

#include "platform/spreadsheet/spreadsheet.h"

namespace common {

// Locale identifier of the user's default locale, which the callers pass to
// every call that takes one. The workbook layer needs no locale identifier;
// it is kept so that the calls read as they always did.
inline constexpr int kExcelLcid = 1024;

// The spreadsheet server object a form holds: each connect stands for a new
// instance of the application, whose state (alerts, visibility) starts anew.
// Every call connects a disconnected object first. Workbooks are opened from
// a file as templates and are never written back to that file.
class TExcelApplication {
  public:
    virtual ~TExcelApplication() = default;

    // Starts a new instance, dropping the state of an earlier one. Throws
    // platform::Error when the workbook layer cannot be used.
    virtual void Connect();
    virtual void Disconnect();
    bool Connected() const { return instance_ != 0; }
    // Number of the instance the object holds (0 when disconnected); each
    // connect of any object gives a new number.
    int Instance() const { return instance_; }

    // State only: there are no alert boxes and no window to show.
    void SetDisplayAlerts(bool on, int lcid = kExcelLcid);
    bool DisplayAlerts();
    void SetVisible(bool on, int lcid = kExcelLcid);
    bool Visible();

    // Workbooks.Add: a new workbook made from `templatePath` (any .xlsx or
    // .xls file). Throws platform::SpreadsheetError.
    platform::Workbook WorkbooksAdd(const QString& templatePath, int lcid = kExcelLcid);
    // Ends the instance's work; nothing is saved. The object stays connected
    // to the ended instance until it connects anew.
    void Quit();

  private:
    void EnsureConnected();

    int instance_ = 0;
    bool displayAlerts_ = true;
    bool visible_ = false;
};

// The workbook and worksheet the cell routines work on, set by the callers
// (the workbook from WorkbooksAdd and its first worksheet); they keep the
// last ones until a caller replaces them.
extern platform::Workbook ExcelBook;
extern platform::Worksheet ExcelSheet;

// Where ExcelAvailable reports to the user. The programs route it to their
// message box at start-up; tests catch it. Without a sink the text goes to
// the warning log.
using ExcelMessageSink = std::function<void(const QString& text)>;
void SetExcelMessageSink(ExcelMessageSink sink);

// The message of a failed ExcelAvailable.
extern const QString kExcelNotAvailableMessage;

// Disconnects `app` and connects it again (a new instance); true on success.
// On any error reports "Excel не доступен" and gives false.
bool ExcelAvailable(TExcelApplication& app);

// Letters of a column number 1 ... 234 ("A" ... "Z", "AA" ... "HZ"). Other
// numbers give a text that is no column name, so that an address made of it
// is refused by the cell routines.
QString ColumnLetters(int column);
// ColumnLetters of the column followed by the row number: "AB3" for 28, 3.
QString CellAddress(int column, int row);

// Value of the cell CellAddress(column, row) of ExcelSheet: an invalid
// QVariant for an empty cell (and for a formula without a stored result), double, QString (also an
// error value's code, e.g. "#N/A"), QDateTime (wall clock) for a date, bool. Throws platform::Error
// (no worksheet, bad address).
QVariant ReadCell(int column, int row);
// The same cell as the workbook holds it, a formula without a stored result
// (CellValue::Kind::Uncalculated) told apart from an empty cell. Throws as
// ReadCell does.
platform::CellValue ReadCellValue(int column, int row);
// Sets that cell's value (an invalid or null QVariant clears it). Throws
// platform::Error.
void WriteCell(int column, int row, const QVariant& value);
// First column and row of the range the name stands for on ExcelSheet;
// false, with both set to -1, on any error (also a missing name).
bool FindNamedCell(int& column, int& row, const QString& name);
// Pastes a block of tab- and line-separated text into `sheet` from the cell
// at `address` on, as a spreadsheet's paste of plain text does. Throws
// platform::Error.
void PasteText(platform::Worksheet sheet, const QString& address, const QString& text);

// Text form of a value ReadCell gave (numbers with the locale's decimal
// separator, dates as dd.MM.yyyy).
QString ExcelValueText(const QVariant& value);

}  // namespace common

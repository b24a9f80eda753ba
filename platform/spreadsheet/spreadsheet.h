#pragma once

// Workbooks without a spreadsheet application: an .xlsx file is read and can
// be saved under a new name, a legacy .xls file is read only. A workbook is
// opened as a template: the whole file is taken into memory and the file
// itself is never written. Needs Qt Core only (no widgets, no GUI).

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "platform/core/errors.h"

namespace platform {

// Any failure of a workbook: missing or unreadable file, not a workbook,
// damaged or protected file, a file beyond the limits, a missing sheet or
// name, a bad cell address, a failed save. The text is for the user.
class SpreadsheetError : public Error {
  public:
    using Error::Error;
};

// The value of one cell as the spreadsheet holds it. A formula cell gives
// the value it was last calculated to; Uncalculated when the file holds no
// such value (programs and libraries that write formulas without calculating
// them leave it out: a spreadsheet application calculates the formula when it
// opens the file, and saving it there stores the result).
struct CellValue {
    enum class Kind { Empty, Number, Text, Date, Boolean, Error, Uncalculated };

    Kind kind = Kind::Empty;
    double number = 0;   // Number
    QString text;        // Text; Error: the error's code, e.g. "#DIV/0!"
    QDateTime dateTime;  // Date: a wall clock (Qt::UTC used as a naive clock)
    bool boolean = false;

    static CellValue Empty() { return {}; }
    static CellValue Number(double value);
    static CellValue Text(const QString& value);
    // Any QDateTime is taken by its own date and clock time.
    static CellValue Date(const QDateTime& value);
    static CellValue Date(const QDate& value);
    static CellValue Boolean(bool value);
    static CellValue ErrorCode(const QString& code);
    static CellValue Uncalculated();

    // Invalid QVariant -> Empty; bool -> Boolean; any number -> Number;
    // QDate/QDateTime -> Date; text -> Text. Throws SpreadsheetError for
    // any other kind of value.
    static CellValue FromVariant(const QVariant& value);

    // Empty and Uncalculated -> invalid QVariant, Number -> double, Text and
    // Error -> QString, Date -> QDateTime (wall clock), Boolean -> bool.
    QVariant ToVariant() const;

    // Plain text form: "" for an empty or uncalculated cell; a number in general form with
    // up to 15 significant digits, the locale's decimal separator and no
    // grouping; a date as dd.MM.yyyy, followed by " HH:mm:ss" when it has a
    // time of day; text as it is; TRUE/FALSE; an error by its code.
    QString ToText(const QLocale& locale = QLocale()) const;

    bool operator==(const CellValue& other) const;
};

// Position of a cell, counted from 1 (column 1 is "A").
struct CellPosition {
    int column = 0;
    int row = 0;
    bool operator==(const CellPosition&) const = default;
};

// Column name of a column number 1 ... 16384 ("A", "Z", "AA", "XFD"); an
// empty text outside that range.
QString ColumnName(int column);

// Reads an address such as "B7", "b7" or "$B$7". Throws SpreadsheetError
// ("Неверный адрес ячейки ...") for anything else, also for a column beyond
// XFD or a row beyond 1048576.
CellPosition ParseCellAddress(const QString& address);

// Bounds that keep a hostile or broken file from exhausting memory. The
// defaults suit any workbook this system meets.
struct SpreadsheetLimits {
    qint64 maxFileBytes = 64LL * 1024 * 1024;       // the file on disk
    qint64 maxPartBytes = 128LL * 1024 * 1024;      // one unpacked part of an .xlsx
    qint64 maxUnpackedBytes = 256LL * 1024 * 1024;  // all unpacked parts together
    int maxParts = 10000;                           // entries of an .xlsx package
    qint64 maxCells = 2000000;                      // cells of all sheets together
    qint64 maxLegacyGridCells = 8LL * 1024 * 1024;  // rows x columns of an .xls sheet
};

class Workbook;

// A worksheet of an open workbook. A light handle: copies refer to the same
// sheet, which lives as long as any handle of its workbook.
class Worksheet {
  public:
    Worksheet() = default;
    bool IsNull() const { return !book_; }

    QString Name() const;
    // The workbook the sheet belongs to.
    Workbook Book() const;

    CellValue Cell(int column, int row) const;
    CellValue Cell(const QString& address) const;

    // Sets a cell's value and keeps its formatting; a date gets a date
    // format when the cell has none. An Empty value clears the cell; an
    // Uncalculated one is refused (SpreadsheetError).
    void SetCell(int column, int row, const CellValue& value) const;
    void SetCell(const QString& address, const CellValue& value) const;

    // Fills cells from `first` on with a block of text: lines (separated by
    // "\n" or "\r\n") go down the rows, tab-separated fields across the
    // columns. A field that reads as a number in `locale` or in C form
    // becomes a number, an empty field clears its cell, any other field is
    // text. One line feed at the very end adds no row.
    void PasteText(const QString& first, const QString& text,
                   const QLocale& locale = QLocale()) const;
    void PasteText(int column, int row, const QString& text,
                   const QLocale& locale = QLocale()) const;

    // First cell of the range of a defined name (names are case-insensitive;
    // a name of this sheet goes before a name of the workbook). Throws
    // SpreadsheetError when the name is missing, refers to another sheet or
    // is no cell reference.
    CellPosition NamedCell(const QString& name) const;

  private:
    friend class Workbook;
    struct BookData;
    Worksheet(std::shared_ptr<BookData> book, int index) : book_(std::move(book)), index_(index) {}
    // The workbook behind a handle; a null handle throws SpreadsheetError.
    static BookData& Data(const std::shared_ptr<BookData>& book);
    std::shared_ptr<BookData> book_;
    int index_ = 0;
};

// A workbook opened from a file. A light handle: copies refer to the same
// workbook.
class Workbook {
  public:
    Workbook() = default;
    bool IsNull() const { return !book_; }

    // Takes the file into memory as a template for a new workbook. The kind
    // is told by the content, not by the name: a zip package (.xlsx, .xlsm,
    // .xltx) or a legacy binary workbook (.xls). Throws SpreadsheetError,
    // also when the first worksheet cannot be read.
    static Workbook Open(const QString& path, const SpreadsheetLimits& limits = {});

    QString SourcePath() const;
    // False for a legacy .xls workbook, which is read only.
    bool CanSave() const;

    // Worksheets in workbook order (chart sheets are not worksheets);
    // `index` counts from 1 as the worksheets of a spreadsheet application
    // do. Throws SpreadsheetError when there is no such worksheet, or when
    // it cannot be read: Open reads the first worksheet of an .xlsx package,
    // Sheet the others when they are first asked for, so that a damaged
    // sheet that is never used does not keep the others from being read.
    int WorksheetCount() const;
    Worksheet Sheet(int index) const;
    QStringList WorksheetNames() const;

    // Writes the workbook with every change to a new .xlsx file. Parts that
    // were not changed are kept byte for byte. Never writes over the file
    // the workbook was opened from; a failed save leaves any existing file
    // at `path` as it was. Throws SpreadsheetError.
    void SaveAs(const QString& path) const;

  private:
    friend class Worksheet;
    explicit Workbook(std::shared_ptr<Worksheet::BookData> book) : book_(std::move(book)) {}
    std::shared_ptr<Worksheet::BookData> book_;
};

}  // namespace platform

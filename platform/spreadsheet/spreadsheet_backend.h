#pragma once

// Inside of the workbook layer: what each file kind provides, and the
// helpers the kinds share. Not for use outside platform/spreadsheet/.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "spreadsheet.h"

namespace platform::spreadsheet {

// Largest cell of each file kind.
inline constexpr CellPosition kPackageMaxCell{16384, 1048576};
inline constexpr CellPosition kLegacyMaxCell{256, 65536};

class Backend {
  public:
    virtual ~Backend() = default;
    // Names of the worksheets in workbook order; sheet numbers below count
    // from 0 in this list.
    virtual QStringList WorksheetNames() const = 0;
    virtual CellPosition MaxCell() const = 0;
    // Makes the sheet ready for the calls below, which take only sheets made
    // ready; throws SpreadsheetError when its part cannot be read.
    virtual void UseSheet(int sheet) = 0;
    virtual CellValue Cell(int sheet, CellPosition cell) const = 0;
    virtual void SetCell(int sheet, CellPosition cell, const CellValue& value) = 0;
    virtual CellPosition NamedCell(int sheet, const QString& name) const = 0;
    virtual bool CanSave() const = 0;
    // The complete new file.
    virtual QByteArray SavedBytes() const = 0;
};

// An .xlsx package already read into memory.
std::unique_ptr<Backend> OpenPackage(const QByteArray& data, const QString& path,
                                     const SpreadsheetLimits& limits);
// A legacy .xls workbook (an OLE compound file holding a "Workbook" stream).
std::unique_ptr<Backend> OpenLegacy(const QByteArray& data, const QString& path,
                                    const SpreadsheetLimits& limits);

// The path as the messages show it.
QString ShownPath(const QString& path);

// Why a file could not be opened, raised inside the readers; the message
// for the user is made from it once the path is known.
struct OpenFault {
    enum class Kind { NotWorkbook, Damaged, Protected, TooLarge };
    Kind kind;
    QString detail;  // Damaged: what is wrong
};
SpreadsheetError OpenFaultError(const OpenFault& fault, const QString& path);

QString NotWorkbookMessage(const QString& path);
QString TooLargeMessage(const QString& path);
QString NoNamesInLegacyMessage(const QString& name);

// Whether a number format shows a date or a time: the built-in formats 14-22
// and 45-47, and any format code with d, m, y, h or s outside quoted text,
// brackets and escaped characters.
bool IsDateFormat(int numFmtId, const QString& formatCode);

// Serial day numbers of a workbook's date system (1900, or 1904 when
// `date1904`), fractions being the time of day. Serials before the system's
// day 0 and beyond 31.12.9999 are no dates.
std::optional<QDateTime> SerialToDateTime(double serial, bool date1904);
double DateTimeToSerial(const QDateTime& wallClock, bool date1904);

// A serial as the built-in formats show it: 14 for a date alone, 22 with a
// time of day.
int BuiltInDateFormatFor(const QDateTime& wallClock);

}  // namespace platform::spreadsheet

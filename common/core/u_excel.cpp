/*
 * Models a spreadsheet application as an instance number and two state flags per object, and reads
 * and writes cells of the global ExcelSheet through address text such as "AB3", built from column
 * and row numbers. Every accessor of TExcelApplication connects a disconnected object first, and
 * each connect takes a new number from one counter shared by all objects and resets the flags. The
 * cell routines throw when no worksheet is set, while ExcelAvailable and FindNamedCell turn
 * exceptions into false.
 */
#include "u_excel.h"

#include <QtGlobal>
#include <exception>

namespace common {

platform::Workbook ExcelBook;
platform::Worksheet ExcelSheet;

const QString kExcelNotAvailableMessage = QStringLiteral("Excel не доступен");

namespace {

ExcelMessageSink& MessageSink() {
    static ExcelMessageSink sink;
    return sink;
}

void Report(const QString& text) {
    if (MessageSink()) {
        MessageSink()(text);
    } else {
        qWarning("%s", qUtf8Printable(text));
    }
}

int NextInstance() {
    // Starts at 0 and is incremented before use, so the first number given is 1 and a connected
    // object never holds 0.
    static int last = 0;
    return ++last;
}

platform::Worksheet CurrentSheet() {
    if (ExcelSheet.IsNull()) {
        throw platform::SpreadsheetError(QStringLiteral("Рабочий лист книги Excel не выбран."));
    }
    return ExcelSheet;
}

}  // namespace

// ---- the server object ----------------------------------------------------------

void TExcelApplication::Connect() {
    instance_ = NextInstance();
    // The flags start over with each instance, whatever the object held before.
    displayAlerts_ = true;
    visible_ = false;
}

void TExcelApplication::Disconnect() {
    instance_ = 0;
}

void TExcelApplication::EnsureConnected() {
    if (!Connected()) {
        Connect();
    }
}

void TExcelApplication::SetDisplayAlerts(bool on, int) {
    EnsureConnected();
    displayAlerts_ = on;
}

bool TExcelApplication::DisplayAlerts() {
    EnsureConnected();
    return displayAlerts_;
}

void TExcelApplication::SetVisible(bool on, int) {
    EnsureConnected();
    visible_ = on;
}

bool TExcelApplication::Visible() {
    EnsureConnected();
    return visible_;
}

platform::Workbook TExcelApplication::WorkbooksAdd(const QString& templatePath, int) {
    EnsureConnected();
    return platform::Workbook::Open(templatePath);
}

void TExcelApplication::Quit() {
    // Only hides the instance; instance_ stays set, so Connected still holds.
    EnsureConnected();
    visible_ = false;
}

// ---- routines -----------------------------------------------------------------------

void SetExcelMessageSink(ExcelMessageSink sink) {
    MessageSink() = std::move(sink);
}

bool ExcelAvailable(TExcelApplication& app) {
    // Connect throws nothing here, but an override may; any std::exception it throws is reported
    // and gives false.
    try {
        app.Disconnect();
        app.Connect();
        return true;
    } catch (const std::exception&) {
        Report(kExcelNotAvailableMessage);
        return false;
    }
}

QString ColumnLetters(int column) {
    // Codes outside the letters are kept printable; any of them makes the
    // text no column name.
    const auto letter = [](int code) {
        return QChar(char16_t(code >= 0x21 && code <= 0x7E ? code : u'?'));
    };
    // Column 1 gives code 65, "A", and 26 gives "Z". Column 0 gives "@", and negative numbers give
    // other signs below "A", never a letter; the std::max keeps the code at 0 or above.
    if (column <= 26) {
        return QString(letter(64 + std::max(column, -64)));
    }
    // first is the smallest k with column <= 26 + 26k: for 28, k = 1 gives "A"; for 53, k = 2
    // gives "B".
    int first = 8;  // 209 and beyond
    for (int k = 1; k < 8; ++k) {
        if (column <= 26 + 26 * k) {
            first = k;
            break;
        }
    }
    // For 28 this is 64 + 28 - 26 = 66, "B", so the result is "AB". For 234, first is 8, "H", and
    // 64 + 234 - 208 = 90, "Z", so the result is "HZ". For 235 it is 91, "[", which is no column
    // name. The qint64 and the cap at 0x7F keep huge numbers from overflowing and turn them into
    // "?".
    const qint64 second = 64 + qint64(column) - 26 * first;
    return QString(letter(64 + first)) + letter(int(std::min<qint64>(second, 0x7F)));
}

QString CellAddress(int column, int row) {
    return ColumnLetters(column) + QString::number(row);
}

QVariant ReadCell(int column, int row) {
    return ReadCellValue(column, row).ToVariant();
}

platform::CellValue ReadCellValue(int column, int row) {
    return CurrentSheet().Cell(CellAddress(column, row));
}

void WriteCell(int column, int row, const QVariant& value) {
    CurrentSheet().SetCell(CellAddress(column, row), platform::CellValue::FromVariant(value));
}

bool FindNamedCell(int& column, int& row, const QString& name) {
    try {
        const platform::CellPosition cell = CurrentSheet().NamedCell(name);
        column = cell.column;
        row = cell.row;
        return true;
    } catch (const std::exception&) {
        // The result is also -1 when no worksheet is set, since CurrentSheet throws inside the
        // try.
        column = -1;
        row = -1;
        return false;
    }
}

void PasteText(platform::Worksheet sheet, const QString& address, const QString& text) {
    // The same check as CurrentSheet, made on the given sheet instead of ExcelSheet.
    if (sheet.IsNull()) {
        throw platform::SpreadsheetError(QStringLiteral("Рабочий лист книги Excel не выбран."));
    }
    sheet.PasteText(address, text);
}

QString ExcelValueText(const QVariant& value) {
    return platform::CellValue::FromVariant(value).ToText();
}

}  // namespace common

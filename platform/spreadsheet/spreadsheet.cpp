/*
 * Implements the workbook layer on top of a per-format backend. Workbook::Open reads the whole
 * file into memory, picks the package reader or the legacy reader by the file's first bytes, and
 * keeps the result in a shared BookData that every Workbook and Worksheet handle points at.
 * Worksheet calls check the cell against the backend's largest cell and pass the sheet index on to
 * the backend. Workbook::Sheet runs UseSheet before it hands out a sheet handle. The file also
 * holds the CellValue conversions, A1 address parsing, the user messages the readers share, and
 * the conversion between serial day numbers and wall-clock dates.
 */
#include "spreadsheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <cmath>

#include "spreadsheet_backend.h"

namespace platform {

using spreadsheet::Backend;

// State shared by all handles of one workbook: the absolute path it was opened from and the reader
// that holds its cells. It lives until the last handle is gone.
struct Worksheet::BookData {
    QString path;
    std::unique_ptr<Backend> backend;
};

// Every Workbook and Worksheet method reaches the workbook through here, so a default-constructed
// handle throws SpreadsheetError instead of dereferencing null.
Worksheet::BookData& Worksheet::Data(const std::shared_ptr<BookData>& book) {
    if (!book) {
        throw SpreadsheetError(QStringLiteral("Книга Excel не открыта."));
    }
    return *book;
}

namespace {

// The first bytes that pick the reader in Workbook::Open: either of the first two sends the file
// to the package reader, the third to the legacy reader.
const QByteArray kZipSignature("PK\x03\x04", 4);
const QByteArray kEmptyZipSignature("PK\x05\x06", 4);
const QByteArray kCompoundSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// The longest column part ParseCellAddress accepts. Its numeric range check still refuses
// three-letter columns beyond the package's last column.
constexpr int kMaxColumnLetters = 3;

bool IsFinite(double value) {
    return std::isfinite(value);
}

// A pasted field as a number: the current locale first (its grouping
// allowed, as typing it would be), then C form. Infinities and NaN are text.
std::optional<double> FieldNumber(const QString& field, const QLocale& locale) {
    // Surrounding whitespace is ignored, so " 12 " is a number. A field of spaces only gives no
    // number, and PasteText keeps it as text.
    const QString trimmed = field.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    double value = locale.toDouble(trimmed, &ok);
    // The C form is tried second, so "1.5" can still become a number under a locale that does not
    // read it.
    if (!ok) {
        value = QLocale::c().toDouble(trimmed, &ok);
    }
    // An infinite or NaN result is refused here, so such a field stays text and never reaches a
    // cell as a non-finite number.
    if (!ok || !IsFinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Throws unless 1 <= column <= MaxCell().column and 1 <= row <= MaxCell().row. It returns the cell
// unchanged so the check can sit inline in a backend call. For a legacy book, column 257 is
// refused here even though ParseCellAddress accepts it.
CellPosition CheckedPosition(const Backend& backend, CellPosition cell) {
    const CellPosition max = backend.MaxCell();
    if (cell.column < 1 || cell.row < 1 || cell.column > max.column || cell.row > max.row) {
        throw SpreadsheetError(QStringLiteral("Ячейка вне листа: столбец %1, строка %2.")
                                   .arg(cell.column)
                                   .arg(cell.row));
    }
    return cell;
}

}  // namespace

// ---- values -----------------------------------------------------------------

CellValue CellValue::Number(double value) {
    CellValue v;
    v.kind = Kind::Number;
    v.number = value;
    return v;
}

CellValue CellValue::Text(const QString& value) {
    CellValue v;
    v.kind = Kind::Text;
    v.text = value;
    return v;
}

CellValue CellValue::Date(const QDateTime& value) {
    CellValue v;
    v.kind = Kind::Date;
    // Rebuilt from the date and the clock time with Qt::UTC, so 10:00 local time stays 10:00 with
    // no zone conversion. Two Dates therefore compare equal exactly when their wall clocks agree.
    v.dateTime = QDateTime(value.date(), value.time(), Qt::UTC);
    return v;
}

CellValue CellValue::Date(const QDate& value) {
    // A date alone becomes midnight, which ToText and BuiltInDateFormatFor treat as having no time
    // of day.
    return Date(QDateTime(value, QTime(0, 0), Qt::UTC));
}

CellValue CellValue::Boolean(bool value) {
    CellValue v;
    v.kind = Kind::Boolean;
    v.boolean = value;
    return v;
}

CellValue CellValue::ErrorCode(const QString& code) {
    CellValue v;
    v.kind = Kind::Error;
    v.text = code;
    return v;
}

CellValue CellValue::Uncalculated() {
    CellValue v;
    v.kind = Kind::Uncalculated;
    return v;
}

CellValue CellValue::FromVariant(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return Empty();
    }
    // Every integer and floating type listed is held as a double Number.
    switch (value.typeId()) {
        case QMetaType::Bool:
            return Boolean(value.toBool());
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Float:
        case QMetaType::Double:
            return Number(value.toDouble());
        case QMetaType::QDate:
            return Date(value.toDate());
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            // An invalid QDateTime gives an empty cell rather than a Date that SetCell would
            // refuse.
            if (!dt.isValid()) {
                return Empty();
            }
            return Date(dt);
        }
        case QMetaType::QString:
            return Text(value.toString());
        default:
            // Any other type, such as QByteArray or a list, is refused, and the message names the
            // type.
            throw SpreadsheetError(QStringLiteral("Значение вида %1 нельзя записать в ячейку.")
                                       .arg(QString::fromLatin1(value.metaType().name())));
    }
}

QVariant CellValue::ToVariant() const {
    switch (kind) {
        case Kind::Empty:
        case Kind::Uncalculated:
            // Uncalculated also maps to an invalid QVariant, so ToVariant alone cannot tell it
            // from Empty; check kind for that.
            return {};
        case Kind::Number:
            return number;
        case Kind::Text:
        case Kind::Error:
            return text;
        case Kind::Date:
            return dateTime;
        case Kind::Boolean:
            return boolean;
    }
    return {};
}

QString CellValue::ToText(const QLocale& locale) const {
    switch (kind) {
        case Kind::Empty:
        case Kind::Uncalculated:
            return {};
        case Kind::Number: {
            QLocale plain = locale;
            // Grouping is turned off and 15 significant digits are used. So 1234567.5 becomes
            // "1234567,5" under a comma-decimal locale, and 0.1 + 0.2 prints as 0.3.
            plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
            return plain.toString(number, 'g', 15);
        }
        case Kind::Text:
        case Kind::Error:
            return text;
        case Kind::Date: {
            const QTime time = dateTime.time();
            // Only exact midnight counts as no time of day. Milliseconds are not looked at, so
            // 00:00:00.500 also prints as a date alone.
            if (time.hour() == 0 && time.minute() == 0 && time.second() == 0) {
                return dateTime.toString(QStringLiteral("dd.MM.yyyy"));
            }
            return dateTime.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        }
        case Kind::Boolean:
            // Fixed English words, whatever locale is passed.
            return boolean ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    }
    return {};
}

bool CellValue::operator==(const CellValue& other) const {
    // Values of different kinds never compare equal, so Number 0 differs from both Empty and
    // Boolean false.
    if (kind != other.kind) {
        return false;
    }
    switch (kind) {
        case Kind::Empty:
        case Kind::Uncalculated:
            return true;
        case Kind::Number:
            return number == other.number;
        case Kind::Text:
        case Kind::Error:
            return text == other.text;
        case Kind::Date:
            return dateTime == other.dateTime;
        case Kind::Boolean:
            return boolean == other.boolean;
    }
    return false;
}

// ---- addresses --------------------------------------------------------------

QString ColumnName(int column) {
    // Bijective base 26: each step takes (n - 1) % 26 as the next letter from the right. For 28,
    // digit 1 gives B and n becomes 1, then digit 0 gives A, so the result is "AB".
    if (column < 1 || column > spreadsheet::kPackageMaxCell.column) {
        return {};
    }
    QString name;
    int n = column;
    while (n > 0) {
        const int digit = (n - 1) % 26;
        name.prepend(QChar(u'A' + digit));
        n = (n - 1) / 26;
    }
    return name;
}

CellPosition ParseCellAddress(const QString& address) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\$?([A-Za-z]{1,%1})\\$?([0-9]{1,7})$").arg(kMaxColumnLetters));
    const auto match = pattern.match(address);
    const auto bad = [&] {
        return SpreadsheetError(QStringLiteral("Неверный адрес ячейки: «%1».").arg(address));
    };
    if (!match.hasMatch()) {
        throw bad();
    }
    int column = 0;
    for (const QChar c : match.captured(1)) {
        // Letters are read as base 26 with A = 1: "AB" gives 1 * 26 + 2 = 28, and "XFD" gives 24 *
        // 676 + 6 * 26 + 4 = 16384.
        column = column * 26 + (c.toUpper().unicode() - u'A' + 1);
    }
    const int row = match.captured(2).toInt();
    // Row 0 and columns such as "ZZZ" (18278) pass the pattern but are refused here. The sheet's
    // own, possibly smaller, bounds are checked later by CheckedPosition.
    if (column > spreadsheet::kPackageMaxCell.column || row < 1 ||
        row > spreadsheet::kPackageMaxCell.row) {
        throw bad();
    }
    return {column, row};
}

// ---- worksheet --------------------------------------------------------------

QString Worksheet::Name() const {
    // index_ counts from 0 in the backend's list, while Workbook::Sheet numbers sheets from 1.
    return Data(book_).backend->WorksheetNames().at(index_);
}

Workbook Worksheet::Book() const {
    return Workbook(book_);
}

CellValue Worksheet::Cell(int column, int row) const {
    const Backend& backend = *Data(book_).backend;
    return backend.Cell(index_, CheckedPosition(backend, {column, row}));
}

CellValue Worksheet::Cell(const QString& address) const {
    const CellPosition cell = ParseCellAddress(address);
    return Cell(cell.column, cell.row);
}

void Worksheet::SetCell(int column, int row, const CellValue& value) const {
    Backend& backend = *Data(book_).backend;
    // All checks run before the backend is called, so a refused value leaves the cell as it was.
    if (value.kind == CellValue::Kind::Number && !IsFinite(value.number)) {
        throw SpreadsheetError(QStringLiteral("В ячейку можно записать только конечное число."));
    }
    // A Date built from an invalid QDate arrives here with an invalid dateTime and is refused.
    if (value.kind == CellValue::Kind::Date && !value.dateTime.isValid()) {
        throw SpreadsheetError(QStringLiteral("В ячейку нельзя записать пустую дату."));
    }
    if (value.kind == CellValue::Kind::Uncalculated) {
        throw SpreadsheetError(
            QStringLiteral("Значение невычисленной формулы нельзя записать в ячейку."));
    }
    backend.SetCell(index_, CheckedPosition(backend, {column, row}), value);
}

void Worksheet::SetCell(const QString& address, const CellValue& value) const {
    const CellPosition cell = ParseCellAddress(address);
    SetCell(cell.column, cell.row, value);
}

void Worksheet::PasteText(const QString& first, const QString& text, const QLocale& locale) const {
    const CellPosition cell = ParseCellAddress(first);
    PasteText(cell.column, cell.row, text, locale);
}

void Worksheet::PasteText(int column, int row, const QString& text, const QLocale& locale) const {
    Backend& backend = *Data(book_).backend;
    // One trailing line feed is dropped, so "1\t2\n" fills one row. An empty text still gives one
    // empty line, so it clears the single cell at the start.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.last().isEmpty()) {
        lines.removeLast();
    }
    // Every target cell is checked before the first one is written, so a
    // block that does not fit changes nothing.
    qsizetype widest = 0;
    QList<QStringList> rows;
    rows.reserve(lines.size());
    for (QString line : lines) {
        // Each line's trailing CR is cut, so "\r\n" line ends leave no CR in the last field.
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        rows.append(line.split(QLatin1Char('\t')));
        // widest is the field count of the longest line. The block checked below is widest columns
        // by the number of lines, even where shorter lines write fewer cells.
        widest = std::max(widest, rows.last().size());
    }
    // Both corners are checked. For 3 lines of at most 4 fields starting at B2 (2, 2), the far
    // corner is (2 + 4 - 1, 2 + 3 - 1) = (5, 4), which is E4.
    CheckedPosition(backend, {column, row});
    CheckedPosition(backend, {column + int(widest) - 1, row + int(rows.size()) - 1});
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList& fields = rows.at(r);
        for (int c = 0; c < fields.size(); ++c) {
            const QString& field = fields.at(c);
            CellValue value;
            if (field.isEmpty()) {
                value = CellValue::Empty();
            } else if (const auto number = FieldNumber(field, locale)) {
                value = CellValue::Number(*number);
            } else {
                value = CellValue::Text(field);
            }
            // Written straight to the backend. The values built here are only Empty, finite
            // numbers or text, which would pass Worksheet::SetCell's checks anyway.
            backend.SetCell(index_, {column + c, row + r}, value);
        }
    }
}

CellPosition Worksheet::NamedCell(const QString& name) const {
    // The backend does the lookup; the legacy reader refuses every name.
    return Data(book_).backend->NamedCell(index_, name);
}

// ---- workbook ---------------------------------------------------------------

Workbook Workbook::Open(const QString& path, const SpreadsheetLimits& limits) {
    const QString shown = spreadsheet::ShownPath(path);
    QFileInfo info(path);
    // Checks run in order: a missing path or file first, then a non-file such as a directory, then
    // the size on disk, so each case gets its own message.
    if (path.isEmpty() || !info.exists()) {
        throw SpreadsheetError(QStringLiteral("Файл «%1» не найден.").arg(shown));
    }
    if (!info.isFile()) {
        throw SpreadsheetError(spreadsheet::NotWorkbookMessage(path));
    }
    if (info.size() > limits.maxFileBytes) {
        throw SpreadsheetError(spreadsheet::TooLargeMessage(path));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw SpreadsheetError(
            QStringLiteral("Не удалось открыть файл «%1»: %2.").arg(shown, file.errorString()));
    }
    // Read one byte beyond the limit so that a file that grew since the
    // size check is still refused.
    const QByteArray data = file.read(limits.maxFileBytes + 1);
    if (data.size() > limits.maxFileBytes) {
        throw SpreadsheetError(spreadsheet::TooLargeMessage(path));
    }
    if (file.error() != QFileDevice::NoError) {
        throw SpreadsheetError(
            QStringLiteral("Не удалось прочитать файл «%1»: %2.").arg(shown, file.errorString()));
    }
    file.close();

    auto book = std::make_shared<Worksheet::BookData>();
    // Stored absolute; SourcePath returns this form, and SaveAs compares the target against it.
    book->path = info.absoluteFilePath();
    // The reader is chosen by content, not by extension. An empty or too-short file matches
    // neither prefix and is reported as not a workbook.
    if (data.startsWith(kZipSignature) || data.startsWith(kEmptyZipSignature)) {
        book->backend = spreadsheet::OpenPackage(data, path, limits);
    } else if (data.startsWith(kCompoundSignature)) {
        book->backend = spreadsheet::OpenLegacy(data, path, limits);
    } else {
        throw SpreadsheetError(spreadsheet::NotWorkbookMessage(path));
    }
    // A book with no worksheet is refused here, so every open Workbook has a sheet 1.
    if (book->backend->WorksheetNames().isEmpty()) {
        throw SpreadsheetError(
            QStringLiteral("В книге «%1» нет ни одного рабочего листа.").arg(shown));
    }
    return Workbook(std::move(book));
}

QString Workbook::SourcePath() const {
    return Worksheet::Data(book_).path;
}

bool Workbook::CanSave() const {
    return Worksheet::Data(book_).backend->CanSave();
}

int Workbook::WorksheetCount() const {
    return int(Worksheet::Data(book_).backend->WorksheetNames().size());
}

QStringList Workbook::WorksheetNames() const {
    return Worksheet::Data(book_).backend->WorksheetNames();
}

Worksheet Workbook::Sheet(int index) const {
    // index counts from 1, so Sheet(1) is backend sheet 0.
    if (index < 1 || index > WorksheetCount()) {
        throw SpreadsheetError(QStringLiteral("В книге «%1» нет рабочего листа с номером %2.")
                                   .arg(spreadsheet::ShownPath(Worksheet::Data(book_).path))
                                   .arg(index));
    }
    // UseSheet runs on every call, before the handle is made, so a sheet that cannot be read
    // throws here rather than on a later Cell call.
    Worksheet::Data(book_).backend->UseSheet(index - 1);
    return Worksheet(book_, index - 1);
}

void Workbook::SaveAs(const QString& path) const {
    const QString shown = spreadsheet::ShownPath(path);
    // Checked before the target path, so a legacy book is refused whatever target is given.
    if (!Worksheet::Data(book_).backend->CanSave()) {
        throw SpreadsheetError(
            QStringLiteral("Книгу формата Excel 97-2003 («%1») нельзя сохранить: "
                           "сохраняются только книги .xlsx.")
                .arg(spreadsheet::ShownPath(Worksheet::Data(book_).path)));
    }
    if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) {
        throw SpreadsheetError(
            QStringLiteral("Книга сохраняется только в файл с расширением .xlsx, а не «%1».")
                .arg(shown));
    }
    const QFileInfo target(path);
    const QFileInfo source(Worksheet::Data(book_).path);
    // It is the same file when the absolute paths match, or, when both files exist, when their
    // canonical paths match. The second test also catches links and other spellings of the same
    // file.
    const bool sameFile = target.absoluteFilePath() == source.absoluteFilePath() ||
                          (target.exists() && source.exists() &&
                           target.canonicalFilePath() == source.canonicalFilePath());
    if (sameFile) {
        throw SpreadsheetError(
            QStringLiteral("Книгу нельзя сохранить в файл, из которого она создана («%1»).")
                .arg(shown));
    }
    // The new bytes are built before the target is opened, so a failure while building them leaves
    // the target untouched.
    const QByteArray bytes = Worksheet::Data(book_).backend->SavedBytes();
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit. On any failed
    // step the reason is read first, then cancelWriting drops what was written, so an existing
    // file at path stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw SpreadsheetError(
            QStringLiteral("Не удалось сохранить книгу в файл «%1»: %2.").arg(shown, reason));
    }
}

// ---- shared helpers ---------------------------------------------------------

namespace spreadsheet {

QString ShownPath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

SpreadsheetError OpenFaultError(const OpenFault& fault, const QString& path) {
    // Damaged leaves the switch and falls to the last message, which carries what the reader found
    // wrong; the other kinds carry no detail.
    switch (fault.kind) {
        case OpenFault::Kind::NotWorkbook:
            return SpreadsheetError(NotWorkbookMessage(path));
        case OpenFault::Kind::Protected:
            return SpreadsheetError(
                QStringLiteral("Книга Excel «%1» защищена паролем: её нельзя прочитать.")
                    .arg(ShownPath(path)));
        case OpenFault::Kind::TooLarge:
            return SpreadsheetError(TooLargeMessage(path));
        case OpenFault::Kind::Damaged:
            break;
    }
    return SpreadsheetError(
        QStringLiteral("Книга Excel «%1» повреждена (%2).").arg(ShownPath(path), fault.detail));
}

QString TooLargeMessage(const QString& path) {
    return QStringLiteral("Книга Excel «%1» слишком велика для обработки.").arg(ShownPath(path));
}

QString NotWorkbookMessage(const QString& path) {
    return QStringLiteral("Файл «%1» не является книгой Excel.").arg(ShownPath(path));
}

QString NoNamesInLegacyMessage(const QString& name) {
    return QStringLiteral("Имя «%1» не найдено: имена ячеек читаются только из книг .xlsx.")
        .arg(name);
}

bool IsDateFormat(int numFmtId, const QString& formatCode) {
    // The built-in date and time format ids are decided by number alone, whatever code text comes
    // with them.
    if ((numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 45 && numFmtId <= 47)) {
        return true;
    }
    // Otherwise the code text is scanned. Quoted text and bracketed sections such as [Red] are
    // skipped, and an escape, padding or fill sign skips one character. The first d, m, y, h or s
    // in either case makes it a date: "0.00" and "General" give false, while "dd.mm.yyyy" and
    // "[h]:mm" give true (the m after the bracket).
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < formatCode.size(); ++i) {
        const QChar c = formatCode.at(i);
        if (quoted) {
            quoted = c != u'"';
            continue;
        }
        if (bracket) {
            bracket = c != u']';
            continue;
        }
        switch (c.unicode()) {
            case u'"':
                quoted = true;
                break;
            case u'[':
                bracket = true;
                break;
            case u'\\':
            case u'_':
            case u'*':
                ++i;  // the next character is shown or measured, not a code
                break;
            default:
                switch (c.toLower().unicode()) {
                    case u'd':
                    case u'm':
                    case u'y':
                    case u'h':
                    case u's':
                        return true;
                    default:
                        break;
                }
        }
    }
    return false;
}

namespace {

constexpr double kMillisecondsPerDay = 86400000.0;
const QDate kLastDate(9999, 12, 31);

}  // namespace

std::optional<QDateTime> SerialToDateTime(double serial, bool date1904) {
    if (!std::isfinite(serial) || serial < 0) {
        return std::nullopt;
    }
    // Rounded to whole milliseconds before splitting, so 0.5 becomes day 0 at 12:00 and 61.25
    // becomes day 61 at 06:00.
    qint64 totalMs = qint64(std::llround(serial * kMillisecondsPerDay));
    qint64 days = totalMs / qint64(kMillisecondsPerDay);
    const qint64 ms = totalMs % qint64(kMillisecondsPerDay);
    QDate date;
    if (date1904) {
        // In the 1904 system, serial 0 is 01.01.1904 and no day is skipped.
        date = QDate(1904, 1, 1).addDays(days);
    } else if (days == 0) {
        // A time of day alone: day 0 of the automation date scale.
        date = QDate(1899, 12, 30);
    } else if (days < 60) {
        // Serials 1 to 59 count from 31.12.1899, so 1 is 01.01.1900 and 59 is 28.02.1900.
        date = QDate(1899, 12, 31).addDays(days);
    } else if (days == 60) {
        // The 29th of February 1900 that the 1900 system counts but that
        // never was.
        date = QDate(1900, 2, 28);
    } else {
        // From serial 61 on, the count starts one day earlier, which takes up the counted
        // 29.02.1900: 61 is 01.03.1900.
        date = QDate(1899, 12, 30).addDays(days);
    }
    // A serial past 31.12.9999 gives no date; the legacy reader then keeps it as a number.
    if (!date.isValid() || date > kLastDate) {
        return std::nullopt;
    }
    // ms is always below one day, so addMSecs stays within the same day.
    return QDateTime(date, QTime(0, 0).addMSecs(int(ms)), Qt::UTC);
}

double DateTimeToSerial(const QDateTime& wallClock, bool date1904) {
    const QDate date = wallClock.date();
    // The inverse of SerialToDateTime: 01.03.1900 gives 61, 28.02.1900 gives 59, and a time alone
    // on 30.12.1899 gives a fraction of day 0. Dates before the system's day 0 give negative
    // serials.
    qint64 days = 0;
    if (date1904) {
        days = QDate(1904, 1, 1).daysTo(date);
    } else if (date >= QDate(1900, 3, 1)) {
        days = QDate(1899, 12, 30).daysTo(date);
    } else if (date >= QDate(1900, 1, 1)) {
        days = QDate(1899, 12, 31).daysTo(date);
    } else {
        days = QDate(1899, 12, 30).daysTo(date);
    }
    return double(days) + QTime(0, 0).msecsTo(wallClock.time()) / kMillisecondsPerDay;
}

int BuiltInDateFormatFor(const QDateTime& wallClock) {
    // Only exact midnight counts as a date alone; any other time gets the date-and-time format.
    return wallClock.time() == QTime(0, 0) ? 14 : 22;
}

}  // namespace spreadsheet

}  // namespace platform

/*
 * Checks the workbook layer against the fixture workbooks: reading every cell kind from .xlsx and
 * legacy .xls files, date serials and formats, addresses and defined names, writing through
 * SetCell and PasteText, saving with SaveAs, and refusing bad files and bad calls. Writing tests
 * save into the scratch folder and then check the result three ways: by reopening it, by comparing
 * zip parts byte for byte with the source, and by reading it with a second reader through
 * OtherReaderDump. Hashes and FolderState snapshots taken before a test prove that nothing was
 * written where it should not be. Error texts are compared exactly, so a change to any message
 * wording must be matched here.
 */
#include "platform/spreadsheet/spreadsheet.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>

#include "platform/spreadsheet/compound_file.h"
#include "platform/spreadsheet/spreadsheet_backend.h"
#include "spreadsheet_fixtures.h"

using platform::CellPosition;
using platform::CellValue;
using platform::SpreadsheetError;
using platform::Workbook;
using platform::Worksheet;
using spreadsheet_fixtures::Fixture;
using spreadsheet_fixtures::Scratch;
using Kind = CellValue::Kind;

namespace {

// Every date cell is expected as a UTC QDateTime holding the wall-clock fields; the time parts
// default to midnight.
QDateTime Wall(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// Returns the text of a thrown SpreadsheetError; any other exception propagates and fails the
// test. When nothing throws, the "<no error>" text makes a comparison with an expected message
// fail and shows why.
QString ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const SpreadsheetError& e) {
        return e.text();
    }
    return QStringLiteral("<no error>");
}

// Messages print paths with native separators, so expected texts must convert paths the same way
// before comparing.
QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// A file that cannot be read hashes as empty bytes, so comparing two hashes still shows whether a
// file's content changed.
QByteArray Sha(const QString& path) {
    return QCryptographicHash::hash(spreadsheet_fixtures::FileBytes(path),
                                    QCryptographicHash::Sha256);
}

// Copies a fixture into the scratch folder so that a test may write next to it.
QString ScratchCopy(const QString& fixture, const QString& name) {
    const QString target = Scratch(name);
    // QFile::copy does not overwrite an existing file, so a copy left by an earlier run is removed
    // first.
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(Fixture(fixture), target));
    return target;
}

// One expected cell: value is read according to kind and is ignored for Empty and Uncalculated.
struct Expected {
    const char* address;
    Kind kind;
    QVariant value;  // number, text, QDateTime or bool
};

void ExpectCells(const Worksheet& sheet, const std::vector<Expected>& cases) {
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.address);
        const CellValue v = sheet.Cell(QString::fromLatin1(c.address));
        // On a kind mismatch, ASSERT_EQ returns from ExpectCells, so the remaining cases of that
        // call are not checked.
        ASSERT_EQ(v.kind, c.kind);
        switch (c.kind) {
            case Kind::Number:
                // EXPECT_DOUBLE_EQ allows a difference of a few units in the last place, so values
                // such as -1/3 survive a text round trip.
                EXPECT_DOUBLE_EQ(v.number, c.value.toDouble());
                break;
            case Kind::Text:
            case Kind::Error:
                EXPECT_EQ(v.text, c.value.toString());
                break;
            case Kind::Date:
                // QDateTime equality compares instants only, so the time spec is checked
                // separately: a local time for the same instant would pass the first check but
                // fail the second.
                EXPECT_EQ(v.dateTime, c.value.toDateTime());
                EXPECT_EQ(v.dateTime.timeSpec(), Qt::UTC);
                break;
            case Kind::Boolean:
                EXPECT_EQ(v.boolean, c.value.toBool());
                break;
            case Kind::Empty:
            case Kind::Uncalculated:
                break;
        }
    }
}

// ---- reading ------------------------------------------------------------------------

TEST(SpreadsheetRead, EveryCellKindOfAnXlsxPackage) {
    const Workbook book = Workbook::Open(Fixture(QStringLiteral("kinds.xlsx")));
    // The chart sheet listed first is no worksheet.
    EXPECT_EQ(book.WorksheetNames(),
              (QStringList{QStringLiteral("Лист1"), QStringLiteral("Second")}));
    // Sheet numbers start at 1 and count worksheets only, so Sheet(1) is Лист1 even though the
    // chart sheet comes first in the package.
    const Worksheet sheet = book.Sheet(1);
    EXPECT_EQ(sheet.Name(), QStringLiteral("Лист1"));
    // XFD1048576 is the last cell of an .xlsx sheet (column 16384, row 1048576), and C30 lies in
    // no stored row; both must read as Empty rather than throw.
    ExpectCells(sheet,
                {
                    {"A1", Kind::Number, 12.5},
                    {"B1", Kind::Number, 7.0},
                    {"A2", Kind::Text, QStringLiteral("Текст")},
                    {"A3", Kind::Text, QStringLiteral("Строка")},
                    {"A4", Kind::Text,
                     QStringLiteral("Жирный и обычный")},  // runs joined, phonetic text left out
                    {"A5", Kind::Date, Wall(2024, 3, 31)},
                    {"A6", Kind::Date, Wall(2024, 3, 31, 2, 30)},  // a wall clock in the spring gap
                    {"A7", Kind::Boolean, true},
                    {"A8", Kind::Error, QStringLiteral("#DIV/0!")},
                    {"A9", Kind::Number, 25.0},                 // a formula's stored result
                    {"A10", Kind::Text, QStringLiteral("ok")},  // a formula's text result
                    {"A11", Kind::Number, -100.0},
                    {"A12", Kind::Number, 3.5},   // "m" inside quotes is no month
                    {"A13", Kind::Number, 4.25},  // [Red] is no date code
                    {"A14", Kind::Empty, {}},
                    {"A15", Kind::Date, Wall(1899, 12, 30, 12, 0)},  // a time of day alone
                    {"A16", Kind::Text, QStringLiteral("a\rb_x0041_")},
                    {"A17", Kind::Date, Wall(2024, 10, 27, 3, 15)},
                    {"A20", Kind::Number, 1.0},  // cells without their own address
                    {"B20", Kind::Number, 2.0},
                    {"A21", Kind::Number, 3.0},  // a row without its own number
                    {"C30", Kind::Empty, {}},
                    {"XFD1048576", Kind::Empty, {}},
                });
    // The second worksheet is read independently of the first.
    ExpectCells(book.Sheet(2), {{"A1", Kind::Text, QStringLiteral("other")}});
}

TEST(SpreadsheetRead, EveryCellKindOfALegacyXlsWorkbook) {
    // A legacy workbook opens read-only: CanSave is false, and SaveAs refuses it in
    // SaveRefusalsWriteNothing.
    const Workbook book = Workbook::Open(Fixture(QStringLiteral("kinds.xls")));
    EXPECT_FALSE(book.CanSave());
    EXPECT_EQ(book.WorksheetNames(),
              (QStringList{QStringLiteral("Лист1"), QStringLiteral("Second")}));
    // IV65536 is the last cell of a legacy sheet (256 columns, 65536 rows); it reads as Empty,
    // while IW1 (column 257) throws.
    ExpectCells(book.Sheet(1),
                {
                    {"A1", Kind::Number, 12.5},
                    {"A2", Kind::Text, QStringLiteral("Текст")},
                    {"A4", Kind::Empty, {}},
                    {"A5", Kind::Date, Wall(2024, 3, 31)},
                    {"A6", Kind::Date, Wall(2024, 3, 31, 2, 30)},
                    {"A7", Kind::Boolean, true},
                    {"A8", Kind::Error, QStringLiteral("#DIV/0!")},
                    {"A9", Kind::Number, 25.0},
                    {"A11", Kind::Number, -100.0},
                    {"A12", Kind::Number, 3.5},
                    {"A15", Kind::Date, Wall(1899, 12, 30, 12, 0)},
                    {"B20", Kind::Number, 2.0},  // the last cell: sheet sizes are counts
                    {"IV65536", Kind::Empty, {}},
                });
    ExpectCells(book.Sheet(2), {{"A1", Kind::Text, QStringLiteral("other")}});
    // The message gives the column as a number: IW is 9×26+23 = 257.
    EXPECT_EQ(ErrorOf([&] { book.Sheet(1).Cell(QStringLiteral("IW1")); }),
              QStringLiteral("Ячейка вне листа: столбец 257, строка 1."));
}

TEST(SpreadsheetRead, FormulasWithoutTheirLastResultsAreToldFromEmptyCells) {
    // B5 holds a formula with an empty value element, so it reads as Uncalculated; B27 lies beyond
    // the filled rows and reads as plain Empty.
    const Workbook book = Workbook::Open(Fixture(QStringLiteral("formulas_without_results.xlsx")));
    ExpectCells(book.Sheet(1), {
                                   {"B3", Kind::Number, 101.0},
                                   {"B4", Kind::Number, 102.0},
                                   {"B5", Kind::Uncalculated, {}},  // <f>B3*2</f><v></v>
                                   {"B6", Kind::Number, 104.0},
                                   {"B26", Kind::Number, 124.0},
                                   {"B27", Kind::Empty, {}},
                               });
    ExpectCells(book.Sheet(2), {{"A1", Kind::Uncalculated, {}}});
    ExpectCells(Workbook::Open(Fixture(QStringLiteral("damaged_second_sheet.xlsx"))).Sheet(1),
                {{"B5", Kind::Uncalculated, {}}});  // <f>B3*2</f> without a value element
    ExpectCells(Workbook::Open(Fixture(QStringLiteral("formula_kinds.xlsx"))).Sheet(1),
                {
                    {"A1", Kind::Text, QString()},   // a formula's empty text result
                    {"A2", Kind::Uncalculated, {}},  // text formula without a value element
                    {"A3", Kind::Empty, {}},         // an empty value, no formula
                    {"A4", Kind::Uncalculated, {}},  // <v/> of a truth-value formula
                    {"A5", Kind::Error, "#N/A"},     // a formula's error result
                });
    // A formula without a result reads as an empty cell everywhere but in
    // its kind.
    const CellValue uncalculated = book.Sheet(1).Cell(QStringLiteral("B5"));
    // Uncalculated gives no variant and an empty text, and equals only another Uncalculated. A
    // variant round trip loses the kind, so it comes back as Empty.
    EXPECT_FALSE(uncalculated.ToVariant().isValid());
    EXPECT_EQ(uncalculated.ToText(), QString());
    EXPECT_EQ(uncalculated, CellValue::Uncalculated());
    EXPECT_FALSE(uncalculated == CellValue::Empty());
    EXPECT_EQ(CellValue::FromVariant(uncalculated.ToVariant()), CellValue::Empty());
}

TEST(SpreadsheetRead, FormulasOfALegacyWorkbookWrittenWithoutCalculating) {
    // xlwt keeps an empty text for each formula's result, the only stand-in
    // the format has; FreeXL gives such a cell as an empty one.
    const Workbook book = Workbook::Open(Fixture(QStringLiteral("library_day.xls")));
    // In this legacy file, a formula whose stored result is an empty text reads as Uncalculated,
    // while a stored number such as B7's 105 reads as a Number.
    ExpectCells(book.Sheet(1), {
                                   {"A3", Kind::Text, QStringLiteral("00:00-01:00")},
                                   {"B3", Kind::Number, 101.0},
                                   {"B5", Kind::Uncalculated, {}},
                                   {"B6", Kind::Uncalculated, {}},
                                   {"B7", Kind::Number, 105.0},
                                   {"D9", Kind::Uncalculated, {}},
                                   {"D10", Kind::Number, 206.0},
                                   {"B27", Kind::Empty, {}},
                               });
    // A formula with a stored result keeps it (kinds.xls: A1*2 stored as 25).
    ExpectCells(Workbook::Open(Fixture(QStringLiteral("kinds.xls"))).Sheet(1),
                {{"A9", Kind::Number, 25.0}});
}

TEST(SpreadsheetWrite, AFormulaWithoutResultIsNoValueToWrite) {
    const Workbook book = Workbook::Open(Fixture(QStringLiteral("minimal.xlsx")));
    // An Uncalculated value cannot be written; the refusal happens before anything changes, so A2
    // still reads as Empty afterwards.
    EXPECT_EQ(
        ErrorOf([&] { book.Sheet(1).SetCell(QStringLiteral("A2"), CellValue::Uncalculated()); }),
        QStringLiteral("Значение невычисленной формулы нельзя записать в ячейку."));
    ExpectCells(book.Sheet(1), {{"A2", Kind::Empty, {}}});
}

TEST(SpreadsheetRead, ADamagedSheetKeepsNoOneFromTheOtherSheets) {
    const QString path = Fixture(QStringLiteral("damaged_second_sheet.xlsx"));
    // Opening succeeds even though the second sheet is damaged: sheets are parsed when they are
    // asked for, not when the book is opened.
    const Workbook book = Workbook::Open(path);
    EXPECT_EQ(book.WorksheetNames(),
              (QStringList{QStringLiteral("Sheet1"), QStringLiteral("Другой")}));
    ExpectCells(book.Sheet(1), {{"B3", Kind::Number, 101.0}, {"B4", Kind::Number, 102.0}});
    // The message names the damaged part and the line inside it, and gives the path in native
    // form.
    const QString damaged =
        QStringLiteral(
            "Книга Excel «%1» повреждена (часть xl/worksheets/sheet2.xml, строка 2: "
            "неверное число «abc»).")
            .arg(Native(path));
    EXPECT_EQ(ErrorOf([&] { book.Sheet(2); }), damaged);
    EXPECT_EQ(ErrorOf([&] { book.Sheet(2); }), damaged);  // asked again: still refused
    // The first sheet still reads after the second one has failed twice.
    ExpectCells(book.Sheet(1), {{"B3", Kind::Number, 101.0}});
}

TEST(SpreadsheetRead, ALegacyWorkbookWithAChartOnTheSheet) {
    // The chart stands on the first sheet, in its substream; the second
    // sheet's stream offset has moved by the chart's length.
    const Workbook plain = Workbook::Open(Fixture(QStringLiteral("plan.xls")));
    const Workbook charted = Workbook::Open(Fixture(QStringLiteral("plan_chart.xls")));
    EXPECT_EQ(charted.WorksheetNames(), plain.WorksheetNames());
    // Compares 2 sheets × 30 rows × 4 columns = 240 cells between the files with and without the
    // chart, so any shift in the second sheet's offset shows up as a mismatch.
    for (int sheet = 1; sheet <= 2; ++sheet) {
        for (int row = 1; row <= 30; ++row) {
            for (int column = 1; column <= 4; ++column) {
                EXPECT_EQ(charted.Sheet(sheet).Cell(column, row),
                          plain.Sheet(sheet).Cell(column, row))
                    << sheet << " " << column << " " << row;
            }
        }
    }
    // B65536 lies on the last row of a legacy sheet, which is read correctly past the chart's
    // substream.
    ExpectCells(charted.Sheet(1), {{"B3", Kind::Number, 101.5},
                                   {"B8", Kind::Number, 203.0},  // the formula's last result
                                   {"B65536", Kind::Number, 7.0}});
    ExpectCells(charted.Sheet(2), {{"B3", Kind::Number, 999.0}});
}

TEST(SpreadsheetCompoundFile, OneStreamMadeIsReadBackWhole) {
    using platform::spreadsheet::CompoundFile;
    // Short, one sector beyond the mini-stream limit, and long enough that
    // the file's sector table needs more sectors than its header can list.
    for (const qsizetype size : {qsizetype(100), qsizetype(4097), qsizetype(8 * 1024 * 1024)}) {
        // A stream of 4097 bytes goes one byte past a 4096-byte limit, and 8 MiB is large enough
        // to need extra sector-table sectors.
        SCOPED_TRACE(size);
        QByteArray stream(size, '\0');
        for (qsizetype i = 0; i < size; ++i) {
            // Fills the stream with a repeating byte pattern, so a sector put in the wrong place
            // shows up as a content mismatch.
            stream[i] = char(i * 7 % 251);
        }
        const auto file =
            CompoundFile::Parse(CompoundFile::Make(QStringLiteral("Workbook"), stream));
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(file->StreamNames(), QStringList{QStringLiteral("Workbook")});
        const auto back = file->Stream(QStringLiteral("Workbook"));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->left(size), stream);
        // A stream shorter than 4096 bytes comes back as 4096 bytes (100 gives 4096), while longer
        // ones keep their size; the tail beyond the data must be zeros.
        EXPECT_EQ(back->size(), std::max<qsizetype>(size, 4096));
        EXPECT_EQ(back->mid(size).count('\0'), back->size() - size);  // padded with zeros
    }
}

TEST(SpreadsheetRead, DatesOfThe1904DateSystem) {
    // The same wall dates as in the 1900-based fixtures are expected, so the reader must apply
    // each workbook's date system.
    const Workbook xlsx = Workbook::Open(Fixture(QStringLiteral("kinds1904.xlsx")));
    ExpectCells(xlsx.Sheet(1),
                {{"A1", Kind::Date, Wall(1904, 1, 1)}, {"B1", Kind::Date, Wall(2024, 3, 31)}});
    const Workbook xls = Workbook::Open(Fixture(QStringLiteral("kinds1904.xls")));
    ExpectCells(xls.Sheet(1), {{"A5", Kind::Date, Wall(2024, 3, 31)},
                               {"A6", Kind::Date, Wall(2024, 3, 31, 2, 30)}});
}

TEST(SpreadsheetRead, AWorkbookAsASpreadsheetProgramWritesIt) {
    // This fixture is laid out as a spreadsheet program writes such a file; it is also the report
    // template filled in ReportFilledAndSavedAsANewWorkbook.
    const Workbook book = Workbook::Open(Fixture(QStringLiteral("Квадрол.xlsx")));
    EXPECT_EQ(book.WorksheetNames(),
              (QStringList{QStringLiteral("Лист1"), QStringLiteral("Справка")}));
    ExpectCells(book.Sheet(1), {
                                   {"A1", Kind::Text, QStringLiteral("Квадрол: отчёт за сутки")},
                                   {"B2", Kind::Date, Wall(2000, 1, 1)},
                                   {"F2", Kind::Number, 2.5},
                                   {"F3", Kind::Boolean, true},
                                   {"F4", Kind::Number, 10.0},
                                   {"D30", Kind::Number, 0.0},
                                   {"B6", Kind::Empty, {}},  // formatted, no value
                                   {"A29", Kind::Number, 24.0},
                               });
}

TEST(SpreadsheetRead, SerialDaysOfBothDateSystems) {
    using platform::spreadsheet::DateTimeToSerial;
    using platform::spreadsheet::SerialToDateTime;
    struct Case {
        double serial;
        bool date1904;
        QDateTime wall;
    };
    // The cases skip serial 60, so serials 59 and 61 fall on consecutive days, February 28 and
    // March 1. A fraction is a part of a day: 45382.5 is noon and 45592.125 is 3:00 (0.125×24). In
    // the 1904 system, 2024-03-31 is 43920, which is 1462 less than its 1900-system serial 45382.
    const std::vector<Case> cases = {
        {1, false, Wall(1900, 1, 1)},
        {59, false, Wall(1900, 2, 28)},
        {61, false, Wall(1900, 3, 1)},
        {45382.5, false, Wall(2024, 3, 31, 12, 0)},
        {45592.125, false, Wall(2024, 10, 27, 3, 0)},
        {2958465, false, Wall(9999, 12, 31)},
        {0, true, Wall(1904, 1, 1)},
        {43920, true, Wall(2024, 3, 31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        // Each case is checked in both directions, so both conversions must agree.
        EXPECT_EQ(SerialToDateTime(c.serial, c.date1904), c.wall);
        EXPECT_DOUBLE_EQ(DateTimeToSerial(c.wall, c.date1904), c.serial);
    }
    // A negative serial, a serial beyond 2958465 (9999-12-31) and NaN give no date at all instead
    // of a clamped one.
    EXPECT_EQ(SerialToDateTime(-1, false), std::nullopt);
    EXPECT_EQ(SerialToDateTime(2958466, false), std::nullopt);
    EXPECT_EQ(SerialToDateTime(std::numeric_limits<double>::quiet_NaN(), false), std::nullopt);
}

TEST(SpreadsheetRead, WhichNumberFormatsShowDates) {
    using platform::spreadsheet::IsDateFormat;
    struct Case {
        int id;
        const char* code;
        bool date;
    };
    // Built-in format ids with an empty code are decided by id alone: 14, 22, 45 and 47 are dates,
    // while 0, 2 and 23 are not. For the custom id 164 the code decides. Any d, m, y or h counts,
    // including in [h]:mm. A letter that is quoted, follows an underscore or is escaped by a
    // backslash does not count, and neither do [Red], % or scientific notation.
    const std::vector<Case> cases = {
        {14, "", true},
        {22, "", true},
        {45, "", true},
        {47, "", true},
        {0, "General", false},
        {2, "0.00", false},
        {23, "", false},
        {164, "dd.mm.yyyy", true},
        {164, "[$-419]d mmm", true},
        {164, "[h]:mm", true},
        {164, "0.00\" m\"", false},
        {164, "[Red]0.00", false},
        {164, "0.00_m", false},
        {164, "\\d0", false},
        {164, "0%", false},
        {164, "# ##0,00\" руб.\"", false},
        {164, "yyyy", true},
        {164, "0.00E+00", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(IsDateFormat(c.id, QString::fromUtf8(c.code)), c.date);
    }
}

TEST(SpreadsheetRead, PlainTextOfEachKind) {
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    const QLocale c = QLocale::c();
    // Numbers get no digit grouping, and only the decimal separator follows the locale.
    EXPECT_EQ(CellValue::Number(1234567.25).ToText(ru), QStringLiteral("1234567,25"));
    EXPECT_EQ(CellValue::Number(1234567.25).ToText(c), QStringLiteral("1234567.25"));
    // The binary sum 0.30000000000000004 is shown as 0,3, so the text holds the shortest form
    // rather than every stored digit.
    EXPECT_EQ(CellValue::Number(0.1 + 0.2).ToText(ru), QStringLiteral("0,3"));
    EXPECT_EQ(CellValue::Number(-100).ToText(ru), QStringLiteral("-100"));
    EXPECT_EQ(CellValue::Number(0.4).ToText(ru), QStringLiteral("0,4"));
    // A date at midnight shows the date alone; any other time adds hh:mm:ss.
    EXPECT_EQ(CellValue::Date(Wall(2024, 3, 31)).ToText(ru), QStringLiteral("31.03.2024"));
    EXPECT_EQ(CellValue::Date(Wall(2024, 3, 31, 2, 30)).ToText(ru),
              QStringLiteral("31.03.2024 02:30:00"));
    EXPECT_EQ(CellValue::Text(QStringLiteral("12,5")).ToText(ru), QStringLiteral("12,5"));
    // Truth values and error codes show the same text in every locale.
    EXPECT_EQ(CellValue::Boolean(true).ToText(ru), QStringLiteral("TRUE"));
    EXPECT_EQ(CellValue::ErrorCode(QStringLiteral("#N/A")).ToText(ru), QStringLiteral("#N/A"));
    EXPECT_EQ(CellValue().ToText(ru), QString());
}

TEST(SpreadsheetAddress, AddressesAndColumnNames) {
    using platform::ColumnName;
    using platform::ParseCellAddress;
    // Positions are {column, row}; addresses are case-insensitive, and $ signs are accepted and
    // ignored, so $AB$3 is column 1×26+2 = 28.
    EXPECT_EQ(ParseCellAddress(QStringLiteral("B7")), (CellPosition{2, 7}));
    EXPECT_EQ(ParseCellAddress(QStringLiteral("b7")), (CellPosition{2, 7}));
    EXPECT_EQ(ParseCellAddress(QStringLiteral("$AB$3")), (CellPosition{28, 3}));
    EXPECT_EQ(ParseCellAddress(QStringLiteral("XFD1048576")), (CellPosition{16384, 1048576}));
    // The bad inputs cover row 0, row 1048577 (one past the last), XFE (column 16385), four
    // letters, digits before letters, a sign, a space and characters outside A–Z.
    for (const char* bad :
         {"", "B0", "A1048577", "XFE1", "H[3", "@3", "7B", "B-1", "AAAA1", "B 7"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ErrorOf([&] { ParseCellAddress(QString::fromLatin1(bad)); }),
                  QStringLiteral("Неверный адрес ячейки: «%1».").arg(QString::fromLatin1(bad)));
    }
    EXPECT_EQ(ColumnName(1), QStringLiteral("A"));
    EXPECT_EQ(ColumnName(26), QStringLiteral("Z"));
    EXPECT_EQ(ColumnName(27), QStringLiteral("AA"));
    // 703 is the first three-letter name: the 26 one-letter and 676 two-letter names use up
    // columns 1 to 702.
    EXPECT_EQ(ColumnName(703), QStringLiteral("AAA"));
    EXPECT_EQ(ColumnName(16384), QStringLiteral("XFD"));
    // Out-of-range columns give an empty string rather than throwing, unlike ParseCellAddress.
    EXPECT_EQ(ColumnName(0), QString());
    EXPECT_EQ(ColumnName(16385), QString());
}

// ---- names --------------------------------------------------------------------------

TEST(SpreadsheetNames, NamedCellsResolveToTheirFirstCell) {
    const Workbook book = Workbook::Open(Fixture(QStringLiteral("kinds.xlsx")));
    const Worksheet first = book.Sheet(1);
    EXPECT_EQ(first.NamedCell(QStringLiteral("period")), (CellPosition{2, 3}));
    // Name lookup ignores case.
    EXPECT_EQ(first.NamedCell(QStringLiteral("PERIOD")), (CellPosition{2, 3}));
    EXPECT_EQ(first.NamedCell(QStringLiteral("group")), (CellPosition{3, 4}));  // 'Лист1'!$C$4:$D$5
    EXPECT_EQ(first.NamedCell(QStringLiteral("start")), (CellPosition{2, 7}));
    EXPECT_EQ(first.NamedCell(QStringLiteral("whole_column")), (CellPosition{5, 1}));
    // A name of the sheet itself goes before the workbook's name.
    EXPECT_EQ(book.Sheet(2).NamedCell(QStringLiteral("start")), (CellPosition{3, 3}));
    EXPECT_EQ(book.Sheet(2).NamedCell(QStringLiteral("other")), (CellPosition{1, 1}));

    EXPECT_EQ(ErrorOf([&] { first.NamedCell(QStringLiteral("nope")); }),
              QStringLiteral("Имя «nope» не найдено на листе «Лист1»."));
    // A name bound to another sheet is refused with the sheet it belongs to, rather than silently
    // read there.
    EXPECT_EQ(ErrorOf([&] { first.NamedCell(QStringLiteral("other")); }),
              QStringLiteral("Имя «other» относится к листу «Second», а не к «Лист1»."));
    EXPECT_EQ(ErrorOf([&] { first.NamedCell(QStringLiteral("broken")); }),
              QStringLiteral("Имя «broken» не указывает на ячейки листа."));
    EXPECT_EQ(ErrorOf([&] { first.NamedCell(QStringLiteral("constant")); }),
              QStringLiteral("Имя «constant» не указывает на ячейки листа."));

    const Workbook legacy = Workbook::Open(Fixture(QStringLiteral("kinds.xls")));
    // Legacy workbooks have no name lookup, and the message says that names are read only from
    // .xlsx books.
    EXPECT_EQ(
        ErrorOf([&] { legacy.Sheet(1).NamedCell(QStringLiteral("period")); }),
        QStringLiteral("Имя «period» не найдено: имена ячеек читаются только из книг .xlsx."));
}

// ---- writing and saving -----------------------------------------------------------------

TEST(SpreadsheetWrite, ReportFilledAndSavedAsANewWorkbook) {
    const QString source = Fixture(QStringLiteral("Квадрол.xlsx"));
    const QByteArray sourceHash = Sha(source);
    const QStringList fixtures = spreadsheet_fixtures::FolderState(QFileInfo(source).path());
    const Workbook book = Workbook::Open(source);
    const Worksheet sheet = book.Sheet(1);
    // The group text holds quotes, an ampersand and angle brackets, which must survive XML
    // escaping both ways.
    const QString group = QStringLiteral("Фидер «Север» & <юг> \"1\"");
    sheet.SetCell(QStringLiteral("B2"), CellValue::Date(Wall(2024, 3, 31)));
    sheet.SetCell(QStringLiteral("B3"), CellValue::Text(group));
    QStringList lines;
    for (int hour = 0; hour < 24; ++hour) {
        // Each line is "hour+0.5, plan, hour"; hour 3 gets no plan. Pasted at B6, hour h lands on
        // row 6+h, so hour 3's empty plan leaves C9 Empty and hour 23 fills B29:D29 with 23.5, 230
        // and 23.
        lines.append(QStringLiteral("%1\t%2\t%3")
                         .arg(hour + 0.5)
                         .arg(hour == 3 ? QString() : QString::number(hour * 10))
                         .arg(hour));
    }
    // The C locale is passed so that "0.5" parses as a number whatever the system locale is.
    sheet.PasteText(QStringLiteral("B6"), lines.join(QLatin1Char('\n')), QLocale::c());

    const QString target = Scratch(QStringLiteral("Отчёт за 31.03.2024.xlsx"));
    // SaveAs is not asked to replace a file left by an earlier run.
    QFile::remove(target);
    book.SaveAs(target);

    EXPECT_EQ(Sha(source), sourceHash);
    EXPECT_EQ(spreadsheet_fixtures::FolderState(QFileInfo(source).path()), fixtures);

    const Workbook saved = Workbook::Open(target);
    ExpectCells(saved.Sheet(1), {
                                    {"B2", Kind::Date, Wall(2024, 3, 31)},
                                    {"B3", Kind::Text, group},
                                    {"B6", Kind::Number, 0.5},
                                    {"C6", Kind::Number, 0.0},
                                    {"D6", Kind::Number, 0.0},
                                    {"C9", Kind::Empty, {}},  // the hour without plan
                                    {"B29", Kind::Number, 23.5},
                                    {"C29", Kind::Number, 230.0},
                                    {"D29", Kind::Number, 23.0},
                                    {"B30", Kind::Empty, {}},  // nothing below the 24th line
                                    {"D30", Kind::Number, 0.0},
                                    {"A1", Kind::Text, QStringLiteral("Квадрол: отчёт за сутки")},
                                });
    ExpectCells(saved.Sheet(2), {{"A1", Kind::Text, QStringLiteral("Не изменять")}});

    // Parts the report does not touch are kept byte for byte; the formulas
    // are calculated anew when the workbook is opened.
    const auto before = spreadsheet_fixtures::ZipEntries(source);
    const auto after = spreadsheet_fixtures::ZipEntries(target);
    EXPECT_EQ(before.keys(), after.keys());
    for (const QString& part : before.keys()) {
        SCOPED_TRACE(qPrintable(part));
        // The date goes into a cell that already shows dates, and the workbook
        // already asks for a full calculation: only the sheet changes.
        if (part == u"xl/worksheets/sheet1.xml") {
            EXPECT_NE(before.value(part), after.value(part));
        } else {
            EXPECT_EQ(before.value(part), after.value(part));
        }
    }
    // The saved workbook asks for a full calculation on load, which is how stored formula results
    // get refreshed by the program that opens it.
    EXPECT_TRUE(after.value(QStringLiteral("xl/workbook.xml")).contains("fullCalcOnLoad=\"1\""));
    const QByteArray sheetXml = after.value(QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheetXml.contains("<f>SUM(D6:D29)</f>"));
    EXPECT_TRUE(
        sheetXml.contains("<mergeCells count=\"1\"><mergeCell ref=\"A1:D1\"/></mergeCells>"));

    // Another reader sees the same workbook.
    const QStringList dump = spreadsheet_fixtures::OtherReaderDump(target);
    EXPECT_TRUE(dump.contains(QStringLiteral("Лист1!B2\tdatetime\t2024-03-31 00:00:00")))
        << dump.join(u'\n').toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("Лист1!B3\tstr\t") + group));
    EXPECT_TRUE(dump.contains(QStringLiteral("Лист1!C29\tint\t230")));
    EXPECT_TRUE(dump.contains(QStringLiteral("Справка!A1\tstr\tНе изменять")));
    EXPECT_TRUE(dump.contains(QStringLiteral("name\tstart\t'Лист1'!$B$6")));
}

TEST(SpreadsheetWrite, PasteOfPlainTextAsASpreadsheetDoes) {
    const Workbook book = Workbook::Open(Fixture(QStringLiteral("minimal.xlsx")));
    const Worksheet sheet = book.Sheet(1);
    // C3 gets a value first so that the paste is seen to overwrite it.
    sheet.SetCell(QStringLiteral("C3"), CellValue::Text(QStringLiteral("старое")));
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    // CRLF and LF both end a line, and a trailing line feed adds no row. With the Russian locale,
    // "1,5" and the C form "1.25" both parse, as do "1e3" and " 7 " with its spaces trimmed. "inf"
    // and "н/д" stay text, and an empty field leaves its cell empty.
    sheet.PasteText(QStringLiteral("B2"),
                    QStringLiteral("1,5\t\t3\r\n1.25\tн/д\t1e3\n 7 \tinf\t-0,5\n"), ru);
    ExpectCells(sheet, {
                           {"B2", Kind::Number, 1.5},  // the locale's form
                           {"C2", Kind::Empty, {}},
                           {"D2", Kind::Number, 3.0},
                           {"B3", Kind::Number, 1.25},  // C form
                           {"C3", Kind::Text, QStringLiteral("н/д")},
                           {"D3", Kind::Number, 1000.0},
                           {"B4", Kind::Number, 7.0},
                           {"C4", Kind::Text, QStringLiteral("inf")},
                           {"D4", Kind::Number, -0.5},
                           {"B5", Kind::Empty, {}},  // the final line feed adds no row
                           {"A1", Kind::Number, 1.0},
                       });
    // A block that would run off the sheet changes nothing.
    EXPECT_EQ(ErrorOf([&] { sheet.PasteText(QStringLiteral("XFC1"), QStringLiteral("1\t2\t3")); }),
              QStringLiteral("Ячейка вне листа: столбец 16385, строка 1."));
    ExpectCells(sheet, {{"XFC1", Kind::Empty, {}}});
}

TEST(SpreadsheetWrite, WrittenValuesRoundTripThroughTheSavedFile) {
    const Workbook book = Workbook::Open(Fixture(QStringLiteral("kinds.xlsx")));
    const Worksheet sheet = book.Sheet(1);
    const QString text = QStringLiteral("строка\rс _x0041_ и\tтабуляцией ");
    // Clearing a cell without a format removes it, while a formatted cell (A14) keeps its format
    // and reads Empty.
    sheet.SetCell(QStringLiteral("A1"), CellValue());   // no format: gone
    sheet.SetCell(QStringLiteral("A14"), CellValue());  // formatted: stays empty
    sheet.SetCell(QStringLiteral("A2"), CellValue::Number(-1.0 / 3.0));
    sheet.SetCell(QStringLiteral("A3"), CellValue::Text(text));
    sheet.SetCell(QStringLiteral("A4"), CellValue::Date(Wall(2024, 10, 27, 2, 30, 15)));
    sheet.SetCell(QStringLiteral("A5"),
                  CellValue::Date(Wall(2025, 1, 1)));  // a date cell keeps its format
    sheet.SetCell(QStringLiteral("A7"), CellValue::Boolean(false));
    sheet.SetCell(QStringLiteral("A9"), CellValue::Number(1));  // a formula is replaced
    sheet.SetCell(QStringLiteral("A19"),
                  CellValue::Number(19));  // a new row before rows without numbers
    sheet.SetCell(QStringLiteral("D20"), CellValue::Number(5));  // after cells without addresses
    // A bare number takes a date format from its row (E30) or column (C40): 45382 reads back as
    // 2024-03-31, and 45383 as the next day.
    sheet.SetCell(QStringLiteral("E30"), CellValue::Number(45382));  // the row's date format
    sheet.SetCell(QStringLiteral("C40"), CellValue::Number(45383));  // the column's date format
    // 1900-01-01 is the earliest date the 1900 system can store (serial 1), so one day earlier is
    // refused with a message that names the date.
    sheet.SetCell(QStringLiteral("Z100"), CellValue::Date(Wall(1900, 1, 1)));
    EXPECT_EQ(
        ErrorOf(
            [&] { sheet.SetCell(QStringLiteral("Z101"), CellValue::Date(Wall(1899, 12, 31))); }),
        QStringLiteral("Дату 31.12.1899 нельзя записать в ячейку: книга хранит даты с 1900 года."));

    const QString target = Scratch(QStringLiteral("kinds-written.xlsx"));
    // The target is removed first, so each run saves to a fresh path.
    QFile::remove(target);
    book.SaveAs(target);
    const Workbook saved = Workbook::Open(target);
    ExpectCells(saved.Sheet(1), {
                                    {"A1", Kind::Empty, {}},
                                    {"B1", Kind::Number, 7.0},
                                    {"A14", Kind::Empty, {}},
                                    {"A2", Kind::Number, -1.0 / 3.0},
                                    {"A3", Kind::Text, text},
                                    {"A4", Kind::Date, Wall(2024, 10, 27, 2, 30, 15)},
                                    {"A5", Kind::Date, Wall(2025, 1, 1)},
                                    {"A6", Kind::Date, Wall(2024, 3, 31, 2, 30)},
                                    {"A7", Kind::Boolean, false},
                                    {"A9", Kind::Number, 1.0},
                                    {"A10", Kind::Text, QStringLiteral("ok")},
                                    {"A19", Kind::Number, 19.0},
                                    {"A20", Kind::Number, 1.0},
                                    {"B20", Kind::Number, 2.0},
                                    {"D20", Kind::Number, 5.0},
                                    {"A21", Kind::Number, 3.0},
                                    {"E30", Kind::Date, Wall(2024, 3, 31)},
                                    {"C40", Kind::Date, Wall(2024, 4, 1)},
                                    {"Z100", Kind::Date, Wall(1900, 1, 1)},
                                });
    // The replaced formula leaves the calculation chain, which is dropped
    // with its references; the unknown part stays.
    const auto parts = spreadsheet_fixtures::ZipEntries(target);
    EXPECT_FALSE(parts.contains(QStringLiteral("xl/calcChain.xml")));
    EXPECT_FALSE(parts.value(QStringLiteral("xl/_rels/workbook.xml.rels")).contains("calcChain"));
    EXPECT_FALSE(parts.value(QStringLiteral("[Content_Types].xml")).contains("calcChain"));
    // An unknown part is copied byte for byte.
    EXPECT_EQ(parts.value(QStringLiteral("docProps/custom.xml")),
              spreadsheet_fixtures::ZipEntries(Fixture(QStringLiteral("kinds.xlsx")))
                  .value(QStringLiteral("docProps/custom.xml")));
    const QStringList dump = spreadsheet_fixtures::OtherReaderDump(target);
    // The second reader sees the exact seconds written to A4.
    EXPECT_TRUE(dump.contains(QStringLiteral("Лист1!A4\tdatetime\t2024-10-27 02:30:15")))
        << dump.join(u'\n').toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("Лист1!D20\tint\t5")));
    // An existing calcPr keeps its calcId, and fullCalcOnLoad is added to it.
    EXPECT_TRUE(parts.value(QStringLiteral("xl/workbook.xml"))
                    .contains("<calcPr calcId=\"191029\" fullCalcOnLoad=\"1\"/>"));
}

TEST(SpreadsheetWrite, DatesInAWorkbookWithoutStylesGetAFormatTable) {
    const Workbook book = Workbook::Open(Fixture(QStringLiteral("minimal.xlsx")));
    // minimal.xlsx has no style part of its own, so writing a date must add a format table for B1
    // to read back as a date.
    book.Sheet(1).SetCell(QStringLiteral("B1"), CellValue::Date(Wall(2024, 3, 31)));
    const QString target = Scratch(QStringLiteral("minimal-date.xlsx"));
    QFile::remove(target);
    book.SaveAs(target);
    ExpectCells(Workbook::Open(target).Sheet(1),
                {{"A1", Kind::Number, 1.0}, {"B1", Kind::Date, Wall(2024, 3, 31)}});
    // A workbook without calcPr gets one, placed right after the sheets list.
    EXPECT_TRUE(spreadsheet_fixtures::ZipEntries(target)
                    .value(QStringLiteral("xl/workbook.xml"))
                    .contains("</sheets><calcPr fullCalcOnLoad=\"1\"/></workbook>"));
    const QStringList dump = spreadsheet_fixtures::OtherReaderDump(target);
    EXPECT_TRUE(dump.contains(QStringLiteral("Sheet1!B1\tdatetime\t2024-03-31 00:00:00")))
        << dump.join(u'\n').toStdString();
}

TEST(SpreadsheetWrite, PrefixedElementsAndUtf16PartsAreWrittenBackTheSameWay) {
    const Workbook book = Workbook::Open(Fixture(QStringLiteral("prefixed.xlsx")));
    const Worksheet sheet = book.Sheet(1);
    EXPECT_EQ(sheet.Cell(QStringLiteral("A1")), CellValue::Text(QStringLiteral("Привет")));
    // start resolves to B2 in this workbook, so the column/row overload of PasteText fills B2 and
    // C2.
    const CellPosition start = sheet.NamedCell(QStringLiteral("start"));
    sheet.PasteText(start.column, start.row, QStringLiteral("1\tдва"), QLocale::c());
    const QString target = Scratch(QStringLiteral("prefixed-written.xlsx"));
    QFile::remove(target);
    book.SaveAs(target);
    ExpectCells(Workbook::Open(target).Sheet(1), {{"A1", Kind::Text, QStringLiteral("Привет")},
                                                  {"B2", Kind::Number, 1.0},
                                                  {"C2", Kind::Text, QStringLiteral("два")}});
    const QByteArray part =
        spreadsheet_fixtures::ZipEntries(target).value(QStringLiteral("xl/worksheets/sheet1.xml"));
    // The part must still begin with the little-endian UTF-16 byte order mark; the text after
    // those two bytes is read as size−2 bytes, that is (size−2)/2 UTF-16 code units.
    ASSERT_TRUE(part.startsWith("\xFF\xFE"));
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(part.constData() + 2),
                                            (part.size() - 2) / 2);
    // The new row and cell are written with the same x: prefix as the existing elements.
    EXPECT_TRUE(text.contains(QStringLiteral("<x:row r=\"2\"><x:c r=\"B2\"><x:v>1</x:v></x:c>")))
        << text.toStdString();
    const QStringList dump = spreadsheet_fixtures::OtherReaderDump(target);
    EXPECT_TRUE(dump.contains(QStringLiteral("Data!C2\tstr\tдва")))
        << dump.join(u'\n').toStdString();
}

TEST(SpreadsheetWrite, FormulasSpreadOverSeveralCellsAreNotBroken) {
    const Workbook book = Workbook::Open(Fixture(QStringLiteral("shared_formula.xlsx")));
    const Worksheet sheet = book.Sheet(1);
    // A1 holds a formula shared with other cells, and C3 lies inside an array formula; writing to
    // either is refused with a message naming the cell and the sheet.
    EXPECT_EQ(ErrorOf([&] { sheet.SetCell(QStringLiteral("A1"), CellValue::Number(1)); }),
              QStringLiteral("Ячейка A1 листа «Sheet1» хранит формулу, общую с другими ячейками: "
                             "её нельзя изменить."));
    EXPECT_EQ(
        ErrorOf([&] { sheet.SetCell(QStringLiteral("C3"), CellValue::Number(1)); }),
        QStringLiteral("Ячейка C3 листа «Sheet1» входит в формулу массива: её нельзя изменить."));
    // A cell that only follows a shared formula can be overwritten.
    sheet.SetCell(QStringLiteral("A2"), CellValue::Number(2));  // a follower of the shared formula
    EXPECT_EQ(sheet.Cell(QStringLiteral("A2")), CellValue::Number(2));
}

TEST(SpreadsheetWrite, ATemplateIsSavedAsAWorkbook) {
    const Workbook book = Workbook::Open(Fixture(QStringLiteral("template.xltx")));
    const QString target = Scratch(QStringLiteral("from-template.xlsx"));
    QFile::remove(target);
    book.SaveAs(target);
    const QByteArray types =
        spreadsheet_fixtures::ZipEntries(target).value(QStringLiteral("[Content_Types].xml"));
    // Saving as .xlsx switches the main content type from template to workbook.
    EXPECT_TRUE(types.contains("spreadsheetml.sheet.main+xml"));
    EXPECT_FALSE(types.contains("template.main+xml"));
}

TEST(SpreadsheetWrite, SaveRefusalsWriteNothing) {
    // The scratch folder is taken from a scratch path, since Scratch gives only file paths.
    const QString scratch = QFileInfo(Scratch(QStringLiteral("x"))).path();
    const QString copy = ScratchCopy(QStringLiteral("minimal.xlsx"), QStringLiteral("source.xlsx"));
    const QString existing =
        ScratchCopy(QStringLiteral("kinds.xlsx"), QStringLiteral("existing.xlsx"));
    // The snapshot is taken after both copies exist, so at the end any file created or changed by
    // a refused save shows up as a difference.
    const QStringList state = spreadsheet_fixtures::FolderState(scratch);
    const QByteArray existingHash = Sha(existing);

    const Workbook legacy = Workbook::Open(Fixture(QStringLiteral("kinds.xls")));
    // A legacy workbook is refused even when saved to a new .xlsx path, and the message names the
    // source file.
    EXPECT_EQ(ErrorOf([&] { legacy.SaveAs(Scratch(QStringLiteral("legacy.xlsx"))); }),
              QStringLiteral("Книгу формата Excel 97-2003 («%1») нельзя сохранить: "
                             "сохраняются только книги .xlsx.")
                  .arg(Native(Fixture(QStringLiteral("kinds.xls")))));

    const Workbook book = Workbook::Open(copy);
    book.Sheet(1).SetCell(QStringLiteral("A1"), CellValue::Number(2));
    // Saving over the file the book was opened from is refused, even after an edit.
    EXPECT_EQ(ErrorOf([&] { book.SaveAs(copy); }),
              QStringLiteral("Книгу нельзя сохранить в файл, из которого она создана («%1»).")
                  .arg(Native(copy)));
    EXPECT_EQ(ErrorOf([&] { book.SaveAs(Scratch(QStringLiteral("report.xls"))); }),
              QStringLiteral("Книга сохраняется только в файл с расширением .xlsx, а не «%1».")
                  .arg(Native(Scratch(QStringLiteral("report.xls")))));
    const QString noFolder = Scratch(QStringLiteral("no such folder/report.xlsx"));
    // Only the prefix is checked; the rest of the message comes from the failed write and can
    // differ between systems.
    EXPECT_TRUE(
        ErrorOf([&] { book.SaveAs(noFolder); })
            .startsWith(
                QStringLiteral("Не удалось сохранить книгу в файл «%1»: ").arg(Native(noFolder))));
    const Workbook macros = Workbook::Open(Fixture(QStringLiteral("macros.xlsm")));
    EXPECT_EQ(ErrorOf([&] { macros.SaveAs(existing); }),
              QStringLiteral("Книгу с макросами («%1») нельзя сохранить в формате .xlsx.")
                  .arg(Native(Fixture(QStringLiteral("macros.xlsm")))));

    EXPECT_EQ(spreadsheet_fixtures::FolderState(scratch), state);
    EXPECT_EQ(Sha(existing), existingHash);
    // The copy still holds its original 1, while the edit to 2 stayed in memory only.
    EXPECT_EQ(Workbook::Open(copy).Sheet(1).Cell(QStringLiteral("A1")), CellValue::Number(1));
}

// ---- bad input ------------------------------------------------------------------------------

TEST(SpreadsheetBadInput, EachBadFileGivesItsMessageAndWritesNothing) {
    const QString folder = QFileInfo(Fixture(QStringLiteral("kinds.xlsx"))).path();
    const QStringList state = spreadsheet_fixtures::FolderState(folder);
    const auto message = [](const char* pattern, const QString& name) {
        return QString::fromUtf8(pattern).arg(Native(Fixture(name)));
    };
    struct Case {
        const char* file;
        const char* message;
    };
    // Each case must give its message exactly, with the fixture's native path. Unreadable, foreign
    // and encrypted files of both formats are covered, as are the two oversized ones.
    const std::vector<Case> cases = {
        {"missing.xlsx", "Файл «%1» не найден."},
        {"text.xlsx", "Файл «%1» не является книгой Excel."},
        {"plain_zip.xlsx", "Файл «%1» не является книгой Excel."},
        {"compound_not_workbook.xls", "Файл «%1» не является книгой Excel."},
        {"encrypted.xlsx", "Книга Excel «%1» защищена паролем: её нельзя прочитать."},
        {"encrypted.xls", "Книга Excel «%1» защищена паролем: её нельзя прочитать."},
        {"bomb.xlsx", "Книга Excel «%1» слишком велика для обработки."},
        {"huge.xlsx", "Книга Excel «%1» слишком велика для обработки."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString name = QString::fromUtf8(c.file);
        EXPECT_EQ(ErrorOf([&] { Workbook::Open(Fixture(name)); }), message(c.message, name));
    }
    // A damaged file's message ends with a detail that depends on the damage, so only the common
    // prefix is checked.
    for (const char* damaged : {"truncated.xlsx", "truncated.xls", "bad_xml.xlsx", "dtd.xlsx"}) {
        SCOPED_TRACE(damaged);
        const QString name = QString::fromUtf8(damaged);
        EXPECT_TRUE(ErrorOf([&] {
                        Workbook::Open(Fixture(name));
                    }).startsWith(message("Книга Excel «%1» повреждена (", name)));
    }
    // A folder path opens as "not a workbook" rather than failing in some other way.
    EXPECT_EQ(ErrorOf([&] { Workbook::Open(folder); }),
              QStringLiteral("Файл «%1» не является книгой Excel.").arg(Native(folder)));
    // Opening bad files must not write anything next to them.
    EXPECT_EQ(spreadsheet_fixtures::FolderState(folder), state);
}

TEST(SpreadsheetBadInput, LimitsStopOversizedWorkbooksEarly) {
    platform::SpreadsheetLimits limits;
    // Both kinds fixtures hold far more than 5 cells, so the check must stop them while they are
    // being read.
    limits.maxCells = 5;
    for (const char* name : {"kinds.xlsx", "kinds.xls"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ErrorOf([&] { Workbook::Open(Fixture(QString::fromUtf8(name)), limits); }),
                  QStringLiteral("Книга Excel «%1» слишком велика для обработки.")
                      .arg(Native(Fixture(QString::fromUtf8(name)))));
    }
    // The zip bomb is refused by the limit of one unpacked part.
    platform::SpreadsheetLimits partLimit;
    partLimit.maxPartBytes = 1024 * 1024;
    // The total limit is raised to 2^40 bytes, so only the 1 MiB limit on a single part can refuse
    // the bomb.
    partLimit.maxUnpackedBytes = 1LL << 40;
    EXPECT_EQ(ErrorOf([&] { Workbook::Open(Fixture(QStringLiteral("bomb.xlsx")), partLimit); }),
              QStringLiteral("Книга Excel «%1» слишком велика для обработки.")
                  .arg(Native(Fixture(QStringLiteral("bomb.xlsx")))));
}

TEST(SpreadsheetBadInput, NullHandlesAreRefused) {
    // Default-constructed handles refer to no workbook, and every call on them throws the same
    // message.
    EXPECT_EQ(ErrorOf([] { Worksheet().Cell(1, 1); }), QStringLiteral("Книга Excel не открыта."));
    EXPECT_EQ(ErrorOf([] { Workbook().Sheet(1); }), QStringLiteral("Книга Excel не открыта."));
    EXPECT_EQ(ErrorOf([] { Workbook().SaveAs(Scratch(QStringLiteral("null.xlsx"))); }),
              QStringLiteral("Книга Excel не открыта."));
    // A refused save on a null handle leaves no file behind.
    EXPECT_FALSE(QFile::exists(Scratch(QStringLiteral("null.xlsx"))));
}

TEST(SpreadsheetBadInput, SheetNumbersOutsideTheWorkbook) {
    const Workbook book = Workbook::Open(Fixture(QStringLiteral("kinds.xlsx")));
    // kinds.xlsx has two worksheets, so 0, 3 and −1 are all out of range; the message repeats the
    // number as given, −1 included.
    for (const int index : {0, 3, -1}) {
        EXPECT_EQ(ErrorOf([&] { book.Sheet(index); }),
                  QStringLiteral("В книге «%1» нет рабочего листа с номером %2.")
                      .arg(Native(Fixture(QStringLiteral("kinds.xlsx"))))
                      .arg(index));
    }
}

}  // namespace

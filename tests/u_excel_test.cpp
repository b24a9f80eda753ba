/*
 * Tests the spreadsheet unit against real workbook files: column letters and cell addresses, the
 * availability check, typed reads from .xlsx and .xls fixtures, text forms that follow the locale,
 * refusal of addresses outside the table, named-cell lookup, and filling a template into a saved
 * report. ReadCell, WriteCell, FindNamedCell and PasteText act on the unit's shared ExcelBook and
 * ExcelSheet. The ExcelUnit fixture empties both around each test, and OpenLikeTheCallers sets
 * them in the program's own order before any read or write. Messages from ExcelAvailable go to a
 * replaceable sink, which SinkCapture swaps in for one test.
 */
#include "common/core/u_excel.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <climits>

#include "spreadsheet_fixtures.h"

using namespace common;

using spreadsheet_fixtures::Fixture;
using spreadsheet_fixtures::Scratch;

namespace {

// Builds the UTC date-time that ReadCell is expected to give for date cells, so comparisons match
// in time spec as well as in value.
QDateTime Wall(int y, int mo, int d, int h = 0, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

// Catches what ExcelAvailable reports while it lives.
class SinkCapture {
  public:
    // Each reported text is appended. The destructor installs an empty sink so that later reports
    // never reach this destroyed object.
    SinkCapture() {
        SetExcelMessageSink([this](const QString& text) { texts.append(text); });
    }
    ~SinkCapture() { SetExcelMessageSink({}); }
    QStringList texts;
};

// The unit's workbook and worksheet are shared: each test starts without them.
class ExcelUnit : public ::testing::Test {
  protected:
    // Resetting after the test as well means a test that stops midway leaves no workbook or
    // worksheet for the next test.
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        ExcelBook = platform::Workbook();
        ExcelSheet = platform::Worksheet();
    }
    // The caller's steps of opening a workbook: alerts off, availability,
    // a new workbook from the file, its first worksheet, hidden.
    static bool OpenLikeTheCallers(TExcelApplication& ea, const QString& file) {
        // On a fresh application this first call also connects it, as the availability test shows.
        ea.SetDisplayAlerts(false, kExcelLcid);
        if (!ExcelAvailable(ea)) {
            return false;
        }
        ExcelBook = ea.WorkbooksAdd(file, kExcelLcid);
        // Worksheets are counted from 1, so this is the workbook's first sheet.
        ExcelSheet = ExcelBook.Sheet(1);
        ea.SetVisible(false, kExcelLcid);
        return true;
    }
};

// Connect always throws. Any step that needs the engine fails, which lets the test check that
// ExcelAvailable reports the failure and returns false instead of throwing.
class UnavailableExcel : public TExcelApplication {
  public:
    void Connect() override { throw platform::Error(QStringLiteral("no engine")); }
};

// Each column n maps to letters in base 26 without a zero digit. For example, 27 = 1·26+1 gives
// "AA", 53 = 2·26+1 gives "BA", and 234 = 8·26+26 gives "HZ", the last column the table accepts.
TEST(ExcelColumns, ColumnLettersAsTheTableGivesThem) {
    const std::vector<std::pair<int, const char*>> cases = {
        {1, "A"},   {2, "B"},   {26, "Z"},   {27, "AA"},  {52, "AZ"},  {53, "BA"},
        {78, "BZ"}, {79, "CA"}, {208, "GZ"}, {209, "HA"}, {234, "HZ"},
    };
    for (const auto& [column, letters] : cases) {
        EXPECT_EQ(ColumnLetters(column), QString::fromLatin1(letters)) << column;
    }
    // Outside 1 ... 234 the text is no column name.
    static const QRegularExpression columnName(QStringLiteral("^[A-Z]{1,3}$"));
    // The extremes INT_MAX and INT_MIN are included to show that even they give text that does not
    // match a column name.
    for (const int column : {0, -1, -100, 235, 260, 1000, INT_MAX, INT_MIN}) {
        EXPECT_FALSE(columnName.match(ColumnLetters(column)).hasMatch())
            << column << " " << ColumnLetters(column).toStdString();
    }
    // The exact out-of-range texts are pinned: 0 gives "@", the character before 'A', and 235
    // gives "H[", with '[' being the character after 'Z'. Callers must keep columns within 1…234
    // themselves.
    EXPECT_EQ(ColumnLetters(0), QStringLiteral("@"));
    EXPECT_EQ(ColumnLetters(235), QStringLiteral("H["));
}

TEST(ExcelColumns, CellAddressJoinsLettersAndRow) {
    // For example, column 28 = 1·26+2 gives "AB", and row 3 is appended to give "AB3".
    EXPECT_EQ(CellAddress(28, 3), QStringLiteral("AB3"));
    EXPECT_EQ(CellAddress(2, 7), QStringLiteral("B7"));
    EXPECT_EQ(CellAddress(234, 65536), QStringLiteral("HZ65536"));
}

// The instance number changes after ExcelAvailable, so the check replaces the connected instance
// with a new one. That new instance has alerts on again, and a successful check reports nothing.
TEST_F(ExcelUnit, AvailabilityStartsANewInstanceEachTime) {
    SinkCapture sink;
    TExcelApplication ea;
    EXPECT_FALSE(ea.Connected());
    ea.SetDisplayAlerts(false);  // the first call connects
    const int first = ea.Instance();
    EXPECT_NE(first, 0);
    EXPECT_FALSE(ea.DisplayAlerts());
    EXPECT_EQ(ea.Instance(), first);
    ASSERT_TRUE(ExcelAvailable(ea));
    EXPECT_NE(ea.Instance(), first);
    EXPECT_TRUE(ea.DisplayAlerts());  // a new instance has its alerts on
    EXPECT_TRUE(sink.texts.isEmpty());
}

// A failed check sends exactly one text to the sink and leaves the application unconnected.
TEST_F(ExcelUnit, UnavailableLayerIsReportedOnceAndGivesFalse) {
    SinkCapture sink;
    UnavailableExcel ea;
    EXPECT_FALSE(ExcelAvailable(ea));
    EXPECT_EQ(sink.texts, QStringList{QStringLiteral("Excel не доступен")});
    EXPECT_FALSE(ea.Connected());
}

// Both file formats must give the same typed values: numbers as doubles, text, dates as UTC
// date-times, booleans, an error cell as its display text, and an empty cell as an invalid
// QVariant.
TEST_F(ExcelUnit, ImportReadsEachKindOfCell) {
    for (const char* file : {"kinds.xlsx", "kinds.xls"}) {
        SCOPED_TRACE(file);
        TExcelApplication ea;
        ASSERT_TRUE(OpenLikeTheCallers(ea, Fixture(QString::fromLatin1(file))));
        EXPECT_FALSE(ea.Visible());
        EXPECT_EQ(ReadCell(1, 1), QVariant(12.5));
        EXPECT_EQ(ReadCell(1, 2), QVariant(QStringLiteral("Текст")));
        EXPECT_EQ(ReadCell(1, 5), QVariant(Wall(2024, 3, 31)));
        EXPECT_EQ(ReadCell(1, 5).toDateTime().timeSpec(), Qt::UTC);
        EXPECT_EQ(ReadCell(1, 7), QVariant(true));
        EXPECT_EQ(ReadCell(1, 8), QVariant(QStringLiteral("#DIV/0!")));
        EXPECT_EQ(ReadCell(1, 9), QVariant(25.0));
        EXPECT_EQ(ReadCell(1, 11), QVariant(-100.0));
        EXPECT_FALSE(ReadCell(3, 50).isValid());  // empty
        ea.SetDisplayAlerts(false);
        ea.Quit();
    }
}

// ReadCellValue tells a formula with no stored result (Uncalculated) apart from an Empty cell,
// while ReadCell gives an invalid value for both. For example, B3 (column 2, row 3) holds 101, and
// B5 holds =B3*2 with no result stored.
TEST_F(ExcelUnit, AFormulaWithoutResultIsToldFromAnEmptyCell) {
    for (const char* file : {"library_day.xlsx", "library_day.xls"}) {
        SCOPED_TRACE(file);
        TExcelApplication ea;
        ASSERT_TRUE(OpenLikeTheCallers(ea, Fixture(QString::fromLatin1(file))));
        using Kind = platform::CellValue::Kind;
        EXPECT_EQ(ReadCellValue(2, 5).kind, Kind::Uncalculated);  // =B3*2
        EXPECT_EQ(ReadCellValue(2, 27).kind, Kind::Empty);
        EXPECT_EQ(ReadCellValue(2, 3), platform::CellValue::Number(101));
        // ReadCell gives the value a formula was last calculated to: none.
        EXPECT_FALSE(ReadCell(2, 5).isValid());
        EXPECT_THROW(ReadCellValue(0, 1), platform::Error);
    }
}

TEST_F(ExcelUnit, TextFormsFollowTheLocale) {
    // The default locale is saved here and restored at the end, so the Russian default does not
    // leak into other tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Under the Russian locale, numbers use a decimal comma and whole numbers lose their fraction,
    // dates read dd.MM.yyyy, text passes through unchanged, and an invalid value gives an empty
    // string.
    EXPECT_EQ(ExcelValueText(QVariant(12.5)), QStringLiteral("12,5"));
    EXPECT_EQ(ExcelValueText(QVariant(-100.0)), QStringLiteral("-100"));
    EXPECT_EQ(ExcelValueText(QVariant(Wall(2024, 3, 31))), QStringLiteral("31.03.2024"));
    EXPECT_EQ(ExcelValueText(QVariant()), QString());
    EXPECT_EQ(ExcelValueText(QVariant(QStringLiteral("12,5"))), QStringLiteral("12,5"));
    QLocale::setDefault(saved);
}

// Unlike ColumnLetters, reads, writes and pastes throw on columns 0, −3 and 235 and on rows 0 and
// −1.
TEST_F(ExcelUnit, AddressesOutsideTheTableAreRefused) {
    TExcelApplication ea;
    ASSERT_TRUE(OpenLikeTheCallers(ea, Fixture(QStringLiteral("kinds.xlsx"))));
    for (const int column : {0, -3, 235}) {
        SCOPED_TRACE(column);
        EXPECT_THROW(ReadCell(column, 1), platform::Error);
        EXPECT_THROW(WriteCell(column, 1, 1.0), platform::Error);
    }
    EXPECT_THROW(ReadCell(1, 0), platform::Error);
    EXPECT_THROW(ReadCell(1, -1), platform::Error);
    EXPECT_THROW(PasteText(ExcelSheet, CellAddress(0, 1), QStringLiteral("1")), platform::Error);
}

// Every miss sets both outputs to −1, whether there is no worksheet yet or the name is absent. The
// name "start" is found at column 2, row 6 (B6).
TEST_F(ExcelUnit, NamedCellsAndMissingNames) {
    int column = 0;
    int row = 0;
    // No worksheet yet.
    EXPECT_FALSE(FindNamedCell(column, row, QStringLiteral("period")));
    EXPECT_EQ(column, -1);
    EXPECT_EQ(row, -1);

    TExcelApplication ea;
    ASSERT_TRUE(OpenLikeTheCallers(ea, Fixture(QStringLiteral("Квадрол.xlsx"))));
    ASSERT_TRUE(FindNamedCell(column, row, QStringLiteral("start")));
    EXPECT_EQ(column, 2);
    EXPECT_EQ(row, 6);
    EXPECT_FALSE(FindNamedCell(column, row, QStringLiteral("absent")));
    EXPECT_EQ(column, -1);
    EXPECT_EQ(row, -1);

    // Opening a second workbook replaces the shared worksheet, and this file has no "period" name.
    ASSERT_TRUE(OpenLikeTheCallers(ea, Fixture(QStringLiteral("kinds.xls"))));
    EXPECT_FALSE(FindNamedCell(column, row, QStringLiteral("period")));
    EXPECT_EQ(column, -1);
    EXPECT_EQ(row, -1);
}

TEST_F(ExcelUnit, ReportOfTheDayIsANewWorkbookAndTheTemplateStaysAsItWas) {
    const QString templatePath = Fixture(QStringLiteral("Квадрол.xlsx"));
    const QByteArray before = spreadsheet_fixtures::FileBytes(templatePath);
    TExcelApplication ea;
    ASSERT_TRUE(OpenLikeTheCallers(ea, templatePath));

    int column = 0;
    int row = 0;
    ASSERT_TRUE(FindNamedCell(column, row, QStringLiteral("period")));
    // The date written to "period" is read back later from B2 as a UTC date-time, and the group
    // from B3.
    WriteCell(column, row, QDate(2024, 10, 27));
    ASSERT_TRUE(FindNamedCell(column, row, QStringLiteral("group")));
    WriteCell(column, row, QStringLiteral("Подстанция 1"));
    ASSERT_TRUE(FindNamedCell(column, row, QStringLiteral("start")));
    // 24 lines of contract, plan and consumption; no line feed after the last.
    QStringList lines;
    // Each line holds three tab-separated cells. Hour 5 is two tabs only, so all three of its
    // cells stay empty, and hour 6 leaves its middle cell empty.
    for (int hour = 0; hour < 24; ++hour) {
        lines.append(hour == 5 ? QStringLiteral("\t\t")
                               : QStringLiteral("%1\t%2\t%3")
                                     .arg(hour * 0.1)
                                     .arg(hour == 6 ? QString() : QString::number(hour))
                                     .arg(hour * 2));
    }
    const QString block = lines.join(QLatin1Char('\n'));
    ASSERT_FALSE(block.endsWith(QLatin1Char('\n')));
    // The paste starts at B6, so hour h lands in row 6+h. Hour 23 therefore ends at row 29, and
    // the template's total row 30 stays intact.
    PasteText(ExcelSheet, CellAddress(column, row), block);

    const QString saved = Scratch(QStringLiteral("report-27.10.2024.xlsx"));
    // A report left by an earlier run is removed so that SaveAs writes a new file.
    QFile::remove(saved);
    ExcelBook.SaveAs(saved);
    // Saving under a new name must leave the template file byte for byte as it was.
    EXPECT_EQ(spreadsheet_fixtures::FileBytes(templatePath), before);

    ASSERT_TRUE(OpenLikeTheCallers(ea, saved));
    EXPECT_EQ(ReadCell(2, 2), QVariant(Wall(2024, 10, 27)));
    EXPECT_EQ(ReadCell(2, 3), QVariant(QStringLiteral("Подстанция 1")));
    for (int hour = 0; hour < 24; ++hour) {
        SCOPED_TRACE(hour);
        const int r = 6 + hour;
        if (hour == 5) {
            EXPECT_FALSE(ReadCell(2, r).isValid());
            EXPECT_FALSE(ReadCell(3, r).isValid());
            EXPECT_FALSE(ReadCell(4, r).isValid());
            continue;
        }
        EXPECT_DOUBLE_EQ(ReadCell(2, r).toDouble(), hour * 0.1);
        if (hour == 6) {
            EXPECT_FALSE(ReadCell(3, r).isValid());
        } else {
            EXPECT_EQ(ReadCell(3, r), QVariant(double(hour)));
        }
        EXPECT_EQ(ReadCell(4, r), QVariant(double(hour * 2)));
    }
    // Row 30 of column B stays empty and its label in column A survives, which shows the paste
    // wrote nothing past its 24 rows.
    EXPECT_EQ(ReadCell(2, 30), QVariant());
    EXPECT_EQ(ReadCell(1, 30), QVariant(QStringLiteral("Итого")));
}

TEST_F(ExcelUnit, AMissingWorkbookFileIsAnError) {
    TExcelApplication ea;
    ea.SetDisplayAlerts(false);
    ASSERT_TRUE(ExcelAvailable(ea));
    const QString missing = Scratch(QStringLiteral("нет такого.xls"));
    // A missing file must raise platform::Error whose text quotes the path exactly.
    try {
        ea.WorkbooksAdd(missing);
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Файл «%1» не найден.").arg(missing));
    }
    // The fixture reset cleared ExcelSheet and the failed WorkbooksAdd set nothing, so reading has
    // no worksheet and throws.
    EXPECT_THROW(ReadCell(1, 1), platform::Error);  // no worksheet was set
}

}  // namespace

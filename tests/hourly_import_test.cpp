/*
 * Checks the hourly import helpers: hour labels of keys, locale-aware reading of fill values and
 * coordinates, the rule that turns a spreadsheet cell into a Double or Null, and the Russian
 * messages built from an HourlyImportResult. Each test feeds literal inputs, mostly under both a
 * Russian and a C locale, and compares exact results. The message tests build results with Block
 * and Unwritten, which set the fields that ImportMessage and ImportStoppedMessage read: column,
 * row, sheet, cellsRead, complete, firstMissingHour, nothingWritten, reason and uncalculatedHours.
 */
#include "common/core/hourly_import.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "common/core/hour_key.h"
#include "platform/core/errors.h"
#include "platform/core/wall_clock.h"

using namespace common;

namespace {

// The two locales differ in their decimal separator, a comma for the Russian one and a point for
// C, and the parsing tables below turn on that difference.
const QLocale kRussian(QLocale::Russian, QLocale::Russia);
const QLocale kC = QLocale::c();

// ImportCellValue signals a missing value by a null QVariant, so this wrapper names the check the
// cell rule relies on.
bool IsNull(const QVariant& v) {
    return v.isNull();
}

// Hour h of a day is labelled by the hour it ends: key 10 gives 09:00-10:00, and key 24 wraps to
// 23:00-00:00.
TEST(HourLabels, EachKeyShowsTheHourItEnds) {
    const QDate day(2024, 12, 31);
    const std::pair<int, const char*> cases[] = {
        {1, "00:00-01:00"},  {2, "01:00-02:00"},  {10, "09:00-10:00"},
        {11, "10:00-11:00"}, {23, "22:00-23:00"}, {24, "23:00-00:00"},
    };
    for (const auto& [hour, label] : cases) {
        // HourKeyLabel of a key and HourLabel of its number must agree, so one table drives both.
        EXPECT_EQ(HourKeyLabel(HourKey(day, hour)), QString::fromLatin1(label)) << hour;
        EXPECT_EQ(HourLabel(hour), QString::fromLatin1(label)) << hour;
    }
    // Only the 23:59 key of hour 24 reads as the hour to midnight.
    EXPECT_EQ(HourKeyLabel(platform::WallClock(day, QTime(23, 0))), QStringLiteral("22:00-23:00"));
    // The minutes do not move the label: 12:59 still reads as 11:00-12:00, just as 23:00 reads as
    // 22:00-23:00.
    EXPECT_EQ(HourKeyLabel(platform::WallClock(day, QTime(12, 59))), QStringLiteral("11:00-12:00"));
    // An invalid date-time has no hour, so its label is empty.
    EXPECT_EQ(HourKeyLabel(QDateTime()), QString());
}

// FillValue returns an empty optional for refused text rather than zero; each case lists the
// expected result per locale, and an empty optional means refused.
TEST(FillValues, ReadWithTheLocalesDecimalSeparatorElseRefused) {
    using V = std::optional<double>;
    struct Case {
        const char* text;
        V russian;
        V c;
    };
    // Surrounding spaces are trimmed and exponents are read, but thousands separators, inf and nan
    // are refused, and so are large magnitudes: 9e299 passes while 1e300, -1e308 and the largest
    // double are refused.
    const Case cases[] = {
        {"12,5", 12.5, {}},
        {"12.5", {}, 12.5},
        {"5", 5, 5},
        {" 7 ", 7, 7},
        {"-3", -3, -3},
        {"0", 0, 0},
        {"", {}, {}},
        {"abc", {}, {}},
        {"1e3", 1000, 1000},
        {"1 000", {}, {}},
        {"1,000.5", {}, {}},
        {"inf", {}, {}},
        {"nan", {}, {}},
        {"-100", -100, -100},
        // Beyond the numbers the monitors compute with.
        {"9e299", 9e299, 9e299},
        {"1e300", {}, {}},
        {"-1e308", {}, {}},
        {"1.7976931348623157e308", {}, {}},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(FillValue(text, kRussian), c.russian) << c.text;
        EXPECT_EQ(FillValue(text, kC), c.c) << c.text;
    }
    // RequireFillValue returns the number or throws platform::Error whose text quotes the input in
    // guillemets.
    EXPECT_EQ(RequireFillValue(QStringLiteral("2,5"), kRussian), 2.5);
    try {
        RequireFillValue(QStringLiteral("12.5"), kRussian);
        ADD_FAILURE() << "a point is no decimal separator here";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.text(), QStringLiteral("«12.5» не является числом."));
    }
}

// CoordinateValue reads a whole integer; -100 is refused like text, and so are fractions, trailing
// letters, a bare sign and 99999999999, which is beyond the int range.
TEST(CoordinateFields, AnyIntegerButMinus100) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"1", 1},
        {"0", 0},
        {"-5", -5},
        {"234", 234},
        {"65530", 65530},
        {" 7", 7},
        {"", std::nullopt},
        {"a", std::nullopt},
        {"1a", std::nullopt},
        {"1.5", std::nullopt},
        {"-100", std::nullopt},
        {"99999999999", std::nullopt},
        {"-", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(CoordinateValue(QString::fromUtf8(text)), expected) << text;
    }
}

// ImportCellValue works by cell type: numbers pass as Double unless exactly -100, text goes
// through FillValue for the locale, and dates, date-times and booleans give Null under either
// locale.
TEST(CellValueRule, EmptyTextDatesAndMinus100GiveNull) {
    struct Case {
        QVariant cell;
        QVariant russian;  // invalid: Null
        QVariant c;
    };
    const QDateTime date = platform::WallClock(QDate(2024, 3, 31));
    // -99.5 is kept, so only -100 itself marks a missing value; a numeric 1e300 passes even though
    // the same text would be refused.
    const Case cases[] = {
        {QVariant(), {}, {}},
        {12.5, 12.5, 12.5},
        {0.0, 0.0, 0.0},
        {-100.0, {}, {}},
        {-99.5, -99.5, -99.5},
        {QStringLiteral("12,5"), 12.5, {}},
        {QStringLiteral("12.5"), {}, 12.5},
        {QStringLiteral(" 8 "), 8.0, 8.0},
        {QStringLiteral("-100"), {}, {}},
        {QStringLiteral("abc"), {}, {}},
        {QStringLiteral(""), {}, {}},
        {QStringLiteral("#N/A"), {}, {}},
        {date, {}, {}},
        {platform::WallClock(QDate(2024, 3, 31), QTime(6, 30)), {}, {}},
        {true, {}, {}},
        {1e300, 1e300, 1e300},
    };
    for (const Case& c : cases) {
        for (const auto& [locale, expected] :
             {std::pair{kRussian, c.russian}, std::pair{kC, c.c}}) {
            const QVariant value = ImportCellValue(c.cell, locale);
            // An invalid expectation stands for Null; a valid one also requires the Double type,
            // so a number returned as text or integer fails.
            if (!expected.isValid()) {
                EXPECT_TRUE(IsNull(value)) << c.cell.toString().toStdString() << " gave "
                                           << value.toString().toStdString();
            } else {
                EXPECT_FALSE(IsNull(value)) << c.cell.toString().toStdString();
                EXPECT_EQ(value.typeId(), QMetaType::Double);
                EXPECT_EQ(value.toDouble(), expected.toDouble()) << c.cell.toString().toStdString();
            }
        }
    }
    // A number keeps all its digits, not just the 15 of its text.
    EXPECT_EQ(ImportCellValue(0.1 + 0.2, kC).toDouble(), 0.1 + 0.2);
}

// ImportStoppedMessage picks its wording from firstMissingHour: 1 to 24 names that hour and the
// hours left at zero, 0 means filling the day with zeros failed, and 25 means the load finished
// but the table was not reread.
TEST(ImportMessages, SayWhereTheImportStoppedAndWhatIsLeft) {
    HourlyImportResult r;
    r.complete = true;
    r.firstMissingHour = 25;
    // A complete import has nothing to report, even with firstMissingHour at 25.
    EXPECT_EQ(ImportStoppedMessage(QStringLiteral("ППП"), r), QString());

    r.complete = false;
    r.firstMissingHour = 8;
    r.reason = QStringLiteral("Ячейка вне листа: столбец 2, строка 65537.");
    EXPECT_EQ(ImportStoppedMessage(QStringLiteral("ППП"), r),
              QStringLiteral("Загрузка ППП из файла прервана на часе 8 (07:00-08:00): Ячейка вне "
                             "листа: столбец 2, строка 65537.\nЧасы с 8 по 24 остались со "
                             "значением 0."));
    // With hour 24 only one hour is left over, so the singular sentence replaces the range of
    // hours.
    r.firstMissingHour = 24;
    r.reason = QStringLiteral("отказ");
    EXPECT_EQ(ImportStoppedMessage(QStringLiteral("РД"), r),
              QStringLiteral("Загрузка РД из файла прервана на часе 24 (23:00-00:00): отказ\n"
                             "Час 24 остался со значением 0."));
    r.firstMissingHour = 0;
    EXPECT_EQ(ImportStoppedMessage(QStringLiteral("температуры"), r),
              QStringLiteral("Загрузка температуры из файла прервана при заполнении суток "
                             "нулями: отказ"));
    r.firstMissingHour = 25;
    EXPECT_EQ(ImportStoppedMessage(QStringLiteral("РД"), r),
              QStringLiteral("Загрузка РД из файла выполнена, но таблица не перечитана: отказ"));
    // A reason that looks like a placeholder stays as it is.
    r.firstMissingHour = 3;
    r.reason = QStringLiteral("%1 %2");
    EXPECT_TRUE(ImportStoppedMessage(QStringLiteral("РД"), r).contains(QStringLiteral("): %1 %2")));
}

// A block of the plan input from B3 of the sheet "План".
HourlyImportResult Block(int column = 2, int row = 3,
                         const QString& sheet = QStringLiteral("План")) {
    // A fully read block: 24 cells read and firstMissingHour 25, one past the last hour, so
    // ImportStoppedMessage stays silent.
    HourlyImportResult r;
    r.column = column;
    r.row = row;
    r.sheet = sheet;
    r.cellsRead = 24;
    r.complete = true;
    r.firstMissingHour = 25;
    return r;
}

// Appended when cells hold formulas without a stored result.
const QString kAdvice = QStringLiteral(
    "Откройте файл в Excel или другой программе электронных таблиц, сохраните его там и "
    "загрузите снова.");
// Appended when a block held no number at all.
const QString kCheckCoordinates =
    QStringLiteral("Проверьте координаты области загрузки на странице «Настройки».");

// Hour h of a block starting at row r is read from row r + h - 1, so from B3 hours 3 and 4 are
// B5:B6; consecutive hours merge into one range of cells and one range of hours.
TEST(ImportMessages, NameFormulasWithoutResultsByCellAndHour) {
    HourlyImportResult r = Block();
    EXPECT_EQ(ImportMessage(QStringLiteral("ППП"), r), QString());  // nothing to tell

    r.uncalculatedHours = {3, 4};
    EXPECT_EQ(ImportMessage(QStringLiteral("ППП"), r),
              QStringLiteral("Загрузка ППП из файла: в ячейках B5:B6 первого листа («План») "
                             "формулы без сохранённого результата, часы 3–4 (02:00-04:00) "
                             "оставлены без изменений. ") +
                  kAdvice);
    // Runs 1–3, 7 and 24 give B3:B5, B9 and B26, each run labelled from the start of its first
    // hour to the end of its last.
    r.uncalculatedHours = {1, 2, 3, 7, 24};
    EXPECT_EQ(ImportMessage(QStringLiteral("ППП"), r),
              QStringLiteral("Загрузка ППП из файла: в ячейках B3:B5, B9, B26 первого листа "
                             "(«План») формулы без сохранённого результата, часы 1–3 "
                             "(00:00-03:00), 7 (06:00-07:00), 24 (23:00-00:00) оставлены без "
                             "изменений. ") +
                  kAdvice);
    // Column 4 is D and, from row 5, hour 5 sits in D9; a single cell switches the sentence to
    // singular forms.
    r = Block(4, 5, QStringLiteral("%1 лист"));  // a name that looks like a placeholder
    r.uncalculatedHours = {5};
    EXPECT_EQ(ImportMessage(QStringLiteral("РД"), r),
              QStringLiteral("Загрузка РД из файла: в ячейке D9 первого листа («%1 лист») формула "
                             "без сохранённого результата, час 5 (04:00-05:00) оставлен без "
                             "изменений. ") +
                  kAdvice);

    // After a stop: the stop first, then the formulas.
    r = Block();
    r.complete = false;
    r.firstMissingHour = 8;
    r.reason = QStringLiteral("отказ");
    r.uncalculatedHours = {3};
    // When both apply, the stop message comes first and the formula sentence follows on a new
    // line, starting with a capital letter.
    EXPECT_EQ(ImportMessage(QStringLiteral("ППП"), r),
              ImportStoppedMessage(QStringLiteral("ППП"), r) +
                  QStringLiteral("\nВ ячейке B5 первого листа («План») формула без сохранённого "
                                 "результата, час 3 (02:00-03:00) оставлен без изменений. ") +
                  kAdvice);
    // Without uncalculated hours, only the stop message remains.
    r.uncalculatedHours.clear();
    EXPECT_EQ(ImportMessage(QStringLiteral("ППП"), r),
              ImportStoppedMessage(QStringLiteral("ППП"), r));
}

// A block from (column, row) that wrote nothing: `cellsRead` cells read, the
// next one refused for `reason`.
HourlyImportResult Unwritten(int column, int row, const QString& sheet, int cellsRead = 24,
                             const QString& reason = QString()) {
    // firstMissingHour is the hour after the last cell read, so a block that read 1 cell stopped
    // at hour 2.
    HourlyImportResult r = Block(column, row, sheet);
    r.complete = false;
    r.nothingWritten = true;
    r.cellsRead = cellsRead;
    r.firstMissingHour = cellsRead + 1;
    r.reason = reason;
    return r;
}

// For a block with nothingWritten, the range spans cellsRead cells down from (column, row): 24
// from A1 is A1:A24, column 28 is AB, and an empty sheet name drops the name in parentheses.
TEST(ImportMessages, ABlockWithoutNumbersNamesTheCellsItRead) {
    const QString plan = QStringLiteral("План");
    struct Case {
        HourlyImportResult result;
        QString text;
    };
    HourlyImportResult formulas = Unwritten(2, 3, plan);
    formulas.uncalculatedHours = {1, 2};
    const Case cases[] = {
        {Unwritten(1, 1, QStringLiteral("Лист1")),
         QStringLiteral("Загрузка ППП из файла: в ячейках A1:A24 первого листа («Лист1») нет ни "
                        "одного числа. Ничего не записано. ") +
             kCheckCoordinates},
        {Unwritten(28, 1, QString()),
         QStringLiteral("Загрузка ППП из файла: в ячейках AB1:AB24 первого листа нет ни одного "
                        "числа. Ничего не записано. ") +
             kCheckCoordinates},
        // Formulas without results among them: saving the file is the advice.
        {formulas,
         QStringLiteral("Загрузка ППП из файла: в ячейках B3:B26 первого листа («План») нет ни "
                        "одного числа. Ничего не записано. В ячейках B3:B4 формулы без "
                        "сохранённого результата. ") +
             kAdvice},
        // Reading stopped: one cell read, or none.
        {Unwritten(2, 1048576, plan, 1, QStringLiteral("Неверный адрес ячейки: «B1048577».")),
         QStringLiteral("Загрузка ППП из файла прервана на часе 2 (01:00-02:00): Неверный адрес "
                        "ячейки: «B1048577».\nВ ячейке B1048576 первого листа («План») нет числа. "
                        "Ничего не записано. ") +
             kCheckCoordinates},
        {Unwritten(0, 3, plan, 0, QStringLiteral("Неверный адрес ячейки: «@3».")),
         QStringLiteral("Загрузка ППП из файла прервана на часе 1 (00:00-01:00): Неверный адрес "
                        "ячейки: «@3».\nНичего не записано. ") +
             kCheckCoordinates},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ImportMessage(QStringLiteral("ППП"), c.result), c.text);
        // The stop of a block that wrote nothing is told here alone.
        EXPECT_EQ(ImportStoppedMessage(QStringLiteral("ППП"), c.result), QString());
    }
    // The name passed in only changes the opening words; the rest of the text stays the same.
    EXPECT_EQ(ImportMessage(QStringLiteral("температуры"), Unwritten(1, 1, plan)),
              QStringLiteral("Загрузка температуры из файла: в ячейках A1:A24 первого листа "
                             "(«План») нет ни одного числа. Ничего не записано. ") +
                  kCheckCoordinates);
}

}  // namespace

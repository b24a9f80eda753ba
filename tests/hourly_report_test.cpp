/*
 * Checks how an hourly day report is produced: ReportText as tab-separated text, and MakeDayReport
 * writing a new workbook from a template into a reports folder. Rows turns three values per hour
 * into TVal rows. DayReport then opens the saved workbook with the platform spreadsheet reader and
 * with a second reader from the fixtures to compare cells. Tests change the default QLocale, so
 * each fixture sets it back to C afterwards.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include "common/core/u_excel.h"
#include "hourly/core/HourlyReport.h"
#include "platform/core/errors.h"
#include "platform/core/wall_clock.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "spreadsheet_fixtures.h"

using namespace common;

namespace {

using namespace hourly;
using spreadsheet_fixtures::Fixture;

// A day of hour rows: the three volumes of each hour, Null where missing.
struct HourValues {
    // A std::nullopt member stands for a missing value and must come out as an empty field or an
    // empty cell.
    Variant rd;
    Variant ppp;
    Variant fact;
};

// Builds one TVal per entry only, so a short list leaves the remaining hours to the report code.
std::vector<TVal> Rows(const std::vector<HourValues>& values) {
    std::vector<TVal> rows(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        rows[i].rd = values[i].rd;
        rows[i].ppp = values[i].ppp;
        rows[i].fact = values[i].fact;
        rows[i].dev = 12.34;  // deviations and corridor are not reported
        rows[i].upper = 99.0;
    }
    return rows;
}

class ReportBlock : public ::testing::Test {
  protected:
    // The default locale is global, so leaving it Russian would change the separators in every
    // later test.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

// ReportText writes one line per hour with the three values joined by tabs, Null as an empty
// field, and no newline after the last line.
TEST_F(ReportBlock, TwentyFourLinesOfContractPlanAndConsumption) {
    QLocale::setDefault(QLocale::c());
    std::vector<HourValues> values(24, HourValues{10.0, 20.0, 30.0});
    values[1] = {10.0, std::nullopt, 31.5};         // no plan
    values[2] = {};                                 // no values at all
    values[3] = {0.4, 1.0 / 3.0, 1234567.125};      // every digit kept
    values[4] = {std::nullopt, std::nullopt, 7.0};  // consumption only
    values[23] = {-5.0, 0.0, 1e-7};
    const QString text = ReportText(Rows(values));
    EXPECT_FALSE(text.endsWith(QLatin1Char('\n')));
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 24);
    EXPECT_EQ(lines[0], QStringLiteral("10\t20\t30"));
    EXPECT_EQ(lines[1], QStringLiteral("10\t\t31.5"));
    EXPECT_EQ(lines[2], QStringLiteral("\t\t"));
    // Up to 15 significant digits are printed, so 1/3 becomes 0.333333333333333 while 1234567.125
    // keeps all its digits; 1e-7 prints as 1e-07.
    EXPECT_EQ(lines[3], QStringLiteral("0.4\t0.333333333333333\t1234567.125"));
    EXPECT_EQ(lines[4], QStringLiteral("\t\t7"));
    EXPECT_EQ(lines[23], QStringLiteral("-5\t0\t1e-07"));
}

// Given one row, ReportText still writes 24 lines, the missing ones as two tabs; numbers use the
// default locale's comma with no grouping, so 1234.75 prints as 1234,75.
TEST_F(ReportBlock, LocaleDecimalSeparatorAndMissingRows) {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const QStringList lines = ReportText(Rows({{0.4, 2.5, 1234.75}})).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 24);
    EXPECT_EQ(lines[0], QStringLiteral("0,4\t2,5\t1234,75"));  // no grouping
    for (int i = 1; i < 24; ++i) {
        EXPECT_EQ(lines[i], QStringLiteral("\t\t")) << i;
    }
}

class DayReport : public ::testing::Test {
  protected:
    // reports points at a subfolder of the temporary dir that is not created here; MakeDayReport
    // creates it only when it saves a file.
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        QString error;
        ASSERT_TRUE(spreadsheet_fixtures::EnsureFixtures(&error)) << error.toStdString();
        ASSERT_TRUE(dir.isValid());
        reports = dir.filePath(QStringLiteral("Квадрол/Отчеты"));
    }
    void TearDown() override {
        // ExcelBook and ExcelSheet are reset to empty objects so no workbook from one test reaches
        // the next.
        ExcelBook = platform::Workbook();
        ExcelSheet = platform::Worksheet();
        QLocale::setDefault(QLocale::c());
    }
    static QVariant Cell(const platform::Worksheet& sheet, const QString& address) {
        return sheet.Cell(address).ToVariant();
    }

    QTemporaryDir dir;
    QString reports;
    // Passed to every MakeDayReport call.
    TExcelApplication ea;
};

// The report is saved as "<caption> dd.MM.yyyy.xlsx" in reports, and the template's bytes stay
// unchanged. B2 holds the date, B3 the caption, and hour index h fills row 6 + h in columns B, C
// and D.
TEST_F(DayReport, SavedAsANewWorkbookAndReadBack) {
    const QString templatePath = Fixture(QStringLiteral("report_template.xlsx"));
    const QByteArray before = spreadsheet_fixtures::FileBytes(templatePath);
    std::vector<HourValues> values(24);
    for (int h = 0; h < 24; ++h) {
        values[h] = {100.0 + h, 200.0 + h, 300.5 + h};
    }
    values[5] = {150.0, std::nullopt, 305.25};  // contract, empty, consumption
    values[6] = {};                             // two tabs only
    values[7] = {0.4, 0.123456789012345, 1.0 / 7.0};

    const ReportResult result = MakeDayReport(ea, templatePath, QDate(2024, 10, 27),
                                              QStringLiteral("ПС Северная"), Rows(values), reports);
    ASSERT_EQ(result.kind, ReportResult::Kind::Saved);
    EXPECT_EQ(QFileInfo(result.path).absolutePath(), QFileInfo(reports).absoluteFilePath());
    EXPECT_EQ(QFileInfo(result.path).fileName(), QStringLiteral("ПС Северная 27.10.2024.xlsx"));
    EXPECT_EQ(spreadsheet_fixtures::FileBytes(templatePath), before) << "the template is kept";

    const platform::Worksheet sheet = platform::Workbook::Open(result.path).Sheet(1);
    EXPECT_EQ(Cell(sheet, QStringLiteral("B2")), QVariant(platform::WallClock({2024, 10, 27})));
    EXPECT_EQ(Cell(sheet, QStringLiteral("B3")), QVariant(QStringLiteral("ПС Северная")));
    for (int h = 0; h < 24; ++h) {
        SCOPED_TRACE(h);
        // Hour index 0 lands on row 6, so the 24th hour is row 29.
        const QString row = QString::number(6 + h);
        const auto expect = [&](const QString& column, const Variant& value) {
            const QVariant cell = Cell(sheet, column + row);
            // A Variant without a value must leave the cell empty, not zero.
            if (value) {
                EXPECT_EQ(cell, QVariant(*value)) << column.toStdString();
            } else {
                EXPECT_FALSE(cell.isValid()) << column.toStdString();
            }
        };
        expect(QStringLiteral("B"), values[h].rd);
        expect(QStringLiteral("C"), values[h].ppp);
        if (h == 7) {
            // 15 significant digits, as the text of the value has them.
            EXPECT_NEAR(Cell(sheet, QStringLiteral("D") + row).toDouble(), 1.0 / 7.0, 1e-15);
        } else {
            expect(QStringLiteral("D"), values[h].fact);
        }
    }
    // B30 being empty shows nothing is written past row 29; A29 checks the label of the last hour,
    // 23:00-00:00.
    EXPECT_FALSE(Cell(sheet, QStringLiteral("B30")).isValid()) << "nothing below the 24th row";
    EXPECT_EQ(Cell(sheet, QStringLiteral("A29")), QVariant(QStringLiteral("23:00-00:00")));
    EXPECT_FALSE(Cell(sheet, QStringLiteral("E6")).isValid()) << "no deviations";
    // Another reader sees the same workbook.
    const QStringList dump = spreadsheet_fixtures::OtherReaderDump(result.path);
    // Each dump line reads "sheet!cell", type and value separated by tabs, so the date must be
    // stored as a datetime and the values as floats, not as text.
    EXPECT_TRUE(dump.contains(QStringLiteral("Отчет!B2\tdatetime\t2024-10-27 00:00:00")))
        << dump.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("Отчет!D6\tfloat\t300.5")));
    EXPECT_TRUE(dump.contains(QStringLiteral("Отчет!B3\tstr\tПС Северная")));

    // A second report of the same day gets a name of its own.
    const ReportResult again = MakeDayReport(ea, templatePath, QDate(2024, 10, 27),
                                             QStringLiteral("ПС Северная"), Rows(values), reports);
    ASSERT_EQ(again.kind, ReportResult::Kind::Saved);
    // The first name is taken, so the second file gets " (2)" before the extension and the folder
    // then holds two files.
    EXPECT_EQ(QFileInfo(again.path).fileName(), QStringLiteral("ПС Северная 27.10.2024 (2).xlsx"));
    EXPECT_EQ(QDir(reports).entryList(QDir::Files).size(), 2);
}

// The characters /, : and " in the caption are each replaced by _ in the file name, while B3 keeps
// the caption as given.
TEST_F(DayReport, CaptionThatNoFileNameCanHoldIsMadeFit) {
    const ReportResult result =
        MakeDayReport(ea, Fixture(QStringLiteral("report_template.xlsx")), QDate(2026, 1, 2),
                      QStringLiteral("А/Б: \"В\" (с учетом ОВ)"), Rows({}), reports);
    ASSERT_EQ(result.kind, ReportResult::Kind::Saved);
    EXPECT_EQ(QFileInfo(result.path).fileName(),
              QStringLiteral("А_Б_ _В_ (с учетом ОВ) 02.01.2026.xlsx"));
    const platform::Worksheet sheet = platform::Workbook::Open(result.path).Sheet(1);
    EXPECT_EQ(Cell(sheet, QStringLiteral("B3")),
              QVariant(QStringLiteral("А/Б: \"В\" (с учетом ОВ)")));
}

// Under the Russian locale the values are still stored as numbers, not as text with a comma.
TEST_F(DayReport, LocaleNumbersAreReadBackAsNumbers) {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const ReportResult result =
        MakeDayReport(ea, Fixture(QStringLiteral("report_template.xlsx")), QDate(2026, 1, 2),
                      QStringLiteral("Завод"), Rows({{0.4, 2.5, 1234.75}}), reports);
    ASSERT_EQ(result.kind, ReportResult::Kind::Saved);
    const platform::Worksheet sheet = platform::Workbook::Open(result.path).Sheet(1);
    EXPECT_EQ(Cell(sheet, QStringLiteral("B6")), QVariant(0.4));
    EXPECT_EQ(Cell(sheet, QStringLiteral("C6")), QVariant(2.5));
    EXPECT_EQ(Cell(sheet, QStringLiteral("D6")), QVariant(1234.75));
}

// A template without a cell named start gives Kind::NoStartCell, an empty path and no file;
// NoStartCellMessage quotes the template path as given.
TEST_F(DayReport, TemplateWithoutStartSavesNothing) {
    const ReportResult result =
        MakeDayReport(ea, Fixture(QStringLiteral("report_without_start.xlsx")), QDate(2026, 1, 2),
                      QStringLiteral("Завод"), Rows({{1.0, 2.0, 3.0}}), reports);
    EXPECT_EQ(result.kind, ReportResult::Kind::NoStartCell);
    EXPECT_TRUE(result.path.isEmpty());
    EXPECT_TRUE(QDir(reports).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(NoStartCellMessage(QStringLiteral("/opt/kvadrol/Квадрол.xlsx")),
              QStringLiteral(
                  "Отчет не сформирован: в шаблоне /opt/kvadrol/Квадрол.xlsx нет ячейки с именем "
                  "start"));
}

// A missing template throws platform::Error before anything is created, so the reports folder does
// not exist afterwards.
TEST_F(DayReport, MissingTemplateIsAnError) {
    const QString missing = dir.filePath(QStringLiteral("Квадрол.xlsx"));
    try {
        MakeDayReport(ea, missing, QDate(2026, 1, 2), QStringLiteral("Завод"), Rows({}), reports);
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Файл «%1» не найден.").arg(missing));
    }
    EXPECT_FALSE(QFileInfo::exists(reports));
}

}  // namespace

/*
 * Tests TLimitsDay, which reads and writes one indicator's 24 hourly plan rows in vemta_kvadrol,
 * and the hourly import that fills those rows from a block of workbook cells. The LimitsDay
 * fixture opens a fresh SQLite reference file for each test and seeds indicators 1 and 2. Results
 * are checked by reading the table directly, through StoredKeys and HourRow, and not through the
 * object's own dataset. LimitsImport connects the import's steps (fill with zero, write one hour,
 * re-read) to the day object for indicator 1 on kDay. Counting the re-reads shows how many hours
 * were written. Parameterized suites repeat the same checks over several workbook fixtures.
 */
#include "dialogs/core/limits_day.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <optional>

#include "common/core/hour_key.h"
#include "common/core/hourly_import.h"
#include "common/core/u_excel.h"
#include "plan_rows.h"
#include "platform/core/errors.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/core/wall_clock.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "spreadsheet_fixtures.h"
#include "test_support_core.h"

using namespace dialogs;

using namespace common;

using namespace testing_support;
using platform::ExecSql;
using spreadsheet_fixtures::Fixture;

namespace {

// Connection name shared by the helpers and the fixture's TLimitsDay. Every query in this file
// goes through it, so it must match the name SetUp opens.
const QString kConn = QStringLiteral("limits_ref");
// The column names are taken from TLimitsDay itself, so the tests address the same columns the
// object writes.
const QString kPpp = TLimitsDay::kPppColumn;
const QString kRd = TLimitsDay::kRdColumn;
const QDate kDay(2024, 3, 10);  // a Sunday

using Value = PlanValue;
using Row = PlanRow;

// The stored keys of an indicator's rows.
QStringList StoredKeys(int id) {
    // iddate keys have the form "yyyy-MM-dd HH:mm:ss", as the hour-24 test shows. Ordering them as
    // text is therefore ordering by time, which puts hour 1 first and the 23:59 row last.
    platform::DataSet q(kConn, QStringLiteral("select iddate from vemta_kvadrol where id = :id "
                                              "order by iddate"));
    q.SetParam(QStringLiteral("id"), id);
    q.Open();
    QStringList keys;
    for (int r = 0; r < q.RecordCount(); ++r) {
        keys << q.Value(r, 0).toString();
    }
    return keys;
}

// PlanKey maps hour 1 to "01:00:00" and hour 24 to "23:59:00" of the same day. It does not map
// hour 24 to 00:00 of the next day.
QString Key(const QDate& day, int hour) {
    return PlanKey(day, hour);
}

// Row of hour `hour` of `day`; two Nulls when the hour has no row.
Row HourRow(int id, const QDate& day, int hour) {
    return PlanDayRows(kConn, id, day).value(hour);
}

// Writes straight into the table, bypassing TLimitsDay, to build states the object has not
// produced itself.
void Insert(int id, const QString& key, const QVariant& ppp, const QVariant& rd) {
    InsertPlanRow(kConn, id, key, ppp, rd);
}

class LimitsDay : public ::testing::Test {
  protected:
    // The C locale is set here and again in TearDown because some tests switch the default locale
    // to Russian, and number text must not carry over between tests.
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        // Each test gets its own reference file inside the sandbox, so rows never leak between
        // tests.
        platform::OpenSqliteFile(kConn, MakeReferenceFile(box));
        // Indicator 2 exists so that tests can check that writes for indicator 1 leave another
        // indicator's rows alone.
        ExecSql(kConn, QStringLiteral("insert into vemta_sp values (1, 'Завод', 2, 'ws', 1), "
                                      "(2, 'Город', 3, 'ws', 1)"));
    }
    void TearDown() override {
        // The workbook and sheet globals are reset so that a workbook left open by an import test
        // does not reach the next test.
        ExcelBook = platform::Workbook();
        ExcelSheet = platform::Worksheet();
        platform::DropConnection(kConn);
        QLocale::setDefault(QLocale::c());
    }
    int Count(int id) { return int(StoredKeys(id).size()); }

    Sandbox box;
    // Constructed together with the fixture, before SetUp opens kConn. It holds only the
    // connection name until a test calls it.
    TLimitsDay day{kConn};
};

// The first fill on an empty day inserts 24 rows. The second fill, on the other column, must
// update those same rows: the count stays 24 and each hour ends as {5, 7.5}.
TEST_F(LimitsDay, EmptyDayFilledThenTheOtherColumnUpdatesTheSameRows) {
    day.Reopen(1, kDay);
    EXPECT_EQ(day.q_limits.RecordCount(), 0);
    day.FillColumn(1, kDay, kPpp, 5.0);
    // The test re-reads before counting the q_limits records.
    day.Reopen(1, kDay);
    ASSERT_EQ(day.q_limits.RecordCount(), 24);
    for (int h = 1; h <= 24; ++h) {
        EXPECT_EQ(HourRow(1, kDay, h), (Row{5.0, std::nullopt})) << h;
    }
    day.FillColumn(1, kDay, kRd, 7.5);
    EXPECT_EQ(Count(1), 24);
    for (int h = 1; h <= 24; ++h) {
        EXPECT_EQ(HourRow(1, kDay, h), (Row{5.0, 7.5})) << h;
    }
    EXPECT_EQ(Count(2), 0);
}

// New Year's Eve checks that hour 24 does not spill over into the next day or the next year.
TEST_F(LimitsDay, HourTwentyFourIsKeyedAt2359OfItsOwnDay) {
    const QDate newYearsEve(2024, 12, 31);
    day.FillColumn(1, newYearsEve, kPpp, 1.0);
    const QStringList keys = StoredKeys(1);
    EXPECT_EQ(keys.size(), 24);
    EXPECT_EQ(keys.first(), QStringLiteral("2024-12-31 01:00:00"));
    EXPECT_EQ(keys.last(), QStringLiteral("2024-12-31 23:59:00"));
    // The day's rows run from its 00:00 to its 23:59; the next day's 00:00
    // belongs to the next day.
    Insert(1, QStringLiteral("2025-01-01 00:00:00"), 9, 9);
    // These rows lie just outside the day on both sides: 00:00 of the next day, and 23:59 of the
    // previous day, which is that day's hour 24. Neither may appear among the 24 records of 31
    // December.
    Insert(1, QStringLiteral("2024-12-30 23:59:00"), 9, 9);
    day.Reopen(1, newYearsEve);
    ASSERT_EQ(day.q_limits.RecordCount(), 24);
    // Record 23, counted from zero, is the last record. It must be the 23:59 row and not the
    // inserted 00:00 row of the next day.
    day.q_limits.MoveTo(23);
    EXPECT_EQ(day.q_limits.Field(QStringLiteral("iddate")).toString(),
              QStringLiteral("2024-12-31 23:59:00"));
}

// Every hour already has a row, so the fill only updates. For example, hour 5 starts as {5, 105}
// and ends as {-2, 105}.
TEST_F(LimitsDay, FullDayFillOnlyUpdatesAndKeepsTheOtherColumn) {
    for (int h = 1; h <= 24; ++h) {
        Insert(1, Key(kDay, h), h, 100 + h);
    }
    day.FillColumn(1, kDay, kPpp, -2.0);
    EXPECT_EQ(Count(1), 24);
    for (int h = 1; h <= 24; ++h) {
        EXPECT_EQ(HourRow(1, kDay, h), (Row{-2.0, 100.0 + h})) << h;
    }
}

TEST_F(LimitsDay, DayWithAGapIsCompletedHourByHour) {
    // Hours 1..10 and 12..24: a count of 23 rows that are not hours 1..23.
    for (int h = 1; h <= 24; ++h) {
        if (h != 11) {
            Insert(1, Key(kDay, h), h, QVariant());
        }
    }
    // The fill must look at each hour in turn rather than compare a row count with 24. Hour 11
    // gets a new row {Null, 3} and the other 23 rows keep their ppp value.
    day.FillColumn(1, kDay, kRd, 3.0);
    EXPECT_EQ(Count(1), 24);
    for (int h = 1; h <= 24; ++h) {
        EXPECT_EQ(HourRow(1, kDay, h), (Row{h == 11 ? Value() : Value(h), 3.0})) << h;
    }
}

TEST_F(LimitsDay, FillWithNullClearsTheColumn) {
    for (int h = 1; h <= 24; ++h) {
        Insert(1, Key(kDay, h), h, h);
    }
    // A null QVariant stores Null in ppp for all 24 hours, while rd keeps the value h.
    day.FillColumn(1, kDay, kPpp, QVariant());
    for (int h = 1; h <= 24; ++h) {
        EXPECT_EQ(HourRow(1, kDay, h), (Row{std::nullopt, double(h)})) << h;
    }
}

TEST_F(LimitsDay, CopyFromAnEmptyDayLeaves24RowsOfNulls) {
    for (int h = 1; h <= 24; h += 2) {
        Insert(1, Key(kDay, h), 10, 20);
    }
    // The source day has no rows, so every hour of the target becomes {Null, Null}, including the
    // odd hours that held {10, 20}.
    day.CopyFromDay(1, kDay, kDay.addDays(-1));
    EXPECT_EQ(Count(1), 24);
    for (int h = 1; h <= 24; ++h) {
        EXPECT_EQ(HourRow(1, kDay, h), (Row{})) << h;
    }
    // After a copy the dataset is re-read and sits on its first record, ready for browsing.
    EXPECT_EQ(day.q_limits.RecordCount(), 24);
    EXPECT_EQ(day.q_limits.RecNo(), 0);
    EXPECT_EQ(day.q_limits.CurrentState(), platform::DataSet::State::Browse);
}

// The copy goes hour by hour and carries Nulls across. Hour 3 loses ppp, hour 4 loses rd, and hour
// 5, which has no source row, becomes all Null. Indicator 2's row on the source day is neither
// copied nor removed, so its count stays 1.
TEST_F(LimitsDay, CopyKeepsNullsAndTakesHour24FromThe2359Row) {
    const QDate source = kDay.addDays(-7);
    for (int h = 1; h <= 24; ++h) {
        Insert(1, Key(kDay, h), 1, 1);  // overwritten by the copy
        if (h == 5) {
            continue;  // missing in the source: Null
        }
        Insert(1, Key(source, h), h == 3 ? QVariant() : QVariant(10.0 * h),
               h == 4 ? QVariant() : QVariant(1000.0 + h));
    }
    Insert(2, Key(source, 6), 666, 666);  // another indicator's row
    day.CopyFromDay(1, kDay, source);
    for (int h = 1; h <= 24; ++h) {
        Row expected{10.0 * h, 1000.0 + h};
        if (h == 3) {
            expected.ppp.reset();
        } else if (h == 4) {
            expected.rd.reset();
        } else if (h == 5) {
            expected = Row{};
        }
        EXPECT_EQ(HourRow(1, kDay, h), expected) << h;
    }
    // 240 = 10 × 24 and 1024 = 1000 + 24 come from the source's 23:59 row. Hour 23's values would
    // be 230 and 1023.
    EXPECT_EQ(HourRow(1, kDay, 24), (Row{240.0, 1024.0}));  // not hour 23's values
    EXPECT_EQ(Count(2), 1);
}

// NextIndicatorIndex returns 0 when there is no previous indicator or the previous one is not
// listed. For a listed one it returns the next position, but the last position stays where it is.
// An empty list gives -1.
TEST(IndicatorSteps, OneStepDownTheListAtEveryShowing) {
    const QList<int> ids{4, 7, 9};
    EXPECT_EQ(NextIndicatorIndex(ids, std::nullopt), 0);  // first showing
    EXPECT_EQ(NextIndicatorIndex(ids, 4), 1);
    EXPECT_EQ(NextIndicatorIndex(ids, 7), 2);
    EXPECT_EQ(NextIndicatorIndex(ids, 9), 2);  // the last one stays
    EXPECT_EQ(NextIndicatorIndex(ids, 5), 0);  // gone from the list
    EXPECT_EQ(NextIndicatorIndex({}, 4), -1);
    EXPECT_EQ(NextIndicatorIndex({}, std::nullopt), -1);
    EXPECT_EQ(NextIndicatorIndex({3}, 3), 0);
}

// ---- the import over the day's rows ----------------------------------------

class LimitsImport : public LimitsDay {
  protected:
    // A failed ASSERT in SetUp ends the test before the base SetUp opens the database.
    void SetUp() override {
        QString error;
        ASSERT_TRUE(spreadsheet_fixtures::EnsureFixtures(&error)) << error.toStdString();
        LimitsDay::SetUp();
    }
    // The plan dialog's steps for one column of indicator 1 on kDay.
    HourlyImportSteps Steps(const QString& column) {
        // fillZero runs first, with the hours to keep. writeHour is then called once per hour
        // taken from the block, and reread follows each write.
        HourlyImportSteps steps;
        steps.fillZero = [this, column](const QList<int>& kept) {
            // kept is passed through to FillColumn. In the LibraryDays test, hours 3 and 4 are in
            // that list and keep their 55 through the zero fill.
            day.FillColumn(1, kDay, column, 0.0, kept);
        };
        steps.writeHour = [this, column](int hour, const QVariant& v) {
            day.UpdateHour(1, kDay, column, hour, v);
        };
        steps.reread = [this] {
            day.Reopen(1, kDay);
            // Counting re-reads shows how many hours were written before the import stopped.
            ++rereads;
        };
        return steps;
    }
    HourlyImportResult Import(const QString& file, const QString& column, int c, int r,
                              const QLocale& locale = QLocale::c()) {
        TExcelApplication ea;
        EXPECT_TRUE(OpenImportWorkbook(ea, Fixture(file)));
        // ImportHourlyBlock is given no workbook, so it reads the one just opened. Closing it
        // afterwards lets a second Import in the same test open another file.
        const HourlyImportResult result = ImportHourlyBlock(Steps(column), c, r, locale);
        CloseImportWorkbook(ea);
        return result;
    }
    // Reads one column for hours 1 to 24 from the stored rows. A missing hour yields Null through
    // HourRow.
    std::vector<Value> Column(const QString& column) {
        std::vector<Value> values;
        for (int h = 1; h <= 24; ++h) {
            const Row row = HourRow(1, kDay, h);
            values.push_back(column == kPpp ? row.ppp : row.rd);
        }
        return values;
    }
    int rereads = 0;
};

// The plan block of the fixtures (B3 on): every kind of cell, by hour.
std::vector<Value> PlanBlock(bool russian) {
    // Hours 1 to 12 of the fixtures' block. Only 101.5 at hour 1, 203 at hour 6 and 0 at hour 10
    // are numbers in either locale. Hour 12's "7,5" is read only under the Russian locale, and
    // hour 7's "12.5" only under the C locale.
    std::vector<Value> v = {101.5,        std::nullopt, std::nullopt, std::nullopt,
                            std::nullopt, 203.0,        std::nullopt, std::nullopt,
                            std::nullopt, 0.0,          std::nullopt, std::nullopt};
    if (russian) {
        v[11] = 7.5;  // "7,5"
    } else {
        v[6] = 12.5;  // "12.5"
    }
    // Hours 13 to 23 hold 113 to 123, and hour 24 comes from the block's last row, 124.25.
    for (int h = 13; h <= 23; ++h) {
        v.push_back(100.0 + h);
    }
    v.push_back(124.25);
    return v;
}

class LimitsImportFiles : public LimitsImport, public ::testing::WithParamInterface<const char*> {};

TEST_P(LimitsImportFiles, EveryKindOfCellAndHour24FromTheBlocksLastRow) {
    const QString file = QString::fromLatin1(GetParam());
    // Hour 3 of the block is Null, so after the import this row becomes {Null, 44}. Its rd must
    // survive the ppp import.
    Insert(1, Key(kDay, 3), 33, 44);  // an existing row keeps its other column
    const HourlyImportResult result = Import(file, kPpp, 2, 3);
    EXPECT_TRUE(result.complete) << result.reason.toStdString();
    // For a complete import, firstMissingHour is 25, one past the last hour.
    EXPECT_EQ(result.firstMissingHour, 25);
    // 24 re-reads: one after each of the 24 written hours.
    EXPECT_EQ(rereads, 24);
    EXPECT_EQ(Column(kPpp), PlanBlock(false));
    EXPECT_EQ(Count(1), 24);
    // The expected rd column is 24 Nulls, except index 2 (hour 3), which keeps its 44.
    std::vector<Value> rd(24);
    rd[2] = 44.0;
    EXPECT_EQ(Column(kRd), rd);

    // The contract block from its own first cell; an empty cell gives Null.
    EXPECT_TRUE(Import(file, kRd, 4, 5).complete);
    for (int h = 1; h <= 24; ++h) {
        EXPECT_EQ(Column(kRd)[size_t(h - 1)], h == 2 ? Value() : Value(200.0 + h)) << h;
    }
    EXPECT_EQ(Column(kPpp), PlanBlock(false));  // untouched
}

TEST_P(LimitsImportFiles, TextIsReadWithTheLocalesDecimalSeparator) {
    EXPECT_TRUE(Import(QString::fromLatin1(GetParam()), kPpp, 2, 3,
                       QLocale(QLocale::Russian, QLocale::Russia))
                    .complete);
    EXPECT_EQ(Column(kPpp), PlanBlock(true));
}

TEST_P(LimitsImportFiles, TheChosenFileIsNeverWritten) {
    const QString path = Fixture(QString::fromLatin1(GetParam()));
    // Both the file's bytes and its modification time are taken before the import and compared
    // after it.
    const QByteArray before = spreadsheet_fixtures::FileBytes(path);
    const QDateTime changed = QFileInfo(path).lastModified();
    Import(QString::fromLatin1(GetParam()), kPpp, 2, 3);
    EXPECT_EQ(spreadsheet_fixtures::FileBytes(path), before);
    EXPECT_EQ(QFileInfo(path).lastModified(), changed);
}

INSTANTIATE_TEST_SUITE_P(Workbooks, LimitsImportFiles,
                         ::testing::Values("plan.xlsx", "plan_app.xlsx", "plan.xls"));

// A block that runs past the sheet's last row (1048576 in .xlsx, 65536 in
// .xls): hours 1..7 fit, the import stops at hour 8 and hours 8..24 keep the
// 0 of the fill.
TEST_F(LimitsImport, BlockPastTheSheetsEndStopsAtTheFirstMissingRow) {
    struct Case {
        const char* file;
        int first;
        const char* reason;
    };
    // Hour h reads row first + h − 1. For the .xlsx file, hour 7 reads 1048576 and hour 8 would
    // need 1048577. For the .xls file, 65530 + 7 = 65537 is past its last row. Each expected
    // reason names that first missing row.
    for (const Case& c : {Case{"plan.xlsx", 1048570, "Неверный адрес ячейки: «B1048577»."},
                          Case{"plan.xls", 65530, "Ячейка вне листа: столбец 2, строка 65537."}}) {
        // Every hour starts as {55, 66}. The zero fill sets ppp to 0 before any cell is read, so
        // hours 8 to 24 show 0 rather than 55.
        for (int h = 1; h <= 24; ++h) {
            Insert(1, Key(kDay, h), 55, 66);
        }
        const HourlyImportResult result = Import(QString::fromLatin1(c.file), kPpp, 2, c.first);
        EXPECT_FALSE(result.complete) << c.file;
        EXPECT_EQ(result.firstMissingHour, 8) << c.file;
        EXPECT_EQ(result.reason, QString::fromUtf8(c.reason)) << c.file;
        std::vector<Value> expected(24, 0.0);
        for (int h = 1; h <= 7; ++h) {
            expected[size_t(h - 1)] = double(h);
        }
        EXPECT_EQ(Column(kPpp), expected) << c.file;
        EXPECT_EQ(Column(kRd), std::vector<Value>(24, 66.0)) << c.file;
        // Clearing the table lets the second case start from the same rows as the first.
        ExecSql(kConn, QStringLiteral("delete from vemta_kvadrol"));
    }
}

TEST_F(LimitsImport, RowRefusedByTheDatabaseStopsTheImportAtItsHour) {
    // The trigger lets the zero fill through and refuses only a nonzero value at the 06:00 key,
    // which is hour 6.
    ExecSql(kConn,
            QStringLiteral("create trigger refuse before update of \"limit\" on vemta_kvadrol "
                           "when new.iddate = '2024-03-10 06:00:00' and new.\"limit\" <> 0 "
                           "begin select raise(abort, 'значение отклонено'); end"));
    // From B10: truth value, error, 0, text -100, text "7,5", then 113 refused.
    const HourlyImportResult result = Import(QStringLiteral("plan.xlsx"), kPpp, 2, 10);
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.firstMissingHour, 6);
    EXPECT_TRUE(result.reason.contains(QStringLiteral("значение отклонено")))
        << result.reason.toStdString();
    std::vector<Value> expected(24, 0.0);
    // Hours 1, 2, 4 and 5 read no number and are stored as Null; hour 3 is 0. The remaining hours
    // keep the fill's 0 because the import stopped at hour 6.
    expected[0] = expected[1] = expected[3] = expected[4] = std::nullopt;
    EXPECT_EQ(Column(kPpp), expected);
    // Five re-reads: hours 1 to 5 were written, Nulls included, before hour 6 failed.
    EXPECT_EQ(rereads, 5);
}

// No cell is read, so none holds a number: the day is not touched.
TEST_F(LimitsImport, CoordinateThatNamesNoCellStopsAtHourOneAndWritesNothing) {
    // Each pair is a column and row that names no cell. The list covers zero, negative and very
    // large coordinates.
    for (const auto& [c, r] : {std::pair{0, 3}, std::pair{2, 0}, std::pair{-5, 3},
                               std::pair{235, 3}, std::pair{2, INT_MAX}}) {
        const HourlyImportResult result = Import(QStringLiteral("plan.xlsx"), kPpp, c, r);
        EXPECT_FALSE(result.complete) << c << "," << r;
        EXPECT_EQ(result.firstMissingHour, 1) << c << "," << r;
        EXPECT_FALSE(result.reason.isEmpty());
        EXPECT_TRUE(result.nothingWritten);
        EXPECT_EQ(result.cellsRead, 0);
        // The table is still empty: the zero fill never ran, so not even empty rows were created.
        EXPECT_EQ(Column(kPpp), std::vector<Value>(24)) << c << "," << r;
        EXPECT_EQ(Count(1), 0);
    }
}

// The fill is the first step. When it throws, the import reports firstMissingHour 0 with the
// exception's own text and never calls writeHour.
TEST_F(LimitsImport, FailingFillStopsBeforeAnyHourIsWritten) {
    HourlyImportSteps steps = Steps(kPpp);
    steps.fillZero = [](const QList<int>&) {
        throw platform::DatabaseError(QStringLiteral("database is locked"));
    };
    int writes = 0;
    steps.writeHour = [&](int, const QVariant&) { ++writes; };
    TExcelApplication ea;
    // The workbook is left open here; TearDown resets the workbook and sheet globals.
    ASSERT_TRUE(OpenImportWorkbook(ea, Fixture(QStringLiteral("plan.xlsx"))));
    const HourlyImportResult result = ImportHourlyBlock(steps, 2, 3);
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.firstMissingHour, 0);
    EXPECT_EQ(result.reason, QStringLiteral("database is locked"));
    EXPECT_EQ(writes, 0);
}

// Formulas written without results by libraries (openpyxl, xlwt): their
// hours keep what they held, every other cell is taken.
class LibraryDays : public LimitsImport, public ::testing::WithParamInterface<const char*> {};

// Hours 3 and 4 hold formulas with no stored result and keep 55, while all 24 cells count as read.
// The other 22 hours are written and re-read. Column D's block then keeps hour 5's 66 in the same
// way.
TEST_P(LibraryDays, FormulasWithoutResultsKeepTheirHoursTheOtherCellsAreTaken) {
    const QString file = QString::fromLatin1(GetParam());
    for (int h = 1; h <= 24; ++h) {
        Insert(1, Key(kDay, h), 55, 66);
    }
    HourlyImportResult result = Import(file, kPpp, 2, 3);
    EXPECT_TRUE(result.complete) << result.reason.toStdString();
    EXPECT_FALSE(result.nothingWritten);
    EXPECT_EQ(result.uncalculatedHours, (QList<int>{3, 4}));
    EXPECT_EQ(result.cellsRead, 24);
    EXPECT_EQ(result.sheet, QStringLiteral("План"));
    EXPECT_EQ(rereads, 22);
    std::vector<Value> expected;
    for (int h = 1; h <= 24; ++h) {
        expected.push_back(h == 3 || h == 4 ? 55.0 : 100.0 + h);
    }
    EXPECT_EQ(Column(kPpp), expected);
    EXPECT_EQ(Column(kRd), std::vector<Value>(24, 66.0));

    result = Import(file, kRd, 4, 5);
    EXPECT_EQ(result.uncalculatedHours, QList<int>{5});
    for (int h = 1; h <= 24; ++h) {
        EXPECT_EQ(Column(kRd)[size_t(h - 1)], Value(h == 5 ? 66.0 : 200.0 + h)) << h;
    }

    // A day without rows: a kept hour gets its row, empty.
    ExecSql(kConn, QStringLiteral("delete from vemta_kvadrol"));
    Import(file, kPpp, 2, 3);
    EXPECT_EQ(Count(1), 24);
    expected[2] = expected[3] = std::nullopt;
    EXPECT_EQ(Column(kPpp), expected);
    EXPECT_EQ(Column(kRd), std::vector<Value>(24));
}

INSTANTIATE_TEST_SUITE_P(Workbooks, LibraryDays,
                         ::testing::Values("library_day.xlsx", "library_day.xls"));

// A block whose cells hold no number (text, empty cells, formulas without
// results, the number -100) writes nothing, whatever else stops it.
TEST_F(LimitsImport, BlockWithoutANumberWritesNothing) {
    // cellsRead is how many of the 24 cells were reached. uncalculated lists the hours whose
    // formulas have no stored result.
    struct Case {
        const char* file;
        int column;
        int row;
        int cellsRead;
        QList<int> uncalculated;
    };
    const Case cases[] = {
        {"library_day.xlsx", 1, 1, 24, {}},        // the title and the hour labels
        {"library_day.xls", 1, 1, 24, {}},         //
        {"library_day.xlsx", 6, 1, 24, {}},        // an empty column
        {"plan.xlsx", 6, 1048576, 1, {}},          // one empty cell, then beyond the sheet
        {"formula_kinds.xlsx", 1, 1, 24, {2, 4}},  // formulas, some without results
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.column));
        ExecSql(kConn, QStringLiteral("delete from vemta_kvadrol"));
        for (int h = 1; h <= 24; ++h) {
            // Hour 9 starts with a Null ppp, so any zero fill would show up as 0 there.
            Insert(1, Key(kDay, h), h == 9 ? QVariant() : QVariant(50 + h), 66);
        }
        rereads = 0;
        const HourlyImportResult result =
            Import(QString::fromLatin1(c.file), kPpp, c.column, c.row);
        EXPECT_TRUE(result.nothingWritten);
        EXPECT_FALSE(result.complete);
        EXPECT_EQ(result.cellsRead, c.cellsRead);
        EXPECT_EQ(result.uncalculatedHours, c.uncalculated);
        // A reason is given exactly when the block was cut short. When all 24 cells were read and
        // none held a number, there is no stop reason.
        EXPECT_EQ(result.reason.isEmpty(), c.cellsRead == 24) << result.reason.toStdString();
        // No re-read means no hour was written.
        EXPECT_EQ(rereads, 0);
        for (int h = 1; h <= 24; ++h) {
            EXPECT_EQ(HourRow(1, kDay, h), (Row{h == 9 ? Value() : Value(50.0 + h), 66.0})) << h;
        }
    }
}

// Files that are no readable workbook fail when they are opened, before the
// day is touched, with a text for the user.
TEST_F(LimitsImport, FilesThatAreNoReadableWorkbookFailWhenOpened) {
    // Each fixture is paired with words its error text must contain. An empty entry matches any
    // text, so those cases only require the text to be non-empty.
    const std::pair<const char*, const char*> cases[] = {
        {"text.xlsx", "не является книгой Excel"},
        {"plain_zip.xlsx", ""},
        {"truncated.xlsx", ""},
        {"encrypted.xlsx", "защищена паролем"},
        {"encrypted.xls", "защищена паролем"},
        {"huge.xlsx", "слишком велика"},
        {"bomb.xlsx", "слишком велика"},
        {"missing.xlsx", "не найден"},
    };
    for (const auto& [file, words] : cases) {
        TExcelApplication ea;
        try {
            OpenImportWorkbook(ea, Fixture(QString::fromLatin1(file)));
            // Reaching this line means the file opened, which counts as a failure. Only a
            // SpreadsheetError is an accepted outcome.
            ADD_FAILURE() << file << " opened";
        } catch (const platform::SpreadsheetError& e) {
            EXPECT_FALSE(e.text().isEmpty()) << file;
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(words)))
                << file << ": " << e.text().toStdString();
        }
    }
}

// The first call of an import connects; ExcelAvailable then connects anew.
class ExcelThatStops : public TExcelApplication {
  public:
    // working_ is the number of Connect calls that still succeed.
    explicit ExcelThatStops(int workingConnects) : working_(workingConnects) {}
    void Connect() override {
        // Post-decrement: with 1, the first call sees 1 and connects, and the second call sees 0
        // and throws.
        if (working_-- <= 0) {
            throw platform::Error(QStringLiteral("no engine"));
        }
        TExcelApplication::Connect();
    }

  private:
    int working_;
};

TEST_F(LimitsImport, ExcelThatCannotConnectAgainIsReportedAndNothingOpens) {
    QStringList reported;
    SetExcelMessageSink([&](const QString& text) { reported << text; });
    // One working connection: the import's first connect succeeds and the check that follows
    // fails. The user gets a single message, the call returns false, and no sheet is set.
    ExcelThatStops ea(1);
    EXPECT_FALSE(OpenImportWorkbook(ea, Fixture(QStringLiteral("plan.xlsx"))));
    EXPECT_EQ(reported, QStringList{QStringLiteral("Excel не доступен")});
    EXPECT_TRUE(ExcelSheet.IsNull());

    // Not even the first connection: the error itself goes to the caller.
    reported.clear();
    // With no working connection, the very first connect throws. The error reaches the caller as
    // an exception and nothing goes to the message sink.
    ExcelThatStops none(0);
    EXPECT_THROW(OpenImportWorkbook(none, Fixture(QStringLiteral("plan.xlsx"))), platform::Error);
    EXPECT_TRUE(reported.isEmpty());
    // The sink is cleared because its lambda refers to `reported`, a local of this test.
    SetExcelMessageSink({});
}

}  // namespace

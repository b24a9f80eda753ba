/*
 * Checks the generator of test metering data for one fixed feeder. TestDataMinutes decides how
 * many minutes of a day to write. WriteTestData inserts that many one-minute values on the day
 * plus their three-minute sums dated seven days earlier, and reports the rows written, the rows
 * skipped because they already exist, and whether the commit went through. Each test runs on
 * SQLite and on PostgreSQL, writes through one session and reads through another, so only
 * committed rows are seen.
 */
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <map>
#include <memory>

#include "interval/core/TestData.h"
#include "platform/core/errors.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/core/wall_clock.h"
#include "test_support_core.h"

using namespace testing_support;
using namespace interval;
using platform::ExecSql;
using platform::WallClock;

namespace {

// Two session names on the same database, one for writing and one for reading back what was
// committed.
const QString kWriter = QStringLiteral("test_data_writer");
const QString kReader = QStringLiteral("test_data_reader");
const QDate kDay(2026, 6, 15);

// One interval row of the test feeder as another session reads it.
struct Written {
    int count = 0;
    // first and last are the lowest and highest interval numbers, because the query orders by
    // n_inter.
    int first = 0;
    int last = 0;
    std::map<int, double> values;  // by interval number
};

// The test-data writer on SQLite and on PostgreSQL; what it wrote is read
// through a second connection, so only committed rows count.
class TestDataWriter : public ::testing::TestWithParam<const char*> {
  protected:
    // The parameter picks the engine. Without a reachable PostgreSQL the test is marked skipped
    // instead of failing.
    void SetUp() override {
        postgres = QString::fromLatin1(GetParam()) == QLatin1String("postgresql");
        if (postgres && !PgAvailable()) {
            skip = true;
            return;
        }
        connectString = postgres ? MakePgMetering() : MakeSqliteMetering(box);
        OpenFixtureConnection(kWriter, connectString);
        OpenFixtureConnection(kReader, connectString);
    }
    void TearDown() override {
        platform::DropConnection(kWriter);
        platform::DropConnection(kReader);
    }

    bool Skipped() {
        // With KVADROL_REQUIRE_PG set, an unreachable PostgreSQL counts as a failure rather than a
        // silent skip.
        if (skip && qEnvironmentVariableIsSet("KVADROL_REQUIRE_PG")) {
            ADD_FAILURE() << "PostgreSQL promised but not reachable";
        }
        return skip;
    }

    // A fixed seed makes every run write the same values; tests pass other seeds to get different
    // values for the same rows.
    TestDataResult Write(const QDate& day, int minutes, unsigned seed = 7) {
        std::mt19937 random(seed);
        return WriteTestData(kWriter, day, minutes, random);
    }

    // Reads the generator feeder's rows for one interval length and day in interval order,
    // counting them and keeping the first and last number.
    Written Read(int interv, const QDate& day) {
        QSqlQuery q = platform::PrepareSql(
            kReader,
            QStringLiteral("select n_inter, val from buf_v_ob where syb_rnk = 6 and n_ob = 1565 "
                           "and n_fid = 401 and n_gr_ty = 1 and interv = :i "
                           "and dd_mm_yyyy = :d order by n_inter"),
            {{QStringLiteral("i"), interv},
             {QStringLiteral("d"), platform::DbDateTimeParam(WallClock(day))}});
        if (!q.exec()) {
            throw platform::DatabaseError(platform::DriverText(q.lastError()));
        }
        Written w;
        while (q.next()) {
            const int n = q.value(0).toInt();
            // count is incremented after the test, so only the first row sets first.
            if (w.count++ == 0) {
                w.first = n;
            }
            w.last = n;
            w.values[n] = q.value(1).toDouble();
        }
        return w;
    }

    int AllRows() {
        QSqlQuery q(QSqlDatabase::database(kReader));
        q.exec(QStringLiteral("select count(*) from buf_v_ob"));
        q.next();
        return q.value(0).toInt();
    }

    bool skip = false;
    bool postgres = false;
    Sandbox box;
    QString connectString;
};

// For any other day all 1440 minutes are written. For today only the whole minutes since midnight
// count, so 10:37:59 gives 637 and 00:00:40 gives 0.
TEST(TestDataMinutes, TheWholeDayOrTheMinutesOfTodaySoFar) {
    struct Case {
        QDateTime now;
        int minutes;
    };
    const Case cases[] = {
        {WallClock(kDay.addDays(1), {10, 37}), 1440},  // another day
        {WallClock(kDay.addDays(-3), {0, 0}), 1440},
        {WallClock(kDay, {10, 37}), 637},
        {WallClock(kDay, {10, 37, 59}), 637},  // whole minutes only
        {WallClock(kDay, {0, 0, 40}), 0},
        {WallClock(kDay, {23, 59}), 1439},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TestDataMinutes(kDay, c.now), c.minutes) << c.now.toString().toStdString();
    }
}

// 1440 minutes give 480 sums, 1920 rows in the table in all. Sum n covers minutes 3n − 2 to 3n, so
// sum 1 is minutes 1 to 3 and sum 480 is minutes 1438 to 1440.
TEST_P(TestDataWriter, AWholeDayAndItsThreeMinuteSumsAWeekBefore) {
    if (Skipped())
        GTEST_SKIP();
    const TestDataResult result = Write(kDay, 1440);
    EXPECT_EQ(result.oneMinuteRows, 1440);
    EXPECT_EQ(result.threeMinuteRows, 480);
    EXPECT_EQ(result.skipped, 0);
    EXPECT_TRUE(result.committed);

    const Written minutes = Read(1, kDay);
    EXPECT_EQ(minutes.count, 1440);
    EXPECT_EQ(minutes.first, 1);
    EXPECT_EQ(minutes.last, 1440);
    const Written threes = Read(3, kDay.addDays(-7));
    EXPECT_EQ(threes.count, 480);
    EXPECT_EQ(threes.first, 1);
    EXPECT_EQ(threes.last, 480);
    EXPECT_EQ(Read(3, kDay).count, 0);
    EXPECT_EQ(Read(1, kDay.addDays(-7)).count, 0);
    EXPECT_EQ(AllRows(), 1920);
    for (const auto& [n, v] : minutes.values) {
        // 0.3000 to 0.4999 in steps of 0.0001.
        const double steps = v * 10000;
        // A value is a whole number of steps when ten thousand times it is within 1e-6 of an
        // integer.
        EXPECT_NEAR(steps, std::round(steps), 1e-6) << n;
        EXPECT_GE(std::round(steps), 3000) << n;
        EXPECT_LE(std::round(steps), 4999) << n;
    }
    for (const auto& [n, v] : threes.values) {
        const double sum =
            minutes.values.at(3 * n - 2) + minutes.values.at(3 * n - 1) + minutes.values.at(3 * n);
        EXPECT_NEAR(v, sum, 1e-9) << n;
    }
}

// 637 minutes give 212 sums because 637 = 3 × 212 + 1. Minute 637 has no complete sum yet, and sum
// 212 covers minutes 634 to 636.
TEST_P(TestDataWriter, TodaySoFarLeavesTheLastMinuteOutOfTheSums) {
    if (Skipped())
        GTEST_SKIP();
    const TestDataResult result = Write(kDay, TestDataMinutes(kDay, WallClock(kDay, {10, 37})));
    EXPECT_EQ(result.oneMinuteRows, 637);
    EXPECT_EQ(result.threeMinuteRows, 212);
    const Written minutes = Read(1, kDay);
    EXPECT_EQ(minutes.count, 637);
    EXPECT_EQ(minutes.last, 637);
    const Written threes = Read(3, kDay.addDays(-7));
    EXPECT_EQ(threes.count, 212);
    EXPECT_EQ(threes.last, 212);
    EXPECT_NEAR(threes.values.at(212),
                minutes.values.at(634) + minutes.values.at(635) + minutes.values.at(636), 1e-9);

    // In the first minute after midnight nothing is written, and the commit
    // still runs.
    const TestDataResult none = Write(kDay.addDays(1), 0);
    EXPECT_EQ(none.oneMinuteRows + none.threeMinuteRows + none.skipped, 0);
    EXPECT_TRUE(none.committed);
    EXPECT_EQ(AllRows(), 637 + 212);
}

// Rows already present count as skipped and keep their values. Minute 5 and sum 7 leave 1439 and
// 479 rows written and 2 skipped; sum 7 is skipped even though its minutes 19 to 21 are written.
TEST_P(TestDataWriter, RowsThatAreThereAlreadyAreSkippedAndTheRestCommitted) {
    if (Skipped())
        GTEST_SKIP();
    // Minute 5 and the three-minute interval 7 are there before.
    ExecSql(kWriter, QStringLiteral("insert into buf_v_ob values (6, 1565, 401, 1, 1, 5, :d, 9.5)"),
            {{QStringLiteral("d"), platform::DbDateTimeParam(WallClock(kDay))}});
    ExecSql(kWriter, QStringLiteral("insert into buf_v_ob values (6, 1565, 401, 1, 3, 7, :d, 9.5)"),
            {{QStringLiteral("d"), platform::DbDateTimeParam(WallClock(kDay.addDays(-7)))}});
    const TestDataResult first = Write(kDay, 1440, 1);
    EXPECT_EQ(first.oneMinuteRows, 1439);
    EXPECT_EQ(first.threeMinuteRows, 479);
    EXPECT_EQ(first.skipped, 2);
    EXPECT_TRUE(first.committed);
    EXPECT_EQ(Read(1, kDay).values.at(5), 9.5);  // the row there before stays
    EXPECT_EQ(Read(3, kDay.addDays(-7)).values.at(7), 9.5);
    const std::map<int, double> before = Read(1, kDay).values;

    // Run again for the same day: every insert is refused, nothing changes.
    const TestDataResult second = Write(kDay, 1440, 2);
    EXPECT_EQ(second.oneMinuteRows + second.threeMinuteRows, 0);
    EXPECT_EQ(second.skipped, 1920);
    EXPECT_TRUE(second.committed);
    EXPECT_EQ(Read(1, kDay).values, before);
    EXPECT_EQ(AllRows(), 1920);
}

// The deferred foreign key lets every insert through and fails only at commit, so committed is
// false and no row remains.
TEST_P(TestDataWriter, ACommitThatFailsWritesNothingAndEndsTheTransaction) {
    if (Skipped())
        GTEST_SKIP();
    // A check the database makes only at commit: every interval number must
    // be listed in a table that lists none.
    ExecSql(kWriter, QStringLiteral("create table listed_intervals (n integer primary key)"));
    if (postgres) {
        ExecSql(kWriter, QStringLiteral("alter table buf_v_ob add constraint listed "
                                        "foreign key (n_inter) references listed_intervals (n) "
                                        "deferrable initially deferred"));
    } else {
        // SQLite cannot add a foreign key to an existing table with ALTER TABLE, so the table is
        // recreated with the reference.
        ExecSql(kWriter, QStringLiteral("drop table buf_v_ob"));
        ExecSql(kWriter,
                QStringLiteral("create table buf_v_ob (syb_rnk integer not null, n_ob integer "
                               "not null, n_fid integer not null, n_gr_ty integer not null, "
                               "interv integer not null, n_inter integer not null references "
                               "listed_intervals (n) deferrable initially deferred, "
                               "dd_mm_yyyy text not null, val double precision)"));
    }
    const TestDataResult result = Write(kDay, 30);
    EXPECT_EQ(result.oneMinuteRows, 30);  // each insert was taken
    EXPECT_FALSE(result.committed);
    EXPECT_EQ(AllRows(), 0);
    // The session is not left inside the refused transaction.
    QSqlDatabase writer = QSqlDatabase::database(kWriter);
    EXPECT_TRUE(writer.transaction());
    EXPECT_TRUE(writer.rollback());
}

// Runs every TestDataWriter test once with each engine name as its parameter.
INSTANTIATE_TEST_SUITE_P(Engines, TestDataWriter, ::testing::Values("sqlite", "postgresql"));

}  // namespace

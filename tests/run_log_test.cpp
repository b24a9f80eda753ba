// The run log of the prepared statements: a benchmark runs the statements of
// a refresh outside the program from it, so it must hold exactly what ran,
// text and values, and nothing once it is stopped.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>
#include <string>
#include <vector>

#include "hourly/core/FeederData.h"
#include "monitor_shared/core/metering_sums.h"
#include "monitor_shared/core/prepared_query.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/core/wall_clock.h"
#include "test_support_core.h"

using namespace testing_support;
using platform::WallClock;

namespace {

const QString kMeter = QStringLiteral("run_log_meter");
const QDate kDay(2026, 10, 1);

using Rows = std::vector<std::string>;

// Joins the columns of the current row as text with " | ", so that rows from the reader and from
// the replay compare as plain strings.
void AddRow(Rows& rows, const QSqlQuery& row) {
    QStringList texts;
    for (int i = 0; i < row.record().count(); ++i) {
        texts << row.value(i).toString();
    }
    rows.push_back(texts.join(QStringLiteral(" | ")).toStdString());
}

class RunLog : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        // An empty name means that the engine given as the test parameter could not be reached.
        const QString metering = MakeMeteringOf(GetParam(), box);
        if (metering.isEmpty()) {
            // When this variable is set, a missing PostgreSQL server fails the test instead of
            // skipping it.
            if (qEnvironmentVariableIsSet("KVADROL_REQUIRE_PG")) {
                FAIL() << "PostgreSQL promised but not reachable";
            }
            GTEST_SKIP() << "no PostgreSQL server";
        }
        session.LogonDatabase = metering;
        session.LogonUsername = Pg().user;
        session.LogonPassword = Pg().password;
        session.LogOn();
        // Feeders 1, 2 and 5 of one object over two days, a few half-hours.
        for (const int feeder : {1, 2, 5}) {
            for (int day = 0; day < 2; ++day) {
                for (int slot = 1; slot <= 4; ++slot) {
                    platform::ExecSql(
                        kMeter,
                        QStringLiteral("insert into buf_v_int (syb_rnk, n_ob, n_fid, n_gr_ty, "
                                       "dd_mm_yyyy, n_inter_ras, val) "
                                       "values (1, 10, :f, 1, :d, :t, :v)"),
                        {{QStringLiteral("f"), feeder},
                         {QStringLiteral("d"),
                          platform::DbDateTimeParam(WallClock(kDay.addDays(day)))},
                         {QStringLiteral("t"), slot},
                         {QStringLiteral("v"), feeder * 10.0 + slot + day * 0.5}});
                }
            }
        }
    }

    // The sums of the feeders over the two days, the rows as the reader saw
    // them.
    Rows Load(monitor::MeteringSums& sums) {
        Rows rows;
        QStringList problems;
        sums.Load(
            hourly::FeederDataQuery::Period(WallClock(kDay), WallClock(kDay.addDays(1))), feeders,
            [&rows](const QSqlQuery& row) { AddRow(rows, row); }, problems);
        EXPECT_TRUE(problems.isEmpty());
        return rows;
    }

    Sandbox box;
    platform::MeteringSession session{kMeter};
    const std::vector<monitor::SummedFeeder> feeders = {
        {1, 10, 1, 1, 1}, {1, 10, 2, 1, -1}, {1, 10, 5, 1, 1}};
};

TEST_P(RunLog, HoldsWhatRanAndRunningItAgainGivesTheSameRows) {
    monitor::MeteringSums sums(kMeter);
    // Warming up first means the logged Load holds only the statements that read sums, and these
    // are what StatementsRun counts.
    Load(sums);  // the table's keys are asked for once
    std::vector<monitor::RanStatement> log;
    monitor::SetRunLog(&log);
    const Rows read = Load(sums);
    monitor::SetRunLog(nullptr);
    ASSERT_FALSE(read.empty());
    // Each statement that ran must appear in the log exactly once.
    ASSERT_EQ(static_cast<int>(log.size()), sums.StatementsRun());
    Rows again;
    for (const monitor::RanStatement& ran : log) {
        EXPECT_EQ(ran.connectionName, kMeter);
        // Each logged statement is replayed on the same connection with its logged text and
        // values. Rows are collected in log order, so the results must match the reader's rows in
        // both content and order.
        QSqlQuery query = platform::PrepareSql(kMeter, ran.sql, ran.values);
        ASSERT_TRUE(query.exec());
        while (query.next()) {
            AddRow(again, query);
        }
    }
    EXPECT_EQ(again, read);
}

TEST_P(RunLog, NothingOnceStopped) {
    monitor::MeteringSums sums(kMeter);
    std::vector<monitor::RanStatement> log;
    monitor::SetRunLog(&log);
    Load(sums);
    monitor::SetRunLog(nullptr);
    // After SetRunLog(nullptr), a further Load must not add to the vector.
    const size_t logged = log.size();
    Load(sums);
    EXPECT_EQ(log.size(), logged);
}

INSTANTIATE_TEST_SUITE_P(Engines, RunLog, ::testing::Values("sqlite", "postgresql"));

}  // namespace

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <chrono>
#include <tuple>

#include "platform/core/dataset.h"
#include "platform/core/errors.h"
#include "platform/core/sql.h"
#include "test_support_core.h"

using namespace testing_support;

namespace {

const QString kConnection = QStringLiteral("read_ahead");

// A data set that reads the first rows of a result at once and the rest when
// asked, on a metering database of either engine; the rest read on the
// thread that asks, or on a thread of its own.
class ReadAhead : public ::testing::TestWithParam<std::tuple<const char*, bool>> {
  protected:
    void SetUp() override {
        const QString metering = MakeMeteringOf(std::get<0>(GetParam()), box);
        if (metering.isEmpty()) {
            if (qEnvironmentVariableIsSet("KVADROL_REQUIRE_PG")) {
                FAIL() << "PostgreSQL promised but not reachable";
            }
            GTEST_SKIP() << "no PostgreSQL server";
        }
        connectString = metering;
        OpenFixtureConnection(kConnection, metering);
        for (int n = 1; n <= 10; ++n) {
            platform::ExecSql(
                kConnection, QStringLiteral("insert into fid values (1, 10, :n, :t)"),
                {{QStringLiteral("n"), n}, {QStringLiteral("t"), QStringLiteral("Ф-%1").arg(n)}});
        }
        q.SetReadAhead(3);
    }

    bool InBackground() const { return std::get<1>(GetParam()); }
    // Opens the list; its rest is read on a thread of its own when the test
    // says so.
    void OpenList() {
        q.Open();
        StartRest();
    }
    void StartRest() {
        if (InBackground()) {
            q.ReadRestInBackground([this] { ++arrivals; });
        }
    }

    std::vector<int> Numbers() const {
        std::vector<int> numbers;
        for (int row = 0; row < q.RecordCount(); ++row) {
            numbers.push_back(q.Value(row, 0).toInt());
        }
        return numbers;
    }

    Sandbox box;
    QString connectString;
    std::atomic<int> arrivals{0};
    platform::DataSet q{kConnection,
                        QStringLiteral("select n_fid from fid where n_fid > :m order by n_fid")};
};

TEST_P(ReadAhead, RowsAreReadAsTheyAreAskedFor) {
    q.SetParam(QStringLiteral("m"), 0);
    OpenList();
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_TRUE(q.HasUnreadRows());
    q.MoveTo(5);  // past the rows read
    EXPECT_EQ(q.RecNo(), 5);
    EXPECT_EQ(q.Field(QStringLiteral("n_fid")).toInt(), 6);
    EXPECT_EQ(q.RecordCount(), 6);
    // Another statement on the connection before the rest is read.
    platform::ExecSql(kConnection, QStringLiteral("update fid set txt = 'x' where n_fid = 1"));
    EXPECT_TRUE(q.Locate(QStringLiteral("n_fid"), 10));  // looks through every row
    EXPECT_EQ(q.RecNo(), 9);
    EXPECT_FALSE(q.HasUnreadRows());
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // Moving row by row to the end of a result read in parts.
    q.SetParam(QStringLiteral("m"), 4);
    OpenList();
    int rows = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        ++rows;
    }
    EXPECT_EQ(rows, 6);
    EXPECT_FALSE(q.HasUnreadRows());
}

TEST_P(ReadAhead, ResultsShorterThanTheReadAheadAndClosingWithRowsUnread) {
    q.SetParam(QStringLiteral("m"), 8);
    OpenList();
    q.ReadRest();
    EXPECT_EQ(Numbers(), (std::vector<int>{9, 10}));
    q.SetParam(QStringLiteral("m"), 0);
    OpenList();
    ASSERT_TRUE(q.HasUnreadRows());
    q.Close();
    EXPECT_FALSE(q.HasUnreadRows());
    EXPECT_EQ(q.RecordCount(), 0);
    // The statement is gone: the table can be written and read again.
    platform::ExecSql(kConnection, QStringLiteral("delete from fid where n_fid > 5"));
    OpenList();
    q.ReadRest();
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_P(ReadAhead, ConnectionOpenedAnewEndsTheReadingWithAClearError) {
    q.SetParam(QStringLiteral("m"), 0);
    OpenList();
    OpenFixtureConnection(kConnection, connectString);  // as after a lost session
    try {
        q.ReadRest();
        FAIL() << "no error";
    } catch (const platform::DatabaseError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("открыто заново"))) << e.text().toStdString();
    }
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 2, 3}));  // what was read stays
    EXPECT_FALSE(q.HasUnreadRows());
}

// Rows that changed between the first rows and the rest: the rest comes
// from the list as it is now, whose first rows replace those read before.
TEST_P(ReadAhead, TheRestReplacesFirstRowsThatChanged) {
    q.SetParam(QStringLiteral("m"), 0);
    OpenList();
    ASSERT_EQ(Numbers(), (std::vector<int>{1, 2, 3}));
    const quint64 generation = q.Generation();
    // Rows of the same content read again are kept as they are.
    q.ReadRows(5);
    EXPECT_EQ(q.Generation(), generation);
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 2, 3, 4, 5}));
    q.Open();
    const quint64 reopened = q.Generation();
    platform::ExecSql(kConnection, QStringLiteral("delete from fid where n_fid = 2"));
    StartRest();
    q.ReadRest();
    EXPECT_NE(q.Generation(), reopened);
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_FALSE(q.HasUnreadRows());
}

// Opening the list again abandons the rest of the one before at once: none
// of its rows turn up in the new list.
TEST_P(ReadAhead, OpeningAgainAbandonsTheRestOfTheListBefore) {
    q.SetParam(QStringLiteral("m"), 0);
    OpenList();
    q.SetParam(QStringLiteral("m"), 6);
    OpenList();
    q.ReadRest();
    EXPECT_EQ(Numbers(), (std::vector<int>{7, 8, 9, 10}));
    q.SetParam(QStringLiteral("m"), 0);
    OpenList();
    q.Close();
    EXPECT_FALSE(q.HasUnreadRows());
    EXPECT_EQ(q.RecordCount(), 0);
}

// The rest read on a thread of its own.
class ReadAheadInBackground : public ReadAhead {};

// The second session of the rest fails (it cannot be opened, or its
// statement fails): the failure is reported with the database's text when
// the rows are taken, the rows read before stay, and the next list has its
// rest read again.
TEST_P(ReadAheadInBackground, ASecondSessionThatFailsIsReportedAndTheNextListIsReadAgain) {
    q.SetParam(QStringLiteral("m"), 0);
    q.Open();
    AllowNewSessions(connectString, kConnection, false);
    ASSERT_TRUE(q.ReadRestInBackground([this] { ++arrivals; }));
    QString error;
    try {
        while (q.HasUnreadRows()) {
            q.ReadRows(q.RecordCount() + 1);
        }
    } catch (const platform::DatabaseError& e) {
        error = e.text();
    }
    AllowNewSessions(connectString, kConnection, true);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(q.HasUnreadRows());
    // The end is announced as well, a moment after it can be taken.
    const QDeadlineTimer limit(std::chrono::seconds(10));
    while (arrivals.load() == 0 && !limit.hasExpired()) {
        QThread::yieldCurrentThread();
    }
    EXPECT_GT(arrivals.load(), 0);
    OpenList();
    q.ReadRest();
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

std::string ParamName(const ::testing::TestParamInfo<std::tuple<const char*, bool>>& info) {
    const auto& [engine, background] = info.param;
    return std::string(engine) + (background ? "_background" : "_here");
}

INSTANTIATE_TEST_SUITE_P(Engines, ReadAhead,
                         ::testing::Combine(::testing::Values("sqlite", "postgresql"),
                                            ::testing::Bool()),
                         ParamName);
INSTANTIATE_TEST_SUITE_P(Engines, ReadAheadInBackground,
                         ::testing::Combine(::testing::Values("sqlite", "postgresql"),
                                            ::testing::Values(true)),
                         ParamName);

}  // namespace

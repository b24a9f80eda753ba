#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>

#include "common/core/connection_settings.h"
#include "common/core/u_config.h"
#include "common/u_dm.h"
#include "monitor/Childwin.h"
#include "monitor/Main.h"
#include "platform/core/compname.h"
#include "platform/core/dataset.h"
#include "platform/core/db_waits.h"
#include "platform/core/errors.h"
#include "platform/core/process.h"
#include "platform/core/registry.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/logon_dialog.h"
#include "test_support.h"

using namespace common;

using namespace testing_support;
using platform::ExecSql;
using platform::Registry;

namespace {

const QString kGaveUp = QStringLiteral("База данных занята или не отвечает");

// Runs `statement` and gives the text of the error it throws (empty text
// when it does not throw) and how long it took.
struct Outcome {
    QString error;
    qint64 ms = 0;
};
template <class F>
Outcome Timed(F&& statement) {
    Outcome outcome;
    QElapsedTimer timer;
    timer.start();
    try {
        statement();
    } catch (const platform::DatabaseError& e) {
        outcome.error = e.text();
    }
    outcome.ms = timer.elapsed();
    return outcome;
}

// A value read on a named connection.
QVariant Scalar(const QString& connection, const QString& sql) {
    QSqlQuery q(QSqlDatabase::database(connection, false));
    if (!q.exec(sql) || !q.next()) {
        return QVariant();
    }
    return q.value(0);
}

// The busy-wait budget of a test, put back afterwards.
class BusyWait {
  public:
    explicit BusyWait(int ms) : saved_(platform::BusyWaitMs()) { platform::SetBusyWaitMs(ms); }
    ~BusyWait() { platform::SetBusyWaitMs(saved_); }

  private:
    int saved_;
};

// A second connection that holds a reference file locked, as another
// program in the middle of writing it.
class FileLock {
  public:
    explicit FileLock(const QString& path) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("BEGIN EXCLUSIVE")))
            << q.lastError().text().toStdString();
    }
    ~FileLock() { Release(); }
    void Release() {
        if (QSqlDatabase::contains(kName)) {
            QSqlQuery(QSqlDatabase::database(kName, false)).exec(QStringLiteral("ROLLBACK"));
            platform::DropConnection(kName);
        }
    }

  private:
    const QString kName = QStringLiteral("other_program");
};

TEST(SqliteWaits, ALockedFileIsWaitedForOnceInARoundAndAgainAfterIt) {
    Sandbox box;
    const QString ref = MakeReferenceFile(box);
    const QString c = QStringLiteral("w_ref");
    platform::OpenSqliteFile(c, ref);
    const BusyWait budget(400);
    FileLock lock(ref);
    const auto read = [&] {
        platform::DataSet q(c, QStringLiteral("select * from vemta_sp"));
        q.Open();
    };

    const Outcome alone = Timed(read);
    EXPECT_TRUE(alone.error.startsWith(kGaveUp)) << alone.error.toStdString();
    EXPECT_GE(alone.ms, 350);

    {
        const platform::WaitRound round;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 6; ++i) {
            const Outcome o = Timed(read);
            EXPECT_TRUE(o.error.startsWith(kGaveUp)) << i << " " << o.error.toStdString();
        }
        EXPECT_LT(timer.elapsed(), 1600);  // one wait for all six, not six
        {
            // A refresh from the event loop of an error box is a round of its own.
            const platform::WaitRound nested;
            EXPECT_GE(Timed(read).ms, 350);
        }
        EXPECT_LT(Timed(read).ms, 300);
    }
    EXPECT_GE(Timed(read).ms, 350);  // after the round a statement waits again

    lock.Release();
    EXPECT_TRUE(Timed(read).error.isEmpty());
    platform::DropConnection(c);
}

// A session of this process's PostgreSQL database with a short statement
// timeout, and a second connection to hold locks.
class PostgresWaits : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!PgAvailable()) {
            return;
        }
        metering = MakePgMetering();
        session.LogonUsername = Pg().user;
        session.LogonPassword = Pg().password;
        session.LogonDatabase = metering;
        session.StatementTimeoutMs = 800;
        session.LogOn();
        session.LogonPassword.clear();
        OpenFixtureConnection(kOther, metering);
        // Should the session wait without limit, the lock still ends.
        ExecSql(kOther, QStringLiteral("SET idle_in_transaction_session_timeout = '8s'"));
    }
    void TearDown() override {
        platform::DropConnection(kOther);
        session.LogOff();
    }
    void LockMeteringTable() {
        ASSERT_TRUE(QSqlDatabase::database(kOther, false).transaction());
        ExecSql(kOther, QStringLiteral("LOCK TABLE buf_v_int IN ACCESS EXCLUSIVE MODE"));
    }
    void Unlock() { QSqlDatabase::database(kOther, false).rollback(); }

    const QString kOther = QStringLiteral("w_other");
    Sandbox box;
    QString metering;
    platform::MeteringSession session{QStringLiteral("w_pg")};
};

TEST_F(PostgresWaits, ALockedTableEndsTheStatementAndTheRoundGoesOnWithoutWaiting) {
    REQUIRE_PG();
    EXPECT_EQ(Scalar(session.ConnectionName(), QStringLiteral("show statement_timeout")),
              QStringLiteral("800ms"));
    LockMeteringTable();
    const auto read = [&] {
        ExecSql(session.ConnectionName(), QStringLiteral("select count(*) from buf_v_int"));
    };
    {
        const platform::WaitRound round;
        const Outcome first = Timed(read);
        EXPECT_TRUE(first.error.startsWith(kGaveUp)) << first.error.toStdString();
        EXPECT_LT(first.ms, 3000);
        for (int i = 0; i < 5; ++i) {
            const Outcome o = Timed(read);
            EXPECT_EQ(o.error, first.error);
            EXPECT_LT(o.ms, 500);  // no second wait
        }
        // The session itself is not lost: nothing to log on again.
        EXPECT_TRUE(session.Alive());
    }
    Unlock();
    EXPECT_TRUE(Timed(read).error.isEmpty());
}

// What the server does not end, the client does: a statement still running
// at the round's deadline is cut off, the session's further statements of the
// round fail at once, and the session is lost (logged on again later); other
// sessions stay.
TEST_F(PostgresWaits, AStatementPastTheRoundsDeadlineIsCutOffByTheClient) {
    REQUIRE_PG();
    session.StatementTimeoutMs = 0;  // the server sets no limit
    session.LogonPassword = Pg().password;
    session.LogOn();
    session.LogonPassword.clear();
    const QString c = session.ConnectionName();
    int pid = 0;
    struct Case {
        const char* what;
        std::function<void()> hold;  // what the server does meanwhile
    };
    bool stopped = false;
    const Case cases[] = {
        {"a statement that runs long", [] {}},
        {"a server process that stopped",
         [&] {
             pid = Scalar(c, QStringLiteral("select pg_backend_pid()")).toInt();
             stopped = pid > 0 && ::kill(pid, SIGSTOP) == 0;
             ASSERT_TRUE(stopped);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.hold();
        {
            const platform::WaitRound round{std::chrono::milliseconds(800)};
            const Outcome cut = Timed([&] {
                ExecSql(c, stopped ? QStringLiteral("select 1")
                                   : QStringLiteral("select pg_sleep(30)"));
            });
            EXPECT_TRUE(cut.error.startsWith(kGaveUp)) << cut.error.toStdString();
            EXPECT_GE(cut.ms, 700);
            EXPECT_LT(cut.ms, 5000);
            const Outcome next = Timed([&] { ExecSql(c, QStringLiteral("select 1")); });
            EXPECT_EQ(next.error, cut.error);
            EXPECT_LT(next.ms, 500);
        }
        EXPECT_FALSE(session.Alive());  // lost: the next round logs on again
        // A session of this process that the round did not use is left
        // alone (here it could be holding the very lock waited for).
        EXPECT_TRUE(Timed([&] { ExecSql(kOther, QStringLiteral("select 1")); }).error.isEmpty());
        session.Reopen();
        EXPECT_TRUE(Timed([&] { ExecSql(c, QStringLiteral("select 1")); }).error.isEmpty());
    }
    if (stopped) {
        ::kill(pid, SIGCONT);
    }
}

// A round interrupted by another (a refresh from the event loop of a box)
// stands still meanwhile: its time runs on from where it stopped.
TEST_F(PostgresWaits, ARoundsDeadlineStandsStillWhileAnotherRoundRuns) {
    REQUIRE_PG();
    const QString c = session.ConnectionName();
    const platform::WaitRound outer{std::chrono::milliseconds(600)};
    {
        const platform::WaitRound inner;
        EXPECT_TRUE(
            Timed([&] { ExecSql(c, QStringLiteral("select pg_sleep(0.7)")); }).error.isEmpty());
    }
    EXPECT_TRUE(Timed([&] { ExecSql(c, QStringLiteral("select 1")); }).error.isEmpty());
    EXPECT_TRUE(session.Alive());
}

// Without automatic logon the session is opened again with what the logon
// dialog gave at the start.
TEST_F(PostgresWaits, ALostSessionIsLoggedOnAgainAtTheNextRefresh) {
    REQUIRE_PG();
    {
        Registry reg;
        reg.OpenKey(conn::kKey, true);
        reg.WriteBool(conn::kAutoConnectVemta, false);
    }
    TDM dm;
    dm.OS_vemta.LogonUsername = Pg().user;
    dm.OS_vemta.LogonPassword = Pg().password;
    dm.OS_vemta.LogonDatabase = metering;
    dm.OS_vemta.LogOn();
    dm.OS_vemta.LogonPassword.clear();
    const QString c = dm.OS_vemta.ConnectionName();
    const int before = Scalar(c, QStringLiteral("select pg_backend_pid()")).toInt();
    ASSERT_TRUE(EndServerProcessOf(c));
    {
        const platform::WaitRound round = dm.BeginRefresh();
        const Outcome o =
            Timed([&] { ExecSql(c, QStringLiteral("select count(*) from buf_v_int")); });
        EXPECT_TRUE(o.error.isEmpty()) << o.error.toStdString();
    }
    EXPECT_NE(Scalar(c, QStringLiteral("select pg_backend_pid()")).toInt(), before);
    EXPECT_EQ(Scalar(c, QStringLiteral("show statement_timeout")), QStringLiteral("4s"));
}

}  // namespace
